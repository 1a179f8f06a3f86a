#pragma once
// Edits one per-country field of one norm item for every country: a tab per
// country of the system, one edit showing the field in that country's row.
// What is typed on each tab goes into its own country's row when the edit is
// left (so a lost connection keeps it) and at the latest at OK (or the window's
// close button), which sends them; Escape does the same, so nothing typed is dropped.

#include <QDialog>
#include <QHash>

class QTabBar;
class QPushButton;

namespace fennaro::dataset {
class ClientDataSet;
}

namespace fennaro::normeditor {

class TDBEdit;
class TdtmNormer;

class TdlgEditCountry : public QDialog {
    Q_OBJECT
public:
    explicit TdlgEditCountry(TdtmNormer* dm, QWidget* parent = nullptr);

    // Set by the opener before showing.
    dataset::ClientDataSet* cdCountry = nullptr;
    QString countryFieldName;
    QString lsnnr;
    QString owner; // the item's owner country
    bool editOnlyOwnCountry = false;

    QTabBar* tabCountries() const { return m_tabs; }
    TDBEdit* edCountryField() const { return m_edit; }
    QPushButton* btnOK() const { return m_ok; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepare();
    void tabChanged(int index);
    void keepTyped();
    QString storedText(const QString& country) const;
    // tell: a refused value is shown with its tab; otherwise it waits for OK to tell it.
    bool writeTyped(bool tell = true);

    TdtmNormer* m_dm;
    QTabBar* m_tabs;
    TDBEdit* m_edit;
    QPushButton* m_ok;
    bool m_prepared = false;
    bool m_closing = false;
    QString m_shownCountry;          // the country whose value the edit shows
    QHash<QString, QString> m_typed; // country -> the text typed on its tab, until OK
};

} // namespace fennaro::normeditor
