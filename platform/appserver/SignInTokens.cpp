/*
 * Issues and checks sign-in tokens, which are small XML assertions carrying an id, a user name, an
 * audience and an expiry. An HMAC-SHA256 over those four values is stored in the token. The HMAC
 * secret and the expected audience are kept in the server_settings table, and the secret is
 * created on first use. check reads and verifies a token, then records its assertion id so that
 * the same token is accepted once only.
 */
#include "SignInTokens.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace fennaro::appserver {
namespace {

const QString kSecretName = QStringLiteral("signInSecret");
const QString kAudienceName = QStringLiteral("signInAudience");
const QString kSaml = QStringLiteral("urn:oasis:names:tc:SAML:1.0:assertion");

// The message is the id, upn, audience and expiry in UTC ISO form, joined by newlines. issue and
// read sign the same text, so a token verifies only when all four values match.
QByteArray signature(const QByteArray& secret, const SignInClaims& c)
{
    const QString text = c.id + QLatin1Char('\n') + c.upn + QLatin1Char('\n') + c.audience + QLatin1Char('\n') +
                         c.notOnOrAfter.toUTC().toString(Qt::ISODate);
    return QMessageAuthenticationCode::hash(text.toUtf8(), secret, QCryptographicHash::Sha256);
}

// Looks at every byte even after a difference is found, so the time taken does not depend on where
// the bytes first differ.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= uchar(a[i]) ^ uchar(b[i]);
    return diff == 0;
}

// A failed query or a missing row gives an empty string.
QString setting(QSqlDatabase db, const QString& name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT value FROM server_settings WHERE name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// An upsert: a second write with the same name replaces the stored value.
void writeSetting(QSqlDatabase db, const QString& name, const QString& value)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO server_settings (name, value) VALUES (?, ?) "
                             "ON CONFLICT(name) DO UPDATE SET value = excluded.value"));
    q.addBindValue(name);
    q.addBindValue(value);
    q.exec();
}

} // namespace

// Builds the response, then the requested token, then the assertion. Inside the assertion come the
// conditions (expiry and audience), the attribute statement with the upn, and then SignatureValue
// as the assertion's last child.
QString SignInTokens::issue(const QByteArray& secret, const SignInClaims& claims)
{
    QString out;
    QXmlStreamWriter w(&out);
    const QString expires = claims.notOnOrAfter.toUTC().toString(Qt::ISODate);
    w.writeStartElement(QStringLiteral("t:RequestSecurityTokenResponse"));
    w.writeAttribute(QStringLiteral("xmlns:t"), QStringLiteral("http://schemas.xmlsoap.org/ws/2005/02/trust"));
    w.writeStartElement(QStringLiteral("t:RequestedSecurityToken"));
    w.writeStartElement(QStringLiteral("saml:Assertion"));
    w.writeAttribute(QStringLiteral("xmlns:saml"), kSaml);
    w.writeAttribute(QStringLiteral("AssertionID"), claims.id);
    w.writeAttribute(QStringLiteral("Issuer"), QStringLiteral("fennaro-appserver"));
    w.writeStartElement(QStringLiteral("saml:Conditions"));
    w.writeAttribute(QStringLiteral("NotOnOrAfter"), expires);
    w.writeStartElement(QStringLiteral("saml:AudienceRestrictionCondition"));
    w.writeTextElement(QStringLiteral("saml:Audience"), claims.audience);
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("saml:AttributeStatement"));
    w.writeStartElement(QStringLiteral("saml:Attribute"));
    w.writeAttribute(QStringLiteral("AttributeName"), QStringLiteral("upn"));
    w.writeAttribute(QStringLiteral("AttributeNamespace"),
                     QStringLiteral("http://schemas.xmlsoap.org/ws/2005/05/identity/claims"));
    w.writeTextElement(QStringLiteral("saml:AttributeValue"), claims.upn);
    w.writeEndElement();
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("SignatureValue"), QString::fromLatin1(signature(secret, claims).toBase64()));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    return out;
}

