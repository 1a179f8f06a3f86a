/*
 * Shows the current trial's notes from cdNotater in a read-only grid and runs the page's note
 * commands. bindGrid, called once from initFrame, hides every dataset field outside the five
 * listed columns and wraps the dataset in a model that draws a paper clip for the attachment flag.
 * It also keeps the grid's current row and the dataset's record number in step in both directions,
 * with m_syncing stopping the echo. initFrame reopens the notes for a new trial and sets the
 * shared commands. updateNoteCommands enables delete, edit and picture viewing from whether a
 * current note exists and whether it has an attachment. Column widths are read from and written to
 * the user's settings under "Notater".
 */
#include "NotaterFrame.h"

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "MainWindow.h"
#include "NotatDialog.h"
#include "PageSupport.h"
#include "RegisterCommands.h"
#include "ReportsFacade.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TranslateForm.h"

#include <QAction>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace fennaro {

namespace {
const QString kLayoutSection = QStringLiteral("Notater");
const QStringList kColumns{QStringLiteral("DATO"), QStringLiteral("TID"), QStringLiteral("Vedr"),
                           QStringLiteral("NOTAT"), QStringLiteral("fotoExists")};
// Default widths in half average-character widths, by the position of each column in kColumns;
// with an average width of 7 pixels, DATO gets 7*28/2+16 = 114 pixels.
const int kWidths[] = {28, 40, 50, 100, 10}; // half-characters: a date fits whole

// The attachment column shows a paper clip instead of its number; texts wrap in their hint.
class TNotaterModel : public dataset::ClientDataSetModel {
public:
    using ClientDataSetModel::ClientDataSetModel;
    // For the fotoExists column the number is blanked in the display and edit roles, and an icon
    // is shown when it equals 1; any other column gets its text as an HTML tooltip that keeps line
    // breaks, or no tooltip when the text is empty.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const dataset::Field* f = fieldAt(index.column());
        if (f && f->fieldName().compare(QLatin1String("fotoExists"), Qt::CaseInsensitive) == 0) {
            // Read through EditRole, because the display role of this column is blanked just
            // below.
            const bool on = ClientDataSetModel::data(index, Qt::EditRole).toInt() == 1;
            if (role == Qt::DisplayRole || role == Qt::EditRole) return QVariant();
            if (role == Qt::DecorationRole && on) return QIcon::fromTheme(QStringLiteral("mail-attachment"));
            return ClientDataSetModel::data(index, role);
        }
        if (role == Qt::ToolTipRole) {
            const QString t = ClientDataSetModel::data(index, Qt::DisplayRole).toString();
            return t.isEmpty()
                       ? QVariant()
                       : QVariant(QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(t.toHtmlEscaped()));
        }
        return ClientDataSetModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Clearing the editable flag keeps every cell read-only whatever the grid's edit triggers
        // are, so notes change only through the dialog.
        return ClientDataSetModel::flags(index) & ~Qt::ItemIsEditable;
    }
};

// An inactive or empty dataset counts as having no current note.
bool hasRow(const ClientDataSet* ds)
{
    return ds->active() && !ds->isEmpty();
}
} // namespace

TframeNotater::TframeNotater(TfrmMain* host, QWidget* parent) : TRegisterFrame(host, pgNotater, parent)
{
    setObjectName(QStringLiteral("frameNotater"));
    auto* v = new QVBoxLayout(this);
    lblNotater = new QLabel(QStringLiteral("Notater til forsøget"), this);
    lblNotater->setObjectName(QStringLiteral("lblNotater"));
    QFont f = lblNotater->font();
    f.setBold(true);
    lblNotater->setFont(f);
    grNotater = new TwwDBGrid(this);
    grNotater->setObjectName(QStringLiteral("grNotater"));
    grNotater->setSelectionBehavior(QAbstractItemView::SelectRows);
    grNotater->setSelectionMode(QAbstractItemView::SingleSelection);
    grNotater->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grNotater->setWordWrap(false);
    grNotater->setContextMenuPolicy(Qt::CustomContextMenu);
    grNotater->installEventFilter(this);
    v->addWidget(lblNotater);
    v->addWidget(grNotater, 1);
    // runGuarded keeps an error from the edit from escaping the signal handler.
    connect(grNotater, &QAbstractItemView::doubleClicked, this, [this] { runGuarded([this] { editNotat(); }); });
    connect(grNotater, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The actions are updated before the popup, so the menu's enabled states match the current
        // note.
        this->host()->updateActions();
        if (QMenu* m = editMenuSource()) m->popup(grNotater->viewport()->mapToGlobal(p));
    });
}

TframeNotater::~TframeNotater()
{
    // The model is detached before it is deleted, because the grid is a child widget that outlives
    // this destructor body.
    if (grNotater) grNotater->setSourceModel(nullptr);
    delete m_model;
}

