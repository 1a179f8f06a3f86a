/*
 * Shows the unit's exchange logs held in the data module's cdMasterlog and cdDetailLog datasets. A
 * tab bar picks logs read from the terminal or logs written to it, the left grid lists those logs,
 * and the right grid lists the trials of the selected log. A read-only memo under each grid shows
 * the logtxt field of that grid's current row. The grids drive the datasets by moving their
 * cursors, and model resets and tab changes refresh the columns and memos. While the dialog lives
 * it keeps a type filter on the master dataset. Deleting asks first, calls the server to drop
 * week-old logs for the unit, then re-reads and re-filters the list.
 */
#include "TfrmLog.h"

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "Roles.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "WaitWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSplitter>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace fennaro::terminals {

using dataset::ClientDataSet;

namespace {

// Builds a grid column that binds a dataset field (a Latin-1 name) to a header title given in
// UTF-8, so titles with Danish letters show correctly.
GridColumn logColumn(const char* field, const char* title)
{
    GridColumn c;
    c.fieldName = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    return c;
}
// Serves both as the dialog's object name and as the window key under which txt() and translate
// mode register and look up texts; the two uses must stay equal for translations to be found.
const QString kLogWindow = QStringLiteral("frmLog");

// Gives the default text for each translation key, used as the fallback in txt() and as the text
// registered in translate mode; any other key yields "_".
QString logDefaultText(const QString& key)
{
    // deleteOldLogs turns the carriage return in this default into a newline before the question
    // is shown.
    if (key == u"string.askDeleteLog") return QStringLiteral("Vil du slette alle log-informationer\rældre end 7 dage?");
    if (key == u"tabFraHt.caption") return QStringLiteral("Data fra Håndterminal");
    if (key == u"tabTilHt.caption") return QStringLiteral("Data til Håndterminal");
    return QStringLiteral("_");
}

// Makes a read-only plain-text viewer that wraps at the widget's width; rich text is refused, so
// logtxt shows exactly as stored.
QTextEdit* memo(const char* name, QWidget* parent)
{
    auto* m = new QTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setAcceptRichText(false);
    m->setLineWrapMode(QTextEdit::WidgetWidth);
    return m;
}
} // namespace

TfrmLog::TfrmLog(TdtmMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(kLogWindow);
    setWindowTitle(QStringLiteral("Tidligere ind- og udlæsninger"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(980, 620);
    // F1 opens the help of the exchange whose logs these are.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, [this] {
        if (showHelp) showHelp(QStringLiteral("handterm"));
    });
    auto* root = new QVBoxLayout(this);
    m_tabLog = new QTabBar(this);
    m_tabLog->setObjectName(QStringLiteral("tabLog"));
    m_tabLog->setExpanding(false);
    // The tab order matters: tabChange derives the log type from the tab index, so index 0 must
    // stay the "from terminal" tab and index 1 the "to terminal" tab.
    m_tabLog->addTab(QIcon::fromTheme(QStringLiteral("go-down")), logDefaultText(QStringLiteral("tabFraHt.caption")));
    m_tabLog->addTab(QIcon::fromTheme(QStringLiteral("go-up")), logDefaultText(QStringLiteral("tabTilHt.caption")));
    root->addWidget(m_tabLog);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    auto* left = new QSplitter(Qt::Vertical, split);
    auto* masterBox = new QWidget(left);
    auto* ml = new QVBoxLayout(masterBox);
    ml->setContentsMargins(0, 0, 0, 0);
    m_lblMaster = new QLabel(QStringLiteral("Ind- og udlæsninger"), masterBox);
    m_lblMaster->setObjectName(QStringLiteral("lblMaster"));
    m_grdMaster = new TDBGrid(masterBox);
    m_grdMaster->setObjectName(QStringLiteral("grdMaster"));
    m_lblMaster->setBuddy(m_grdMaster);
    ml->addWidget(m_lblMaster);
    ml->addWidget(m_grdMaster, 1);
    m_memMaster = memo("memMaster", left);
    left->addWidget(masterBox);
    left->addWidget(m_memMaster);
    auto* right = new QSplitter(Qt::Vertical, split);
    auto* detailBox = new QWidget(right);
    auto* dl = new QVBoxLayout(detailBox);
    dl->setContentsMargins(0, 0, 0, 0);
    m_lblDetail = new QLabel(QStringLiteral("Forsøg"), detailBox);
    m_lblDetail->setObjectName(QStringLiteral("lblDetail"));
    m_grdDetail = new TDBGrid(detailBox);
    m_grdDetail->setObjectName(QStringLiteral("grdDetail"));
    m_lblDetail->setBuddy(m_grdDetail);
    dl->addWidget(m_lblDetail);
    dl->addWidget(m_grdDetail, 1);
    m_memDetail = memo("memDetail", right);
    right->addWidget(detailBox);
    right->addWidget(m_memDetail);
    split->addWidget(left);
    split->addWidget(right);
    // These are the initial widths of the two halves in pixels; the person may resize them, but
    // neither side can collapse.
    split->setSizes({380, 600});
    root->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    m_btnSletLog = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-delete")),
                                   QStringLiteral("Slet log informationer"), this);
    m_btnSletLog->setObjectName(QStringLiteral("btnSletLog"));
    m_btnLuk = new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("&Luk"), this);
    m_btnLuk->setObjectName(QStringLiteral("btnLuk"));
    buttons->addWidget(m_btnSletLog);
    buttons->addStretch(1);
    buttons->addWidget(m_btnLuk);
    root->addLayout(buttons);

    // The models only wrap datasets owned by the data module; the dialog owns the models, not the
    // data.
    m_modelMaster = new dataset::ClientDataSetModel(m_dm.cdMasterlog(), this);
    m_modelDetail = new dataset::ClientDataSetModel(m_dm.cdDetailLog(), this);
    m_grdMaster->setSourceModel(m_modelMaster);
    m_grdDetail->setSourceModel(m_modelDetail);
    m_grdMaster->setColumns({logColumn("dato", "Tidspunkt"), logColumn("terminalNr", "Terminal")});
    m_grdDetail->setColumns({logColumn("PLANNR", "Plannr"), logColumn("LBNR", "Lbnr"), logColumn("TITEL", "Titel")});
    for (TDBGrid* g : {m_grdMaster, m_grdDetail}) {
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->verticalHeader()->hide();
        g->horizontalHeader()->setStretchLastSection(true);
    }
    // A model reset follows a refresh, a filter change or a reopen, so the grid's shown fields are
    // applied again each time. On the detail side the memo is reloaded too, because the trials are
    // reopened for each log rather than scrolled.
    connect(m_modelMaster, &QAbstractItemModel::modelReset, this,
            [this] { showListedFields(m_grdMaster, m_modelMaster); });
    connect(m_modelDetail, &QAbstractItemModel::modelReset, this, [this] {
        showListedFields(m_grdDetail, m_modelDetail);
        showDetail();
    });
    // The grids move the datasets' cursors; the register re-opens the trials of each log.
    connect(m_grdMaster->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                ClientDataSet* m = m_dm.cdMasterlog();
                // Model rows count from 0 and recNo from 1, so row 0 becomes record 1. The test
                // skips setRecNo when the dataset already stands there, as after tabChange's
                // first() when the grid only catches up.
                if (current.isValid() && m->active() && current.row() + 1 != m->recNo()) m->setRecNo(current.row() + 1);
                // The memo is refreshed even when the cursor did not move, so it always shows the
                // current row.
                showMaster();
            });
    connect(m_grdDetail->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                ClientDataSet* d = m_dm.cdDetailLog();
                if (current.isValid() && d->active() && current.row() + 1 != d->recNo()) d->setRecNo(current.row() + 1);
                showDetail();
            });
    connect(m_tabLog, &QTabBar::currentChanged, this, [this] { tabChange(); });
    connect(m_btnSletLog, &QPushButton::clicked, this, &TfrmLog::deleteOldLogs);
    // Closing only rejects; nothing in the dialog is saved by closing it.
    connect(m_btnLuk, &QPushButton::clicked, this, &QDialog::reject);

    // In translate mode the three keyed texts are registered with their defaults, so they can be
    // translated although no widget carries them.
    if (TTranslator::instance().addTranslateMode())
        for (const char* k : {"string.askDeleteLog", "tabFraHt.caption", "tabTilHt.caption"})
            addTransLation(kLogWindow, QLatin1String(k), logDefaultText(QLatin1String(k)));
    translateNewWindow(this);
    // Tab captions are not widgets with names of their own, so they are set from their keys after
    // the window's translation.
    m_tabLog->setTabText(0, txt("tabFraHt.caption"));
    m_tabLog->setTabText(1, txt("tabTilHt.caption"));
    // The master columns are set once here, because the master model may not reset before the
    // first show.
    showListedFields(m_grdMaster, m_modelMaster);
    // Who only reads the unit shown deletes no logs: the button says so before any question.
    if (dtmCommon && remote::readsOnlyShowing(dtmCommon->userrole(), dtmCommon->loginTvknr(), m_dm.tvknr()))
        m_btnSletLog->setEnabled(false);
}

