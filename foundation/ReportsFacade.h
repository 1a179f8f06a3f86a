#pragma once
// The web reports: every report, image and page address of the report web
// server, built from base addresses and validation keys the application server
// gives, and shown in the keep browser window.

#include <QString>
#include <functional>
#include <memory>

namespace fennaro {

class ICommonContext;
class IPrintBrowser;

class IReportsFacade {
public:
    virtual ~IReportsFacade() = default;
    virtual void PrintSkitse(const QString& IDString) = 0;
    virtual void PrintNotatImage(const QString& NotatID_String) = 0;
    virtual void PrintPlan_Protected(const QString& PlanID_String) = 0;
    virtual void PrintRegistreringer(int KardexID) = 0;
    virtual void PrintForsoegsplan_Protected(const QString& PlanID_String) = 0;
    virtual void PrintLokalberetning(int KardexID) = 0;
    virtual void PrintGoedningsBeregning_Protected(int KardexID) = 0;
    virtual void PrintKemiBeregning_Protected(int KardexID) = 0;
    virtual void PrintRykkerliste_Protected() = 0;
    virtual void PrintBestilResultat(int KardexID) = 0;
    virtual void PrintBestilRegSkema(int KardexID) = 0;
    virtual void PrintDokumentation_Protected(int KardexID) = 0;
    virtual void PrintResultat(int KardexID) = 0;
    virtual void PrintForsoegsListe(int tvknr, const QString& hostaar, const QString& orderbyFieldName, bool UseFilter,
                                    const QString& Filter) = 0;
    virtual void PrintGrundOplysninger(int KardexID) = 0;
    virtual void PrintGrundBehandlinger(int KardexID) = 0;
    virtual void PrintDesign_Protected(int KardexID, int ValgType) = 0;
    virtual void PrintForsoegsbehandlinger(int KardexID) = 0;
    virtual void PrintMaaleparameter(int KardexID, const QString& PrintParm) = 0;
    virtual void PrintNotater(int KardexID) = 0;
    virtual void PrintUgePlan(const QString& printParm) = 0;
    virtual void PrintAutoGenereredeNoter(int KardexID) = 0;
    virtual void PrintNotaterOgBesoegsRapporter(int KardexID) = 0;
    virtual void PrintForsideFraStartMenu() = 0;
    virtual void PrintFordelingFraStartMenu() = 0;
    virtual QString GetURLForOffentliggoerelseAfKardex(int KardexID) = 0;
    virtual QString GetURLForSetImage(const QString& IDString) = 0;
    virtual void ShowAllReports_ForTest() = 0;
    // Every address shown, each followed by CR LF.
    virtual QString CollectedURLs() const = 0;
};

// Puts a text on the clipboard (the "showid" switch copies each address).
using ClipboardWriter = std::function<void(const QString&)>;

// HTTP form encoding of an address part that passes through a redirect: the text
// as 8-bit characters; letters, digits and ! $ ' ( ) * - . @ _ stay, a space
// becomes "+", everything else "%" and two upper-case hex digits.
QString httpFormEncode(const QString& text);

// A query fragment of key=value pairs joined by "&", each key and value
// percent-encoded, so that a value cannot add or change other query keys.
QString encodeQueryFragment(const QString& fragment);

// The variant for reports behind the web sign-in.
class TReportsFacadeADFS : public IReportsFacade {
public:
    TReportsFacadeADFS(IPrintBrowser* keepPrintBrowserForm, std::shared_ptr<ICommonContext> common,
                       ClipboardWriter clipboard = {});
    ~TReportsFacadeADFS() override;

