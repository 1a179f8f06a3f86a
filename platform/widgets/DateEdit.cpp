/*
 * A line editor for dates that checks the text as it is typed and takes it only when the whole
 * text parses. The validator stops any keystroke that adds a character no date can hold.
 * editingFinished, commit() and a calendar pick all go through take(), which stores the parsed
 * date through setDate, and setDate emits dateChanged when the date changes. Leaving the field or
 * pressing Enter with a text that does not parse leads to refuse(), which reports the refusal and,
 * unless quiet or left to another, warns and puts the focus back with the text selected.
 */
#include "DateEdit.h"

#include "DataSetError.h"
#include "EditCommit.h"
#include "TypedDate.h"

#include "Services.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QStyle>
#include <QVBoxLayout>
#include <QValidator>

namespace fennaro {
namespace {
// Letters are no part of a date; digits and separators may be on their way to one.
class TypedDateValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Any other character, a letter for instance, rejects the keystroke outright; a text that
        // only fails to parse yet is kept as Intermediate.
        for (QChar c : input)
            if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'/' || c == u' ' || c == u',')) return Invalid;
        return dataset::parseTypedDate(input).ok ? Acceptable : Intermediate;
    }
};
// One pattern function shared by every editor and read only when an editor is built, so editors
// made before setPatternText keep the default placeholder.
std::function<QString()>& patternText()
{
    static std::function<QString()> f;
    return f;
}
} // namespace

void TDateEdit::setPatternText(std::function<QString()> pattern)
{
    patternText() = std::move(pattern);
}

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new TypedDateValidator(this));
    setPlaceholderText(patternText() ? patternText()() : dataset::typedDatePattern());
    QAction* pick = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(pick, &QAction::triggered, this, &TDateEdit::showCalendar);
    // The result is ignored here: a text that does not parse is handled by focusOutEvent and
    // keyPressEvent.
    connect(this, &QLineEdit::editingFinished, this, [this] { take(); });
}

void TDateEdit::setDate(const QDate& date)
{
    const QDate d = date.isValid() ? date : QDate();
    const QString t = dataset::typedDateText(d);
    // The text is rewritten in the fields' format only when it differs, and the signal fires only
    // when the date itself changed.
    if (text() != t) setText(t);
    if (d == m_date) return;
    m_date = d;
    emit dateChanged(m_date);
}

bool TDateEdit::holdsDate() const
{
    return dataset::parseTypedDate(text()).ok;
}

QString TDateEdit::caption() const
{
    if (!m_caption.isEmpty()) return m_caption;
    const auto shown = [](const QLabel* l) {
        // A label "&Start date:" gives "Start date": mnemonic markers and one trailing colon are
        // dropped.
        QString t = l->text().remove(u'&').trimmed();
        if (t.endsWith(u':')) t.chop(1);
        return t;
    };
    if (QWidget* top = window()) {
        for (const QLabel* l : top->findChildren<QLabel*>())
            if (l->buddy() == this && !shown(l).isEmpty()) return shown(l);
        auto* self = const_cast<TDateEdit*>(this);
        for (const QFormLayout* form : top->findChildren<QFormLayout*>())
            if (const auto* l = qobject_cast<const QLabel*>(form->labelForField(self)); l && !shown(l).isEmpty())
                return shown(l);
    }
    return accessibleName();
}

namespace {
bool dateEditCancelButton(const QWidget* w)
{
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    if (!b) return false;
    if (b->property(TDateEdit::kCancels).toBool()) return true;
    const auto* box = qobject_cast<const QDialogButtonBox*>(b->parentWidget());
    return box && box->buttonRole(const_cast<QAbstractButton*>(b)) == QDialogButtonBox::RejectRole;
}
} // namespace

QString TDateEdit::refusalMessage(const QString& caption, const QString& text)
{
    return dataset::FieldValueError::format(caption, text, dataset::FieldValueError::Kind::Date);
}

bool TDateEdit::take()
{
    const dataset::TypedDate typed = dataset::parseTypedDate(text());
    if (!typed.ok) return false;
    // Shown as the fields show dates; the date is the one typed.
    setDate(typed.date);
    return true;
}

void TDateEdit::refuse()
{
    // The refusal is reported every time, even when no message follows.
    noteEditRefused();
    // The message itself takes the focus: that is no second refusal.
    if (m_telling || !m_tells || editCommitIsQuiet()) return;
    {
        const QScopedValueRollback telling(m_telling, true);
        Services::prompt().warn(refusalMessage(caption(), text()));
    }
    // The focus returns to the field with the whole text selected, so the next keystroke replaces
    // it.
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

bool TDateEdit::commit()
{
    if (take()) return true;
    refuse();
    return false;
}

void TDateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled()) return;
    if (!m_calendar) {
        auto* popup = new QWidget(this, Qt::Popup);
        // The popup is built once and only hidden after a pick, so the same calendar is reused.
        popup->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(popup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(popup);
        m_calendar->setObjectName(QStringLiteral("calDate"));
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate& d) {
            m_calendar->window()->hide();
            setDate(d);
            setFocus(Qt::PopupFocusReason);
            // Emitting editingFinished runs take() on the text that setDate just wrote.
            emit editingFinished();
        });
        // Activation (Enter or a double click on a day) is forwarded to clicked, so it picks the
        // date in the same way.
        connect(m_calendar, &QCalendarWidget::activated, m_calendar.data(), &QCalendarWidget::clicked);
    }
    // What is typed counts; an empty (or not yet valid) field opens on today.
    const dataset::TypedDate typed = dataset::parseTypedDate(text());
    const QDate shown = typed.ok && typed.date.isValid() ? typed.date : QDate::currentDate();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    QWidget* popup = m_calendar->window();
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void TDateEdit::focusOutEvent(QFocusEvent* event)
{
    // A message or the calendar taking the focus, or another window: the person has not left the field.
    // A press on the window's cancel button: the window closes without storing, the text unrefused.
    const bool cancelling =
        event->reason() == Qt::MouseFocusReason && dateEditCancelButton(QApplication::focusWidget());
    // Leaving the window counts only in quiet mode; otherwise switching windows keeps a refused
    // text without a message.
    const bool leaving = !m_telling && !cancelling && event->reason() != Qt::PopupFocusReason &&
                         (event->reason() != Qt::ActiveWindowFocusReason || editCommitIsQuiet());
    if (leaving && !holdsDate()) {
        refuse();
        // When the editor tells the refusal itself and is not quiet, the base focus-out handling
        // is skipped.
        if (m_tells && !editCommitIsQuiet()) return;
    }
    QLineEdit::focusOutEvent(event);
}

void TDateEdit::keyPressEvent(QKeyEvent* event)
{
    // F4, or Alt with Up or Down, opens the calendar and the key goes no further.
    if (event->key() == Qt::Key_F4 ||
        ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !holdsDate()) {
        refuse();
        // A refusal the editor told swallows Enter; one left to another still lets Enter reach the
        // line edit.
        if (m_tells) return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace fennaro

#include "moc_DateEdit.cpp"
