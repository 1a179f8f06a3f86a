#include "ReconcileErrorForm.h"

#include "FieldLinks.h"
#include "LookupCombo.h"
#include "ReconcileHandler.h"
#include "RecoveredChanges.h"
#include "Services.h"
#include "ShownCaption.h"
#include "TranslateForm.h"
#include "Translation.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ReconcileAction;

namespace {
std::function<int(QDialog*)>& runnerHook()
{
    static std::function<int(QDialog*)> runner;
    return runner;
}

constexpr ReconcileAction kActions[6] = {ReconcileAction::Skip,    ReconcileAction::Abort,  ReconcileAction::Merge,
                                         ReconcileAction::Correct, ReconcileAction::Cancel, ReconcileAction::Refresh};
constexpr int kNewColumn = 1;
constexpr int kConflictColumn = 3; // the value another user left on the server
// Data of a row's typed value: the text as typed, whether it is a text of many lines, and for
// such a text in conflict the two texts joined.
constexpr int kTypedRole = Qt::UserRole;
constexpr int kLongTextRole = Qt::UserRole + 1;
constexpr int kJoinedRole = Qt::UserRole + 2;
constexpr int kLookedUpRole = Qt::UserRole + 3; // shown by its looked-up text: corrected in the window only

QString shown(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// A value as the window shows it: dates in the fields' one format, numbers in the session's form.
QString shown(const dataset::Field& f, const QVariant& v)
{
    if (v.isNull()) return QString();
    try {
        return f.formatValue(f.convert(v), true);
    } catch (...) {
        return v.toString();
    }
}
// A field the window shows by a looked-up text (a crop by its name): the text of a stored value, as
// the lookup combo bound to it shows it; failing that (a list narrowed to another crop's varieties),
// the dataset's own lookup field of it. Null when the field is no lookup's code.
std::optional<QString> reconcileLookedUpText(const dataset::ClientDataSet& ds, const dataset::Field& f,
                                             const QVariant& v)
{
    if (!QApplication::instance()) return std::nullopt;
    QStringList texts; // the text columns the combos show
    for (QWidget* w : QApplication::allWidgets()) {
        auto* c = qobject_cast<TwwDBLookupCombo*>(w);
        if (!c || c->dataSource() != &ds || !c->lookupTable() || c->lookupField().isEmpty() ||
            c->dataField().compare(f.fieldName(), Qt::CaseInsensitive) != 0)
            continue;
        if (v.isNull() || v.toString().isEmpty()) return QString();
        dataset::ClientDataSet* table = c->lookupTable();
        const QString display = c->displayField();
        if (display.isEmpty() || !table->active()) continue;
        texts << display;
        const QVariant text = table->lookup(c->lookupField(), v, display);
        if (!text.isNull()) return text.toString().trimmed();
    }
    // No combo: the dataset's lookup field of the code gives the text the page shows for it (a grid's
    // column of names writes the code behind it). One a window names comes first.
    const bool inCombo = !texts.isEmpty();
    const dataset::Field* chosen = nullptr;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const dataset::Field& l = ds.field(i);
        dataset::ClientDataSet* table = l.lookupDataSet();
        if (l.fieldKind() != dataset::FieldKind::Lookup || !table || !table->active() ||
            l.lookupResultField().isEmpty() || l.keyFields().compare(f.fieldName(), Qt::CaseInsensitive) != 0)
            continue;
        if (inCombo && !texts.contains(l.lookupResultField(), Qt::CaseInsensitive)) continue;
        if (!chosen || (dataset::windowCaption(*chosen).isEmpty() && !dataset::windowCaption(l).isEmpty())) chosen = &l;
    }
    if (chosen) {
        if (v.isNull() || v.toString().isEmpty()) return QString();
        const QVariant text =
            chosen->lookupDataSet()->lookup(chosen->lookupKeyFields(), v, chosen->lookupResultField());
        if (!text.isNull()) return text.toString().trimmed();
    }
    return std::nullopt; // a code the lists do not hold: shown as stored
}

// A field a grid shows by a text of its own (an earliness by its word): the text of a value as that
// column shows it. Null when no open grid does.
std::optional<QString> reconcileColumnText(const dataset::ClientDataSet& ds, const dataset::Field& f, const QVariant& v)
{
    if (!QApplication::instance()) return std::nullopt;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (!view || !view->model() || qobject_cast<QHeaderView*>(view)) continue;
        const QAbstractItemModel* m = view->model();
        while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(m))
            m = proxy->sourceModel();
        const auto* model = dynamic_cast<const dataset::ShownFields*>(m);
        if (!model || model->shownDataSet() != &ds) continue;
        for (int c = 0; c < m->columnCount(); ++c)
            if (model->shownField(c) == &f)
                if (std::optional<QString> text = model->shownValueText(c, v)) return text;
    }
    return std::nullopt;
}

