/*
 * The trial plan's treatment pages and their dialogs. TpRowsModel shows the rows of a
 * ClientDataSet as grid columns, and TpCellDelegate gives its cells their lookup combos, date
 * editors and "..." dialog marks. TfrmGproverp keeps fertiliser samples and their ordered
 * analyses, TframeGrundbehp the basic treatments, and TframeForsbehp the levels, treatment times,
 * products and specifications of each factor. Cell edits wait in the dataset's change log until
 * dtmCommon->updateDataset sends them. Adding, deleting and pasting are server calls followed by a
 * refresh. Products are chosen in the one picker reached through tpProductPicker, and the pages'
 * add methods take one code per call.
 */
#include "TpTreatmentPages.h"
#include "TpFrames.h"
#include "WaitWindow.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DlgEditLanguage.h"
#include "ExceptProcessor.h"
#include "Field.h"
#include "LookupCombo.h"
#include "LookupHandler.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpGridLink.h"
#include "TpMain.h"
#include "TreatmentPicker.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;

namespace {
// Looks a product code's name up in one of two norm lists: codes starting "02" by lsnbet in norm
// 02, all others by lsnnavn in the norm 03-06 list. An empty code gives an empty text; a closed
// list or an unknown code gives the code itself.
QString normName(TdtmTrialPlan& dtm, const QString& lsnnr)
{
    if (lsnnr.isEmpty()) return {};
    ClientDataSet* lu = lsnnr.startsWith(u"02") ? dtm.cdNorm02() : dtm.cdNorm03_06_lu();
    if (!lu || !lu->active()) return lsnnr;
    const char* field = lsnnr.startsWith(u"02") ? "lsnbet" : "lsnnavn";
    const QVariant v = lu->lookup(QStringLiteral("lsnnr"), lsnnr, QLatin1String(field));
    return v.isNull() ? lsnnr : v.toString();
}

// The id sent with every server call of these pages is the data module's current list id, which is
// not the planid_id that TframeGrundbehp compares to notice a change of plan.
int planId(TdtmTrialPlan& dtm)
{
    return dtm.currentListId();
}
} // namespace

// The hook is a static returned by reference, so every page calls the same function and a caller
// may put another function in its place.
std::function<QString(const TpPickerRequest&)>& tpProductPicker()
{
    // The register's product picker, kept in the window: open beside the page while products are
    // added (each add calls the page back), modal while one product is changed.
    static std::function<QString(const TpPickerRequest&)> hook = [](const TpPickerRequest& r) {
        // One picker is kept in the window's slot; the QPointer turns null when that dialog is
        // destroyed.
        QPointer<QDialog>& slot = tpPickerSlot(TpPicker::Norm03_06);
        QObject* opener = dynamic_cast<QObject*>(r.opener);
        auto* p = qobject_cast<TfrmNorm03_06*>(slot.data());
        // A picker left by another opener, for another norm type or with another parent is deleted
        // and built anew, so its data module, norm type and opener always match the request.
        if (p && (p->openedBy != opener || p->normType() != r.normType || p->parent() != r.owner)) {
            delete p; // another page's
            p = nullptr;
        }
        if (!p) {
            p = new TfrmNorm03_06(r.owner);
            p->setDtm(const_cast<IPickerNorms*>(r.norms));
            p->setNormType(r.normType);
            if (!r.sortsgruppe.isEmpty()) p->setSortsgruppe(r.sortsgruppe);
            p->openedBy = opener;
            slot = p;
        } else if (r.editMode) {
            p->hide();
        }
        if (!r.caption.isEmpty()) p->setWindowTitle(r.caption);
        p->editmp = r.editMode;
        p->selectedlsnnr = r.lsnnr;
        // The flag is changed only when it is wrong, because setting a window flag hides a shown
        // window. Example: editMode true with the flag set gives true == true, so the flag is
        // cleared for the modal edit; an adding window gets it set.
        if (p->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == r.editMode)
            p->setWindowFlag(Qt::WindowStaysOnTopHint, !r.editMode);
        if (r.editMode) {
            // The dialog can be deleted while exec runs, for instance by another request, so its
            // answer is read through the guard only.
            const QPointer<TfrmNorm03_06> guard(p);
            const int result = p->exec();
            // Only an accepted edit returns a code; cancelling, or losing the dialog, returns an
            // empty string, which editProduct takes as no change.
            return result == QDialog::Accepted && guard ? guard->selectedlsnnr : QString();
        }
        // When adding, the picker stays open without blocking, and the call returns an empty
        // string at once.
        p->show();
        p->raise();
        p->activateWindow();
        return QString();
    };
    return hook;
}

// --- rows model -----------------------------------------------------------------------------

TpRowsModel::TpRowsModel(ClientDataSet* ds, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_ds(ds), m_columns(std::move(columns))
{
    // Each dataset signal is passed on as the matching begin/end pair of the model, so views
    // follow inserts and removals without a full reset.
    connect(ds, &ClientDataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(ds, &ClientDataSet::reset, this, [this] { endResetModel(); });
    connect(ds, &ClientDataSet::rowsAboutToBeInserted, this, [this](int a, int b) { beginInsertRows({}, a, b); });
    connect(ds, &ClientDataSet::rowsInserted, this, [this](int, int) { endInsertRows(); });
    connect(ds, &ClientDataSet::rowsAboutToBeRemoved, this, [this](int a, int b) { beginRemoveRows({}, a, b); });
    connect(ds, &ClientDataSet::rowsRemoved, this, [this](int, int) { endRemoveRows(); });
    // A changed record repaints its whole row, since shown texts such as names and attributes come
    // from other fields of the same record.
    connect(ds, &ClientDataSet::rowChanged, this,
            [this](int r) { emit dataChanged(index(r, 0), index(r, columnCount() - 1)); });
    connect(ds, &ClientDataSet::recordChanged, this,
            [this](int r, const QString&) { emit dataChanged(index(r, 0), index(r, columnCount() - 1)); });
}

// The column must be a valid index; the title is also what headerData returns for it.
void TpRowsModel::setTitle(int column, const QString& title)
{
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// An empty reset pair makes the views read everything again; the pages use it after closing and
// reopening a dataset with other parameters.
void TpRowsModel::refreshAll()
{
    beginResetModel();
    endResetModel();
}

int TpRowsModel::rowCount(const QModelIndex&) const
{
    // A closed dataset shows no rows instead of reading its record count.
    return m_ds->active() ? m_ds->recordCount() : 0;
}

QVariant TpRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_ds->active()) return {};
    const Column& c = m_columns.at(index.column());
    const dataset::Field* f = m_ds->findField(c.field);
    if (role == Qt::BackgroundRole) {
        // The cell hook decides per row and field; a greyed cell gets a light background, and its
        // text is blanked in DisplayRole below.
        if (cell && cell(index.row(), c.field).greyed) return QColor(244, 244, 240);
        return {};
    }
    if (role == Qt::DisplayRole) {
        if (cell && cell(index.row(), c.field).greyed) return QString();
        // A column's display function comes before the field's own text, and a column without a
        // field and without a function shows nothing.
        if (c.display) return c.display(index.row());
        return f ? m_ds->textAt(index.row(), f->index(), true) : QString();
    }
    if (role == Qt::EditRole) {
        // Editors read writeField when one is set, so a cell that shows a looked-up text gives its
        // editor the stored code, such as behtidnr.
        const dataset::Field* w = c.writeField.isEmpty() ? f : m_ds->findField(c.writeField);
        return w ? m_ds->valueAt(index.row(), w->index()) : QVariant();
    }
    // Only dialog cells get a tooltip, which tells the user to double-click.
    if (role == Qt::ToolTipRole && cell && cell(index.row(), c.field).button)
        return tpText("frForsbehp", QStringLiteral("string.cellDialog"), QStringLiteral("Dobbeltklik for at vælge"));
    return {};
}

bool TpRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Writes go through the dataset's current record: the row is made current (row 0 is record 1),
    // edited and posted, so the change stays in the change log until updateDataset.
    if (role != Qt::EditRole || !index.isValid()) return false;
    const Column& c = m_columns.at(index.column());
    dataset::Field* f = m_ds->findField(c.writeField.isEmpty() ? c.field : c.writeField);
    if (!f) return false;
    return runGuarded([&] {
        m_ds->setRecNo(index.row() + 1);
        m_ds->edit();
        // A null value or an empty text is stored as null, so clearing a cell never stores an
        // empty string.
        f->setValue(value.isNull() || value.toString().isEmpty() ? QVariant() : value);
        m_ds->post();
    });
}

QVariant TpRowsModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags TpRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Column& c = m_columns.at(index.column());
    const dataset::Field* f = m_ds->findField(c.writeField.isEmpty() ? c.field : c.writeField);
    // A shown text is edited only through its list; the list writes the key.
    if (!f || (c.display && !c.lookup) || !m_ds->canModify()) return fl;
    // With a cell hook the hook alone decides whether the cell is editable; without one the
    // field's read-only flag does.
    const bool writable = cell ? cell(index.row(), c.field).writable : !f->readOnly();
    if (writable) fl |= Qt::ItemIsEditable;
    return fl;
}

