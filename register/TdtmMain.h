#pragma once
// The trial register's data module: every dataset the register reads and
// writes through its child connection "rdmMidasServer", the register's copies
// of the norm tables, the current trial and the detail datasets that follow
// it, saving with auto-save and reconcile, the read-only state, lookups,
// calculated fields and value formatting. One instance, the global dtmMain,
// lives while the register window exists.

#include "ClientDataSet.h"
#include "Exceptions.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;

namespace fennaro::remote {
class SharedConnection;
}

namespace fennaro {

class TdtmCommon;
class TMp;
class TNodeDataHandler;
class TNodeDataInfo;
using dataset::ClientDataSet;

// A date later than now in one of the register's date fields.
class EDateInFuture : public EAbortWithUserMessage {
public:
    using EAbortWithUserMessage::EAbortWithUserMessage;
};

class TdtmMain : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstTempKey = -2147483647; // the counter's start; the first new row gets one more

    explicit TdtmMain(QObject* parent = nullptr);
    ~TdtmMain() override;
    // The activities' statuses (stored as their Danish codes) named in the session's language.
    void fillStatusTekster();

    // --- components -----------------------------------------------------------
    remote::SharedConnection* shConTovelund() const { return m_con.get(); }
    // A dataset of the module by its component name (exact); nullptr when there is none.
    ClientDataSet* dataSet(const QString& name) const { return m_byName.value(name); }
    const QList<ClientDataSet*>& components() const { return m_components; }
    QTimer* tmUpdateData() const { return m_tmUpdateData; }
    QTimer* tmWaitAktivitet() const { return m_tmWaitAktivitet; }
    QTimer* tmWaitParcmaal() const { return m_tmWaitParcmaal; }
    QTimer* tmWaitLedmaal() const { return m_tmWaitLedmaal; }

// clang-format off
#define FENNARO_DS(n) ClientDataSet* n() const { return m_##n; }
    FENNARO_DS(cdKardex)
    FENNARO_DS(cdForsvrt)
    FENNARO_DS(cdFsGrupper)
    FENNARO_DS(cdAdrNumre)
    FENNARO_DS(cdTmpProc)
    FENNARO_DS(cdHlpUrls)
    FENNARO_DS(cdGrundopl)
    FENNARO_DS(cdMarkbeh)
    FENNARO_DS(cdorg50notater)
    FENNARO_DS(cdOrg_stof)
    FENNARO_DS(cdOrg_st1)
    FENNARO_DS(cdfsDesign)
    FENNARO_DS(cdDesign)
    FENNARO_DS(cdDesignLog)
    FENNARO_DS(cdFakbet)
    FENNARO_DS(cdFb)
    FENNARO_DS(cdForsbeh_language)
    FENNARO_DS(cdMaalparm)
    FENNARO_DS(cdMaaltid)
    FENNARO_DS(cdParcmaalTemplate)
    FENNARO_DS(cdLedmaalTemplate)
    FENNARO_DS(cdForsmaalTemplate)
    FENNARO_DS(cdLedfraParcmaal)
    FENNARO_DS(cdLedfraLedmaal)
    FENNARO_DS(cdParcMaalGrid)
    FENNARO_DS(cdLedmaalGrid)
    FENNARO_DS(cdForsmaalGrid)
    FENNARO_DS(cdNotater)
    FENNARO_DS(cdNotater_language)
    FENNARO_DS(cdNotaterFoto)
    FENNARO_DS(cdAktivitet)
    FENNARO_DS(cdAktivitetFlyt)
    FENNARO_DS(cdStatusTekster)
    FENNARO_DS(cdMaalparmAktivitet)
    FENNARO_DS(cdForsbehAktivitet)
    FENNARO_DS(cdAktivitetTekster)
    FENNARO_DS(cdUgeplan)
    FENNARO_DS(cdBasetidlighed)
    FENNARO_DS(cdTotalAktivitet)
    FENNARO_DS(cdKardex_Forholdstalsled)
    FENNARO_DS(cdTerminaler)
    FENNARO_DS(cdForsoegTilTerminal)
    FENNARO_DS(cdForsoegMuligeTilTerminal)
    FENNARO_DS(cdForsoegITerminal)
    FENNARO_DS(cdForsoegTilTerminalAlleAar)
    FENNARO_DS(cdMasterlog)
    FENNARO_DS(cdDetailLog)
    FENNARO_DS(cdNorm01)
    FENNARO_DS(cdNorm02)
    FENNARO_DS(cdNorm02Afgr)
    FENNARO_DS(cdNorm02EAfgr)
    FENNARO_DS(cdNormsortsgrupper)
    FENNARO_DS(cdNorm03)
    FENNARO_DS(cdNorm04)
    FENNARO_DS(cdNorm05)
    FENNARO_DS(cdNorm05_groups)
    FENNARO_DS(cdNorm06)
    FENNARO_DS(cdNorm07)
    FENNARO_DS(cdNorm07_Lu)
    FENNARO_DS(cdNorm08)
    FENNARO_DS(cdNorm12)
    FENNARO_DS(cdNorm12re)
    FENNARO_DS(cdNorm13)
    FENNARO_DS(cdNorm14)
    FENNARO_DS(cdNorm16)
    FENNARO_DS(cdNorm27)
    FENNARO_DS(cdNorm27_Lu)
    FENNARO_DS(cdNorm32)
    FENNARO_DS(cdNorm34)
    FENNARO_DS(cdNorm35)
    FENNARO_DS(cdNormPostnr)
    FENNARO_DS(cdNorm03_06)
    FENNARO_DS(cdNorm03_06_lu)
    FENNARO_DS(cdNormNiveau)
#undef FENNARO_DS
    // clang-format on

