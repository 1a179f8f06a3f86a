#pragma once
// The common data module: the one socket connection to the application server,
// the login values, the command-line switches, keep-alive and restart, the log,
// and the server data operations every module calls (statements and database
// functions, saving a dataset, norm tables and their filters, misc texts,
// dialog positions). One instance, the global dtmCommon, lives from before the
// login to the end of the program.

#include "CommonContext.h"
#include "Exceptions.h" // EConvertError: connection.ini cannot be used (not a socket error, so not retried)
#include "NormFilters.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

class QTimer;

namespace fennaro::remote {
class SocketConnection;
class SharedConnection;
} // namespace fennaro::remote

namespace fennaro::dataset {
class ClientDataSet;
} // namespace fennaro::dataset

namespace fennaro {

// Starts the program again with the switch "restart" and ends this one.
class IRestarter {
public:
    virtual ~IRestarter() = default;
    virtual void restart() = 0;
};

// The production restarter: the running program file through the shell service,
// then the application is asked to quit (the normal shutdown runs).
class ProcessRestarter final : public IRestarter {
public:
    void restart() override;
};

// A failed check of what the server answered (no row, more than one field or row).
class EAssertionFailed : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

using dataset::ClientDataSet;

class TdtmCommon : public QObject, public ICommonContext {
    Q_OBJECT
public:
    static constexpr int kKeepAliveIntervalMs = 300000;

    // arguments: the command line without the program (QCoreApplication::arguments().mid(1)).
    explicit TdtmCommon(const QStringList& arguments, QObject* parent = nullptr);
    ~TdtmCommon() override;

    // --- components -------------------------------------------------------
    remote::SocketConnection* scCommon() const { return m_scCommon; }
    QTimer* tmKeepAlive() const { return m_tmKeepAlive; }
    ClientDataSet* cdGetNorm() const { return m_cdGetNorm.get(); }
    ClientDataSet* cdLanguages() const { return m_cdLanguages.get(); }
    ClientDataSet* cdCountries() const { return m_cdCountries.get(); }
    ClientDataSet* cdTmpProc() const { return m_cdTmpProc.get(); }
    ClientDataSet* cdNormSorttype() const { return m_cdNormSorttype.get(); }
    ClientDataSet* cdNormNrefLed() const { return m_cdNormNrefLed.get(); }
    ClientDataSet* DiverseTekster() const { return m_DiverseTekster.get(); }

    // A child connection to a remote data module of the server over scCommon
    // ("rdmMidasServer", "rdmMidasNormer", "rdmMidasTrialPlan"); owned by the caller.
    std::unique_ptr<remote::SharedConnection> makeSharedConnection(const QString& childName, QObject* parent = nullptr);

    // --- switches -----------------------------------------------------------
    bool addTranslateMode() const { return m_addTranslateMode; }
    bool Development() const { return m_development; }
    bool showid() const override { return m_showid; }
    bool logMode() const { return m_logMode; }
    bool noTransMode() const { return m_noTransMode; }
    bool showName() const { return m_showName; }
    bool TestReports() const { return m_testReports; }

    // --- connection values --------------------------------------------------
    QString hostName() const;
    // The host differs from the production server's host name (connection.ini
    // [Settings] ProductionHost), compared without regard to case; an empty host
    // counts as a test server.
    bool IsTestServer() const;
    QString testServerCaption() const { return m_testServerCaption; }
    // The program's name and the test-server caption. The display name itself
    // stays plain: the window system appends it to titles that lack it, and a
    // caption in it would show twice.
    QString applicationTitle() const;
    bool SkipVersionCheck() const { return m_skipVersionCheck; }
    // scCommon, connected first when it is not (logs "Connecting").
    remote::SocketConnection& SockedConnectionEnsureConnected();
    // connection.ini beside the program: [SocketConnection] Host, Address, Port,
    // CertificateSha256 (the server certificate's pin; without it only a server
    // on this computer is reached); [Settings] SkipVersionCheck, ProductionHost.
    // InterceptGUID is not used: TLS takes the data interceptor's place.
    QString connectionIniPath() const;

