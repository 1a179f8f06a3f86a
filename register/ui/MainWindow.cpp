#include "MainWindow.h"

#include <QPointer>

#include "Config.h"
#include "DataGrid.h"
#include "DesignPageFrame.h"
#include "DomainClasses.h"
#include "EditCommit.h"
#include "ExceptProcessor.h"
#include "Exceptions.h"
#include "ForslistModel.h"
#include "Global.h"
#include "Guard.h"
#include "KardexData.h"
#include "MaalparmFrame.h"
#include "MainWindowParts.h"
#include "NotatDialog.h"
#include "PageFrames.h"
#include "RadioGroup.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterPageCommands.h"
#include "RemoteErrors.h"
#include "ReportsFacade.h"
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
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace fennaro {

TfrmMain* frmMain = nullptr;

namespace {
const QString kSetup = QStringLiteral("FormSetup");
const QString kMaalparm = QStringLiteral("Maalparm");

SettingsStore& reg()
{
    return SettingsStore::user();
}
} // namespace

TRegisterFrame::TRegisterFrame(TfrmMain* host, int page, QWidget* parent) : TFrame(parent), m_host(host), m_page(page)
{
}

// --- creation ------------------------------------------------------------------------

TfrmMain::TfrmMain(QWidget* parent) : TModuleWindow(QStringLiteral("frmMain"), parent)
{
    frmMain = this;
    if (!dtmCommon) throw EAssertionFailed("The register needs the common data module");
    setWindowTitle(QStringLiteral("Forsøgsregister"));
    // Without a desktop session Qt finds no icon theme; the common one has every icon the commands use.
    if (!QIcon::hasThemeIcon(QStringLiteral("document-print"))) QIcon::setThemeName(QStringLiteral("Adwaita"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("x-office-spreadsheet")));
    Hourglass wait;

    // The data module first: the pages and the list bind to it.
    m_dtm = std::make_unique<TdtmMain>(this);
    m_dtm->Setuserrole(dtmCommon->userrole());
    m_list = std::make_unique<TTrialList>(*m_dtm);
    m_units = new QList<TTrialUnit>;
    m_dtm->OnKardexBeforeScroll = [this](TdtmMain*) { kardexBeforeScroll(); };
    m_dtm->OnKardexAfterScroll = [this](TdtmMain*) { kardexAfterScroll(); };
    m_dtm->onStartProgress = [this](int max, const QString& msg) { startProgress(max, msg); };
    m_dtm->onShowMessage = [this](const QString& msg) { setMessage(msg); };
    m_dtm->beforeAutoSave = [this] {
        // An open note window decides about its note with OK or Annuller: the save waits for it.
        for (const TdlNotat* note : findChildren<TdlNotat*>(QString(), Qt::FindDirectChildrenOnly))
            if (note->isVisible()) return false;
        if (!commitFocusedEditorQuietly(this)) return false;
        // The measurement page keeps its values in datasets of its own: they go with the auto-save too.
        if (currentPage() == pgMaalparm)
            if (auto* mp = qobject_cast<TframeMaalparm*>(frame(pgMaalparm))) return mp->saveAllMaalparm();
        return true;
    };
    closeQuery = [this] { return canClose(); };

    buildActions();
    buildPages();
    buildMenus();

    // In harvest mode the design texts and message keys go to the server first.
    if (dtmCommon->addTranslateMode()) {
        for (const auto& [key, def] : messageTexts())
            addTransLation(objectName(), key, def);
    }
    translateNewWindow(this);
    showDebugIds();
    // A page that gives a command no caption of its own puts back its caption in the session's language.
    for (auto c = m_designCaptions.begin(); c != m_designCaptions.end(); ++c)
        c.value() = text(c.key() + QStringLiteral(".caption"), c.value());

    const QString country = dtmCommon->countryId().toUpper();
    pgcMain->setTabVisible(pgUgeplan, country == QLatin1String("DK") || country == QLatin1String("SE"));

    soegForsoegFieldName = reg().readString(kSetup, QStringLiteral("fslistorder"), QStringLiteral("Plannr"));
    // The remembered size, within the screen; the first time a size that shows the pages in full.
    QSize size(reg().readInteger(kSetup, QStringLiteral("width"), 1180),
               reg().readInteger(kSetup, QStringLiteral("height"), 720));
    if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size());
    resize(size);
    // Maximised again when it was closed so (a language switch closes and reopens it).
    if (reg().readBool(kSetup, QStringLiteral("maximized"), false)) setWindowState(windowState() | Qt::WindowMaximized);
    for (TRegisterFrame* f : std::as_const(m_frames))
        if (f) f->createframe();

    // The grid shows the list's own columns; the unit column only in series mode.
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    for (int i = 0; i < k->fieldCount(); ++i)
        k->field(i).setVisible(registerListFields().contains(k->field(i).fieldName()));
    k->fieldByName(QStringLiteral("Tvk_Nr")).setVisible(false);
    translateGridTitles();
    pgcMain->setCurrentIndex(0);

    // The window sees its controls' keys first (Enter as Tab).
    qApp->installEventFilter(this);
    tmStartup = new QTimer(this);
    tmStartup->setSingleShot(true);
    tmStartup->setInterval(10);
    connect(tmStartup, &QTimer::timeout, this, [this] {
        try {
            tmStartupTimer();
        } catch (...) {
            processCurrentException();
        }
    });
}

