#pragma once
// The trial-plan module's data module: its child connection "rdmMidasTrialPlan",
// every dataset of a trial plan, its own norm copies, the save protocol (page
// change, close, and the keep-alive after the auto-save timer), reconcile, the
// temporary ids of new rows, the read-only rule, and the plan list's choice of
// unit, year and subject area with its search, sort and filter. One instance,
// the global dtmTrialPlan, lives while the trial-plan window exists.

#include "ClientDataSet.h"
#include "TpWindowActions.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTimer;

namespace fennaro::remote {
class SharedConnection;
}

namespace fennaro {

class TdtmCommon;
using dataset::ClientDataSet;

// A unit or subject area of the plan list's choices.
struct TpChoice {
    int number = 0;
    QString text;
};

class TdtmTrialPlan : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstGrundbehpKey = int(0x80000001); // the first new basic treatment gets one more

    explicit TdtmTrialPlan(QObject* parent = nullptr);
    ~TdtmTrialPlan() override;

    remote::SharedConnection* shConTrialPlan() const { return m_con.get(); }
    void connectTrialPlan(); // connects the child connection when it is not
    ClientDataSet* dataSet(const QString& name) const { return m_byName.value(name); }
    const QList<ClientDataSet*>& components() const { return m_components; }
    // The plan datasets in their save order (the list included).
    QList<ClientDataSet*> planDataSets() const;
    QTimer* tmUpdateData() const { return m_tmUpdateData; }

// clang-format off
#define FENNARO_DS(n) ClientDataSet* n() const { return m_##n; }
    FENNARO_DS(cdPlanId) FENNARO_DS(cdPlanId_language) FENNARO_DS(cdTplist) FENNARO_DS(cdForsbehp_language)
    FENNARO_DS(cdFb) FENNARO_DS(cdValgtxt) FENNARO_DS(cdValgtxt_language) FENNARO_DS(cdSkitse)
    FENNARO_DS(cdGproverp) FENNARO_DS(cdGproverap) FENNARO_DS(cdMaaltidp) FENNARO_DS(cdMaaltidp_language)
    FENNARO_DS(cdMaalparmp) FENNARO_DS(cdMaalparmp_language) FENNARO_DS(cdAnalyserP) FENNARO_DS(cdLedfrap)
    FENNARO_DS(cdGentagelsefrap) FENNARO_DS(cdFakbetp_language) FENNARO_DS(cdGrundbehp) FENNARO_DS(cdPlanret)
    FENNARO_DS(cdPlanret_language) FENNARO_DS(cdPlanid_tilskudstekstp_language) FENNARO_DS(cdSkitseIndhold)
    FENNARO_DS(cdPlanId_ForholdstalsLed)
    FENNARO_DS(cdNorm01) FENNARO_DS(cdNorm02) FENNARO_DS(cdNorm02Afgr) FENNARO_DS(cdNorm02EAfgr)
    FENNARO_DS(cdNormsortsgrupper) FENNARO_DS(cdNorm03) FENNARO_DS(cdNorm04) FENNARO_DS(cdNorm05)
    FENNARO_DS(cdNorm05_groups) FENNARO_DS(cdNorm06) FENNARO_DS(cdNorm07) FENNARO_DS(cdNorm07_Lu) FENNARO_DS(cdNorm08)
    FENNARO_DS(cdNorm12) FENNARO_DS(cdNorm12re) FENNARO_DS(cdNorm13) FENNARO_DS(cdNorm14) FENNARO_DS(cdNorm27)
    FENNARO_DS(cdNorm27_Lu) FENNARO_DS(cdNormPostnr) FENNARO_DS(cdNorm03_06) FENNARO_DS(cdNorm03_06_lu)
    FENNARO_DS(cdNorm03_06_grundbehp) FENNARO_DS(cdNorm31) FENNARO_DS(cdNorm33) FENNARO_DS(cdNorm34)
    FENNARO_DS(cdNorm35) FENNARO_DS(cdNorm09) FENNARO_DS(cdNorm10) FENNARO_DS(cdNorm11) FENNARO_DS(cdNorm19)
    FENNARO_DS(cdNorm20) FENNARO_DS(cdNorm22) FENNARO_DS(cdNormNiveau) FENNARO_DS(cdNormSorttype)
    FENNARO_DS(cdNormNrefLed)
#undef FENNARO_DS
        // clang-format on

