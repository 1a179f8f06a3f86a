/*
 * Helpers shared by the measurement page's files: the plot, treatment and trial grid indices, a
 * wait cursor that lasts for a scope, and reading a field as text, empty when the field is
 * missing.
 */
#pragma once
// What the measurement page's files share among themselves.

#include "ClientDataSet.h"

#include <QApplication>

namespace fennaro::mpframe {

using dataset::Field;
constexpr int kGridP = 0, kGridL = 1, kGridF = 2;

// The cursor comes back on any exit, a throw too; not copyable, so each override is restored once.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

inline QString fstr(dataset::ClientDataSet* d, const char* f)
{
    const Field* fld = d->findField(QLatin1String(f));
    return fld ? fld->asString() : QString();
}

inline int gridIndex(QChar level)
{
    // P, L and F give the plot, treatment and trial grids; any other level gives -1.
    return level == u'P' ? kGridP : level == u'L' ? kGridL : level == u'F' ? kGridF : -1;
}

} // namespace fennaro::mpframe
