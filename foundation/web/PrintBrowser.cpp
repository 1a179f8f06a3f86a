#include "PrintBrowser.h"

#include "Config.h"
#include "Services.h"
#include "SettingsStore.h"
#include "WebAddress.h"

#include <QAction>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace fennaro {
namespace {

const QString kPrintingFailed = QStringLiteral(
    "Den valgte funktion kunne ikke udføres. Det kan skyldes, at din Internet Explorer ikke er korrekt installeret. "
    "Vi anbefaler, at du installerer Internet Explorer version 5.5 eller nyere.");

class DialogPrinting final : public IBrowserPrinting {
public:
    bool choosePrinter(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    void preview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& render) override
    {
        QPrintPreviewDialog dialog(&printer, parent);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, render);
        dialog.exec();
    }
};

DialogPrinting g_dialogPrinting;

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setAutoRaise(true); // flat
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

TfrmPrintBrowser::TfrmPrintBrowser(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintBrowser"));
    setWindowTitle(QStringLiteral("PC-Tovelund udskriftsbrowser"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    buildUi();
    // Client area 519 x 423 plus the progress bar.
    resize(519, 423 + prbBrowser->height());
    ResetToSplash();
    NavigateToLogInURL();
}

TfrmPrintBrowser::~TfrmPrintBrowser() = default;

void TfrmPrintBrowser::buildUi()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    ButtonsPanel = new QFrame(this);
    ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    auto* bar = new QHBoxLayout(ButtonsPanel);
    bar->setContentsMargins(4, 2, 4, 2);
    spBack = speedButton(ButtonsPanel, "spBack", QStringLiteral("Tilbage"));
    spBack->setEnabled(false);
    spPrint = speedButton(ButtonsPanel, "spPrint", QStringLiteral("Udskriv"));
    spPreview = speedButton(ButtonsPanel, "spPreview", QStringLiteral("Vis udskrift"));
    spSelectAll = speedButton(ButtonsPanel, "spSelectAll", QStringLiteral("Vælg alt"));
    spCopy = speedButton(ButtonsPanel, "spCopy", QStringLiteral("Kopier"));
    for (QToolButton* b : {spBack, spPrint, spPreview, spSelectAll, spCopy}) bar->addWidget(b);
    bar->addStretch(1);
    pnTopRight = new QFrame(ButtonsPanel);
    pnTopRight->setObjectName(QStringLiteral("pnTopRight"));
    auto* right = new QHBoxLayout(pnTopRight);
    right->setContentsMargins(0, 0, 0, 0);
    spClose = speedButton(pnTopRight, "spClose", QStringLiteral("Luk"));
    right->addWidget(spClose);
    bar->addWidget(pnTopRight);
    root->addWidget(ButtonsPanel);

    auto* pageArea = new QWidget(this);
    m_pageStack = new QStackedLayout(pageArea);
    InitPanel = new QLabel(QStringLiteral("Starter..."), pageArea);
    InitPanel->setObjectName(QStringLiteral("InitPanel"));
    InitPanel->setAlignment(Qt::AlignCenter);
    InitPanel->setAutoFillBackground(true);
    QPalette white = InitPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    InitPanel->setPalette(white);
    QFont splashFont(QStringLiteral("Tahoma"));
    splashFont.setPixelSize(15);
    InitPanel->setFont(splashFont);
    BrowserPanel = new QFrame(pageArea);
    BrowserPanel->setObjectName(QStringLiteral("BrowserPanel"));
    BrowserPanel->setAutoFillBackground(true);
    BrowserPanel->setBackgroundRole(QPalette::Button); // button face
    auto* browserLayout = new QVBoxLayout(BrowserPanel);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    prBrowser = new QWebEngineView(BrowserPanel);
    prBrowser->setObjectName(QStringLiteral("prBrowser"));
    browserLayout->addWidget(prBrowser);
    m_pageStack->addWidget(BrowserPanel);
    m_pageStack->addWidget(InitPanel);
    root->addWidget(pageArea, 1);

    prbBrowser = new QProgressBar(this);
    prbBrowser->setObjectName(QStringLiteral("prbBrowser"));
    prbBrowser->setFixedHeight(10);
    prbBrowser->setTextVisible(false);
    root->addWidget(prbBrowser);

    DebugShowUrlAndBrowseToNewUrlAction = new QAction(this);
    DebugShowUrlAndBrowseToNewUrlAction->setObjectName(QStringLiteral("DebugShowUrlAndBrowseToNewUrlAction"));
    DebugShowUrlAndBrowseToNewUrlAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    DebugShowUrlAndBrowseToNewUrlAction->setShortcutContext(Qt::WindowShortcut);
    DebugShowUrlAndBrowseToNewUrlAction->setEnabled(false);
    addAction(DebugShowUrlAndBrowseToNewUrlAction);

    connect(spBack, &QToolButton::clicked, this, &TfrmPrintBrowser::back);
    connect(spPrint, &QToolButton::clicked, this, &TfrmPrintBrowser::print);
    connect(spPreview, &QToolButton::clicked, this, &TfrmPrintBrowser::printPreview);
    connect(spSelectAll, &QToolButton::clicked, this, &TfrmPrintBrowser::selectAll);
    connect(spCopy, &QToolButton::clicked, this, &TfrmPrintBrowser::copy);
    connect(spClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(DebugShowUrlAndBrowseToNewUrlAction, &QAction::triggered, this, &TfrmPrintBrowser::browseToNewUrl);

    connect(prBrowser, &QWebEngineView::loadProgress, this, [this](int progress) {
        prbBrowser->setMaximum(100);
        prbBrowser->setValue(progress);
    });
    // Only the top-level document reports its completion here; frames do not.
    connect(prBrowser, &QWebEngineView::loadFinished, this, &TfrmPrintBrowser::onLoadFinished);
    QAction* backAction = prBrowser->pageAction(QWebEnginePage::Back);
    connect(backAction, &QAction::changed, this, [this, backAction] { spBack->setEnabled(backAction->isEnabled()); });
    connect(prBrowser, &QWebEngineView::printFinished, this, [this](bool ok) {
        if (!m_printer) return; // the preview's own print
        m_printer.reset();
        if (!ok) printingFailed();
    });
}

void TfrmPrintBrowser::NavigateToLogInURL()
{
    // Every new window starts loading the sign-in address, so that the sign-in
    // page is ready when the login shows it.
    const QString address = TConfig::Instance().ADFSLoginURL();
    if (!isWebAddress(address)) return;
    Furl = address;
    prBrowser->load(QUrl(Furl));
}

void TfrmPrintBrowser::ResetToSplash()
{
    FNotFirstTime = false;
    LFinishedFlow = false;
    m_pageStack->setCurrentWidget(InitPanel);
}

void TfrmPrintBrowser::revealPage() { m_pageStack->setCurrentWidget(BrowserPanel); }

bool TfrmPrintBrowser::isSplashShown() const { return m_pageStack->currentWidget() == InitPanel; }

bool TfrmPrintBrowser::setUrl(const QString& value)
{
    const QString address = value.trimmed();
    if (!isWebAddress(address)) {
        Services::prompt().error(notWebAddressMessage(address));
        return false;
    }
    Furl = address;
    ResetToSplash();
    const QUrl shown = prBrowser->url();
    if (!shown.isEmpty() && shown == QUrl(Furl)) {
        revealPage();
        prBrowser->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
    } else {
        prBrowser->load(QUrl(Furl));
    }
    return true;
}

void TfrmPrintBrowser::onLoadFinished(bool)
{
    if (LFinishedFlow) return;
    if (!FNotFirstTime)
        DoOnFinishedNavigate();
    else
        emit laterDocumentCompleted();
}

void TfrmPrintBrowser::DoOnFinishedNavigate()
{
    FNotFirstTime = true;
    revealPage();
}

void TfrmPrintBrowser::UseForHelp()
{
    FUseForhelp = true;
    setWindowState(Qt::WindowNoState);
}

void TfrmPrintBrowser::UseForReport()
{
    ButtonsPanel->show();
    prbBrowser->show();
}

void TfrmPrintBrowser::UseAsLogin()
{
    FUseAsLogin = true;
    setWindowTitle(QGuiApplication::applicationDisplayName());
    ButtonsPanel->hide();
    prbBrowser->hide();
}

void TfrmPrintBrowser::FinishUseAsLogin()
{
    FUseAsLogin = false;
    ButtonsPanel->show();
    prbBrowser->show();
}

void TfrmPrintBrowser::ShowModal() { exec(); }

void TfrmPrintBrowser::Show()
{
    show();
    raise();
    activateWindow();
}

void TfrmPrintBrowser::setBrowseAnywhereAllowed(bool allowed) { DebugShowUrlAndBrowseToNewUrlAction->setEnabled(allowed); }

void TfrmPrintBrowser::setPrinting(IBrowserPrinting* printing) { m_printing = printing; }

void TfrmPrintBrowser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The report set-up runs once, at the first show outside sign-in mode.
    if (FUseAsLogin || FInitializedAfterUseAsLogin) return;
    ButtonsPanel->show();
    getSettings();
    FallowSetPrint = true;
    FInitializedAfterUseAsLogin = true;
}

void TfrmPrintBrowser::getSettings()
{
    SettingsStore& store = SettingsStore::user();
    m_leftfooter = store.readString(QStringLiteral("PrintSetup"), QStringLiteral("BottomLeft"));
    const int w = store.readInteger(QStringLiteral("PrintBrowser"), QStringLiteral("width"), 800);
    const int h = store.readInteger(QStringLiteral("PrintBrowser"), QStringLiteral("height"), 600);
    resize(qMax(w, 200), qMax(h, 150));
}

QPageLayout TfrmPrintBrowser::pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 10, 10, 20),
                       QPageLayout::Millimeter);
}