    // The thirteen datasets that follow the current trial, in the order they are closed.
    QList<ClientDataSet*> detailDataSets() const;

    // --- properties -------------------------------------------------------------
    int tvknr() const
    {
        return m_tvknr;
    }
    void Settvknr(int v)
    {
        m_tvknr = v;
    }
    QString GetHostAar() const
    {
        return m_hostaar;
    }
    void SetHostAar(const QString& v)
    {
        m_hostaar = v;
    }
    QString hostaar() const
    {
        return m_hostaar;
    }
    bool hostaarLock() const
    {
        return m_hostaarLock;
    }
    int userrole() const
    {
        return m_userrole;
    }
    void Setuserrole(int v)
    {
        m_userrole = v;
    }
    bool readOnlyState() const
    {
        return getReadOnlyState();
    }
    QString oprind() const
    {
        return m_oprind;
    }
    void Setoprind(const QString& v)
    {
        m_oprind = v;
    }
    // "C" for roles 1, 2 and 6, "E" for roles 3 to 5.
    static QString oprindForRole(int role);
    // What the register's remote module is told once connected: the login values and the
    // measurement origin; the connection is logged as the register's.
    static void passLoginValues(remote::IAppServer& con, const QString& oprind);
    bool fsAendret = false;
    bool aktivitetNeedUpdate = false;
    bool aktivitetTeksterNeedUpdate = false;
    bool LoadingMaal = false;
    bool InMaalParmTab = false;
    bool dataToUpdate() const
    {
        return m_dataToUpdate;
    }
    QString sortsGruppe() const
    {
        return getSortsGruppe();
    }
    QString getSortsGruppe() const;

    // Hooks of the main window.
    std::function<void(TdtmMain*)> OnKardexBeforeScroll, OnKardexAfterScroll, OnGrundoplAfterScroll,
        OnAktivitetAfterScroll;
    // The main window's progress bar (maximum, text) and its message area.
    std::function<void(int, const QString&)> onStartProgress;
    std::function<void(const QString&)> onShowMessage;
    // Before the auto-save: commits the value still in the window's editor; false skips this save.
    std::function<bool()> beforeAutoSave;
    // The measurement page's table of tree nodes: the parameter node of a grid's value column.
    std::function<const TMp*(const dataset::Field&)> NodeDataHandler;
    // Shows and reads the values of a measurement grid's value column by its parameter node.
    void cdParcmaalTemplateVAERDIGetText(const dataset::Field& f, QString& text) const;
    void cdParcmaalTemplateVAERDISetText(dataset::Field& f, const QString& text) const;
    void attachValueTextHandlers(dataset::Field& f);
    // --- the measurement grids (MaalGrid.cpp) ---------------------------------------
    // The grid of the selected level and the page's registry of shown parameters (nullptr: none).
    ClientDataSet* GridDataSet = nullptr;
    TNodeDataHandler* nodeDataHandler = nullptr;
    // Empties GridDataSet and fills it from every registered parameter's source, matching rows by key.
    void LoadRealDataIntoGridDataSet();
    void PointAllMallparmDetailDataSets();
    // The value template and grid dataset of a level letter ('F', 'L', 'P'); nullptr for another letter.
    ClientDataSet* templateOfLevel(QChar level) const;
    ClientDataSet* gridOfLevel(QChar level) const;
    // An edit copy of a level's value template: its provider, parameters, fields and handlers.
    std::unique_ptr<ClientDataSet> makeValueSource(QChar level, const QString& name) const;
    // A grid edit reaches the parameter's own source row (by key); nothing while the grid is loading.
    void writeBackGridValue(dataset::Field& gridField);
    // The main window's treatment-time text of a cdFb row.
    std::function<QString(ClientDataSet&)> behtidText;

