// The classic login form driven as a person drives it, against a real stand-in server: the user
// name and password typed, OK clicked. Each answer of the server is told in the session's language
// and the form stays open with its buttons; a password the server accepts is refused here all the
// same (the sign-on is federated), and only the dialog's closing is left.
#include "LoginForm.h"
#include "AppServerProcess.h"
#include "ClientFolders.h"
#include "SettingsStore.h"
#include "SocketConnection.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"
#include "Translation.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennaro;

namespace {

struct LoginCase {
    const char* language;
    const char* user;
    const char* password;
    const char* said; // the message, as it begins
    bool refused;     // the server's refusal: both buttons come back
};

class LoginForm : public ::testing::TestWithParam<LoginCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
    }
    void TearDown() override
    {
        TTranslator::instance().closeLanguageStrings();
        fennaro::testing::releaseClientFolders();
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    RecordingShell m_shell;
    ScopedServices m_services{&m_prompt, &m_shell};
};

void type(QLineEdit* e, const QString& text)
{
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(4, e->height() / 2));
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::keyClicks(e, text);
}

} // namespace

TEST_P(LoginForm, AnAnswerOfTheServerIsToldInTheSessionsLanguage)
{
    const LoginCase c = GetParam();
    // The texts of the last session in that language, cached before anyone signs in.
    {
        TdtmCommon last({});
        last.translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
        last.testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        last.setLanguageId(QString::fromLatin1(c.language));
        TfrmStartup::LoadLanguageStringsFromDatabase(&last);
    }
    TdtmCommon dm({});
    dm.translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    TfrmLogin form(&dm);
    form.show();
    QApplication::setActiveWindow(&form);
    m_prompt.asked.clear(); // a note on a small screen
    type(form.edtUser(), QString::fromLatin1(c.user));
    type(form.edtPass(), QString::fromLatin1(c.password));
    const int beeps = m_shell.beeps;
    QTest::mouseClick(form.btnOK(), Qt::LeftButton);

    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked[0].text.startsWith(QString::fromUtf8(c.said))) << m_prompt.asked[0].text.toStdString();
    EXPECT_TRUE(form.isVisible()) << "the form never completes a login";
    EXPECT_NE(form.result(), int(QDialog::Accepted));
    EXPECT_TRUE(form.btnCancel()->isVisible());
    EXPECT_EQ(form.btnOK()->isVisible(), c.refused);
    EXPECT_EQ(m_shell.beeps, beeps + (c.refused ? 1 : 0));
    EXPECT_FALSE(dm.scCommon()->connected());
    // The way out: the dialog closes, and nothing signed in.
    QTest::mouseClick(form.btnCancel(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), int(QDialog::Rejected));
}

INSTANTIATE_TEST_SUITE_P(
    EveryAnswer, LoginForm,
    ::testing::Values(LoginCase{"da", "bent", "forkert", "Forkert password", true},
                      LoginCase{"en", "bent", "forkert", "Wrong password", true},
                      LoginCase{"no", "ingen", "demo", "Ukjent bruker", true},
                      LoginCase{"sv", "", "", "\"Användarnamn:\" eller \"Lösenord:\" är tomt.", true},
                      LoginCase{"da", "bent", "demo",
                                "Fejl ved forbindelse til serveren: Federated Security sign on not supported", false},
                      LoginCase{"en", "bent", "demo",
                                "Error connecting to server: Federated Security sign on not supported", false}));
