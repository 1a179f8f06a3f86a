/*
 * Captures rows of ClientDataSets as field-name-to-value maps and writes them back. copiedRows
 * reads named fields at chosen view rows; copiedFiveYearForm reads each shown year and then,
 * through a private dataset reopened per year, that year's applications. appendCopiedRows appends
 * and posts each map, and deleteAllRows deletes row after row until the set is empty.
 * TDataSetEventsOff detaches a dataset's event handlers for as long as it lives and reattaches
 * them in its destructor.
 */
#include "GrundbehCopies.h"

#include "ClientDataSet.h"
#include "KeptChanges.h"

#include <QScopeGuard>

namespace fennaro {

using dataset::ClientDataSet;

QStringList markbehCopyFields()
{
    return {QStringLiteral("DATO"), QStringLiteral("STADIUM"), QStringLiteral("LSNNR"), QStringLiteral("MGD"),
            QStringLiteral("OMFANG")};
}

QStringList org50CopyFields()
{
    return {QStringLiteral("Aar_lsnnr"), QStringLiteral("Saedskifte_lsnnr"), QStringLiteral("Halm"),
            QStringLiteral("OrgTilf_lsnnr"), QStringLiteral("Sikkerhed_lsnnr")};
}

QStringList orgStofCopyFields()
{
    return {QStringLiteral("AAR"),     QStringLiteral("AFGRNR"),  QStringLiteral("E_AFGR"),
            QStringLiteral("PLOVTID"), QStringLiteral("PLOVAAR"), QStringLiteral("H_NEDM")};
}

QStringList orgSt1CopyFields()
{
    return {QStringLiteral("UDB_AAR"), QStringLiteral("LSNNR"), QStringLiteral("MGD"), QStringLiteral("UDB_TID")};
}

QList<TCopiedRow> copiedRows(ClientDataSet* ds, const QStringList& fields, const QList<int>& viewRows)
{
    QList<TCopiedRow> out;
    if (!ds || !ds->active()) return out;
    // An empty list means every row; indexes out of range are skipped, so {-1, 0, 99} on a
    // five-row dataset copies row 0 only.
    QList<int> rows = viewRows;
    if (rows.isEmpty())
        for (int r = 0; r < ds->recordCount(); ++r)
            rows << r;
    for (int r : std::as_const(rows)) {
        if (r < 0 || r >= ds->recordCount()) continue;
        TCopiedRow row;
        for (const QString& f : fields)
            if (const dataset::Field* field = ds->findField(f)) row.insert(f, ds->valueAt(r, field->index()));
        out << row;
    }
    return out;
}

QList<TCopiedYear> copiedFiveYearForm(ClientDataSet* years, ClientDataSet* applications)
{
    QList<TCopiedYear> out;
    if (!years || !years->active()) return out;
    // id is added only to key the applications read; it is taken out of each year before the year
    // is kept.
    const QList<TCopiedRow> shown = copiedRows(years, orgStofCopyFields() << QStringLiteral("id"));
    // The applications of every year, not only the shown year's: read for the copy alone.
    ClientDataSet read(QStringLiteral("cdOrg_st1Copy"));
    neverKeepOnLostConnection(&read);
    // Same provider and server as the page's applications dataset, so the read gives the columns
    // orgSt1CopyFields names.
    read.setProviderName(applications->providerName());
    read.setRemoteServer(applications->remoteServer());
    read.params().createParam(QStringLiteral("pOrg_stof_id"), dataset::FieldType::Integer);
    // y is a copy, so take removes id from the copy without touching shown.
    for (TCopiedRow y : shown) {
        TCopiedYear year;
        // Closed and opened again per year so the new parameter value takes effect.
        read.close();
        read.paramByName(QStringLiteral("pOrg_stof_id")).setValue(y.take(QStringLiteral("id")));
        read.open();
        year.year = y;
        year.applications = copiedRows(&read, orgSt1CopyFields());
        out << year;
    }
    return out;
}

void appendCopiedRows(ClientDataSet* ds, const QList<TCopiedRow>& rows,
                      const std::function<void(ClientDataSet&)>& newRow)
{
    for (const TCopiedRow& row : rows) {
        ds->append();
        // newRow runs before the copied values, so a field both set ends with the copy's value.
        if (newRow) newRow(*ds);
        for (auto it = row.begin(); it != row.end(); ++it) {
            dataset::Field* f = ds->findField(it.key());
            if (!f) continue;
            // A column the person cannot type into (the year of a form row) is still the copy's.
            const bool ro = f->readOnly();
            f->setReadOnly(false);
            // The guard restores the flag as each field's turn ends, also when setValue throws.
            const auto restore = qScopeGuard([f, ro] { f->setReadOnly(ro); });
            f->setValue(it.value());
        }
        ds->post();
    }
}

void deleteAllRows(ClientDataSet* ds)
{
    if (!ds || !ds->active()) return;
    // Starts at the first row; the loop ends only when the dataset reports empty.
    ds->first();
    while (!ds->isEmpty())
        ds->deleteRecord();
}

TDataSetEventsOff::TDataSetEventsOff(ClientDataSet* ds, int events) : m_ds(ds)
{
    if (events & Scroll) {
        // std::exchange keeps the handler here and leaves null in the dataset, so no such handler
        // runs while this object lives.
        m_beforeScroll = std::exchange(ds->beforeScroll, nullptr);
        m_afterScroll = std::exchange(ds->afterScroll, nullptr);
    }
    if (events & BeforePost) m_beforePost = std::exchange(ds->beforePost, nullptr);
    if (events & AfterPost) m_afterPost = std::exchange(ds->afterPost, nullptr);
}

TDataSetEventsOff::~TDataSetEventsOff()
{
    // Only handlers that were set are put back; an event not named, or one with no handler, keeps
    // whatever the dataset holds by then.
    if (m_beforeScroll) m_ds->beforeScroll = m_beforeScroll;
    if (m_afterScroll) m_ds->afterScroll = m_afterScroll;
    if (m_beforePost) m_ds->beforePost = m_beforePost;
    if (m_afterPost) m_ds->afterPost = m_afterPost;
}

} // namespace fennaro