TfrmMain::~TfrmMain()
{
    for (TRegisterFrame* f : std::as_const(m_frames))
        if (f) f->DoDestroy();
    registerPagesDestroyed(this);
    qApp->removeEventFilter(this);
    disconnect(m_listFocusWatch);
    // The pages go while the data module they show still lives: their editors' last focus
    // change (the window's own close) reads it.
    for (TRegisterFrame*& f : m_frames) {
        delete f;
        f = nullptr;
    }
    // The grid lets go of the data module's list before it goes.
    if (grForslist) grForslist->setSourceModel(nullptr);
    delete m_model;
    m_model = nullptr;
    m_list.reset();
    m_dtm.reset();
    delete m_units;
    if (frmMain == this) frmMain = nullptr;
}

const QList<std::pair<QString, QString>>& TfrmMain::messageTexts()
{
    static const QList<std::pair<QString, QString>> texts = {
        {QStringLiteral("string.WrongIEVersion"),
         QStringLiteral("PC-Tovelund kunne ikke finde en gyldig version af Internet Explorer på din PC. Derfor vil "
                        "udskrivning og hjælp ikke virke korrekt. Fejlen kan skyldes, at din Internet Explorer ikke er "
                        "korrekt installeret. Vi anbefaler, at du installerer Internet Explorer version 5.5 eller "
                        "nyere.")},
        {QStringLiteral("string.pcvlHjaelp"), QStringLiteral("PC-Tovelund hjælp")},
        {QStringLiteral("string.gemIndtastninger"), QStringLiteral("Gemmer indtastninger")},
        {QStringLiteral("string.udskriftIkkeGemt"),
         QStringLiteral("Der er ikke udskrevet, fordi ændringerne på siden ikke er gemt.")},
        {QStringLiteral("string.Version"), QStringLiteral("Version")},
        {QStringLiteral("string.vaeglForstForsog"),
         QStringLiteral("Du skal først vælge et forsøg. Er listen tom skal du skifte til en anden forsøgsgruppe "
                        "eller et andet høstår.")},
        {QStringLiteral("string.cannotstartIE"), QStringLiteral("Fejl: Kunne ikke starte din internet browser")},
        {QStringLiteral("string.desvaerreingenhjaelp"), QStringLiteral("Desværre findes der ingen hjælp til emnet")},
        {QStringLiteral("string.tabIngenOpdeling"), QStringLiteral("<Ingen>")},
        {QStringLiteral("string.stadiumPrefix"), QStringLiteral("St")},
        {QStringLiteral("string.datoPrefix"), QStringLiteral("Dato")},
        {QStringLiteral("string.onlyReadAccess"), QStringLiteral("Du har kun læseadgang")},
        {QStringLiteral("string.onlyHostaarLaast"), QStringLiteral("Høstår låst for ændringer")},
        {QStringLiteral("string.pnMpFsbMaalparm"), QStringLiteral("Måleparametre")},
        {QStringLiteral("string.pnMpFsbForsbeh"), QStringLiteral("Forsøgsbehandlinger")},
        {QStringLiteral("string.fjernFejlMarkering"), QStringLiteral("Fjern fejlmarkering")},
        {QStringLiteral("string.fejlMarkering"), QStringLiteral("Marker parcel som fejlmarkeret")},
        {QStringLiteral("string.skiftAfgroede"),
         QStringLiteral("Du prøver at ændre på afgrøden. En ændring af afgrøden kan have et par alvorlige følger:\n"
                        "- principper for forsøgets beregning ændres.\n- forsøget kan eventuelt ikke indgå som "
                        "trivelsk.\n\nEr du nu helt sikker på, at du vil ændre afgrøden ?")},
        {QStringLiteral("string.add"), QStringLiteral("Tilføj")},
        {QStringLiteral("string.delete"), QStringLiteral("Slet")},
        {QStringLiteral("string.copyGrundopl"), QStringLiteral("Kopier grundoplysninger (ekls. afgrøde og sort)")},
        {QStringLiteral("string.pasteGrundopl"), QStringLiteral("Indsæt grundoplysninger")},
        {QStringLiteral("string.fjernGrundoplGodkendt"), QStringLiteral("Fjern godkendelse af grundoplysninger")},
        {QStringLiteral("string.godkendtGrundopl"), QStringLiteral("Godkend grundoplysninger")},
        {QStringLiteral("string.ingenTestPlugin"),
         QStringLiteral("Der er ikke installeret noget test-plugin, så plugin integrationen kan ikke tjekkes.")},
        {QStringLiteral("string.ingenWebbrowser"), QStringLiteral("Der er intet webbrowservindue!")},
        {QStringLiteral("string.msgOverskrivGrundopl"),
         QStringLiteral("Indsættelse overskriver nuværende data - ekskl. afgrøde og sort. Fortsæt?")},
    };
    return texts;
}

