#pragma once
// The start-up login: web sign-in in the browser window (the normal case) or
// the classic form. The web sign-in sends the identity provider's token itself
// to the server, which checks it and takes the user from it; the user name the
// client reads from the token only names the login in the server's log.

#include "Abort.h"
#include "Global.h"

#include <QString>

namespace fennaro {

class TdtmCommon;
class TfrmPrintBrowser;

// The login ended on an error the user has been shown (no connection, a login
// the server refused, a sign-in page that could not be reached): silent like
// the abort, but the program ends with a non-zero exit code.
class ELoginFailed : public EAbort {
public:
    const char* what() const noexcept override { return "Login failed"; }
};

class TLoginHandler final : public ILoginHandler {
public:
    static constexpr int kConnectAttempts = 11;
    static constexpr int kRetryPauseMs = 3000;

    TLoginHandler(TfrmPrintBrowser* printBrowserForm, TdtmCommon* dm);

    // Raises the silent abort when the sign-in is cancelled, ELoginFailed when
    // it fails.
    void ExecuteLogin() override;
    void RegisterLogonOnServer(const QString& aUserName, const QString& aPassword) override;
    void RetrieveUserInfoFromServer(const QString& aUserName, const QString& aPassword) override;

    QString UserName() const { return FUserName; }
    void SetUserName(const QString& value) { FUserName = value; }

    // After the sign-in window returned: connect (with retries), log in with the
    // token, read the login values. False after a message.
    bool loginWithToken(const QString& userName, const QString& token);

private:
    bool ExecuteLogin_ADFS();
    bool ExecuteLogin_ServerSideValidationViaValidateUserPage();

    TfrmPrintBrowser* wPrintBrowserForm; // not owned
    TdtmCommon* m_dm;                    // not owned
    QString FUserName;
    bool m_failed = false;
};

} // namespace fennaro