int TpRowsModel::columnOf(const QString& field) const
{
    // Field names are compared without case; a name not among the columns gives -1.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// --- cell editors ----------------------------------------------------------------------------

TpCellDelegate::TpCellDelegate(TpRowsModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

namespace {
// The shown text of a lookup row: its fields joined ("30  BBCH 30").
QString lookupText(ClientDataSet* list, int row, const QString& show)
{
    // The show string names list fields separated by ';'. A name the list lacks is left out, and
    // the texts found are joined with two spaces.
    QStringList parts;
    for (const QString& name : show.split(u';')) {
        const dataset::Field* f = list->findField(name);
        if (f) parts.append(list->valueAt(row, f->index()).toString());
    }
    return parts.join(QStringLiteral("  "));
}
const QDate kNoDate(1900, 1, 1); // the date picker's "no date"
} // namespace

QWidget* TpCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const TpRowsModel::Column& c = m_model->columns().at(index.column());
    if (c.lookup) {
        auto* cb = new QComboBox(parent);
        cb->setObjectName(QStringLiteral("cb_") + c.field);
        // A clearable column gets an empty first item whose data is null, so choosing it empties
        // the field.
        if (c.clearable) cb->addItem(QString(), QVariant());
        ClientDataSet* list = c.lookup;
        // Each item carries the list's key value as data; a closed list or a list without the key
        // field gives no rows beyond the optional empty one.
        const dataset::Field* key = list->active() ? list->findField(c.key) : nullptr;
        for (int r = 0; key && r < list->recordCount(); ++r)
            cb->addItem(lookupText(list, r, c.show), list->valueAt(r, key->index()));
        // The drop-down list is at least 220 pixels wide, or the cell's width if that is wider.
        cb->view()->setMinimumWidth(std::max(220, option.rect.width()));
        return cb;
    }
    if (c.date) {
        auto* de = new QDateEdit(parent);
        de->setObjectName(QStringLiteral("de_") + c.field);
        de->setCalendarPopup(true);
        // The lowest date allowed is the "no date" value, and the blank special text makes that
        // value show as an empty field.
        de->setMinimumDate(kNoDate);
        de->setSpecialValueText(QStringLiteral(" "));
        // The user's short date, with the century shown so no year is guessed.
        QString fmt = QLocale().dateFormat(QLocale::ShortFormat);
        // A short format with a two-digit year gets four digits, e.g. "dd/MM/yy" becomes
        // "dd/MM/yyyy"; a format that already has "yyyy" is kept.
        if (!fmt.contains(QStringLiteral("yyyy"))) fmt.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        de->setDisplayFormat(fmt);
        // An empty date opens on today and stays empty unless changed; Delete empties it.
        connect(de, &QDateEdit::dateChanged, de, [de] { de->setProperty("tpTouched", true); });
        // The delegate's eventFilter catches Delete in this editor; createEditor is const, so the
        // delegate is cast for the install.
        de->installEventFilter(const_cast<TpCellDelegate*>(this));
        return de;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void TpCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
        // A null value, or one not found in the list, selects the empty item when the column has
        // one and no item otherwise.
        int i = v.isNull() ? -1 : cb->findData(v);
        if (i < 0) i = cb->findData(QVariant());
        cb->setCurrentIndex(i);
    } else if (auto* de = qobject_cast<QDateEdit*>(editor)) {
        // The field may hold a date or a date-time; either way only the date is used.
        const QDate d = v.toDate().isValid() ? v.toDate() : v.toDateTime().date();
        // An empty field opens on today. The touched mark is reset after setDate, because setDate
        // itself fires dateChanged, which sets it.
        de->setDate(d.isValid() ? d : QDate::currentDate());
        de->setProperty("tpWasEmpty", !d.isValid());
        de->setProperty("tpTouched", false);
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void TpCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
        // A combo with no current item writes null.
        model->setData(index, cb->currentIndex() < 0 ? QVariant() : cb->currentData(), Qt::EditRole);
    } else if (auto* de = qobject_cast<QDateEdit*>(editor)) {
        // The date is written as null when it is the "no date" value, or when the field was empty
        // and the user changed nothing. Example: opening an empty cell shows today, leaving it
        // stores null, and changing the day stores the new date.
        const bool empty =
            de->date() == kNoDate || (de->property("tpWasEmpty").toBool() && !de->property("tpTouched").toBool());
        model->setData(index, empty ? QVariant() : QVariant(de->date()), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

bool TpCellDelegate::eventFilter(QObject* o, QEvent* e)
{
    if (auto* de = qobject_cast<QDateEdit*>(o); de && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Delete sets the "no date" value, which setModelData then stores as null; the key is
        // consumed, so the editor does not handle it as well.
        if (key == Qt::Key_Delete) {
            de->setDate(kNoDate);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(o, e);
}

void TpCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TpRowsModel::Column& c = m_model->columns().at(index.column());
    // Cells without a dialog, or a model without a cell hook, are painted the standard way.
    if (!m_model->cell || !m_model->cell(index.row(), c.field).button) {
        QStyledItemDelegate::paint(p, option, index);
        return;
    }
    // The cell opens a dialog: a small "..." mark at its right edge, beside the text.
    const int w = option.fontMetrics.horizontalAdvance(QStringLiteral("...")) + 6;
    QStyleOptionViewItem bg(option);
    initStyleOption(&bg, index);
    bg.text.clear();
    const QWidget* view = option.widget;
    (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &bg, p, view);
    QStyleOptionViewItem text(option);
    text.rect.setRight(option.rect.right() - w);
    QStyledItemDelegate::paint(p, text, index);
    const QRect r(option.rect.right() - w, option.rect.top() + 2, w - 1, option.rect.height() - 4);
    // The painter's pen and brush are saved and restored around the mark, so the view's later
    // painting is not changed.
    p->save();
    p->setPen(option.palette.color(QPalette::Mid));
    p->setBrush(option.palette.button());
    p->drawRect(r);
    p->setPen(option.palette.color(QPalette::ButtonText));
    p->drawText(r, Qt::AlignCenter, QStringLiteral("..."));
    p->restore();
}

namespace {
QTableView* makeGrid(QWidget* parent, const char* name, TpRowsModel* model)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    g->setModel(model);
    g->setItemDelegate(new TpCellDelegate(model, g));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts on a double-click, on the platform's edit key or on any typed key; the pages'
    // key hooks see keys first and may take Enter, F2 and typed keys.
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    g->horizontalHeader()->setStretchLastSection(true);
    // Rows are 1.2 font heights plus 6 pixels high, e.g. a 15-pixel font gives 18 + 6 = 24.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() * 6 / 5 + 6);
    g->verticalHeader()->hide();
    return g;
}

// Hands a widget's key presses to a function first; true: the key was taken.
class KeyHook : public QObject {
public:
    // The hook is a child of the widget it watches, so it is deleted together with that widget.
    KeyHook(QObject* target, std::function<bool(QKeyEvent*)> fn) : QObject(target), m_fn(std::move(fn))
    {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only key presses reach the function; when it answers true the event stops here.
        if (e->type() == QEvent::KeyPress && m_fn(static_cast<QKeyEvent*>(e))) return true;
        return QObject::eventFilter(o, e);
    }

private:
    std::function<bool(QKeyEvent*)> m_fn;
};

bool isEnter(const QKeyEvent* k)
{
    // Alt+Enter does not count as Enter, so it is left to other handlers.
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::AltModifier);
}

// Enter moves to the next column, as the grids of the plan pages do.
void nextColumn(QTableView* g)
{
    // With no current cell nothing moves; hidden columns are skipped, and on the last visible
    // column the cell stays where it is.
    const QModelIndex cur = g->currentIndex();
    if (!cur.isValid()) return;
    for (int c = cur.column() + 1; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c)) {
            g->setCurrentIndex(cur.sibling(cur.row(), c));
            return;
        }
}
} // namespace

// --- fertiliser samples ----------------------------------------------------------------------

TfrmGproverp::TfrmGproverp(TdtmTrialPlan& dtm, QWidget* parent) : QDialog(parent), m_dtm(dtm)
{
    // The dialog edits the plan's fertiliser samples in a grid and, below it, the analyses ordered
    // for the current sample as a check list; its buttons add, delete, choose a sample or choose
    // none.
    setObjectName(QStringLiteral("frmGproverp"));
    const auto t = [](const char* k, const char* d) {
        return tpText("frmGproverp", QLatin1String(k), QString::fromUtf8(d));
    };
    setWindowTitle(t("caption", "Gødningsprøver"));
    ClientDataSet* ds = dtm.cdGproverp();
    QList<TpRowsModel::Column> cols{
        {QStringLiteral("GPROVNR"), t("grGproverp.GPROVNR", "Gødningsprøvenr"), {}},
        {QStringLiteral("LSNNR"), t("grGproverp.LSNBET", "Organisk gødning"),
         [this, ds](int row) {
             // The fertiliser column stores a norm code and shows its name through normName.
             return normName(m_dtm, ds->valueAt(row, ds->fieldByName(QStringLiteral("LSNNR")).index()).toString());
         }},
        {QStringLiteral("LABNR"), t("grGproverp.Laboratorium", "Laboratorium"), [this, ds](int row) {
             const QString lab = ds->valueAt(row, ds->fieldByName(QStringLiteral("LABNR")).index()).toString();
             ClientDataSet* n19 = m_dtm.cdNorm19();
             // Without a lab code, an open norm 19 list and its Labnr field, the cell shows the
             // lab code itself.
             if (lab.isEmpty() || !n19->active() || !n19->findField(QStringLiteral("Labnr"))) return lab;
             const QVariant v = n19->lookup(QStringLiteral("Labnr"), lab, QStringLiteral("LSNBET"));
             return v.isNull() ? lab : v.toString();
         }}};
    // The lookup lists are set after construction: the fertiliser is chosen from norm 04, and the
    // lab from norm 19, where it may be emptied.
    cols[1].lookup = dtm.cdNorm04();
    cols[1].key = QStringLiteral("lsnnr");
    cols[1].show = QStringLiteral("lsnbet");
    cols[2].lookup = dtm.cdNorm19();
    cols[2].key = QStringLiteral("Labnr");
    cols[2].show = QStringLiteral("lsnbet");
    cols[2].clearable = true;
    m_model = new TpRowsModel(ds, cols, this);
    // The sample number is never edited in the grid; every other cell can be edited unless the
    // plan is read-only.
    m_model->cell = [this](int, const QString& field) {
        TpFbCell c;
        c.writable = field != u"GPROVNR" && !m_dtm.readOnlyState();
        return c;
    };
    auto* l = new QVBoxLayout(this);
    grGproverp = makeGrid(this, "grGproverp", m_model);
    linkGridToDataSet(grGproverp, ds);
    grGproverp->setColumnWidth(0, 130);
    grGproverp->setColumnWidth(1, 240);
    l->addWidget(grGproverp, 1);

    auto* analyses = new QHBoxLayout;
    auto* lblSoeg = new QLabel(t("lblSoeg.caption", "Søg analyse"), this);
    lblSoeg->setObjectName(QStringLiteral("lblSoeg"));
    edSoeg = new QLineEdit(this);
    edSoeg->setObjectName(QStringLiteral("edSoeg"));
    lblSoeg->setBuddy(edSoeg);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(t("lblAnalyser.caption", "Analyser af prøven"), this));
    left->addWidget(lblSoeg);
    left->addWidget(edSoeg);
    left->addStretch(1);
    analyses->addLayout(left);
    clbAnalyser = new QListWidget(this);
    clbAnalyser->setObjectName(QStringLiteral("clbAnalyser"));
    analyses->addWidget(clbAnalyser, 1);
    l->addLayout(analyses, 1);
    // The dialog's eventFilter gives the search box's Up and Down keys to the analysis list.
    edSoeg->installEventFilter(this);
    connect(edSoeg, &QLineEdit::textChanged, this, [this](const QString& s) { search(s); });
    // Checking or unchecking an analysis clears the search; setCheckState while the list is built
    // also fires itemChanged, which m_building keeps out.
    connect(clbAnalyser, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (!m_building) edSoeg->clear();
    });

    auto* buttons = new QHBoxLayout;
    // Each button is given as its object name, its Danish default caption and its action; the
    // caption key is the name followed by ".caption".
    const std::pair<const char*, std::pair<const char*, std::function<void()>>> list[] = {
        {"btnAdd", {"Tilføj gødningsprøve", [this] { addGproverp(); }}},
        {"btnDelete", {"Slet gødningsprøve", [this] { deleteGproverp(); }}},
        {"btnChoose", {"Vælg prøve", [this] { choose(false); }}},
        {"btnNone", {"Ingen prøve", [this] { choose(true); }}},
        {"btnClose", {"Luk", [this] { closeKeep(); }}}};
    for (const auto& [name, spec] : list) {
        auto* b = new QPushButton(t((QByteArray(name) + ".caption").constData(), spec.first), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        // Each action runs guarded, so a failed save or server call does not leave the button's
        // click handler by an exception.
        connect(b, &QPushButton::clicked, this, [fn = spec.second] { runGuarded(fn); });
        buttons->addWidget(b);
    }
    l->addLayout(buttons);
    setTabOrder(grGproverp, edSoeg);
    setTabOrder(edSoeg, clbAnalyser);

    // The analyses of the sample left are saved before another sample becomes current.
    m_dtm.OnGproverpBeforeScroll = [this] {
        // While the dialog moves the dataset itself, m_building turns the hook off. A refused save
        // throws EAbort, which is how the hook stops the scroll.
        if (m_building) return;
        if (!saveChecklist() || !dtmCommon->updateDataset(m_dtm.cdGproverp())) throw EAbort();
    };
    // A new current sample gets its own check list, except while the dialog itself is moving the
    // dataset.
    connect(ds, &ClientDataSet::currentChanged, this, [this](int) {
        if (!m_building) runGuarded([this] { buildChecklist(); });
    });
    buildChecklist();
    resize(720, 480);
}

TfrmGproverp::~TfrmGproverp()
{
    // The hook holds this dialog's pointer, so it is emptied before the dialog goes.
    m_dtm.OnGproverpBeforeScroll = nullptr;
}

void TfrmGproverp::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    grGproverp->setFocus();
}