QString TfrmMain::msg(const QString& key) const
{
    for (const auto& [k, def] : messageTexts())
        if (k.compare(key, Qt::CaseInsensitive) == 0) return text(key, def);
    return text(key, QStringLiteral("_"));
}

QString TfrmMain::text(const QString& key, const QString& def) const
{
    if (!dtmCommon) return def;
    if (dtmCommon->addTranslateMode()) addTransLation(objectName(), key, def);
    return dtmCommon->getTranslation(objectName(), key, def);
}

// --- showing and start-up ----------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event)
{
    TModuleWindow::showEvent(event);
    if (event->spontaneous() || m_initForslistDone || tmStartup->isActive()) return;
    lblForsvrt->clear();
    lblHostaarLocked->clear();
    // The launcher's languages, with its handler.
    mnVaelgSprog->clear();
    if (frmStartMain && frmStartMain->popLanguages) {
        for (QAction* a : frmStartMain->popLanguages->actions()) {
            QAction* item = mnVaelgSprog->addAction(a->icon(), a->text());
            const int image = a->data().toInt();
            // The switch closes this window: it runs after the menu's click has finished.
            connect(item, &QAction::triggered, this, [image] {
                QMetaObject::invokeMethod(frmStartMain, guarded([image] { frmStartMain->setLanguage(image); }),
                                          Qt::QueuedConnection);
            });
        }
    }
    mnVaelgSprog->menuAction()->setVisible(!mnVaelgSprog->isEmpty());
    setMessage(text(QStringLiteral("string.Version"), QStringLiteral("Version")) + QStringLiteral(": ") +
               QCoreApplication::applicationVersion());
    rememberRights();
    m_dtm->addStringsTranslation();
    updateActions();
    tmStartup->start();
    // Against a test server the switch "testreports" shows every report once the window is up.
    if (dtmCommon->TestReports())
        QMetaObject::invokeMethod(
            this, [] { runGuarded([] { ReportsFacade()->ShowAllReports_ForTest(); }); }, Qt::QueuedConnection);
}

