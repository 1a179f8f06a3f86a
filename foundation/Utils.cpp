/*
 * Holds helpers used across the program: start-up date and decimal formats taken from a locale,
 * character filters and name building, file and folder helpers on Linux, numbers with a fixed ".",
 * and whole-file text in Windows-1252. takeFormats sets the format globals and g_decimalSeparator
 * together and passes the date separator to the date fields. SaveStringToFile and
 * LoadStringFromFile share splitLines and joinCrLf, so text written or read ends every line with
 * CR LF. Both code-page converters use kCp1252High for bytes 0x80..0x9F and map every other byte
 * to the same code.
 */
#include "Utils.h"

#include "ClientDataSet.h"
#include "Field.h"
#include "Paths.h"
#include "Services.h"
#include "Translation.h"
#include "TypedDate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fennaro {

QString Myshortdateformat = QStringLiteral("dd.MM.yyyy"); // the date fields' own until the start sets it
QChar MyDecimalSeparator = QLatin1Char(',');
QChar MyDateSeparator = QLatin1Char('-');

namespace {
// Kept apart from MyDecimalSeparator so that SetDecimalSeparator changes only this one and the
// start-up value survives.
QChar g_decimalSeparator = QLatin1Char(',');

// Bytes 0x80..0x9F of Windows-1252; the five unassigned ones stay their own code.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Text split into lines the way a string list takes it: CR LF, CR or LF each end one.
QStringList splitLines(const QString& s)
{
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << cur;
            cur.clear();
            // CR LF counts as one line end, so "a\r\nb" gives ["a", "b"], while "a\n\rb" gives
            // ["a", "", "b"].
            if (c == QLatin1Char('\r') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n')) ++i;
        } else {
            cur += c;
        }
    }
    // An unended last line is kept, but a final empty one is not: "a\n\n" gives ["a", ""] and an
    // empty text gives no lines.
    if (!cur.isEmpty()) lines << cur;
    return lines;
}

QString joinCrLf(const QStringList& lines)
{
    QString out;
    for (const QString& l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}

} // namespace

namespace {
void takeFormats(const QLocale& loc)
{
    Myshortdateformat = loc.dateFormat(QLocale::ShortFormat);
    // decimalPoint() is a string; an empty one falls back to ".".
    MyDecimalSeparator = loc.decimalPoint().isEmpty() ? QLatin1Char('.') : loc.decimalPoint().at(0);
    // The first character of the short date format that is not part of a field.
    MyDateSeparator = QLatin1Char('-');
    // For example, "dd.MM.yyyy" gives "." and "yyyy-MM-dd" gives "-". A format of letters only
    // keeps "-" and leaves the date fields' separator unchanged.
    for (QChar c : Myshortdateformat)
        if (!c.isLetter()) {
            MyDateSeparator = c;
            dataset::setTypedDateSeparator(c);
            break;
        }
    g_decimalSeparator = MyDecimalSeparator;
    // Every date shown is in the one format the date fields take, whatever the locale's own order.
    Myshortdateformat = dataset::typedDateQtFormat();
}
} // namespace

void initStartupFormats()
{
    takeFormats(QLocale::system());
}

QLocale localeOfLanguage(const QString& languageId)
{
    const QString id = languageId.trimmed().toLower();
    if (id == u"da") return QLocale(QLocale::Danish, QLocale::Denmark);
    if (id == u"no" || id == u"nb") return QLocale(QLocale::NorwegianBokmal, QLocale::Norway);
    if (id == u"sv") return QLocale(QLocale::Swedish, QLocale::Sweden);
    if (id == u"en") return QLocale(QLocale::English, QLocale::UnitedKingdom);
    return QLocale::c();
}

void initStartupFormats(const QString& languageId)
{
    // A system locale other than C wins, and the language id is ignored.
    if (QLocale::system().language() != QLocale::C) {
        takeFormats(QLocale::system());
        return;
    }
    const QLocale loc = localeOfLanguage(languageId);
    // An unknown id changes nothing; the start-up formats stay.
    if (loc.language() == QLocale::C) return;
    // Locales built later with QLocale() now take this language too.
    QLocale::setDefault(loc);
    takeFormats(loc);
}

QChar decimalSeparator()
{
    return g_decimalSeparator;
}
void SetDecimalSeparator(QChar c)
{
    g_decimalSeparator = c;
}

// --- TLowUtils

bool TLowUtils::IsAlphaNum(QChar ch)
{
    const char16_t u = ch.unicode();
    // Only ASCII counts, so "æ" or "5" in another script gives false.
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

QString TLowUtils::StripAllButAlphaNum(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (IsAlphaNum(c)) out += c;
    return out;
}

QString TLowUtils::StripAllButAlphaNumAndSafeChars(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (IsAlphaNum(c) || c == QLatin1Char('_')) out += c;
    return out;
}

// --- TOSUtils

QString TOSUtils::AppFullFileName()
{
    return QCoreApplication::applicationFilePath();
}
QString TOSUtils::AppExeNameIncludingExt()
{
    return QFileInfo(AppFullFileName()).fileName();
}
QString TOSUtils::AppLogicalName()
{
    return QFileInfo(AppFullFileName()).completeBaseName();
}
QString TOSUtils::AppPath()
{
    return Paths::programDir();
}
QString TOSUtils::AppDataPath()
{
    return Paths::roamingDataDir();
}
QString TOSUtils::AppLocalDataPath()
{
    return Paths::localDataDir();
}

QString TOSUtils::GetExtensionWithoutDot(const QString& aFileName)
{
    // The name after the last "/" (the whole text when there is none), so a dot in a folder is
    // ignored: "a.b/c" has no extension, and "report.backup" gives "backu".
    const QString name = aFileName.mid(aFileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).left(5);
}

void TOSUtils::MyForceDir(const QString& aPath)
{
    if (aPath.isEmpty()) throw std::runtime_error("ForceDir - Path empty!");
    QString folder = aPath;
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    // A last part holding a dot is taken as a file name and cut off: "logs/v1.2" becomes "logs/",
    // and "file.txt" with no slash becomes an empty path, which is then the current folder.
    if (folder.mid(slash + 1).contains(QLatin1Char('.'))) folder = folder.left(slash + 1);
    if (QDir::isRelativePath(folder)) folder = QDir::currentPath() + QLatin1Char('/') + folder;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), ec);
    if (ec) throw std::runtime_error("MyForceDir. " + ec.message());
    // Confirms the path now names a folder.
    if (!QFileInfo(folder).isDir()) throw std::runtime_error("MyForceDir. Not a directory: " + folder.toStdString());
}

