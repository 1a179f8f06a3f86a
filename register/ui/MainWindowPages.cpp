// The register window's page routing: the pages, the save before every page change, the
// status of the shown page and the move between trials.

#include "MainWindow.h"
#include "MainWindowParts.h"
#include "PlainText.h"

#include "Config.h"
#include "DataGrid.h"
#include "DesignPageFrame.h"
#include "DomainClasses.h"
#include "EditCommit.h"
#include "ExceptProcessor.h"
#include "Exceptions.h"
#include "ForslistModel.h"
#include "Global.h"
#include "KardexData.h"
#include "MaalparmFrame.h"
#include "PageFrames.h"
#include "RadioGroup.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterPageCommands.h"
#include "RemoteErrors.h"
#include "Roles.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TerminalHooks.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "TreatmentPages.h"
#include "TrialList.h"
#include "WaitWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace fennaro {

namespace {
struct PageDef {
    const char* tab;
    const char* caption;
    const char* frame;
    const char* heading;
};
const PageDef kPages[kRegisterPageCount] = {
    {"tabForsoegsListe", "&Liste over forsøg", "", ""},
    {"tabGrundoplysninger", "&Grundoplysninger", "frameGrundopl", "Grundoplysninger"},
    {"tabGrundbehandlinger", "Grund&behandlinger", "frameGb", "Grundbehandlinger"},
    {"tabFsDesign", "Forsøgs&design", "frameDs", "Forsøgsdesign"},
    {"tabForsBeh", "F&orsøgsbehandlinger", "frameFb", "Forsøgsbehandlinger"},
    {"tabMaalparm", "&Måletider og målinger", "frameMp", "Måletider og målinger"},
    {"tabNotater", "&Notater", "frameNotater", "Notater"},
    {"tabUgeplan", "&Ugeplan", "frameUgeplan", "Ugeplan"},
    {"tabStatistiskeBeregninger", "Statistiske Beregninger", "frameStatistik", "Statistiske beregninger"},
};

// The approval field and hints of pages 1 to 5.
struct StatusDef {
    const char* field;
    const char* key; // + "On" / "Off": the hint in the session's language
    const char* on;
    const char* off;
};
const StatusDef kStatus[6] = {
    {"", "", "", ""},
    {"grundoplOkIcon", "string.statusGrundopl",
     "Grundoplysninger godkendt (tryk højre musetast, hvis du vil fjerne godkendelsen)",
     "Grundoplysninger ikke godkendt (tryk højre musetast, for at godkende)"},
    {"markbehOkIcon", "string.statusMarkbeh",
     "Grundbehandlinger godkendt (tryk højre musetast, hvis du vil fjerne godkendelsen)",
     "Grundbehandlinger ikke godkendt (tryk højre musetast, for at godkende)"},
    {"fsDesignOkIcon", "string.statusDesign", "Forsøgsdesign godkendt", "Forsøgsdesign ikke godkendt"},
    {"forsbehOkIcon", "string.statusForsbeh",
     "Forsøgsbehandlinger godkendt (tryk højre musetast, hvis du vil fjerne godkendelsen)",
     "Forsøgsbehandlinger ikke godkendt (tryk højre musetast, for at godkende)"},
    {"maaleparametreOK", "string.statusMaalparm", "Alle måleparametre godkendt",
     "Måleparametre ikke godkendt (hver enkelt måleparameter godkendes i træet)"},
};

// Ends the calling operation silently with a beep.
[[noreturn]] void smartAbort()
{
    Services::shell().beep();
    throw EAbort();
}
} // namespace

// --- pages -------------------------------------------------------------------------------------------