void TframeNotater::bindGrid()
{
    // Binding happens only once; later entries reuse the model and the connections made below.
    if (m_model) return;
    ClientDataSet* n = host()->dtm()->cdNotater();
    for (int i = 0; i < n->fieldCount(); ++i)
        n->field(i).setVisible(kColumns.contains(n->field(i).fieldName(), Qt::CaseInsensitive));
    m_model = new TNotaterModel(n, nullptr);
    grNotater->setSourceModel(m_model);
    QList<GridColumn> cols;
    for (const QString& c : kColumns)
        cols.append({c, c == QLatin1String("DATO") ? QStringLiteral("Dato") : c, QString(), true});
    grNotater->setColumns(cols);
    grNotater->verticalHeader()->setDefaultSectionSize(grNotater->fontMetrics().height() + 8);
    connect(grNotater->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
        ClientDataSet* ds = host()->dtm()->cdNotater();
        // Skips a change that came from the dataset side (m_syncing) or a record that is already
        // current. recNo is 1-based, so grid row 0 is record 1.
        if (m_syncing || !cur.isValid() || !ds->active() || ds->recNo() == cur.row() + 1) return;
        runGuarded([&] { ds->setRecNo(cur.row() + 1); });
        updateNoteCommands();
    });
    // Keeps the current column, so a record change from the dataset does not jump the cursor to
    // the first column.
    connect(n, &ClientDataSet::currentChanged, this, [this](int row) {
        if (row < 0 || !grNotater->model()) return;
        m_syncing = true;
        // Any column below 0, as with no current index, becomes column 0.
        grNotater->setCurrentIndex(grNotater->model()->index(row, std::max(0, grNotater->currentIndex().column())));
        m_syncing = false;
    });
}

void TframeNotater::loadLayout()
{
    // "field;;width" per column, in the order shown.
    const QString saved = SettingsStore::user().readString(kLayoutSection, QStringLiteral("Columns"));
    const int cw = grNotater->fontMetrics().averageCharWidth();
    QHash<QString, int> widths;
    // An entry that is not "name;;width" or whose width is 10 or less is ignored, and that column
    // falls back to its default; "NOTAT;;250" gives NOTAT a width of 250.
    for (const QString& entry : saved.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QStringLiteral(";;"));
        if (parts.size() == 2 && parts.at(1).toInt() > 10) widths.insert(parts.at(0), parts.at(1).toInt());
    }
    const QFontMetrics titleFont(grNotater->horizontalHeader()->font());
    // Only the first std::size(kWidths) columns get a width.
    for (int c = 0; c < grNotater->columnCount() && c < int(std::size(kWidths)); ++c) {
        // Never narrower than its title in the user's language.
        const int title = titleFont.horizontalAdvance(grNotater->column(c).title) + 16;
        grNotater->setColumnWidth(
            c, std::max(title, widths.value(grNotater->column(c).fieldName, cw * kWidths[c] / 2 + 16)));
    }
    grNotater->horizontalHeader()->setStretchLastSection(false);
    // Column 3, NOTAT, takes the remaining space; the last section does not stretch, so the
    // attachment column keeps its width.
    grNotater->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
}

void TframeNotater::saveLayout()
{
    QStringList entries;
    for (int c = 0; c < grNotater->columnCount(); ++c)
        entries << grNotater->column(c).fieldName + QStringLiteral(";;") + QString::number(grNotater->columnWidth(c));
    SettingsStore::user().writeString(kLayoutSection, QStringLiteral("Columns"), entries.join(u'\n'));
}

void TframeNotater::initFrame()
{
    TfrmMain* h = host();
    bindGrid();
    loadLayout();
    ClientDataSet* n = h->dtm()->cdNotater();
    // On a new trial, or when the notes are closed, the dataset is closed and reopened so it holds
    // the current trial's notes. Clearing the flag lets later entries keep the loaded rows and the
    // position.
    if (FnewForsoeg || !n->active()) {
        if (n->active()) n->close();
        n->open();
        FnewForsoeg = false;
    }
    h->setPageCommand(QStringLiteral("acPrint"), QString(), true);
    h->setPageCommand(QStringLiteral("acCopy"), QString(), false);
    h->setPageCommand(QStringLiteral("acPaste"), QString(), false);
    h->setPageCommand(QStringLiteral("acAdd"), QString(), false);
    if (!Ftranslated) {
        // In add-translate mode the grid's texts are collected before translation; translation
        // runs once per frame.
        if (dtmCommon->addTranslateMode()) getTranslationWWGrid(h->objectName(), grNotater);
        translateNewWindow(this);
        translateWWGrid(h->objectName(), grNotater);
        Ftranslated = true;
    }
    updateNoteCommands();
    h->SetEditMenu(editMenuSource());
    for (const char* a : {"acAdd", "acDelete", "acCopy", "acPaste"})
        if (QAction* act = h->action(QLatin1String(a))) act->setToolTip(act->text());
    // Puts the grid on the dataset's current record; recNo is 1-based.
    if (hasRow(n)) grNotater->setCurrentIndex(grNotater->model()->index(n->recNo() - 1, 0));
}

