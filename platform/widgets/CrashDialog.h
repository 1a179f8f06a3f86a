#pragma once
// Our own crash dialog: an error nobody expected is written to a report file in
// the local data folder (type, message, time, and the program's stack at the
// point of handling, as glibc gives it), and the user is told exactly that and
// where the file is. It goes through the prompt service like every message.

#include <QDateTime>
#include <QString>

#include <functional>

namespace fennaro {

struct CrashInfo {
    QString type;    // the exception's class
    QString message; // the exception's own message
    QString stack;   // empty when none could be taken
    QDateTime time;  // when the error was handled
};

struct CrashOutcome {
    QString reportFile; // empty when it could not be written
    QString writeError; // why not
    QString shownText;  // the text the user was shown
};

class CrashDialog {
public:
    // The "development" switch: the shown text ends with the developer's reminder.
    static void setDevelopmentMode(bool on);
    static bool developmentMode();

    // The stack of the calling thread, one frame a line, this function left out.
    static QString captureStack();

    // Writes the report into Paths::localDataDir(); the file's path, or empty with *error set.
    static QString writeReport(const CrashInfo& info, QString* error);

    // Writes the report and shows the dialog.
    static CrashOutcome show(const CrashInfo& info);

    // The text the dialog shows after the message, for a written or an unwritten report.
    static QString describe(const CrashInfo& info, const QString& reportFile, const QString& writeError);

    static QString developerReminder();

    // Where the dialog's own words come from (key, the English default): the session's language once
    // the program has its texts; without it the defaults.
    using TextSource = std::function<QString(const QString& key, const QString& defaultText)>;
    static void setTextSource(TextSource source);
};

} // namespace fennaro