void TfrmMain::buildPages()
{
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(4, 4, 4, 0);
    auto* header = new QHBoxLayout;
    pnForsName = new QLabel(central);
    pnForsName->setObjectName(QStringLiteral("pnForsName"));
    QFont f = pnForsName->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    pnForsName->setFont(f);
    pnForsName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblForsvrt = new QLabel(central);
    lblForsvrt->setObjectName(QStringLiteral("lblForsvrt"));
    // The trial's title and the host's name as typed, never wider than the window.
    showPersonsText(pnForsName);
    lblForsvrt->setTextFormat(Qt::PlainText);
    imPageStatus = new QLabel(central);
    imPageStatus->setObjectName(QStringLiteral("imPageStatus"));
    imPageStatus->setFixedSize(20, 20);
    // The hint says so: the right mouse button offers the shown page's commands, its approval
    // among them.
    imPageStatus->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(imPageStatus, &QLabel::customContextMenuRequested, this, [this](const QPoint& at) {
        const int page = currentPage();
        if (page >= 1 && page <= 5 && !mniEdit->isEmpty()) mniEdit->popup(imPageStatus->mapToGlobal(at));
    });
    header->addWidget(pnForsName, 1);
    header->addWidget(lblForsvrt);
    header->addWidget(imPageStatus);
    v->addLayout(header);

    pgcMain = new QTabWidget(central);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    // Every page tab stays in view: a narrow window shortens their texts instead of hiding tabs.
    pgcMain->setUsesScrollButtons(false);
    pgcMain->setElideMode(Qt::ElideRight);
    for (int i = 0; i < kRegisterPageCount; ++i) {
        auto* tab = new QWidget;
        tab->setObjectName(QLatin1String(kPages[i].tab));
        if (i == 0) {
            buildListPage(tab);
            m_frames.append(nullptr);
        } else {
            auto* l = new QVBoxLayout(tab);
            l->setContentsMargins(0, 0, 0, 0);
            TRegisterFrame* fr = nullptr;
            if (i == 3)
                fr = new TDesignPageFrame(this, i, tab);
            else if (i == pgMaalparm)
                fr = new TframeMaalparm(this, i, tab);
            else
                fr = makeTreatmentPage(this, i, tab);
            if (!fr) fr = createRegisterPageFrame(this, i, tab);
            if (!fr)
                fr = new TPlaceholderFrame(this, i, QLatin1String(kPages[i].frame),
                                           QString::fromUtf8(kPages[i].heading), tab);
            l->addWidget(fr);
            m_frames.append(fr);
        }
        pgcMain->addTab(tab, QString::fromUtf8(kPages[i].caption));
    }
    v->addWidget(pgcMain, 1);
    setCentralWidget(central);
    m_shownPage = 0;
    m_listFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_shownPage == pgList && pgcMain && pgcMain->widget(pgList)->isAncestorOf(now)) m_listFocus = now;
    });
    connect(pgcMain, &QTabWidget::currentChanged, this, [this](int i) {
        try {
            onPageChanged(i);
        } catch (...) {
            processCurrentException();
        }
    });

    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("stbMain"));
    stbPanel0 = new QLabel(sb);
    stbPanel0->setMinimumWidth(280);
    stbPanel1 = new QLabel(sb);
    stbPanel1->setMinimumWidth(110);
    prgMain = new QProgressBar(sb);
    prgMain->setObjectName(QStringLiteral("prgMain"));
    prgMain->setVisible(false);
    prgMain->setMaximumHeight(16);
    sb->addWidget(stbPanel0);
    sb->addWidget(stbPanel1);
    sb->addWidget(prgMain, 1);
    // Ids and the window's size, for support, only with the "showid" switch.
    for (QLabel** l : {&debug_kardexid, &debug_lbNotatId, &debug_lbSize}) {
        *l = new QLabel(sb);
        (*l)->setVisible(dtmCommon->showid());
        sb->addPermanentWidget(*l);
    }
    debug_kardexid->setObjectName(QStringLiteral("debug_kardexid"));
    debug_lbNotatId->setObjectName(QStringLiteral("debug_lbNotatId"));
    debug_lbSize->setObjectName(QStringLiteral("debug_lbSize"));
    connect(m_dtm->cdNotater(), &dataset::ClientDataSet::currentChanged, this, [this] { showDebugIds(); });
}

// The texts are values, set after the window's texts were translated and at each change.
void TfrmMain::showDebugIds()
{
    if (!debug_kardexid || !dtmCommon->showid()) return;
    auto id = [](dataset::ClientDataSet* d, const char* field) {
        return d->active() && !d->isEmpty() ? d->fieldByName(QLatin1String(field)).asString() : QString();
    };
    debug_kardexid->setText(QStringLiteral("kardex_id: ") + id(m_dtm->cdKardex(), "id"));
    debug_lbNotatId->setText(QStringLiteral("notat_id: ") + id(m_dtm->cdNotater(), "id"));
    debug_lbSize->setText(QStringLiteral("%1x%2").arg(width()).arg(height()));
}

TRegisterFrame* TfrmMain::frame(int page) const
{
    return page >= 0 && page < m_frames.size() ? m_frames.at(page) : nullptr;
}

int TfrmMain::currentPage() const
{
    return pgcMain ? pgcMain->currentIndex() : -1;
}

// --- saving and page changes -------------------------------------------------------------------------

