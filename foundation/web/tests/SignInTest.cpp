// Reading the user out of the identity provider's token, and the login's
// connection attempts.
#include "Config.h"
#include "Exceptions.h"
#include "LoginHandler.h"
#include "Paths.h"
#include "PrintBrowser.h"
#include "SettingsStore.h"
#include "SignInToken.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fennaro;

namespace {

// Builds one attribute element with its name and value put in by plain text substitution, so the
// value reaches the parser as written here; "D\\dan" in C++ is the text D\dan.
QString attribute(const char* name, const char* value)
{
    return QStringLiteral(
               "<saml:Attribute AttributeName=\"%1\"><saml:AttributeValue>%2</saml:AttributeValue></saml:Attribute>")
        .arg(QString::fromUtf8(name), QString::fromUtf8(value));
}

// Wraps the attributes two elements deep in an envelope, with the assertion in its own namespace,
// so the extraction must walk nested elements rather than read the root's children.
QString token(const QString& statement)
{
    return QStringLiteral("<t:R xmlns:t=\"urn:t\"><t:T><saml:Assertion xmlns:saml=\"urn:s\"><saml:AttributeStatement>%1"
                          "</saml:AttributeStatement></saml:Assertion></t:T></t:R>")
        .arg(statement);
}

TEST(SignInToken, TheFirstKnownAttributeInDepthFirstOrderNamesTheUser)
{
    const struct {
        QString xml;
        const char* user;
    } cases[] = {
        {token(attribute("upn", "bent@fennaro.local")), "bent"},
        {token(attribute("windowsaccountname", "FENNARO\\carla")), "carla"},
        {token(attribute("windowsaccountname", "carla")), "carla"},
        {token(attribute("upn", "nodomain")), "nodomain"},
        {token(attribute("windowsaccountname", "D\\dan") + attribute("upn", "eva@x")), "dan"},
        {token(attribute("upn", "eva@x") + attribute("windowsaccountname", "D\\dan")), "eva"},
        {token(attribute("emailaddress", "finn@x")), "-"},
        {token(QString()), "-"},
        // An attribute without a value: the walk stops, nothing found.
        {token(QStringLiteral("<saml:Attribute AttributeName=\"upn\"><x/></saml:Attribute>")), "-"},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(ExtractUserNameFromToken(tc.xml), QString::fromUtf8(tc.user)) << tc.xml.toStdString();
    // Unclosed XML is not answered with "-"; it is reported as an exception.
    EXPECT_THROW(ExtractUserNameFromToken(QStringLiteral("<t:R><unclosed>")), ENonFatalError);
}

TEST(LoginHandler, ElevenFailedConnectionsGiveTheMessageWithTheFirstError)
{
    QTemporaryDir dir;
    Paths::overrideAll(dir.path());
    SettingsStore::setUserStoreFile(dir.filePath(QStringLiteral("user.ini")));
    quint16 deadPort = 0;
    {
        // The probe binds a free port and releases it when the scope closes, so connecting to
        // deadPort finds no listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        deadPort = probe.serverPort();
    }
    // The login reads its server address from this file in the overridden program directory.
    QFile ini(Paths::programDir() + QStringLiteral("connection.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(deadPort).toUtf8());
    ini.close();

    ScriptedPrompt prompt;
    RecordingSleeper sleeper;
    // The recording sleeper stands in for real waiting between attempts, and the scripted prompt
    // captures the message instead of showing it.
    ScopedServices services(&prompt, nullptr, nullptr, &sleeper);
    {
        TdtmCommon dm({});
        TLoginHandler handler(nullptr, &dm);
        EXPECT_FALSE(handler.loginWithToken(QStringLiteral("bent"), QStringLiteral("<token/>")));
        // QList<int>(11, 3000) is eleven entries of 3000, one recorded wait per failed attempt.
        EXPECT_EQ(sleeper.slept, QList<int>(11, 3000));
        ASSERT_EQ(prompt.asked.size(), 1);
        EXPECT_TRUE(prompt.asked[0].text.startsWith(
            QStringLiteral("Unable to connect to server at the moment.\r\n(Technical message: ")))
            << prompt.asked[0].text.toStdString();
        EXPECT_TRUE(prompt.asked[0].text.endsWith(QLatin1Char(')')));
        // A failed login leaves no password stored in the data module.
        EXPECT_TRUE(dm.UserPassword().isEmpty());
    }
    // Clears the global overrides so later tests in the process see the default paths and store.
    SettingsStore::setUserStoreFile(QString());
    Paths::overrideAll(QString());
}

TEST(PrintBrowserSignIn, OnlySignInModeStopsThePostToTheWebApplication)
{
    QTemporaryDir dir;
    Paths::overrideAll(dir.path());
    SettingsStore::setUserStoreFile(dir.filePath(QStringLiteral("user.ini")));
    QFile ini(Paths::programDir() + TConfig::fileName());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\nADFSLoginURL=\"http://127.0.0.1:9/adfs/ls/"
              "?wa=wsignin1.0&wtrealm=http%3a%2f%2f127.0.0.1%3a9%2ffennaro%2f\"\n");
    ini.close();
    // Drops any cached configuration so the window reads the file just written.
    TConfig::FreeInstance();
    {
        TfrmPrintBrowser window;
        EXPECT_EQ(window.loginRealm(), QStringLiteral("http://127.0.0.1:9/fennaro/"));
        const QUrl root(QStringLiteral("http://127.0.0.1:9/fennaro/"));
        // A post to the realm root is cancelled only between UseAsLogin and FinishUseAsLogin, and
        // any deeper address is never cancelled.
        EXPECT_FALSE(window.isCancelledInSignIn(root));
        window.UseAsLogin();
        EXPECT_TRUE(window.isCancelledInSignIn(root));
        EXPECT_FALSE(window.isCancelledInSignIn(QUrl(QStringLiteral("http://127.0.0.1:9/fennaro/rapporter/x.aspx"))));
        EXPECT_FALSE(window.IsLoggedIn());
        EXPECT_TRUE(window.takeLoginToken().isEmpty());
        window.FinishUseAsLogin();
        EXPECT_FALSE(window.isCancelledInSignIn(root));
    }
    TConfig::FreeInstance();
    SettingsStore::setUserStoreFile(QString());
    Paths::overrideAll(QString());
}

} // namespace
