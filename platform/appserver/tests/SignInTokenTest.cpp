// Login by sign-in token against the real server with its web part: the
// server takes the user from a token it signed for its own web application,
// once, before it expires; the sign-in page and the pages that show what was
// asked.
#include "AppServerProcess.h"
#include "Modules.h"
#include "RawFrameClient.h"
#include "SignInTokens.h"

#include <QCborArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using fennaro::appserver::SignInClaims;
using fennaro::appserver::SignInTokens;
using fennaro::testing::AppServerProcess;
using fennaro::testing::RawFrameClient;

namespace {

// One server process serves every test in this suite; the signing secret and audience are read
// once from the server's own database, so the tests can issue tokens the server accepts or spoil
// exactly one part of a token.
class SignInTokenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new AppServerProcess;
        // No web port is fixed here, which is why the audience read below is checked only against
        // its host prefix and not a full address.
        ASSERT_TRUE(server->start(QString(), 20000, {QStringLiteral("--web-port"), QStringLiteral("0")}))
            << server->errorString().toStdString();
        // This named connection is separate from the server's own; TearDownTestSuite closes and
        // removes it under the same name, or Qt keeps it registered.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("signin-test"));
        db.setDatabaseName(server->dbPath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "SELECT name, value FROM server_settings WHERE name IN ('signInSecret', 'signInAudience')")));
        // The two rows can come in either order, so each is matched by name, and any row that is
        // not signInSecret is taken as the audience; the secret is stored as Base64 text and
        // decoded here to the raw key SignInTokens::issue signs with.
        while (q.next()) {
            if (q.value(0).toString() == u"signInSecret")
                secret = QByteArray::fromBase64(q.value(1).toString().toLatin1());
            else
                audience = q.value(1).toString();
        }
        // Without the secret no token issued here could match the server's, and without a loopback
        // audience the http helper would have no base address.
        ASSERT_FALSE(secret.isEmpty());
        ASSERT_TRUE(audience.startsWith(QStringLiteral("http://127.0.0.1:")));
    }
    static void TearDownTestSuite()
    {
        // The QSqlDatabase handle from setup has already gone out of scope, so closing and then
        // removing leaves nothing still using the connection.
        QSqlDatabase::database(QStringLiteral("signin-test")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("signin-test"));
        delete server;
        // Resetting the pointer leaves no dangling value in the shared static.
        server = nullptr;
    }

    // The defaults give a token the server should accept: its secret, its audience and 300 seconds
    // of life; each test spoils one argument, for example secondsLeft -1 puts notOnOrAfter one
    // second in the past.
    static QString token(const QString& upn, const QByteArray& key = secret, const QString& aud = audience,
                         int secondsLeft = 300)
    {
        SignInClaims c;
        // A fresh UUID for every token, prefixed with "_", keeps ids from repeating, which matters
        // because the server takes a given token only once.
        c.id = QStringLiteral("_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        c.upn = upn;
        c.audience = aud;
        c.notOnOrAfter = QDateTime::currentDateTimeUtc().addSecs(secondsLeft);
        return SignInTokens::issue(key, c);
    }

    // The result of Login with the token; the session's user name when accepted.
    static QString login(RawFrameClient& c, const QString& name, const QString& tok, QString* user = nullptr)
    {
        // The token goes in the third argument and the password in the second is empty.
        const QCborMap r = c.invoke(QStringLiteral("Login"), {name, QString(), tok, QStringLiteral("win"), QString()});
        EXPECT_TRUE(RawFrameClient::ok(r));
        // The token is not sent back.
        EXPECT_TRUE(r.value(QStringLiteral("args")).toArray().at(2).toString().isEmpty());
        // The result is the text "true" on success, otherwise an error text that the tests match
        // by its "LoginError#8:" prefix and a reason word.
        const QString result = r.value(QStringLiteral("result")).toString();
        // The user name is only asked for after success, since a refused connection has no session
        // to ask.
        if (user && result == u"true")
            *user = c.invoke(QStringLiteral("userName")).value(QStringLiteral("result")).toString();
        return result;
    }

    static QByteArray http(const QString& path, const QByteArray& postBody = QByteArray(), bool post = false,
                           const QByteArray& language = "da")
    {
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(audience).resolved(QUrl(path)));
        request.setRawHeader("Accept-Language", language);
        QNetworkReply* reply;
        if (post) {
            // The tests post bodies built with QUrlQuery, so they are labelled as form data.
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
            reply = nam.post(request, postBody);
        } else {
            reply = nam.get(request);
        }
        // The local loop waits for the reply, and the 10-second timer ends it even without an
        // answer; whatever was read by then, possibly nothing, is returned, so a hung page fails
        // its checks instead of hanging the test.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->readAll();
        // The reply is deleted before its manager leaves scope at the end of the function.
        delete reply;
        return body;
    }

    // Shared by all tests in the suite and written only in SetUpTestSuite.
    static inline AppServerProcess* server = nullptr;
    static inline QByteArray secret;
    static inline QString audience;
};

