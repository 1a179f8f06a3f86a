/*
 * Runs a local HTTP listener that plays both an identity provider's sign-in and the web
 * application's pages. handleRequest routes each request by path and method: map assets come
 * first, then the sign-in path, a POST to the root, help pages, and finally any other GET under
 * the root. That last kind passes reportAllowed before shownPage builds it from the report texts
 * and any stored picture. start must run before any page is built, because it sets m_root, which
 * is both the only realm sign-in accepts and the prefix of every page address. Every page goes
 * through page() in the asker's language.
 */
#include "WebPart.h"

#include "MapAssets.h"
#include "Passwords.h"
#include "ReportKeys.h"
#include "SignInTokens.h"
#include "WebPages.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMimeDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QUuid>

namespace fennaro::appserver {
namespace {

// handleRequest compares the raw path to this exactly, so the trailing slash matters: "/adfs/ls"
// is not the sign-in page.
const QString kSignInPath = QStringLiteral("/adfs/ls/");
// Serves both as the realm's path and as the prefix every page route tests; helpPage strips
// exactly its length from the path.
const QString kRootPath = QStringLiteral("/fennaro/");
const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");

// The sign-in page's look: one centred card, large fields, the focus visible.
const QString kSignInStyle = QStringLiteral(
    "<style>"
    "body{margin:0;background:#eef2ee;font-family:'DejaVu Sans',Arial,sans-serif;color:#222}"
    ".card{max-width:340px;margin:24px auto;background:#fff;border:1px solid #cfd8cf;border-radius:8px;"
    "padding:24px 28px;box-shadow:0 2px 8px rgba(0,0,0,.08)}"
    "h2{margin:0 0 4px;color:#2e7d32;font-size:22px}"
    ".sub{margin:0 0 18px;color:#555;font-size:13px}"
    "label{display:block;font-size:13px;margin:12px 0 4px}"
    "input[type=text],input[type=password]{width:100%;box-sizing:border-box;padding:8px;font-size:15px;"
    "border:1px solid #aab;border-radius:4px}"
    "input{font-family:inherit}input:focus{outline:2px solid #2e7d32;border-color:#2e7d32}"
    "input[type=submit]{margin-top:18px;width:100%;padding:9px;font-size:15px;background:#2e7d32;color:#fff;"
    "border:0;border-radius:4px;cursor:pointer}"
    "#errorText{color:#b00020;background:#fdecea;border-radius:4px;padding:8px;font-size:13px}"
    "</style>");

// Returns the first value under that name, fully decoded; a missing field gives an empty string,
// which signInAnswer treats as a refusal.
QString formValue(const QUrlQuery& form, const QString& name)
{
    return form.queryItemValue(name, QUrl::FullyDecoded);
}

QUrlQuery formBody(const QHttpServerRequest& request)
{
    // Form posts encode blanks as "+".
    QByteArray body = request.body();
    // The swap happens before QUrlQuery decodes percent escapes, so a plus typed by the user and
    // sent as %2B still arrives as '+'.
    body.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(body));
}

// Only the title is escaped here; body and head go in as given, so every caller escapes its own
// texts. The single multi-argument arg call substitutes once, so a body that itself contains "%1"
// is not filled again.
QByteArray page(const web::PageTexts& texts, const QString& title, const QString& body, const QString& head = QString())
{
    return QStringLiteral("<!DOCTYPE html><html lang=\"%4\"><head><meta charset=\"utf-8\"><title>%1</title>%3</head>"
                          "<body style=\"font-family: sans-serif\">%2</body></html>")
        .arg(WebPart::htmlEscape(title), body, head, texts.language())
        .toUtf8();
}

} // namespace

// Only keeps the database handle; nothing listens until start.
WebPart::WebPart(QSqlDatabase db, QObject* parent) : QAbstractHttpServer(parent), m_db(db) {}

quint16 WebPart::start(quint16 port)
{
    // listen returns the port actually bound, so with port 0 the system's choice is what enters
    // the realm.
    const quint16 bound = listen(QHostAddress::LocalHost, port);
    if (bound == 0) return 0;
    m_root = QStringLiteral("http://127.0.0.1:%1%2").arg(bound).arg(kRootPath);
    SignInTokens::setAudience(m_db, m_root);
    SignInTokens::secret(m_db); // made now rather than at the first sign-in
    return bound;
}

// Builds the sign-in address on the realm's host and port, with the path replaced and wa and
// wtrealm in the query. Before start, m_root is empty and so is the host.
QString WebPart::signInAddress() const
{
    QUrl root(m_root);
    QUrl url(m_root);
    url.setPath(kSignInPath);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("wa"), QStringLiteral("wsignin1.0"));
    q.addQueryItem(QStringLiteral("wtrealm"), QString::fromLatin1(QUrl::toPercentEncoding(m_root)));
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}

