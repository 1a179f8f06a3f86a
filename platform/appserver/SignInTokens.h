#pragma once
// The sign-in tokens of the stand-in identity provider: a SAML-shaped XML text
// carrying the user (upn), the audience (the web application's root address),
// an expiry and a one-time id, signed with HMAC-SHA256 under a secret that only
// the server knows (server_settings "signInSecret", made at first use).

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace fennaro::appserver {

struct SignInClaims {
    QString id;       // AssertionID, used once
    QString upn;      // user@domain
    QString audience; // the realm the token was issued for
    QDateTime notOnOrAfter;
};

enum class TokenCheck { Ok, Malformed, BadSignature, WrongAudience, Expired, Reused, UnknownAudience };

class SignInTokens {
public:
    static constexpr int kLifetimeSeconds = 300;

    // The token text for the claims, signed with the secret.
    static QString issue(const QByteArray& secret, const SignInClaims& claims);
    // Reads the claims and checks the signature only.
    static TokenCheck read(const QString& token, const QByteArray& secret, SignInClaims* claims);

    // The server's secret; made and stored on first use.
    static QByteArray secret(QSqlDatabase db);
    // The address tokens are issued for (set by the web part when it starts);
    // empty when no web part runs.
    static QString audience(QSqlDatabase db);
    static void setAudience(QSqlDatabase db, const QString& audience);
    // The name of the server setting that holds it (for server SQL).
    static QString audienceSetting();

    // Every check of a login by token: signature, audience, expiry, one-time
    // use (the id is spent by a passing check). The user name on success.
    static TokenCheck check(QSqlDatabase db, const QString& token, QString* userName,
                            const QDateTime& now = QDateTime::currentDateTimeUtc());
    static QString describe(TokenCheck c);
};

} // namespace fennaro::appserver