    void PrintSkitse(const QString& IDString) override;
    void PrintNotatImage(const QString& NotatID_String) override;
    void PrintPlan_Protected(const QString& PlanID_String) override;
    void PrintRegistreringer(int KardexID) override;
    void PrintForsoegsplan_Protected(const QString& PlanID_String) override;
    void PrintLokalberetning(int KardexID) override;
    void PrintGoedningsBeregning_Protected(int KardexID) override;
    void PrintKemiBeregning_Protected(int KardexID) override;
    void PrintRykkerliste_Protected() override;
    void PrintBestilResultat(int KardexID) override;
    void PrintBestilRegSkema(int KardexID) override;
    void PrintDokumentation_Protected(int KardexID) override;
    void PrintResultat(int KardexID) override;
    void PrintForsoegsListe(int tvknr, const QString& hostaar, const QString& orderbyFieldName, bool UseFilter,
                            const QString& Filter) override;
    void PrintGrundOplysninger(int KardexID) override;
    void PrintGrundBehandlinger(int KardexID) override;
    void PrintDesign_Protected(int KardexID, int ValgType) override;
    void PrintForsoegsbehandlinger(int KardexID) override;
    void PrintMaaleparameter(int KardexID, const QString& PrintParm) override;
    void PrintNotater(int KardexID) override;
    void PrintUgePlan(const QString& printParm) override;
    void PrintAutoGenereredeNoter(int KardexID) override;
    void PrintNotaterOgBesoegsRapporter(int KardexID) override;
    void PrintForsideFraStartMenu() override;
    void PrintFordelingFraStartMenu() override;
    QString GetURLForOffentliggoerelseAfKardex(int KardexID) override;
    QString GetURLForSetImage(const QString& IDString) override;
    void ShowAllReports_ForTest() override;
    QString CollectedURLs() const override { return m_collectedURLs; }

protected:
    virtual QString className() const { return QStringLiteral("TReportsFacadeADFS"); }
    // Whether a built address is shown in the keep window.
    virtual bool showsAddresses() const { return true; }
    virtual QString GetGenericFormattedAspReportURL(bool& Redirects);
    virtual QString sampleSkitseId() const { return QStringLiteral("913"); }

    void GenericPrintURL(const QString& URL);
    void PrintProtectedURL(const QString& URLToPrint);
    void PrintPublic(const QString& ReportString, bool UgePlanSpecialHandling);
    QString GetStdPrintURL(bool& Redirects);
    QString GetRegistPrintURL();
    QString GetGisPrintURL();
    QString GetReportAspxPath_URL();
    QString GetKardexValidationKey(int aKardexId);
    QString GetPlanValidationKey(int aPlanId);
    QString GetNotatValidationKey(int aNotatId);
    QString GetSkitseValidationKey(int aSkitseId);
    // A base address of the server, asked again while the answer is empty.
    QString cachedCommon(QString& cache, const QString& method);
    QString commonText(const QString& method);
    // The page in the desktop's browser, else in the program's window titled as the launcher's button.
    void openStartMenuPage(const QString& address, const QString& button, const QString& caption);
    void copyWhenShowid(const QString& address);

    IPrintBrowser* WKeepPrintBrowserForm; // not owned
    std::shared_ptr<ICommonContext> m_common;
    ClipboardWriter m_clipboard;
    QString FRegistPrintURL;
    QString FGisPrintURL;
    QString FReportAspxPath_URL;
    QString FReportAspPathPub_URL;
    QString m_collectedURLs;
};

// The variant for the older report pages: builds and records the addresses but
// shows none of them.
class TReportsFacadeOld final : public TReportsFacadeADFS {
public:
    using TReportsFacadeADFS::TReportsFacadeADFS;

    void PrintSkitse(const QString& IDString) override;
    void PrintNotatImage(const QString& NotatID_String) override;
    void PrintPlan_Protected(const QString& PlanID_String) override;
    void PrintForsoegsplan_Protected(const QString& PlanID_String) override;
    void PrintLokalberetning(int KardexID) override;
    void PrintGoedningsBeregning_Protected(int KardexID) override;
    void PrintKemiBeregning_Protected(int KardexID) override;
    void PrintDokumentation_Protected(int KardexID) override;
    void PrintResultat(int KardexID) override;
    void PrintDesign_Protected(int KardexID, int ValgType) override;
    void PrintAutoGenereredeNoter(int KardexID) override;
    void PrintForsideFraStartMenu() override;
    void PrintFordelingFraStartMenu() override;
    QString GetURLForOffentliggoerelseAfKardex(int KardexID) override;
    QString GetURLForSetImage(const QString& IDString) override;

protected:
    QString className() const override { return QStringLiteral("TReportsFacadeOld"); }
    bool showsAddresses() const override { return false; }
    QString GetGenericFormattedAspReportURL(bool& Redirects) override;
    QString sampleSkitseId() const override { return QStringLiteral("1"); }

private:
    QString aspNetLoginAddress(const QString& link, bool distribution);
    QString FReportAspPath_URL;
};

// The process-wide facade (the global registry's ReportsFacadeSingleton).
std::shared_ptr<IReportsFacade> ReportsFacade();

} // namespace fennaro