TfrmLog::~TfrmLog()
{
    // The filter set in tabChange lives on the data module's dataset, which outlives this dialog,
    // so it is removed here. The detail dataset is closed so that no trials of the last log stay
    // open.
    ClientDataSet* m = m_dm.cdMasterlog();
    m->setFilter(QString());
    m->setFiltered(false);
    m_dm.cdDetailLog()->close();
}

QString TfrmLog::txt(const char* key) const
{
    // Looks the key up under the dialog's window key and falls back to logDefaultText.
    return getTranslation(kLogWindow, QLatin1String(key), logDefaultText(QLatin1String(key)));
}

void TfrmLog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Setting index 0 emits currentChanged, which runs tabChange. When index 0 is already current
    // no signal comes, so tabChange is called directly. Each show therefore applies the filter
    // again.
    if (m_tabLog->currentIndex() != 0)
        m_tabLog->setCurrentIndex(0); // filters through tabChange
    else
        tabChange();
}

void TfrmLog::tabChange()
{
    ClientDataSet* m = m_dm.cdMasterlog();
    // Without an open master dataset there is nothing to filter, and the memos keep what they had.
    if (!m->active()) return;
    // Type 2: read from the terminal; type 3: written to it.
    m->setFilter(QStringLiteral("type='%1'").arg(m_tabLog->currentIndex() + 2));
    // Tab index 0 gives the filter type='2' and index 1 gives type='3'.
    m->setFiltered(true);
    m->first();
    // Selecting row 0 makes the selection handler position and show the first log. With no rows
    // the detail dataset is closed, so trials of a log of the other type are not left listed.
    if (m_modelMaster->rowCount() > 0)
        m_grdMaster->setCurrentIndex(m_modelMaster->index(0, 0));
    else
        m_dm.cdDetailLog()->close();
    // Both memos are refreshed explicitly, since selecting an index that is already current emits
    // no currentRowChanged.
    showMaster();
    showDetail();
}