void TfrmMain::rememberRights()
{
    // Each window asks for itself: a later window of another run state must not inherit them.
    m_statistikVisible = TTrialList::statistikTabVisible(TConfig::Instance().StatistiskBeregningerExtOn(), *dtmCommon);
    m_testMenuVisible = TConfig::Instance().TestMenuVisible();
    pgcMain->setTabVisible(pgStatistik, m_statistikVisible);
    TestMenu->menuAction()->setVisible(m_testMenuVisible);
}

void TfrmMain::tmStartupTimer()
{
    tmStartup->stop();
    if (m_initForslistDone) return;
    Hourglass wait;
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    k->disableControls();
    const auto resume = qScopeGuard([k] { k->enableControls(); });

    const QString base = reg().readString(kSetup, QStringLiteral("base"));
    const QString hostaar = reg().readString(kSetup, QStringLiteral("hostaar"));
    const int gruppering = reg().readInteger(kSetup, QStringLiteral("gruppering"), 0);
    FgruppeTag = gruppering > 0 ? reg().readInteger(kSetup, QStringLiteral("gruppeTag"), 0) : 0;
    FautoMpOk = reg().readBool(kMaalparm, QStringLiteral("autoMpOk"), true);

    const int role = dtmCommon->userrole();
    m_dtm->Setoprind(TdtmMain::oprindForRole(role));
    action(QStringLiteral("acMarkOutlier"))->setProperty("roleVisible", remote::roleRights(role).nationalOrigin);

    fillUnits();
    {
        const QSignalBlocker block(rgGrupper);
        rgGrupper->setItemIndex(std::clamp(gruppering, 0, 2));
    }
    int idx = cbTvkNr->findText(base);
    if (idx < 0) idx = 0;
    if (cbTvkNr->count() > 0) {
        cbTvkNr->setCurrentIndex(idx);
        m_lastUnitText = cbTvkNr->currentText();
        ChangeTvknr(unitOfCombo().toInt(), hostaar, QString(), QString());
    }
    if (grForslist->isVisibleTo(this)) grForslist->setFocus();
    SetKardexSortFieldName(soegForsoegFieldName);
    if (k->active()) k->first();
    pageChange();
    endMsgWait();
    m_initForslistDone = true;
    updateActions();
}

void TfrmMain::fillUnits()
{
    const QList<TTrialUnit> units = m_list->readUnits();
    *m_units = units;
    cbTvkNr->clear();
    auto* model = static_cast<TForslistModel*>(m_model);
    model->unitTexts.clear();
    // The units live with this window: a second window does not list them twice.
    for (const TTrialUnit& u : units) {
        cbTvkNr->addItem(u.text(), u.number);
        model->unitTexts.insert(u.number, u.text());
        // The process's list of the user's units, for the other modules: each unit once, in order.
        if (HasGlobalInstance()) {
            const auto available = Global().TrivelsksenhederAvailableToUserOrdered();
            bool known = false;
            for (int i = 0; i < available->Count() && !known; ++i)
                known = available->Items(i).Id == u.number;
            if (!known) available->Add(u.number, u.name);
        }
    }
}

QString TfrmMain::unitOfCombo() const
{
    return cbTvkNr->currentText().section(u',', 0, 0).trimmed();
}

// --- status and progress -------------------------------------------------------------------

