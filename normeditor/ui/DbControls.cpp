/*
 * Data-aware Qt controls that each show and write one field of a ClientDataSet's current record.
 * Each control owns a FieldLink that binds it to a dataset and a field name, listens to the
 * dataset's reset, currentChanged, rowChanged and recordChanged signals, and calls the control's
 * refresh whenever one of them fires. A control writes back through FieldLink::write, which moves
 * a browsing dataset into edit and shows value errors under the caption beside the control. Every
 * control sets an m_loading flag around its own writes and refreshes, so a refresh caused by its
 * own write, or a change signal raised while refreshing, does not loop back into it. Yes/no fields
 * are stored as "Ja" and "Nej" and shown in the session's language.
 */
#include "DbControls.h"
#include "EditCommit.h"

#include "FieldLinks.h"
#include "TypedDate.h"

#include "ClientDataSet.h"
#include "DataSetError.h"
#include "FieldCaption.h"
#include "Guard.h"
#include "Services.h"
#include "Translation.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

namespace fennaro::normeditor {

namespace {

// The norm tables keep yes and no as "Ja" and "Nej" in short text fields; a person reads and
// types them in the session's language.
QString yesText()
{
    // Falls back to "Ja" when the session's language has no translation.
    return getTranslation(QStringLiteral("frmNormEdit"), QStringLiteral("string.Ja"), QStringLiteral("Ja"));
}
QString noText()
{
    return getTranslation(QStringLiteral("frmNormEdit"), QStringLiteral("string.Nej"), QStringLiteral("Nej"));
}
// Only these six field names count as yes/no, matched case-insensitively, and only while the link
// has a record.
bool isYesNoField(const FieldLink& link)
{
    static const QStringList names{QStringLiteral("udgaaet"),   QStringLiteral("beregn"), QStringLiteral("splitplot"),
                                   QStringLiteral("latinized"), QStringLiteral("fastrk"), QStringLiteral("pcvldes")};
    return link.hasRecord() && names.contains(link.fieldName(), Qt::CaseInsensitive);
}
// Stored "Ja" or "Nej" is shown in the session's language; any other stored text is shown as it
// is.
QString shownText(const FieldLink& link)
{
    const QString stored = link.text();
    if (!isYesNoField(link)) return stored;
    if (stored == u"Ja") return yesText();
    if (stored == u"Nej") return noText();
    return stored;
}
// The reverse of shownText: typed yes or no in the session's language, in any case, is stored as
// "Ja" or "Nej". If yesText() is "Yes", typed "yes" stores "Ja"; any other text passes through
// unchanged.
QString storedText(const FieldLink& link, const QString& typed)
{
    if (!isYesNoField(link)) return typed;
    if (typed.compare(yesText(), Qt::CaseInsensitive) == 0) return QStringLiteral("Ja");
    if (typed.compare(noText(), Qt::CaseInsensitive) == 0) return QStringLiteral("Nej");
    return typed;
}

} // namespace

using dataset::ClientDataSet;
using dataset::DataSetState;

// refresh is the owning control's refresh. The parent is that control, and it supplies the caption
// used in error messages.
FieldLink::FieldLink(QObject* parent, std::function<void()> refresh) : QObject(parent), m_refresh(std::move(refresh)) {}

void FieldLink::bind(ClientDataSet* ds, const QString& fieldName)
{
    // Drops the connections to any earlier dataset, so a rebound control is no longer refreshed by
    // the old one.
    for (const auto& c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    m_ds = ds;
    m_field = fieldName;
    // What the window names the field by: the label beside its control.
    markShownField(qobject_cast<QWidget*>(parent()), ds, fieldName);
    if (ds) {
        auto r = [this] { m_refresh(); };
        m_links << connect(ds, &ClientDataSet::reset, this, r) << connect(ds, &ClientDataSet::currentChanged, this, r)
                << connect(ds, &ClientDataSet::rowChanged, this, r)
                << connect(ds, &ClientDataSet::recordChanged, this, r);
    }
    // Refreshes once straight away, so the control shows the new field at once, or shows empty
    // when ds is null.
    m_refresh();
}

bool FieldLink::hasRecord() const
{
    // An empty dataset still counts as having a record while it is in Insert state, because the
    // new row is being typed. The field must also exist in the dataset.
    return m_ds && m_ds->active() && (!m_ds->isEmpty() || m_ds->state() == DataSetState::Insert) &&
           m_ds->findField(m_field);
}

QVariant FieldLink::value() const
{
    // Returns an invalid QVariant when there is no record; the check box shows that as unchecked.
    return hasRecord() ? m_ds->fieldByName(m_field).value() : QVariant();
}

QString FieldLink::text() const
{
    return hasRecord() ? m_ds->fieldByName(m_field).text() : QString();
}

bool FieldLink::write(const QVariant& value, bool asText)
{
    if (!hasRecord()) return false;
    try {
        // Only a browsing dataset is put into edit; an edit or insert already under way is kept.
        if (m_ds->state() == DataSetState::Browse) m_ds->edit();
        dataset::Field& f = m_ds->fieldByName(m_field);
        // Text goes through setText so the field parses it; otherwise the value is set as given.
        if (asText)
            f.setText(value.toString());
        else
            f.setValue(value);
        return true;
    } catch (const dataset::FieldValueError& e) {
        // Named by the caption beside the control, as the window shows it.
        Services::prompt().error(e.named(captionBeside(qobject_cast<QWidget*>(parent()))).message());
        // After a refused value the control shows the stored value again.
        m_refresh();
        return false;
    } catch (...) {
        // Anything else is the one door's to answer, in its words.
        routeCurrentException();
        m_refresh();
        return false;
    }
}

void setReadOnlyLook(QWidget* w, bool readOnly)
{
    QPalette p = w->palette();
    const QPalette app = QApplication::palette();
    // Read-only controls take the button colour as their base, editable ones the application's
    // base.
    p.setColor(QPalette::Base, app.color(readOnly ? QPalette::Button : QPalette::Base));
    // A drop-down list is drawn on its button colour: a read-only one takes the read-only fields' grey.
    if (qobject_cast<QComboBox*>(w))
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(g, QPalette::Button,
                       readOnly ? app.color(g, QPalette::Window).darker(104) : app.color(g, QPalette::Button));
    w->setPalette(p);
}

// --- edit ---

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent), m_link(new FieldLink(this, [this] { refresh(); }))
{
    // Commits on editingFinished. textEdited checks the length limit only for typed edits, because
    // setText does not emit it.
    connect(this, &QLineEdit::editingFinished, this, &TDBEdit::commit);
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::edited);
}

