/*
 * Builds the addresses of report, picture and start-menu pages and shows them in the program's
 * browser window or the desktop browser. The ADFS variant takes its base paths from the common and
 * register servers, keeps each after its first nonempty answer, and adds a key that the server
 * issues for each protected page. The old variant fills placeholders of a template, replaces the
 * keyed addresses with forms that carry no key, and opens start-menu pages through a login page.
 * Public reports go through GetStdPrintURL and PrintPublic, and protected pages through
 * PrintProtectedURL. Both paths end by collecting the address, copying it when showid is on, and
 * opening the window. m_collectedURLs gathers each address opened, one per line, for the test run.
 */
#include "ReportsFacade.h"

#include "BrowserWindow.h"
#include "CommonContext.h"
#include "Exceptions.h"
#include "Global.h"
#include "Services.h"
#include "Translation.h"
#include "WebAddress.h"

#include "Provider.h"

#include <QUrl>
#include <QVariantList>

namespace fennaro {
namespace {

// Ends each entry of m_collectedURLs, so the test run's collected text reads one address or remark
// per line.
const QString kCrLf = QStringLiteral("\r\n");

// Percent-encodes one name or value. QUrl::toPercentEncoding keeps letters, digits and "-._~" and
// encodes the rest as UTF-8 bytes, so "a b&c" becomes "a%20b%26c". The result is ASCII, so reading
// it as Latin-1 loses nothing.
QString enc(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString num(int n)
{
    return QString::number(n);
}

// Ids that callers pass as text and the address needs as a number.
int idFromText(const QString& text, const char* what)
{
    bool ok = false;
    // Blanks around the number are allowed: " 42 " gives 42, while "4a" or an empty text fails.
    const int id = text.trimmed().toInt(&ok);
    // The message takes the field's name as %1 and the rejected text as %2. The error stops the
    // report before any server call is made or any address is built.
    if (!ok)
        throw ENonFatalError(getTranslation(QStringLiteral("global"), QStringLiteral("string.feltIkkeEtHeltal"),
                                            QStringLiteral("\"%2\" er ikke et gyldigt heltal i feltet \"%1\"."))
                                 .arg(QString::fromLatin1(what), text));
    return id;
}

} // namespace

// Form-encodes text so it can travel as one value inside another address. ASCII letters, digits
// and the characters in keep stay as they are, a space becomes "+", and every other byte of the
// Latin-1 form becomes "%" with two hex digits. So "a b&c=d" becomes "a+b%26c%3Dd", and an already
// encoded "%20" becomes "%2520".
QString httpFormEncode(const QString& text)
{
    static const QByteArray keep = QByteArrayLiteral("!$'()*-.@_");
    QString out;
    const QByteArray bytes = text.toLatin1();
    for (const char c : bytes) {
        const uchar u = uchar(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || keep.contains(c))
            out += QLatin1Char(c);
        else if (c == ' ')
            out += QLatin1Char('+');
        else
            out += QStringLiteral("%%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// Encodes a "name=value&name=value" fragment pair by pair and keeps each "&" and each pair's first
// "=" as separators. So "a=1 2&flag" becomes "a=1%202&flag", and "x=a=b" becomes "x=a%3Db",
// because only the first "=" splits.
QString encodeQueryFragment(const QString& fragment)
{
    if (fragment.isEmpty()) return fragment;
    QStringList parts;
    for (const QString& pair : fragment.split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            parts << enc(pair);
        else
            parts << enc(pair.left(eq)) + QLatin1Char('=') + enc(pair.mid(eq + 1));
    }
    return parts.join(QLatin1Char('&'));
}

// ---------------------------------------------------------------- ADFS variant

TReportsFacadeADFS::TReportsFacadeADFS(IPrintBrowser* keepPrintBrowserForm, std::shared_ptr<ICommonContext> common,
                                       ClipboardWriter clipboard)
    : WKeepPrintBrowserForm(keepPrintBrowserForm), m_common(std::move(common)), m_clipboard(std::move(clipboard))
{
}

TReportsFacadeADFS::~TReportsFacadeADFS() = default;

// Calls a parameterless method on the common server and returns its answer as trimmed text.
// Nothing is cached here, so each call is one round trip.
QString TReportsFacadeADFS::commonText(const QString& method)
{
    QVariantList args;
    return m_common->commonServer().invoke(method, args).toString().trimmed();
}

// Asks the server only while the cache is empty. An empty answer is not remembered, so the next
// call asks again.
QString TReportsFacadeADFS::cachedCommon(QString& cache, const QString& method)
{
    if (cache.isEmpty()) cache = commonText(method);
    return cache;
}

// The register's print base, asked of the register server the first time and kept after a nonempty
// answer. If the register is not open and nothing is cached, it throws a configuration error; once
// the base is cached, the register is no longer needed.
QString TReportsFacadeADFS::GetRegistPrintURL()
{
    if (FRegistPrintURL.isEmpty()) {
        remote::IAppServer* reg = m_common->registerServer();
        if (!reg)
            throw ENonFatalConfigurationError(className() +
                                              QStringLiteral(".GetRegistPrintURL: forsøgsregistret er ikke åbent"));
        QVariantList args;
        FRegistPrintURL = reg->invoke(QStringLiteral("RegistPrintURL"), args).toString().trimmed();
    }
    return FRegistPrintURL;
}

QString TReportsFacadeADFS::GetGisPrintURL()
{
    return cachedCommon(FGisPrintURL, QStringLiteral("GisPrintURL"));
}

QString TReportsFacadeADFS::GetReportAspxPath_URL()
{
    return cachedCommon(FReportAspxPath_URL, QStringLiteral("ReportAspxPath_URL"));
}

// The server's key for a trial. The second argument is a null slot that the call may fill: a
// non-null value there wins, otherwise the return value is used. The key is trimmed and
// lower-cased, and callers percent-encode it into "&GUID=". The three key methods below follow the
// same rule for a plan, a sketch and a note.
QString TReportsFacadeADFS::GetKardexValidationKey(int aKardexId)
{
    QVariantList args{aKardexId, QVariant()};
    const QVariant res = m_common->commonServer().invoke(QStringLiteral("GetKardexValidationKey"), args);
    const QVariant key = args.size() > 1 && !args.at(1).isNull() ? args.at(1) : res;
    return key.toString().trimmed().toLower();
}

QString TReportsFacadeADFS::GetPlanValidationKey(int aPlanId)
{
    QVariantList args{aPlanId, QVariant()};
    const QVariant res = m_common->commonServer().invoke(QStringLiteral("GetPlanValidationKey"), args);
    const QVariant key = args.size() > 1 && !args.at(1).isNull() ? args.at(1) : res;
    return key.toString().trimmed().toLower();
}

QString TReportsFacadeADFS::GetSkitseValidationKey(int aSkitseId)
{
    QVariantList args{aSkitseId, QVariant()};
    const QVariant res = m_common->commonServer().invoke(QStringLiteral("GetSkitseValidationKey"), args);
    const QVariant key = args.size() > 1 && !args.at(1).isNull() ? args.at(1) : res;
    return key.toString().trimmed().toLower();
}

QString TReportsFacadeADFS::GetNotatValidationKey(int aNotatId)
{
    QVariantList args{aNotatId, QVariant()};
    const QVariant res = m_common->commonServer().invoke(QStringLiteral("GetNotatValidationKey"), args);
    const QVariant key = args.size() > 1 && !args.at(1).isNull() ? args.at(1) : res;
    return key.toString().trimmed().toLower();
}

// Copies only when the session's showid is on and a clipboard writer was given.
void TReportsFacadeADFS::copyWhenShowid(const QString& address)
{
    if (m_common->showid() && m_clipboard) m_clipboard(address);
}

// The shared end of public and picture prints. The address is collected before the empty check, so
// an empty URL still leaves an empty line before the error. When showsAddresses() is false, the
// address is only collected and copied. Otherwise the window is reset to its splash page, and it
// is shown modally only when setUrl accepts the address.
void TReportsFacadeADFS::GenericPrintURL(const QString& URL)
{
    m_collectedURLs += URL + kCrLf;
    if (URL.isEmpty()) throw ENonFatalConfigurationError(className() + QStringLiteral(".GenericPrintURL, no URL"));
    copyWhenShowid(URL);
    if (!showsAddresses()) return;
    WKeepPrintBrowserForm->ResetToSplash();
    if (WKeepPrintBrowserForm->setUrl(URL)) WKeepPrintBrowserForm->ShowModal();
}

// URLToPrint is relative, such as "BestilStatusListe.aspx", and is appended to
// GetReportAspxPath_URL(). Unlike GenericPrintURL, the empty check comes first, so nothing is
// collected for an empty URL, and the window is not reset to its splash page before setUrl.
void TReportsFacadeADFS::PrintProtectedURL(const QString& URLToPrint)
{
    if (URLToPrint.isEmpty())
        throw ENonFatalConfigurationError(className() + QStringLiteral(".PrintProtectedURL, no URL"));
    const QString address = GetReportAspxPath_URL() + URLToPrint;
    copyWhenShowid(address);
    m_collectedURLs += address + kCrLf;
    if (!showsAddresses()) return;
    if (WKeepPrintBrowserForm->setUrl(address)) WKeepPrintBrowserForm->ShowModal();
}

// In this variant the base is always the register's print URL and never redirects, so the query
// text that follows is added unencoded. The old variant builds the base from a template that may
// redirect.
QString TReportsFacadeADFS::GetGenericFormattedAspReportURL(bool& Redirects)
{
    Redirects = false;
    return GetRegistPrintURL();
}

// Builds the ReportManager.asp address that every public report starts from, with the user's login
// id, the language and the country. The login id is read as a number, so a non-numeric answer
// gives "0". When the base redirects, the whole query is form-encoded, with "?", "&" and "="
// becoming "%3F", "%26" and "%3D", so it stays one value of the base.
QString TReportsFacadeADFS::GetStdPrintURL(bool& Redirects)
{
    QVariantList args;
    const QString userLoginId =
        QString::number(m_common->commonServer().invoke(QStringLiteral("printLinkUserLoginId"), args).toInt());
    const QString base = GetGenericFormattedAspReportURL(Redirects);
    QString query = QStringLiteral("ReportManager.asp?fromPcVl=true&pcvl_userLoginId=") + userLoginId +
                    QStringLiteral("&appllangid=") + enc(m_common->languageId()) + QStringLiteral("&countryId=") +
                    enc(m_common->countryId());
    if (Redirects) query = httpFormEncode(query);
    return base + query;
}

// Normally adds "&rapportnavn=" and the report string. With UgePlanSpecialHandling the string is
// added as it is, so it must begin with "&" and name the report itself. Under a redirect the part
// is form-encoded as well, so a value that enc already turned into "a%20b" arrives as "a%2520b".
void TReportsFacadeADFS::PrintPublic(const QString& ReportString, bool UgePlanSpecialHandling)
{
    bool redirects = false;
    QString address = GetStdPrintURL(redirects);
    const QString part = UgePlanSpecialHandling ? ReportString : QStringLiteral("&rapportnavn=") + ReportString;
    address += redirects ? httpFormEncode(part) : part;
    GenericPrintURL(address);
}

// The address is collected before the check, so a rejected address still appears in
// m_collectedURLs. If the desktop browser does not open it, the program's window is titled by the
// translation of button + ".caption", with caption as the fallback text. Without that window
// nothing is shown.
void TReportsFacadeADFS::openStartMenuPage(const QString& address, const QString& button, const QString& caption)
{
    m_collectedURLs += address + kCrLf;
    if (!isWebAddress(address)) {
        Services::prompt().error(notWebAddressMessage(address));
        return;
    }
    // A machine without a desktop browser: the program's own window shows it.
    if (Services::shell().openUrl(QUrl(address))) return;
    if (WKeepPrintBrowserForm && WKeepPrintBrowserForm->setUrl(address))
        WKeepPrintBrowserForm->ShowModalTitled(
            m_common->getTranslation(QStringLiteral("frmStartMain"), button + QStringLiteral(".caption"), caption));
}

// The report texts after "&rapportnavn=": fixed report names, then the
// caller's values, percent-encoded.

void TReportsFacadeADFS::PrintSkitse(const QString& IDString)
{
    // The picture page shows the sketch's picture only with the key the server issued for it, to a
    // person who may read its plan.
    const int skitseId = idFromText(IDString, "SkitseID");
    // For IDString " 7 " the address ends in "getImage.aspx?table=1&pcvl=1&id=7&GUID=" followed by
    // the encoded key. PrintNotatImage asks the same page with table=2.
    GenericPrintURL(GetGisPrintURL() + QStringLiteral("getImage.aspx") + QStringLiteral("?table=1") +
                    QStringLiteral("&pcvl=1") + QStringLiteral("&id=") + num(skitseId) + QStringLiteral("&GUID=") +
                    enc(GetSkitseValidationKey(skitseId)));
}

void TReportsFacadeADFS::PrintNotatImage(const QString& NotatID_String)
{
    // The picture page shows the note's picture only with the key the server issued for it.
    const int notatId = idFromText(NotatID_String, "NotatID");
    // The id sent is the parsed number, so " 12" is sent as "12", and the key is asked for that
    // same id.
    GenericPrintURL(GetGisPrintURL() + QStringLiteral("getImage.aspx?table=2&pcvl=1&id=") + num(notatId) +
                    QStringLiteral("&GUID=") + enc(GetNotatValidationKey(notatId)));
}

// Both placeholders are filled by one multi-argument arg call, so no text in the id or key is
// substituted again. enc has already turned any "%" in the key into "%25".
void TReportsFacadeADFS::PrintPlan_Protected(const QString& PlanID_String)
{
    const int planId = idFromText(PlanID_String, "PlanID");
    PrintProtectedURL(
        QStringLiteral("VisPlan.aspx?PlanID=%1&GUID=%2").arg(num(planId), enc(GetPlanValidationKey(planId))));
}

// Sends the trial's registration report. PrintGrundOplysninger, PrintGrundBehandlinger,
// PrintForsoegsbehandlinger, PrintMaaleparameter and PrintNotater send the same report with
// "&rapportAfsnit=" naming one section.
void TReportsFacadeADFS::PrintRegistreringer(int KardexID)
{
    PrintPublic(QStringLiteral("registreringer&kardex_id=") + num(KardexID), false);
}

void TReportsFacadeADFS::PrintForsoegsplan_Protected(const QString& PlanID_String)
{
    PrintPlan_Protected(PlanID_String);
}

// In this variant PrintLokalberetning, PrintBestilResultat and PrintResultat all send the
// "bestilresultat" report with bestilResultatType=2. The old variant sends type 3 for
// PrintLokalberetning and type 1 for PrintResultat.
void TReportsFacadeADFS::PrintLokalberetning(int KardexID)
{
    PrintPublic(QStringLiteral("bestilresultat&bestilResultatType=2&kardex_id=") + num(KardexID), false);
}

// The keyed trial pages carry the trial id and its key from GetKardexValidationKey, which is asked
// of the server on each print.
void TReportsFacadeADFS::PrintGoedningsBeregning_Protected(int KardexID)
{
    PrintProtectedURL(QStringLiteral("GodnBeregn.aspx?KardexID=%1&GUID=%2")
                          .arg(num(KardexID), enc(GetKardexValidationKey(KardexID))));
}

void TReportsFacadeADFS::PrintKemiBeregning_Protected(int KardexID)
{
    PrintProtectedURL(QStringLiteral("KemiBeregn.aspx?KardexID=%1&GUID=%2")
                          .arg(num(KardexID), enc(GetKardexValidationKey(KardexID))));
}

// A protected page that carries no id or key.
void TReportsFacadeADFS::PrintRykkerliste_Protected()
{
    PrintProtectedURL(QStringLiteral("BestilStatusListe.aspx"));
}

void TReportsFacadeADFS::PrintBestilResultat(int KardexID)
{
    PrintPublic(QStringLiteral("bestilresultat&bestilResultatType=2&kardex_id=") + num(KardexID), false);
}

void TReportsFacadeADFS::PrintBestilRegSkema(int KardexID)
{
    PrintPublic(QStringLiteral("bestilregskema&kardex_id=") + num(KardexID), false);
}

void TReportsFacadeADFS::PrintDokumentation_Protected(int KardexID)
{
    PrintProtectedURL(QStringLiteral("Dokumentation.aspx?KardexID=%1&GUID=%2")
                          .arg(num(KardexID), enc(GetKardexValidationKey(KardexID))));
}

void TReportsFacadeADFS::PrintResultat(int KardexID)
{
    PrintPublic(QStringLiteral("bestilresultat&bestilResultatType=2&kardex_id=") + num(KardexID), false);
}

// tvknr is sent as a number, while hostaar and the sort field are percent-encoded. The filter is
// added only with UseFilter and is encoded pair by pair, so Filter "afd=Nord Vest" adds
// "&afd=Nord%20Vest". With UseFilter false, any filter given is ignored.
void TReportsFacadeADFS::PrintForsoegsListe(int tvknr, const QString& hostaar, const QString& orderbyFieldName,
                                            bool UseFilter, const QString& Filter)
{
    QString report = QStringLiteral("forsoegsliste&tvknr=") + num(tvknr) + QStringLiteral("&hostaar=") + enc(hostaar) +
                     QStringLiteral("&orderby=") + enc(orderbyFieldName);
    if (UseFilter) report += QLatin1Char('&') + encodeQueryFragment(Filter);
    PrintPublic(report, false);
}

void TReportsFacadeADFS::PrintGrundOplysninger(int KardexID)
{
    PrintPublic(QStringLiteral("registreringer&kardex_id=") + num(KardexID) +
                    QStringLiteral("&rapportAfsnit=grundoplysninger"),
                false);
}

void TReportsFacadeADFS::PrintGrundBehandlinger(int KardexID)
{
    PrintPublic(QStringLiteral("registreringer&kardex_id=") + num(KardexID) +
                    QStringLiteral("&rapportAfsnit=grundbehandlinger"),
                false);
}

void TReportsFacadeADFS::PrintDesign_Protected(int KardexID, int ValgType)
{
    PrintProtectedURL(QStringLiteral("Design.aspx?KardexID=%1&Type=%2&GUID=%3")
                          .arg(num(KardexID), num(ValgType), enc(GetKardexValidationKey(KardexID))));
}

void TReportsFacadeADFS::PrintForsoegsbehandlinger(int KardexID)
{
    PrintPublic(QStringLiteral("registreringer&kardex_id=") + num(KardexID) +
                    QStringLiteral("&rapportAfsnit=forsoegsbehandlinger"),
                false);
}

// PrintParm is encoded pair by pair after "maaleparametre&". An empty PrintParm gives an empty
// fragment, so the report string ends in "&".
void TReportsFacadeADFS::PrintMaaleparameter(int KardexID, const QString& PrintParm)
{
    PrintPublic(QStringLiteral("registreringer&kardex_id=") + num(KardexID) +
                    QStringLiteral("&rapportAfsnit=maaleparametre&") + encodeQueryFragment(PrintParm),
                false);
}

void TReportsFacadeADFS::PrintNotater(int KardexID)
{
    PrintPublic(QStringLiteral("registreringer&kardex_id=") + num(KardexID) + QStringLiteral("&rapportAfsnit=notater"),
                false);
}

// A printParm such as "rapportnavn=x&uge=12" keeps its "=" and "&" and is added after the base as
// "&rapportnavn=x&uge=12". An empty one adds only "&".
void TReportsFacadeADFS::PrintUgePlan(const QString& printParm)
{
    // The parameter brings its own "rapportnavn=".
    PrintPublic(QLatin1Char('&') + encodeQueryFragment(printParm), true);
}

void TReportsFacadeADFS::PrintAutoGenereredeNoter(int KardexID)
{
    PrintProtectedURL(QStringLiteral("BeregningsNoter.aspx?KardexID=%1&GUID=%2")
                          .arg(num(KardexID), enc(GetKardexValidationKey(KardexID))));
}

// Sends exactly the report that PrintNotater sends.
void TReportsFacadeADFS::PrintNotaterOgBesoegsRapporter(int KardexID)
{
    PrintNotater(KardexID);
}

// The page's address is asked of the common server on each call, is not cached, and is opened as
// it comes.
void TReportsFacadeADFS::PrintForsideFraStartMenu()
{
    openStartMenuPage(commonText(QStringLiteral("trivelskLink")), QStringLiteral("acFsIntenet"),
                      QStringLiteral("Trivelskene"));
}

void TReportsFacadeADFS::PrintFordelingFraStartMenu()
{
    openStartMenuPage(commonText(QStringLiteral("forsAdminLink")), QStringLiteral("acForsoegAdmin"),
                      QStringLiteral("Forsøgsadministration"));
}

// Returns the publishing address without showing or collecting it. It joins the report aspx path,
// "resultat.aspx", the trial id, the trial's key and the language id.
QString TReportsFacadeADFS::GetURLForOffentliggoerelseAfKardex(int KardexID)
{
    return GetReportAspxPath_URL() + QStringLiteral("resultat.aspx") + QStringLiteral("?KardexID=") + num(KardexID) +
           QStringLiteral("&GUID=") + enc(GetKardexValidationKey(KardexID)) + QStringLiteral("&applLangID=") +
           enc(m_common->languageId());
}

// Returns the address of a 72 by 72 picture with table=2 and pcvl=2. Unlike PrintNotatImage, it
// sends the id text percent-encoded as given, with no number check and no key.
QString TReportsFacadeADFS::GetURLForSetImage(const QString& IDString)
{
    return GetGisPrintURL() + QStringLiteral("getImage.aspx") + QStringLiteral("?table=2") +
           QStringLiteral("&width=72&height=72") + QStringLiteral("&pcvl=2") + QStringLiteral("&id=") + enc(IDString);
}

// A manual test run. Each report is printed with fixed sample ids, and the person confirms each
// page. m_collectedURLs is cleared first and ends with each address, a line naming its report, and
// a fault line plus a blank line after each page the person rejects. A report that throws ends the
// run there, and the collected text is not shown.
void TReportsFacadeADFS::ShowAllReports_ForTest()
{
    m_collectedURLs.clear();
    // The sample trial id for most entries. The GoedningsBeregning and KemiBeregning entries use
    // ids of their own.
    const int k = 38938;
    const struct {
        const char* title;
        std::function<void()> run;
    } reports[] = {
        {"Forside", [this] { PrintForsideFraStartMenu(); }},
        {"Fordeling", [this] { PrintFordelingFraStartMenu(); }},
        {"Skitse", [this] { PrintSkitse(sampleSkitseId()); }},
        {"Plan", [this] { PrintPlan_Protected(QStringLiteral("1")); }},
        {"Registreringer", [this] { PrintRegistreringer(k); }},
        {"Forsøgsplan", [this] { PrintForsoegsplan_Protected(QStringLiteral("1")); }},
        {"Notat billede", [this] { PrintNotatImage(QStringLiteral("1")); }},
        {"Lokal beretning", [this] { PrintLokalberetning(k); }},
        {"Gødningsberegning", [this] { PrintGoedningsBeregning_Protected(39277); }},
        {"Kemiberegnign", [this] { PrintKemiBeregning_Protected(40114); }},
        {"Rykkerliste", [this] { PrintRykkerliste_Protected(); }},
        {"Bestil resultat", [this] { PrintBestilResultat(k); }},
        {"Bestil reg.skema", [this] { PrintBestilRegSkema(k); }},
        {"Dokumentation", [this] { PrintDokumentation_Protected(k); }},
        {"Resultat", [this] { PrintResultat(k); }},
        {"Forsøgsliste",
         [this] { PrintForsoegsListe(1, QStringLiteral("2009"), QStringLiteral("hostaar"), false, {}); }},
        {"Grundoplysninger", [this] { PrintGrundOplysninger(k); }},
        {"Grundbehandlinger", [this] { PrintGrundBehandlinger(k); }},
        {"Design", [this] { PrintDesign_Protected(k, 1); }},
        {"Forsøgsbehandlinger", [this] { PrintForsoegsbehandlinger(k); }},
        {"Måleparameter", [this] { PrintMaaleparameter(k, QString()); }},
        {"Notater", [this] { PrintNotater(k); }},
        {"Ugeplan", [this] { PrintUgePlan(QString()); }},
    };
    for (const auto& r : reports) {
        // The titles are read as UTF-8 because some contain letters outside ASCII.
        const QString title = QString::fromUtf8(r.title);
        r.run();
        // The naming line is collected before the question, so it follows the report's address
        // whatever the answer.
        m_collectedURLs += QStringLiteral("Ovenstående vedrører %1").arg(title) + kCrLf;
        if (!Services::prompt().confirm(QStringLiteral("Var indholdet i \"%1\" OK?").arg(title)))
            m_collectedURLs += QStringLiteral("Indhold ved ovenstående er fejlramt") + kCrLf + kCrLf;
    }
    const QString pub = GetURLForOffentliggoerelseAfKardex(k);
    Services::prompt().inform(QStringLiteral("URLForOffentliggoerelseAfKardex: %1").arg(pub));
    m_collectedURLs += pub + kCrLf;
    const QString image = GetURLForSetImage(QStringLiteral("1"));
    Services::prompt().inform(QStringLiteral("URLForSetImage: %1").arg(image));
    m_collectedURLs += image + kCrLf;
    Services::prompt().inform(m_collectedURLs);
}

// ---------------------------------------------------------------- old variant

QString TReportsFacadeOld::GetGenericFormattedAspReportURL(bool& Redirects)
{
    // The old base is a template from the common server, kept after its first nonempty answer. It
    // redirects unless the template is exactly "<registprinturl>", in which case the base is just
    // the register's print URL, as in the ADFS variant. Otherwise "<ZQAUserName>" gets the encoded
    // user name, and an embedded "<registprinturl>" is replaced by the register's print URL. That
    // replacement throws while the register is not open and its URL is not cached.
    const QString templ = cachedCommon(FReportAspPath_URL, QStringLiteral("ReportAspPath_URL"));
    Redirects = templ != u"<registprinturl>";
    QString address = templ;
    address.replace(QStringLiteral("<ZQAUserName>"), enc(m_common->zqaUserName()));
    // A password never goes into an address.
    address.replace(QStringLiteral("<Password>"), QString());
    if (address.contains(QStringLiteral("<registprinturl>")))
        address.replace(QStringLiteral("<registprinturl>"), GetRegistPrintURL());
    return address;
}

// The old sketch address uses "getImage.asp" on the GIS print path. The id text is percent-encoded
// as given, without a number check or a key.
void TReportsFacadeOld::PrintSkitse(const QString& IDString)
{
    GenericPrintURL(GetGisPrintURL() + QStringLiteral("getImage.asp") + QStringLiteral("?table=1") +
                    QStringLiteral("&pcvl=1") + QStringLiteral("&id=") + enc(IDString));
}

// The old note picture goes through the generic report base rather than the GIS path. Under a
// redirect its part is form-encoded like a public report's.
void TReportsFacadeOld::PrintNotatImage(const QString& NotatID_String)
{
    bool redirects = false;
    const QString base = GetGenericFormattedAspReportURL(redirects);
    const QString part = QStringLiteral("getImage.asp?table=2&pcvl=1&id=") + enc(NotatID_String);
    GenericPrintURL(base + (redirects ? httpFormEncode(part) : part));
}

void TReportsFacadeOld::PrintPlan_Protected(const QString& PlanID_String)
{
    // The plan id is still checked as a number, but no key is added.
    PrintProtectedURL(QStringLiteral("VisPlan.aspx?PlanID=") + num(idFromText(PlanID_String, "PlanID")));
}

void TReportsFacadeOld::PrintForsoegsplan_Protected(const QString& PlanID_String)
{
    PrintPlan_Protected(PlanID_String);
}

void TReportsFacadeOld::PrintLokalberetning(int KardexID)
{
    PrintPublic(QStringLiteral("bestilresultat&bestilResultatType=3&kardex_id=") + num(KardexID), false);
}

void TReportsFacadeOld::PrintGoedningsBeregning_Protected(int KardexID)
{
    // The old protected pages carry only the trial id, under each page's own parameter name ("id",
    // "ID", "KardexId").
    PrintProtectedURL(QStringLiteral("GodnBeregn.aspx?id=") + num(KardexID));
}

void TReportsFacadeOld::PrintKemiBeregning_Protected(int KardexID)
{
    PrintProtectedURL(QStringLiteral("KemiBeregn.aspx?id=") + num(KardexID));
}

void TReportsFacadeOld::PrintDokumentation_Protected(int KardexID)
{
    PrintProtectedURL(QStringLiteral("Dokumentation.aspx?ID=") + num(KardexID));
}

void TReportsFacadeOld::PrintResultat(int KardexID)
{
    PrintPublic(QStringLiteral("bestilresultat&bestilResultatType=1&kardex_id=") + num(KardexID), false);
}

void TReportsFacadeOld::PrintDesign_Protected(int KardexID, int ValgType)
{
    // The design type follows the id after a comma: KardexID 5 and ValgType 1 give
    // "Design.aspx?ID=5,type=1".
    PrintProtectedURL(QStringLiteral("Design.aspx?ID=") + num(KardexID) + QStringLiteral(",type=") + num(ValgType));
}

void TReportsFacadeOld::PrintAutoGenereredeNoter(int KardexID)
{
    PrintProtectedURL(QStringLiteral("BeregningsNoter.aspx?KardexId=") + num(KardexID));
}

// Asks the common server for the login page each time. The user name and target link are
// form-encoded as userID and redirectUrl, so a link's own "?" and "&" stay inside redirectUrl.
// Only the distribution page adds "pm=1".
QString TReportsFacadeOld::aspNetLoginAddress(const QString& link, bool distribution)
{
    // The login page's password field stays empty: no password goes into an address.
    QString address = commonText(QStringLiteral("AspNetLoginPage")) + QStringLiteral("?") + QStringLiteral("userID=") +
                      httpFormEncode(m_common->zqaUserName()) + QStringLiteral("&") + QStringLiteral("userPwd=") +
                      QStringLiteral("&") + QStringLiteral("redirectUrl=") + httpFormEncode(link);
    if (distribution) address += QStringLiteral("&") + QStringLiteral("pm=") + httpFormEncode(QStringLiteral("1"));
    return address;
}

void TReportsFacadeOld::PrintForsideFraStartMenu()
{
    // Unlike the ADFS variant, both start-menu pages open through the login page, and only
    // PrintFordelingFraStartMenu sets distribution.
    openStartMenuPage(aspNetLoginAddress(commonText(QStringLiteral("trivelskLink")), false),
                      QStringLiteral("acFsIntenet"), QStringLiteral("Trivelskene"));
}

void TReportsFacadeOld::PrintFordelingFraStartMenu()
{
    openStartMenuPage(aspNetLoginAddress(commonText(QStringLiteral("forsAdminLink")), true),
                      QStringLiteral("acForsoegAdmin"), QStringLiteral("Forsøgsadministration"));
}

QString TReportsFacadeOld::GetURLForOffentliggoerelseAfKardex(int KardexID)
{
    // The old publishing address uses its own cached base, ReportAspPathPub_URL, and the
    // "Resultat" report with type 2. It carries no key and no language.
    return cachedCommon(FReportAspPathPub_URL, QStringLiteral("ReportAspPathPub_URL")) +
           QStringLiteral("reportManager.asp") + QStringLiteral("?rapportNavn=Resultat") +
           QStringLiteral("&bestilResultatType=2") + QStringLiteral("&kardex_id=") + num(KardexID);
}

QString TReportsFacadeOld::GetURLForSetImage(const QString& IDString)
{
    bool redirects = false;
    // Like the old PrintNotatImage, the picture part follows the generic base and is form-encoded
    // under a redirect.
    const QString base = GetGenericFormattedAspReportURL(redirects);
    const QString part = QStringLiteral("getImage.asp?table=2&width=72&height=72&pcvl=2&id=") + enc(IDString);
    return base + (redirects ? httpFormEncode(part) : part);
}

std::shared_ptr<IReportsFacade> ReportsFacade()
{
    // Returns the shared facade that Global() holds.
    return Global().ReportsFacadeSingleton();
}

} // namespace fennaro