void TfrmLog::showMaster()
{
    ClientDataSet* m = m_dm.cdMasterlog();
    // An inactive or empty dataset shows an empty memo, never stale text.
    m_memMaster->setPlainText(m->active() && !m->isEmpty() ? m->fieldByName(QStringLiteral("logtxt")).asString()
                                                           : QString());
}

void TfrmLog::showDetail()
{
    ClientDataSet* d = m_dm.cdDetailLog();
    m_memDetail->setPlainText(d->active() && !d->isEmpty() ? d->fieldByName(QStringLiteral("logtxt")).asString()
                                                           : QString());
}

void TfrmLog::deleteOldLogs()
{
    QString question = txt("string.askDeleteLog");
    // A No answer leaves everything untouched.
    if (!Services::prompt().confirm(question.replace(u'\r', u'\n'), windowTitle())) return;
    stWait();
    // The guard ends the wait window on every exit, also when the server call or the refresh
    // throws.
    const auto restore = qScopeGuard([] { endWait(); });
    m_dm.shConTovelund()->open();
    // Passes the unit number and the age in days that the question names.
    m_dm.shConTovelund()->call(QStringLiteral("deleteMasterLog"), {m_dm.tvknr(), 7});
    // The refresh brings back the remaining logs; tabChange then filters them again and selects
    // the first.
    m_dm.cdMasterlog()->refresh();
    tabChange();
}

} // namespace fennaro::terminals

#include "moc_TfrmLog.cpp"
