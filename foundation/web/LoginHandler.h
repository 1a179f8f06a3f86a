#pragma once
// The start-up login: web sign-in in the browser window (the normal case) or
// the classic form. The web sign-in sends the identity provider's token itself
// to the server, which checks it and takes the user from it; the user name the
// client reads from the token only names the login in the server's log.

#include "Global.h"

#include <QString>

namespace fennaro {

class TdtmCommon;
class TfrmPrintBrowser;

class TLoginHandler final : public ILoginHandler {
public:
    static constexpr int kConnectAttempts = 11;
    static constexpr int kRetryPauseMs = 3000;

    TLoginHandler(TfrmPrintBrowser* printBrowserForm, TdtmCommon* dm);

    // Raises the silent abort when the login fails or is cancelled.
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
};

} // namespace fennaro
