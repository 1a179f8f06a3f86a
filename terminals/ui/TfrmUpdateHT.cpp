/*
 * Runs one exchange with a handheld terminal in a dialog that also answers the exchange's
 * questions through IHtPrompts. The first show queues startExchange. It makes a channel from the
 * factory and builds an HtExchange from the settings and the terminal id. It then wires the
 * exchange's signals to the message line, five state rows, the progress bar, the copying label and
 * the two log memos. The finished signal reaches onFinished queued; it shows the result, releases
 * the channel, and either closes the dialog itself or keeps it open with the read log when the
 * exchange reports something incomplete. Cancel, Escape and the close box stop a running exchange
 * instead of closing the dialog.
 */
#include "TfrmUpdateHT.h"

#include "HtFolders.h"
#include "Services.h"
#include "TdtmCommon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace fennaro::terminals {

namespace {
// Uses the theme's icon where the desktop theme has one and otherwise the style's standard icon,
// so every icon shows on platforms without an icon theme.
QIcon themed(const char* name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
}
} // namespace

// The translator is stored and used for every text of the window, including those set again in
// onFinished; the server is only handed on to the exchange.
TfrmUpdateHT::TfrmUpdateHT(IHtServer& server, std::function<std::unique_ptr<IKvChannel>()> channelFactory,
                           QWidget* parent, HtTranslator translate)
    : QDialog(parent), m_server(server), m_channelFactory(std::move(channelFactory)), m_translate(std::move(translate))
{
    setObjectName(kHtWindowName);
    setWindowTitle(QStringLiteral("Opdaterer håndterminal"));
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    m_lblTerminal = new QLabel(this);
    m_lblTerminal->setObjectName(QStringLiteral("lblTerminal"));
    // The terminal confirmed in the lists window; no other is picked here.
    m_edTerminal = new QLineEdit(this);
    m_edTerminal->setObjectName(QStringLiteral("edTerminal"));
    m_edTerminal->setReadOnly(true);
    // The field is read-only and out of the focus chain, because the terminal is only shown here.
    m_edTerminal->setFocusPolicy(Qt::NoFocus);
    m_lblTerminal->setBuddy(m_edTerminal);
    top->addWidget(m_lblTerminal);
    top->addWidget(m_edTerminal, 1);
    root->addLayout(top);

    m_lbMessage = new QLabel(this);
    m_lbMessage->setObjectName(QStringLiteral("lbMessage"));
    QFont bold = m_lbMessage->font();
    bold.setBold(true);
    m_lbMessage->setFont(bold);
    // Navy marks a running or finished exchange; onFinished turns the text maroon when something
    // was left behind.
    m_lbMessage->setStyleSheet(QStringLiteral("color: navy"));
    m_lbMessage->setWordWrap(true);
    root->addWidget(m_lbMessage);

    auto* middle = new QHBoxLayout;
    m_grpStates = new QGroupBox(this);
    m_grpStates->setObjectName(QStringLiteral("grpStates"));
    auto* states = new QGridLayout(m_grpStates);
    // There are five rows, matching the arrays m_stateIcon and m_stateText; showState walks the
    // same range.
    for (int i = 0; i < 5; ++i) {
        m_stateIcon[i] = new QLabel(m_grpStates);
        m_stateIcon[i]->setFixedSize(20, 20);
        m_stateText[i] = new QLabel(m_grpStates);
        m_stateText[i]->setObjectName(QStringLiteral("lblState%1").arg(i));
        states->addWidget(m_stateIcon[i], i, 0);
        states->addWidget(m_stateText[i], i, 1);
    }
    states->setColumnStretch(1, 1);
    middle->addWidget(m_grpStates, 1);

    auto* right = new QVBoxLayout;
    auto* copyRow = new QHBoxLayout;
    m_lblCopying = new QLabel(this);
    m_lblCopying->setObjectName(QStringLiteral("lblCopying"));
    m_copying = new QLabel(this);
    m_copying->setObjectName(QStringLiteral("lblCopyingWhat"));
    m_copying->setTextInteractionFlags(Qt::TextSelectableByMouse);
    copyRow->addWidget(m_lblCopying);
    copyRow->addWidget(m_copying, 1);
    right->addLayout(copyRow);
    m_prgFilesRead = new QProgressBar(this);
    m_prgFilesRead->setObjectName(QStringLiteral("prgFilesRead"));
    // A range of 0 to 1 at value 0 shows an empty bar; a range of 0 to 0 would show a busy
    // indicator instead.
    m_prgFilesRead->setRange(0, 1);
    m_prgFilesRead->setValue(0);
    right->addWidget(m_prgFilesRead);
    right->addStretch(1);
    middle->addLayout(right, 1);
    root->addLayout(middle);

    auto* logs = new QSplitter(Qt::Horizontal, this);
    // Each log gets a labelled box in the splitter; the label's object name later keys its caption
    // in translateTexts.
    const auto memo = [&](QPlainTextEdit*& m, QLabel*& label, const char* name, const char* labelName) {
        auto* box = new QWidget(logs);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(box);
        label->setObjectName(QLatin1String(labelName));
        m = new QPlainTextEdit(box);
        m->setObjectName(QLatin1String(name));
        m->setReadOnly(true);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        label->setBuddy(m);
        l->addWidget(label);
        l->addWidget(m);
        logs->addWidget(box);
    };
    memo(m_memMaster, m_lblMaster, "memMaster", "lblMaster");
    memo(m_memDetail, m_lblDetail, "MemDetail", "lblDetail");
    root->addWidget(logs, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnVisLog = new QPushButton(this);
    m_btnVisLog->setObjectName(QStringLiteral("btnVisLog"));
    m_btnVisLog->setIcon(themed("document-open", QStyle::SP_FileDialogContentsView));
    // The button stays hidden until onFinished offers it for an exchange that left something
    // behind.
    m_btnVisLog->setVisible(false);
    buttons->addWidget(m_btnVisLog);
    m_btnCancel = new QPushButton(this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setIcon(themed("process-stop", QStyle::SP_BrowserStop));
    // As the default button, Enter stops a running exchange or, once the window waits, closes it.
    m_btnCancel->setDefault(true);
    buttons->addWidget(m_btnCancel);
    root->addLayout(buttons);

    setTabOrder(m_memMaster, m_memDetail);
    setTabOrder(m_memDetail, m_btnVisLog);
    setTabOrder(m_btnVisLog, m_btnCancel);
    connect(m_btnVisLog, &QPushButton::clicked, this, [this] {
        if (showLogs) showLogs();
    });

    // When the window waits to be read, the button closes it as accepted. While the exchange runs,
    // the button only asks it to stop, and the dialog closes later through onFinished. Otherwise
    // updateActions keeps the button disabled.
    connect(m_btnCancel, &QPushButton::clicked, this, [this] {
        if (m_waitsForClose)
            accept();
        else if (m_exchange && m_exchange->running())
            m_exchange->cancel();
    });

    translateTexts();
    // With state -1 no row lies before or at the state, so every icon is cleared and no text is
    // bold.
    for (int i = 0; i < 5; ++i)
        showState(-1);
    resize(980, 620);
    // No exchange exists yet, so Cancel starts disabled.
    updateActions();
}

TfrmUpdateHT::~TfrmUpdateHT() = default;

void TfrmUpdateHT::translateTexts()
{
    setWindowTitle(txt("caption"));
    // Captions are keyed by object name plus ".caption", e.g. lblTerminal.caption, or
    // lblState2.caption for the third state row.
    for (QLabel* l : {m_lblTerminal, m_lblCopying, m_lblMaster, m_lblDetail})
        l->setText(m_translate(l->objectName() + QStringLiteral(".caption")));
    for (int i = 0; i < 5; ++i)
        m_stateText[i]->setText(m_translate(m_stateText[i]->objectName() + QStringLiteral(".caption")));
    m_grpStates->setTitle(txt("grpStates.caption"));
    m_btnCancel->setText(txt("btnCancel.caption"));
    m_btnVisLog->setText(txt("btnVisLog.caption"));
}

void TfrmUpdateHT::setTerminal(qint64 id, const QString& text)
{
    // Must be called before the first show, because startExchange reads the id through termId() at
    // that moment.
    m_termId = id;
    m_edTerminal->setText(text);
}

void TfrmUpdateHT::updateActions()
{
    // Cancel is enabled only while the exchange runs or while a finished exchange waits for the
    // person to close the window.
    m_btnCancel->setEnabled(m_waitsForClose || (m_exchange && m_exchange->running()));
}

// The zero-delay timer lets the window paint before the exchange begins; startExchange checks
// m_started itself too, in case two shows queue it before it runs.
void TfrmUpdateHT::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Shown after the person confirmed the terminal: the exchange starts, once.
    if (!m_started) QTimer::singleShot(0, this, &TfrmUpdateHT::startExchange);
}

void TfrmUpdateHT::showState(int state, bool failed)
{
    // Rows before the state get a tick, and the row at the state gets an arrow or, when failed, an
    // error icon; later rows get none, and only the row at the state is bold. E.g. state 2 with
    // failed ticks rows 0 and 1, marks row 2 as an error and leaves rows 3 and 4 blank; state 5
    // ticks all five.
    for (int i = 0; i < 5; ++i) {
        QIcon icon;
        if (i < state)
            icon = themed("emblem-ok", QStyle::SP_DialogApplyButton);
        else if (i == state)
            icon = failed ? themed("dialog-error", QStyle::SP_MessageBoxCritical)
                          : themed("go-next", QStyle::SP_ArrowRight);
        m_stateIcon[i]->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
        QFont f = m_stateText[i]->font();
        f.setBold(i == state);
        m_stateText[i]->setFont(f);
    }
}

void TfrmUpdateHT::startExchange()
{
    if (m_started) return;
    // The old exchange goes first because it holds a reference to the old channel, which is
    // replaced next.
    m_exchange.reset();
    m_channel = m_channelFactory();
    // The public settings are copied, so the terminal id set here never changes them.
    HtExchangeSettings s = settings;
    s.termId = termId();
    // The dialog itself is passed as the prompts the exchange asks through.
    m_exchange = std::make_unique<HtExchange>(s, *m_channel, m_server, *this, m_translate);
    HtExchange* ex = m_exchange.get();
    connect(ex, &HtExchange::messageChanged, m_lbMessage, &QLabel::setText);
    connect(ex, &HtExchange::stateChanged, this, [this](int s) {
        // These three states run the bar as a busy indicator until the next progressChanged sets a
        // range again.
        showState(s);
        // While the communication program copies, the bar runs without a count.
        if (s == HtExchange::wConnect || s == HtExchange::wReadAll || s == HtExchange::wAllDone)
            m_prgFilesRead->setRange(0, 0);
    });
    connect(ex, &HtExchange::progressChanged, this, [this](int pos, int max) {
        // A maximum of 0 or less becomes 1, so the range never turns into the busy 0 to 0; e.g.
        // progress 0 of 0 shows an empty bar.
        m_prgFilesRead->setRange(0, qMax(1, max));
        m_prgFilesRead->setValue(pos);
        // The files are read and built in one go: the bar shows each step as it is made.
        m_prgFilesRead->repaint();
    });
    connect(ex, &HtExchange::copying, m_copying, &QLabel::setText);
    connect(ex, &HtExchange::logsChanged, this, [this, ex] {
        m_memMaster->setPlainText(ex->memos().masterText());
        m_memDetail->setPlainText(ex->memos().detailText());
        // Only the master log is scrolled to its end, so its newest line stays in view.
        m_memMaster->verticalScrollBar()->setValue(m_memMaster->verticalScrollBar()->maximum());
    });
    // The connection is queued, so onFinished runs after the exchange has returned from emitting;
    // onFinished then releases the channel the exchange was using.
    connect(ex, &HtExchange::finished, this, &TfrmUpdateHT::onFinished, Qt::QueuedConnection);
    // The flags are set before start because the exchange may emit state changes, or even finish,
    // while start runs.
    m_started = true;
    m_updateOk = false;
    m_waitsForClose = false;
    showState(0);
    ex->start();
    updateActions();
}

void TfrmUpdateHT::onFinished(bool ok, const QString& message)
{
    m_updateOk = ok;
    // Success ticks all five rows; a failure marks the state the exchange stopped in, or row 0
    // when no exchange exists.
    showState(ok ? 5 : m_exchange ? m_exchange->waitState() : 0, !ok);
    m_prgFilesRead->setRange(0, 1);
    m_prgFilesRead->setValue(ok ? 1 : 0);
    m_lbMessage->setText(message);
    m_channel.reset(); // waits for a communication program that is finishing its last batch
    if (ok && m_exchange && m_exchange->incomplete()) {
        // Something was refused or held back: the window stays with that line above its log,
        // which tells what and where (what the terminal sent, then what it got), and offers the
        // stored logs with each trial's details, until the person closes it.
        m_waitsForClose = true;
        const QString read = m_exchange->readLog();
        // The terminal's read log, when there is one, goes on its own line above the master log
        // text.
        m_memMaster->setPlainText((read.isEmpty() ? QString() : read + u'\n') + m_exchange->memos().masterText());
        // The button is offered only when a caller has set showLogs.
        m_btnVisLog->setVisible(bool(showLogs));
        m_lbMessage->setStyleSheet(QStringLiteral("color: maroon"));
        // From here on the same button closes the window, and its click handler accepts.
        m_btnCancel->setText(txt("btnLuk.caption"));
        m_btnCancel->setIcon(themed("window-close", QStyle::SP_DialogCloseButton));
        updateActions();
        m_memMaster->setFocus();
        return;
    }
    updateActions();
    // The refusal is told once; the result stays in the log. Then the window closes by itself. A
    // lost connection is told by the program's restart message alone.
    const bool restarting = dtmCommon && dtmCommon->RestartingPCVL();
    // An error box is shown only for a failure outside a program restart; success shows nothing.
    if (!ok && !restarting) Services::prompt().error(message, windowTitle());
    // Closes the window with the result: Accepted on success, Rejected otherwise.
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

IHtPrompts::Keep TfrmUpdateHT::askKeepPcData(const QString& text)
{
    // Escape or closing the box keeps the data approved on the PC, as the question advises: only
    // a No the person chooses lets the terminal's values replace them.
    const PromptButton b = Services::prompt().askEscaping(PromptKind::Confirmation, windowTitle(), text,
                                                          {PromptButton::Yes, PromptButton::YesToAll, PromptButton::No},
                                                          PromptButton::Yes, PromptButton::Yes);
    // YesToAll answers Keep::All and No answers Keep::No; any other result, including the Escape
    // answer, is Keep::Yes.
    if (b == PromptButton::YesToAll) return Keep::All;
    return b == PromptButton::No ? Keep::No : Keep::Yes;
}

void TfrmUpdateHT::beep()
{
    QApplication::beep();
}

void TfrmUpdateHT::reject()
{
    // Escape cancels a running exchange between steps; the window stays until it has stopped.
    if (m_exchange && m_exchange->running()) {
        // The exchange ends on its own, and onFinished then decides whether the window closes.
        m_exchange->cancel();
        return;
    }
    // The exchange succeeded; closing after reading what it left behind keeps that.
    if (m_waitsForClose) {
        accept();
        return;
    }
    // With no exchange running and nothing left to read, Escape closes the window as rejected.
    QDialog::reject();
}

void TfrmUpdateHT::closeEvent(QCloseEvent* e)
{
    if (m_exchange && m_exchange->running()) {
        // The close box does not close the window of a running exchange: the event is ignored and
        // the exchange is asked to stop.
        m_exchange->cancel();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace fennaro::terminals

#include "moc_TfrmUpdateHT.cpp"