bool TOSUtils::IsFileInUse(const QString& aFileName)
{
    if (!QFileInfo::exists(aFileName)) return false;
    QFile f(aFileName);
    // A file that cannot be opened for reading and writing, for lack of rights for example, counts
    // as in use.
    if (!f.open(QIODevice::ReadWrite)) return true;
    // Linux opens files shared; a lock held by another process is what "in use" means here.
    const bool locked = ::flock(f.handle(), LOCK_EX | LOCK_NB) != 0;
    if (!locked) ::flock(f.handle(), LOCK_UN);
    return locked;
}

// --- TUtils

TUtils& TUtils::Instance()
{
    static TUtils instance;
    return instance;
}

QString TUtils::ToComponentName(const QString& s)
{
    // The counter rises before use, so the first call with "My Grid" gives "MyGrid1".
    return TLowUtils::StripAllButAlphaNum(s) + QString::number(++Instance().ComponentNameCount);
}

bool TUtils::IsNumeric(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < u'0' || c.unicode() > u'9') return false;
    return true;
}

void TUtils::EnsureFieldEditState(dataset::Field& Field)
{
    dataset::ClientDataSet* ds = Field.dataSet();
    if (!ds) return;
    if (ds->state() != dataset::DataSetState::Edit && ds->state() != dataset::DataSetState::Insert) ds->edit();
}

QString TUtils::FloatToStrDot(double v)
{
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 gives "0.3".
    return QLocale::c().toString(v, 'g', 15);
}

double TUtils::StrToFloatDot(const QString& v)
{
    bool ok = false;
    // Surrounding spaces are accepted; with the C locale "1,5" fails and throws.
    const double d = QLocale::c().toDouble(v.trimmed(), &ok);
    if (!ok) throw std::invalid_argument("'" + v.toStdString() + "' is not a valid floating point value");
    return d;
}

QString TUtils::GetWindowsUserName()
{
    // getpwuid can return null; the USER variable is the fallback.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

void TUtils::SaveStringToFile(const QString& aString, const QString& aFileName)
{
    QSaveFile f(aFileName);
    // Lines are made CR LF before encoding; characters Windows-1252 lacks become "?" without
    // notice.
    const QByteArray bytes = toWindows1252(joinCrLf(splitLines(aString)));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error("Cannot create file \"" + aFileName.toStdString() + "\". " +
                                 f.errorString().toStdString());
}

QString TUtils::LoadStringFromFile(const QString& aFileName)
{
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open file \"" + aFileName.toStdString() + "\". " +
                                 f.errorString().toStdString());
    const QByteArray bytes = f.readAll();
    QString text;
    // The byte-order mark is dropped before decoding, so it never appears in the text.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        text = QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        text = QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(2));
    } else {
        // With no mark, the bytes are read as Windows-1252, so UTF-8 without a mark comes out as
        // Windows-1252 characters.
        text = fromWindows1252(bytes);
    }
    return joinCrLf(splitLines(text));
}

QString TUtils::notePadFileName(const QString& FileNameAppend)
{
    QString folder = Paths::roamingDataDir();
    if (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    // The trailing "/" is removed so the file sits beside the folder: "/x/data/" with "log" gives
    // "/x/data_log.txt".
    return folder + QLatin1Char('_') + FileNameAppend + QStringLiteral(".txt");
}

void TUtils::ShowTextInNotePad(const QString& s, const QString& FileNameAppend)
{
    const QString file = notePadFileName(FileNameAppend);
    SaveStringToFile(s, file);
    // When no program opens the file, the user only gets a message; the file stays written.
    if (!Services::shell().openUrl(QUrl::fromLocalFile(file)))
        Services::prompt().error(getTranslation(
            QStringLiteral("global"), QStringLiteral("string.ExternalExeNotePadStartUpProblem"), QStringLiteral("_")));
}

// --- Windows-1252

QByteArray toWindows1252(const QString& s, bool* lossless)
{
    if (lossless) *lossless = true;
    QByteArray out;
    out.reserve(s.size());
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        // ASCII and 0xA0..0xFF are the same single byte in both encodings.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        int found = -1;
        // A linear search of the 32 table entries for the byte in 0x80..0x9F.
        for (int i = 0; i < 32; ++i)
            if (kCp1252High[i] == u) found = i;
        if (found >= 0) {
            out += char(0x80 + found);
        } else {
            out += '?';
            if (lossless) *lossless = false;
        }
    }
    return out;
}

QString fromWindows1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        // Only bytes 0x80..0x9F go through the table; every other byte keeps its own code.
        out += (u >= 0x80 && u <= 0x9F) ? QChar(kCp1252High[u - 0x80]) : QChar(u);
    }
    return out;
}

} // namespace fennaro
