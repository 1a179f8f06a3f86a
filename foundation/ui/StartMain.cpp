#include "StartMain.h"
#include "LanguageFlags.h"
#include "WindowPlacement.h"

#include "EditCommit.h"
#include "Guard.h"

#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "Global.h"
#include "LanguageCache.h"
#include "Paths.h"
#include "ReportsFacade.h"
#include "Roles.h"
#include "SettingsStore.h"
#include "SocketConnection.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "TranslationServer.h"
#include "Utils.h"
#include "UtilsUi.h"
#include "VersionCheck.h"
#include "WaitWindow.h"
#include "WindowTitle.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSizePolicy>
#include <QStyle>
#include <QSysInfo>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace fennaro {

TfrmStartMain* frmStartMain = nullptr;

namespace {

const QString kSetup = QStringLiteral("MainFormSetup");
const QString kRegister = QStringLiteral("frmMain");
const QString kTrialPlan = QStringLiteral("frmTpMain");
const QString kNormEdit = QStringLiteral("frmNormEdit");
// The launcher's messages with their Danish design texts (recorded in harvest mode).
const std::pair<const char*, const char*> kMessages[] = {
    {"string.messageStartPcvl", "Åbner PC-Tovelund..."},
    {"string.messageStartPcqv", "Åbner forsøgsplanlægning..."},
    {"string.messageNormEdit", "Åbner normeditering..."},
};

QString designText(QObject* o)
{
    return o->property("designText").toString();
}

} // namespace

// --- module windows ---------------------------------------------------------

TModuleWindow::TModuleWindow(const QString& name, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
}

TModuleWindow::~TModuleWindow()
{
    if (frmStartMain) frmStartMain->removeChildForm(this);
}

void TModuleWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A remembered size opens inside the screen it opens on, status bar and title bar included.
    if (!isMaximized() && !isFullScreen()) fitWindowToScreen(this);
    endMsgWait();
}

void TModuleWindow::closeEvent(QCloseEvent* event)
{
    // The value still in an editor counts as a change before the window asks to save.
    if (!commitFocusedEditor(this) || !canClose()) {
        event->ignore();
        return;
    }
    // The register and the trial plan are reopened after a language switch.
    if (frmStartMain && (objectName() == kRegister || objectName() == kTrialPlan))
        frmStartMain->setStartModule(objectName());
    event->accept();
}

TfrmModulePlaceholder::TfrmModulePlaceholder(const QString& name, const QString& heading, QWidget* parent)
    : TModuleWindow(name, parent)
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_heading = new QLabel(heading, central);
    m_heading->setObjectName(QStringLiteral("lblHeading"));
    m_heading->setAlignment(Qt::AlignCenter);
    QFont big = m_heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_heading->setFont(big);
    layout->addWidget(m_heading);
    setCentralWidget(central);
    QMenu* menu = menuBar()->addMenu(QStringLiteral("Menu"));
    menu->setObjectName(QStringLiteral("Menu"));
    // The norm editor keeps a title of its own; the launcher titles the others.
    if (name == QLatin1String("frmNormEdit")) setWindowTitle(heading);
    translateNewWindow(this);
    if (name == QLatin1String("frmNormEdit") && dtmCommon)
        setWindowTitle(windowTitle() + dtmCommon->testServerCaption());
    if (frmStartMain) {
        menu->addAction(frmStartMain->acShow);
        QMenu* languages = menu->addMenu(frmStartMain->AcSelectLanguage->text());
        // The launcher's language items, with its handler.
        for (QAction* a : frmStartMain->popLanguages->actions())
            languages->addAction(a);
    }
    resize(640, 420);
}

// --- launcher ---------------------------------------------------------------