// A text of many lines (a note, a description): shown whole and edited in several lines.
bool isLongText(const dataset::Field& f, const QStringList& values)
{
    if (f.dataType() == remote::FieldType::Memo) return true;
    if (f.dataType() != remote::FieldType::String) return false;
    if (f.size() > 255) return true;
    for (const QString& v : values)
        if (v.contains(u'\n')) return true;
    return false;
}

// A text whose lines are its own (a note): two people's versions are joined line by line. A long
// one-line text (a title) is not: a line break does not belong in it.
bool takesLines(const dataset::Field& f, const QStringList& values)
{
    if (f.dataType() == remote::FieldType::Memo || f.size() >= 1000) return true;
    for (const QString& v : values)
        if (v.contains(u'\n')) return true;
    return false;
}

// Both people's texts in one: the stored text whole, then each line of the person's own that
// the stored one does not hold, in the person's order. Nothing of either is left out.
QString joinedTexts(const QString& stored, const QString& typed)
{
    if (stored.isEmpty()) return typed;
    if (typed.isEmpty()) return stored;
    QStringList lines = stored.split(u'\n');
    QHash<QString, int> unused;
    for (const QString& l : std::as_const(lines))
        ++unused[l];
    for (const QString& l : typed.split(u'\n')) {
        if (unused.value(l) > 0) {
            --unused[l];
            continue;
        }
        lines.append(l);
    }
    return lines.join(u'\n');
}

// The typed value of a text of many lines is corrected in an editor of several lines; Enter
// there is a line break, Tab ends the correction.
class ReconcileTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!index.data(kLongTextRole).toBool()) return QStyledItemDelegate::createEditor(parent, option, index);
        auto* e = new QPlainTextEdit(parent);
        e->setObjectName(QStringLiteral("meCorrection"));
        e->setTabChangesFocus(true);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* e = qobject_cast<QPlainTextEdit*>(editor))
            e->setPlainText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* e = qobject_cast<QPlainTextEdit*>(editor))
            model->setData(index, e->toPlainText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        // Room for a few lines even in a row of one.
        if (qobject_cast<QPlainTextEdit*>(editor))
            editor->setGeometry(
                option.rect.adjusted(0, 0, 0, qMax(0, editor->fontMetrics().lineSpacing() * 5 - option.rect.height())));
    }
};
} // namespace