void TfrmMain::setMessage(const QString& msg)
{
    stbPanel0->setText(msg.isEmpty() ? QString() : QStringLiteral(" ") + msg);
    // Only paint events: a queued click must not run in the middle of a save.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmMain::startProgress(int pMax, const QString& msg)
{
    ++BusyCount;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    prgMain->setMaximum(std::max(1, pMax));
    prgMain->setValue(0);
    prgMain->setVisible(true);
    setMessage(msg);
}

void TfrmMain::stepProgress()
{
    prgMain->setValue(std::min(prgMain->maximum(), prgMain->value() + 1));
}

void TfrmMain::endProgress()
{
    if (BusyCount <= 0) return;
    prgMain->setValue(prgMain->maximum());
    prgMain->setVisible(false);
    QApplication::restoreOverrideCursor();
    setMessage(QString());
    --BusyCount;
}

// --- keyboard, activation, closing ------------------------------------------------------------

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+X saves the shown page wherever it is typed: a text field does not take it to cut.
    // The field is told the key is its own, so the key press comes here and not to a shortcut as well.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* ke = static_cast<QKeyEvent*>(event);
        if (w && w->window() == this && ke->matches(QKeySequence::Cut)) {
            event->accept();
            if (event->type() == QEvent::KeyPress && !ke->isAutoRepeat()) {
                QAction* cut = action(QStringLiteral("acCut"));
                // The field it was typed in keeps the focus: the person goes on typing there.
                const QPointer<QWidget> typedIn = QApplication::focusWidget();
                if (cut && cut->isEnabled()) cut->trigger();
                if (typedIn && typedIn->isVisible() && !QApplication::focusWidget()) typedIn->setFocus();
            }
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            auto* ke = static_cast<QKeyEvent*>(event);
            stbPanel0->clear(); // any key clears the message
            // Enter moves on like Tab (also from a button or a combo box), except in grids, trees and
            // the memos, where it has a meaning of its own.
            // The key is judged where it was typed: a grid that lets Enter pass on to its parents
            // still has the focus, and Enter there never leaves it.
            const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            QWidget* typedIn = QApplication::focusWidget() ? QApplication::focusWidget() : w;
            bool ownMeaning = qobject_cast<QPlainTextEdit*>(typedIn) || qobject_cast<QTextEdit*>(typedIn);
            for (QWidget* p = typedIn; p && !ownMeaning; p = p->parentWidget())
                ownMeaning = qobject_cast<QAbstractItemView*>(p) != nullptr;
            if (enter && !ownMeaning && ke->modifiers() == Qt::NoModifier) {
                focusNextChild();
                return true;
            }
        }
    }
    // A key in a unit or year combo opens its list, so the choice is made there. A modifier pressed on
    // its own is the start of another key (Shift+Tab back, Alt+a menu letter), and a key held with Ctrl
    // or Alt is the window's command: neither opens the list.
    if (event->type() == QEvent::KeyPress && (watched == cbTvkNr || watched == cbHostaar)) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const bool modifierAlone = ke->key() == Qt::Key_Shift || ke->key() == Qt::Key_Control ||
                                   ke->key() == Qt::Key_Alt || ke->key() == Qt::Key_AltGr || ke->key() == Qt::Key_Meta;
        const bool command = ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab && ke->key() != Qt::Key_Escape && !modifierAlone &&
            !command) {
            static_cast<QComboBox*>(watched)->showPopup();
            return true;
        }
    }
    return TModuleWindow::eventFilter(watched, event);
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    TModuleWindow::resizeEvent(event);
    showDebugIds();
}

void TfrmMain::changeEvent(QEvent* event)
{
    TModuleWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) updateActions();
}

bool TfrmMain::canClose()
{
    try {
        if (!validatePageData() || !m_dtm->updateAndCloseAllDataset()) return false;
    } catch (...) {
        processCurrentException();
        return false;
    }
    writeSettings();
    return true;
}

void TfrmMain::writeSettings()
{
    SettingsStore& s = reg();
    // A maximised window keeps the size it had before, for when it is restored.
    const QSize normal = isMaximized() || isFullScreen() ? normalGeometry().size() : size();
    s.writeInteger(kSetup, QStringLiteral("width"), normal.isValid() ? normal.width() : width());
    s.writeInteger(kSetup, QStringLiteral("height"), normal.isValid() ? normal.height() : height());
    s.writeBool(kSetup, QStringLiteral("maximized"), isMaximized());
    s.writeInteger(kSetup, QStringLiteral("gruppering"), rgGrupper->itemIndex());
    if (rgGrupper->itemIndex() > 0 && pgcForslist->count() > 0)
        s.writeInteger(kSetup, QStringLiteral("gruppeTag"), pgcForslist->tabData(pgcForslist->currentIndex()).toInt());
    if (!seriesMode()) {
        s.writeString(kSetup, QStringLiteral("hostaar"), cbHostaar->currentText());
        s.writeString(kSetup, QStringLiteral("base"), cbTvkNr->currentText());
    }
    s.writeString(kSetup, QStringLiteral("fslistorder"), soegForsoegFieldName);
    s.sync();
}

} // namespace fennaro

#include "moc_MainWindow.cpp"