// Any well-formed XML is walked element by element, and the values are picked out by qualified
// name. The signature is then recomputed over the values that were read, not over the XML text.
TokenCheck SignInTokens::read(const QString& token, const QByteArray& secret, SignInClaims* claims)
{
    SignInClaims c;
    QString sig, expires;
    int ids = 0, audiences = 0, upns = 0, sigs = 0, conditions = 0;
    QXmlStreamReader r(token);
    bool inUpn = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        const QString name = r.qualifiedName().toString();
        if (name == QLatin1String("saml:Assertion")) {
            c.id = r.attributes().value(QStringLiteral("AssertionID")).toString();
            ++ids;
        } else if (name == QLatin1String("saml:Conditions")) {
            expires = r.attributes().value(QStringLiteral("NotOnOrAfter")).toString();
            ++conditions;
        } else if (name == QLatin1String("saml:Audience")) {
            c.audience = r.readElementText();
            ++audiences;
        } else if (name == QLatin1String("saml:Attribute")) {
            // Each saml:Attribute element decides whether the values that follow count as the upn.
            // Values under any other attribute name are skipped.
            inUpn = r.attributes().value(QStringLiteral("AttributeName")) == QLatin1String("upn");
        } else if (name == QLatin1String("saml:AttributeValue") && inUpn) {
            c.upn = r.readElementText();
            ++upns;
        } else if (name == QLatin1String("SignatureValue")) {
            sig = r.readElementText();
            ++sigs;
        }
    }
    // One of each, or the signed values are not the ones a reader would take.
    if (r.hasError() || ids != 1 || audiences != 1 || upns != 1 || sigs != 1 || conditions != 1 || c.id.isEmpty())
        return TokenCheck::Malformed;
    // The expiry is parsed from ISO text. An unreadable date makes the token Malformed before any
    // signature is checked.
    c.notOnOrAfter = QDateTime::fromString(expires, Qt::ISODate);
    if (!c.notOnOrAfter.isValid()) return TokenCheck::Malformed;
    if (!sameBytes(QByteArray::fromBase64(sig.toLatin1()), signature(secret, c))) return TokenCheck::BadSignature;
    if (claims) *claims = c;
    return TokenCheck::Ok;
}

// The secret is 32 random bytes from the system generator, filled as 8 32-bit words, and stored in
// base64. The value returned is read back from the table after the write.
QByteArray SignInTokens::secret(QSqlDatabase db)
{
    QString stored = setting(db, kSecretName);
    if (stored.isEmpty()) {
        QByteArray bytes(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        writeSetting(db, kSecretName, QString::fromLatin1(bytes.toBase64()));
        stored = setting(db, kSecretName);
    }
    return QByteArray::fromBase64(stored.toLatin1());
}

QString SignInTokens::audience(QSqlDatabase db)
{
    return setting(db, kAudienceName);
}

QString SignInTokens::audienceSetting()
{
    return kAudienceName;
}

void SignInTokens::setAudience(QSqlDatabase db, const QString& audience)
{
    writeSetting(db, kAudienceName, audience);
}

// The steps run in order: read and verify the signature, require an audience to be configured and
// matched, then check expiry. The token is recorded as used only when all of these pass, so a
// rejected token is never marked as used.
TokenCheck SignInTokens::check(QSqlDatabase db, const QString& token, QString* userName, const QDateTime& now)
{
    SignInClaims c;
    const TokenCheck read = SignInTokens::read(token, secret(db), &c);
    if (read != TokenCheck::Ok) return read;
    const QString expected = audience(db);
    if (expected.isEmpty()) return TokenCheck::UnknownAudience;
    if (c.audience != expected) return TokenCheck::WrongAudience;
    // Validity ends at notOnOrAfter itself: a check at exactly that instant is Expired.
    if (now >= c.notOnOrAfter) return TokenCheck::Expired;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO sign_in_tokens_used (assertion_id, used_at) VALUES (?, ?)"));
    // Only the first 200 characters of the id are stored, so ids that agree in those characters
    // count as the same token.
    q.addBindValue(c.id.left(200));
    q.addBindValue(now.toString(Qt::ISODate));
    if (!q.exec()) return TokenCheck::Reused; // the id is the key: a second use fails here
    const qsizetype at = c.upn.indexOf(QLatin1Char('@'));
    // The user name is the upn text before the first '@', or the whole upn when there is none,
    // with surrounding spaces trimmed.
    if (userName) *userName = (at >= 0 ? c.upn.left(at) : c.upn).trimmed();
    return TokenCheck::Ok;
}

QString SignInTokens::describe(TokenCheck c)
{
    switch (c) {
    case TokenCheck::Ok:
        return QStringLiteral("ok");
    case TokenCheck::Malformed:
        return QStringLiteral("the sign-in token cannot be read");
    case TokenCheck::BadSignature:
        return QStringLiteral("the sign-in token's signature does not match");
    case TokenCheck::WrongAudience:
        return QStringLiteral("the sign-in token was issued for another application");
    case TokenCheck::Expired:
        return QStringLiteral("the sign-in token has expired");
    case TokenCheck::Reused:
        return QStringLiteral("the sign-in token has been used already");
    case TokenCheck::UnknownAudience:
        return QStringLiteral("the server takes no sign-in tokens (no web part)");
    }
    // Reached only for a value outside the listed cases.
    return {};
}

} // namespace fennaro::appserver