    // --- current trial ----------------------------------------------------------
    int CurrentKardexId() const;
    QString designLogFile() const;
    QString designTabFile() const;

    // --- saving -------------------------------------------------------------------
    bool updateDataset(ClientDataSet* ds);
    void updateAllDataset();
    bool updateAndCloseAllDataset();
    // Re-reads ds when it is open and holds no unsaved change.
    void refreshDataset(ClientDataSet* ds);
    // Saves the trial list first; re-reads it only when that save went through.
    bool refreshKardex();
    // Tells the server the trial changed; a trial another person moved or deleted is dropped, and the
    // list read again.
    void updateGlobDato(int kardexId);
    bool getReadOnlyState() const;
    void setHostaarLock();
    void KeepAliveOk(TdtmCommon* sender);
    void tmUpdateDataTimer();
    // Puts the note the server has just added into edit: the one with notatId (the server gave
    // it), or without an id the newest, which may be another person's.
    void ReEditLastAddedNotat(int notatId = 0);

    // --- notes --------------------------------------------------------------------
    // The pages a note is made from, and the subject code (norm 32) a new note gets on each.
    enum class TNotatSide { Forsoegsliste, Grundopl, Grundbeh, Design, Forsbeh, Maalinger, Notater, Statistik };
    static QString notatLsnnr(TNotatSide side);
    // Creating a note: the server appends an empty note to the current trial, which is then
    // put into edit here with today's date and the page's subject code. Returns its id.
    int addNotat(TNotatSide side);
    // The same with the subject code itself (empty: the note keeps the server's subject).
    int addNotat(const QString& lsnnr);
    // The note dialog ended with Annuller: the new note is deleted again and the notes re-read.
    void cancelNewNotat(int notatId);

    // --- norm copies, lookups, filters -----------------------------------------
    void setNormVersion();
    void setFilterAfgrSort(const QString& progrbet);
    void setFilterEAfgrSort(const QString& progrbet);
    void clearFilterAfgrSort();
    void clearFilterEAfgrSort();
    void setFilterStadium(const QString& afgrnr);
    void setFilterNorm27(int grp);
    void InitGrundBehGroupLookupDataSet();
    QString getVaernName(const QString& lsnnr) const;
    QString getVaernLsnnr(const QString& lsnbet) const;
    int getVaernNr(const QString& lsnnr) const;
    QString getPostBy(const QString& postnr) const;
    QString getMtBetNr(const QString& lsnbet) const;
    bool isKvadratforsoeg() const;
    QString getMaaltidBetegnelse(ClientDataSet* cd) const;
    int GetKardexDesignTypeId(int kardexId);
    void getDesignDimentions(int& antrk, int& antparc);
    bool IsAndenNoegleOk(int kardexId, const QString& andenNoegle);
    // In harvest mode: records the module's messages with their Danish design texts.
    void addStringsTranslation();
    static QList<std::pair<QString, QString>> harvestTexts();

private:
    QObject* m_typingWatch = nullptr; // application-wide key filter
    ClientDataSet* make(ClientDataSet*& member, const char* name, const QString& provider);
    void createDataSets();
    void declareFields();
    void declareParams();
    void wireEvents();
    void loadNorms();
    void ensureConnected();
    void afterConnect();
    // Before the child connection goes: every dataset closes (not while the program restarts).
    void beforeDisconnect();
    void kardexBeforeScroll();
    void kardexAfterScroll();
    bool saveDetailsBeforeLeaving();
    void onEditStarts();
    void markChanged(ClientDataSet& ds);
    int nextTempKey(ClientDataSet* ds);
    QString tr(const QString& key, const QString& def) const;
    dataset::ReconcileAction reconcile(ClientDataSet& ds, const dataset::ReconcileError& e,
                                       dataset::ReconcileRow* row = nullptr);
    void calcFb(ClientDataSet& ds);
    void calcAktivitet(ClientDataSet& ds);
    void wireMaalGrid();
    void fillGridColumn(TNodeDataInfo& e, ClientDataSet& grid, const QString& keys, QHash<QString, int>& gridRows);
    // The key fields of the grid written back last (the grids keep their key fields).
    const ClientDataSet* m_keyGrid = nullptr;
    QString m_gridKeys;

