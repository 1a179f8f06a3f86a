/*
 * Hosts a `TframeDesign` tab as this register page, filling the page with no margins. It serves
 * the window's page protocol by handing each call on to the tab. It serves the tab's `IDesignHost`
 * calls by forwarding them to the window (`host()`) and its data module (`dtm()`). `createframe`
 * binds three tab buttons to named window actions, and `followCommands` keeps those buttons'
 * enabled state in step with the actions. `runCommand` maps command names onto tab methods, then
 * refreshes the window's actions.
 */
#include "DesignPageFrame.h"

#include "DesignTab.h"
#include "KardexData.h"
#include "MainWindow.h"
#include "NotatDialog.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmMain.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace fennaro {

TDesignPageFrame::TDesignPageFrame(TfrmMain* mainWindow, int pageIndex, QWidget* parent)
    : TRegisterFrame(mainWindow, pageIndex, parent), m_tab(new TframeDesign(this, this))
{
    setObjectName(QStringLiteral("frameDsHost"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_tab);
    // When the tab reports changed commands, the window's actions are rebuilt only if this page is
    // the one shown. The bound buttons are resynced in every case.
    connect(m_tab, &TframeDesign::commandsChanged, this, [this] {
        if (host()->currentPage() == page()) host()->updateActions();
        followCommands();
    });
}

void TDesignPageFrame::SetnewForsoeg(bool v)
{
    // The base class records the flag first, then the tab gets the same value.
    TRegisterFrame::SetnewForsoeg(v);
    m_tab->setNewForsoeg(v);
}

void TDesignPageFrame::createframe()
{
    m_tab->createframe();
    // The page's context menu: the register's design commands.
    QMenu* pop = m_tab->popDesign();
    // The window's `popDesign` actions are appended to the tab's own menu. Without that window
    // menu, the tab's menu is left as the tab built it.
    if (QMenu* src = host()->popupMenu(QStringLiteral("popDesign")))
        for (QAction* a : src->actions())
            pop->addAction(a);
    // These buttons run the window's commands, so the page is saved first like any other command.
    const std::pair<QPushButton*, const char*> bound[] = {{m_tab->UndoGodkendtDesignButton, "acUndoAcceptDesignAction"},
                                                          {m_tab->btnEksporter, "EksporterDesignTilCSVExcelAction"},
                                                          {m_tab->btnImporter, "ImporterDesignFraCSVExcelAction"}};
    for (const auto& [button, name] : bound) {
        QAction* a = host()->action(QLatin1String(name));
        // A name the window lacks leaves that button wired to the tab's own handler.
        if (!a) continue;
        // The tab's own click handlers are dropped, so a click runs only the window's action.
        QObject::disconnect(button, &QPushButton::clicked, m_tab, nullptr);
        connect(button, &QPushButton::clicked, a, [a] { a->trigger(); });
        // The button shows what its command will do: a command the window disabled (the
        // read-only lock, a role) leaves its button disabled too.
        connect(a, &QAction::changed, button, [button, a] { button->setEnabled(a->isEnabled()); });
        // Kept as `QPointer`s so `followCommands` passes over a button or action that has been
        // destroyed.
        m_boundButtons.append({button, a});
    }
    // `QAction::changed` fires only on later changes, so the current state is copied once here.
    followCommands();
}

void TDesignPageFrame::followCommands()
{
    for (const auto& [button, a] : std::as_const(m_boundButtons))
        if (button && a) button->setEnabled(a->isEnabled());
}

void TDesignPageFrame::initFrame()
{
    m_tab->initframe();
    // The tab's flag, as settled by `initframe`, is read back into the frame.
    FnewForsoeg = m_tab->newForsoeg();
    host()->SetEditMenu(host()->popupMenu(QStringLiteral("popDesign")));
}

bool TDesignPageFrame::validateFrame()
{
    return m_tab->validateframe();
}

bool TDesignPageFrame::runCommand(const QString& name)
{
    // Any name not listed returns false without touching the window's actions. A listed command
    // ends with `updateActions`, since it may alter what is enabled.
    if (name == QLatin1String("acAcceptDesign"))
        m_tab->AcceptDesign();
    else if (name == QLatin1String("acDesignWizard"))
        m_tab->OpenDesignWizard();
    else if (name == QLatin1String("acUndoAcceptDesignAction"))
        m_tab->UndoAcceptDesign();
    else if (name == QLatin1String("acMarkFejlParcel"))
        m_tab->MarkPacelFejl();
    else if (name == QLatin1String("acCopyClipboard"))
        m_tab->CopyToClipboard();
    else if (name == QLatin1String("acPrint"))
        m_tab->printDesign();
    else if (name == QLatin1String("EksporterDesignTilCSVExcelAction"))
        m_tab->ExportDesignCsv();
    else if (name == QLatin1String("ImporterDesignFraCSVExcelAction"))
        m_tab->ImportDesignCsv();
    else
        return false;
    host()->updateActions();
    return true;
}

bool TDesignPageFrame::addNotat()
{
    // A tab that fails validation adds no note and returns false.
    if (!m_tab->validateframe()) return false;
    return TNotatCreator::addNotatWithCode(host(), QStringLiteral("320004"), QString());
}

QString TDesignPageFrame::clipboardText()
{
    // This page always offers empty clipboard text.
    return QString();
}

QMenu* TDesignPageFrame::editMenuSource()
{
    return host()->popupMenu(QStringLiteral("popDesign"));
}

int TDesignPageFrame::currentKardexId()
{
    TdtmMain* d = host()->dtm();
    // Returns -1 when there is no data module or its kardex dataset is inactive.
    if (!d || !d->cdKardex()->active()) return -1;
    return d->CurrentKardexId();
}

bool TDesignPageFrame::readOnly()
{
    // Unlike `currentKardexId`, this and the following forwards use `dtm()` without a null check.
    return host()->dtm()->readOnlyState();
}

dataset::ClientDataSet* TDesignPageFrame::dataSet(const QString& name)
{
    return host()->dtm()->dataSet(name);
}

bool TDesignPageFrame::updateDataset(dataset::ClientDataSet* ds)
{
    return host()->dtm()->updateDataset(ds);
}

QVariant TDesignPageFrame::invoke(const QString& method, QVariantList& args)
{
    return host()->dtm()->shConTovelund()->invoke(method, args);
}

bool TDesignPageFrame::isPlanOwnerOrMore(int kardexId)
{
    return host()->GetIsAktuelleBrugerErPlanEjerPaaKardexEllerMereElevated(kardexId);
}

bool TDesignPageFrame::anyMeasurementData(int kardexId)
{
    return TKardexData::GetKardexAnyMaalDataExist(kardexId);
}

void TDesignPageFrame::undoAcceptDesign(int kardexId)
{
    TKardexData::UndoAcceptDesign(kardexId);
}

void TDesignPageFrame::trialChanged()
{
    // The kardex is reloaded before the window is told a new trial exists.
    host()->dtm()->refreshKardex();
    host()->SetnewForsoeg(true);
}

void TDesignPageFrame::setCommand(const QString& name, const QString& caption, bool enabled)
{
    host()->setPageCommand(name, caption, enabled);
}

void TDesignPageFrame::progress(int position, int max, const QString& text)
{
    // Only `max` and whether `position` is zero matter. For example, (0, 10) starts a 10-step bar,
    // (3, 10) and (7, 10) each advance it by one, and any call with max 0 ends it.
    if (max <= 0) {
        host()->endProgress();
    } else if (position == 0) {
        host()->startProgress(max, text);
    } else {
        host()->stepProgress();
    }
}

void TDesignPageFrame::showHelp(const QString& topic)
{
    host()->showHelp(topic);
}

} // namespace fennaro

#include "moc_DesignPageFrame.cpp"
