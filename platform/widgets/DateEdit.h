#pragma once
// The one date editor of the program: a line that takes the date as a person
// types it (day first, with or without separators, see TypedDate.h) and keeps
// the text exactly as typed until it is a date. A text that is no date is
// refused as a whole with a message naming the field, the text and the focus
// stay; nothing is guessed from part of it, and it is never emptied behind the
// person's back. The calendar (button, Alt+Down or F4) opens on the date shown,
// or on today when the field is empty.

#include <QCalendarWidget>
#include <QDate>
#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace fennaro {

class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);

    // The date last taken (typed, picked or set); null when the field is empty.
    // While a refused text stands, this is still the date before it.
    QDate date() const { return m_date; }
    void setDate(const QDate& date);
    void clearDate() { setDate(QDate()); }
    // The text is a date or empty.
    bool holdsDate() const;
    // The name refusals give the field; without one, the text of the label whose buddy it is, or
    // of its label in a form.
    void setCaption(const QString& caption) { m_caption = caption; }
    QString caption() const;
    // A cell editor leaves the telling to its grid's delegate.
    void setTellsRefusal(bool on) { m_tells = on; }
    // Takes the typed text as leaving the field would; false when it was refused
    // (the person was told, unless the telling is left to another).
    bool commit();
    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

    // A button with this property set closes its window without storing (its "Annuller"): a press
    // on it leaves a refused text without the refusal. A dialog button box's reject button is one.
    static constexpr const char* kCancels = "fennaroCancels";

    // The message of a refused date.
    static QString refusalMessage(const QString& caption, const QString& text);
    // The pattern an empty field shows ("dd.mm.åååå"), in the session's language.
    static void setPatternText(std::function<QString()> pattern);

signals:
    // A new date was taken (null: emptied).
    void dateChanged(const QDate& date);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool take();
    void refuse();
    QDate m_date;
    QString m_caption;
    bool m_tells = true;
    bool m_telling = false;
    QPointer<QCalendarWidget> m_calendar;
};

} // namespace fennaro