TfrmStartMain::TfrmStartMain(TdtmCommon* dm, QWidget* parent) : QMainWindow(parent), m_dm(dm)
{
    frmStartMain = this;
    setObjectName(QStringLiteral("frmStartMain"));
    setProperty("designText", QStringLiteral("Fennaro System"));
    buildUi();

    m_formEndClicked = false;
    SettingsStore& store = SettingsStore::user();
    FstartModule = store.readString(kSetup, QStringLiteral("startModule"));
    if (m_dm && m_dm->showid()) {
        // The stored size, but never so small that a start button folds away behind the bar's arrow.
        resize(QSize(store.readInteger(kSetup, QStringLiteral("width"), 210),
                     store.readInteger(kSetup, QStringLiteral("height"), 350))
                   .expandedTo(minimumSizeHint()));
        // Nor narrower than its whole title (the test server's caption is long) with what the window
        // manager adds, as shown and after a language switch.
        keepWholeTitle(this);
    } else {
        setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
        meLog->hide();
    }
    FchildFormCount = 0;
    // The folder that holds the cached texts (language.xml) and the other norm caches.
    FAppdataFolder = QDir::toNativeSeparators(QFileInfo(TLanguageCache::defaultFileName()).absolutePath());

    const int role = m_dm ? m_dm->userrole() : 0;
    const bool anyRole = remote::isRole(role);
    acStartPcvl->setVisible(anyRole);
    acStartPcQv->setVisible(anyRole);
    acForsoegAdmin->setVisible(anyRole);
    acEditNorm->setVisible(remote::roleRights(role).editsNorms);

    setWindowTitle(designText(this));
    getTranslationForm(this);
    if (TTranslator::instance().addTranslateMode())
        for (const auto& [key, text] : kMessages)
            addTransLation(objectName(), QLatin1String(key), QString::fromUtf8(text));
    retranslate();
    setLanguageMenu();

    for (const QString& name : {kRegister, kTrialPlan, kNormEdit}) {
        const QString heading = name == kRegister    ? QStringLiteral("Forsøgsregister")
                                : name == kTrialPlan ? QStringLiteral("Forsøgsplanlægning")
                                                     : QStringLiteral("Rediger normer");
        m_factories[name] = [name, heading] { return new TfrmModulePlaceholder(name, heading); };
    }
}

TfrmStartMain::~TfrmStartMain()
{
    if (m_formEndClicked) FstartModule.clear();
    SettingsStore& store = SettingsStore::user();
    store.writeInteger(kSetup, QStringLiteral("width"), width());
    store.writeInteger(kSetup, QStringLiteral("height"), height());
    store.writeString(kSetup, QStringLiteral("startModule"), FstartModule);
    store.sync();
    // Module windows still open are no longer counted here.
    if (frmStartMain == this) frmStartMain = nullptr;
}

