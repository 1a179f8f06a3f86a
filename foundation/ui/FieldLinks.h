#pragma once
#include <optional>
// Editors of a window bound to fields of a dataset's current
// record: they show the record as it moves or changes, and a person's change
// puts the record into edit and sets the field. A read-only dataset keeps its
// values (the editor shows them again). Numbers are shown in the locale's form.
// A text that is not a number or a real date is refused with a message naming
// the field; the text and the focus stay for the person to mend it.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <utility>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace fennaro {
class TDateEdit;
namespace dataset {
class ClientDataSet;
class Field;
} // namespace dataset

class TFieldLinks : public QObject {
    Q_OBJECT
public:
    explicit TFieldLinks(QObject* parent = nullptr) : QObject(parent) {}
    void text(QLineEdit* w, dataset::ClientDataSet* ds, const QString& field, bool readOnly = false);
    void check(QCheckBox* w, dataset::ClientDataSet* ds, const QString& field, const QString& on = QStringLiteral("Ja"),
               const QString& off = QStringLiteral("Nej"));
    void memo(QPlainTextEdit* w, dataset::ClientDataSet* ds, const QString& field);
    void date(TDateEdit* w, dataset::ClientDataSet* ds, const QString& field);
    // A combo whose items carry the stored value as their data ("name<TAB>value" lists).
    void mapped(QComboBox* w, dataset::ClientDataSet* ds, const QString& field);
    void refresh();
    // Sets a field of the current record from a person's change; false when the record may not change.
    static bool write(dataset::ClientDataSet* ds, const QString& field, const QVariant& value);

private:
    enum class Kind { Text, Check, Date, Mapped, Memo };
    struct Link {
        QPointer<QWidget> w;
        QPointer<dataset::ClientDataSet> ds; // may go before its editors (a window's data module)
        QString field;
        Kind kind;
        QString on, off;
    };
    bool eventFilter(QObject* watched, QEvent* event) override;
    void watchFocus(QWidget* w, const Link& l);
    // A typed value turned down: the message, then the focus back where it was typed.
    void refuse(const Link& l, const QString& message);
    void refused(const Link& l);
    void keepFocus(const Link& l);
    void add(const Link& l);
    static bool whole(const Link& l);
    void show(const Link& l);
    void userChanged(const Link& l);
    QList<Link> m_links;
    QList<std::pair<QObject*, Link>> m_focusWatched;
    QList<dataset::ClientDataSet*> m_watched;
    bool m_loading = false;
    int m_refusals = 0;
    bool m_refusing = false; // a message is up: the focus it takes is not the person leaving
};

// The caption the open windows show a field by: the label beside an editor bound to it, else its
// visible grid column's title; empty when no window shows it.
QString captionShownFor(const dataset::Field& f);
// Makes Field::shownCaption() ask the open windows.
void installShownCaptions();
// The text a combo of choices bound to the field shows for a stored value (a level by its name, not
// its number); null when no such combo holds the value. An empty value reads as empty.
std::optional<QString> choiceShownFor(const dataset::ClientDataSet& ds, const dataset::Field& f, const QVariant& v);
// An editor bound to a field outside the field links (a generated panel's control) is marked the same
// way, so the field is named by the label beside it.
void markShownField(QWidget* editor, dataset::ClientDataSet* ds, const QString& field);

} // namespace fennaro