    std::unique_ptr<remote::SharedConnection> m_con;
    QList<ClientDataSet*> m_components;
    QHash<QString, ClientDataSet*> m_byName;
    QHash<ClientDataSet*, int> m_tempKeys;
    QTimer* m_tmUpdateData = nullptr;
    QTimer* m_tmWaitParcmaal = nullptr;
    QTimer* m_tmWaitLedmaal = nullptr;
    QTimer* m_tmWaitAktivitet = nullptr;
    QHash<QString, double> m_stadiumDatoer; // getStadiumDato's answers by trial, stage, day and weeks
    ClientDataSet* m_grundBehGroups = nullptr;

    int m_tvknr = 0;
    QString m_hostaar;
    bool m_hostaarLock = false;
    bool m_inKardexScroll = false;        // the list is saved on its way to another trial
    ClientDataSet* m_rowGoneIn = nullptr; // the dataset whose last apply met a row deleted by another
    bool showsStoredAfterRefusal(const dataset::ClientDataSet* ds) const;
    bool m_serverReadOnly = false; // the server's answer for the shown unit and host year
    int m_userrole = 0;
    QString m_oprind;
    bool m_dataToUpdate = false;

    ClientDataSet *m_cdKardex = nullptr, *m_cdForsvrt = nullptr, *m_cdFsGrupper = nullptr, *m_cdAdrNumre = nullptr,
                  *m_cdTmpProc = nullptr, *m_cdHlpUrls = nullptr, *m_cdGrundopl = nullptr, *m_cdMarkbeh = nullptr,
                  *m_cdorg50notater = nullptr, *m_cdOrg_stof = nullptr, *m_cdOrg_st1 = nullptr, *m_cdfsDesign = nullptr,
                  *m_cdDesign = nullptr, *m_cdDesignLog = nullptr, *m_cdFakbet = nullptr, *m_cdFb = nullptr,
                  *m_cdForsbeh_language = nullptr, *m_cdMaalparm = nullptr, *m_cdMaaltid = nullptr,
                  *m_cdParcmaalTemplate = nullptr, *m_cdLedmaalTemplate = nullptr, *m_cdForsmaalTemplate = nullptr,
                  *m_cdLedfraParcmaal = nullptr, *m_cdLedfraLedmaal = nullptr, *m_cdParcMaalGrid = nullptr,
                  *m_cdLedmaalGrid = nullptr, *m_cdForsmaalGrid = nullptr, *m_cdNotater = nullptr,
                  *m_cdNotater_language = nullptr, *m_cdNotaterFoto = nullptr, *m_cdAktivitet = nullptr,
                  *m_cdAktivitetFlyt = nullptr, *m_cdStatusTekster = nullptr, *m_cdMaalparmAktivitet = nullptr,
                  *m_cdForsbehAktivitet = nullptr, *m_cdAktivitetTekster = nullptr, *m_cdUgeplan = nullptr,
                  *m_cdBasetidlighed = nullptr, *m_cdTotalAktivitet = nullptr, *m_cdKardex_Forholdstalsled = nullptr,
                  *m_cdTerminaler = nullptr, *m_cdForsoegTilTerminal = nullptr, *m_cdForsoegMuligeTilTerminal = nullptr,
                  *m_cdForsoegITerminal = nullptr, *m_cdForsoegTilTerminalAlleAar = nullptr, *m_cdMasterlog = nullptr,
                  *m_cdDetailLog = nullptr;
    ClientDataSet *m_cdNorm01 = nullptr, *m_cdNorm02 = nullptr, *m_cdNorm02Afgr = nullptr, *m_cdNorm02EAfgr = nullptr,
                  *m_cdNormsortsgrupper = nullptr, *m_cdNorm03 = nullptr, *m_cdNorm04 = nullptr, *m_cdNorm05 = nullptr,
                  *m_cdNorm05_groups = nullptr, *m_cdNorm06 = nullptr, *m_cdNorm07 = nullptr, *m_cdNorm07_Lu = nullptr,
                  *m_cdNorm08 = nullptr, *m_cdNorm12 = nullptr, *m_cdNorm12re = nullptr, *m_cdNorm13 = nullptr,
                  *m_cdNorm14 = nullptr, *m_cdNorm16 = nullptr, *m_cdNorm27 = nullptr, *m_cdNorm27_Lu = nullptr,
                  *m_cdNorm32 = nullptr, *m_cdNorm34 = nullptr, *m_cdNorm35 = nullptr, *m_cdNormPostnr = nullptr,
                  *m_cdNorm03_06 = nullptr, *m_cdNorm03_06_lu = nullptr, *m_cdNormNiveau = nullptr;
};

// The one instance while the register window exists; nullptr otherwise.
extern TdtmMain* dtmMain;

} // namespace fennaro
