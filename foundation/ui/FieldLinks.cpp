#include "FieldLinks.h"
#include "PlainText.h"
#include "Utils.h"

#include "DateEdit.h"

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataSetError.h"
#include "EditCommit.h"
#include "ExceptProcessor.h"
#include "FieldCaption.h"
#include "Services.h"
#include "ShownCaption.h"
#include "TypedDate.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTableView>

namespace fennaro {

using dataset::ClientDataSet;
using dataset::DataSetState;
using remote::FieldType;

namespace {

bool hasRecord(const ClientDataSet* ds)
{
    return ds && ds->active() && !ds->isEmpty();
}

dataset::FieldValueError::Kind kindOf(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return dataset::FieldValueError::Kind::WholeNumber;
    case FieldType::Float:
        return dataset::FieldValueError::Kind::Number;
    case FieldType::Date:
    case FieldType::DateTime:
        return dataset::FieldValueError::Kind::Date;
    case FieldType::Time:
        return dataset::FieldValueError::Kind::Time;
    case FieldType::Boolean:
        return dataset::FieldValueError::Kind::Boolean;
    default:
        return dataset::FieldValueError::Kind::Binary;
    }
}

// What the person reads as the field's name: the label beside the editor, else the field's own label.
const char* const kShownDataSet = "fennaroShownDataSet";
const char* const kShownField = "fennaroShownField";

QString labelOf(QWidget* w, const dataset::Field& f)
{
    const QString caption = captionBeside(w);
    return caption.isEmpty() ? f.displayLabel() : caption;
}

// The person leaves the field: any focus change but the field's own context menu.
bool leaves(const QObject* field, const QEvent* event)
{
    if (event->type() != QEvent::FocusOut) return false;
    if (static_cast<const QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) return true;
    const QWidget* popup = QApplication::activePopupWidget();
    return !popup || popup->parentWidget() != field;
}
} // namespace

void TFieldLinks::add(const Link& l)
{
    m_links.append(l);
    // What the editor shows, for a dialog that names the field as the window does.
    if (l.w) {
        l.w->setProperty(kShownDataSet, QVariant::fromValue<QObject*>(l.ds.data()));
        l.w->setProperty(kShownField, l.field);
    }
    if (!m_watched.contains(l.ds)) {
        m_watched.append(l.ds);
        connect(l.ds, &ClientDataSet::reset, this, [this] { refresh(); });
        connect(l.ds, &ClientDataSet::currentChanged, this, [this] { refresh(); });
        connect(l.ds, &ClientDataSet::rowChanged, this, [this] { refresh(); });
        connect(l.ds, &ClientDataSet::recordChanged, this, [this] { refresh(); });
    }
    show(l);
}

void TFieldLinks::text(QLineEdit* w, ClientDataSet* ds, const QString& field, bool readOnly)
{
    if (readOnly) {
        w->setReadOnly(true);
        w->setFocusPolicy(Qt::ClickFocus);
    }
    keepOneLine(w);
    const Link l{w, ds, field, Kind::Text, {}, {}};
    add(l);
    if (readOnly) return;
    connect(w, &QLineEdit::editingFinished, this, [this, l] { userChanged(l); });
    // Leaving a refused text unchanged does not finish editing again: the check runs on leaving too.
    watchFocus(w, l);
}

void TFieldLinks::watchFocus(QWidget* w, const Link& l)
{
    w->installEventFilter(this);
    connect(w, &QObject::destroyed, this,
            [this, w] { m_focusWatched.removeIf([w](const auto& m) { return m.first == w; }); });
    m_focusWatched.append({w, l});
}

void TFieldLinks::check(QCheckBox* w, ClientDataSet* ds, const QString& field, const QString& on, const QString& off)
{
    const Link l{w, ds, field, Kind::Check, on, off};
    add(l);
    connect(w, &QCheckBox::clicked, this, [this, l] { userChanged(l); });
}

void TFieldLinks::memo(QPlainTextEdit* w, ClientDataSet* ds, const QString& field)
{
    const Link l{w, ds, field, Kind::Memo, {}, {}};
    add(l);
    // A memo is written when the person leaves it.
    watchFocus(w, l);
}

