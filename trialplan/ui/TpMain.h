#pragma once
// The trial-plan module's main window: the plan list page and, for the plan
// current in the list, the Basis and design pages and the page frames. It saves
// the page before every page change and action, routes the shared actions to the
// active page, mirrors the page's popup in "Rediger", locks editing in read-only
// mode and keeps its size and choice in "TpSetup". The logic is the data module's.

#include "StartMain.h"
#include "TpFrames.h"
#include "TpWindowActions.h"

#include <QHash>
#include <QList>
#include <QMap>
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
class ClientDataSet;
class ClientDataSetModel;
} // namespace dataset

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
    QLabel* dbtPlanid_id = nullptr;
    QLabel *imPlanGodkendt = nullptr, *imFsExists = nullptr, *imFleraarigPlan = nullptr;
    TDBGrid* grTpList = nullptr;
    QMenu* mnuRediger = nullptr;
    QMenu* mnuVaelgSprog = nullptr;
    QMenu* popTpList = nullptr;
    QTimer* tmNextTp = nullptr;
    QAction* action(const QString& name) const { return m_actions.value(name); }
    TTpPageFrame* frame(TpPage page) const { return m_frames.value(page); }
    TpPage page() const { return m_page; }
    // Enables or disables one of the window's actions, held back by the read-only lock: every
    // enabling of an action, the window's own and the pages', goes through here.
    void enableAction(const QString& name, bool on);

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
    // The control that had the focus on the list page when it was left; it gets it back on return.
    QPointer<QWidget> SavedPlanListeActiveControl;
    QPointer<QDialog>& pickerSlot(TpPicker which);
    void setSelectLanguageMenu();
    bool validatePageData();
    void initTpListmenu();
    void ChangeTvknr(int tvknr, const QString& hostaar);
    void ChangeHostaar(const QString& hostaar);
    void ChangeFagomraade(int value);
    void setFagomraaderTabs();
    // The person changed the subject tab (by mouse, key or wheel): the plan left is saved and
    // stamped, its due change note asked for, then the tab's area is listed.
    void fagomraadeTabChanged(int index);
    // The tab of the area made current without listing anything.
    void showFagomraadeTab(int area);
    void sortByColumn(int column);
    // The plan-change work after the list scrolled (the timer's job).
    void nextTpTimer();

protected:
    bool canClose() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Previews the keys typed anywhere in the window: each clears the status message.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Commits the value still in the focused field or cell; false: it was refused (and said why).
    bool commitTyping();
    // A press, wheel turn, key or mnemonic that makes the page control show another page.
    bool asksForAnotherPage(QObject* watched, QEvent* event) const;
    // An action that runs `run` once the page is saved (a page that cannot be saved drops it);
    // without `run` it is a command of the active page, by the action's name.
    QAction* makeAction(const char* name, const QString& caption, const QString& category,
                        void (TfrmTpMain::*run)() = nullptr, const QKeySequence& shortcut = {},
                        const QString& hint = {});
    void buildActions();
    void buildMenus();
    QWidget* buildListPage();
    void buildPages();
    void onPageChanged(int index);
    void enterPage(TpPage page);
    // The actions' commands.
    void acExitExecute();
    void acAboutExecute();
    void acPrintExecute();
    void acRefreshDataExecute();
    void acFirstExecute();
    void acPriorExecute();
    void acNextExecute();
    void acLastExecute();
    void moveInList(void (dataset::ClientDataSet::*move)());
    void acFilterExecute();
    void acRemFilterExecute();
    void acAddExecute();
    void acDeleteExecute();
    void acCopyExecute();
    void acPasteExecute();
    // The active page's command of the action's name (the page contract).
    void runPageCommand(const QString& actionName);
    // The window's own actions as its state asks: the one place they are worked out.
    void updateActions();
    void fillUnits();
    void restoreSelection();
    // Widens the plan list's columns to what they show.
    void fitListColumns();
    // Before another unit or year is listed: the plan's stamp and a due change note.
    void leavePlanList();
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
    QMap<TpPage, TTpPageFrame*> m_frames;
    TpPage m_page = TpPage::List;
    bool m_switching = false;
    bool m_shown = false;
    bool m_closing = false;
    QMetaObject::Connection m_registerActivated;
    QMetaObject::Connection m_listFocusWatch;
    // The last control of the list page that had the focus (the page change moves the focus first).
    QPointer<QWidget> m_listFocus;
    QString m_sortField = QStringLiteral("plannr");
    QList<QLabel*> m_status;
};

extern TfrmTpMain* frmTpMain;

} // namespace fennaro