bool TfrmMain::validatePageData()
{
    // The value still in an editor belongs to this save (the navigator's buttons take no focus).
    if (!commitFocusedEditor(this)) return false;
    if (!dtmCommon->checkshConTovelundOK()) return false;
    const int page = currentPage();
    if (page < 0) return true;
    Hourglass wait;
    setMessage(text(QStringLiteral("string.gemIndtastninger"), QStringLiteral("Gemmer indtastninger")));
    const auto clear = qScopeGuard([this] { setMessage(QString()); });
    bool ok = true;
    if (page == pgList)
        ok = m_dtm->updateDataset(m_dtm->cdKardex());
    else if (TRegisterFrame* f = frame(page))
        ok = f->validateFrame();
    // The list shows the basic data's approvals: re-read it, but only after a save that went through,
    // so the failed edits stay in the page's datasets.
    auto refreshList = [this] {
        // The page is being saved, not entered: the re-read list only marks the pages.
        const bool was = m_inRefresh;
        m_inRefresh = true;
        const auto restore = qScopeGuard([this, was] { m_inRefresh = was; });
        m_dtm->refreshKardex();
    };
    if (ok && page == pgGrundopl) refreshList();
    if (ok && page == pgMaalparm) {
        ok = m_dtm->updateDataset(m_dtm->cdMaaltid());
        // A new or changed time dates the trial on the server. Re-reading the list here would close
        // the page's datasets and tree under the command that is about to run on them.
        if (ok && m_dtm->fsAendret) {
            m_dtm->updateGlobDato(m_dtm->CurrentKardexId());
            m_dtm->fsAendret = false;
        }
    }
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    if (m_dtm->fsAendret && k->active() && !k->isEmpty() && k->canModify()) {
        // The trial is marked changed in the list and sent with it.
        k->edit();
        k->post();
    }
    return ok;
}

bool TfrmMain::pageChanging(int from)
{
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    bool allowed = true;
    if (!k->active() || k->isEmpty()) {
        allowed = false;
    } else if (!validatePageData()) {
        allowed = false;
    }
    // The measurement page lets go of its grid also when it stays; the statistics page ends
    // its trial, and saves it once more, only when it is really left.
    if (TRegisterFrame* f = frame(from); f && (allowed || from != pgStatistik)) f->DoOnChangeTabLeaving();
    if (from == pgList) {
        grForslist->closePersistentEditor(grForslist->currentIndex());
        SavedForsoegsListeActiveControl = m_listFocus;
    }
    if (allowed && (!k->active() || k->isEmpty())) {
        Services::prompt().inform(text(QStringLiteral("string.vaeglForstForsog"),
                                       QStringLiteral("Du skal først vælge et forsøg. Er listen tom skal du skifte til "
                                                      "en anden forsøgsgruppe eller et andet høstår.")));
        allowed = false;
    }
    return allowed;
}

void TfrmMain::onPageChanged(int index)
{
    if (m_pageGuard) return;
    const int from = m_shownPage;
    if (index == from) return;
    bool allowed = false;
    {
        // The old page is still the shown one while it saves.
        const QSignalBlocker block(pgcMain);
        pgcMain->setCurrentIndex(from);
        allowed = pageChanging(from);
        if (allowed) pgcMain->setCurrentIndex(index);
    }
    if (!allowed) return;
    m_shownPage = index;
    pageChange();
}

void TfrmMain::GenericGotoTab(int page)
{
    if (currentPage() == page) return;
    if (!pageChanging(currentPage())) throw EAbort();
    {
        const QSignalBlocker block(pgcMain);
        pgcMain->setCurrentIndex(page);
    }
    m_shownPage = page;
    pageChange();
}

void TfrmMain::pageChange()
{
    const int page = currentPage();
    m_shownPage = page;
    // The captions the old page gave its commands go with it.
    for (auto pc = m_pageCommands.cbegin(); pc != m_pageCommands.cend(); ++pc)
        if (!pc->caption.isEmpty())
            if (QAction* a = action(pc.key())) a->setText(m_designCaptions.value(pc.key(), a->text()));
    m_pageCommands.clear();
    if (page == pgList) {
        // The list page: the shared commands are not its own.
        setPageCommand(QStringLiteral("acPrint"), QString(), true);
        for (const char* n : {"acAdd", "acDelete", "acCopy", "acPaste"})
            setPageCommand(QLatin1String(n), QString(), false);
        SetEditMenu(m_popups.value(QStringLiteral("popForslist")));
        if (!m_grForslistTranslated) {
            m_grForslistTranslated = true;
            grForslist->setVisible(true);
        }
        // Back on the list, the control left gets the focus again, once.
        if (QPointer<QWidget> c = std::exchange(SavedForsoegsListeActiveControl, nullptr);
            c && c->isVisible() && c->isEnabled() && c->focusPolicy() != Qt::NoFocus)
            c->setFocus(Qt::OtherFocusReason);
    } else if (TRegisterFrame* f = frame(page)) {
        if (dtmCommon && dtmCommon->addTranslateMode())
            for (const auto& [key, def] : f->messageTexts())
                addTransLation(f->objectName(), key, def);
        f->initFrame();
    }
    updatePageStatus();
    updateActions();
}