bool TFieldLinks::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_refusing && leaves(watched, event))
        for (const auto& [w, l] : std::as_const(m_focusWatched)) {
            if (w != watched) continue;
            const int before = m_refusals;
            userChanged(l);
            // Refused: the field keeps the focus and does not report the editing as finished.
            if (m_refusals != before) return true;
        }
    return QObject::eventFilter(watched, event);
}

void TFieldLinks::refuse(const Link& l, const QString& message)
{
    {
        const QScopedValueRollback busy(m_refusing, true);
        Services::prompt().warn(message);
    }
    refused(l);
}

void TFieldLinks::refused(const Link& l)
{
    ++m_refusals;
    noteEditRefused();
    keepFocus(l);
}

void TFieldLinks::keepFocus(const Link& l)
{
    // A timed save's commit never took the focus away: the cursor and selection stay as they are.
    if (!l.w || editCommitIsQuiet()) return;
    l.w->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(l.w.data())) e->selectAll();
}

void TFieldLinks::date(TDateEdit* w, ClientDataSet* ds, const QString& field)
{
    const Link l{w, ds, field, Kind::Date, {}, {}};
    add(l);
    // Taken on Enter, a pick in the calendar, and on leaving (before the window's own handling
    // of the focus change, so a click elsewhere finds the date in the record).
    connect(w, &QLineEdit::editingFinished, this, [this, l] { userChanged(l); });
    watchFocus(w, l);
}

void TFieldLinks::mapped(QComboBox* w, ClientDataSet* ds, const QString& field)
{
    const Link l{w, ds, field, Kind::Mapped, {}, {}};
    add(l);
    connect(w, &QComboBox::activated, this, [this, l] { userChanged(l); });
}

void TFieldLinks::refresh()
{
    if (m_loading) return;
    for (const Link& l : std::as_const(m_links))
        show(l);
}

bool TFieldLinks::whole(const Link& l)
{
    // A widget in the middle of its destruction is only a QWidget by now (its focus
    // leaves as its base is torn down): what it held is gone and nothing is read of it.
    QWidget* w = l.w.data();
    switch (l.kind) {
    case Kind::Text:
        return qobject_cast<QLineEdit*>(w);
    case Kind::Check:
        return qobject_cast<QCheckBox*>(w);
    case Kind::Date:
        return qobject_cast<TDateEdit*>(w);
    case Kind::Mapped:
        return qobject_cast<QComboBox*>(w);
    case Kind::Memo:
        return qobject_cast<QPlainTextEdit*>(w);
    }
    return false;
}

void TFieldLinks::show(const Link& l)
{
    if (!l.w || !l.ds || !whole(l)) return;
    m_loading = true;
    const bool row = hasRecord(l.ds) || (l.ds->active() && l.ds->state() == DataSetState::Insert);
    const dataset::Field* f = row ? l.ds->findField(l.field) : nullptr;
    switch (l.kind) {
    case Kind::Text: {
        auto* e = static_cast<QLineEdit*>(l.w.data());
        // A text field takes no more than its column holds.
        if (f && f->dataType() == FieldType::String && f->size() > 0 && e->maxLength() > f->size())
            e->setMaxLength(f->size());
        QString t = f ? f->displayText() : QString();
        if (f && f->dataType() == FieldType::Float && !f->isNull()) {
            QLocale l;
            l.setNumberOptions(QLocale::OmitGroupSeparator);
            t = l.toString(f->value().toDouble(), 'f', QLocale::FloatingPointShortest);
        }
        if (f && (f->dataType() == FieldType::DateTime || f->dataType() == FieldType::Date) && !f->isNull())
            t = dataset::typedDateText(f->asDateTime().date()); // as dates show everywhere
        // A field given a new text shows its beginning; one whose text stands (re-read, committed by a
        // command that gives it the focus back) keeps its cursor where the person left it.
        if (e->text() != t) {
            e->setText(t);
            if (!e->hasFocus()) e->setCursorPosition(0);
        }
        break;
    }
    case Kind::Check:
        static_cast<QCheckBox*>(l.w.data())
            ->setChecked(f && (f->dataType() == FieldType::Boolean
                                   ? f->value().toBool()
                                   : f->asString().trimmed().compare(l.on, Qt::CaseInsensitive) == 0));
        break;
    case Kind::Date: {
        auto* d = static_cast<TDateEdit*>(l.w.data());
        const QDate stored = f && !f->isNull() ? f->asDateTime().date() : QDate();
        // A date still being typed is no value of the row yet: the row shown again with the date the
        // field last took (a re-read as the window takes up the plan) leaves the person's first keys.
        if (d->hasFocus() && d->isModified() && d->date() == stored) break;
        d->setDate(stored);
        break;
    }
    case Kind::Mapped: {
        auto* c = static_cast<QComboBox*>(l.w.data());
        c->setCurrentIndex(f && !f->isNull() ? c->findData(f->value().toInt()) : c->findData(0));
        break;
    }
    case Kind::Memo: {
        auto* m = static_cast<QPlainTextEdit*>(l.w.data());
        const QString t = f ? f->asString() : QString();
        if (m->toPlainText() != t) m->setPlainText(t);
        break;
    }
    }
    m_loading = false;
}