        // --- state ---------------------------------------------------------------------
        bool dataToUpdate() const
    {
        return m_dataToUpdate;
    }
    int tvknr() const
    {
        return m_tvknr;
    }
    QString hostaar() const
    {
        return m_hostaar;
    }
    int fagomr() const
    {
        return m_fagomr;
    }
    int planid_id() const
    {
        return m_planid_id;
    }
    bool tpChanged = false;
    bool godkPlanUpdated = false;
    bool fsExists = false;
    bool fleraarigPlan = false;
    bool sidsteUdfAar = false;
    bool tpGodkendt = false;
    bool tpLigeGodkendt = false;
    // Recomputed at every change of unit: the lock follows the rule both ways.
    bool readOnlyState() const;
    static bool readOnlyRule(int role, int loginTvknr, int tvknr);
    // What the trial plan's remote module is told once connected; the connection is logged as the plan's.
    static void passLoginValues(remote::IAppServer& con);
    QString sortsGruppe() const;

    // Hooks of the window and the pages.
    std::function<void()> OnTpListBeforeScroll, OnTpListAfterScroll, OnGproverpBeforeScroll, OnMaaltidpAfterPost,
        OnMaalparmpAfterPost;
    // Asked for the change note of an approved plan that was changed (the window's addPlanret(true)).
    std::function<void()> onAddPlanretGodkendt;
    // The change note that a change of an approved plan made due, asked for once. Whatever the
    // person answers, what asked for it goes on: a cancelled new note leaves no trace, the change stays.
    void addDueChangeNote();
    std::function<void(const QString&)> onShowMessage;
    // Before the auto-save: commits the value still in the window's editor; false skips this save.
    std::function<bool()> beforeAutoSave;
    // Runs when the read-only state changed (the window shows or hides its label).
    std::function<void(bool)> onReadOnlyChanged;

    // --- saving ---------------------------------------------------------------------
    // Applies every open plan dataset in save order and stops at the first that fails
    // (false); stamps the plan's change date when data went to the server.
    bool updateAllDataset();
    // Saves, asks for a due change note, then closes the plan datasets; false (nothing closed) when
    // the save failed.
    bool updateAndCloseAllDataset();
    // Drops every unsaved change and closes the plan datasets (a close the user allowed).
    void discardAndCloseAllDataset();
    bool hasPendingChanges() const;
    // Reads the plan list again. The plan shown stays current with its details open (its edits are
    // saved first); only when it is gone does another plan become current, as after a scroll.
    void refreshList();
    void updateGlobDato(int planid);
    void KeepAliveOk(TdtmCommon* sender);
    void tmUpdateDataTimer();
    void setTvknrLock(bool on);

    // --- plan list: unit, year, subject area ------------------------------------------
    QList<TpChoice> trivelsksEnheder();
    QList<TpChoice> fagomraader();
    // Chooses a unit: the server's chosen unit, the read-only rule and lock; the years offered.
    QStringList ChangeTvknr(int tvknr);
    // The year to select of those offered: the wished one, else the current one, else the last.
    static QString chooseYear(const QStringList& years, const QString& wished, const QString& currentYear);
    void ChangeHostaar(const QString& hostaar);
    // Closes and opens the list of the subject area; false when the open save was refused.
    void ChangeFagomraade(int fagomr);
    // The list has a current row (not the end-of-data flag).
    bool hasCurrentPlan() const;
    int currentListId() const;
    // Opens the current plan's record datasets.
    void openPlanRecord();
    // Reads the open plan record datasets again, each that holds no unsaved change.
    void rereadPlanRecord();
    TpListActions listActions(int pageIndex, int copyPlanid) const;
    // What the window's own actions depend on, on the page given with a plan copied (0: none).
    TpWindowState actionState(TpPage page, int copiedPlan) const;
    // Shows only the rows whose value in `field` equals the current row's (null: the null rows).
    void filterListOnCurrent(const QString& field);
    void removeListFilter();
    bool listFiltered() const;
    // Moves the list to the first row whose sort field, else whose title, begins with text (no case).
    bool searchList(const QString& text, const QString& sortField);
    bool isDateTimeField(const QString& field) const;
    void sortList(const QString& field);
    bool gotoPlan(int planid);

