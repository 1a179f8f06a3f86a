// The sign-in window driven as a person signs in, against the real stand-in server's
// sign-in and report pages: the token never reaches the web application, whether by the
// answer page's own post, "Tilbage" from the first report, or a second sign-in in the report
// window; the report history starts at the first report; the pages have the program's own
// right-click menu, and the sign-in page none.
#include "AppServerProcess.h"
#include "PrintBrowser.h"
#include "TestDoubles.h"
#include "TestSupport.h"
#include "WebTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace fennaro;
using fennaro::testing::AppServerProcess;
using fennaro::testing::TempProgram;
using fennaro::testing::waitUntil;

namespace {

// Every request the window's browser sends: method and address.
class SignInRequestLog final : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QMutexLocker lock(&m_mutex);
        m_requests << QString::fromLatin1(info.requestMethod()) + u' ' + info.requestUrl().toString();
    }
    QStringList requests() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    int postsTo(const QString& address) const
    {
        int n = 0;
        for (const QString& r : requests())
            if (r.startsWith(QStringLiteral("POST ")) &&
                QUrl(r.mid(5)).adjusted(QUrl::StripTrailingSlash) == QUrl(address).adjusted(QUrl::StripTrailingSlash))
                ++n;
        return n;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_requests;
};

class SignInWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new AppServerProcess;
        ASSERT_TRUE(server->start(QString(), 20000, {QStringLiteral("--web-port"), QStringLiteral("0")}))
            << server->errorString().toStdString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("signinwindow"));
        db.setDatabaseName(server->dbPath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT value FROM server_settings WHERE name = 'signInAudience'")));
        ASSERT_TRUE(q.next());
        realm = q.value(0).toString();
    }
    static void TearDownTestSuite()
    {
        QSqlDatabase::database(QStringLiteral("signinwindow")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("signinwindow"));
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        QUrl signIn(realm);
        signIn.setPath(QStringLiteral("/adfs/ls/"));
        signInAddress = signIn.toString() + QStringLiteral("?wa=wsignin1.0&wtrealm=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(realm));
        program.writeIni("[Settings]\nADFSLoginURL=\"" + signInAddress.toUtf8() + "\"\n");
        window = std::make_unique<TfrmPrintBrowser>();
        window->browser()->page()->profile()->setUrlRequestInterceptor(&log);
        connect();
    }
    void TearDown() override
    {
        window->browser()->page()->profile()->setUrlRequestInterceptor(nullptr);
        window.reset();
    }
    void connect()
    {
        QObject::connect(window->browser(), &QWebEngineView::loadFinished, window.get(), [this](bool) { ++loads; });
    }

    QVariant js(const QString& script)
    {
        QVariant result;
        bool answered = false;
        window->browser()->page()->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            answered = true;
        });
        waitUntil([&] { return answered; }, 10000);
        return result;
    }
    QWidget* pageWidget() const
    {
        QWebEngineView* v = window->browser();
        return v->focusProxy() ? v->focusProxy() : v;
    }
    // The person's keys into the page's fields: user, Tab, password, then Enter.
    void typeSignIn(const QString& user, const QString& password)
    {
        auto value = [this](const char* id) {
            return js(QStringLiteral("document.getElementById('%1').value").arg(QLatin1String(id))).toString();
        };
        auto focused = [this] {
            return js(QStringLiteral("document.activeElement && document.activeElement.id")).toString();
        };
        ASSERT_TRUE(waitUntil([&] { return focused() == QStringLiteral("UserName"); }))
            << "typing does not start in the user field";
        // A page just shown may miss the first keys on a busy machine: the person sees the field
        // empty and types again.
        for (int i = 0; i < 3 && value("UserName") != user; ++i) {
            QTest::keyClick(pageWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(pageWidget(), user);
            waitUntil([&] { return value("UserName") == user; }, 5000);
        }
        ASSERT_EQ(value("UserName"), user);
        QTest::keyClick(pageWidget(), Qt::Key_Tab);
        ASSERT_TRUE(waitUntil([&] { return focused() == QStringLiteral("Password"); }));
        QTest::keyClicks(pageWidget(), password);
        ASSERT_TRUE(waitUntil([&] { return value("Password") == password; })) << value("Password").toStdString();
        QTest::keyClick(pageWidget(), Qt::Key_Return);
    }
    // No further page comes: the engine is given time to send what it would.
    bool noFurtherLoad(int before)
    {
        return !waitUntil([&] { return loads > before; }, 3000);
    }

    static inline AppServerProcess* server = nullptr;
    static inline QString realm;
    QString signInAddress;
    TempProgram program;
    ScriptedPrompt prompt;
    RecordingShell shell;
    ScopedServices services{&prompt, &shell};
    SignInRequestLog log;
    std::unique_ptr<TfrmPrintBrowser> window;
    int loads = 0;
};

} // namespace

