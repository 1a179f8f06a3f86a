#pragma once
// A data-aware lookup combo: it lists the rows of a lookup dataset by their
// shown column and stores the chosen row's key in a field of the bound
// dataset. The shown columns come as a list of entries "field<TAB>width<TAB>
// title<TAB>flag" (width in characters); the first entry is what the list and
// the edit show. A stored key the lookup does not hold shows nothing.

#include "ClientDataSet.h"

#include <QComboBox>
#include <QPointer>
#include <QStringList>

namespace fennaro {

class TwwDBLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TwwDBLookupCombo(QWidget* parent = nullptr);

    // The record whose field holds the key.
    void setDataSource(dataset::ClientDataSet* dataSet);
    dataset::ClientDataSet* dataSource() const { return m_data; }
    void setDataField(const QString& fieldName);
    QString dataField() const { return m_dataField; }

    // The shown columns; a field not in the lookup table is an error once a table is set.
    void setSelected(const QStringList& entries);
    QStringList selected() const { return m_selected; }
    QString displayField() const;
    int displayWidthChars() const; // the first column's width

    // A table without the current lookup field clears it.
    void setLookupTable(dataset::ClientDataSet* table);
    dataset::ClientDataSet* lookupTable() const { return m_table; }
    // Empty clears it; a name the lookup table lacks throws.
    void setLookupField(const QString& fieldName);
    QString lookupField() const { return m_lookupField; }

    // A read-only combo still opens its list to be read; a choice there changes nothing.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // The key shown now (null when nothing is).
    QVariant currentKey() const;
    // Shows the bound field's value again. The combo follows the bound dataset's
    // signals by itself (scrolling, inserting, a value set in code, posting, cancelling).
    void refreshFromField();

protected:
    void hidePopup() override;

private:
    void rebuildItems();
    // Whether the list must stay as it is: open, or closing with the person's choice not yet taken.
    bool choosing() const;
    void chosen(int index);
    void checkField(const QString& fieldName) const;
    QPointer<dataset::ClientDataSet> m_data;
    QPointer<dataset::ClientDataSet> m_table;
    QString m_dataField;
    QString m_lookupField;
    QStringList m_selected;
    QList<QMetaObject::Connection> m_dataLinks;
    QList<QMetaObject::Connection> m_tableLinks;
    bool m_updating = false;
    bool m_readOnly = false;
    bool m_closing = false;        // the open list is closing: its choice comes right after
    bool m_rebuildPending = false; // the table changed while a choice was being made
};

} // namespace fennaro