void TDBEdit::setTextLimit(int chars, const QString& caption)
{
    // A limit of zero or less means no limit. The current text becomes the last accepted text.
    m_limit = chars;
    m_caption = caption;
    m_accepted = text();
}

void TDBEdit::edited(const QString& typed)
{
    if (m_limit <= 0 || typed.size() <= m_limit) {
        m_accepted = typed;
        return;
    }
    // Puts the cursor back where the rejected input began. For example, with accepted text "abcd",
    // a limit of 4 and "xy" pasted at position 2, the text is "abxycd" with the cursor at 4; 4 -
    // (6 - 4) = 2, capped at 4, so the cursor returns to 2.
    const int at = qMin(cursorPosition() - (typed.size() - m_accepted.size()), int(m_accepted.size()));
    setText(m_accepted);
    setCursorPosition(qMax(0, at));
    Services::prompt().error(getTranslation(QStringLiteral("frmNormEdit"), QStringLiteral("string.normTooLong"),
                                            QStringLiteral("\"%1\" kan højst rumme %2 tegn."))
                                 .arg(m_caption)
                                 .arg(m_limit));
    // Takes the focus back after the error prompt so the person can keep typing.
    setFocus(Qt::OtherFocusReason);
}

void TDBEdit::setDataReadOnly(bool ro)
{
    setReadOnly(ro);
    setReadOnlyLook(this, ro);
}

void TDBEdit::refresh()
{
    // Skips refreshes raised by this control's own write.
    if (m_loading) return;
    m_loading = true;
    setText(shownText(*m_link));
    // Puts the cursor at 0 so the start of a long value shows.
    setCursorPosition(0);
    // The shown value becomes the baseline for the length check.
    m_accepted = text();
    m_loading = false;
}