TEST_F(SignInTokenTest, TheUserComesFromAGoodTokenOnceAndNeverFromTheName)
{
    RawFrameClient c;
    ASSERT_TRUE(c.connectTo(server->port()));
    const QString tok = token(QStringLiteral("bent@fennaro.local"));
    QString user;
    // The name the client sends is not believed: the token says bent.
    EXPECT_EQ(login(c, QStringLiteral("anna /adfs"), tok, &user), QStringLiteral("true"));
    EXPECT_EQ(user, QStringLiteral("bent"));
    // userRole answers only inside a logged-in session; the refused connection below gets an error
    // from the same call.
    EXPECT_EQ(c.invoke(QStringLiteral("userRole")).value(QStringLiteral("result")).toInteger(), 2);

    // A second connection replays the same token, now with the matching name, and is still refused
    // because the token was already used.
    RawFrameClient other;
    ASSERT_TRUE(other.connectTo(server->port()));
    EXPECT_TRUE(login(other, QStringLiteral("bent /adfs"), tok).startsWith(QStringLiteral("LoginError#8:")));
    EXPECT_FALSE(RawFrameClient::ok(other.invoke(QStringLiteral("userRole"))));
}

TEST_F(SignInTokenTest, ForgedWrongAudienceExpiredAndUnreadableTokensAreRefused)
{
    // good is signed for anna; forged copies it and swaps the user without signing again, so its
    // signature no longer fits its content.
    QString good = token(QStringLiteral("anna@fennaro.local"));
    QString forged = good;
    forged.replace(QStringLiteral("anna@"), QStringLiteral("finn@"));
    // Each case carries its label, the token and a word the error text must contain; building the
    // last case edits good in place, after forged has been copied from it.
    const struct {
        const char* what;
        QString tok;
        const char* reason;
    } cases[] = {
        {"other user, same signature", forged, "signature"},
        {"another key", token(QStringLiteral("anna@x"), QByteArray(32, 'k')), "signature"},
        {"another application", token(QStringLiteral("anna@x"), secret, QStringLiteral("http://127.0.0.1:1/other/")),
         "another application"},
        {"expired", token(QStringLiteral("anna@x"), secret, audience, -1), "expired"},
        {"not XML", QStringLiteral("<t:x"), "cannot be read"},
        {"two users",
         good.replace(
             QStringLiteral("</saml:AttributeStatement>"),
             QStringLiteral("<saml:Attribute AttributeName=\"upn\"><saml:AttributeValue>finn@x</saml:AttributeValue>"
                            "</saml:Attribute></saml:AttributeStatement>")),
         "cannot be read"},
    };
    // Each case gets its own connection so one refusal cannot affect the next, and the failing
    // userRole call afterwards shows that no session was opened.
    for (const auto& tc : cases) {
        RawFrameClient c;
        ASSERT_TRUE(c.connectTo(server->port()));
        const QString result = login(c, QStringLiteral("anna /adfs"), tc.tok);
        EXPECT_TRUE(result.startsWith(QStringLiteral("LoginError#8:"))) << tc.what << ": " << result.toStdString();
        EXPECT_TRUE(result.contains(QString::fromUtf8(tc.reason))) << tc.what << ": " << result.toStdString();
        EXPECT_FALSE(RawFrameClient::ok(c.invoke(QStringLiteral("userRole")))) << tc.what;
    }
}