void TfrmStartMain::buildUi()
{
    auto action = [this](const char* name, const QString& caption) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setProperty("designText", caption);
        return a;
    };
    acStartPcvl = action("acStartPcvl", QStringLiteral("PC-Tovelund"));
    acStartPcQv = action("acStartPcQv", QStringLiteral("Forsøgsplanlægning"));
    acForsoegAdmin = action("acForsoegAdmin", QStringLiteral("Forsøgsadministration"));
    acEditNorm = action("acEditNorm", QStringLiteral("Rediger normer"));
    AcSelectLanguage = action("AcSelectLanguage", QStringLiteral("Vælg sprog"));
    acVersion = action("acVersion", QStringLiteral("Version"));
    acExit = action("acExit", QStringLiteral("Afslut"));
    acFsIntenet = action("acFsIntenet", QStringLiteral("Trivelskene"));
    acShow = action("acShow", QStringLiteral("Vælg modul"));

    connect(acStartPcvl, &QAction::triggered, this, guarded([this] {
                startModuleWindow(kRegister, acStartPcvl, &pcvlStarting, QStringLiteral("string.messageStartPcvl"));
            }));
    connect(acStartPcQv, &QAction::triggered, this, guarded([this] {
                startModuleWindow(kTrialPlan, acStartPcQv, &pcqvStarting, QStringLiteral("string.messageStartPcqv"));
            }));
    connect(acEditNorm, &QAction::triggered, this, guarded([this] {
                startModuleWindow(kNormEdit, acEditNorm, &normStarting, QStringLiteral("string.messageNormEdit"));
            }));
    connect(acForsoegAdmin, &QAction::triggered, this, guarded([] {
                if (HasGlobalInstance()) Global().ReportsFacadeSingleton()->PrintFordelingFraStartMenu();
            }));
    connect(acFsIntenet, &QAction::triggered, this, guarded([] {
                if (HasGlobalInstance()) Global().ReportsFacadeSingleton()->PrintForsideFraStartMenu();
            }));
    connect(AcSelectLanguage, &QAction::triggered, this, guarded([this] { popLanguages->popup(QCursor::pos()); }));
    connect(acVersion, &QAction::triggered, this, guarded([this] {
                TfrmAbout about(m_dm, this);
                about.exec();
            }));
    connect(acExit, &QAction::triggered, this, guarded([this] {
                m_formEndClicked = true;
                FstartModule.clear();
                close();
            }));
    connect(acShow, &QAction::triggered, this, guarded([this] {
                show();
                raise();
                activateWindow();
            }));

    acStartPcvl->setIcon(themeIcon(QStringLiteral("x-office-spreadsheet")));
    acStartPcQv->setIcon(themeIcon(QStringLiteral("x-office-calendar")));
    acForsoegAdmin->setIcon(themeIcon(QStringLiteral("x-office-document")));
    acFsIntenet->setIcon(themeIcon(QStringLiteral("web-browser")));
    // The module windows' tool bars start with this command: one look in each, from the start.
    const QIcon home = themeIcon(QStringLiteral("go-home"));
    acShow->setIcon(home.isNull() ? style()->standardIcon(QStyle::SP_DirHomeIcon) : home);
    acEditNorm->setIcon(themeIcon(QStringLiteral("accessories-text-editor")));
    AcSelectLanguage->setIcon(QIcon::fromTheme(QStringLiteral("preferences-desktop-locale")));
    acVersion->setIcon(QIcon::fromTheme(QStringLiteral("help-about")));
    acExit->setIcon(QIcon::fromTheme(QStringLiteral("application-exit")));
    acExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ToolBar"));
    toolbar->setMovable(false);
    toolbar->setOrientation(Qt::Vertical);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setIconSize(QSize(48, 48));
    const std::pair<const char*, QAction*> buttons[] = {{"tbStartPcvl", acStartPcvl},
                                                        {"tbStartPcQv", acStartPcQv},
                                                        {"tbForsoegAdmin", acForsoegAdmin},
                                                        {"tbTrivelsk", acFsIntenet}};
    for (const auto& [name, a] : buttons) {
        toolbar->addAction(a);
        auto* b = qobject_cast<QToolButton*>(toolbar->widgetForAction(a));
        b->setObjectName(QString::fromLatin1(name));
        // Large raised buttons, as wide as the bar, rather than flat labels.
        b->setAutoRaise(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumSize(240, 64);
        b->setFocusPolicy(Qt::StrongFocus);
    }
    // All four buttons always show; the id log takes what room is left.
    toolbar->setMinimumSize(toolbar->sizeHint());

    QMenu* menu = menuBar()->addMenu(QStringLiteral("Menu"));
    menu->setObjectName(QStringLiteral("Menu"));
    menu->addAction(acEditNorm);
    menu->addSeparator();
    menu->addAction(AcSelectLanguage);
    menu->addAction(acVersion);
    menu->addSeparator();
    menu->addAction(acExit);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    lblModul = new QLabel(QStringLiteral("Vælg modul..."), central);
    lblModul->setObjectName(QStringLiteral("lblModul"));
    QFont heading = lblModul->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    heading.setBold(true);
    lblModul->setFont(heading);
    lblModul->setProperty("designText", lblModul->text());
    layout->addWidget(lblModul);
    layout->addWidget(toolbar, 1);
    meLog = new QPlainTextEdit(central);
    meLog->setObjectName(QStringLiteral("meLog"));
    meLog->setReadOnly(true);
    layout->addWidget(meLog, 1);
    auto* pnButtom = new QWidget(central);
    pnButtom->setObjectName(QStringLiteral("pnButtom"));
    pnButtom->setAutoFillBackground(true);
    QPalette black = pnButtom->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    pnButtom->setPalette(black);
    auto* bottom = new QVBoxLayout(pnButtom);
    pnUser = new QLabel(pnButtom);
    pnUser->setObjectName(QStringLiteral("pnUser"));
    pnTvk = new QLabel(pnButtom);
    pnTvk->setObjectName(QStringLiteral("pnTvk"));
    bottom->addWidget(pnUser);
    bottom->addWidget(pnTvk);
    layout->addWidget(pnButtom);
    setCentralWidget(central);

    popLanguages = new QMenu(this);
    popLanguages->setObjectName(QStringLiteral("popLanguages"));

    tmCloseForm = new QTimer(this);
    tmCloseForm->setObjectName(QStringLiteral("tmCloseForm"));
    tmCloseForm->setInterval(1);
    tmCloseForm->setSingleShot(true);
    connect(tmCloseForm, &QTimer::timeout, this, guarded([this] { close(); }));
    tmStart = new QTimer(this);
    tmStart->setObjectName(QStringLiteral("tmStart"));
    tmStart->setInterval(1);
    tmStart->setSingleShot(true);
    connect(tmStart, &QTimer::timeout, this, guarded(this, &TfrmStartMain::onStartTimer));
}

