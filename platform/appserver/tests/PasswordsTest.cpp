// Stored passwords: the key derivation against published values, the hashes
// already stored (made with Qt's own PBKDF2) still verifying, and stored texts
// that are not a hash of ours refused.

#include "Passwords.h"

#include <QByteArray>
#include <QPasswordDigestor>
#include <QRegularExpression>
#include <gtest/gtest.h>

using fennaro::appserver::hashPassword;
using fennaro::appserver::verifyPassword;

namespace {

// RFC 7914's first PBKDF2-HMAC-SHA256 vector: "passwd", salt "salt", one round, 64 bytes.
const QByteArray kFirstVectorHex = "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                   "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783";

// Builds a stored text in the form verifyPassword reads: the scheme name, the iteration count, the
// salt as hex and the key as hex, joined by dollar signs. For example, stored(1, "salt",
// kFirstVectorHex) gives "pbkdf2-sha256$1$73616c74$55ac…".
QString stored(int iterations, const QByteArray& salt, const QByteArray& hashHex)
{
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hashHex));
}

} // namespace

// PBKDF2-HMAC-SHA256 test vectors of RFC 7914, section 11.
TEST(Passwords, TheDerivationGivesThePublishedKeys)
{
    const QString first = stored(1, "salt", kFirstVectorHex);
    EXPECT_TRUE(verifyPassword(QStringLiteral("passwd"), first));
    // A password one letter off must fail, so a verifier that accepts any password cannot pass
    // this test.
    EXPECT_FALSE(verifyPassword(QStringLiteral("passwe"), first));

    // This key is 64 bytes while hashPassword writes 32, so the derived length has to follow the
    // stored key rather than being fixed.
    const QString second = stored(80000, "NaCl",
                                  "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                                  "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    EXPECT_TRUE(verifyPassword(QStringLiteral("Password"), second));
    EXPECT_FALSE(verifyPassword(QStringLiteral("password"), second));
}

// Hashes already in the database came from QPasswordDigestor over the UTF-8 bytes of the password,
// with 20000 rounds and a 32-byte key. verifyPassword must keep accepting them unchanged.
TEST(Passwords, AHashStoredByTheFormerDerivationStillVerifies)
{
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // The non-ASCII letters make the check fail if the password were turned into bytes by any
    // encoding other than UTF-8.
    const QString password = QStringLiteral("Æbleø 7");
    const QByteArray former =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 20000, 32);
    const QString kept = stored(20000, salt, former.toHex());
    EXPECT_TRUE(verifyPassword(password, kept));
    // An ASCII look-alike of the same password must not match.
    EXPECT_FALSE(verifyPassword(QStringLiteral("Aebleo 7"), kept));
}

TEST(Passwords, AHashMadeNowVerifiesOnlyItsOwnPassword)
{
    const QString made = hashPassword(QStringLiteral("demo"));
    // A new hash has 20000 rounds, a 16-byte salt written as 32 lower-case hex digits and a
    // 32-byte key written as 64. The text is printed when the pattern does not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^pbkdf2-sha256\\$20000\\$[0-9a-f]{32}\\$[0-9a-f]{64}$"))
                    .match(made)
                    .hasMatch())
        << made.toStdString();
    EXPECT_TRUE(verifyPassword(QStringLiteral("demo"), made));
    EXPECT_FALSE(verifyPassword(QStringLiteral("Demo"), made));
    // An empty password is refused against the hash of a non-empty one.
    EXPECT_FALSE(verifyPassword(QString(), made));
    // A new salt each time.
    EXPECT_NE(hashPassword(QStringLiteral("demo")), made);
}

TEST(Passwords, AStoredTextThatIsNoHashOfOursIsRefused)
{
    const QString good = stored(1, "salt", kFirstVectorHex);
    // The unaltered text has to verify first, so each refusal below is caused by its one
    // alteration alone.
    ASSERT_TRUE(verifyPassword(QStringLiteral("passwd"), good));
    // Each entry alters one part of the good text: an empty text, a bare password, another scheme
    // name, an iteration count of zero, below zero, very large or not a number, an empty salt, an
    // empty key, and a trailing extra field.
    const QString cases[] = {
        QString(),
        QStringLiteral("passwd"),
        QString(good).replace(QStringLiteral("pbkdf2-sha256"), QStringLiteral("pbkdf2-sha1")),
        QString(good).replace(QStringLiteral("$1$"), QStringLiteral("$0$")),
        QString(good).replace(QStringLiteral("$1$"), QStringLiteral("$-5$")),
        QString(good).replace(QStringLiteral("$1$"), QStringLiteral("$99999999$")),
        QString(good).replace(QStringLiteral("$1$"), QStringLiteral("$x$")),
        QStringLiteral("pbkdf2-sha256$1$$55ac"),
        QStringLiteral("pbkdf2-sha256$1$73616c74$"),
        good + QStringLiteral("$more"),
    };
    // Each failing text is printed, so the case that was accepted can be identified.
    for (const QString& text : cases)
        EXPECT_FALSE(verifyPassword(QStringLiteral("passwd"), text)) << text.toStdString();
}