void TfrmMain::updatePageStatus()
{
    const int page = currentPage();
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    imPageStatus->clear();
    imPageStatus->setToolTip(QString());
    if (page < 1 || page > 5 || !k->active() || k->isEmpty()) return;
    const dataset::Field* f = k->findField(QLatin1String(kStatus[page].field));
    const bool on = f && f->asInteger() != 0;
    if (on) imPageStatus->setPixmap(QIcon::fromTheme(QStringLiteral("emblem-default")).pixmap(16, 16));
    imPageStatus->setToolTip(
        text(QString::fromLatin1(kStatus[page].key) + (on ? QStringLiteral("On") : QStringLiteral("Off")),
             QString::fromUtf8(on ? kStatus[page].on : kStatus[page].off)));
}

void TfrmMain::SetnewForsoeg(bool v)
{
    FnewForsoeg = v;
    for (TRegisterFrame* f : std::as_const(m_frames))
        if (f) f->SetnewForsoeg(v);
}

void TfrmMain::acRefreshDataExecute()
{
    const TTypingPlace typedIn;
    const bool saved = validatePageData();
    typedIn.giveBack(this);
    if (!saved) return;
    const int page = currentPage();
    // The re-read list scrolls; the page is entered once, below.
    m_inRefresh = true;
    const auto done = qScopeGuard([this] { m_inRefresh = false; });
    if (page == pgList && rgGrupper->itemIndex() > 0) rgGrupperClick();
    if (!m_dtm->refreshKardex()) return;
    m_inRefresh = false;
    refreshHostYears();
    if (page == pgStatistik && m_dtm->cdKardex()->isEmpty()) {
        // The page was saved above; an empty list would refuse the ordinary tab change.
        if (TRegisterFrame* f = frame(page)) f->DoOnChangeTabLeaving();
        {
            const QSignalBlocker block(pgcMain);
            pgcMain->setCurrentIndex(pgList);
        }
        pageChange();
        return;
    }
    if (TRegisterFrame* f = frame(page)) f->SetnewForsoeg(true);
    pageChange();
}

// The unit's years as the server now has them: trials that came in since the unit was chosen
// (the unit's first ones among them) bring their year into the list, which keeps the shown year.
void TfrmMain::refreshHostYears()
{
    if (seriesMode() || m_dtm->tvknr() < 0) return;
    const QStringList years = m_list->hostYears(m_dtm->tvknr());
    QStringList shown;
    for (int i = 0; i < cbHostaar->count(); ++i)
        shown << cbHostaar->itemText(i);
    if (years == shown) return;
    const QSignalBlocker block(cbHostaar);
    cbHostaar->clear();
    cbHostaar->addItems(years);
    cbHostaar->setCurrentIndex(int(years.indexOf(m_dtm->hostaar())));
    m_lastYearText = cbHostaar->currentText();
}

// --- the current trial -------------------------------------------------------------------------------

void TfrmMain::moveTrial(int how)
{
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    if (!k->active()) return;
    if (!validatePageData()) throw EAbort();
    switch (how) {
    case 0:
        k->first();
        break;
    case 1:
        k->prior();
        break;
    case 2:
        k->next();
        break;
    default:
        k->last();
        break;
    }
}

void TfrmMain::kardexBeforeScroll()
{
    if (TRegisterFrame* f = frame(pgMaalparm)) f->DoOnScrolledToNewKardex_LetGo();
    if (TRegisterFrame* f = frame(pgStatistik); f && currentPage() == pgStatistik) f->DoOnScrolledToNewKardex_LetGo();
}

void TfrmMain::kardexAfterScroll()
{
    SetnewForsoeg(true);
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    pnForsName->setText(TTrialList::headerText(*k));
    lblForsvrt->setText(k->active() && !k->isEmpty() ? k->fieldByName(QStringLiteral("ForsVrt")).asString()
                                                     : QString());
    m_dtm->clearFilterAfgrSort();
    m_dtm->clearFilterEAfgrSort();
    showDebugIds();
    if (m_initForslistDone && !m_inRefresh) pageChange();
}

int TfrmMain::CurrentKardexIdWithSmartAbort()
{
    const int id = m_dtm->cdKardex()->active() ? m_dtm->CurrentKardexId() : -1;
    if (id == -1) smartAbort();
    return id;
}

bool TfrmMain::GetIsAktuelleBrugerErPlanEjerPaaKardexEllerMereElevated(int aKardexId)
{
    return remote::roleRights(m_dtm->userrole()).writesAllUnits ||
           dtmCommon->loginTvknr() == TKardexData::GetKardexPlanOwnerTvkNr(aKardexId);
}
} // namespace fennaro