bool TFieldLinks::write(ClientDataSet* ds, const QString& field, const QVariant& value)
{
    if (!hasRecord(ds) || !ds->canModify()) return false;
    dataset::Field& f = ds->fieldByName(field);
    if (f.readOnly()) return false;
    if (f.value() == value && f.isNull() == value.isNull()) return true;
    if (ds->state() != DataSetState::Edit && ds->state() != DataSetState::Insert) ds->edit();
    f.setValue(value);
    return true;
}

void TFieldLinks::userChanged(const Link& l)
{
    if (m_loading || !l.w || !l.ds || !whole(l) || !hasRecord(l.ds)) return;
    const dataset::Field* f = l.ds->findField(l.field);
    if (!f) return;
    QVariant v;
    QString typed; // a refusal names what was typed, not the number it became
    switch (l.kind) {
    case Kind::Text: {
        const QString t = static_cast<QLineEdit*>(l.w.data())->text().trimmed();
        typed = t;
        if (f->dataType() == FieldType::Float && !f->isNull() && !t.isEmpty()) {
            bool same = false;
            if (QLocale().toDouble(t, &same) == f->value().toDouble() && same) return;
        } else if (t == f->displayText().trimmed()) {
            return;
        }
        if (!t.isEmpty()) {
            bool ok = true;
            switch (f->dataType()) {
            case FieldType::Integer:
            case FieldType::LargeInt:
                v = QLocale().toLongLong(t, &ok);
                if (!ok) v = t.toLongLong(&ok);
                break;
            case FieldType::Float:
                v = QLocale().toDouble(t, &ok);
                if (!ok) v = t.toDouble(&ok);
                break;
            case FieldType::Date:
            case FieldType::DateTime:
            case FieldType::Time:
            case FieldType::Boolean:
                try {
                    v = f->convert(t);
                } catch (const dataset::FieldValueError&) {
                    ok = false;
                }
                break;
            default:
                v = t;
            }
            if (!ok) {
                // The text stays for the person to mend; nothing reaches the record.
                refuse(l, dataset::FieldValueError::format(labelOf(l.w, *f), t, kindOf(f->dataType())));
                return;
            }
        }
        break;
    }
    case Kind::Check:
        if (f->dataType() == FieldType::Boolean)
            v = static_cast<QCheckBox*>(l.w.data())->isChecked();
        else
            v = static_cast<QCheckBox*>(l.w.data())->isChecked() ? l.on : l.off;
        break;
    case Kind::Date: {
        auto* edit = static_cast<TDateEdit*>(l.w.data());
        if (edit->caption().isEmpty()) edit->setCaption(labelOf(edit, *f));
        // A text that is no date was told by the field itself; the record keeps its date.
        if (!edit->commit()) {
            ++m_refusals;
            return;
        }
        const QDate d = edit->date();
        if (d.isValid()) v = QDateTime(d, QTime(0, 0));
        if (f->isNull() == !v.isValid() && (f->isNull() || f->asDateTime().date() == d)) return;
        break;
    }
    case Kind::Mapped: {
        const int n = static_cast<QComboBox*>(l.w.data())->currentData().toInt();
        if (n > 0) v = n;
        break;
    }
    case Kind::Memo: {
        const QString t = static_cast<QPlainTextEdit*>(l.w.data())->toPlainText();
        if (t == f->asString()) return;
        if (!t.isEmpty()) v = t;
        break;
    }
    }
    bool refused = false;
    {
        const QScopedValueRollback busy(m_refusing, true);
        auto run = [&] {
            try {
                if (!write(l.ds, l.field, v)) show(l);
            } catch (const dataset::FieldValueError& e) {
                if (typed.isEmpty()) throw;
                throw dataset::FieldValueError(e.fieldLabel(), typed, e.kind());
            }
        };
        if (editCommitIsQuiet()) {
            // A timed save's commit: a refusal is told when the person leaves the field.
            try {
                run();
            } catch (...) {
                refused = true;
            }
        } else {
            refused = !runGuarded(run);
        }
    }
    // The field's own check turned the value down: the person mends it where it was typed.
    if (refused) this->refused(l);
}

