/*
 * Supplies the fallback services and the registry behind Services. Each getter returns the
 * installed object when one is set and otherwise a file-level default. Prompts answer without
 * showing anything, file dialogs return an empty name, and the shell opens no URL and makes no
 * sound but still starts processes. The clock and sleeper use real time. The setters only store
 * the pointer, so an installed object must outlive its use, and nullptr brings the default back.
 */
#include "Services.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace fennaro {
namespace {

// Non-blocking defaults: a program that has not installed real prompts (a server,
// a bench) must never hang on one.
class DefaultPrompt final : public IPromptService {
public:
    PromptButton ask(PromptKind, const QString&, const QString&, const QList<PromptButton>& buttons,
                     PromptButton def) override
    {
        // With buttons {Yes, No} and no default the answer is Yes; with no buttons either it is
        // Ok.
        if (def != PromptButton::None) return def;
        return buttons.isEmpty() ? PromptButton::Ok : buttons.first();
    }
    // false reports a cancel and leaves *value untouched.
    bool inputText(const QString&, const QString&, QString*) override { return false; }
};

class DefaultFileDialog final : public IFileDialogService {
public:
    QString openFileName(const QString&, const QString&, const QString&, const QString& = QString()) override
    {
        return {};
    }
    QString saveFileName(const QString&, const QString&, const QString&, const QString& = QString()) override
    {
        return {};
    }
    QString existingDirectory(const QString&, const QString&) override { return {}; }
};

class DefaultShell final : public IShellService {
public:
    bool openUrl(const QUrl&) override { return false; }
    bool startDetached(const QString& program, const QStringList& args, const QString& workingDir) override
    {
        return QProcess::startDetached(program, args, workingDir);
    }
    void beep() override {}
};

class SystemClock final : public IClock {
public:
    // The monotonic count starts when g_systemClock is constructed during static initialization.
    SystemClock() { m_timer.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 monotonicMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

class ThreadSleeper final : public ISleeper {
public:
    // A negative duration is clamped to 0 before the cast to unsigned long, where -1 would turn
    // into a huge sleep.
    void sleepMs(int ms) override { QThread::msleep(ulong(qMax(0, ms))); }
};

// Static defaults, so every getter returns a valid reference even when nothing is installed.
DefaultPrompt g_defaultPrompt;
DefaultFileDialog g_defaultFileDialog;
DefaultShell g_defaultShell;
SystemClock g_systemClock;
ThreadSleeper g_threadSleeper;

// Null selects the matching default above.
IPromptService* g_prompt = nullptr;
IFileDialogService* g_fileDialog = nullptr;
IShellService* g_shell = nullptr;
IClock* g_clock = nullptr;
ISleeper* g_sleeper = nullptr;

} // namespace

// The conveniences take text first, while ask takes title first, hence the swapped order.
void IPromptService::inform(const QString& text, const QString& title)
{
    ask(PromptKind::Information, title, text, {PromptButton::Ok}, PromptButton::Ok);
}

void IPromptService::warn(const QString& text, const QString& title)
{
    ask(PromptKind::Warning, title, text, {PromptButton::Ok}, PromptButton::Ok);
}

void IPromptService::error(const QString& text, const QString& title)
{
    ask(PromptKind::Error, title, text, {PromptButton::Ok}, PromptButton::Ok);
}

bool IPromptService::confirm(const QString& text, const QString& title)
{
    // True only on Yes; with the default prompt this gives true, because Yes is passed as the
    // default button.
    return ask(PromptKind::Confirmation, title, text, {PromptButton::Yes, PromptButton::No}, PromptButton::Yes) ==
           PromptButton::Yes;
}

IPromptService& Services::prompt()
{
    return g_prompt ? *g_prompt : g_defaultPrompt;
}
IFileDialogService& Services::fileDialog()
{
    return g_fileDialog ? *g_fileDialog : g_defaultFileDialog;
}
IShellService& Services::shell()
{
    return g_shell ? *g_shell : g_defaultShell;
}
IClock& Services::clock()
{
    return g_clock ? *g_clock : g_systemClock;
}
ISleeper& Services::sleeper()
{
    return g_sleeper ? *g_sleeper : g_threadSleeper;
}

void Services::setPrompt(IPromptService* s)
{
    g_prompt = s;
}
void Services::setFileDialog(IFileDialogService* s)
{
    g_fileDialog = s;
}
void Services::setShell(IShellService* s)
{
    g_shell = s;
}
void Services::setClock(IClock* s)
{
    g_clock = s;
}
void Services::setSleeper(ISleeper* s)
{
    g_sleeper = s;
}

} // namespace fennaro
