#pragma once
// "Opret normemne": confirms the creation of a norm item and asks for its group.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace fennaro {
class TwwDBLookupCombo;
namespace dataset {
class ClientDataSet;
}
} // namespace fennaro

namespace fennaro::normeditor {

class TdlgAddNorm : public QDialog {
    Q_OBJECT
public:
    explicit TdlgAddNorm(QWidget* parent = nullptr);

    QString normTableName() const { return m_tableName; }
    // Appends "-" and the name to the caption; "NORM02" switches to crop groups.
    void setNormTableName(const QString& name);
    dataset::ClientDataSet* groupTable() const { return m_groupTable; }
    // None hides the group choice; the combo proposes the table's current row.
    void setGroupTable(dataset::ClientDataSet* table);
    // The chosen group, after OK.
    QString groupNo() const { return m_groupNo; }

    TwwDBLookupCombo* cbGroup() const { return m_cbGroup; }
    QPushButton* btnOK() const { return m_ok; }

    void accept() override;

private:
    QString m_tableName;
    dataset::ClientDataSet* m_groupTable = nullptr;
    QString m_groupNo;
    bool m_varietyMode = false;
    QString m_baseCaption;
    QPlainTextEdit* m_memo;
    QLabel* m_lblGroup;
    TwwDBLookupCombo* m_cbGroup;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace fennaro::normeditor