TEST_F(SignInWindow, TheTokenNeverReachesTheWebApplication)
{
    TfrmPrintBrowser& w = *window;
    w.UseAsLogin();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(waitUntil([&] { return !w.isSplashShown(); })) << "the sign-in page did not come";
    typeSignIn(QStringLiteral("carla"), QStringLiteral("demo"));
    ASSERT_TRUE(waitUntil([&] { return w.IsLoggedIn(); })) << log.requests().join(u'\n').toStdString();
    EXPECT_EQ(w.UserName(), QStringLiteral("carla"));
    EXPECT_FALSE(w.isUsedAsLogin());
    EXPECT_FALSE(w.takeLoginToken().isEmpty());

    // The answer page's own post, coming after the sign-in has ended: the navigation ends (cancelled)
    // and nothing was posted.
    int before = loads;
    ASSERT_TRUE(js(QStringLiteral("document.forms[0] ? (document.forms[0].submit(), true) : false")).toBool());
    EXPECT_TRUE(waitUntil([&] { return loads > before; }));
    EXPECT_EQ(log.postsTo(realm), 0) << log.requests().join(u'\n').toStdString();

    // The first report: "Tilbage" leads nowhere.
    auto* spBack = w.findChild<QToolButton*>(QStringLiteral("spBack"));
    ASSERT_TRUE(spBack);
    ASSERT_TRUE(w.setUrl(realm + QStringLiteral("ReportManager.asp")));
    w.Show();
    ASSERT_TRUE(waitUntil([&] { return !w.isSplashShown(); }));
    EXPECT_FALSE(spBack->isEnabled()) << "the report history starts at the first report";
    EXPECT_FALSE(w.browser()->history()->canGoBack());
    before = loads;
    QTest::mouseClick(spBack, Qt::LeftButton);
    EXPECT_TRUE(noFurtherLoad(before));
    EXPECT_EQ(log.postsTo(realm), 0) << log.requests().join(u'\n').toStdString();

    // The sign-in page reached in the report window, and signed in there as another person.
    before = loads;
    ASSERT_TRUE(w.setUrl(signInAddress));
    ASSERT_TRUE(waitUntil([&] { return !w.isSplashShown(); }));
    w.browser()->setFocus();
    js(QStringLiteral("document.getElementById('UserName').focus(); true"));
    typeSignIn(QStringLiteral("eva"), QStringLiteral("demo"));
    ASSERT_TRUE(waitUntil([&] {
        return js(QStringLiteral("document.getElementsByName('wresult').length")).toInt() == 1;
    })) << "the answer page did not come";
    // Its own post (it may have come already) ends there.
    const int answered = loads;
    noFurtherLoad(answered);
    EXPECT_EQ(log.postsTo(realm), 0) << log.requests().join(u'\n').toStdString();
    EXPECT_EQ(js(QStringLiteral("document.getElementsByName('wresult').length")).toInt(), 1)
        << "the answer page stays, with the token in it";
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(SignInWindow, ThePagesHaveTheProgramsOwnMenuAndTheSignInPageNone)
{
    TfrmPrintBrowser& w = *window;
    w.UseAsLogin();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(waitUntil([&] { return !w.isSplashShown(); }));
    auto rightClick = [&] {
        js(QStringLiteral("window.rightClicks = 0; document.addEventListener('contextmenu', function() { "
                          "window.rightClicks++; }); true"));
        // Clicked again until the page, just shown, takes the click.
        bool reached = false;
        for (int i = 0; i < 5 && !reached; ++i) {
            QTest::mouseClick(pageWidget(), Qt::RightButton, Qt::NoModifier, pageWidget()->rect().center());
            reached = waitUntil([&] { return js(QStringLiteral("window.rightClicks")).toInt() >= 1; }, 2000);
        }
        EXPECT_TRUE(reached) << "the right-click did not reach the page";
    };
    rightClick();
    EXPECT_FALSE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 1000))
        << "the sign-in page has no menu";
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();

    w.FinishUseAsLogin();
    ASSERT_TRUE(w.setUrl(realm + QStringLiteral("ReportManager.asp")));
    w.Show();
    ASSERT_TRUE(waitUntil([&] { return !w.isSplashShown(); }));
    rightClick();
    ASSERT_TRUE(waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 5000));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    const QString copy = w.findChild<QToolButton*>(QStringLiteral("spCopy"))->text().remove(u'&');
    const QString print = w.findChild<QToolButton*>(QStringLiteral("spPrint"))->text().remove(u'&');
    EXPECT_EQ(texts, (QStringList{copy, print}));
    menu->close();
}

