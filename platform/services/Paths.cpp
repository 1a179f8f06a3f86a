/*
 * Resolves the program, local-data and roaming-data folders, each returned with a trailing slash.
 * An override set through the override functions wins. Otherwise the program folder comes from
 * FENNARO_PROGRAM_DIR or the executable's folder, and the data folders from Qt's generic data and
 * config locations plus "/Fennaro".
 */
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace fennaro {
namespace {
// An empty string means no override for that folder.
QString g_program, g_local, g_roaming;

QString withSlash(QString p)
{
    // An empty path stays empty rather than becoming "/"; "/tmp/x" becomes "/tmp/x/", while
    // "/tmp/x/" is unchanged.
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

QString xdg(QStandardPaths::StandardLocation loc)
{
    // GenericDataLocation/GenericConfigLocation + "Fennaro", independent of the app's own name.
    return QStandardPaths::writableLocation(loc) + QStringLiteral("/Fennaro");
}
} // namespace

QString Paths::programDir()
{
    if (!g_program.isEmpty()) return withSlash(g_program);
    const QString env = qEnvironmentVariable("FENNARO_PROGRAM_DIR");
    if (!env.isEmpty()) return withSlash(env);
    return withSlash(QCoreApplication::applicationDirPath());
}

QString Paths::localDataDir()
{
    if (!g_local.isEmpty()) return withSlash(g_local);
    return withSlash(xdg(QStandardPaths::GenericDataLocation));
}

QString Paths::roamingDataDir()
{
    if (!g_roaming.isEmpty()) return withSlash(g_roaming);
    return withSlash(xdg(QStandardPaths::GenericConfigLocation));
}

void Paths::overrideProgramDir(const QString& dir)
{
    g_program = dir;
}
void Paths::overrideLocalDataDir(const QString& dir)
{
    g_local = dir;
}
void Paths::overrideRoamingDataDir(const QString& dir)
{
    g_roaming = dir;
}

void Paths::overrideAll(const QString& root)
{
    // Clearing all three overrides lets each getter fall back to its default.
    if (root.isEmpty()) {
        g_program.clear();
        g_local.clear();
        g_roaming.clear();
        return;
    }
    // mkpath also creates root itself when it is missing.
    for (const char* sub : {"program", "local", "roaming"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    g_program = root + QStringLiteral("/program");
    g_local = root + QStringLiteral("/local");
    g_roaming = root + QStringLiteral("/roaming");
}

} // namespace fennaro