    // --- login values -------------------------------------------------------
    // The test-only login path until the sign-in exists: connects, calls the
    // server's Login with a user name and password, and takes the login values
    // the server then reports. Throws ServerMethodError when the server refuses.
    void testLogin(const QString& user, const QString& password);
    QString languageId() const override { return m_languageId; }
    // Also sets the server's LanguageId and RealLanguageId from the database.
    void setLanguageId(const QString& id);
    QString countryId() const override { return m_countryId; }
    void setCountryId(const QString& id);
    int RealLanguageId() const { return m_realLanguageId; }
    int RealCountryId() const { return m_realCountryId; }
    int userrole() const { return m_userrole; }
    void setUserrole(int role);
    bool nationalUser() const { return m_nationalUser; }
    int userId() const { return m_userId; }
    void setUserId(int id) { m_userId = id; }
    QString konsNr() const { return m_konsNr; }
    void setKonsNr(const QString& k) { m_konsNr = k; }
    int loginTvknr() const { return m_loginTvknr; }
    void setLoginTvknr(int tvk) { m_loginTvknr = tvk; }
    QString ZQAUserName() const { return m_zqaUserName; }
    void setZQAUserName(const QString& n) { m_zqaUserName = n; }
    // Kept only in memory, never logged or stored.
    QString UserPassword() const { return m_userPassword; }
    void setUserPassword(const QString& p) { m_userPassword = p; }
    QString theKey() const { return m_theKey; }
    void setTheKey(const QString& k) { m_theKey = k; }
    QChar firstLanguageKey() const { return m_firstLanguageKey; }
    void setFirstLanguageKey(QChar c) { m_firstLanguageKey = c; }
    // Asked from the server on first read, then kept.
    QString countryDefaultLanguageId();
    QString GetcountryDefaultLanguageId() { return countryDefaultLanguageId(); }
    QString frmStartupName() const { return m_frmStartupName; }
    void setFrmStartupName(const QString& n) { m_frmStartupName = n; }

    // --- keep-alive and restart ---------------------------------------------
    // Run after every good keep-alive check, the register's first.
    std::function<void(TdtmCommon*)> OnKeepAliveOkPcvl;
    std::function<void(TdtmCommon*)> OnKeepAliveOkPcQv;
    void resetTmKeepAlive();
    bool checkshConTovelundOK();
    // One restart at most: a second call returns at once, and from the first on
    // every server call fails as a silent abort.
    void restartPCvl();
    bool RestartingPCVL() const { return m_restarting; }
    void setRestarter(IRestarter* r) { m_restarter = r; } // not owned; nullptr: the process restarter
    // The same as keepOnLostConnection(ds) (KeptChanges.h): the dataset's unsent changes are kept.
    void watchForRecovery(ClientDataSet* ds);
    // Called by a restart before the recovery file is written: the program commits
    // the editor that holds the focus and watches the open windows' datasets.
    static std::function<void(TdtmCommon&)>& recoveryCollector();
    // The recovery folder the last restart wrote (one data packet with its change
    // log per dataset); empty when nothing was pending.
    QString lastRecoveryFile() const { return m_lastRecoveryFile; }

    // --- what the browser window, reports and version check need -----------
    remote::IAppServer& commonServer() override;
    // The register's connection to its remote data module, set by the register's
    // data module while it exists.
    remote::IAppServer* registerServer() override { return m_registerServer; }
    void setRegisterServer(remote::IAppServer* server) { m_registerServer = server; }
    void disconnectCommon() override;
    QString zqaUserName() const override { return m_zqaUserName; }
    bool development() const override { return m_development; }
    bool skipVersionCheck() const override { return m_skipVersionCheck; }
    QString getTranslation(const QString& module, const QString& name, const QString& defName) const override
    {
        return translate(module, name, defName);
    }

    // Translation seam: (module, key, default) -> text. The default "_" stands
    // for the key itself; without a translation service the default is the text.
    std::function<QString(const QString& module, const QString& name, const QString& defName)> translate;

    // --- log ----------------------------------------------------------------
    // With the switch "log": appends "<date time>: text" to log.txt in the local
    // data folder. Never throws: a file that cannot be written loses the line.
    void log(const QString& text) noexcept;
    QString logFileName() const { return m_logFileName; }

    // --- statements and database functions ----------------------------------
    // Command texts take ":Name" markers; the values go as bound parameters,
    // in the order of the markers.
    void ExecStoredProcedure(const QString& commandText, const QVariantList& params = {});
    std::unique_ptr<ClientDataSet> ProduceStoredProcedureWithResultset(const QString& commandText,
                                                                       const QVariantList& params = {});
    QVariant GetDBFunctionValue(const QString& functionWithParameters, const QVariantList& params = {});
    QVariant GetDBScalarValue(const QString& sql, const QVariantList& params = {});
    QVariant LSNNrToDesignTypeId(const QString& forsnr);
    QVariant GetPlanidBeregningsModelId(int planId);
    // Whether the calculation model is one of those offered for the design type (the cached lookup).
    bool IsAllowedBeregningsModel(const QVariant& DesignTypeId, const QVariant& BeregningsModelId);
    QString countryIdFromTvk(int tvkNr);
    QString tvk_name();
    bool IsAfgroedeNorm01FeedCodeDefined(const QVariant& afgroedeId);

