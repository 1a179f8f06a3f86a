/*
 * Routes the register window's page-specific work: building the frames of three pages, deciding
 * the enabled state of some commands, making notes, and running commands that open reports or
 * small dialogs. runRegisterPageCommand matches a command by its action name and returns false for
 * any name it does not handle, so the window can look elsewhere. Commands that need a trial get
 * its id through the host, and several first apply the trial list's pending changes so the report
 * reads stored data.
 */
#include "RegisterPageCommands.h"
#include "WaitWindow.h"

#include "ClientDataSet.h"
#include "GrundoplFrame.h"
#include "MainWindow.h"
#include "MapPointer.h"
#include "NotatDialog.h"
#include "NotaterFrame.h"
#include "RadioGroup.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "ReportsFacade.h"
#include "Roles.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "StatistikFrame.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "UnitDialogs.h"
#ifdef FENNARO_REGISTER_MAPS
#include "MapView.h"
#endif

#include <QAction>
#include <QApplication>
#include <QTabWidget>

namespace fennaro {

namespace {
int trialId(TfrmMain* host)
{
    return host->CurrentKardexIdWithSmartAbort();
}

// The trial list is applied first (its result is not looked at).
int trialIdAfterApplying(TfrmMain* host)
{
    host->dtm()->updateDataset(host->dtm()->cdKardex());
    return trialId(host);
}

void refreshPage(TfrmMain* host)
{
    host->acRefreshDataExecute();
}
} // namespace

TRegisterFrame* createRegisterPageFrame(TfrmMain* host, int page, QWidget* parent)
{
    // Any page number other than these three gets nullptr.
    switch (page) {
    case pgGrundopl:
        return new TframeGrundopl(host, parent);
    case pgNotater:
        return new TframeNotater(host, parent);
    case pgStatistik:
        return new TfrmStatistiskeBeregninger(host, parent);
    default:
        return nullptr;
    }
}

bool registerOverviewMapsVisible(const TfrmMain* host)
{
    // qobject_cast yields nullptr when the basic-data frame does not exist yet; then the user's
    // role alone decides.
    auto* g = qobject_cast<TframeGrundopl*>(host->frame(pgGrundopl));
    // The administrator's alone, whether or not the basic-data page has been entered.
    return g ? g->overviewMapsVisible() : remote::roleRights(host->dtm()->userrole()).administers;
}

bool registerStatistikCommandEnabled(const TfrmMain* host, const QString& name)
{
    if (host->currentPage() != pgStatistik) return false;
    // Documents and reports need a trial; so does a note.
    ClientDataSet* k = host->dtm()->cdKardex();
    // An inactive or empty trial list disables every statistics command checked here.
    const bool haveTrial = k->active() && !k->isEmpty();
    // Writing a note also needs the data to be writable.
    if (name == QLatin1String("StatFaneSkrivNotatAction")) return haveTrial && !host->dtm()->readOnlyState();
    return haveTrial;
}

bool registerAddNotat(TfrmMain* host, int emne)
{
    // Subjects 1 and 6 make notes through their own frame when it exists; otherwise, and for any
    // other subject, the shared note creator is used.
    if (emne == 1 || emne == 6) {
        if (TRegisterFrame* f = host->frame(emne)) return f->addNotat();
    }
    return TNotatCreator::addNotat(host, emne);
}

void registerPagesDestroyed(TfrmMain*)
{
    TMapPointerHandler::FreeMapPointerHandlerInstance();
}

bool runRegisterPageCommand(TfrmMain* host, const QString& name)
{
    const int page = host->currentPage();
    auto is = [&name](const char* n) { return name == QLatin1String(n); };
    TdtmMain* d = host->dtm();
    if (is("acAddNotat")) {
        // acAddNotat always counts as handled, even on a page that makes no note.
        switch (page) {
        case pgList:
        case pgGrundopl:
        case pgNotater:
            registerAddNotat(host, page);
            break;
        case pgStatistik:
            registerAddNotat(host, 12);
            break;
        case pgUgeplan:
            break; // the weekly plan keeps no notes
        default:
            // The frame's answer is not looked at.
            if (TRegisterFrame* f = host->frame(page)) f->addNotat();
            break;
        }
        return true;
    }
    // acPrint is taken here only on the list page; on other pages it falls through to the final
    // false, leaving it to the page's own command handling.
    if (is("acPrint") && page == pgList) {
        // Groupings 1 and 2 are passed as true; the list's filter text goes along only while the
        // filter is on.
        const int grouping = host->rgGrupper->itemIndex();
        ReportsFacade()->PrintForsoegsListe(d->tvknr(), d->hostaar(), host->soegForsoegFieldName,
                                            grouping == 1 || grouping == 2,
                                            d->cdKardex()->filtered() ? d->cdKardex()->filter() : QString());
        return true;
    }
    if (is("acPrintRegistreringer")) {
        ReportsFacade()->PrintRegistreringer(trialId(host));
    } else if (is("acPrintRegistreringsskemaer")) {
        ReportsFacade()->PrintBestilRegSkema(trialId(host));
    } else if (is("acPrintResultat")) {
        ReportsFacade()->PrintResultat(trialIdAfterApplying(host));
    } else if (is("acPrintDocumentation")) {
        ReportsFacade()->PrintDokumentation_Protected(trialIdAfterApplying(host));
    } else if (is("acPrintLokalberetning")) {
        ReportsFacade()->PrintLokalberetning(trialIdAfterApplying(host));
    } else if (is("acRykkerliste")) {
        d->updateDataset(d->cdKardex());
        ReportsFacade()->PrintRykkerliste_Protected();
    } else if (is("acPrintForsoegsplan")) {
        // Called only for its effect; the plan id is then read from the trial list's current row.
        trialId(host);
        ReportsFacade()->PrintForsoegsplan_Protected(d->cdKardex()->fieldByName(QStringLiteral("PlanID")).asString());
    } else if (is("acForsVrt")) {
        TfrmForsVrt dlg(*d, host);
        runDialog(&dlg);
        // The page is refreshed once the dialog closes, whatever its result.
        refreshPage(host);
    } else if (is("acFsGruppe")) {
        TfrmFsGrupper dlg(*d, host);
        runDialog(&dlg);
        refreshPage(host);
    } else if (is("acKontakt")) {
        TFKontakt dlg(*d, host);
        runDialog(&dlg);
    } else if (is("acBasetidlighed")) {
        {
            // The inner block ends the hourglass before the dialog opens. After the server sync
            // the dataset is closed and reopened, so the dialog reads the rows as synced.
            Hourglass wait;
            d->shConTovelund()->call(QStringLiteral("syncroniseBaseTidlighed"), {d->tvknr(), d->hostaar()});
            ClientDataSet* b = d->cdBasetidlighed();
            if (b->active()) b->close();
            b->open();
        }
        {
            TdlSetBasetidlighed dlg(*d, host);
            runDialog(&dlg);
        }
        // Closed again after the dialog, so the next use opens it afresh; the activity flag is
        // then set for whoever reads it.
        d->cdBasetidlighed()->close();
        refreshPage(host);
        d->aktivitetNeedUpdate = true;
    } else if (is("acTrivelsksEnhederOnGoogleMapsIndevaerendeAar") || is("acTrivelsksEnhederOnGoogleMapsForrigeAar")) {
#ifdef FENNARO_REGISTER_MAPS
        // The caption's mnemonic ampersand is removed before it is used as a title; the boolean
        // tells which of the two map commands ran.
        showOverviewMap(host, host->action(name)->text().remove(u'&'),
                        is("acTrivelsksEnhederOnGoogleMapsIndevaerendeAar"));
#endif
    } else if (is("acManuelIgangsaetBeregning")) {
        const int id = trialId(host);
        // The trial id is taken before the procedure runs; if the statistics page is current, it
        // then waits for this trial's recalculation.
        dtmCommon->ExecStoredProcedure(QStringLiteral("exec pcvl_ManuelBeregnKardex :kardexId"), {id});
        if (page == pgStatistik)
            if (auto* s = qobject_cast<TfrmStatistiskeBeregninger*>(host->frame(pgStatistik)))
                s->StartWaitingForReCalc(id);
    } else {
        // Names not matched above end here as not handled.
        return false;
    }
    return true;
}

} // namespace fennaro