    // --- look-ups --------------------------------------------------------------------------
    void openNormTables();
    void setFilterStadium(const QString& afgrnr);
    int getNoOfFaktor(const QString& forsnr);
    int parcFord(const QString& forsnr);
    int getVaernNr(const QString& lsnnr);
    static bool isGproveLsnnr(const QString& lsnnr)
    {
        return lsnnr.startsWith(QLatin1String("04"));
    }
    QString getAfgrDisplayText(const QString& afgrnr);
    QString getAfprStat(const QString& code);
    QString getOptMark(const QString& code);
    // The treatment grid's calculated texts of a row.
    struct ProductText {
        QString name, unit;
        bool found = false;
    };
    // A dose or specification product by its code, from the norm copy its second digit names ("1" crops,
    // "2" varieties, else products); not found: the copy's name and the code, and found false.
    ProductText productText(const QString& code) const;
    // The level's attributes: test type, N status, crop and after-crop, as texts.
    QString ledAttr(const QString& afprstat, const QString& optmark, const QString& afgrnr, const QString& eafgrnr);

private:
    ClientDataSet* make(ClientDataSet*& member, const char* name, const QString& provider);
    void createDataSets();
    void declareParams();
    void wireEvents();
    void afterConnect();
    void onEditStarts();
    bool isPlanDataSet(const ClientDataSet* ds) const;
    void tpListBeforeScroll();
    bool m_listRefreshing = false;
    int m_refreshedFrom = 0;
    void tpListAfterScroll();
    void closePlanDetails();
    void stampChangedPlan(int planid);
    QString tr(const QString& key, const QString& def) const;

    std::unique_ptr<remote::SharedConnection> m_con;
    QList<ClientDataSet*> m_components;
    QHash<QString, ClientDataSet*> m_byName;
    QTimer* m_tmUpdateData = nullptr;
    bool m_dataToUpdate = false;
    bool m_readOnlyApplied = false;
    int m_tvknr = 0;
    QString m_hostaar;
    int m_fagomr = 0;
    int m_planid_id = 0;
    int m_maxIdMarkbeh = kFirstGrundbehpKey;
    QHash<ClientDataSet*, int> m_tempIds;
    bool m_listRefreshQueued = false;
    bool m_askingChangeNote = false; // the due change note is being asked

    ClientDataSet *m_cdPlanId = nullptr, *m_cdPlanId_language = nullptr, *m_cdTplist = nullptr,
                  *m_cdForsbehp_language = nullptr, *m_cdFb = nullptr, *m_cdValgtxt = nullptr,
                  *m_cdValgtxt_language = nullptr, *m_cdSkitse = nullptr, *m_cdGproverp = nullptr,
                  *m_cdGproverap = nullptr, *m_cdMaaltidp = nullptr, *m_cdMaaltidp_language = nullptr,
                  *m_cdMaalparmp = nullptr, *m_cdMaalparmp_language = nullptr, *m_cdAnalyserP = nullptr,
                  *m_cdLedfrap = nullptr, *m_cdGentagelsefrap = nullptr, *m_cdFakbetp_language = nullptr,
                  *m_cdGrundbehp = nullptr, *m_cdPlanret = nullptr, *m_cdPlanret_language = nullptr,
                  *m_cdPlanid_tilskudstekstp_language = nullptr, *m_cdSkitseIndhold = nullptr,
                  *m_cdPlanId_ForholdstalsLed = nullptr;
    ClientDataSet *m_cdNorm01 = nullptr, *m_cdNorm02 = nullptr, *m_cdNorm02Afgr = nullptr, *m_cdNorm02EAfgr = nullptr,
                  *m_cdNormsortsgrupper = nullptr, *m_cdNorm03 = nullptr, *m_cdNorm04 = nullptr, *m_cdNorm05 = nullptr,
                  *m_cdNorm05_groups = nullptr, *m_cdNorm06 = nullptr, *m_cdNorm07 = nullptr, *m_cdNorm07_Lu = nullptr,
                  *m_cdNorm08 = nullptr, *m_cdNorm12 = nullptr, *m_cdNorm12re = nullptr, *m_cdNorm13 = nullptr,
                  *m_cdNorm14 = nullptr, *m_cdNorm27 = nullptr, *m_cdNorm27_Lu = nullptr, *m_cdNormPostnr = nullptr,
                  *m_cdNorm03_06 = nullptr, *m_cdNorm03_06_lu = nullptr, *m_cdNorm03_06_grundbehp = nullptr,
                  *m_cdNorm31 = nullptr, *m_cdNorm33 = nullptr, *m_cdNorm34 = nullptr, *m_cdNorm35 = nullptr,
                  *m_cdNorm09 = nullptr, *m_cdNorm10 = nullptr, *m_cdNorm11 = nullptr, *m_cdNorm19 = nullptr,
                  *m_cdNorm20 = nullptr, *m_cdNorm22 = nullptr, *m_cdNormNiveau = nullptr, *m_cdNormSorttype = nullptr,
                  *m_cdNormNrefLed = nullptr;
};

// The one instance while the trial-plan window exists; nullptr otherwise.
extern TdtmTrialPlan* dtmTrialPlan;

} // namespace fennaro
