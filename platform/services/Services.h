#pragma once
// Injectable services: every modal prompt, message box, file dialog, shell open,
// process start, clock and sleep goes through these, so that tests can answer
// them. Production installs the real implementations (platform/widgets for the
// prompts and dialogs); the defaults here never block: they answer the default
// button and record nothing.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace fennaro {

enum class PromptKind { Information, Warning, Error, Confirmation };
enum class PromptButton { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore, YesToAll, Close };

class IPromptService {
public:
    virtual ~IPromptService() = default;
    // A modal message with the given buttons; returns the button chosen.
    virtual PromptButton ask(PromptKind kind, const QString& title, const QString& text,
                             const QList<PromptButton>& buttons, PromptButton defaultButton) = 0;
    // As ask, where Escape or closing the box answers escapeButton (one of buttons), for a
    // question whose safe answer is not the box's usual No or Cancel.
    virtual PromptButton askEscaping(PromptKind kind, const QString& title, const QString& text,
                                     const QList<PromptButton>& buttons, PromptButton defaultButton,
                                     PromptButton escapeButton)
    {
        (void)escapeButton;
        return ask(kind, title, text, buttons, defaultButton);
    }
    // A modal question for one line of text; false when cancelled.
    virtual bool inputText(const QString& title, const QString& label, QString* value) = 0;

    // Conveniences for the common forms.
    void inform(const QString& text, const QString& title = QString());
    void warn(const QString& text, const QString& title = QString());
    void error(const QString& text, const QString& title = QString());
    bool confirm(const QString& text, const QString& title = QString()); // Yes/No, true on Yes
};

class IFileDialogService {
public:
    virtual ~IFileDialogService() = default;
    // defaultSuffix (without the dot) is added to a name typed without one, before the dialog
    // checks it: a save dialog then asks before replacing the file that name means.
    virtual QString openFileName(const QString& title, const QString& dir, const QString& filter,
                                 const QString& defaultSuffix = QString()) = 0;
    virtual QString saveFileName(const QString& title, const QString& dir, const QString& filter,
                                 const QString& defaultSuffix = QString()) = 0;
    virtual QString existingDirectory(const QString& title, const QString& dir) = 0;
};

class IShellService {
public:
    virtual ~IShellService() = default;
    // Opens an address or a document with the desktop's handler.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts a program detached (a restart, the communication program); false when it could not start.
    virtual bool startDetached(const QString& program, const QStringList& args, const QString& workingDir) = 0;
    virtual void beep() = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime now() const = 0;
    // Milliseconds on a monotonic clock, for intervals.
    virtual qint64 monotonicMs() const = 0;
};

class ISleeper {
public:
    virtual ~ISleeper() = default;
    virtual void sleepMs(int ms) = 0;
};

// The registry of the current services. Setters take no ownership; passing
// nullptr restores the default.
class Services {
public:
    static IPromptService& prompt();
    static IFileDialogService& fileDialog();
    static IShellService& shell();
    static IClock& clock();
    static ISleeper& sleeper();

    static void setPrompt(IPromptService* s);
    static void setFileDialog(IFileDialogService* s);
    static void setShell(IShellService* s);
    static void setClock(IClock* s);
    static void setSleeper(ISleeper* s);
};

} // namespace fennaro