TEST_F(SignInTokenTest, SignInPageIssuesATokenTheServerTakes)
{
    // Builds the posted sign-in form; realm and password are percent-encoded before being added,
    // and the whole query is then fully encoded.
    auto form = [](const QString& user, const QString& password, const QString& realm) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("wa"), QStringLiteral("wsignin1.0"));
        q.addQueryItem(QStringLiteral("wtrealm"), QString::fromLatin1(QUrl::toPercentEncoding(realm)));
        q.addQueryItem(QStringLiteral("UserName"), user);
        q.addQueryItem(QStringLiteral("Password"), QString::fromLatin1(QUrl::toPercentEncoding(password)));
        return q.toString(QUrl::FullyEncoded).toUtf8();
    };
    // The bare sign-in page is recognised by its submit button's element id.
    const QString page = QString::fromUtf8(http(QStringLiteral("/adfs/ls/?wa=wsignin1.0")));
    EXPECT_TRUE(page.contains(QStringLiteral("ctl00_ContentPlaceHolder1_SubmitButton")));

    // Three refusals: the password in the wrong case, an unknown user and an empty password; each
    // must show the Danish error, since Danish is the http helper's default, and must carry no
    // wresult field, so no token is issued.
    for (const auto& [user, password] :
         {std::pair{"bent", "Demo"}, std::pair{"nobody", "demo"}, std::pair{"bent", ""}}) {
        const QString wrong = QString::fromUtf8(http(
            QStringLiteral("/adfs/ls/"), form(QString::fromUtf8(user), QString::fromUtf8(password), audience), true));
        EXPECT_TRUE(wrong.contains(QStringLiteral("Forkert brugernavn eller adgangskode"))) << user;
        EXPECT_FALSE(wrong.contains(QStringLiteral("wresult"))) << user;
    }
    // Tokens only for this server's own web application.
    const QString foreign = QString::fromUtf8(
        http(QStringLiteral("/adfs/ls/"),
             form(QStringLiteral("bent"), QStringLiteral("demo"), QStringLiteral("http://evil.example/")), true));
    // Right credentials for a realm other than the audience still issue no token.
    EXPECT_FALSE(foreign.contains(QStringLiteral("wresult")));

    const QString answer = QString::fromUtf8(
        http(QStringLiteral("/adfs/ls/"), form(QStringLiteral("dan"), QStringLiteral("demo"), audience), true));
    // A successful sign-in answers with a form named hiddenform whose wresult attribute holds the
    // token in HTML-escaped form.
    ASSERT_TRUE(answer.contains(QStringLiteral("name=\"hiddenform\"")));
    const qsizetype at = answer.indexOf(QStringLiteral("name=\"wresult\" value=\""));
    ASSERT_GE(at, 0);
    // start points just past the opening quote, and the token runs to the next double quote; this
    // works because quotes inside the value are escaped as &quot;.
    const qsizetype start = at + qsizetype(strlen("name=\"wresult\" value=\""));
    QString tok = answer.mid(start, answer.indexOf(QLatin1Char('"'), start) - start);
    // &amp; is unescaped last so that text such as "&amp;lt;" ends as the literal "&lt;" instead
    // of being turned into "<".
    tok.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    RawFrameClient c;
    ASSERT_TRUE(c.connectTo(server->port()));
    QString user;
    // The token taken from the page is accepted by the app server and gives the user dan.
    EXPECT_EQ(login(c, QStringLiteral("dan /adfs"), tok, &user), QStringLiteral("true"));
    EXPECT_EQ(user, QStringLiteral("dan"));
}

// The pages answer in the language the browser asks for (the program asks in its own), a
// report manager's address in the language it names; unknown languages get Danish.
TEST_F(SignInTokenTest, PagesAnswerInTheAskersLanguage)
{
    // Each case holds the Accept-Language header, the path, the texts that must appear and the
    // texts that must not.
    const struct {
        QByteArray accept;
        QString path;
        QStringList shown;
        QStringList notShown;
    } cases[] = {
        {"sv-SE,sv;q=0.9",
         QStringLiteral("/adfs/ls/?wa=wsignin1.0"),
         {QStringLiteral("Logga in på Fennaro"), QStringLiteral("Användarnamn"), QStringLiteral("Lösenord")},
         {QStringLiteral("Brugernavn")}},
        {"nb-NO", QStringLiteral("/adfs/ls/?wa=wsignin1.0"), {QStringLiteral("Brukernavn")}, {}},
        {"fr-FR,fr", QStringLiteral("/adfs/ls/?wa=wsignin1.0"), {QStringLiteral("Log på Fennaro")}, {}},
        {"en-GB",
         QStringLiteral("/fennaro/trivelsk/"),
         {QStringLiteral("The trial units"), QStringLiteral("not part of this installation")},
         {QStringLiteral("Siden dannes")}},
        {"en",
         QStringLiteral("/fennaro/rapporter/ReportManager.asp?rapportnavn=ugeplan&uge=12&appllangid=no"),
         {QStringLiteral("Ukeplan"), QStringLiteral("Uke</th><td>12</td>")},
         {QStringLiteral("Weekly plan")}},
        // A section's title reads as the trial list's column of the same name.
        {"nb-NO",
         QStringLiteral("/fennaro/rapporter/ReportManager.asp?rapportnavn=registreringer&kardex_id=421&"
                        "rapportAfsnit=maaleparametre&appllangid=no"),
         {QStringLiteral("Registreringer – Måleparametre</h2>")},
         {QStringLiteral("Måleparametere")}},
        {"da", QStringLiteral("/nowhere.html"), {QStringLiteral("Siden findes ikke.")}, {}},
    };
    for (const auto& c : cases) {
        // Tags every failure in this pass with the path and the header, since the same checks run
        // for every case.
        SCOPED_TRACE(c.path.toStdString() + " " + c.accept.toStdString());
        const QString page = QString::fromUtf8(http(c.path, QByteArray(), false, c.accept));
        for (const QString& t : c.shown)
            EXPECT_TRUE(page.contains(t)) << t.toStdString() << "\n" << page.toStdString();
        for (const QString& t : c.notShown)
            EXPECT_FALSE(page.contains(t)) << t.toStdString();
    }
    // A refused password in Swedish.
    QUrlQuery q;
    // The same form the sign-in test posts, here with a wrong password and Swedish asked for, so
    // the Swedish error must appear.
    q.addQueryItem(QStringLiteral("wa"), QStringLiteral("wsignin1.0"));
    q.addQueryItem(QStringLiteral("wtrealm"), QString::fromLatin1(QUrl::toPercentEncoding(audience)));
    q.addQueryItem(QStringLiteral("UserName"), QStringLiteral("bent"));
    q.addQueryItem(QStringLiteral("Password"), QStringLiteral("wrong"));
    const QString refused =
        QString::fromUtf8(http(QStringLiteral("/adfs/ls/"), q.toString(QUrl::FullyEncoded).toUtf8(), true, "sv"));
    EXPECT_TRUE(refused.contains(QStringLiteral("Fel användarnamn eller lösenord"))) << refused.toStdString();
}

