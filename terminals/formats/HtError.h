#pragma once
// Refusal of a terminal file or of a value that does not fit its field. The
// exchange turns it into the user's message; the text says what and where.

#include <QString>
#include <functional>
#include <stdexcept>

namespace fennaro::terminals {

class HtFileError : public std::runtime_error {
public:
    explicit HtFileError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Where writers and readers note what they changed or skipped (a date that cannot
// be carried, a text past the offset limit, a partial trailing record). Empty:
// the line goes to the Qt log.
using HtLog = std::function<void(const QString&)>;
void htLog(const HtLog& log, const QString& line);

} // namespace fennaro::terminals