void TDBEdit::commit()
{
    if (m_loading || isReadOnly() || !m_link->hasRecord()) return;
    const QString typed = storedText(*m_link, text());
    // Compared with the stored text, so leaving the field without typing does not put the dataset
    // into edit.
    if (typed == m_link->text()) return;
    m_loading = true;
    const bool ok = m_link->write(typed, true);
    m_loading = false;
    if (ok) return;
    noteEditRefused();
    // Refused (the reason has been shown): nothing is stored, the edit shows the stored
    // value again and gets the focus back to take a correction. Showing the stored value
    // keeps a second refused edit from taking the focus back in turn.
    refresh();
    // Takes the focus back on a later pass of the event loop, after the current focus change has
    // finished, and only if the edit is still visible.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()) return;
        setFocus(Qt::OtherFocusReason);
        selectAll();
    });
}

// --- check box ---

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent), m_link(new FieldLink(this, [this] { refresh(); }))
{
    // toggled fires for clicks and for setChecked; m_loading skips the setChecked call made during
    // refresh.
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading) return;
        // A read-only box stays enabled; a click on it is undone by showing the stored value
        // again.
        if (m_readOnly) {
            refresh();
            return;
        }
        m_loading = true;
        m_link->write(on, false);
        m_loading = false;
        // Shows what the field now holds, so a refused write puts the box back.
        refresh();
    });
}

void TDBCheckBox::setDataReadOnly(bool ro)
{
    m_readOnly = ro;
    setReadOnlyLook(this, ro);
}

void TDBCheckBox::refresh()
{
    if (m_loading) return;
    m_loading = true;
    const QVariant v = m_link->value();
    // A missing or null value shows unchecked.
    setChecked(v.isValid() && !v.isNull() && v.toBool());
    m_loading = false;
}

// --- date-time ---

TDBDateTimeEdit::TDBDateTimeEdit(QWidget* parent)
    : QDateTimeEdit(parent), m_link(new FieldLink(this, [this] { refresh(); }))
{
    setDisplayFormat(dataset::typedDateTimeQtFormat()); // as every date field shows dates
    connect(this, &QDateTimeEdit::editingFinished, this, [this] {
        if (m_loading || isReadOnly() || !m_link->hasRecord()) return;
        // Writes only when the date changed, so losing focus alone does not start an edit.
        if (m_link->value().toDateTime() == dateTime()) return;
        m_loading = true;
        m_link->write(dateTime(), false);
        m_loading = false;
    });
}

void TDBDateTimeEdit::setDataReadOnly(bool ro)
{
    setReadOnly(ro);
    setButtonSymbols(ro ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
    setReadOnlyLook(this, ro);
}

void TDBDateTimeEdit::refresh()
{
    if (m_loading) return;
    m_loading = true;
    const QDateTime v = m_link->value().toDateTime();
    // A missing or invalid value shows a fixed date instead of leaving the previous record's date.
    setDateTime(v.isValid() ? v : QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    m_loading = false;
}

// --- fixed-value combo ---

TDBComboBox::TDBComboBox(const QStringList& items, QWidget* parent)
    : QComboBox(parent), m_link(new FieldLink(this, [this] { refresh(); }))
{
    addItems(items);
    // activated fires only on the person's choice, not on setCurrentIndex, and writes the chosen
    // item's text.
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (m_loading) return;
        if (m_readOnly) {
            refresh();
            return;
        }
        m_loading = true;
        m_link->write(itemText(i), false);
        m_loading = false;
    });
}

void TDBComboBox::setDataReadOnly(bool ro)
{
    m_readOnly = ro;
    // Unlike the other controls, a read-only combo is disabled outright.
    setEnabled(!ro);
}

void TDBComboBox::refresh()
{
    if (m_loading) return;
    m_loading = true;
    // findText returns -1 for text that is not among the items, which leaves the combo with
    // nothing selected.
    setCurrentIndex(findText(m_link->text()));
    m_loading = false;
}

} // namespace fennaro::normeditor

#include "moc_DbControls.cpp"
