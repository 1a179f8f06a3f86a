/*
 * Gives a register page a heading, the current trial's header and a fixed notice, while it keeps
 * the page protocol. Entering the page disables the shared commands and sets the page's edit menu.
 * The trial text is refreshed only when a new trial is flagged. The counters and the command list
 * record entries, reloads, saves and commands, and failNextSave makes a single save fail.
 */
#include "PageFrames.h"

#include "MainWindow.h"
#include "RegisterCommands.h"
#include "TdtmMain.h"
#include "TranslateForm.h"
#include "TrialList.h"

#include <QLabel>
#include <QVBoxLayout>

namespace fennaro {

TPlaceholderFrame::TPlaceholderFrame(TfrmMain* host, int page, const QString& name, const QString& heading,
                                     QWidget* parent)
    : TRegisterFrame(host, page, parent)
{
    setObjectName(name);
    auto* l = new QVBoxLayout(this);
    m_heading = new QLabel(heading, this);
    m_heading->setObjectName(QStringLiteral("lblOverskrift"));
    QFont f = m_heading->font();
    // The heading is 1.4 times the default font size and bold.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    m_heading->setFont(f);
    auto* note = new QLabel(QStringLiteral("Siden bygges i en senere version. Listen, kommandoerne og "
                                           "gemningen virker allerede."),
                            this);
    note->setObjectName(QStringLiteral("lblPladsholder"));
    note->setWordWrap(true);
    m_trial = new QLabel(this); // the current trial; set at each reload
    l->addWidget(m_heading);
    l->addWidget(m_trial);
    l->addWidget(note);
    l->addStretch(1);
}

void TPlaceholderFrame::initFrame()
{
    ++entries;
    TfrmMain* h = host();
    h->setPageCommand(QStringLiteral("acPrint"), QString(), false);
    for (const char* n : {"acAdd", "acDelete", "acCopy", "acPaste"})
        h->setPageCommand(QLatin1String(n), QString(), false);
    h->SetEditMenu(editMenuSource());
    if (FnewForsoeg) {
        ++reloads;
        // Without dtmMain the trial line is left empty.
        m_trial->setText(dtmMain ? TTrialList::headerText(*dtmMain->cdKardex()) : QString());
        FnewForsoeg = false;
    }
    if (!Ftranslated) {
        translateNewWindow(this);
        Ftranslated = true;
    }
    h->updateActions();
}

bool TPlaceholderFrame::validateFrame()
{
    ++saves;
    // The failure happens once: the flag is cleared, so the next save succeeds.
    if (failNextSave) {
        failNextSave = false;
        return false;
    }
    return true;
}

bool TPlaceholderFrame::runCommand(const QString& actionName)
{
    // Every command is recorded and reported as handled, so none falls through to the caller.
    commandsRun.append(actionName);
    return true;
}

QMenu* TPlaceholderFrame::editMenuSource()
{
    const QString name = TRegisterMenus::editMenuOfPage(page());
    // A page without an edit menu name gets no menu.
    return name.isEmpty() ? nullptr : host()->popupMenu(name);
}

} // namespace fennaro

#include "moc_PageFrames.cpp"