QString captionShownFor(const dataset::Field& f)
{
    const ClientDataSet* ds = f.dataSet();
    if (!ds || !QApplication::instance()) return QString();
    QString inGrid;
    for (QWidget* w : QApplication::allWidgets()) {
        if (!w->window() || !w->window()->isVisible()) continue;
        if (w->property(kShownDataSet).value<QObject*>() == ds &&
            w->property(kShownField).toString().compare(f.fieldName(), Qt::CaseInsensitive) == 0) {
            if (const QString c = captionBeside(w); !c.isEmpty()) return c;
        }
        auto* view = qobject_cast<QAbstractItemView*>(w);
        // A grid's header is a view of the same model: it shows no column the grid hides.
        if (!view || !view->model() || !inGrid.isEmpty() || qobject_cast<QHeaderView*>(view)) continue;
        const QAbstractItemModel* m = view->model();
        while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(m))
            m = proxy->sourceModel();
        const auto* model = dynamic_cast<const dataset::ShownFields*>(m);
        if (!model || model->shownDataSet() != ds) continue;
        const auto* table = qobject_cast<QTableView*>(view);
        for (int c = 0; c < m->columnCount(); ++c) {
            if (model->shownField(c) != &f || (table && table->isColumnHidden(c))) continue;
            inGrid = oneLineTitle(view->model()->headerData(c, Qt::Horizontal).toString()).simplified();
            break;
        }
    }
    return inGrid;
}

void installShownCaptions()
{
    dataset::setShownCaptionSource(&captionShownFor);
}

std::optional<QString> choiceShownFor(const dataset::ClientDataSet& ds, const dataset::Field& f, const QVariant& v)
{
    if (!QApplication::instance()) return std::nullopt;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* c = qobject_cast<QComboBox*>(w);
        if (!c || c->isEditable() || c->property(kShownDataSet).value<QObject*>() != &ds ||
            c->property(kShownField).toString().compare(f.fieldName(), Qt::CaseInsensitive) != 0)
            continue;
        if (v.isNull() || v.toString().isEmpty()) return QString();
        for (int i = 0; i < c->count(); ++i) {
            const QVariant item = c->itemData(i);
            if (item.isValid() && (item == v || item.toString() == v.toString())) return c->itemText(i).trimmed();
        }
    }
    return std::nullopt;
}

void markShownField(QWidget* editor, dataset::ClientDataSet* ds, const QString& field)
{
    if (!editor) return;
    editor->setProperty(kShownDataSet, QVariant::fromValue<QObject*>(ds));
    editor->setProperty(kShownField, field);
}

} // namespace fennaro

#include "moc_FieldLinks.cpp"
