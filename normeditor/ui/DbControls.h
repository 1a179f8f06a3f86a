#pragma once
// Small data-aware editors of the norm editor's generated panels: each shows
// one field of the current record of a client dataset and writes what the
// user enters into it (the dataset goes into edit on the first change).

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

#include "ClientDataSet.h"

namespace fennaro::dataset {
class ClientDataSet;
}

namespace fennaro::normeditor {

// The link of one control to one field; refresh runs whenever the record shown changes.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QObject* parent, std::function<void()> refresh);
    void bind(dataset::ClientDataSet* ds, const QString& fieldName);
    dataset::ClientDataSet* dataSet() const { return m_ds; }
    const QString& fieldName() const { return m_field; }
    // The field's value (null without a current record).
    QVariant value() const;
    QString text() const;
    bool hasRecord() const;
    // Writes the value or text into the field; false (with the reason shown) when refused.
    bool write(const QVariant& value, bool asText);

private:
    QPointer<dataset::ClientDataSet> m_ds;
    QString m_field;
    std::function<void()> m_refresh;
    QList<QMetaObject::Connection> m_links;
};

// Read-only controls get the button-face colour.
void setReadOnlyLook(QWidget* w, bool readOnly);

class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    FieldLink* link() const { return m_link; }
    void setDataReadOnly(bool ro);
    bool dataReadOnly() const { return isReadOnly(); }
    // A text longer than the field holds is refused as it is typed or pasted, with a
    // message naming the field (caption); nothing of it is cut off silently.
    void setTextLimit(int chars, const QString& caption);

private:
    void refresh();
    void commit();
    void edited(const QString& text);
    FieldLink* m_link;
    bool m_loading = false;
    int m_limit = 0;
    QString m_caption;
    QString m_accepted; // the text before the last keystroke
};

class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    FieldLink* link() const { return m_link; }
    void setDataReadOnly(bool ro);
    bool dataReadOnly() const { return m_readOnly; }

private:
    void refresh();
    FieldLink* m_link;
    bool m_loading = false;
    bool m_readOnly = false;
};

class TDBDateTimeEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit TDBDateTimeEdit(QWidget* parent = nullptr);
    FieldLink* link() const { return m_link; }
    void setDataReadOnly(bool ro);
    bool dataReadOnly() const { return isReadOnly(); }

private:
    void refresh();
    FieldLink* m_link;
    bool m_loading = false;
};

// A combo of fixed values ("J"/"N") for a string field.
class TDBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBComboBox(const QStringList& items, QWidget* parent = nullptr);
    FieldLink* link() const { return m_link; }
    void setDataReadOnly(bool ro);
    bool dataReadOnly() const { return m_readOnly; }

private:
    void refresh();
    FieldLink* m_link;
    bool m_loading = false;
    bool m_readOnly = false;
};

} // namespace fennaro::normeditor
