/*
 * Answers four fixed map paths for the web part. The map script joins the map library read from
 * disk with a script bundled in Qt resources, the style sheet comes from the same disk folder, and
 * the outlines and marker icon come from resources. serveMapAsset returns true for each of these
 * paths, even when it answers 404 because a file is missing, and false for any other path so the
 * caller can try elsewhere.
 */
#include "MapAssets.h"

#include <QFile>

namespace fennaro::appserver {

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so an empty file counts as missing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void notFound(QHttpServerResponder& responder, const QByteArray& what)
{
    responder.write("Map asset missing: " + what, "text/plain; charset=utf-8",
                    QHttpServerResponder::StatusCode::NotFound);
}

} // namespace

QString mapLibraryFolder()
{
    const QString folder = qEnvironmentVariable("FENNARO_LEAFLET_DIR");
    return folder.isEmpty() ? QStringLiteral("/usr/share/javascript/leaflet") : folder;
}

bool serveMapAsset(const QString& path, QHttpServerResponder& responder)
{
    if (path == QLatin1String("/maps/api/js")) {
        const QByteArray library = readFile(mapLibraryFolder() + QStringLiteral("/leaflet.js"));
        if (library.isEmpty()) {
            notFound(responder, "leaflet.js (install the package libjs-leaflet)");
            return true;
        }
        // The "\n;\n" ends the library's last statement before the bundled script begins.
        responder.write(library + "\n;\n" + readFile(QStringLiteral(":/maps/mapapi.js")),
                        "application/javascript; charset=utf-8");
        return true;
    }
    if (path == QLatin1String("/maps/leaflet.css")) {
        const QByteArray css = readFile(mapLibraryFolder() + QStringLiteral("/leaflet.css"));
        if (css.isEmpty())
            notFound(responder, "leaflet.css");
        else
            responder.write(css, "text/css; charset=utf-8");
        return true;
    }
    if (path == QLatin1String("/maps/outlines.json")) {
        responder.write(readFile(QStringLiteral(":/maps/outlines.json")), "application/json");
        return true;
    }
    // The marker icon keeps the address the pages use; it is drawn as SVG.
    if (path == QLatin1String("/mapfiles/kml/paddle/grn-circle.png")) {
        responder.write(readFile(QStringLiteral(":/maps/grn-circle.svg")), "image/svg+xml");
        return true;
    }
    return false;
}

} // namespace fennaro::appserver