void TfrmGproverp::buildChecklist()
{
    m_building = true;
    // The scope guard clears m_building on every exit, including the early return and any
    // exception.
    const auto done = qScopeGuard([this] { m_building = false; });
    clbAnalyser->clear();
    ClientDataSet* g = m_dtm.cdGproverp();
    const bool sample = g->active() && !g->isEmpty();
    // The list can be used only when there is a sample and the plan is not read-only.
    clbAnalyser->setEnabled(sample && !m_dtm.readOnlyState());
    if (!sample) return;
    ClientDataSet* a = m_dtm.cdGproverap();
    a->close();
    // The ordered analyses are read by closing and opening their dataset, so the codes come fresh
    // for the current sample; the set is used only to check items.
    a->open();
    QSet<QString> ordered;
    const dataset::Field* code = a->findField(QStringLiteral("LSNNR"));
    for (int r = 0; code && r < a->recordCount(); ++r)
        ordered.insert(a->valueAt(r, code->index()).toString());
    a->close();
    // The analyses of norm 07 that a fertiliser sample may have, by name.
    ClientDataSet* n7 = m_dtm.cdNorm07();
    QList<std::pair<QString, QString>> offered;
    const dataset::Field* gana = n7->active() ? n7->findField(QStringLiteral("gana")) : nullptr;
    const dataset::Field* nr = n7->active() ? n7->findField(QStringLiteral("lsnnr")) : nullptr;
    const dataset::Field* name = n7->active() ? n7->findField(QStringLiteral("lsnnavn")) : nullptr;
    for (int r = 0; gana && nr && name && r < n7->recordCount(); ++r)
        if (n7->valueAt(r, gana->index()).toString() == u"J")
            offered.append({n7->valueAt(r, name->index()).toString(), n7->valueAt(r, nr->index()).toString()});
    // Offered analyses are norm 07 rows whose gana is "J", sorted by name in the user's locale;
    // the stable sort keeps rows with equal names in norm order.
    std::stable_sort(offered.begin(), offered.end(),
                     [](const auto& x, const auto& y) { return x.first.localeAwareCompare(y.first) < 0; });
    for (const auto& [caption, lsnnr] : offered) {
        auto* item = new QListWidgetItem(caption, clbAnalyser);
        item->setData(Qt::UserRole, lsnnr);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(ordered.contains(lsnnr) ? Qt::Checked : Qt::Unchecked);
    }
}

bool TfrmGproverp::saveChecklist()
{
    ClientDataSet* g = m_dtm.cdGproverp();
    // With no sample, no list, or a read-only plan there is nothing to save, and the answer is
    // success.
    if (!g->active() || g->isEmpty() || clbAnalyser->count() == 0 || m_dtm.readOnlyState()) return true;
    ClientDataSet* a = m_dtm.cdGproverap();
    a->close();
    a->open();
    // The stored rows are made to match the check list. Example: checked A and B with A missing
    // from the stored rows appends A; an unchecked C that is stored is deleted. Stored codes that
    // are not in the list are left alone.
    for (int i = 0; i < clbAnalyser->count(); ++i) {
        const QListWidgetItem* item = clbAnalyser->item(i);
        const QString lsnnr = item->data(Qt::UserRole).toString();
        // locate also makes the found row current, which is the row deleteRecord then removes.
        const bool present = a->locate(QStringLiteral("LSNNR"), lsnnr);
        if (item->checkState() == Qt::Checked && !present) {
            a->append();
            a->fieldByName(QStringLiteral("LSNNR")).setAsString(lsnnr);
            a->post();
        } else if (item->checkState() != Qt::Checked && present) {
            a->deleteRecord();
        }
    }
    // A refused save keeps the rows and the dialog; the reconcile has said why.
    if (!dtmCommon->updateDataset(a)) return false;
    a->close();
    return true;
}

void TfrmGproverp::search(const QString& text)
{
    // A search text that sorts no later than a single space, such as an empty text or one space,
    // moves nothing.
    if (text.compare(QStringLiteral(" ")) <= 0) return;
    for (int i = 0; i < clbAnalyser->count(); ++i)
        if (clbAnalyser->item(i)->text().left(int(text.size())).compare(text, Qt::CaseInsensitive) == 0) {
            clbAnalyser->setCurrentRow(i);
            return;
        }
}

bool TfrmGproverp::eventFilter(QObject* o, QEvent* e)
{
    if (o == edSoeg && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Up and Down move the focus to the list and step its current row; at either end the row
        // stays, and the key is consumed in both cases.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            clbAnalyser->setFocus();
            const int row = clbAnalyser->currentRow();
            const int next = key == Qt::Key_Up ? row - 1 : row + 1;
            if (next >= 0 && next < clbAnalyser->count()) clbAnalyser->setCurrentRow(next);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmGproverp::addGproverp()
{
    // The open analyses and samples are saved first; if either save is refused, no sample is
    // added.
    if (!saveChecklist() || !dtmCommon->updateDataset(m_dtm.cdGproverp())) return;
    // The server adds the sample for the plan and the fertiliser code the dialog was opened for.
    m_dtm.shConTrialPlan()->call(QStringLiteral("addGproverp"), {planId(m_dtm), orglsnnr});
    // The refresh and the move to the last row run with m_building set, so neither the scroll hook
    // nor currentChanged saves or rebuilds midway; the list is built once afterwards for the new
    // last sample.
    m_building = true;
    {
        const auto done = qScopeGuard([this] { m_building = false; });
        m_dtm.cdGproverp()->refresh();
        m_dtm.cdGproverp()->last();
    }
    buildChecklist();
}

void TfrmGproverp::deleteGproverp()
{
    ClientDataSet* ds = m_dtm.cdGproverp();
    if (ds->isEmpty()) return;
    // Confirmation goes through the shared, replaceable question of the treatments page.
    if (!TframeForsbehp::confirm()(
            tpText("frmGproverp", QStringLiteral("string.askDeleteProve"), QStringLiteral("Slet gødningsprøve"))))
        return;
    // The delete and its save run with m_building set, so the scroll that follows the delete does
    // not try to save the deleted sample's analyses.
    m_building = true;
    {
        const auto done = qScopeGuard([this] { m_building = false; });
        ds->deleteRecord();
        dtmCommon->updateDataset(ds);
    }
    buildChecklist();
}

void TfrmGproverp::choose(bool none)
{
    ClientDataSet* ds = m_dtm.cdGproverp();
    // "No sample" accepts with number 0 and saves nothing.
    if (none) {
        gprovnr = 0;
    } else {
        if (!saveChecklist() || !dtmCommon->updateDataset(ds)) return;
        // A chosen sample is saved first; with no rows the chosen number is 0.
        gprovnr = ds->isEmpty() ? 0 : ds->fieldByName(QStringLiteral("GPROVNR")).asInteger();
    }
    accept();
}

void TfrmGproverp::closeKeep()
{
    ClientDataSet* ds = m_dtm.cdGproverp();
    if (!saveChecklist() || !dtmCommon->updateDataset(ds)) return;
    // Closing saves like choosing and sets the number, but the dialog is rejected, and the pages
    // store a number only after an accepted dialog.
    gprovnr = ds->isEmpty() ? 0 : ds->fieldByName(QStringLiteral("GPROVNR")).asInteger();
    reject();
}

// --- basic treatments ------------------------------------------------------------------------

std::function<int(TfrmGproverp&)>& TframeGrundbehp::execDialog()
{
    // Replaceable like the picker hook; the page shows its samples dialog only through this
    // function.
    static std::function<int(TfrmGproverp&)> fn = [](TfrmGproverp& d) { return d.exec(); };
    return fn;
}

QString TframeGrundbehp::text(const QString& key, const QString& def) const
{
    return tpText("frGrundbehp", key, def);
}

// m_norms gives the product picker its norm lists from the same data module.
TframeGrundbehp::TframeGrundbehp(TdtmTrialPlan& dtm, QWidget* parent) : TTpPageFrame(parent), m_dtm(dtm), m_norms(dtm)
{
    setObjectName(QStringLiteral("frGrundbehp"));
    ClientDataSet* ds = dtm.cdGrundbehp();
    auto value = [ds](int row, const char* f) { return ds->valueAt(row, ds->fieldByName(QLatin1String(f)).index()); };
    QList<TpRowsModel::Column> cols{
        {QStringLiteral("LSNNR"), QString(),
         [this, value](int row) { return normName(m_dtm, value(row, "LSNNR").toString()); }},
        {QStringLiteral("MGD"), QString(), {}},
        {QStringLiteral("OMFANG"), QString(),
         [this, value](int row) {
             const QString o = value(row, "OMFANG").toString();
             ClientDataSet* n35 = m_dtm.cdNorm35();
             // Without a code or an open norm 35 list the scope is shown as its code.
             if (o.isEmpty() || !n35->active()) return o;
             const QVariant v = n35->lookup(QStringLiteral("lsnnr"), o, QStringLiteral("lsnbet"));
             return v.isNull() ? o : v.toString();
         }},
        {QStringLiteral("GPROVNR"), QString(), {}}};
    // The product list follows the row: the data module filters it to the row's norm group.
    cols[0].lookup = dtm.cdNorm03_06_grundbehp();
    cols[0].key = QStringLiteral("lsnnr");
    cols[0].show = QStringLiteral("lsnnavn");
    cols[0].clearable = true;
    cols[2].lookup = dtm.cdNorm35();
    cols[2].key = QStringLiteral("lsnnr");
    cols[2].show = QStringLiteral("lsnbet");
    m_model = new TpRowsModel(ds, cols, this);
    // The sample number is chosen in the samples dialog, and only for an organic fertiliser.
    m_model->cell = [value, this](int row, const QString& field) {
        TpFbCell c;
        const bool live = !m_dtm.readOnlyState();
        c.writable = live && field != u"GPROVNR";
        // The "..." mark, and so the dialog, appears only while the plan can be edited and the
        // row's product takes a sample.
        if (field == u"GPROVNR") c.button = live && TdtmTrialPlan::isGproveLsnnr(value(row, "LSNNR").toString());
        return c;
    };
    auto* l = new QVBoxLayout(this);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("lblHeader"));
    m_header->setWordWrap(true);
    l->addWidget(m_header);
    grGrundbehp = makeGrid(this, "grGrundbehp", m_model);
    grGrundbehp->setSelectionMode(QAbstractItemView::ExtendedSelection);
    linkGridToDataSet(grGrundbehp, ds);
    // A double-click opens the dialog only on the sample column; chooseSample itself checks the
    // product and the plan's state.
    connect(grGrundbehp, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.column() == 3) runGuarded([this] { chooseSample(); });
    });
    new KeyHook(grGrundbehp, [this](QKeyEvent* k) {
        // Enter is taken only while the grid itself has focus, so an open cell editor still
        // receives its own Enter.
        if (QApplication::focusWidget() != grGrundbehp || !isEnter(k)) return false;
        const QModelIndex cur = grGrundbehp->currentIndex();
        // On a sample cell with a mark Enter opens the dialog; anywhere else it moves to the next
        // visible column.
        if (cur.column() == 3 && m_model->cell(cur.row(), QStringLiteral("GPROVNR")).button)
            runGuarded([this] { chooseSample(); });
        else
            nextColumn(grGrundbehp);
        return true;
    });
    l->addWidget(grGrundbehp, 1);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popGrundbehp"));
    // Actions the main window does not provide are left out of the menu.
    for (const char* a : {"acAdd", "acDelete", "acCopy", "acPaste", "acSelectAll"})
        if (QAction* x = tpAction(a)) m_popup->addAction(x);
}

