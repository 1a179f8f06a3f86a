/*
 * Points every program folder and the user store of a client test into one folder and writes a
 * connection.ini there for a loopback server; releaseClientFolders clears both overrides again.
 */
#include "ClientFolders.h"

#include "Paths.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>

namespace fennaro::testing {

::testing::AssertionResult useClientFolders(const QString& dir, quint16 port)
{
    Paths::overrideAll(dir);
    SettingsStore::setUserStoreFile(QDir(dir).filePath(QStringLiteral("user.ini")));
    QFile f(Paths::programDir() + QStringLiteral("connection.ini"));
    // Truncating the file keeps keys left by an earlier use of the same folder out of it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ::testing::AssertionFailure() << "cannot write " << f.fileName().toStdString();
    f.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(port).toUtf8());
    return ::testing::AssertionSuccess();
}

void releaseClientFolders()
{
    SettingsStore::setUserStoreFile(QString());
    Paths::overrideAll(QString());
}

} // namespace fennaro::testing
