#pragma once
// "Tilføj middel": the product picker over the norm tables of crops, varieties,
// fertilisers, pesticides and other products. An opener page gives it its data
// module's norm tables (IPickerNorms) and itself; in add mode every add hands
// the chosen code to the opener's IProductPickerOpener and the picker stays
// open, in edit mode the add button closes it with OK and selectedlsnnr holds
// the choice. Any module's page can open it.

#include "PickerActivation.h"
#include "PickerOpener.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace fennaro {

class TFieldGrid;
namespace dataset {
class ClientDataSet;
}

class TfrmNorm03_06 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNorm03_06(QWidget* parent = nullptr);
    ~TfrmNorm03_06() override;

    // Set dtm first, then normType, then the others.
    void setDtm(IPickerNorms* norms);
    void setNormType(TNormType t);
    TNormType normType() const { return m_normType; }
    void setSortsgruppe(const QString& progrbet);
    QString selectedlsnnr;
    bool editmp = false;
    QPointer<QObject> openedBy;

    // The group of the shown tab: 0 crops, 1 varieties, 2 commercial, 3 organic fertilisers, 4 pesticides, 5 other.
    int group() const;
    // Add (the button, a double click, Enter).
    void add();
    // Each time the dialog becomes active; tests call it as showing does.
    void activate();

    QLineEdit* edtFind = nullptr;
    QTabBar* tabGroup = nullptr;
    QLabel* lblGruppenavn = nullptr;
    QComboBox* cbSortsgruppe = nullptr;
    QComboBox* cbMiddelGruppe = nullptr;
    TFieldGrid* grNorm01 = nullptr;
    TFieldGrid* grNorm02 = nullptr;
    TFieldGrid* grNorm03_06 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    dataset::ClientDataSet* products() const { return m_products.get(); }

protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString text(const QString& key, const QString& def) const;
    void tabChanged();
    void varietyFilter();
    void pesticideFilter();
    void search(const QString& s);
    dataset::ClientDataSet* shownList() const;
    TFieldGrid* shownGrid() const;
    void enableAdd();
    // The shown list's current row visible and highlighted: what "Tilføj" would add.
    void showCurrentRow();
    TPickerActivation m_activation;

    IPickerNorms* m_norms = nullptr;
    std::unique_ptr<dataset::ClientDataSet> m_products;
    TNormType m_normType = TNormType::no03_06;
    int m_tabAdd = 2;
    QString m_hostaar;
    QString m_sortsgruppe;
};

} // namespace fennaro
