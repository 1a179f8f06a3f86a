/*
 * Turns an unexpected error into a report file and a message to the person. show() first calls
 * writeReport(), which writes the header lines and the stack text (taken earlier by
 * captureStack()) into a new file named after the error's time. It then calls describe(), which
 * builds the shown text from the file's path or the write error, and hands that text to the prompt
 * service as an error with a single Ok button. The shown words come from the text source set by
 * setTextSource(), with their English defaults as fallback, and the development switch appends the
 * developer's reminder; both settings are process-wide statics.
 */
#include "CrashDialog.h"

#include "Paths.h"
#include "Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <execinfo.h>

#include <cstdlib>

namespace fennaro {
namespace {
bool g_development = false;
const QString kCrLf = QStringLiteral("\r\n");
CrashDialog::TextSource g_texts;

// A translation that comes back empty counts as missing, so the English default is shown rather
// than a blank line.
QString crashText(const char* key, const char* defaultText)
{
    const QString d = QString::fromUtf8(defaultText);
    if (!g_texts) return d;
    const QString t = g_texts(QString::fromLatin1(key), d);
    return t.isEmpty() ? d : t;
}
} // namespace

void CrashDialog::setTextSource(TextSource source)
{
    g_texts = std::move(source);
}

void CrashDialog::setDevelopmentMode(bool on)
{
    g_development = on;
}
bool CrashDialog::developmentMode()
{
    return g_development;
}

QString CrashDialog::developerReminder()
{
    return QStringLiteral("HUSK AT SLÅ EurekaLog til!");
}

QString CrashDialog::captureStack()
{
    void* frames[64];
    const int n = backtrace(frames, 64);
    // Frame 0 is this function itself, so one frame or none leaves nothing to report.
    if (n <= 1) return {};
    char** symbols = backtrace_symbols(frames, n);
    if (!symbols) return {};
    QStringList lines;
    for (int i = 1; i < n; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

QString CrashDialog::writeReport(const CrashInfo& info, QString* error)
{
    const QString folder = Paths::localDataDir();
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("the folder %1 could not be created").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    // A CrashInfo without a valid time is stamped with the clock service's now, which then both
    // names the file and fills the Time line.
    const QDateTime time = info.time.isValid() ? info.time : Services::clock().now();
    const QString base = folder + QStringLiteral("crash-") + time.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString text;
    text += QStringLiteral("Fennaro error report\n");
    text += QStringLiteral("Program: %1 %2\n")
                .arg(QCoreApplication::applicationFilePath(), QCoreApplication::applicationVersion());
    text += QStringLiteral("Time: %1\n").arg(time.toString(Qt::ISODateWithMs));
    text += QStringLiteral("Type: %1\n").arg(info.type);
    text += QStringLiteral("Message: %1\n").arg(info.message);
    text += QStringLiteral("Stack at the point of handling:\n");
    text += info.stack.isEmpty() ? QStringLiteral("(none available)\n") : info.stack + QLatin1Char('\n');

    // Never overwrite an earlier report of the same millisecond.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The first try is base plus .txt and later tries add -1 up to -99, so at most 100 reports
        // can share one millisecond.
        const QString name =
            attempt == 0 ? base + QStringLiteral(".txt") : QStringLiteral("%1-%2.txt").arg(base).arg(attempt);
        QFile f(name);
        // NewOnly makes the open fail when the name is taken, so an earlier report is not
        // truncated.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const QByteArray bytes = text.toUtf8();
            // After a short write or a failed flush the partial file is removed and no path is
            // returned.
            if (f.write(bytes) != bytes.size() || !f.flush()) {
                if (error) *error = f.errorString();
                f.close();
                f.remove();
                return {};
            }
            f.close();
            return name;
        }
        // An open that failed while no file is there is some other error, such as rights or a full
        // disk, so trying further names would not help.
        if (!f.exists()) {
            if (error) *error = f.errorString();
            return {};
        }
    }
    if (error) *error = QStringLiteral("no free file name in %1").arg(QDir::toNativeSeparators(folder));
    return {};
}

QString CrashDialog::describe(const CrashInfo& info, const QString& reportFile, const QString& writeError)
{
    QString text = info.message + kCrLf + kCrLf +
                   crashText("string.crashTechnicalInfo", "Technical info, bug report:") + QLatin1Char(' ');
    if (!reportFile.isEmpty()) {
        text +=
            crashText("string.crashReportWritten", "A report of this error (its type, message, time and the "
                                                   "program's stack) was written to the file %1.")
                .arg(QDir::toNativeSeparators(reportFile)) +
            kCrLf +
            crashText("string.crashNothingSent", "Nothing was sent. Please send this file to your support contact.");
    } else {
        text +=
            crashText("string.crashReportNotWritten", "The report of this error could not be written (%1). Nothing "
                                                      "was sent. Please tell your support contact the message above.")
                .arg(writeError);
    }
    if (g_development) text += kCrLf + kCrLf + developerReminder();
    return text;
}

// The report is written before the text is built because describe() needs its path or its error;
// the outcome keeps all three for the caller.
CrashOutcome CrashDialog::show(const CrashInfo& info)
{
    CrashOutcome out;
    out.reportFile = writeReport(info, &out.writeError);
    out.shownText = describe(info, out.reportFile, out.writeError);
    Services::prompt().ask(PromptKind::Error, QStringLiteral("Fennaro"), out.shownText, {PromptButton::Ok},
                           PromptButton::Ok);
    return out;
}

} // namespace fennaro