// toHtmlEscaped covers <, >, & and the double quote but not the apostrophe, so the apostrophe is
// added for attribute use: "O'Hara <b>" becomes "O&#39;Hara &lt;b&gt;".
QString WebPart::htmlEscape(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

// Each caption comes from the page texts, with the Danish text as fallback, and is escaped by t.
// realm and user are echoed back escaped, so a refused sign-in keeps both; the password field has
// no value attribute and comes back empty.
QByteArray WebPart::signInPage(const web::PageTexts& texts, const QString& realm, const QString& user,
                               const QString& message) const
{
    auto t = [&texts](const char* key, const char* danish) {
        return htmlEscape(texts.text(QString::fromLatin1(key), QString::fromUtf8(danish)));
    };
    QString body = QStringLiteral("<div class=\"card\"><h2>%1</h2><p class=\"sub\">%2</p>")
                       .arg(t("web.signIn.heading", "Log på Fennaro"),
                            t("web.signIn.prompt", "Skriv dit brugernavn og din adgangskode."));
    // The refusal text sits above the form.
    if (!message.isEmpty()) body += QStringLiteral("<p id=\"errorText\">%1</p>").arg(htmlEscape(message));
    // The focus goes where typing starts: the user field, or the password after a refusal.
    const QString userFocus = user.isEmpty() ? QStringLiteral(" autofocus") : QString();
    // Exactly one of the two fields carries autofocus, decided by whether a user name came back.
    const QString passwordFocus = user.isEmpty() ? QString() : QStringLiteral(" autofocus");
    // The form posts back to the sign-in path with the realm it was opened with; signInAnswer
    // checks that realm, not this page.
    body += QStringLiteral("<form method=\"post\" id=\"loginForm\" action=\"%1\">"
                           "<input type=\"hidden\" name=\"wa\" value=\"wsignin1.0\">"
                           "<input type=\"hidden\" name=\"wtrealm\" value=\"%2\">"
                           "<label for=\"UserName\">%6</label><input type=\"text\" id=\"UserName\" name=\"UserName\" "
                           "value=\"%3\" autocomplete=\"username\"%4>"
                           "<label for=\"Password\">%7</label><input id=\"Password\" name=\"Password\" "
                           "type=\"password\" autocomplete=\"current-password\"%5>"
                           "<input type=\"submit\" id=\"ctl00_ContentPlaceHolder1_SubmitButton\" value=\"%8\">"
                           "</form></div>")
                .arg(kSignInPath, htmlEscape(realm), htmlEscape(user), userFocus, passwordFocus,
                     t("web.signIn.user", "Brugernavn"), t("web.signIn.password", "Adgangskode"),
                     t("web.signIn.button", "Log på"));
    // The title is passed unescaped because page() escapes it.
    return page(texts, texts.text(QStringLiteral("web.signIn.button"), QStringLiteral("Log på")), body, kSignInStyle);
}

// *ok becomes true only once a token has been issued; every earlier return leaves it false.
QByteArray WebPart::signInAnswer(const QHttpServerRequest& request, bool* ok) const
{
    const QUrlQuery form = formBody(request);
    const QString realm = formValue(form, QStringLiteral("wtrealm"));
    // Spaces around the name are dropped, while the password is taken exactly as typed.
    const QString user = formValue(form, QStringLiteral("UserName")).trimmed();
    const QString password = formValue(form, QStringLiteral("Password"));
    const web::PageTexts texts(m_db, web::pageLanguage(request));
    *ok = false;
    // Tokens go to this server's own web application only.
    if (realm != m_root)
        return page(
            texts, texts.text(QStringLiteral("web.error"), QStringLiteral("Fejl")),
            QStringLiteral("<p>%1</p>")
                .arg(htmlEscape(texts.text(QStringLiteral("web.unknownProgram"), QStringLiteral("Ukendt program.")))));

    QSqlQuery q(m_db);
    // The name is bound rather than spliced into the SQL, so quotes in it reach the database as
    // data.
    q.prepare(QStringLiteral("SELECT user_name, password_hash FROM users WHERE user_name = ?"));
    q.addBindValue(user);
    // An empty name or password stops the condition before the query runs. A failed query, an
    // unknown name and a wrong hash all lead to the same page, which echoes the name so the focus
    // lands on the password field.
    if (user.isEmpty() || password.isEmpty() || !q.exec() || !q.next() ||
        !verifyPassword(password, q.value(1).toString()))
        // The identity provider's one message for an unknown user or a wrong password.
        return signInPage(
            texts, realm, user,
            texts.text(QStringLiteral("web.signIn.wrong"), QStringLiteral("Forkert brugernavn eller adgangskode")));

    SignInClaims claims;
    // The id is an underscore followed by a fresh 36-character UUID, so no two tokens share it.
    claims.id = QStringLiteral("_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Built from the name as stored, not as typed, followed by the fixed domain.
    claims.upn = q.value(0).toString() + QStringLiteral("@fennaro.local");
    claims.audience = realm;
    // Expiry is the current UTC time plus the token lifetime.
    claims.notOnOrAfter = QDateTime::currentDateTimeUtc().addSecs(SignInTokens::kLifetimeSeconds);
    const QString token = SignInTokens::issue(SignInTokens::secret(m_db), claims);
    *ok = true;
    // The answer is a form that submits itself to the realm with the token in wresult. Without
    // script, the noscript part offers a button instead. The token is escaped because it sits
    // inside an attribute value.
    const QString body =
        QStringLiteral("<form method=\"post\" name=\"hiddenform\" action=\"%1\">"
                       "<input type=\"hidden\" name=\"wa\" value=\"wsignin1.0\">"
                       "<input type=\"hidden\" name=\"wresult\" value=\"%2\">"
                       "<noscript><p>%3</p><input type=\"submit\" value=\"%4\"></noscript>"
                       "</form><p>%5</p>"
                       "<script>window.setTimeout(function () { document.forms[0].submit(); }, 0);</script>")
            .arg(htmlEscape(realm), htmlEscape(token),
                 htmlEscape(texts.text(QStringLiteral("web.signIn.noScript"),
                                       QStringLiteral("Script er slået fra. Tryk Fortsæt."))),
                 htmlEscape(texts.text(QStringLiteral("web.signIn.continue"), QStringLiteral("Fortsæt"))),
                 htmlEscape(texts.text(QStringLiteral("web.signIn.done"), QStringLiteral("Du er logget på."))));
    return page(texts, texts.text(QStringLiteral("web.signIn.done"), QStringLiteral("Du er logget på.")), body);
}

bool WebPart::reportAllowed(const QUrl& url, bool* keyChecked) const
{
    *keyChecked = false;
    // The protected report pages show a trial or plan only with the key the
    // server issued for it; the report manager only for its print link.
    static const QStringList kardexPages{QStringLiteral("godnberegn.aspx"),      QStringLiteral("kemiberegn.aspx"),
                                         QStringLiteral("dokumentation.aspx"),   QStringLiteral("design.aspx"),
                                         QStringLiteral("beregningsnoter.aspx"), QStringLiteral("resultat.aspx")};
    const QString path = url.path(QUrl::FullyDecoded);
    // The file name is lowered, so "VisPlan.aspx" and "visplan.aspx" are the same page.
    const QString file = url.fileName(QUrl::FullyDecoded).toLower();
    const QUrlQuery q(url);
    // Query names match regardless of case, and the first match wins: "?planid=7" answers
    // value("PlanID").
    auto value = [&q](const char* name) {
        for (const auto& item : q.queryItems(QUrl::FullyDecoded))
            if (item.first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return item.second;
        return QString();
    };
    if (path.startsWith(kRootPath + QStringLiteral("rapporter/"))) {
        if (file == QLatin1String("visplan.aspx"))
            return *keyChecked = ReportKeys::check(m_db, QStringLiteral("plan"), value("PlanID"), value("GUID"));
        if (kardexPages.contains(file))
            return *keyChecked = ReportKeys::check(m_db, QStringLiteral("kardex"), value("KardexID"), value("GUID"));
    }
    // Only the presence of fromPcVl matters, not its value, and keyChecked stays false here.
    if (file == QLatin1String("reportmanager.asp") && q.hasQueryItem(QStringLiteral("fromPcVl")))
        return ReportKeys::knownPrintLink(m_db, value("pcvl_userLoginId"));
    return true;
}

// Returns an HTML fragment: empty unless this is getimage.aspx with table 1 or 2 and a key that
// checks. Otherwise it is the picture or a short notice.
QString WebPart::storedPicture(const web::PageTexts& texts, const QUrl& url) const
{
    // A sketch's picture (table 1) and a note's (table 2) are shown to whoever holds the key the server
    // issued for that sketch or note, only to a person who may read its plan or trial; any other asker
    // sees only what was asked.
    if (url.fileName(QUrl::FullyDecoded).compare(QLatin1String("getimage.aspx"), Qt::CaseInsensitive) != 0)
        return QString();
    const QUrlQuery q(url);
    auto value = [&q](const char* name) {
        for (const auto& item : q.queryItems(QUrl::FullyDecoded))
            if (item.first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return item.second;
        return QString();
    };
    const QString id = value("id"), table = value("table");
    // table must be exactly "1" or "2"; any other value returns nothing.
    const bool sketch = table == QLatin1String("1");
    if (!sketch && table != QLatin1String("2")) return QString();
    // The key kind follows the table, so a sketch key never opens a note's picture.
    if (!ReportKeys::check(m_db, sketch ? QStringLiteral("skitse") : QStringLiteral("notat"), id, value("GUID")))
        return QString();
    QSqlQuery f(m_db);
    f.prepare(sketch ? QStringLiteral("SELECT filindhold FROM skitseindhold WHERE id = ?")
                     : QStringLiteral("SELECT foto FROM notaterfoto WHERE id = ?"));
    // The key is checked against the id as written, and the lookup then uses it as a number; a
    // non-numeric id becomes 0.
    f.addBindValue(id.toLongLong());
    // A missing row, a NULL column and an empty blob all give the same "no picture" notice.
    if (!f.exec() || !f.next() || f.value(0).isNull() || f.value(0).toByteArray().isEmpty())
        return QStringLiteral("<p id=\"noPicture\">%1</p>")
            .arg(htmlEscape(texts.text(QStringLiteral("web.noPicture"), QStringLiteral("Intet billede."))));
    const QByteArray bytes = f.value(0).toByteArray();
    // The type the bytes are, whatever the file's name or the note's extension says.
    const QString mime = QMimeDatabase().mimeTypeForData(bytes).name();
    static const QStringList pictures{QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                      QStringLiteral("image/gif")};
    // Only PNG, JPEG and GIF are embedded. Anything else, a PDF for instance, gets a notice that
    // names either the sketch or the attachment.
    if (!pictures.contains(mime))
        return QStringLiteral("<p id=\"noPicture\">%1</p>")
            .arg(htmlEscape(sketch ? texts.text(QStringLiteral("web.sketchNotAPicture"),
                                                QStringLiteral("Skitsen er ikke et billede."))
                                   : texts.text(QStringLiteral("web.notAPicture"),
                                                QStringLiteral("Vedhæftningen er ikke et billede."))));
    // The picture is inlined as a base64 data address with the detected type, so the page needs no
    // second request.
    return QStringLiteral("<p><img id=\"picture\" alt=\"%3\" style=\"max-width:100%;min-width:320px;height:auto\" "
                          "src=\"data:%1;base64,%2\"></p>")
        .arg(mime, QString::fromLatin1(bytes.toBase64()),
             htmlEscape(sketch ? texts.text(QStringLiteral("web.page.sketch"), QStringLiteral("Skitse"))
                               : texts.text(QStringLiteral("web.page.picture"), QStringLiteral("Billede"))));
}

// For "/fennaro/help/en/intro.html", the part after the root splits into "help", "en" and
// "intro.html", giving the topic "intro" and the language "en". Any other shape is not found.
QByteArray WebPart::helpPage(const QString& path, bool* found) const
{
    // help/<language>/<topic>.html; a language without its own page reads the Danish one.
    const QStringList parts = path.mid(kRootPath.size()).split(QLatin1Char('/'));
    *found = false;
    if (parts.size() != 3 || !parts[2].endsWith(QLatin1String(".html"))) return QByteArray();
    const QString topic = parts[2].chopped(5);
    QSqlQuery q(m_db);
    // The topic matches regardless of case. Ordering by languageId = 'da' puts false before true,
    // so the requested language wins and Danish serves only when it has no page.
    q.prepare(QStringLiteral("SELECT title, body FROM help_pages WHERE lower(topic) = lower(?) "
                             "AND languageId IN (?, 'da') ORDER BY languageId = 'da' LIMIT 1"));
    q.addBindValue(topic);
    q.addBindValue(parts[1].toLower());
    // found stays false, and handleRequest then leaves the answer to missingHandler.
    if (!q.exec() || !q.next()) return QByteArray();
    *found = true;
    const QString title = q.value(0).toString();
    // The page texts use the language asked for, even when the Danish page is served. Title and
    // body are escaped, so markup stored in a help text shows as text.
    return page(web::PageTexts(m_db, parts[1].toLower()), title,
                QStringLiteral("<h2 id=\"helpTitle\">%1</h2><p id=\"helpText\">%2</p>")
                    .arg(htmlEscape(title), htmlEscape(q.value(1).toString())));
}

QByteArray WebPart::shownPage(const QHttpServerRequest& request, const web::PageTexts& texts, bool keyChecked) const
{
    const QUrl url = request.url();
    // reportTitle and reportBody build the report's words from the address.
    const QString title = web::reportTitle(texts, url);
    // The file asked for stays on the page for whoever checks which report was asked.
    QString body = QStringLiteral("<h2 id=\"reportName\" data-page=\"%1\">%2</h2>")
                       .arg(htmlEscape(url.fileName(QUrl::FullyDecoded)), htmlEscape(title));
    // Empty for every address except a getimage that passes its checks, so the picture, when there
    // is one, precedes the report's values.
    body += storedPicture(texts, url);
    body += web::reportBody(texts, url, keyChecked);
    return page(texts, title, body);
}

// The order of the tests matters: a GET that serveMapAsset answers never reaches the routes below.
// Returning false leaves the answer to missingHandler.
bool WebPart::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const QString path = request.url().path();
    QHttpServerResponder responder = makeResponder(request, socket);
    if (request.method() == QHttpServerRequest::Method::Get && serveMapAsset(path, responder)) return true;
    // Every method reaches this path; anything other than POST shows an empty form.
    if (path == kSignInPath) {
        if (request.method() == QHttpServerRequest::Method::Post) {
            bool ok = false;
            // The result flag is not used here, because both outcomes are pages sent with the
            // default status.
            responder.write(signInAnswer(request, &ok), kHtml);
        } else {
            const QUrlQuery q(request.url());
            // The realm from the address is only echoed into the form; it is checked when the form
            // comes back.
            const QString realm = q.queryItemValue(QStringLiteral("wtrealm"), QUrl::FullyDecoded);
            responder.write(signInPage(web::PageTexts(m_db, web::pageLanguage(request)), realm, QString(), QString()),
                            kHtml);
        }
        return true;
    }
    if (path == kRootPath && request.method() == QHttpServerRequest::Method::Post) {
        // The answer page posts the token here; the program stops that post.
        // Whoever gets here has signed in but is given nothing.
        const web::PageTexts texts(m_db, web::pageLanguage(request));
        responder.write(page(texts, QStringLiteral("Fennaro"),
                             QStringLiteral("<p>%1</p>")
                                 .arg(htmlEscape(texts.text(QStringLiteral("web.signedIn"),
                                                            QStringLiteral("Du er logget på Fennaro."))))),
                        kHtml);
        return true;
    }
    // Tested before the general root route, so help pages never go through reportAllowed.
    if (path.startsWith(kRootPath + QStringLiteral("help/")) && request.method() == QHttpServerRequest::Method::Get) {
        bool found = false;
        const QByteArray help = helpPage(request.url().path(QUrl::FullyDecoded), &found);
        if (!found) return false; // the missing page's answer
        responder.write(help, kHtml);
        return true;
    }
    // Any other GET under the root is a report page, refused with status 403 when reportAllowed
    // says no.
    if (path.startsWith(kRootPath) && request.method() == QHttpServerRequest::Method::Get) {
        const web::PageTexts texts(m_db, web::pageLanguage(request));
        bool keyChecked = false;
        if (!reportAllowed(request.url(), &keyChecked)) {
            const QString refused = texts.text(QStringLiteral("web.refused"), QStringLiteral("Adgang nægtet"));
            responder.write(page(texts, refused,
                                 QStringLiteral("<h2 id=\"refused\">%1</h2><p>%2</p>")
                                     .arg(htmlEscape(refused),
                                          htmlEscape(texts.text(QStringLiteral("web.refusedKey"),
                                                                QStringLiteral("Rapportens nøgle er ugyldig eller "
                                                                               "udløbet. Åbn rapporten igen fra "
                                                                               "programmet."))))),
                            kHtml, QHttpServerResponder::StatusCode::Forbidden);
            return true;
        }
        responder.write(shownPage(request, texts, keyChecked), kHtml);
        return true;
    }
    return false;
}

// Answers with status 404 and a page in the asker's language.
void WebPart::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const web::PageTexts texts(m_db, web::pageLanguage(request));
    makeResponder(request, socket)
        .write(page(texts, texts.text(QStringLiteral("web.notFound"), QStringLiteral("Ikke fundet")),
                    QStringLiteral("<p>%1</p>")
                        .arg(htmlEscape(
                            texts.text(QStringLiteral("web.noSuchPage"), QStringLiteral("Siden findes ikke."))))),
               kHtml, QHttpServerResponder::StatusCode::NotFound);
}

} // namespace fennaro::appserver

#include "moc_WebPart.cpp"