void TframeGrundbehp::initFrame(bool forceRefresh)
{
    // The dataset is opened again when the plan has changed, when the main window reports a
    // change, when it is closed, or when a refresh is asked for; it is opened only while a plan is
    // current.
    const bool planChanged = m_lastPlanid != m_dtm.planid_id();
    m_lastPlanid = m_dtm.planid_id();
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    if (planChanged || (frmTpMain && frmTpMain->planidChanged) || !ds->active() || forceRefresh) {
        ds->close();
        if (m_dtm.hasCurrentPlan()) ds->open();
    }
    // Header and titles are set on each call, so they follow a change of language.
    m_header->setText(text(QStringLiteral("lblHeader.caption"),
                           QStringLiteral("Angiv de grundbehandlinger som ønskes udført i alle enkeltforsøg")));
    const char* titles[][2] = {{"grGrundbehp.Middel", "Middel"},
                               {"grGrundbehp.MGD", "Mængde/ha"},
                               {"grGrundbehp.Omfang", "Omfang"},
                               {"grGrundbehp.GPROVNR", "Gødningsprøve"}};
    for (int i = 0; i < 4; ++i)
        m_model->setTitle(i, text(QLatin1String(titles[i][0]), QString::fromUtf8(titles[i][1])));
    grGrundbehp->setColumnWidth(0, 320);
    grGrundbehp->setColumnWidth(1, 110);
    grGrundbehp->setColumnWidth(2, 200);
    enableDisableActions();
    if (frmTpMain) frmTpMain->SetEditMenu(m_popup);
}

void TframeGrundbehp::enableDisableActions()
{
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    const bool rows = ds->active() && !ds->isEmpty();
    // Adding needs an open dataset; deleting, copying and selecting all need rows; pasting needs
    // copied ids. The other treatment actions are off on this page.
    setTpAction("acAdd", ds->active(),
                text(QStringLiteral("string.editAdd"), QStringLiteral("Tilføj grundbehandling")));
    setTpAction("acDelete", rows, text(QStringLiteral("string.editDelete"), QStringLiteral("Slet grundbehandlinger")));
    setTpAction("acCopy", rows, text(QStringLiteral("string.editCopy"), QStringLiteral("Kopier grundbehandlinger")));
    setTpAction("acPaste", !copyGrundbehpIds.isEmpty(),
                text(QStringLiteral("string.editPaste"), QStringLiteral("Indsæt grundbehandlinger")));
    setTpAction("acSelectAll", rows);
    for (const char* a : {"acCut", "acPasteButtom", "acFilter", "acRemFilter", "acAcceptPlan", "acForlaengPlan"})
        setTpAction(a, false);
    // For a read-only plan the main window's lock function runs after the settings above.
    if (m_dtm.readOnlyState() && frmTpMain) frmTpMain->tvkNrLockActions();
}

bool TframeGrundbehp::validateFrame()
{
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    // A closed dataset has nothing to save and always passes.
    if (!ds->active()) return true;
    bool ok = false;
    try {
        // checkBrowseMode first posts an edit still open, so updateDataset sends it as well; the
        // rows are read again only when the save succeeds.
        ds->checkBrowseMode();
        ok = dtmCommon->updateDataset(ds);
        if (ok) ds->refresh();
    } catch (const std::exception& e) {
        QMessageBox::critical(this, QApplication::applicationName(), QString::fromUtf8(e.what()));
        return false;
    }
    return ok;
}

bool TframeGrundbehp::runCommand(const QString& a)
{
    if (a == u"acAdd")
        addFrame();
    else if (a == u"acDelete")
        deleteFrame();
    else if (a == u"acCopy")
        copyFrame();
    else if (a == u"acPaste")
        pasteFrame();
    else if (a == u"acSelectAll")
        grGrundbehp->selectAll();
    else
        return false;
    return true;
}

// The picker opens without blocking, and each product chosen in it comes back through
// addToBehandling.
void TframeGrundbehp::addFrame()
{
    TpPickerRequest r;
    r.owner = this;
    r.opener = this;
    r.norms = &m_norms;
    r.normType = TNormType::no03_06;
    r.caption = text(QStringLiteral("string.addGrundbehCaption"), QStringLiteral("Tilføj grundbehandlinger"));
    tpProductPicker()(r);
}

void TframeGrundbehp::addToBehandling(const QString& lsnnr)
{
    // The scroll handler is taken off while the row is appended and posted, so the append's own
    // moves do not run it; it is put back on every exit, including a throw.
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    auto scroll = std::move(ds->afterScroll);
    ds->afterScroll = nullptr;
    try {
        ds->append();
        ds->fieldByName(QStringLiteral("LSNNR")).setAsString(lsnnr);
        ds->post();
    } catch (...) {
        ds->afterScroll = std::move(scroll);
        throw;
    }
    ds->afterScroll = std::move(scroll);
    // The product list follows the new row's norm group, as after a scroll.
    if (ds->afterScroll) ds->afterScroll(*ds);
    enableDisableActions();
}

void TframeGrundbehp::copyFrame()
{
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    copyGrundbehpIds.clear();
    QList<int> ids;
    const QModelIndexList rows = grGrundbehp->selectionModel()->selectedRows();
    // With several rows selected, all their ids are copied and the selection is cleared; otherwise
    // the current row's id is taken, and an empty dataset copies nothing.
    if (rows.size() > 1) {
        for (const QModelIndex& i : rows)
            ids.append(ds->valueAt(i.row(), ds->fieldByName(QStringLiteral("id")).index()).toInt());
        grGrundbehp->clearSelection();
    } else if (ds->active() && !ds->isEmpty()) {
        ids.append(ds->fieldByName(QStringLiteral("id")).asInteger());
    }
    // A non-empty copy list is what enables the paste action.
    copyGrundbehpIds = tpCopyList(ids);
    enableDisableActions();
}

void TframeGrundbehp::pasteFrame()
{
    if (copyGrundbehpIds.isEmpty()) return;
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    // Unsaved edits are sent first; a refused save stops the paste.
    if (!dtmCommon->updateDataset(ds)) return;
    QVariantList args{planId(m_dtm), copyGrundbehpIds};
    // The server pastes the copied basic treatments into the plan, and the rows are then read
    // again.
    m_dtm.shConTrialPlan()->invoke(QStringLiteral("pasteGrundbehp"), args);
    ds->refresh();
    enableDisableActions();
}

void TframeGrundbehp::deleteFrame()
{
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    if (ds->active() && !ds->isEmpty() &&
        TframeForsbehp::confirm()(
            text(QStringLiteral("string.askDelete"), QStringLiteral("Slet grundbehandling(er) ?.")))) {
        QList<int> rows;
        // The selected rows are deleted; with none selected the current row is (record 1 is row
        // 0).
        for (const QModelIndex& i : grGrundbehp->selectionModel()->selectedRows())
            rows.append(i.row());
        if (rows.isEmpty()) rows.append(ds->recNo() - 1);
        // Rows are deleted from the highest down, so the lower numbers still point at the same
        // records. Example: rows 1 and 3 delete record 4 and then record 2.
        std::sort(rows.begin(), rows.end(), std::greater<>());
        for (int r : rows) {
            ds->setRecNo(r + 1);
            ds->deleteRecord();
        }
        grGrundbehp->clearSelection();
        // The rows are read again only when the deletes are saved.
        if (dtmCommon->updateDataset(ds)) ds->refresh();
    }
    enableDisableActions();
}

