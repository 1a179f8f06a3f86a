#pragma once
// The offline map service of the web part: the map script the program's map
// pages load, the map library's style sheet, the country outlines and the
// marker icon. Nothing else of the map pages is served.

#include <QHttpServerResponder>
#include <QString>

namespace fennaro::appserver {

// Where the map library is taken from (Debian's libjs-leaflet); tests may point elsewhere.
QString mapLibraryFolder();

// Answers a map asset request; false when the path is not one.
bool serveMapAsset(const QString& path, QHttpServerResponder& responder);

} // namespace fennaro::appserver
