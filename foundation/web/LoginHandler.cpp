/*
 * Runs the start-up login along one of two paths, chosen by the configuration. The web path shows
 * the print browser window as a sign-in dialog, connects to the server with retries and logs in
 * with the identity provider's token. The classic path shows the login form. After a web login
 * succeeds, it is registered and the user's values are read into the data module, in that order.
 * On failure, m_failed tells ExecuteLogin whether the user saw an error, which raises
 * ELoginFailed, or simply cancelled, which raises the silent abort. m_dm must not be null on
 * either path.
 */
#include "LoginHandler.h"

#include "Abort.h"
#include "Config.h"
#include "Exceptions.h"
#include "LoginForm.h"
#include "PrintBrowser.h"
#include "RemoteErrors.h"
#include "Services.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "Utils.h"
#include "WaitWindow.h"

#include <QApplication>

namespace fennaro {

TLoginHandler::TLoginHandler(TfrmPrintBrowser* printBrowserForm, TdtmCommon* dm)
    : wPrintBrowserForm(printBrowserForm), m_dm(dm)
{
}

void TLoginHandler::ExecuteLogin()
{
    const bool ok = TConfig::Instance().NewLoginType() ? ExecuteLogin_ADFS()
                                                       : ExecuteLogin_ServerSideValidationViaValidateUserPage();
    if (ok) return;
    // m_failed is set only where a message has been shown; a closed sign-in window or cancelled
    // form leaves it false.
    if (m_failed) throw ELoginFailed();
    throw EAbort();
}

bool TLoginHandler::ExecuteLogin_ADFS()
{
    // Without a browser window the web path counts as cancelled, since m_failed stays false.
    if (!wPrintBrowserForm) return false;
    wPrintBrowserForm->UseAsLogin();
    wPrintBrowserForm->ShowModal();
    if (!wPrintBrowserForm->IsLoggedIn()) {
        // Closed on our page that says the sign-in page cannot be reached.
        m_failed = wPrintBrowserForm->signInUnreachable();
        return false;
    }
    // takeLoginToken empties the window's copy, so the token is held only here.
    return loginWithToken(wPrintBrowserForm->UserName(), wPrintBrowserForm->takeLoginToken());
}

bool TLoginHandler::loginWithToken(const QString& userName, const QString& token)
{
    FUserName = userName;
    // Example: user "user1" logs in as "user1 /adfs".
    const QString loginName = QStringLiteral("%1 /adfs").arg(FUserName);
    const QString windowsUser = TUtils::GetWindowsUserName();

    auto text = [this](const char* key, const char* def) {
        return m_dm->getTranslation(QStringLiteral("LoginHandler"), QString::fromLatin1(key), QString::fromUtf8(def));
    };
    remote::SocketConnection* connection = nullptr;
    QString firstError;
    // The attempts can take half a minute: the wait window says what goes on.
    stMsgWait(text("string.connecting", "Forbinder til serveren..."));
    // Up to 11 attempts with a 3000 ms pause after each failure, the last included: about 33
    // seconds of pauses at worst.
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        try {
            connection = &m_dm->SockedConnectionEnsureConnected();
            break;
        } catch (const remote::SocketError& e) {
            // Only the first failure's text is kept for the final message.
            if (firstError.isEmpty()) firstError = QString::fromUtf8(e.what());
            // Shows the number of the coming attempt, capped at the maximum: after attempt 0 fails
            // it reads 2 of 11, and after attempt 10 the cap keeps 11 instead of 12.
            stMsgWait(text("string.connectRetry", "Serveren svarer ikke. Forsøg %1 af %2...")
                          .arg(attempt + 2 > kConnectAttempts ? kConnectAttempts : attempt + 2)
                          .arg(kConnectAttempts));
            Services::sleeper().sleepMs(kRetryPauseMs);
        } catch (const EConvertError& e) {
            // connection.ini cannot be used: no attempt can succeed and the program ends, as it says.
            endMsgWait();
            m_failed = true;
            Services::prompt().error(e.message() + QStringLiteral("\n\n") +
                                     text("string.programEnds", "Fennaro lukkes."));
            return false;
        } catch (...) {
            // Any other exception closes the wait window before it propagates.
            endMsgWait();
            throw;
        }
    }
    endMsgWait();
    if (!connection) {
        m_failed = true;
        Services::prompt().error(
            text("string.unableToConnect", "Unable to connect to server at the moment.\r\n(Technical message: %1)")
                .arg(firstError));
        return false;
    }

    // The token goes in the third argument; the server takes the user from it.
    QVariantList args{loginName, QString(), token, windowsUser, QVariant()};
    // Anything but the exact text "true" counts as refusal and is shown to the user as the
    // server's message.
    const QString result = connection->invoke(QStringLiteral("Login"), args).toString();
    if (result != u"true") {
        m_failed = true;
        Services::prompt().error(
            text("string.notCreated", "Bruger er ikke oprettet med FNRS adgang. (Underliggende besked: %1)")
                .arg(result));
        return false;
    }
    // The web path has no password, so both calls get an empty one.
    RegisterLogonOnServer(FUserName, QString());
    RetrieveUserInfoFromServer(FUserName, QString());
    return true;
}

bool TLoginHandler::ExecuteLogin_ServerSideValidationViaValidateUserPage()
{
    TfrmLogin form(m_dm);
    const bool ok = form.exec() == QDialog::Accepted;
    if (ok)
        FUserName = form.UserName();
    else if (m_dm->scCommon())
        m_dm->scCommon()->close();
    return ok;
}

void TLoginHandler::RegisterLogonOnServer(const QString&, const QString&)
{
    // Reconnects only when the common socket has dropped; it must exist.
    if (!m_dm->scCommon()->connected()) {
        m_dm->log(QStringLiteral("Connecting"));
        m_dm->SockedConnectionEnsureConnected();
    }
}

void TLoginHandler::RetrieveUserInfoFromServer(const QString& aUserName, const QString& aPassword)
{
    // Each value is a separate server call in this order; an exception from one leaves the earlier
    // values already stored.
    remote::SocketConnection& c = *m_dm->scCommon();
    QVariantList none;
    m_dm->setZQAUserName(aUserName);
    m_dm->setUserPassword(aPassword);
    m_dm->setLoginTvknr(c.invoke(QStringLiteral("TvkNr"), none).toInt());
    m_dm->setUserrole(c.invoke(QStringLiteral("userRole"), none).toInt());
    m_dm->setLanguageId(c.invoke(QStringLiteral("userLanguageId"), none).toString());
    m_dm->setCountryId(c.invoke(QStringLiteral("userCountryId"), none).toString());
    m_dm->setUserId(c.invoke(QStringLiteral("userId"), none).toInt());
    m_dm->setKonsNr(c.invoke(QStringLiteral("konsNr"), none).toString());
    m_dm->setTheKey(c.invoke(QStringLiteral("userName"), none).toString());
}

} // namespace fennaro