void TframeGrundbehp::chooseSample()
{
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    // Only for an editable plan with rows, and only when the row's product takes a sample.
    if (ds->isEmpty() || m_dtm.readOnlyState()) return;
    const QString lsnnr = ds->fieldByName(QStringLiteral("LSNNR")).asString();
    if (!TdtmTrialPlan::isGproveLsnnr(lsnnr)) return;
    // The samples list is open only while the dialog lives and is closed on every exit, including
    // an exception.
    m_dtm.cdGproverp()->open();
    try {
        TfrmGproverp dlg(m_dtm, this);
        dlg.orglsnnr = lsnnr;
        // Only an accepted dialog changes the row; the change stays in the change log until the
        // next save.
        if (execDialog()(dlg) == QDialog::Accepted) {
            ds->edit();
            ds->fieldByName(QStringLiteral("GPROVNR")).setValue(dlg.gprovnr); // "Ingen prøve" stores 0 here
            ds->post();
        }
    } catch (...) {
        m_dtm.cdGproverp()->close();
        throw;
    }
    m_dtm.cdGproverp()->close();
}

// --- trial treatments ------------------------------------------------------------------------

std::function<bool(const QString&)>& TframeForsbehp::confirm()
{
    // Replaceable: every delete question of these pages goes through it, and only Yes counts as
    // consent.
    static std::function<bool(const QString&)> fn = [](const QString& q) {
        return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(), q) ==
               QMessageBox::Yes;
    };
    return fn;
}

std::function<int(QDialog&)>& TframeForsbehp::execDialog()
{
    // The same kind of replaceable hook for the dialogs of the treatments page.
    static std::function<int(QDialog&)> fn = [](QDialog& d) { return d.exec(); };
    return fn;
}

QString TframeForsbehp::text(const QString& key, const QString& def) const
{
    return tpText("frForsbehp", key, def);
}

namespace {
// Grid columns: field, title key, Danish title.
const char* const kFbColumns[][3] = {{"Lednavn", "Led", "Led"},
                                     {"ledAttr", "Attribut", "Attribut"},
                                     {"BEH_NR", "BehNr", "Beh. nr"},
                                     {"STADIUM1", "FraSt", "Fra st"},
                                     {"STADIUM2", "TilSt", "Til st"},
                                     {"DATO1", "AnbfDato", "Anbf. dato"},
                                     {"behTid", "TidOpslag", "Tid opslag"},
                                     {"supbeh", "AltTid", "Alt. tid"},
                                     {"forsdosp_lsnnavn", "Navn", "Navn"},
                                     {"forsdosp_mgd", "PrHa", "Pr. ha"},
                                     {"forsdosp_enhed", "Enhed", "Enhed"},
                                     {"sekmidp_lsnnavn", "SekNavn", "Navn"},
                                     {"sekmidp_mgd", "SekPrHa", "Pr. ha"},
                                     {"sekmidp_enhed", "SekEnhed", "Enhed"},
                                     {"sekmidp_gprovnr", "ProeveNr", "Prøve nr."}};
} // namespace

TframeForsbehp::TframeForsbehp(TdtmTrialPlan& dtm, QWidget* parent) : TTpPageFrame(parent), m_dtm(dtm), m_norms(dtm)
{
    setObjectName(QStringLiteral("frForsbehp"));
    ClientDataSet* ds = dtm.cdFb();
    // A field the current query lacks reads as null here, so a column function never fails on a
    // missing field.
    auto value = [ds](int row, const char* f) {
        const dataset::Field* fl = ds->findField(QLatin1String(f));
        return fl ? ds->valueAt(row, fl->index()) : QVariant();
    };
    QList<TpRowsModel::Column> cols;
    for (const auto& c : kFbColumns)
        cols.append({QLatin1String(c[0]), QString::fromUtf8(c[2]), {}});
    // The level's name by its factor (1, A, I, a), its attributes as texts, and the products' names and
    // units from the plan's norm copies, so a product just chosen shows before the rows are read again.
    cols[0].display = [value](int row) {
        const QVariant lednr = value(row, "LEDNR");
        // A row without a level number shows no level name.
        return lednr.isNull() ? QString() : TdtmCommon::getLednavnFaktor(value(row, "FAKNR").toInt(), lednr.toInt());
    };
    cols[1].display = [this, value](int row) {
        return m_dtm.ledAttr(value(row, "AFPRSTAT").toString(), value(row, "OPTMARK").toString(),
                             value(row, "AfgrNr").toString(), value(row, "EAfgrNr").toString());
    };
    // Builds a column's display function for one code field. An empty code shows nothing. A
    // product not found in the norm copies shows nothing in the unit and specification columns,
    // while the main product's name column shows the name the lookup answered with.
    const auto product = [this, value](const char* codeField, bool unit, bool showMissing) {
        return [this, value, codeField, unit, showMissing](int row) {
            const QString code = value(row, codeField).toString();
            if (code.isEmpty()) return QString();
            const TdtmTrialPlan::ProductText t = m_dtm.productText(code);
            if (!t.found) return unit || !showMissing ? QString() : t.name;
            return unit ? t.unit : t.name;
        };
    };
    cols[8].display = product("forsdosp_lsnnr", false, true);
    cols[10].display = product("forsdosp_lsnnr", true, true);
    cols[11].display = product("sekmidp_lsnnr", false, false);
    cols[13].display = product("sekmidp_lsnnr", true, false);
    // Both stage columns choose from norm 08 and show the stage with its text, and either may be
    // emptied.
    for (int i : {3, 4}) { // stages of the plan crop's scale
        cols[i].lookup = dtm.cdNorm08();
        cols[i].key = QStringLiteral("stadium");
        cols[i].show = QStringLiteral("stadium;lsnbet");
        cols[i].clearable = true;
    }
    cols[5].date = true;
    cols[6].lookup = dtm.cdNorm13();
    cols[6].key = QStringLiteral("lsnnr");
    cols[6].show = QStringLiteral("lsnbet");
    // The treatment-time column writes the code into behtidnr, while the cell shows that code's
    // text.
    cols[6].writeField = QStringLiteral("behtidnr");
    // Shown from the code, so a new choice shows before the rows are read again.
    cols[6].display = [this, value](int row) {
        const QString code = value(row, "behtidnr").toString();
        ClientDataSet* n13 = m_dtm.cdNorm13();
        // Without a code or an open norm 13 list the column shows the behTid text stored in the
        // row.
        if (code.isEmpty() || !n13->active()) return value(row, "behTid").toString();
        const QVariant v = n13->lookup(QStringLiteral("lsnnr"), code, QStringLiteral("lsnbet"));
        return v.isNull() ? code : v.toString();
    };
    cols[6].clearable = true;
    m_model = new TpRowsModel(ds, cols, this);
    // The cell rules come from the row's ids and its "is first" flags; a null flag counts as
    // first. tpFbCell decides with the plan's read-only state.
    m_model->cell = [this, ds](int row, const QString& field) {
        TpFbRow r;
        auto iv = [ds, row](const char* f) {
            const dataset::Field* fl = ds->findField(QLatin1String(f));
            return fl ? ds->valueAt(row, fl->index()) : QVariant();
        };
        r.ledtxtp_id = iv("ledtxtp_id").toInt();
        r.forsbehp_id = iv("forsbehp_id").toInt();
        r.forsdosp_id = iv("forsdosp_id").toInt();
        r.sekmidp_id = iv("sekmidp_id").toInt();
        r.firstTime = iv("isFirstforsbehP_id").isNull() || iv("isFirstforsbehP_id").toInt() != 0;
        r.firstDose = iv("isFirstforsdosP_id").isNull() || iv("isFirstforsdosP_id").toInt() != 0;
        r.firstSpec = iv("isFirstsekmidP_id").isNull() || iv("isFirstsekmidP_id").toInt() != 0;
        r.sekmidpLsnnr = iv("sekmidp_lsnnr").toString();
        TpFbCell c = tpFbCell(field, r, planReadOnly());
        // Names are chosen in the picker, not typed.
        if (field.endsWith(u"_lsnnavn") || field == u"sekmidp_gprovnr") c.writable = false;
        return c;
    };
    auto* l = new QVBoxLayout(this);
    tbcFaktor = new QTabBar(this);
    tbcFaktor->setObjectName(QStringLiteral("tbcFaktor"));
    l->addWidget(tbcFaktor);
    grFb = makeGrid(this, "grFb", m_model);
    linkGridToDataSet(grFb, ds);
    l->addWidget(grFb, 1);
    // One width for each of the fifteen columns, in the order of kFbColumns.
    const int widths[] = {40, 90, 60, 60, 60, 100, 110, 110, 200, 70, 60, 200, 70, 60, 80};
    for (int i = 0; i < 15; ++i)
        grFb->setColumnWidth(i, widths[i]);
    // A new factor tab opens that factor's rows; openFactor may put the tab back when the save
    // before it is refused.
    connect(tbcFaktor, &QTabBar::currentChanged, this, [this](int i) { runGuarded([this, i] { openFactor(i); }); });
    connect(grFb->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // Moving to another row saves pending changes; moving between columns of the same
                // row does not.
                if (now.row() != before.row() && m_dtm.cdFb()->changeCount() > 0)
                    runGuarded([this] { dtmCommon->updateDataset(m_dtm.cdFb()); });
                setActionEnabledDisabled();
            });
    connect(grFb, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { cellButton(i); });
    // Enter or F2 on a dialog cell opens it; a key typed in the text or sample cell too.
    new KeyHook(grFb, [this](QKeyEvent* k) {
        if (QApplication::focusWidget() != grFb) return false; // an open editor takes its keys
        const QModelIndex cur = grFb->currentIndex();
        if (!cur.isValid() || !m_dtm.cdFb()->active()) return false;
        const QString f = m_model->columns().at(cur.column()).field;
        const bool button = m_model->cell(cur.row(), f).button;
        // Enter or F2 on a dialog cell opens its dialog. Elsewhere Enter moves one column on, and
        // F2 is left to the grid's own editing.
        if (isEnter(k) || k->key() == Qt::Key_F2) {
            if (button)
                cellButton(cur);
            else if (isEnter(k))
                nextColumn(grFb);
            else
                return false;
            return true;
        }
        const QString typed = k->text();
        // A printable key typed on the dialog cell of the alternative time or of the sample number
        // opens that dialog, and the key is handed to it; keys held with Ctrl or Alt are left to
        // shortcuts.
        if (button && (f == u"supbeh" || f == u"sekmidp_gprovnr") && !typed.isEmpty() && typed.at(0).isPrint() &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            cellButton(cur, typed.at(0));
            return true;
        }
        return false;
    });
    buildAttributPanel();
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popFb"));
    // A null entry stands for a separator in the menu.
    for (const char* a : std::initializer_list<const char*>{
             "acAdd", "acDelete", nullptr, "acCopy", "acCut", "acPaste", "acPasteButtom", nullptr, "acAddForsdos",
             "acDeleteForsdos", "acAddSekmid", "acDeleteSekmid", nullptr, "acEditFakbet", "acSortImport"}) {
        if (!a)
            m_popup->addSeparator();
        else if (QAction* x = tpAction(a))
            m_popup->addAction(x);
    }
}

