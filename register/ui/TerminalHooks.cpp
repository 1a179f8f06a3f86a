/*
 * Keeps one process-wide set of terminal-window hooks, created from placeholder defaults on first
 * use. Each default opens a modal dialog whose title and message come from dtmCommon's
 * translations when dtmCommon exists, and otherwise from the built-in Danish text.
 */
#include "TerminalHooks.h"

#include "TdtmCommon.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace fennaro {

namespace {
// The dialog lives on the stack and exec blocks until it is closed; the layout, label and buttons
// are parented to it and are destroyed with it.
void placeholder(QWidget* owner, const QString& name, const QString& title)
{
    QDialog d(owner);
    d.setObjectName(name);
    const auto tr = [&](const QString& key, const QString& def) {
        return dtmCommon ? dtmCommon->getTranslation(QStringLiteral("frmMain"), key, def) : def;
    };
    d.setWindowTitle(tr(QStringLiteral("string.") + name, title));
    auto* l = new QVBoxLayout(&d);
    auto* text = new QLabel(tr(QStringLiteral("string.terminalIkkeKlar"),
                               QStringLiteral("Håndterminal-udvekslingen er ikke installeret i denne version.")),
                            &d);
    text->setWordWrap(true);
    l->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &d);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(buttons);
    d.exec();
}

TTerminalWindowHooks defaults()
{
    TTerminalWindowHooks h;
    // The request is ignored, so termupdated keeps whatever value the caller gave it.
    h.showHtLists = [](QWidget* owner, THtListsRequest&) {
        placeholder(owner, QStringLiteral("frmHtLists"), QStringLiteral("Håndterminallister"));
    };
    h.showLog = [](QWidget* owner) {
        placeholder(owner, QStringLiteral("frmLog"), QStringLiteral("Tidligere ind- og udlæsninger"));
    };
    h.showSettings = [](QWidget* owner, bool) {
        placeholder(owner, QStringLiteral("dlSetting"), QStringLiteral("Indstillinger"));
        // A default-constructed result: ok stays false and autoMpOk true.
        return TSettingsResult{};
    };
    return h;
}
} // namespace

TTerminalWindowHooks& terminalWindowHooks()
{
    // Function-local static, built on the first call only.
    static TTerminalWindowHooks hooks = defaults();
    return hooks;
}

void setTerminalWindowHooks(const TTerminalWindowHooks& hooks)
{
    // Starts from fresh defaults, not from the hooks in force: a hook that was set earlier but is
    // empty in this call goes back to its placeholder.
    TTerminalWindowHooks d = defaults();
    if (hooks.showHtLists) d.showHtLists = hooks.showHtLists;
    if (hooks.showLog) d.showLog = hooks.showLog;
    if (hooks.showSettings) d.showSettings = hooks.showSettings;
    terminalWindowHooks() = d;
}

} // namespace fennaro