TEST_F(SignInTokenTest, PagesShowWhatWasAskedEscaped)
{
    // The navn value is script markup; table=1 makes the title "Skitse", and table itself is not
    // listed among the values.
    const QString page = QString::fromUtf8(
        http(QStringLiteral("/fennaro/gis/getImage.aspx?table=1&id=7&navn=%3Cscript%3Ex%3C%2Fscript%3E")));
    EXPECT_TRUE(page.contains(QStringLiteral("data-page=\"getImage.aspx\">Skitse</h2>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Nummer</th><td>7</td>")));
    // The markup appears only escaped, and the raw tag must not appear at all.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;x&lt;/script&gt;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>x")));

    RawFrameClient c;
    ASSERT_TRUE(c.connectTo(server->port()));
    // An ordinary password login, not a token one; the calls below need a session.
    ASSERT_EQ(c.login(QStringLiteral("bent"), QStringLiteral("demo")).value(QStringLiteral("result")).toString(),
              QStringLiteral("true"));
    // The report base address is the audience with "rapporter/" appended.
    EXPECT_EQ(c.invoke(QStringLiteral("ReportAspxPath_URL")).value(QStringLiteral("result")).toString(),
              audience + QStringLiteral("rapporter/"));
    EXPECT_EQ(c.invoke(QStringLiteral("minAlphaLed")).value(QStringLiteral("result")).toInteger(), 6);
    EXPECT_EQ(c.invoke(QStringLiteral("maxLedPrDelblok")).value(QStringLiteral("result")).toInteger(), 15);
    // For 30 the server gives 5, the same as defaultLedPrDelblok(30, 2, 15) in the next test; a
    // text argument is refused.
    EXPECT_EQ(c.invoke(QStringLiteral("getLedPrDelblok"), {30}).value(QStringLiteral("result")).toInteger(), 5);
    EXPECT_FALSE(RawFrameClient::ok(c.invoke(QStringLiteral("getLedPrDelblok"), {QStringLiteral("x")})));
}

// The expected values stay near the square root and inside 2..15: sqrt(30)≈5.5 gives 5, sqrt(100)
// gives 10, sqrt(1000)≈31.6 is cut to 15, and 1 and 0 are both raised to 2.
TEST(LedPrDelblok, NearTheSquareRootWithinTheOfferedRange)
{
    using fennaro::appserver::defaultLedPrDelblok;
    EXPECT_EQ(defaultLedPrDelblok(30, 2, 15), 5);
    EXPECT_EQ(defaultLedPrDelblok(100, 2, 15), 10);
    EXPECT_EQ(defaultLedPrDelblok(1000, 2, 15), 15);
    EXPECT_EQ(defaultLedPrDelblok(1, 2, 15), 2);
    EXPECT_EQ(defaultLedPrDelblok(0, 2, 15), 2);
}

} // namespace
