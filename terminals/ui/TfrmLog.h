#pragma once
// The exchange-log viewer ("Tidligere ind- og udlæsninger"): the unit's exchange
// logs, data from the terminal on one tab and data to it on the other, each log's
// text and its trials, and deleting logs older than a week.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTabBar;
class QTextEdit;

namespace fennaro {
class TdtmMain;
class TDBGrid;
namespace dataset {
class ClientDataSetModel;
}
} // namespace fennaro

namespace fennaro::terminals {

class TfrmLog : public QDialog {
    Q_OBJECT
public:
    // The register has opened cdMasterlog.
    explicit TfrmLog(TdtmMain& dm, QWidget* parent = nullptr);
    ~TfrmLog() override;

    QTabBar* tabLog() const { return m_tabLog; }
    TDBGrid* grdMaster() const { return m_grdMaster; }
    TDBGrid* grdDetail() const { return m_grdDetail; }
    QTextEdit* memMaster() const { return m_memMaster; }
    QTextEdit* memDetail() const { return m_memDetail; }
    QPushButton* btnSletLog() const { return m_btnSletLog; }

    void deleteOldLogs();
    // The help of the terminal exchange, which F1 opens.
    std::function<void(const QString&)> showHelp;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString txt(const char* key) const;
    void tabChange();
    void showMaster();
    void showDetail();

    TdtmMain& m_dm;
    QTabBar* m_tabLog;
    QLabel* m_lblMaster;
    QLabel* m_lblDetail;
    TDBGrid* m_grdMaster;
    TDBGrid* m_grdDetail;
    QTextEdit* m_memMaster;
    QTextEdit* m_memDetail;
    QPushButton* m_btnSletLog;
    QPushButton* m_btnLuk;
    dataset::ClientDataSetModel* m_modelMaster;
    dataset::ClientDataSetModel* m_modelDetail;
};

} // namespace fennaro::terminals