TReconcileErrorForm::TReconcileErrorForm(const dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                         dataset::ReconcileRow* row, QWidget* parent)
    : QDialog(parent), m_ds(ds), m_row(row), m_current(e)
{
    setObjectName(QStringLiteral("ReconcileErrorForm"));
    setWindowTitle(QStringLiteral("Opdateringsfejl"));
    auto* v = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* lblType = new QLabel(QStringLiteral("Ændringstype:"), this);
    lblType->setObjectName(QStringLiteral("lblUpdateTypeCaption"));
    head->addWidget(lblType);
    lblUpdateType = new QLabel(this);
    lblUpdateType->setObjectName(QStringLiteral("lblUpdateType"));
    lblUpdateType->setStyleSheet(QStringLiteral("font-weight: bold"));
    head->addWidget(lblUpdateType, 1);
    v->addLayout(head);
    // Which row the values belong to, as the window shows it (a plot, a level): the same value may
    // stand in many rows.
    auto* which = new QHBoxLayout;
    auto* lblRowCaption = new QLabel(QStringLiteral("Gælder:"), this);
    lblRowCaption->setObjectName(QStringLiteral("lblRowCaption"));
    which->addWidget(lblRowCaption);
    lblRow = new QLabel(this);
    lblRow->setObjectName(QStringLiteral("lblRow"));
    lblRow->setStyleSheet(QStringLiteral("font-weight: bold"));
    lblRow->setWordWrap(true);
    which->addWidget(lblRow, 1);
    v->addLayout(which);
    auto* lblMsg = new QLabel(QStringLiteral("Fejlmeddelelse:"), this);
    lblMsg->setObjectName(QStringLiteral("lblErrorMsg"));
    v->addWidget(lblMsg);
    meErrorMsg = new QPlainTextEdit(this);
    meErrorMsg->setObjectName(QStringLiteral("meErrorMsg"));
    meErrorMsg->setReadOnly(true);
    meErrorMsg->setMaximumHeight(meErrorMsg->fontMetrics().height() * 4);
    v->addWidget(meErrorMsg);

    grValues = new QTableWidget(this);
    grValues->setObjectName(QStringLiteral("grValues"));
    grValues->setColumnCount(4);
    grValues->verticalHeader()->setVisible(false);
    // Every column inside the dialog; a long value wraps in a row as high as it needs, so both
    // people's texts are read whole.
    grValues->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grValues->setWordWrap(true);
    grValues->setTextElideMode(Qt::ElideNone);
    grValues->setItemDelegate(new ReconcileTextDelegate(grValues));
    connect(grValues->horizontalHeader(), &QHeaderView::sectionResized, grValues,
            [this] { grValues->resizeRowsToContents(); });
    grValues->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->addWidget(grValues, 1);
    chChangedOnly = new QCheckBox(QStringLiteral("Vis kun ændrede felter"), this);
    chChangedOnly->setObjectName(QStringLiteral("chChangedOnly"));
    chChangedOnly->setChecked(true);
    v->addWidget(chChangedOnly);

    auto* g = new QGroupBox(QStringLiteral("Afstemning"), this);
    g->setObjectName(QStringLiteral("rgAction"));
    auto* gl = new QHBoxLayout(g);
    const char* names[6] = {"rbSkip", "rbAbort", "rbMerge", "rbCorrect", "rbCancel", "rbRefresh"};
    const char* texts[6] = {"Spring over", "Afbryd", "Flet", "Ret", "Fortryd", "Genindlæs"};
    for (int i = 0; i < 6; ++i) {
        rbAction[i] = new QRadioButton(QString::fromUtf8(texts[i]), g);
        rbAction[i]->setObjectName(QLatin1String(names[i]));
        gl->addWidget(rbAction[i]);
    }
    rbAction[0]->setChecked(true);
    v->addWidget(g);
    auto* bb = new QDialogButtonBox(this);
    bb->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
    bb->addButton(QStringLiteral("Annuller"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnAnnuller"));
    connect(bb, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(bb);
    translateNewWindow(this);
    grValues->setHorizontalHeaderLabels(
        {getTranslation(objectName(), QStringLiteral("string.colFelt"), QStringLiteral("Felt")),
         getTranslation(objectName(), QStringLiteral("string.colNy"), QStringLiteral("Ny værdi")),
         getTranslation(objectName(), QStringLiteral("string.colOprindelig"), QStringLiteral("Oprindelig værdi")),
         getTranslation(objectName(), QStringLiteral("string.colKonflikt"), QStringLiteral("Konfliktværdi"))});

    const char* kindKey = e.kind == remote::DeltaKind::Insert   ? "string.indsat"
                          : e.kind == remote::DeltaKind::Delete ? "string.slettet"
                                                                : "string.aendret";
    const char* kindText = e.kind == remote::DeltaKind::Insert   ? "Indsat"
                           : e.kind == remote::DeltaKind::Delete ? "Slettet"
                                                                 : "Ændret";
    lblUpdateType->setText(getTranslation(objectName(), QLatin1String(kindKey), QString::fromUtf8(kindText)));
    meErrorMsg->setPlainText(e.message);
    if (m_row) lblRow->setText(rowAsShown(ds, [row](const QString& name) { return row->value(name); }));
    lblRowCaption->setVisible(!lblRow->text().isEmpty());
    lblRow->setVisible(!lblRow->text().isEmpty());
    // Correcting needs the row's values; merging needs another user's values to merge with. A choice
    // that cannot do what it says is not offered.
    // A new row another user made first under the same key cannot be saved again as it is: it is
    // dropped, kept aside or re-read.
    const bool madeByOther = e.kind == remote::DeltaKind::Insert && e.code == 1;
    rbAction[3]->setVisible(m_row != nullptr && e.kind != remote::DeltaKind::Delete && !madeByOther);
    rbAction[2]->setVisible(m_row != nullptr && !e.current.isEmpty() && !madeByOther);
    connect(chChangedOnly, &QCheckBox::toggled, this, [this] { fillValues(); });
    for (int i : {2, 3})
        connect(rbAction[i], &QRadioButton::toggled, this, [this] { applyChoice(); });
    grValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fillValues();
    resize(760, 440);
}

void TReconcileErrorForm::fillValues()
{
    grValues->setRowCount(0);
    if (!m_row) return;
    for (int i = 0; i < m_ds.fieldCount(); ++i) {
        const dataset::Field& f = m_ds.field(i);
        if (f.fieldKind() != dataset::FieldKind::Data) continue;
        const QVariant now = m_row->value(f.fieldName());
        const QVariant was = m_row->oldValue(f.fieldName());
        const std::optional<QVariant> theirs = m_current.currentValue(f.fieldName());
        // "Changed" by this person or, in a conflict, by the other user.
        if (chChangedOnly->isChecked() && shown(now) == shown(was) && !theirs) continue;
        const int r = grValues->rowCount();
        grValues->insertRow(r);
        auto fixed = [](const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            return item;
        };
        // The field as the person knows it; its name stays behind for a correction.
        QTableWidgetItem* name = fixed(dataset::shownCaption(f));
        name->setData(Qt::UserRole, f.fieldName());
        grValues->setItem(r, 0, name);
        // A looked-up field reads as the window shows it: names, not the codes stored.
        auto text = [&](const QVariant& v) {
            if (const std::optional<QString> looked = reconcileLookedUpText(m_ds, f, v)) return *looked;
            if (const std::optional<QString> worded = reconcileColumnText(m_ds, f, v)) return *worded;
            if (const std::optional<QString> chosen = choiceShownFor(m_ds, f, v)) return *chosen;
            return shown(f, v);
        };
        const bool lookedUp = reconcileLookedUpText(m_ds, f, QVariant()).has_value() ||
                              reconcileColumnText(m_ds, f, QVariant()).has_value() ||
                              choiceShownFor(m_ds, f, QVariant()).has_value();
        auto* typed = new QTableWidgetItem(text(now));
        typed->setData(kTypedRole, typed->text()); // a correction is what differs from this
        typed->setData(kLookedUpRole, lookedUp);
        const QString stored = theirs ? text(*theirs) : QString();
        const bool longText = isLongText(f, {typed->text(), shown(f, was), stored});
        typed->setData(kLongTextRole, longText);
        // A text another person changed too: a merge offers both, joined, to edit before saving.
        if (longText && theirs && stored != typed->text() && takesLines(f, {typed->text(), shown(f, was), stored}))
            typed->setData(kJoinedRole, joinedTexts(stored, typed->text()));
        grValues->setItem(r, kNewColumn, typed);
        grValues->setItem(r, 2, fixed(text(was)));
        grValues->setItem(r, kConflictColumn, fixed(stored));
        for (int c = 0; c < 4; ++c)
            grValues->item(r, c)->setToolTip(grValues->item(r, c)->text());
    }
    applyChoice();
    grValues->resizeRowsToContents();
}

void TReconcileErrorForm::applyChoice()
{
    const bool merge = rbAction[2]->isChecked();
    const bool correct = rbAction[3]->isChecked();
    for (int r = 0; r < grValues->rowCount(); ++r) {
        QTableWidgetItem* typed = grValues->item(r, kNewColumn);
        const QVariant joined = typed->data(kJoinedRole);
        const bool offerJoined = merge && joined.isValid();
        typed->setText(offerJoined ? joined.toString() : typed->data(kTypedRole).toString());
        typed->setToolTip(typed->text());
        const bool editable = (correct && !typed->data(kLookedUpRole).toBool()) || offerJoined;
        typed->setFlags(editable ? typed->flags() | Qt::ItemIsEditable : typed->flags() & ~Qt::ItemIsEditable);
    }
    grValues->setEditTriggers(merge || correct ? QAbstractItemView::AllEditTriggers
                                               : QAbstractItemView::NoEditTriggers);
    grValues->resizeRowsToContents();
}

ReconcileAction TReconcileErrorForm::action() const
{
    return m_action;
}

void TReconcileErrorForm::accept()
{
    ReconcileAction chosen = ReconcileAction::Skip;
    for (int i = 0; i < 6; ++i)
        if (rbAction[i]->isChecked()) chosen = kActions[i];
    if ((chosen == ReconcileAction::Merge || chosen == ReconcileAction::Correct) && m_row) {
        // The row as it would be stored keeps the rules a page keeps when one person types (a variety
        // of the stored crop); a merge that breaks them is refused in words, and the choice stays open.
        const QString why = rowRuleRefusal(m_ds, [&](const QString& field) { return mergedValue(chosen, field); });
        if (!why.isEmpty()) {
            Services::prompt().error(why);
            return;
        }
    }
    m_action = chosen;
    if ((m_action == ReconcileAction::Merge || m_action == ReconcileAction::Correct) && m_row) {
        // The other user's values become what the row was read with; fields this person did not
        // change take them over too, so the next save writes only this person's changes.
        for (auto it = m_current.current.cbegin(); it != m_current.current.cend(); ++it) {
            if (shown(m_row->value(it.key())) == shown(m_row->oldValue(it.key())))
                m_row->setValue(it.key(), it.value());
            m_row->setOldValue(it.key(), it.value());
        }
    }
    if ((m_action == ReconcileAction::Correct || m_action == ReconcileAction::Merge) && m_row) {
        // Only the values the person changed here are written back: a correction, or the two
        // texts joined that a merge offered.
        for (int r = 0; r < grValues->rowCount(); ++r) {
            const QString field = grValues->item(r, 0)->data(Qt::UserRole).toString();
            const QTableWidgetItem* cell = grValues->item(r, kNewColumn);
            const QString typed = cell->text();
            if (m_action == ReconcileAction::Merge && !cell->data(kJoinedRole).isValid()) continue;
            if (typed != cell->data(kTypedRole).toString())
                m_row->setValue(field, typed.isEmpty() ? QVariant() : QVariant(typed));
        }
    }
    QDialog::accept();
}

QVariant TReconcileErrorForm::mergedValue(ReconcileAction chosen, const QString& field) const
{
    // What the person changed here (a correction, texts joined) first.
    for (int r = 0; r < grValues->rowCount(); ++r) {
        if (grValues->item(r, 0)->data(Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) != 0) continue;
        const QTableWidgetItem* cell = grValues->item(r, kNewColumn);
        if (chosen == ReconcileAction::Merge && !cell->data(kJoinedRole).isValid()) break;
        if (cell->text() != cell->data(kTypedRole).toString())
            return cell->text().isEmpty() ? QVariant() : QVariant(cell->text());
        break;
    }
    // The person's own change, else what another person stored, else what was read.
    const QVariant now = m_row->value(field);
    if (shown(now) != shown(m_row->oldValue(field))) return now;
    if (const std::optional<QVariant> theirs = m_current.currentValue(field)) return *theirs;
    return now;
}

ReconcileAction TReconcileErrorForm::execute(const dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                             dataset::ReconcileRow* row)
{
    TReconcileErrorForm f(ds, e, row);
    const int r = runnerHook() ? runnerHook()(&f) : f.exec();
    // Closing without a choice stops the save, as the standard dialog's Cancel does. A correction is
    // saved at once over what is stored now, as a merge is.
    if (r != QDialog::Accepted) return ReconcileAction::Abort;
    return f.action() == ReconcileAction::Correct ? ReconcileAction::Merge : f.action();
}

void TReconcileErrorForm::install()
{
    installShownCaptions(); // the dialog names fields as the windows show them
    setReconcileDialog(&TReconcileErrorForm::execute);
}

void TReconcileErrorForm::setRunner(std::function<int(QDialog*)> runner)
{
    runnerHook() = std::move(runner);
}

} // namespace fennaro

#include "moc_ReconcileErrorForm.cpp"