TframeForsbehp::~TframeForsbehp()
{
    // The application's focus signal outlives this part of the page: it must not call back into it
    // while the page's widgets go.
    disconnect(m_leavePanel);
}

void TframeForsbehp::buildAttributPanel()
{
    // The panel is a raised child of the page that floats over the grid and stays hidden until
    // showAttributPanel places it under a cell.
    pnlAttribut = new QFrame(this);
    pnlAttribut->setObjectName(QStringLiteral("pnlAttribut"));
    pnlAttribut->setFrameShape(QFrame::StyledPanel);
    pnlAttribut->setFrameShadow(QFrame::Raised);
    pnlAttribut->setAutoFillBackground(true);
    auto* l = new QVBoxLayout(pnlAttribut);
    auto* top = new QFormLayout;
    auto combo = [this](const char* name) {
        auto* c = new TwwDBLookupCombo(pnlAttribut);
        c->setObjectName(QLatin1String(name));
        c->setMinimumContentsLength(24);
        // Delete or Backspace empties the attribute.
        new KeyHook(c, [this, c](QKeyEvent* k) {
            if (k->key() != Qt::Key_Delete && k->key() != Qt::Key_Backspace) return false;
            runGuarded([this, c] {
                ClientDataSet* fb = m_dtm.cdFb();
                if (!fb->active() || fb->isEmpty()) return;
                // Edit mode is entered only from browsing, so an edit already open goes on; the
                // combo then shows the emptied field.
                if (fb->state() == dataset::DataSetState::Browse) fb->edit();
                fb->fieldByName(c->dataField()).clear();
                c->refreshFromField();
            });
            return true;
        });
        return c;
    };
    auto label = [this](const char* name) {
        auto* x = new QLabel(pnlAttribut);
        x->setObjectName(QLatin1String(name));
        return x;
    };
    cbAfprstat = combo("cbAfprstat");
    cbOptmark = combo("cbOptmark");
    top->addRow(label("lblAfprstat"), cbAfprstat);
    top->addRow(label("lblOptmark"), cbOptmark);
    l->addLayout(top);
    pnlAfgr = new QWidget(pnlAttribut);
    pnlAfgr->setObjectName(QStringLiteral("pnlAfgr"));
    auto* crop = new QFormLayout(pnlAfgr);
    crop->setContentsMargins(0, 0, 0, 0);
    cbAfgrnr = combo("cbAfgrnr");
    cbEafgrnr = combo("cbEafgrnr");
    crop->addRow(label("lblAfgrnr"), cbAfgrnr);
    crop->addRow(label("lblEafgrnr"), cbEafgrnr);
    l->addWidget(pnlAfgr);
    btnAttrOk = new QPushButton(pnlAttribut);
    btnAttrOk->setObjectName(QStringLiteral("btnAttrOk"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnAttrOk);
    l->addLayout(row);
    connect(btnAttrOk, &QPushButton::clicked, this, [this] { runGuarded([this] { hideAttributPanel(); }); });
    // Leaving the panel closes it; a combo's drop-down list is a window of its own, but inside.
    m_leavePanel = connect(qApp, &QApplication::focusChanged, pnlAttribut, [this](QWidget*, QWidget* now) {
        // A null focus, as when the application loses focus, or a hidden panel leaves the panel as
        // it is.
        if (!pnlAttribut->isVisible() || !now) return;
        // The panel closes only when the new focus widget has no ancestor that is the panel.
        for (QWidget* w = now; w; w = w->parentWidget())
            if (w == pnlAttribut) return;
        runGuarded([this] { hideAttributPanel(); });
    });
    pnlAttribut->hide();
}

void TframeForsbehp::showAttributPanel()
{
    // The rows are saved before the panel opens.
    if (!validateFrame()) return; // a refused save cancels the panel without more
    ClientDataSet* fb = m_dtm.cdFb();
    if (!fb->active() || fb->isEmpty()) return;
    const int row = fb->recNo() - 1;
    // The panel opens only when the cell rules give the attribute cell a dialog.
    if (!m_model->cell(row, QStringLiteral("ledAttr")).button) return;
    const auto t = [this](const char* k, const char* d) { return text(QLatin1String(k), QString::fromUtf8(d)); };
    pnlAttribut->findChild<QLabel*>(QStringLiteral("lblAfprstat"))
        ->setText(t("lblAfprstat.caption", "Afprøvningstype"));
    pnlAttribut->findChild<QLabel*>(QStringLiteral("lblOptmark"))->setText(t("lblOptmark.caption", "Optimal N status"));
    pnlAttribut->findChild<QLabel*>(QStringLiteral("lblAfgrnr"))->setText(t("lblAfgrnr.caption", "Afgrøde"));
    pnlAttribut->findChild<QLabel*>(QStringLiteral("lblEafgrnr"))->setText(t("lblEafgrnr.caption", "Efterafgrøde"));
    btnAttrOk->setText(t("btnAttrOk.caption", "OK"));
    // Binds a combo to a lookup list and to one field of the current row, then shows that field's
    // value.
    auto bind = [fb](TwwDBLookupCombo* c, const char* field, ClientDataSet* list, const QString& key,
                     const QString& show) {
        c->setLookupTable(list);
        c->setLookupField(key);
        c->setSelected({show + QStringLiteral("\t30\t\tF")});
        c->setDataSource(fb);
        c->setDataField(QLatin1String(field));
        c->refreshFromField();
    };
    bind(cbAfprstat, "AFPRSTAT", dtmCommon->cdNormSorttype(), QStringLiteral("lsnnr"), QStringLiteral("lsnbet"));
    bind(cbOptmark, "OPTMARK", dtmCommon->cdNormNrefLed(), QStringLiteral("lsnnr"), QStringLiteral("lsnbet"));
    // The crop combos are bound only for the first factor; for any other factor their part of the
    // panel is hidden.
    const bool firstFactor = fb->fieldByName(QStringLiteral("FAKNR")).asInteger() == 1;
    if (firstFactor) {
        QString key, show, search;
        ClientDataSet* crops =
            TLookupHandler::Instance().GetAfgroedeNorm01WithFeedCodeDefinedLookupDataSet(key, show, search);
        bind(cbAfgrnr, "AfgrNr", crops, key, show);
        bind(cbEafgrnr, "EAfgrNr", crops, key, show);
    }
    pnlAfgr->setVisible(firstFactor);
    pnlAttribut->adjustSize();
    // Under the attribute cell, kept inside the page.
    const QRect cell = grFb->visualRect(m_model->index(row, 1));
    QPoint at = grFb->viewport()->mapTo(this, cell.topLeft()) + QPoint(10, 20);
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - pnlAttribut->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - pnlAttribut->height())));
    pnlAttribut->move(at);
    pnlAttribut->raise();
    pnlAttribut->show();
    cbAfprstat->setFocus();
}

void TframeForsbehp::hideAttributPanel()
{
    if (!pnlAttribut->isVisible()) return;
    pnlAttribut->hide();
    // The edits wait in the change log for the next row change or save.
    ClientDataSet* fb = m_dtm.cdFb();
    // Posting here keeps the record open for editing no longer than the panel.
    if (fb->active()) fb->checkBrowseMode();
    grFb->setFocus();
}

void TframeForsbehp::editSupbeh(QChar first)
{
    // The row is saved before the dialog opens.
    if (!validateFrame()) return; // a refused save cancels the dialog without more
    ClientDataSet* fb = m_dtm.cdFb();
    const TpFbRow row = TpFbRow::current(*fb);
    // Only a row with a treatment time has an alternative time to edit.
    if (!row.hasTime()) return;
    // The typed key is handed to the language dialog through dtmCommon and emptied after it, so no
    // later dialog receives it.
    dtmCommon->setFirstLanguageKey(first);
    TdlgEditLanguage dlg(frmTpMain ? static_cast<QWidget*>(frmTpMain) : this);
    dlg.setObjectName(QStringLiteral("dlgEditLanguage"));
    dlg.cdLanguage = m_dtm.cdForsbehp_language();
    dlg.languageFieldName = QStringLiteral("supbeh");
    execDialog()(dlg);
    dtmCommon->setFirstLanguageKey(QChar());
    // After the dialog the rows are read again, and the same treatment time, in the same column,
    // becomes current again.
    const int col = grFb->currentIndex().column();
    fb->refresh();
    fb->locate(QStringLiteral("forsbehp_id"), row.forsbehp_id);
    grFb->setCurrentIndex(m_model->index(fb->recNo() - 1, std::max(col, 0)));
}

void TframeForsbehp::cellButton(const QModelIndex& index, QChar first)
{
    if (!index.isValid()) return;
    const QString f = m_model->columns().at(index.column()).field;
    // A cell without a dialog mark does nothing; the chosen dialog runs guarded.
    if (!m_model->cell(index.row(), f).button) return;
    runGuarded([this, f, first] {
        if (f == u"ledAttr")
            showAttributPanel();
        else if (f == u"supbeh")
            editSupbeh(first);
        else if (f == u"forsdosp_lsnnavn")
            editProduct(false);
        else if (f == u"sekmidp_lsnnavn")
            editProduct(true);
        else if (f == u"sekmidp_gprovnr")
            chooseSample();
    });
}

bool TframeForsbehp::planReadOnly() const
{
    return m_dtm.readOnlyState();
}

TactiveSection TframeForsbehp::section() const
{
    const QModelIndex cur = grFb->currentIndex();
    // The section follows the current column; with no current cell, column 0 decides.
    return sectionOfColumn(cur.isValid() ? cur.column() : 0);
}

