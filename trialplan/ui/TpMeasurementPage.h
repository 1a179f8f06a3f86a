#pragma once
// The plan's measurement page ("frMaalparmP"): the tree of measurement times with
// their parameters, the time panel and the parameter grid. The page opens the
// register's measurement-time dialog and parameter picker and is the picker's opener.
// The rules are in TpMeasurements.

#include "DomainClasses.h"
#include "MaalparmDialogs.h"
#include "TpFrames.h"
#include "TpMeasurementDialogs.h"
#include "TpMeasurements.h"

#include <QHash>
#include <QTreeWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace fennaro {

class TdtmTrialPlan;
class TFieldLinks;
class TpRowsModel;

// The tree: drags inside itself only, asks the page what a drop may do and lets the
// page make the change after the drag has ended.
class TpMpTree : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    std::function<bool(QTreeWidgetItem* dragged, QTreeWidgetItem* target)> canDrop;
    std::function<void(QTreeWidgetItem* dragged, QTreeWidgetItem* target)> drop;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

class TframeMaalparmP : public TTpPageFrame, public IMaalparmPickerOpener {
    Q_OBJECT
public:
    explicit TframeMaalparmP(TdtmTrialPlan& dtm, QWidget* parent = nullptr);
    ~TframeMaalparmP() override;

    void initFrame(bool forceRefresh) override;
    bool validateFrame() override;
    bool runCommand(const QString& actionName) override;
    QMenu* editMenuSource() const override { return m_popup; }
    bool newPlanid();
    void setActionEnabledDisabled();

    // The picker's add: false when refused (the user was told).
    bool addMaalparmNode(const QString& lsnnr, const QString& niveau) override
    {
        return addMaalparmFromNorm07(lsnnr, niveau);
    }
    bool addMaalparmFromNorm07(const QString& lsnnr, const QString& niveau);

    void addMaaltid();
    void deleteMaaltid();
    void copyMaaltid();
    void cutMaaltid();
    void pasteMaaltid();
    void pasteButtomMaaltid();
    void addMaalparm();
    void changeMaalparm();
    void deleteMaalparm();
    void copyMaalparm();
    void cutMaalparm();
    void pasteMaalparm();
    void editSupmaal1();
    void editSuptxt1();
    void openLedfra(TdlLedfrap::TFratype type);
    void openAnalyser();
    void ToggleFocus();
    // Whether the dragged node may be dropped on the target (nullptr: the empty space below the times).
    bool canDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) const;
    // Moves the dragged node to the target, as the drop asks; refused drops change nothing.
    void dropNode(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    // The picker the page opened (it lives while the page does).
    TfrmNorm07* picker() const;
    // The page's picker, made on first use and kept in the window.
    TfrmNorm07& makePicker();
    // Shows the picker: modal in change mode (its result), modeless for adding; tests answer it.
    static std::function<int(TfrmNorm07&, bool modal)>& showPicker();

    const TMpP* node(QTreeWidgetItem* item) const;
    QTreeWidgetItem* selectedNode() const;
    QTreeWidgetItem* timeNodeOf(int maaltidId) const;
    QTreeWidgetItem* parmNodeOf(int maalparmId) const;
    void selectNode(QTreeWidgetItem* item);

    TpMpTree* tvMaalparm = nullptr;
    QWidget* pnMaaltidp = nullptr;
    QComboBox* cbStadium1 = nullptr;
    QComboBox* cdStadium2 = nullptr;
    TClearableDateEdit* dtpDato1 = nullptr;
    QComboBox* cbOpslagSuptxt = nullptr;
    QLineEdit* edSuptxt1 = nullptr;
    QToolButton* spbEditSuptxt = nullptr;
    QLabel* lblMaaltidP = nullptr;
    QLabel* lblMaaltidId = nullptr;
    QLabel* lblMaalparmId = nullptr;
    QTableView* grMaalparmp = nullptr;
    TpRowsModel* model() const { return m_model; }

    int lastplanid_id = -1;
    int copyMaaltidp_id = 0;
    QTreeWidgetItem* cutMaaltidNode = nullptr;
    int copyMaalparmp_id = 0;
    QString copyLsnnr;
    QTreeWidgetItem* cutMaalparmNode = nullptr;
    bool translated() const { return m_translated; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString text(const QString& key, const QString& def) const;
    bool readOnly() const;
    void buildMpTree();
    bool stillStored(int timeId, int parmId);
    void keepNewTime(const TfrmMaaltidEdit& dlg);
    void clearTree();
    QTreeWidgetItem* addTimeNode(int index);
    QTreeWidgetItem* addParmNode(QTreeWidgetItem* time);
    void fillTimeNode(QTreeWidgetItem* item);
    void fillParmNode(QTreeWidgetItem* item);
    QString levelText(const QString& niveau) const;
    QString parmName(const QString& lsnnr) const;
    void onCurrentChanged(QTreeWidgetItem* now, QTreeWidgetItem* before);
    void nodeChanged(QTreeWidgetItem* item);
    void filterParms(int maaltidId);
    void refreshRootTexts(int from);
    void afterTimeMoved(int timeId, QTreeWidgetItem* before, QTreeWidgetItem* removed);
    void addParmAfterPaste(QTreeWidgetItem* time, QTreeWidgetItem* removed, int parmId);
    QTreeWidgetItem* timeOf(QTreeWidgetItem* item) const;
    bool timeHasCode(QTreeWidgetItem* time, const QString& lsnnr) const;
    QVariant invoke(const QString& method, const QVariantList& args);
    void fillPanelCombos();
    void gridCellActivated(const QModelIndex& index);
    void deleteNode(QTreeWidgetItem* item);
    void hookPosts();

    TdtmTrialPlan& m_dtm;
    QMenu* m_popup = nullptr;
    TpRowsModel* m_model = nullptr;
    TFieldLinks* m_links = nullptr;
    QHash<QTreeWidgetItem*, TMpP> m_mp;
    bool m_translated = false;
    bool m_changing = false;
    bool m_gridReset = false; // the grid's rows are re-read: its cursor moves by itself
    // The tree shows the parameter of the grid's row the person moved to.
    void followGridRow(const QModelIndex& row);
    QTreeWidgetItem* m_lastNode = nullptr;
    int m_filterTime = -1;
};

} // namespace fennaro