void TfrmPrintBrowser::printingFailed()
{
    Services::prompt().error(QStringLiteral("Printing system error: \"%1\"").arg(kPrintingFailed));
}

void TfrmPrintBrowser::back()
{
    if (!prBrowser->history()->canGoBack()) {
        Services::prompt().error(kPrintingFailed);
        return;
    }
    prBrowser->back();
}

void TfrmPrintBrowser::print()
{
    if (m_printer) return; // one print at a time
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(pageLayout());
    IBrowserPrinting* printing = m_printing ? m_printing : &g_dialogPrinting;
    if (!printing->choosePrinter(*printer, this)) return;
    m_printer = std::move(printer);
    prBrowser->print(m_printer.get()); // printFinished releases the printer
}

void TfrmPrintBrowser::renderTo(QPrinter* printer)
{
    // The preview paints synchronously: wait for the page's print to end.
    QEventLoop loop;
    bool ok = false;
    const auto c = connect(prBrowser, &QWebEngineView::printFinished, &loop, [&](bool success) {
        ok = success;
        loop.quit();
    });
    prBrowser->print(printer);
    loop.exec();
    disconnect(c);
    if (!ok) printingFailed();
}

void TfrmPrintBrowser::printPreview()
{
    if (m_printer) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    IBrowserPrinting* printing = m_printing ? m_printing : &g_dialogPrinting;
    // While the preview runs, the printFinished handler of print() must not see a printer.
    printing->preview(printer, this, [this](QPrinter* p) { renderTo(p); });
}

// Editing commands act on the focused page only.
void TfrmPrintBrowser::selectAll()
{
    prBrowser->setFocus();
    prBrowser->triggerPageAction(QWebEnginePage::SelectAll);
}

void TfrmPrintBrowser::copy()
{
    prBrowser->setFocus();
    prBrowser->triggerPageAction(QWebEnginePage::Copy);
}

void TfrmPrintBrowser::browseToNewUrl()
{
    if (!DebugShowUrlAndBrowseToNewUrlAction->isEnabled()) return;
    IPromptService& prompt = Services::prompt();
    prompt.inform(Furl);
    QString address = Furl;
    if (!prompt.inputText(QStringLiteral("Browse to url"), QStringLiteral("Enter new url"), &address)) address = Furl;
    setUrl(address);
}

} // namespace fennaro
