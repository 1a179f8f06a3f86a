#pragma once
#include <QString>
#include <QUrl>

namespace fennaro {

// Addresses that come from the server or a settings file are opened only when
// they are plain web addresses: http or https with a host.
bool isWebAddress(const QString& address);
bool isWebAddress(const QUrl& url);

// The message shown when an address is refused.
QString notWebAddressMessage(const QString& address);

} // namespace fennaro
