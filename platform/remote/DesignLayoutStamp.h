#pragma once
// What a person saw of a trial's stored plot layout, in a few characters: the client sends it with
// a change of the whole layout (a wizard's result, a transformation), and the server refuses the
// change when its own layout no longer gives the same stamp. Both ends make it here, so they agree.

#include <QList>
#include <QString>

namespace fennaro::remote {

struct LayoutPlot {
    qint64 id = 0;
    int rk = 0, parcnr = 0, gent = 0;
    int lf[4] = {0, 0, 0, 0};
    QString type;
};

// Changes whenever a plot is added, removed, moved, given another treatment or another type.
QString designLayoutStamp(QList<LayoutPlot> plots);

} // namespace fennaro::remote
