#pragma once
// The error classes the browser window, reports facade and version check raise,
// until the shared exception classes land. Everything here refers to them as
// errors::X, so switching over is a change of this one header.

#include <QString>
#include <stdexcept>

namespace fennaro::errors {

// Shown as a plain message, without a crash report.
class ENonFatalError : public std::runtime_error {
public:
    explicit ENonFatalError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A configuration fault, such as a missing report address.
class ENonFatalConfigurationError : public ENonFatalError {
public:
    using ENonFatalError::ENonFatalError;
};

// Ends the current operation (at start-up: the program) without any message.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace fennaro::errors