QString TfrmStartMain::translation(const QString& key, const QString& def) const
{
    return m_dm ? m_dm->getTranslation(objectName(), key, def) : def;
}

void TfrmStartMain::retranslate()
{
    // The title from its design text, so the test-server caption is added once.
    setWindowTitle(designText(this));
    translateForm(this);
    setWindowTitle(windowTitle() + (m_dm ? m_dm->testServerCaption() : QString()));
}

void TfrmStartMain::setModuleFactory(const QString& name, ModuleFactory factory)
{
    m_factories[name] = std::move(factory);
}

TModuleWindow* TfrmStartMain::moduleWindow(const QString& name) const
{
    const auto it = m_windows.find(name);
    return it == m_windows.end() ? nullptr : it->second.data();
}

void TfrmStartMain::log(const QString& s)
{
    meLog->appendPlainText(s);
}

void TfrmStartMain::writeUserInformation()
{
    meLog->clear();
    if (!m_dm || !m_dm->scCommon() || !m_dm->scCommon()->connected()) return;
    QVariantList none;
    remote::SocketConnection& c = *m_dm->scCommon();
    const QString user = c.invoke(QStringLiteral("username"), none).toString();
    pnUser->setText(user);
    pnTvk->setText(m_dm->tvk_name());
    if (m_dm->showid()) {
        log(QStringLiteral("Username: ") + user);
        log(QStringLiteral("Tvknr: %1").arg(m_dm->loginTvknr()));
        log(QStringLiteral("LanguageId: ") + m_dm->languageId());
        log(QStringLiteral("UserRole: %1, %2")
                .arg(m_dm->userrole())
                .arg(c.invoke(QStringLiteral("userroledescription"), none).toString()));
        log(QStringLiteral("UserCountryId: ") + c.invoke(QStringLiteral("userCountryId"), none).toString());
        log(QStringLiteral("AppdataFolder: ") + FAppdataFolder);
    }
}

void TfrmStartMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous()) return;
    fixLauncherSize();
    try {
        writeUserInformation();
    } catch (...) {
        processCurrentException();
    }
}

