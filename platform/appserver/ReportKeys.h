#pragma once
// The checks of the report pages: a protected page shows its trial or plan only
// with a key the server issued for it (valid one day); the report manager only
// for a print link the server made.

#include <QSqlDatabase>
#include <QString>

namespace fennaro::appserver {

class ReportKeys {
public:
    static constexpr qint64 kLifetimeSeconds = 24 * 3600;
    // kind: "kardex", "plan" or "notat" (a note's picture).
    static bool check(QSqlDatabase db, const QString& kind, const QString& id, const QString& key);
    static bool knownPrintLink(QSqlDatabase db, const QString& id);
};

} // namespace fennaro::appserver