namespace {

// The sign-in address the stand-in server's web part answers at, as its start script writes it.
QString signInRealmOf(const AppServerProcess& server)
{
    const QString name = QStringLiteral("signinwindow-restarted");
    QString realm;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(server.dbPath());
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT value FROM server_settings WHERE name = 'signInAudience'")) && q.next())
                realm = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return realm;
}

QByteArray signInIniFor(const QString& realm)
{
    QUrl signIn(realm);
    signIn.setPath(QStringLiteral("/adfs/ls/"));
    return "[Settings]\nADFSLoginURL=\"" + signIn.toString().toUtf8() +
           "?wa=wsignin1.0&wtrealm=" + QUrl::toPercentEncoding(realm) + "\"\n";
}

} // namespace

// After a restart the server was down: the window says the sign-in page cannot be reached. The server
// comes back on its port, its start having written where its sign-in page now is; F5 brings the page,
// and the person signs in from the same window, the token kept from the web application.
TEST_F(SignInWindow, TheServerBackOnItsPortIsSignedInFromTheWindowAfterF5)
{
    AppServerProcess restarted;
    ASSERT_TRUE(restarted.start(QString(), 20000, {QStringLiteral("--web-port"), QStringLiteral("0")}))
        << restarted.errorString().toStdString();
    const quint16 port = restarted.port();
    const QString before = signInRealmOf(restarted);
    ASSERT_FALSE(before.isEmpty());
    restarted.kill();

    // The restarted program's window, on the server's address as it was.
    window->browser()->page()->profile()->setUrlRequestInterceptor(nullptr);
    program.writeIni(signInIniFor(before));
    window = std::make_unique<TfrmPrintBrowser>();
    window->browser()->page()->profile()->setUrlRequestInterceptor(&log);
    connect();
    TfrmPrintBrowser& w = *window;
    w.UseAsLogin();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(waitUntil([&] { return w.signInUnreachable() && !w.isSplashShown(); }))
        << "the window does not say the sign-in page cannot be reached";

    ASSERT_TRUE(restarted.restartOnSamePort()) << restarted.errorString().toStdString();
    ASSERT_EQ(restarted.port(), port);
    const QString now = signInRealmOf(restarted);
    ASSERT_FALSE(now.isEmpty());
    program.writeIni(signInIniFor(now), false); // as the server's start script does, the program running

    QTest::keyClick(&w, Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] {
        return !w.signInUnreachable() && !w.isSplashShown() &&
               js(QStringLiteral("!!document.getElementById('UserName')")).toBool();
    })) << "the sign-in page did not come: "
        << log.requests().join(u'\n').toStdString();
    typeSignIn(QStringLiteral("carla"), QStringLiteral("demo"));
    ASSERT_TRUE(waitUntil([&] { return w.IsLoggedIn(); })) << log.requests().join(u'\n').toStdString();
    EXPECT_EQ(w.UserName(), QStringLiteral("carla"));
    EXPECT_FALSE(w.takeLoginToken().isEmpty());
    EXPECT_EQ(log.postsTo(now), 0) << log.requests().join(u'\n').toStdString();
    EXPECT_TRUE(prompt.asked.isEmpty());
}

// Closed on its page that says the sign-in page cannot be reached, the window's modal call returns at
// once, not signed in, and the closed window asks the server nothing more when it comes back.
TEST_F(SignInWindow, ClosedOnItsUnreachablePageTheWindowEndsTheSignInAndTriesNothingMore)
{
    AppServerProcess restarted;
    ASSERT_TRUE(restarted.start(QString(), 20000, {QStringLiteral("--web-port"), QStringLiteral("0")}))
        << restarted.errorString().toStdString();
    const QString before = signInRealmOf(restarted);
    restarted.kill();
    window->browser()->page()->profile()->setUrlRequestInterceptor(nullptr);
    program.writeIni(signInIniFor(before));
    window = std::make_unique<TfrmPrintBrowser>();
    window->browser()->page()->profile()->setUrlRequestInterceptor(&log);
    connect();
    TfrmPrintBrowser& w = *window;
    w.UseAsLogin();
    bool shownUnreachable = false;
    QTimer::singleShot(0, &w, [&] {
        shownUnreachable = waitUntil([&] { return w.signInUnreachable() && !w.isSplashShown(); });
        w.close(); // the window's close box
    });
    w.ShowModal();
    ASSERT_TRUE(shownUnreachable);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.IsLoggedIn());
    EXPECT_TRUE(w.signInUnreachable()) << "the login is told the page could not be reached";

    ASSERT_TRUE(restarted.restartOnSamePort()) << restarted.errorString().toStdString();
    const QString now = signInRealmOf(restarted);
    program.writeIni(signInIniFor(now), false);
    const int loadsAfterClose = loads;
    // Longer than the window's own retry takes.
    EXPECT_FALSE(waitUntil([&] { return loads > loadsAfterClose; }, 8000)) << "the closed window tried again";
    for (const QString& r : log.requests())
        EXPECT_FALSE(r.contains(QUrl(now).authority())) << r.toStdString();
}