void TframeForsbehp::initFrame(bool)
{
    // The plan is taken as changed when its id differs from the last one seen or the main window
    // reports a change.
    const int plan = planId(m_dtm);
    const bool changed = plan != m_lastPlanid || (frmTpMain && frmTpMain->planidChanged);
    m_lastPlanid = plan;
    // Titles are set on each call, so they follow the language.
    for (int i = 0; i < 15; ++i)
        m_model->setTitle(
            i, text(QStringLiteral("grFb.") + QLatin1String(kFbColumns[i][1]), QString::fromUtf8(kFbColumns[i][2])));
    // On a new plan its record is read again. Its crop sets the stage filter, and its trial type
    // gives the number of factors and so the tabs.
    if (changed && m_dtm.hasCurrentPlan()) {
        ClientDataSet* p = m_dtm.cdPlanId();
        p->close();
        p->open();
        const QString forsnr = p->isEmpty() ? QString() : p->fieldByName(QStringLiteral("FORSNR")).asString();
        m_dtm.setFilterStadium(p->isEmpty() ? QString() : p->fieldByName(QStringLiteral("AFGRNR")).asString());
        // m_switching keeps the tab signals of removeTab and addTab from opening factors while the
        // tabs are rebuilt.
        m_switching = true;
        while (tbcFaktor->count() > 0)
            tbcFaktor->removeTab(0);
        const int n = forsnr.isEmpty() ? 0 : m_dtm.getNoOfFaktor(forsnr);
        for (int i = 1; i <= n; ++i)
            tbcFaktor->addTab(text(QStringLiteral("string.faktor"), QStringLiteral("Faktor")) + u' ' +
                              QString::number(i));
        m_switching = false;
        if (forsnr.isEmpty() && frmTpMain)
            frmTpMain->setMessage(text(QStringLiteral("string.noForstype"),
                                       QStringLiteral("Du kan ikke oprette forsøgsled før du har valgt en forsøgtype "
                                                      "på forsøgsdesign fanebladet")));
        // With no last tab, openFactor opens the first factor without trying to save the rows of
        // the old plan; with no tabs it leaves the rows closed.
        m_lastTab = -1;
        openFactor(tbcFaktor->count() > 0 ? 0 : -1);
        // A pending cut belongs to the old plan, so its flags are cleared.
        copyLedtxtp.cut = false;
        copyForsbehp.cut = false;
    } else {
        for (int i = 0; i < tbcFaktor->count(); ++i)
            tbcFaktor->setTabText(i, text(QStringLiteral("string.faktor"), QStringLiteral("Faktor")) + u' ' +
                                         QString::number(i + 1));
        // Without a change of plan only the tab captions are renewed, and the current factor is
        // opened again if its rows were closed.
        if (!m_dtm.cdFb()->active()) openFactor(tbcFaktor->currentIndex());
    }
    if (frmTpMain) {
        setTpAction("acPrint", true);
        frmTpMain->SetEditMenu(m_popup);
    }
    setActionEnabledDisabled();
}

void TframeForsbehp::openFactor(int index)
{
    // Tab changes made by the page itself are ignored here.
    if (m_switching) return;
    ClientDataSet* ds = m_dtm.cdFb();
    // Leaving a factor first saves its rows; when the save is refused the old tab is made current
    // again and nothing reopens.
    if (m_lastTab >= 0 && index != m_lastTab && ds->active() && !validateFrame()) {
        m_switching = true;
        tbcFaktor->setCurrentIndex(m_lastTab); // a failed save keeps the factor
        m_switching = false;
        return;
    }
    m_lastTab = index;
    ds->close();
    // The factor number is the tab index plus one, e.g. the third tab gives 3; index -1 leaves the
    // rows closed.
    ds->paramByName(QStringLiteral("pFaknr")).setValue(index + 1);
    if (index >= 0) ds->open();
    m_model->refreshAll();
    setActionEnabledDisabled();
}

bool TframeForsbehp::validateFrame()
{
    ClientDataSet* ds = m_dtm.cdFb();
    if (!ds->active()) return true;
    try {
        ds->checkBrowseMode();
        // The rows are read again only after changes were sent, so a save with nothing to send
        // does not move the current row.
        const bool had = ds->changeCount() > 0;
        const bool ok = dtmCommon->updateDataset(ds);
        if (ok && had) refreshFb();
        return ok;
    } catch (const std::exception& e) {
        QMessageBox::critical(this, QApplication::applicationName(), QString::fromUtf8(e.what()));
        return false;
    }
}

void TframeForsbehp::refreshFb(bool toLast)
{
    ClientDataSet* ds = m_dtm.cdFb();
    if (!ds->active()) return;
    // The current record number is kept and clamped into the new row count. Example: record 7 with
    // 5 rows after the refresh becomes record 5; toLast goes to the last row instead.
    const int row = ds->recNo();
    ds->refresh();
    if (toLast)
        ds->last();
    else if (!ds->isEmpty())
        ds->setRecNo(std::min(std::max(row, 1), ds->recordCount()));
}

void TframeForsbehp::structural(const QString& method, const QVariantList& args)
{
    // Every add, delete, paste or import of levels and treatments is a server call made under the
    // hourglass, and it marks the plan as changed.
    Hourglass h;
    QVariantList a = args;
    m_dtm.shConTrialPlan()->invoke(method, a);
    m_dtm.tpChanged = true;
}

void TframeForsbehp::setActionEnabledDisabled()
{
    const TactiveSection s = section();
    const TpFbRow row = TpFbRow::current(*m_dtm.cdFb());
    // tpFbActions decides each action from the section, the current row, the number of factors, a
    // multi-year plan and the two copy states.
    const TpFbActions a = tpFbActions(s, row, tbcFaktor->count(), m_dtm.fleraarigPlan, copyLedtxtp, copyForsbehp);
    const bool led = s == TactiveSection::secLedtxtp;
    // Captions name levels when a level column is current, and treatment times otherwise.
    auto cap = [this, led](const char* ledKey, const char* ledDef, const char* behKey, const char* behDef) {
        return led ? text(QLatin1String(ledKey), QString::fromUtf8(ledDef))
                   : text(QLatin1String(behKey), QString::fromUtf8(behDef));
    };
    setTpAction("acAdd", a.add,
                cap("string.addLedtxtp", "Opret forsøgsled", "string.addForsbehp", "Opret behandlingstid"));
    setTpAction("acDelete", a.del,
                cap("string.deleteLedtxtp", "Slet forsøgsled", "string.deleteForsbehp", "Slet behandlingstid"));
    setTpAction("acCopy", a.copy,
                cap("string.copyLedtxtp", "Kopier forsøgsled", "string.copyForsbehp", "Kopier behandlingstid"));
    setTpAction("acCut", a.cut,
                cap("string.cutLedtxtp", "Klip forsøgsled", "string.cutForsbehp", "Klip behandlingstid"));
    setTpAction("acPaste", a.paste,
                cap("string.pasteLedtxtp", "Indsæt kopieret forsøgsled", "string.pasteForsbehp",
                    "Indsæt kopieret behandlingstid"));
    setTpAction("acPasteButtom", a.pasteButtom,
                cap("string.pasteButtomLedtxtp", "Indsæt kopieret forsøgsled nederst", "string.pasteButtomForsbehp",
                    "Indsæt kopieret behandlingstid nederst"));
    setTpAction("acAddForsdos", a.addForsdos);
    setTpAction("acDeleteForsdos", a.deleteForsdos);
    setTpAction("acAddSekmid", a.addSekmid);
    setTpAction("acDeleteSekmid", a.deleteSekmid);
    setTpAction("acEditFakbet", tbcFaktor->count() > 0);
    setTpAction("acSelectAll", false);
    if (QAction* imp = tpAction("acSortImport")) {
        // The sort import is shown only to national users in DK and can be used only when the plan
        // has factors and is not a multi-year plan.
        imp->setVisible(dtmCommon && dtmCommon->countryId() == u"DK" && dtmCommon->nationalUser());
        imp->setEnabled(tbcFaktor->count() > 0 && !m_dtm.fleraarigPlan);
    }
    if (planReadOnly() && frmTpMain) frmTpMain->tvkNrLockActions();
}

bool TframeForsbehp::runCommand(const QString& a)
{
    ClientDataSet* ds = m_dtm.cdFb();
    const TpFbRow row = TpFbRow::current(*ds);
    const bool led = section() == TactiveSection::secLedtxtp;
    // The factor number sent to the server is the current tab index plus one.
    const int faknr = tbcFaktor->currentIndex() + 1;
    if (a == u"acAdd") {
        // Without factors the add is handled but does nothing.
        if (tbcFaktor->count() == 0) return true;
        if (led) {
            structural(QStringLiteral("addLedtxtp"), {planId(m_dtm), faknr});
            // A new level is added at the end of the factor, so the grid moves to the last row.
            refreshFb(true);
        } else if (row.hasTreatment()) {
            structural(QStringLiteral("addForsbehp"), {row.ledtxtp_id});
            refreshFb();
        }
    } else if (a == u"acDelete") {
        if (led && row.hasTreatment() &&
            confirm()(text(QStringLiteral("string.askDeleteLednr"), QStringLiteral("Slet forsøgsled")))) {
            structural(QStringLiteral("deleteLedtxtp"), {row.ledtxtp_id});
            refreshFb();
            // Deleting a level also reads the measurement parameters again when they are open.
            if (m_dtm.cdMaalparmp()->active()) m_dtm.cdMaalparmp()->refresh();
        } else if (!led && row.hasTime() &&
                   confirm()(text(QStringLiteral("string.askDeleteBehtid"), QStringLiteral("Slet behandlingstid")))) {
            structural(QStringLiteral("deleteForsbehp"), {row.forsbehp_id});
            refreshFb();
        }
    } else if (a == u"acCopy" || a == u"acCut") {
        // Copy and cut only remember the id and whether it was a cut; the server acts on paste.
        const bool cut = a == u"acCut";
        if (led)
            copyLedtxtp.copy(row.ledtxtp_id, cut);
        else
            copyForsbehp.copy(row.forsbehp_id, cut);
    } else if (a == u"acPaste") {
        // Pasting puts the copy before the current level or time; pasteButtom puts it at the end
        // of the factor or of the level.
        if (led && row.hasTreatment() && copyLedtxtp.id) {
            structural(QStringLiteral("pasteBeforeLedtxtp"), {row.ledtxtp_id, copyLedtxtp.id, copyLedtxtp.cut});
            copyLedtxtp.pasted();
        } else if (!led && row.hasTime() && copyForsbehp.id) {
            structural(QStringLiteral("pasteBeforeForsbehp"), {row.forsbehp_id, copyForsbehp.id, copyForsbehp.cut});
            copyForsbehp.pasted();
        }
        refreshFb();
    } else if (a == u"acPasteButtom") {
        if (led && copyLedtxtp.id) {
            structural(QStringLiteral("pasteButtomLedtxtp"), {planId(m_dtm), faknr, copyLedtxtp.id, copyLedtxtp.cut});
            copyLedtxtp.pasted();
        } else if (!led && row.hasTreatment() && copyForsbehp.id) {
            structural(QStringLiteral("pasteButtomForsbehp"), {row.ledtxtp_id, copyForsbehp.id, copyForsbehp.cut});
            copyForsbehp.pasted();
        }
        refreshFb();
    } else if (a == u"acAddForsdos") {
        if (row.hasTime()) openPicker(bhForsdos);
    } else if (a == u"acAddSekmid") {
        if (row.hasDose()) openPicker(bhSekmid);
    } else if (a == u"acDeleteForsdos") {
        if (row.hasDose() &&
            confirm()(text(QStringLiteral("string.askDeleteBehandling"), QStringLiteral("Slet behandling")))) {
            structural(QStringLiteral("deleteForsdosp"), {row.forsdosp_id});
            refreshFb();
        }
    } else if (a == u"acDeleteSekmid") {
        if (row.hasSpec() && confirm()(text(QStringLiteral("string.askDeleteSpecifikation"),
                                            QStringLiteral("Slet specifikation af behandling")))) {
            structural(QStringLiteral("deleteSekmidp"), {row.sekmidp_id});
            refreshFb();
        }
    } else if (a == u"acEditFakbet") {
        editFakbet();
    } else if (a == u"acSortImport") {
        sortImport();
    } else {
        return false;
    }
    setActionEnabledDisabled();
    return true;
}