void TfrmStartMain::fixLauncherSize()
{
    // Without "showid" the launcher keeps one size on every platform, never smaller than its texts in
    // the current language need, nor than its title (the test server's caption is long) with what the
    // window manager adds.
    if (m_dm && m_dm->showid()) return;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(size().expandedTo(minimumSizeHint()).expandedTo(QSize(wholeTitleWidth(this), 0)));
}

void TfrmStartMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange && isVisible()) fixLauncherSize();
}

void TfrmStartMain::setVisible(bool visible)
{
    if (!visible && isVisible() && !isMinimized()) {
        m_shownAt = frameGeometry();
    } else if (visible && !isVisible() && m_shownAt.isValid()) {
        // Placed by the program, so the window manager does not place it anew.
        QRect at = m_shownAt;
        const QScreen* s = QGuiApplication::screenAt(at.center());
        if (!s) s = screen() ? screen() : QGuiApplication::primaryScreen();
        if (s) {
            const QRect room = s->availableGeometry();
            at.moveRight(std::min(at.right(), room.right()));
            at.moveBottom(std::min(at.bottom(), room.bottom()));
            at.moveLeft(std::max(at.left(), room.left()));
            at.moveTop(std::max(at.top(), room.top()));
        }
        move(at.topLeft());
        // Asked for by the program (the hints say so), whether or not the widget's own place changed:
        // a window manager places a window shown again anew unless told where it goes.
        if (QWindow* handle = windowHandle()) handle->setFramePosition(at.topLeft());
    }
    QMainWindow::setVisible(visible);
}

void TfrmStartMain::startModuleWindow(const QString& name, QAction* action, bool* guard, const QString& messageKey)
{
    // A second click while the window is being made is ignored.
    if (*guard) return;
    *guard = true;
    hide();
    if (TModuleWindow* existing = moduleWindow(name)) {
        existing->setWindowState(existing->windowState() & ~Qt::WindowMinimized);
        existing->show();
        existing->raise();
        existing->activateWindow();
        *guard = false;
        return;
    }
    try {
        QString message = messageKey;
        for (const auto& [key, text] : kMessages)
            if (messageKey == QLatin1String(key)) message = QString::fromUtf8(text);
        stMsgWait(translation(messageKey, message));
        const auto it = m_factories.find(name);
        TModuleWindow* w = it != m_factories.end() && it->second ? it->second() : nullptr;
        if (!w) throw std::runtime_error("no module window " + name.toStdString());
        m_windows[name] = w;
        ++FchildFormCount;
        if (name != kNormEdit)
            w->setWindowTitle(action->text() + QLatin1Char(' ') + (m_dm ? m_dm->testServerCaption() : QString()));
        w->show();
        w->activateWindow();
    } catch (...) {
        // The launcher comes back and the wait window goes, so the user can try again.
        endMsgWait();
        show();
        *guard = false;
        processCurrentException();
        return;
    }
    *guard = false;
}

void TfrmStartMain::removeChildForm(QWidget* frm)
{
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
        if (it->second == frm || it->second.isNull()) {
            m_windows.erase(it);
            break;
        }
    }
    --FchildFormCount;
    if (FchildFormCount <= 0) {
        FchildFormCount = 0;
        if (!m_switchingLanguage && !m_closed) tmCloseForm->start();
    }
}

bool TfrmStartMain::endModuleDialogs()
{
    bool any = false;
    for (const QString& name : {kRegister, kTrialPlan, kNormEdit}) {
        TModuleWindow* w = moduleWindow(name);
        if (!w) continue;
        for (QDialog* d : w->findChildren<QDialog*>())
            if (d->isVisible() && d->isModal()) {
                d->reject();
                any = true;
            }
    }
    return any;
}

bool TfrmStartMain::closeModuleWindows()
{
    for (const QString& name : {kRegister, kTrialPlan, kNormEdit}) {
        QPointer<TModuleWindow> w = moduleWindow(name);
        if (!w) continue;
        if (!w->close()) return false;
        delete w.data(); // at once: the switch and the end go on without it
    }
    return true;
}

