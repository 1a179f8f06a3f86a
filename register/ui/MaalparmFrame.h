#pragma once
// The register's page of measurement times and parameters ("frameMp", page 5):
// the tree of times and parameters, the header of the selected parameter and
// its values in the plot, treatment or trial grid, and the page's commands.
// The rules live in MaalparmLogic; the grid fill in the data module.

#include "MaalparmDialogs.h"
#include "MaalparmLogic.h"
#include "RegisterFrame.h"

#include <QDate>
#include <QHash>
#include <QIcon>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace fennaro {

class TDBGrid;
class TdtmMain;
class TNodeDataHandler;
class TNodeDataInfo;
namespace dataset {
class ClientDataSetModel;
}

// The picture of a parameter node: its status (0 to 4), plus 4 when approved.
QIcon maalparmStatusIcon(int index);

class TframeMaalparm : public TRegisterFrame, public IMaalparmPickerOpener {
    Q_OBJECT
public:
    TframeMaalparm(TfrmMain* host, int page, QWidget* parent = nullptr);
    ~TframeMaalparm() override;

    void initFrame() override;
    bool validateFrame() override { return validatePageData(); }
    void DoOnChangeTabLeaving() override;
    void DoOnScrolledToNewKardex_LetGo() override;
    void DoDestroy() override;
    bool runCommand(const QString& actionName) override;
    QString clipboardText() override;
    QString getPrintParm() override;
    QMenu* editMenuSource() override;

    bool validatePageData();
    bool saveAllMaalparm();
    bool addMaalparmNode(const QString& lsnnr, const QString& niveau) override;

    // Commands (also for tests).
    void addMaaltid();
    void changeMaaltid();
    void deleteMaaltid();
    void addMaalparm();
    void changeMaalparm();
    void deleteMaalparm();
    void changeNiveau();
    void copyMaalparm();
    void pasteMaalparm(bool inclMaalinger, bool asNew);
    bool doCreateMaaling();
    void NullstilMp(bool notDone);
    void approve(bool on);
    void copyMaalingerInGrid(maalparm::TCopyType type);
    void pasteMaalingerToGrid();
    void markOutlier();
    // The calculation type chosen in cbBeregnTypeId: saved, and the node shows it.
    void changeBeregnType();
    bool addNotat() override;
    void ToggleFocus();
    bool canEditMp(bool withMessage = true);

    // State for tests and the window.
    QTreeWidget* tvMaalparm = nullptr;
    QCheckBox* chShowAllMaalparm = nullptr;
    QCheckBox* chIkkeUdfoert = nullptr;
    QCheckBox* chGodkendt = nullptr;
    TClearableDateEdit* edMpDate = nullptr;
    QComboBox* luMpStadium = nullptr;
    QLineEdit* edMaalflad = nullptr;
    TClearableDateEdit* edIndDato = nullptr;
    QLabel* lbMaalparmAddMessage = nullptr;
    QWidget* pnMaalparm = nullptr;
    QWidget* pnMaalinger = nullptr;
    QWidget* pnBeregnType = nullptr;
    QComboBox* cbBeregnTypeId = nullptr;
    TDBGrid* grParcmaal = nullptr;
    TDBGrid* grLedmaal = nullptr;
    TDBGrid* grForsmaal = nullptr;
    bool EditLedfra = false;
    int copyMpId() const { return m_copyMpId; }
    const TMp* nodeMp(QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemOfParm(int maalparmId) const;
    QTreeWidgetItem* itemOfTime(int maaltidId) const;
    TNodeDataHandler* registry() const { return m_reg.get(); }
    TDBGrid* actualGrid() const;
    void selectItems(const QList<QTreeWidgetItem*>& items);
    // Runs the pending delayed grid fill now.
    void flushGridLoad();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString msg(const QString& key, const QString& def) const;
    void translateGridTitles();
    void buildMpTree();
    void fillNode(QTreeWidgetItem* item);
    QTreeWidgetItem* selectedNode() const;
    QList<QTreeWidgetItem*> selectedNodes() const;
    bool selectionChanging();
    void selectionChange();
    void onTreeSelection();
    void produceEditDataSet(QTreeWidgetItem* item, ClientDataSet* grid);
    void fitValueColumns(TDBGrid* vg);
    void explainMarkOutlier(const TMp& mp, int beregnTypeId);
    void clearRegistry();
    bool saveMaalparm(TNodeDataInfo& e);
    // True (and the person told) when another person approved the parameter since it was read.
    bool approvedMeanwhile(TNodeDataInfo& e);
    // The selected parameter's header and commands as stored.
    void showStoredHeader();
    bool m_headerAfterRefusal = false; // a refused selection change shows the stored header once back
    // The trial's parameters as stored now.
    std::unique_ptr<ClientDataSet> storedMaalparm() const;
    // The codes of a node's measurement time, as the tree shows them and as stored now (another
    // person's parameter added meanwhile).
    QStringList codesInTimeStored(QTreeWidgetItem* node) const;
    void enableMpActions();
    void enableDisableEdit();
    void applyBeregnTypeRule();
    void fillBeregnTypes();
    void showParmHeader();
    // The header control the person left or chose in: its field only (the others keep what is stored).
    void writeHeader(QWidget* from);
    bool locateParm(int id);
    // The selected parameter's row is gone (another person deleted it): said, and its node removed
    // with the next one selected. False when it is there.
    bool dropGoneParameter();
    // Takes a parameter's node out of the tree; the node beside it, for the selection to go to.
    QTreeWidgetItem* removeNode(QTreeWidgetItem* node);
    bool locateTime(int id);
    QStringList codesInTime(QTreeWidgetItem* item) const;
    QTreeWidgetItem* timeItem(QTreeWidgetItem* item) const;
    QTreeWidgetItem* addParmItem(int id, QTreeWidgetItem* selected);
    void gridKey(TDBGrid* g, QKeyEvent* k, bool& handled);
    void keepOnlyFocused();
    QWidget* buildGrids(QWidget* parent);
    void showGridPopup(TDBGrid* g, const QPoint& p);
    void ikkeUdfoertClicked(bool on);
    maalparm::TNodeTexts texts() const;
    int kardexId() const;
    bool readOnly() const;

    TdtmMain* m_dtm = nullptr;
    std::unique_ptr<TNodeDataHandler> m_reg;
    QHash<QTreeWidgetItem*, std::shared_ptr<TMp>> m_mps;
    std::unique_ptr<ClientDataSet> m_texts; // misc texts (levels, origins)
    dataset::ClientDataSetModel* m_models[3] = {};
    int m_copyMpId = 0; // the copied parameter, held by id
    TMp m_copyMp;       // its values when it was copied
    bool m_inOnChange = false;
    bool m_building = false;
    QTreeWidgetItem* m_lastSelected = nullptr;
    QList<QTreeWidgetItem*> m_lastSelection;
    int m_kopiNr = 0;
    QChar m_valgtNiveau = u' ';
    QList<QLabel*> m_debugLabels;
    QString m_outlierWord; // "Outlayer", translated once per entry
    QDate m_defaultRegDato;
    bool m_useDefaultRegDato = false;
    // The last activation was not stored (another person's change met the reconcile dialog), as
    // against a dialog cancelled.
    bool m_activationRefused = false;
};

} // namespace fennaro
