#pragma once
// The norm-table editor's window: the table choice, the searchable and sortable
// item list, and the edit panel built from the open table's fields with the
// country panel below it.

#include "NormPanel.h"
#include "StartMain.h"

#include <QAbstractTableModel>
#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QSplitter;
class QTableView;
class QGroupBox;

#include "ClientDataSet.h"

namespace fennaro::dataset {
class ClientDataSet;
class Field;
} // namespace fennaro::dataset

namespace fennaro::normeditor {

class TdtmNormer;
struct NormTableDef;

// The keys that drop a writable lookup combo's list down: the arrows, the digits and the
// character codes from A up to 230 (Qt's codes of Latin-1 letters are their own: Æ 198, Ø 216, Å 197).
bool lookupDropDownKey(int key);

// The item list: one column per listed field of the edit dataset.
class NormListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit NormListModel(QObject* parent = nullptr);
    void setDataSet(dataset::ClientDataSet* ds, const QStringList& fields);
    dataset::ClientDataSet* dataSet() const { return m_ds; }
    const QStringList& fields() const { return m_fields; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    std::function<QString(const QString& field)> title;

private:
    QPointer<dataset::ClientDataSet> m_ds;
    QStringList m_fields;
    std::vector<int> m_index;
    QList<QMetaObject::Connection> m_links;
};

class TfrmNormEdit : public TModuleWindow {
    Q_OBJECT
public:
    explicit TfrmNormEdit(QWidget* parent = nullptr);
    ~TfrmNormEdit() override;

    TdtmNormer* dm() const { return m_dm; }
    // Opens table nr (1 to 13) as the list's entry nr does.
    void openNormEdit(int normNr);
    // The list entry chosen (from 1); false when the open table could not be saved.
    bool selectTable(int entry);
    // Save point before another table, the crop group, "Alle afgrøder" and closing.
    bool cbNormSelectDropDown();
    int activeNormNr() const { return m_activeNr; }
    QString activeNormName() const { return m_activeNormName; }
    dataset::ClientDataSet* editDataSet() const;
    QString orderField() const { return FOrderField; }
    void setOrderField(const QString& field, const QString& shownAs = QString());
    // The generated panel's rows, as built for the open table.
    const QList<PanelRow>& editRows() const { return m_editRows; }
    const QList<PanelRow>& countryRows() const { return m_countryRows; }
    QWidget* panelControl(const QString& name) const;

    void saetReadOnlyFields();
    void normEditAfterScroll();
    void normEditBeforeScroll();
    void showNoItem();
    void cbActiveCountryClick();
    void langButtonClick(const QString& fieldName);
    bool rereadUnlessKept(dataset::ClientDataSet* ds);
    void countryButtonClick(const QString& fieldName);
    void acAddExecute();
    void acSyncroniseNorm05Execute();
    void acFilterExecute();
    void acRemFilterExecute();
    void grNormListTitleClick(int column);
    void edtFindChange(const QString& text);
    void chooseCropGroup(int index);
    void allCropsClicked(bool on);

    // Tests: runs before a modal dialog of the window is shown.
    std::function<void(QDialog*)> beforeDialog;

    QComboBox* cbNormSelect = nullptr;
    QComboBox* cbSortsgrupper = nullptr;
    QCheckBox* cbAllCrops = nullptr;
    QLineEdit* edtFind = nullptr;
    QLabel* lblOrderField = nullptr;
    QTableView* grNormList = nullptr;
    QWidget* pnLeft = nullptr;
    QWidget* pnRight = nullptr;
    QWidget* pnRigthTop = nullptr;
    QCheckBox* cbActiveCountry = nullptr;
    QScrollArea* FScrollBox = nullptr;
    QGroupBox* FCountryPanel = nullptr;
    QAction* acClose = nullptr;
    QAction* acFilter = nullptr;
    QAction* acRemFilter = nullptr;
    QAction* acAdd = nullptr;
    QAction* acSyncroniseNorm05 = nullptr;

protected:
    bool canClose() override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildUi();
    void setEditDataset();
    void freePanels();
    QWidget* addEdit(QWidget* parent, const PanelRow& row, dataset::ClientDataSet* ds, int gridRow, bool country);
    void saetListeGridFields(const QString& columns);
    void setNormScreen(const QString& name);
    void getNormScreen(const QString& name);
    void showCountryPanel(bool on);
    QString translation(const QString& key, const QString& def) const;
    int runDialog(QDialog* d);
    void updateActions();

    TdtmNormer* m_dm = nullptr;
    NormListModel* m_model = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_top = nullptr;
    int m_activeNr = 0;
    int m_entry = 0;
    QString m_activeNormName;
    QString FOrderField;
    QString FlanguageEditFields;
    QList<PanelRow> m_editRows, m_countryRows;
    bool m_wired = false; // the scroll events and the "Aktiv i" click are attached
    bool m_shown = false;
    bool m_closing = false;
};

extern TfrmNormEdit* frmNormEdit;

} // namespace fennaro::normeditor