void TfrmStartMain::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    if (m_dm && m_dm->addTranslateMode()) {
        try {
            sendHarvest(*m_dm);
        } catch (...) {
            processCurrentException();
        }
    }
    // A module window that refuses to close (a save failed) keeps the program running.
    if (!closeModuleWindows()) {
        event->ignore();
        m_formEndClicked = false;
        if (FchildFormCount == 0) show();
        return;
    }
    m_closed = true;
    event->accept();
    emit launcherClosed();
}

void TfrmStartMain::setLanguageMenu()
{
    qDeleteAll(popLanguages->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    popLanguages->clear();
    if (!m_dm || !m_dm->scCommon() || !m_dm->scCommon()->connected()) return;
    ClientDataSet* languages = m_dm->cdLanguages();
    languages->open();
    auto* group = new QActionGroup(popLanguages);
    for (languages->first(); !languages->eof(); languages->next()) {
        auto* item = popLanguages->addAction(languages->fieldByName(QStringLiteral("language_text")).asString());
        item->setData(languages->fieldByName(QStringLiteral("imageid")).asInteger());
        item->setIcon(languageFlag(languages->fieldByName(QStringLiteral("languageid")).asString()));
        item->setIconVisibleInMenu(true);
        // The current language is marked.
        item->setCheckable(true);
        item->setChecked(languages->fieldByName(QStringLiteral("languageid"))
                             .asString()
                             .compare(m_dm->languageId(), Qt::CaseInsensitive) == 0);
        group->addAction(item);
        connect(item, &QAction::triggered, this, guarded(this, &TfrmStartMain::setLanguageExecute));
    }
    languages->close();
}

void TfrmStartMain::setLanguageExecute()
{
    auto* item = qobject_cast<QAction*>(sender());
    if (!item) return;
    const int image = item->data().toInt();
    // The switch closes and frees the module windows, whose menus may be the
    // ones handling this click: it runs once the click has finished.
    QMetaObject::invokeMethod(
        this,
        [this, image] {
            try {
                setLanguage(image);
            } catch (...) {
                processCurrentException();
            }
        },
        Qt::QueuedConnection);
}

// The language id of a language menu image; empty when none.
static QString languageOfImage(TdtmCommon* dm, int imageIndex)
{
    QString id;
    ClientDataSet* languages = dm->cdLanguages();
    languages->open();
    for (languages->first(); !languages->eof(); languages->next())
        if (languages->fieldByName(QStringLiteral("imageid")).asInteger() == imageIndex)
            id = languages->fieldByName(QStringLiteral("languageid")).asString();
    languages->close();
    return id;
}

void TfrmStartMain::initLanguage(int imageId)
{
    const QString id = languageOfImage(m_dm, imageId);
    if (id.isEmpty()) return;
    m_dm->setLanguageId(id);
    // Dates and numbers in the new language's forms, as at a start in it.
    initStartupFormats(id);
    TfrmStartup startup(m_dm);
    startup.show();
    QCoreApplication::processEvents();
    startup.StartUp();
}

void TfrmStartMain::setLanguage(int imageIndex)
{
    if (!m_dm) return;
    // A dialog over a module window runs its event loop on that window's stack: it is ended
    // first, and the switch comes back once the loop has returned, so no window is destroyed
    // under it. (A timer of its own: a loop told to end takes no further timer.)
    if (endModuleDialogs()) {
        QTimer::singleShot(50, this, guarded([this, imageIndex] { setLanguage(imageIndex); }));
        return;
    }
    if (!newLanguage(*m_dm, imageIndex)) return;

    hide();
    const QString caption = windowTitle();
    const QWidget* active = QApplication::activeWindow();
    const bool registerActive = active && active == moduleWindow(kRegister);
    const bool trialPlanActive = active && active == moduleWindow(kTrialPlan);

    m_switchingLanguage = true;
    const bool closed = closeModuleWindows();
    if (!closed) {
        // A window kept itself open: no switch, and the mark stays on the current language.
        m_switchingLanguage = false;
        setLanguageMenu();
        return;
    }
    try {
        initLanguage(imageIndex);
    } catch (...) {
        m_switchingLanguage = false;
        show();
        processCurrentException();
        return;
    }
    m_switchingLanguage = false;
    retranslate();
    setLanguageMenu();
    setWindowTitle(caption);
    show();
    if (registerActive)
        FstartModule = kRegister;
    else if (trialPlanActive)
        FstartModule = kTrialPlan;
    tmStart->start();
    try {
        writeUserInformation();
    } catch (...) {
        processCurrentException();
    }
}

void TfrmStartMain::onStartTimer()
{
    if (FstartModule == kRegister) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        acStartPcvl->trigger();
        QApplication::restoreOverrideCursor();
    } else if (FstartModule == kTrialPlan) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        acStartPcQv->trigger();
        QApplication::restoreOverrideCursor();
    }
}

