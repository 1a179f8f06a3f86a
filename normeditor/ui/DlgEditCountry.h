#pragma once
// Edits one per-country field of one norm item for every country: a tab per
// country of the system, one edit showing the field in that country's row.

#include <QDialog>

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
    void done(int r) override;

private:
    void prepare();
    void tabChanged(int index);
    void typedOnMissingRow();

    TdtmNormer* m_dm;
    QTabBar* m_tabs;
    TDBEdit* m_edit;
    QPushButton* m_ok;
    bool m_prepared = false;
    bool m_closing = false;
    QString m_missingCountry; // the shown tab's country has no row for the item
};

} // namespace fennaro::normeditor
