#pragma once
// Small shared helpers: characters and names, numbers with a fixed ".",
// the program's files and folders (mapped onto the Linux folders of Paths),
// whole text files in the Windows-1252 code page peers read, and the
// process-wide event switch.

#include <QByteArray>
#include <QChar>
#include <QLocale>
#include <QString>

namespace fennaro {

namespace dataset {
class Field;
}

// Set while the register reloads data: its scroll and change handlers do nothing.
inline bool DisableEvents = false;

// The user's formats as they were at program start, before anything changed them.
extern QString Myshortdateformat;
extern QChar MyDecimalSeparator;
extern QChar MyDateSeparator;
void initStartupFormats(); // from the system locale; the program calls it first thing
// After the login: a system without regional settings of its own (the C locale) takes the
// forms of the login language ("da", "no", "sv", "en"), also as the process's default locale;
// a system with its own settings keeps them.
void initStartupFormats(const QString& languageId);
// The locale of a login language; the C locale for one the program does not know.
QLocale localeOfLanguage(const QString& languageId);

// The process-wide decimal separator (initially the start-up one).
QChar decimalSeparator();
void SetDecimalSeparator(QChar c);

class TLowUtils {
public:
    // ASCII letters and digits only.
    static bool IsAlphaNum(QChar ch);
    static QString StripAllButAlphaNum(const QString& s);
    // Letters, digits and underscores.
    static QString StripAllButAlphaNumAndSafeChars(const QString& s);
    template <typename T> static T iif(bool aCondition, const T& aTrueValue, const T& aFalseValue)
    {
        return aCondition ? aTrueValue : aFalseValue;
    }
    static int MaxOf(int a, int b) { return a > b ? a : b; }
};

class TOSUtils {
public:
    static QString AppFullFileName();
    static QString AppExeNameIncludingExt();
    static QString AppLogicalName();
    static QString AppPath();          // the program's folder, with a trailing separator
    static QString AppDataPath();      // the roaming data folder of the program, with a trailing separator
    static QString AppLocalDataPath(); // the local data folder of the program, with a trailing separator
    // The extension without its dot, at most five characters.
    static QString GetExtensionWithoutDot(const QString& aFileName);
    // Creates the folder and its parents; a last part with an extension is a
    // file name and is not created. Throws std::runtime_error on failure.
    static void MyForceDir(const QString& aPath);
    // False when the file does not exist; true when it cannot be opened for
    // reading and writing or another process holds a lock on it.
    static bool IsFileInUse(const QString& aFileName);
};

class TUtils {
public:
    static TUtils& Instance();
    int ComponentNameCount = 0;

    // The ASCII letters and digits of s, then a process-wide counter.
    static QString ToComponentName(const QString& s);
    // Every character an ASCII digit; true for an empty text.
    static bool IsNumeric(const QString& s);
    static int BoolAsIntValue(bool value) { return value ? 1 : 0; }
    // Puts the field's dataset into edit unless it is editing or inserting already.
    static void EnsureFieldEditState(dataset::Field& Field);
    // Numbers with "." as decimal separator whatever the user's settings.
    static QString FloatToStrDot(double v);
    static double StrToFloatDot(const QString& v); // throws std::invalid_argument
    // The name the user logged on to the system with; empty when unknown.
    static QString GetWindowsUserName();
    // Whole text files: lines ended by CR LF in Windows-1252, replacing the file
    // (written to a temporary file first, so a failure leaves the old one).
    static void SaveStringToFile(const QString& aString, const QString& aFileName);
    // The text of a file: a byte-order mark selects UTF-8 or UTF-16, else
    // Windows-1252; every line ends with CR LF. Throws when it cannot be read.
    static QString LoadStringFromFile(const QString& aFileName);
    // Writes s beside the norm cache folder and opens it in the text editor.
    static void ShowTextInNotePad(const QString& s, const QString& FileNameAppend);
    static QString notePadFileName(const QString& FileNameAppend);
};

// Windows-1252. Characters it cannot hold become "?" and clear *lossless.
QByteArray toWindows1252(const QString& s, bool* lossless = nullptr);
QString fromWindows1252(const QByteArray& bytes);

} // namespace fennaro
