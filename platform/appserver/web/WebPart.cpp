#include "WebPart.h"

#include "MapAssets.h"
#include "Passwords.h"
#include "SignInTokens.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QUuid>

namespace fennaro::appserver {
namespace {

const QString kSignInPath = QStringLiteral("/adfs/ls/");
const QString kRootPath = QStringLiteral("/fennaro/");
const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
// The identity provider's one message for an unknown user or a wrong password.
const QString kWrongPassword = QStringLiteral("Forkert password");

QString formValue(const QUrlQuery& form, const QString& name)
{
    return form.queryItemValue(name, QUrl::FullyDecoded);
}

QUrlQuery formBody(const QHttpServerRequest& request)
{
    // Form posts encode blanks as "+".
    QByteArray body = request.body();
    body.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(body));
}

QByteArray page(const QString& title, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body style=\"font-family: sans-serif\">%2</body></html>")
        .arg(WebPart::htmlEscape(title), body)
        .toUtf8();
}

} // namespace

WebPart::WebPart(QSqlDatabase db, QObject* parent) : QAbstractHttpServer(parent), m_db(db) {}

quint16 WebPart::start(quint16 port)
{
    const quint16 bound = listen(QHostAddress::LocalHost, port);
    if (bound == 0) return 0;
    m_root = QStringLiteral("http://127.0.0.1:%1%2").arg(bound).arg(kRootPath);
    SignInTokens::setAudience(m_db, m_root);
    SignInTokens::secret(m_db); // made now rather than at the first sign-in
    return bound;
}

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

QString WebPart::htmlEscape(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

QByteArray WebPart::signInPage(const QString& realm, const QString& user, const QString& message) const
{
    QString body = QStringLiteral("<h2>Log på Fennaro</h2>");
    if (!message.isEmpty())
        body += QStringLiteral("<p id=\"errorText\" style=\"color: #b00\">%1</p>").arg(htmlEscape(message));
    body +=
        QStringLiteral(
            "<form method=\"post\" id=\"loginForm\" action=\"%1\">"
            "<input type=\"hidden\" name=\"wa\" value=\"wsignin1.0\">"
            "<input type=\"hidden\" name=\"wtrealm\" value=\"%2\">"
            "<p><label for=\"UserName\">Brugernavn</label><br><input id=\"UserName\" name=\"UserName\" value=\"%3\" "
            "autofocus></p>"
            "<p><label for=\"Password\">Adgangskode</label><br><input id=\"Password\" name=\"Password\" "
            "type=\"password\"></p>"
            "<p><input type=\"submit\" id=\"ctl00_ContentPlaceHolder1_SubmitButton\" value=\"Log på\"></p>"
            "</form>")
            .arg(kSignInPath, htmlEscape(realm), htmlEscape(user));
    return page(QStringLiteral("Log på"), body);
}

QByteArray WebPart::signInAnswer(const QHttpServerRequest& request, bool* ok) const
{
    const QUrlQuery form = formBody(request);
    const QString realm = formValue(form, QStringLiteral("wtrealm"));
    const QString user = formValue(form, QStringLiteral("UserName")).trimmed();
    const QString password = formValue(form, QStringLiteral("Password"));
    *ok = false;
    // Tokens go to this server's own web application only.
    if (realm != m_root) return page(QStringLiteral("Fejl"), QStringLiteral("<p>Ukendt program.</p>"));

    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT user_name, password_hash FROM users WHERE user_name = ?"));
    q.addBindValue(user);
    if (user.isEmpty() || password.isEmpty() || !q.exec() || !q.next() ||
        !verifyPassword(password, q.value(1).toString()))
        return signInPage(realm, user, kWrongPassword);

    SignInClaims claims;
    claims.id = QStringLiteral("_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    claims.upn = q.value(0).toString() + QStringLiteral("@fennaro.local");
    claims.audience = realm;
    claims.notOnOrAfter = QDateTime::currentDateTimeUtc().addSecs(SignInTokens::kLifetimeSeconds);
    const QString token = SignInTokens::issue(SignInTokens::secret(m_db), claims);
    *ok = true;
    const QString body =
        QStringLiteral(
            "<form method=\"post\" name=\"hiddenform\" action=\"%1\">"
            "<input type=\"hidden\" name=\"wa\" value=\"wsignin1.0\">"
            "<input type=\"hidden\" name=\"wresult\" value=\"%2\">"
            "<noscript><p>Script er slået fra. Tryk Fortsæt.</p><input type=\"submit\" value=\"Fortsæt\"></noscript>"
            "</form><p>Du er logget på.</p>"
            "<script>window.setTimeout(function () { document.forms[0].submit(); }, 0);</script>")
            .arg(htmlEscape(realm), htmlEscape(token));
    return page(QStringLiteral("Working..."), body);
}

QByteArray WebPart::shownPage(const QHttpServerRequest& request) const
{
    const QUrl url = request.url();
    QString rows;
    const auto items =
        url.query().isEmpty() ? QList<QPair<QString, QString>>() : QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& item : items)
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(htmlEscape(item.first), htmlEscape(item.second));
    QString body = QStringLiteral("<h2 id=\"reportName\">%1</h2>").arg(htmlEscape(url.path(QUrl::FullyDecoded)));
    body += rows.isEmpty() ? QStringLiteral("<p>Ingen værdier.</p>")
                           : QStringLiteral("<table id=\"queryValues\" border=\"1\">%1</table>").arg(rows);
    body += QStringLiteral("<p><small>Fennaro's stand-in report server</small></p>");
    return page(url.fileName().isEmpty() ? url.path() : url.fileName(), body);
}

bool WebPart::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const QString path = request.url().path();
    QHttpServerResponder responder = makeResponder(request, socket);
    if (request.method() == QHttpServerRequest::Method::Get && serveMapAsset(path, responder)) return true;
    if (path == kSignInPath) {
        if (request.method() == QHttpServerRequest::Method::Post) {
            bool ok = false;
            responder.write(signInAnswer(request, &ok), kHtml);
        } else {
            const QUrlQuery q(request.url());
            const QString realm = q.queryItemValue(QStringLiteral("wtrealm"), QUrl::FullyDecoded);
            responder.write(signInPage(realm, QString(), QString()), kHtml);
        }
        return true;
    }
    if (path == kRootPath && request.method() == QHttpServerRequest::Method::Post) {
        // The answer page posts the token here; the program stops that post.
        // Whoever gets here has signed in but is given nothing.
        responder.write(page(QStringLiteral("Fennaro"), QStringLiteral("<p>Du er logget på Fennaro.</p>")), kHtml);
        return true;
    }
    if (path.startsWith(kRootPath) && request.method() == QHttpServerRequest::Method::Get) {
        responder.write(shownPage(request), kHtml);
        return true;
    }
    return false;
}

void WebPart::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket)
        .write(page(QStringLiteral("Ikke fundet"), QStringLiteral("<p>Siden findes ikke.</p>")), kHtml,
               QHttpServerResponder::StatusCode::NotFound);
}

} // namespace fennaro::appserver
