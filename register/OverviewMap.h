#pragma once
// The overview map of every trial position of this or last year: its page,
// the statement for the positions and a circle per trial.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace fennaro {

namespace dataset {
class ClientDataSet;
}

namespace overviewmap {

constexpr double kInitialLatitude = 56.268047;
constexpr double kInitialLongitude = 9.594755;

// The positions statement with the filter of the one flag that is set.
QString positionsStatement(bool indevaerendeAar, bool forrigeAar);
// The page, centred on the initial position, with the map service's origin.
QString pageHtml(const QUrl& service);
// "#RRGGBB" in double quotes.
QString colourText(qint64 colour);
// One PutMarker call per row with a real position, in the rows' order; rows
// whose zone is not 1..60 are left out (they have no position).
QStringList markerScripts(dataset::ClientDataSet& positions);

} // namespace overviewmap
} // namespace fennaro
