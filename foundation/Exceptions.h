#pragma once
// The program's own exception classes. The exception processor shows the
// message of every ENonFatalError (and of everything derived from it) as a plain
// message; EAbort is the silent abort that nobody sees.

#include <QString>

#include <stdexcept>

#include "Abort.h" // EAbort, raised by the connection layer too

namespace fennaro {

// Shown as a plain message without a crash report.
class ENonFatalError : public std::runtime_error {
public:
    explicit ENonFatalError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A user error: the operation stops and the user reads the (translated) message.
// Modules derive their own user errors from it.
class EAbortWithUserMessage : public ENonFatalError {
public:
    using ENonFatalError::ENonFatalError;
};

// A fault of the configuration, such as an address the settings do not give.
class ENonFatalConfigurationError : public ENonFatalError {
public:
    using ENonFatalError::ENonFatalError;
};

// A typed text that is not a value of its kind (a number, a date, a port). The
// person who typed it reads the message; it is never a crash report.
class EConvertError : public ENonFatalError {
public:
    using ENonFatalError::ENonFatalError;
    explicit EConvertError(const std::string& message) : ENonFatalError(QString::fromStdString(message)) {}
};

// The silent abort EAbort (Abort.h) ends an operation without any message. It is
// not an ENonFatalError, so no handler that shows messages catches it by mistake.
[[noreturn]] void Abort(); // throws EAbort

// The message of any exception as the user should read it.
QString exceptionMessage(const std::exception& e);

} // namespace fennaro
