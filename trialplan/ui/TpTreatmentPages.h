#pragma once
// The plan's basic-treatments page with its fertiliser-samples dialog, and the
// trial-treatments page: the treatments of each factor with their times, doses and
// specifications, the factor names and the variety import. Both pages open the
// product picker and take its choices through IProductPickerOpener.

#include "PickerOpener.h"
#include "TpFrames.h"
#include "TpTreatments.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QTableView;

namespace fennaro {

class TdtmTrialPlan;
class TwwDBLookupCombo;

// What a page asks of the product picker.
struct TpPickerRequest {
    QWidget* owner = nullptr;
    IProductPickerOpener* opener = nullptr;
    const IPickerNorms* norms = nullptr;
    TNormType normType = TNormType::no03_06;
    QString caption;
    QString sortsgruppe;
    bool editMode = false; // modal; the answer is the chosen code (empty: cancelled)
    QString lsnnr;         // edit mode: the code preselected
};
// Opens the product picker: modeless in add mode (empty answer), modal in edit mode (the chosen code,
// empty when cancelled). Tests answer it.
std::function<QString(const TpPickerRequest&)>& tpProductPicker();

// A dataset's rows with the page's own columns, cell rules and painting.
class TpRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        Column(QString f, QString t, std::function<QString(int row)> d = {})
            : field(std::move(f)), title(std::move(t)), display(std::move(d))
        {
        }
        QString field; // the dataset's field, or a name the display function answers
        QString title;
        std::function<QString(int row)> display; // empty: the field's text
        // Edited by choosing a row of `lookup`: its `key` is written into writeField (empty: field).
        dataset::ClientDataSet* lookup = nullptr;
        QString key, show, writeField;
        bool clearable = false; // the list offers an empty choice
        bool date = false;      // edited with a date picker
    };
    TpRowsModel(dataset::ClientDataSet* ds, QList<Column> columns, QObject* parent = nullptr);
    std::function<TpFbCell(int row, const QString& field)> cell; // empty: every data field writable
    void setTitle(int column, const QString& title);
    const QList<Column>& columns() const { return m_columns; }
    int columnOf(const QString& field) const;
    dataset::ClientDataSet* dataSet() const { return m_ds; }
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return int(m_columns.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void refreshAll();

private:
    dataset::ClientDataSet* m_ds;
    QList<Column> m_columns;
};

// The grid editors of the plan pages: lookup lists, the date picker, and a "..." mark on
// cells that open a dialog.
class TpCellDelegate : public QStyledItemDelegate {
public:
    explicit TpCellDelegate(TpRowsModel* model, QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TpRowsModel* m_model;
};

class TfrmGproverp : public QDialog {
    Q_OBJECT
public:
    TfrmGproverp(TdtmTrialPlan& dtm, QWidget* parent = nullptr);
    ~TfrmGproverp() override;
    QString orglsnnr;
    int gprovnr = 0;
    QTableView* grGproverp = nullptr;
    QListWidget* clbAnalyser = nullptr; // the analyses ordered for the current sample
    QLineEdit* edSoeg = nullptr;
    void addGproverp();
    void deleteGproverp();
    void choose(bool none);
    void closeKeep();
    // The checklist of the current sample: built from norm 07's analyses, saved back as rows.
    void buildChecklist();
    bool saveChecklist(); // false: refused, the rows are kept
    void search(const QString& text);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    TdtmTrialPlan& m_dtm;
    TpRowsModel* m_model = nullptr;
    bool m_building = false;
};

class TframeGrundbehp : public TTpPageFrame, public IProductPickerOpener {
    Q_OBJECT
public:
    TframeGrundbehp(TdtmTrialPlan& dtm, QWidget* parent = nullptr);
    void initFrame(bool forceRefresh) override;
    bool validateFrame() override;
    bool runCommand(const QString& actionName) override;
    QMenu* editMenuSource() const override { return m_popup; }
    void addToBehandling(const QString& lsnnr) override;
    void addFrame();
    void deleteFrame();
    void copyFrame();
    void pasteFrame();
    void chooseSample();
    void enableDisableActions();
    QString copyGrundbehpIds;
    QTableView* grGrundbehp = nullptr;
    TpRowsModel* model() const { return m_model; }
    // Shows the samples dialog; tests answer it.
    static std::function<int(TfrmGproverp&)>& execDialog();

private:
    QString text(const QString& key, const QString& def) const;
    TdtmTrialPlan& m_dtm;
    TpPickerNorms m_norms;
    TpRowsModel* m_model = nullptr;
    QMenu* m_popup = nullptr;
    QLabel* m_header = nullptr;
    int m_lastPlanid = -1;
};

class TframeForsbehp : public TTpPageFrame, public IProductPickerOpener {
    Q_OBJECT
public:
    enum TbehAddType { bhForsdos = 0, bhSekmid = 1 };
    TframeForsbehp(TdtmTrialPlan& dtm, QWidget* parent = nullptr);
    ~TframeForsbehp() override;
    void initFrame(bool forceRefresh) override;
    bool validateFrame() override;
    bool runCommand(const QString& actionName) override;
    QMenu* editMenuSource() const override { return m_popup; }
    // The picker's add: a dose of the current time or a specification of the current dose.
    void addToBehandling(const QString& lsnnr) override { addToBehandlinger(lsnnr); }
    void addToBehandlinger(const QString& lsnnr);
    void openPicker(TbehAddType type);
    void editProduct(bool spec);
    void chooseSample();
    void editFakbet();
    void sortImport();
    // The alternative time text in every language; `first` is the key typed in the cell.
    void editSupbeh(QChar first = QChar());
    // The treatment's attributes under its cell; hidden again by OK or leaving it.
    void showAttributPanel();
    void hideAttributPanel();
    // The dialog of the current cell, as a double click or Enter on it opens it.
    void cellButton(const QModelIndex& index, QChar first = QChar());
    void setActionEnabledDisabled();
    TactiveSection section() const;
    QTabBar* tbcFaktor = nullptr;
    QTableView* grFb = nullptr;
    TpRowsModel* model() const { return m_model; }
    TbehAddType behAddType = bhForsdos;
    TpCutMark copyLedtxtp, copyForsbehp;
    QFrame* pnlAttribut = nullptr;
    QWidget* pnlAfgr = nullptr; // the crop part, for the first factor only
    TwwDBLookupCombo *cbAfprstat = nullptr, *cbOptmark = nullptr, *cbAfgrnr = nullptr, *cbEafgrnr = nullptr;
    QPushButton* btnAttrOk = nullptr;
    // Asks a yes/no question or runs a dialog; tests answer them.
    static std::function<bool(const QString&)>& confirm();
    static std::function<int(QDialog&)>& execDialog();

private:
    QMetaObject::Connection m_leavePanel;
    QString text(const QString& key, const QString& def) const;
    void buildAttributPanel();
    void openFactor(int index);
    void refreshFb(bool toLast = false);
    void structural(const QString& method, const QVariantList& args);
    bool planReadOnly() const;
    TdtmTrialPlan& m_dtm;
    TpPickerNorms m_norms;
    TpRowsModel* m_model = nullptr;
    QMenu* m_popup = nullptr;
    int m_lastPlanid = -1;
    int m_lastTab = -1;
    bool m_switching = false;
};

} // namespace fennaro