bool TframeNotater::validateFrame()
{
    ClientDataSet* n = host()->dtm()->cdNotater();
    try {
        if (!n->active()) return true;
        // A pending edit or insert is posted before the changes are applied. An exception from
        // either step is shown and returns false.
        if (n->state() == dataset::DataSetState::Edit || n->state() == dataset::DataSetState::Insert) n->post();
        return host()->dtm()->updateDataset(n);
    } catch (...) {
        showSaveError();
        return false;
    }
}

void TframeNotater::updateNoteCommands()
{
    TfrmMain* h = host();
    ClientDataSet* n = h->dtm()->cdNotater();
    const bool any = hasRow(n);
    h->setPageCommand(QStringLiteral("acDelete"), QStringLiteral("Slet notat"), any);
    h->setPageCommand(QStringLiteral("acEditNotat"), QString(), any);
    h->setPageCommand(QStringLiteral("acAddNotat"), QString(), true);
    h->setPageCommand(QStringLiteral("acViewNotatImage"), QString(),
                      any && n->fieldByName(QStringLiteral("fotoExists")).asInteger() == 1);
    h->updateActions();
}

void TframeNotater::DoOnChangeTabLeaving()
{
    saveLayout();
}

void TframeNotater::DoDestroy()
{
    // The layout is saved only after bindGrid, since before it the grid has no columns.
    if (m_model) saveLayout();
}

bool TframeNotater::eventFilter(QObject* watched, QEvent* event)
{
    // A key other than Tab, Enter and Esc opens the current note.
    if (watched == grNotater && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int k = ke->key();
        const bool nav = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
                         k == Qt::Key_Home || k == Qt::Key_End || k == Qt::Key_Left || k == Qt::Key_Right;
        // An unmodified key that produces text and is not navigation, Tab, Enter or Esc opens the
        // note; returning true swallows the key.
        if (!ke->text().isEmpty() && !nav && k != Qt::Key_Tab && k != Qt::Key_Backtab && k != Qt::Key_Return &&
            k != Qt::Key_Enter && k != Qt::Key_Escape && ke->modifiers() == Qt::NoModifier &&
            hasRow(host()->dtm()->cdNotater())) {
            runGuarded([this] { editNotat(); });
            return true;
        }
    }
    return TRegisterFrame::eventFilter(watched, event);
}

void TframeNotater::editNotat()
{
    if (!hasRow(host()->dtm()->cdNotater())) return;
    TNotatCreator::editNotat(host());
    updateNoteCommands();
}

void TframeNotater::deleteNotat()
{
    ClientDataSet* n = host()->dtm()->cdNotater();
    if (!hasRow(n)) return;
    if (!Services::prompt().confirm(QStringLiteral("Slet notat ?."))) return;
    // The server deletes the note by its id; closing and reopening reloads the list without that
    // row.
    host()->dtm()->shConTovelund()->call(QStringLiteral("deleteNotat"), {n->fieldByName(QStringLiteral("id")).value()});
    n->close();
    n->open();
    updateNoteCommands();
}

bool TframeNotater::addNotat()
{
    // Subject 6 is this page's subject.
    const bool ok = TNotatCreator::addNotat(host(), 6);
    updateNoteCommands();
    return ok;
}

bool TframeNotater::runCommand(const QString& actionName)
{
    ClientDataSet* n = host()->dtm()->cdNotater();
    if (actionName == QLatin1String("acDelete")) {
        deleteNotat();
    } else if (actionName == QLatin1String("acEditNotat")) {
        editNotat();
    } else if (actionName == QLatin1String("acViewNotatImage")) {
        // The flag is checked again here, since the action can be triggered directly.
        if (hasRow(n) && n->fieldByName(QStringLiteral("fotoExists")).asInteger() == 1)
            TNotatCreator::showAttachment(*host()->dtm(), host());
    } else if (actionName == QLatin1String("acPrint")) {
        ReportsFacade()->PrintNotater(host()->CurrentKardexIdWithSmartAbort());
    } else if (actionName == QLatin1String("acCopyClipboard")) {
        QGuiApplication::clipboard()->setText(clipboardText());
    } else {
        // Returning false for an unknown action leaves it to the caller.
        return false;
    }
    return true;
}

// Tab-separated text with the grid's titles as the first row, then one row per view row. Line
// breaks inside a cell become spaces, so each note stays on one line, and rows are joined with
// CRLF. m_model must already be bound.
QString TframeNotater::clipboardText()
{
    ClientDataSet* n = host()->dtm()->cdNotater();
    if (!n->active()) return QString();
    QStringList lines;
    QStringList head;
    for (int c = 0; c < grNotater->columnCount(); ++c)
        head << grNotater->column(c).title;
    lines << head.join(u'\t');
    for (int r = 0; r < n->viewRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m_model->columnCount(); ++c)
            cells << n->textAt(r, m_model->fieldAt(c)->index(), false).remove(u'\r').replace(u'\n', u' ');
        lines << cells.join(u'\t');
    }
    return lines.join(QStringLiteral("\r\n"));
}

QMenu* TframeNotater::editMenuSource()
{
    return host()->popupMenu(QStringLiteral("popNotater"));
}

} // namespace fennaro

#include "moc_NotaterFrame.cpp"
