#pragma once
// The trial-plan module's main window: the plan list page and, for the plan
// current in the list, the Basis and design pages and the page frames. It saves
// the page before every page change and action, routes the shared actions to the
// active page, mirrors the page's popup in "Rediger", locks editing in read-only
// mode and keeps its size and choice in "TpSetup". The logic is the data module's.

#include "StartMain.h"
#include "TpFrames.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabBar;
class QTabWidget;
class QTimer;

namespace fennaro {

class TDBGrid;
class TdtmTrialPlan;
class TTpPageFrame;
class TframeTpDesign;
class TframePlanret;
class TpPlanOps;
namespace dataset {
class ClientDataSetModel;
}

class TfrmTpMain : public TModuleWindow {
    Q_OBJECT
public:
    explicit TfrmTpMain(QWidget* parent = nullptr);
    ~TfrmTpMain() override;

    TdtmTrialPlan* dtm() const { return m_dtm; }
    QTabWidget* pgcMain = nullptr;
    QTabBar* pgcFagomraade = nullptr;
    QComboBox* cbTvkNr = nullptr;
    QComboBox* cbHostaar = nullptr;
    QLineEdit* edtSoeg = nullptr;
    QLabel* lblSoegFelt = nullptr;
    QLabel* lblReadOnly = nullptr;
    QLabel* pnTpName = nullptr;
    QLabel *imPlanGodkendt = nullptr, *imFsExists = nullptr, *imFleraarigPlan = nullptr;
    TDBGrid* grTpList = nullptr;
    QMenu* mnuRediger = nullptr;
    QMenu* mnuVaelgSprog = nullptr;
    QMenu* popTpList = nullptr;
    QTimer* tmNextTp = nullptr;
    QAction* action(const QString& name) const { return m_actions.value(name); }
    TTpPageFrame* frame(int pageIndex) const { return m_frames.value(pageIndex); }

    int copyPlanid_id = 0;
    QString copyPlanid_string;
    bool planidChanged = false;
    bool FshowAdvarPlanlaast = true;
    int lastPlanid_id = 0;
    TframeTpDesign* frDesign = nullptr;
    TframePlanret* frPlanret = nullptr;
    TpPlanOps& ops() const { return *m_ops; }
    // Shows a modal dialog of the window; tests answer it. Returns the dialog's result.
    static std::function<int(QDialog&)>& execDialog();

    // Plan operations (the list and Basis pages).
    void addPlanid();
    void copyPlanid();
    void pastePlanid();
    void deletePlanid();
    void acAcceptPlanExecute();
    void acForlaengPlanExecute();
    // The locked-plan warning for the current plan.
    void testFleraarigOrFsoprettet();
    // A new change note of the current plan (godkendtPlan: asked for after a change of an approved plan).
    // False when the person cancelled the note.
    bool addPlanret(bool godkendtPlan);

    void SetEditMenu(QMenu* popup);
    void clearEditMenu();
    void tvkNrLockActions();
    void setMessage(const QString& msg);
    QString statusMessage() const;
    // Hides and frees the pickers the pages keep open.
    void releaseNormDialogs();
    QPointer<QDialog> tpFrmNorm07, tpFrmNorm11, tpFrmNorm03_06;
    QPointer<QDialog>& pickerSlot(TpPicker which);
    void setSelectLanguageMenu();
    bool validatePageData();
    void initTpListmenu();
    void ChangeTvknr(int tvknr, const QString& hostaar);
    void ChangeHostaar(const QString& hostaar);
    void ChangeFagomraade(int value);
    void setFagomraaderTabs();
    void sortByColumn(int column);
    // The plan-change work after the list scrolled (the timer's job).
    void nextTpTimer();

protected:
    bool canClose() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* makeAction(const char* name, const QString& caption, const QString& category,
                        const QKeySequence& shortcut = {}, const QString& hint = {});
    void buildActions();
    void buildMenus();
    QWidget* buildListPage();
    void runAction(const QString& name);
    void onPageChanged(int index);
    void enterPage(int index);
    void fillUnits();
    void restoreSelection();
    // Before another unit or year is listed: the plan's stamp and a due change note; false: cancelled.
    bool leavePlanList();
    void writeSetup();
    void onReadOnlyChanged(bool on);
    QString text(const QString& key, const QString& def) const;
    void showPlanName();
    void setPlanretActions();
    // After a new plan was added, pasted or extended: the list shows it and it becomes current.
    void gotoNewPlan(const QString& plannr);

    TdtmTrialPlan* m_dtm = nullptr;
    std::unique_ptr<TpPlanOps> m_ops;
    dataset::ClientDataSetModel* m_listModel = nullptr;
    QHash<QString, QAction*> m_actions;
    QList<QAction*> m_actionOrder;
    QHash<int, TTpPageFrame*> m_frames;
    int m_page = 0;
    bool m_switching = false;
    bool m_shown = false;
    bool m_closing = false;
    QMetaObject::Connection m_registerActivated;
    QString m_sortField = QStringLiteral("plannr");
    QList<QLabel*> m_status;
};

extern TfrmTpMain* frmTpMain;

} // namespace fennaro