void TframeForsbehp::openPicker(TbehAddType type)
{
    // The add type is remembered, so every product that comes back from the picker goes to a time
    // or to a dose.
    behAddType = type;
    TpPickerRequest r;
    r.owner = this;
    r.opener = this;
    r.norms = &m_norms;
    r.normType = TNormType::no01_06;
    r.sortsgruppe = m_dtm.sortsGruppe();
    r.caption = type == bhForsdos
                    ? text(QStringLiteral("string.addForsdosCaption"), QStringLiteral("Tilføj behandlinger"))
                    : text(QStringLiteral("string.addSekmidCaption"), QStringLiteral("Tilføj specifikationer"));
    tpProductPicker()(r);
}

void TframeForsbehp::addToBehandlinger(const QString& lsnnr)
{
    const TpFbRow row = TpFbRow::current(*m_dtm.cdFb());
    // A product becomes a dose of the current treatment time, or a specification of the current
    // dose; without such a row it is dropped.
    if (behAddType == bhForsdos) {
        if (!row.hasTime()) return;
        structural(QStringLiteral("addForsdosp"), {row.forsbehp_id, lsnnr});
    } else {
        if (!row.hasDose()) return;
        structural(QStringLiteral("addSekmidp"), {row.forsdosp_id, lsnnr});
    }
    // The row that was current stays current, so each confirmation adds to it.
    ClientDataSet* ds = m_dtm.cdFb();
    ds->refresh();
    const char* key = behAddType == bhForsdos ? "forsbehp_id" : "forsdosp_id";
    // The time or dose the product was added to is made current again, so the next product goes to
    // the same row.
    ds->locate(QLatin1String(key), behAddType == bhForsdos ? row.forsbehp_id : row.forsdosp_id);
    setActionEnabledDisabled();
}

void TframeForsbehp::editProduct(bool spec)
{
    ClientDataSet* ds = m_dtm.cdFb();
    const char* field = spec ? "sekmidp_lsnnr" : "forsdosp_lsnnr";
    TpPickerRequest r;
    r.owner = this;
    r.opener = this;
    r.norms = &m_norms;
    r.normType = TNormType::no01_06;
    r.sortsgruppe = m_dtm.sortsGruppe();
    r.editMode = true;
    // The picker opens modally on the code the row holds now.
    r.lsnnr = ds->fieldByName(QLatin1String(field)).asString();
    r.caption = spec ? text(QStringLiteral("string.editSekmidCaption"), QStringLiteral("Rediger specifikation"))
                     : text(QStringLiteral("string.editForsdosCaption"), QStringLiteral("Rediger behandling"));
    const QString code = tpProductPicker()(r);
    if (code.isEmpty()) return;
    ds->edit();
    // Changing a specification from a product that takes a sample to one that does not empties its
    // sample number.
    if (spec && TdtmTrialPlan::isGproveLsnnr(r.lsnnr) && !TdtmTrialPlan::isGproveLsnnr(code))
        ds->fieldByName(QStringLiteral("sekmidp_gprovnr")).clear();
    ds->fieldByName(QLatin1String(field)).setAsString(code);
    ds->post();
    // The change is sent at once, and the rows are read again when that succeeds.
    if (dtmCommon->updateDataset(ds)) refreshFb();
}

void TframeForsbehp::chooseSample()
{
    ClientDataSet* ds = m_dtm.cdFb();
    m_dtm.cdGproverp()->open();
    try {
        TfrmGproverp dlg(m_dtm, this);
        dlg.orglsnnr = ds->fieldByName(QStringLiteral("sekmidp_lsnnr")).asString();
        // Only an accepted dialog changes the row, and the change is sent at once.
        if (execDialog()(dlg) == QDialog::Accepted) {
            ds->edit();
            if (dlg.gprovnr > 0)
                ds->fieldByName(QStringLiteral("sekmidp_gprovnr")).setValue(dlg.gprovnr);
            else
                ds->fieldByName(QStringLiteral("sekmidp_gprovnr")).clear(); // no sample: null here
            ds->post();
            if (dtmCommon->updateDataset(ds)) refreshFb();
        }
    } catch (...) {
        m_dtm.cdGproverp()->close();
        throw;
    }
    m_dtm.cdGproverp()->close();
}

void TframeForsbehp::editFakbet()
{
    ClientDataSet* p = m_dtm.cdPlanId();
    // Without factors there is nothing to name.
    const int n = m_dtm.getNoOfFaktor(p->fieldByName(QStringLiteral("FORSNR")).asString());
    if (n < 1) return;
    // The server is called with the plan and the number of factors before the dialog reads the
    // factor names.
    m_dtm.shConTrialPlan()->call(QStringLiteral("addFakbetp"), {planId(m_dtm), n});
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlFakbet"));
    dlg.setWindowTitle(tpText("dlFakbet", QStringLiteral("caption"), QStringLiteral("Angiv faktorbetegnelse")));
    auto* l = new QVBoxLayout(&dlg);
    auto* tabs = new QTabBar(&dlg);
    tabs->setObjectName(QStringLiteral("tcFaktor"));
    for (int i = 1; i <= n; ++i)
        tabs->addTab(text(QStringLiteral("string.faktor"), QStringLiteral("Faktor")) + u' ' + QString::number(i));
    l->addWidget(tabs);
    ClientDataSet* ds = m_dtm.cdFakbetp_language();
    auto* model = new TpRowsModel(
        ds, {{QStringLiteral("languageid"), QString(), {}}, {QStringLiteral("fakbet"), QString(), {}}}, &dlg);
    // Only the name column can be edited; the language id is shown alone.
    model->cell = [](int, const QString& f) {
        TpFbCell c;
        c.writable = f == u"fakbet";
        return c;
    };
    auto* grid = makeGrid(&dlg, "grFakbet", model);
    grid->horizontalHeader()->hide();
    grid->setColumnWidth(0, 60);
    l->addWidget(grid, 1);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, &dlg);
    close->button(QDialogButtonBox::Close)
        ->setText(tpText("dlFakbet", QStringLiteral("btnLuk.caption"), QStringLiteral("Luk")));
    connect(close, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    l->addWidget(close);
    // Each tab change saves the open names, closes them and opens those of the tab's factor (tab
    // index plus one).
    auto openTab = [ds, model](int i) {
        if (ds->active()) {
            dtmCommon->updateDataset(ds);
            ds->close();
        }
        ds->paramByName(QStringLiteral("pFaknr")).setValue(i + 1);
        ds->open();
        model->refreshAll();
    };
    connect(tabs, &QTabBar::currentChanged, &dlg, [openTab](int i) { runGuarded([&] { openTab(i); }); });
    openTab(0);
    dlg.resize(480, 300);
    execDialog()(dlg);
    // After the dialog the last factor's names are saved and their dataset is closed.
    if (ds->active()) {
        dtmCommon->updateDataset(ds);
        ds->close();
    }
}

void TframeForsbehp::sortImport()
{
    ClientDataSet* list = m_dtm.cdTplist();
    // The plan's crop is in its record (the list shows the crop's name only).
    m_dtm.openPlanRecord();
    ClientDataSet* record = m_dtm.cdPlanId();
    const QString afgrnr =
        record->active() && !record->isEmpty() ? record->fieldByName(QStringLiteral("AFGRNR")).asString() : QString();
    if (afgrnr.isEmpty()) {
        QMessageBox::warning(this, QApplication::applicationName(),
                             text(QStringLiteral("string.afgrMangler"),
                                  QStringLiteral("Du kan ikke udføre import fra sortssamarbejdet, når forsøgsplanen "
                                                 "mangler afgrøde")));
        return;
    }
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgSortImport"));
    const auto t = [](const char* k, const char* d) {
        return tpText("dlgSortImport", QLatin1String(k), QString::fromUtf8(d));
    };
    dlg.setWindowTitle(t("caption", "Import af sorter"));
    auto* form = new QFormLayout(&dlg);
    auto* plan = new QComboBox(&dlg);
    plan->setObjectName(QStringLiteral("cbPlan"));
    plan->addItems({QStringLiteral("plan1"), QStringLiteral("plan2")});
    // The serial number is proposed from the plan number's characters 3 to 5 (mid(2, 3)); e.g.
    // "AB123CD" gives "123".
    auto* serie = new QLineEdit(list->fieldByName(QStringLiteral("plannr")).asString().mid(2, 3), &dlg);
    serie->setObjectName(QStringLiteral("edSerienr"));
    serie->setMaxLength(3);
    auto* note = new QPlainTextEdit(&dlg);
    note->setReadOnly(true);
    note->setPlainText(t("memoNote.text",
                         "Importen læser sortslisten for planen fra serverens importmappe. Alle forsøgsled, der "
                         "allerede er oprettet i planen, bliver slettet."));
    form->addRow(t("lblPlan.caption", "Vælg plan"), plan);
    form->addRow(t("lblSerienr.caption", "Serienr"), serie);
    form->addRow(note);
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(bb);
    // Cancelling the dialog leaves the plan untouched.
    if (execDialog()(dlg) != QDialog::Accepted) return;
    // The import is not a change of the plan's own data: earlier edits still want their stamp and note.
    const bool changed = m_dtm.tpChanged;
    // The server imports for the plan, the year, the crop, the chosen plan name and the trimmed
    // serial number; the rows are read again afterwards.
    structural(QStringLiteral("sortImport"),
               {planId(m_dtm), m_dtm.hostaar(), afgrnr, plan->currentText(), serie->text().trimmed()});
    refreshFb();
    m_dtm.tpChanged = changed;
}

} // namespace fennaro