// --- about box ---------------------------------------------------------------

TfrmAbout::TfrmAbout(TdtmCommon* dm, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    // A box of one size: its title and the close button, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("PC-Tovelund III"));
    auto* outer = new QHBoxLayout(this);
    auto* ProgramIcon = new QLabel(this);
    ProgramIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    outer->addWidget(ProgramIcon);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout, 1);
    auto label = [this, layout](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        layout->addWidget(l);
        return l;
    };
    QLabel* lblPcVl = label("lblPcVl", QStringLiteral("PC-Tovelund III"));
    QFont big = lblPcVl->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblPcVl->setFont(big);
    lblVersion = label("lblVersion", QString());
    QLabel* lblCompagny = label("lblCompagny", QString());
    layout->addSpacing(8);
    label("lbUser", QStringLiteral("Bruger"));
    lblLoginName = label("lblLoginName", QString());
    lblLoginRole = label("lblLoginRole", QString());
    lblLoginRole->setWordWrap(true);
    layout->addSpacing(8);
    QLabel* lblWindows = label("lblWindows", QString());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    // Design texts harvested and translated; the values are set afterwards, so
    // they are neither recorded as texts nor replaced by keys.
    translateNewWindow(this);
    if (TTranslator::instance().addTranslateMode())
        addTransLation(objectName(), QStringLiteral("string.version"), QStringLiteral("Version"));
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(programIcon().pixmap(64, 64));
    const auto info = MyVersionInfo();
    lblVersion->setText(
        (dm ? dm->getTranslation(objectName(), QStringLiteral("string.version"), QStringLiteral("Version"))
            : QStringLiteral("Version")) +
        QLatin1Char(' ') + info->VersionString());
    lblCompagny->setText(info->LegalCopyright());
    lblLoginName->setText(dm ? dm->theKey() : QString());
    lblLoginRole->setText(dm ? QString::number(dm->userrole()) : QString());
    if (dm && dm->scCommon() && dm->scCommon()->connected()) {
        try {
            QVariantList none;
            lblLoginRole->setText(
                QStringLiteral("%1, %2")
                    .arg(dm->userrole())
                    .arg(dm->scCommon()->invoke(QStringLiteral("userroledescription"), none).toString()));
        } catch (...) {
        }
    }
    lblWindows->setText(QSysInfo::prettyProductName());
    setWindowIcon(programIcon());
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    // One size, as its texts and its whole title need; centred on the screen at that size, wherever
    // the launcher stands.
    holdWindowSize(this, size().expandedTo(sizeHint()).expandedTo(QSize(wholeTitleWidth(this), 0)));
    centreOnScreen(this, parentWidget());
}

void TfrmAbout::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A window manager that draws a minimise button on every dialog: the box that blocks the launcher
    // stays on the screen rather than vanish where a person without a task bar cannot find it.
    if (event->type() == QEvent::WindowStateChange && isVisible() && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMinimized); });
}

} // namespace fennaro

#include "moc_StartMain.cpp"