    // --- saving -------------------------------------------------------------
    // Applies the dataset's pending changes with no error tolerance; true when
    // nothing was pending or every row was accepted. Refused rows have gone
    // through the dataset's reconcile handler.
    bool updateDataset(ClientDataSet* ds);

    // --- norm tables --------------------------------------------------------
    void openNormtable(int source, const QString& procName, const QString& fname, ClientDataSet* target,
                       bool dontClose);
    void SmartOpenNorm(const QString& procName, ClientDataSet* target, const QString& textName = QString(),
                       const QString& fileName = QString());
    void CloseCurrentNormTableRetreiverProc();
    // The norm cache folder: the roaming data folder (which already ends in "Fennaro").
    QString fnrFolder() const;

    void setFilterNorm07(ClientDataSet* cdNorm, const QString& hostaar, int grp);
    void clearFilterNorm07(ClientDataSet* cdNorm, const QString& hostaar);
    void setFilterNorm03_06(ClientDataSet* cdNorm, const QString& hostaar, const QString& norm, int grp);
    void clearFilterNorm03_06(ClientDataSet* cdNorm, const QString& hostaar);
    void setFilterAfgrSort(ClientDataSet* cdNorm, const QString& hostaar, const QString& progrbet);
    void clearFilterAfgrSort(ClientDataSet* cdNorm, const QString& hostaar);

    static QString getLednavn(int lf4, int lf3, int lf2, int lf1) { return fennaro::getLednavn(lf4, lf3, lf2, lf1); }
    static QString getLednavnFaktor(int faknr, int lednr) { return fennaro::getLednavnFaktor(faknr, lednr); }

    // --- misc texts ---------------------------------------------------------
    void EnsureOpen_DiverseTekster();
    QString DiverseTeksterByLSNNR(const QString& lsnnr);
    QString getPartypeName(const QString& parctype) { return DiverseTeksterByLSNNR(parctype); }
    void AssignDiverseTeksterDataTo(ClientDataSet* target);
    void InitCommonNormer();
    QString getAfprStat(const QString& lsnnr);
    QString getOptMark(const QString& lsnnr);
    // The crop's name from the crop norm table the register keeps (set by the register).
    QString getAfgrDisplayText(const QString& afgrId);
    std::function<ClientDataSet*()> cropNormTable;

    // --- dialog positions (user store, one section per dialog) ----------------
    static void saveFormPos(const QString& formName, const QRect& geometry);
    // The saved geometry, each value defaulting to the current one.
    static QRect loadFormPos(const QString& formName, const QRect& current);

private:
    void readSwitches(const QStringList& arguments);
    void readConnectionIni();
    void onBeforeConnect();
    void onAfterConnect();
    void onBeforeDisconnect();
    void onKeepAliveTick();
    void closeOwnDataSets();
    QString writeRecoveryFile() noexcept;
    QList<ClientDataSet*> ownDataSets() const;
    QVariant singleValue(ClientDataSet* ds, bool allowNoRow);

    remote::SocketConnection* m_scCommon = nullptr;
    QTimer* m_tmKeepAlive = nullptr;
    std::unique_ptr<ClientDataSet> m_cdGetNorm, m_cdLanguages, m_cdCountries, m_cdTmpProc, m_cdNormSorttype,
        m_cdNormNrefLed, m_DiverseTekster;

    bool m_addTranslateMode = false, m_development = false, m_showid = false, m_logMode = false, m_noTransMode = false,
         m_showName = false, m_testReports = false;
    QString m_testServerCaption;
    bool m_skipVersionCheck = false;
    QString m_productionHost;

    QString m_languageId, m_countryId;
    int m_realLanguageId = 0, m_realCountryId = 0;
    int m_userrole = 0;
    bool m_nationalUser = false;
    int m_userId = 0;
    QString m_konsNr;
    int m_loginTvknr = 0;
    QString m_zqaUserName, m_userPassword, m_theKey;
    QChar m_firstLanguageKey;
    QString m_countryDefaultLanguageId;
    QString m_frmStartupName;

    remote::IAppServer* m_registerServer = nullptr;
    bool m_restarting = false;
    IRestarter* m_restarter = nullptr;
    QString m_lastRecoveryFile;
    QStringList m_notKept; // datasets whose unsent changes the last restart could not write
    QString m_logFileName;
};

// The one instance (set by the constructor, cleared by the destructor).
extern TdtmCommon* dtmCommon;

} // namespace fennaro
