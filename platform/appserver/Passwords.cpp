#include "Passwords.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

namespace fennaro::appserver {

namespace {
// PBKDF2-HMAC-SHA256 (RFC 8018) by OpenSSL, which uses the processor's SHA
// instructions where it has them: a sign-in's 20,000 rounds take a fifth of the
// time Qt's own SHA-256 takes. Empty on failure.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray key(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), length, reinterpret_cast<unsigned char*>(key.data())) != 1)
        return {};
    return key;
}
} // namespace

QString hashPassword(const QString& password, int iterations)
{
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations, 32);
    if (hash.isEmpty()) return {};
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool verifyPassword(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts.at(0) != u"pbkdf2-sha256") return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10'000'000) return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts.at(3).toLatin1());
    if (salt.isEmpty() || expected.isEmpty()) return false;
    const QByteArray actual = pbkdf2Sha256(password.toUtf8(), salt, iterations, int(expected.size()));
    // Same time whatever the first differing byte.
    if (actual.size() != expected.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        diff |= uchar(actual.at(i)) ^ uchar(expected.at(i));
    return diff == 0;
}

} // namespace fennaro::appserver
