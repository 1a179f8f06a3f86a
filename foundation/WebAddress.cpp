/*
 * Accepts an address only when it parses as an http or https URL with a host, and builds the
 * translated message shown when an address is refused.
 */
#include "WebAddress.h"

#include "Translation.h"

namespace fennaro {

bool isWebAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

bool isWebAddress(const QString& address)
{
    // Outer spaces are trimmed first; StrictMode makes malformed text invalid instead of being
    // corrected by the parser.
    return isWebAddress(QUrl(address.trimmed(), QUrl::StrictMode));
}

QString notWebAddressMessage(const QString& address)
{
    return getTranslation(QStringLiteral("global"), QStringLiteral("string.ikkeWebadresse"),
                          QStringLiteral("Adressen \"%1\" er ikke en webadresse (http eller https) og åbnes ikke."))
        .arg(address);
}

} // namespace fennaro
