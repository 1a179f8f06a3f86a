#pragma once
// The trial register's main window: the trial list and the pages about the
// current trial. Its rule: the shown page is saved before anything else
// happens (another page, a command, another trial, closing). It routes: pages
// carry their own behaviour through the frame protocol, commands come from one
// table, and one function (updateActions) decides every command's state.

#include "StartMain.h"

#include <QHash>
#include <QPointer>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QGroupBox;
class QTabBar;
class QTabWidget;
class QToolBar;

namespace fennaro {

class RadioGroup;
class TAvanceretSoegningForm;
class TdtmMain;
class TRegisterFrame;
class TTrialList;
class TwwDBGrid;
struct TTrialUnit;
namespace dataset {
class ClientDataSetModel;
}

class TfrmMain : public TModuleWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    TdtmMain* dtm() const { return m_dtm.get(); }
    QAction* action(const QString& name) const { return m_actions.value(name); }
    QMenu* popupMenu(const QString& name) const { return m_popups.value(name); }
    TRegisterFrame* frame(int page) const;
    int currentPage() const;

    // --- saving and pages ---------------------------------------------------------
    bool validatePageData();
    // Shows the page through the normal page change; a refusal ends the caller silently.
    void GenericGotoTab(int page);
    void GotoListTab() { GenericGotoTab(0); }
    void GotoMaalparmTab() { GenericGotoTab(5); }
    void acRefreshDataExecute();
    void refreshHostYears();
    void SetnewForsoeg(bool v);
    bool newForsoeg() const { return FnewForsoeg; }

    // --- services for the pages ------------------------------------------------------
    void setMessage(const QString& msg);
    void startProgress(int pMax, const QString& msg);
    void stepProgress();
    void endProgress();
    bool IsProgressStarted() const { return BusyCount > 0; }
    void SetEditMenu(QMenu* popMen);
    void clearEditMenu();
    // The shown page's caption (empty: keep the design caption) and enabled state of a shared command.
    void setPageCommand(const QString& name, const QString& caption, bool enabled);
    // The one place that sets every command's visible and enabled state (and the read-only lock).
    void updateActions();
    void hostaarlockactions() { updateActions(); }
    int CurrentKardexIdWithSmartAbort();
    bool GetIsAktuelleBrugerErPlanEjerPaaKardexEllerMereElevated(int aKardexId);
    void showHelp(const QString& hlpItem);
    bool autoMpOk() const { return FautoMpOk; }
    QString text(const QString& key, const QString& def) const;
    // The window's message keys with their Danish design texts, registered in harvest mode.
    static const QList<std::pair<QString, QString>>& messageTexts();
    // A message of the window by its key: the translation, else the design text.
    QString msg(const QString& key) const;

    // --- trial list ------------------------------------------------------------------
    void ChangeTvknr(int tvknr, const QString& hostaar, const QString& FagOmr, const QString& PlanNr);
    void ChangeHostaar(const QString& hostaar, const QString& FagOmr, const QString& PlanNr);
    void SetKardexSortFieldName(const QString& FieldName);
    int SelectTvkNr();
    void SetAvanceretSoegningOn();
    void SetAvanceretSoegningOff();
    void SetAvanceretSoegningVisibleElements(bool value);
    bool seriesMode() const;
    bool InitForslistDone() const { return m_initForslistDone; }
    // The run of the start-up sequence (the window runs it 10 ms after it is shown).
    void tmStartupTimer();

    // Components (names as the translation keys use them).
    QTabWidget* pgcMain = nullptr;
    QComboBox* cbTvkNr = nullptr;
    QComboBox* cbHostaar = nullptr;
    RadioGroup* rgGrupper = nullptr;
    QTabBar* pgcForslist = nullptr;
    QLineEdit* edtSoeg = nullptr;
    QLabel* lblSoegFelt = nullptr;
    TwwDBGrid* grForslist = nullptr;
    QLabel* pnForsName = nullptr;
    QLabel* lblForsvrt = nullptr;
    QLabel* lblHostaarLocked = nullptr;
    QLabel* imPageStatus = nullptr;
    QProgressBar* prgMain = nullptr;
    QLabel* stbPanel0 = nullptr;
    QLabel* stbPanel1 = nullptr;
    QLabel* debug_kardexid = nullptr;  // with "showid": the current trial's id
    QLabel* debug_lbNotatId = nullptr; // the current note's id
    QLabel* debug_lbSize = nullptr;    // the window's width x height
    QMenu* mniEdit = nullptr;
    QMenu* TestMenu = nullptr;
    QMenu* mnVaelgSprog = nullptr;
    QGroupBox* gbPeriode = nullptr;
    QGroupBox* gbSoeg = nullptr;
    QPushButton* btnSerieTilstand = nullptr;
    QPushButton* btnLukSerieTilstand = nullptr;
    QString soegForsoegFieldName;
    TAvanceretSoegningForm* AvanceretSoegningForm = nullptr;

protected:
    bool canClose() override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showDebugIds();
    void buildActions();
    void buildMenus();
    QMenu* buildPopup(const QString& name);
    void buildListPage(QWidget* page);
    void buildPages();
    void executeAction(const QString& name);
    void dispatch(const QString& name);
    void onPageChanged(int index);
    bool pageChanging(int from);
    void pageChange();
    void kardexBeforeScroll();
    void kardexAfterScroll();
    void updatePageStatus();
    void fillUnits();
    void rgGrupperClick();
    void pgcForslistChange();
    bool saveListBeforeSwitch(QComboBox* combo, const QString& shownText);
    void onUnitChosen();
    void onYearChosen();
    void onSortClicked(int column);
    void onSearchChanged(const QString& text);
    void moveTrial(int how);
    void flytKardex();
    void sletKardex();
    void openFsInternet();
    void writeSettings();
    void translateGridTitles();
    void applyGridColumns();
    void rememberRights();
    QString unitOfCombo() const;

    std::unique_ptr<TdtmMain> m_dtm;
    std::unique_ptr<TTrialList> m_list;
    dataset::ClientDataSetModel* m_model = nullptr;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_popups;
    QList<TRegisterFrame*> m_frames; // by page; nullptr for the list page
    QList<TTrialUnit>* m_units = nullptr;
    struct PageCommand {
        QString caption;
        bool enabled = true;
    };
    QHash<QString, PageCommand> m_pageCommands;
    QHash<QString, QString> m_designCaptions;
    QHash<QString, QString> m_titles; // translated grid titles by field
    QList<QAction*> m_navActions;
    QTimer* tmStartup = nullptr;

    bool FnewForsoeg = false;
    bool FautoMpOk = true;
    int FgruppeTag = 0;
    int BusyCount = 0;
    int m_shownPage = 0;
    bool m_pageGuard = false;
    bool m_initForslistDone = false;
    bool m_grForslistTranslated = false;
    bool m_syncingGrid = false;
    bool m_inRefresh = false;
    // Rights of this window, computed when it starts (not once per program run).
    bool m_statistikVisible = false;
    bool m_testMenuVisible = false;
    QString m_lastUnitText, m_lastYearText;
    QPointer<QWidget> SavedForsoegsListeActiveControl;
    // The list page's control that had the focus last: by the time the page is left, Qt has
    // already moved the focus to the page the person chose.
    QPointer<QWidget> m_listFocus;
    QMetaObject::Connection m_listFocusWatch;
};

// The window while it exists.
extern TfrmMain* frmMain;

} // namespace fennaro
