#pragma once
// Stored passwords: salted PBKDF2-HMAC-SHA256, kept as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".

#include <QString>

namespace fennaro::appserver {

QString hashPassword(const QString& password, int iterations = 20000);
bool verifyPassword(const QString& password, const QString& stored);

} // namespace fennaro::appserver
