/*
 * Serves in-memory tables through the IAppServer calls, each table held under its provider name in
 * lower case. open copies a table's rows into a numbered cursor and returns the first packet with
 * the field list; fetch continues from that cursor's position, and a cursor is dropped once its
 * last row has been served. apply replays a delta on a copy of the table and writes the copy back
 * only when no row failed, returning generated keys only in that case. The public counters and
 * last* members record every call so tests can check what reached the server.
 */
#pragma once
// An in-process stand-in for the application server's providers: tables in
// memory, packets served in pieces, apply all or nothing with the optimistic
// WHERE of the real server (key and in-where fields, floats and memos left out).

#include "DataValues.h"
#include "Provider.h"
#include "RemoteErrors.h"

#include <QHash>

namespace fennaro::dataset::testing {

using namespace fennaro::remote;

class FakeAppServer : public IAppServer {
public:
    // nextKey starts at 1000; each auto-key column of an inserted row takes it and increments it.
    struct Table {
        QList<FieldDesc> fields;
        QList<QVariantList> rows;
        qint64 nextKey = 1000;
    };
    QHash<QString, Table> tables; // lower-case provider name
    int openCalls = 0, fetchCalls = 0, closeCalls = 0, applyCalls = 0, executeCalls = 0;
    QString lastCommand;
    QList<ParamValue> lastParams;
    Delta lastDelta;

    // Unlike find, operator[] creates an empty table when the name is new, so tests use this to
    // set up a provider.
    Table& table(const QString& provider) { return tables[provider.toLower()]; }

    DataPacket open(const QString& provider, const QString& commandText, const QList<ParamValue>& params,
                    int packetRecords) override
    {
        ++openCalls;
        lastCommand = commandText;
        lastParams = params;
        const Table& t = find(provider);
        // The rows are copied into the cursor here, so changes to the table after open do not
        // reach packets already pending.
        m_cursors[m_nextCursor] = {t.rows, 0};
        // Cursor numbers start at 1 and are never reused; 0 in a packet means no cursor is left.
        // The field list goes only with this first packet.
        return serve(m_nextCursor++, packetRecords, t.fields);
    }

    DataPacket fetch(qint64 cursor, int packetRecords) override
    {
        ++fetchCalls;
        // A cursor that was closed, or removed by serve after its last row, is unknown here as
        // well.
        if (!m_cursors.contains(cursor)) throw DatabaseError(QStringLiteral("unknown cursor"));
        return serve(cursor, packetRecords, {});
    }

    void closeCursor(qint64 cursor) override
    {
        ++closeCalls;
        m_cursors.remove(cursor);
    }

    QList<ParamValue> execute(const QString& provider, const QString& commandText, const QList<ParamValue>& params,
                              int* rowsAffected) override
    {
        ++executeCalls;
        // Called only so an unknown provider throws; the table itself is not touched.
        find(provider);
        lastCommand = commandText;
        lastParams = params;
        if (rowsAffected) *rowsAffected = 1;
        QList<ParamValue> out;
        // Every parameter that is not In comes back with the value 42.
        for (const ParamValue& p : params)
            if (p.direction != ParamDirection::In) out.append({p.name, p.type, p.direction, qint64(42)});
        return out;
    }

    ApplyResult apply(const QString& provider, const QString& commandText, const QList<ParamValue>& params,
                      const Delta& delta, int maxErrors) override
    {
        ++applyCalls;
        lastCommand = commandText;
        lastParams = params;
        lastDelta = delta;
        Table work = find(provider); // all or nothing: work on a copy
        // Names match case-insensitively; if two table fields match, the later one wins, and -1
        // marks a delta column the table lacks, which later steps skip.
        QList<int> col;              // delta column -> table column
        for (const QString& name : delta.fields) {
            int c = -1;
            for (int i = 0; i < work.fields.size(); ++i)
                if (work.fields[i].name.compare(name, Qt::CaseInsensitive) == 0) c = i;
            col.append(c);
        }
        ApplyResult result;
        for (const DeltaRow& d : delta.rows) {
            if (d.kind == DeltaKind::Insert) {
                QVariantList row;
                // Columns the delta does not carry stay as null QVariants.
                row.resize(work.fields.size());
                for (int i = 0; i < col.size(); ++i)
                    if (col[i] >= 0) row[col[i]] = d.newValues.value(i);
                // An auto-key column always gets nextKey, even if the delta sent a value; in a
                // fresh table the first insert gets 1000, the second 1001.
                for (int c = 0; c < work.fields.size(); ++c) {
                    if (!(work.fields[c].flags & FlagAutoKey)) continue;
                    row[c] = work.nextKey++;
                    result.keys.append({d.row, work.fields[c].name, row[c]});
                }
                work.rows.append(row);
                continue;
            }
            // Modify and Delete rows are located by their old values only.
            const int found = findRow(work, col, d.oldValues);
            if (found < 0) {
                result.errors.append({d.row, 1, QStringLiteral("Record not found or changed by another user"), d.kind});
                // Still there under its key: what another user left in the fields that differ.
                for (const QVariantList& stored : std::as_const(work.rows)) {
                    bool sameKey = true, anyKey = false;
                    for (int i = 0; i < col.size(); ++i)
                        if (col[i] >= 0 && (work.fields[col[i]].flags & FlagKey)) {
                            anyKey = true;
                            sameKey = sameKey && stored[col[i]] == d.oldValues.value(i);
                        }
                    if (!anyKey || !sameKey) continue;
                    for (int i = 0; i < col.size(); ++i)
                        if (col[i] >= 0 && stored[col[i]] != d.oldValues.value(i))
                            result.errors.last().current.insert(work.fields[col[i]].name, stored[col[i]]);
                }
                // A negative maxErrors means no limit; with 0 the loop stops after the first
                // error, since 1 > 0.
                if (maxErrors >= 0 && result.errors.size() > maxErrors) break;
                continue;
            }
            if (d.kind == DeltaKind::Delete) {
                work.rows.removeAt(found);
                continue;
            }
            // Only columns flagged as changed and marked FlagInUpdate are written; other new
            // values are ignored.
            for (int i = 0; i < col.size(); ++i)
                if (col[i] >= 0 && d.changed.value(i) && (work.fields[col[i]].flags & FlagInUpdate))
                    work.rows[found][col[i]] = d.newValues.value(i);
        }
        result.errorCount = int(result.errors.size());
        // The copy replaces the table only when no row failed; otherwise the keys are cleared,
        // since the inserts that made them were discarded with the copy.
        if (result.errorCount == 0) {
            table(provider) = work;
        } else {
            result.keys.clear();
        }
        return result;
    }

    QVariant invoke(const QString&, QVariantList&) override { return {}; }
    QVariant getProperty(const QString&) override { return {}; }
    void setProperty(const QString&, const QVariant&) override {}

private:
    struct Cursor {
        QList<QVariantList> rows;
        int pos = 0;
    };
    QHash<qint64, Cursor> m_cursors;
    qint64 m_nextCursor = 1;

    // Throws DatabaseError for an unknown name rather than creating a table.
    const Table& find(const QString& provider)
    {
        const auto it = tables.constFind(provider.toLower());
        if (it == tables.constEnd()) throw DatabaseError(QStringLiteral("Unknown provider %1").arg(provider));
        return *it;
    }

    DataPacket serve(qint64 cursor, int packetRecords, const QList<FieldDesc>& fields)
    {
        Cursor& c = m_cursors[cursor];
        DataPacket p;
        p.fields = fields;
        // A negative packetRecords serves all remaining rows. With 10 rows and packets of 3, the
        // position goes 0, 3, 6, 9, and the fourth call serves 1 row, reaches eof, returns cursor
        // 0 and drops the cursor. A table with no rows is at eof on open.
        const int n = packetRecords < 0 ? int(c.rows.size()) - c.pos : qMin(packetRecords, int(c.rows.size()) - c.pos);
        p.rows = c.rows.mid(c.pos, n);
        c.pos += n;
        p.eof = c.pos >= c.rows.size();
        p.cursor = p.eof ? 0 : cursor;
        if (p.eof) m_cursors.remove(cursor);
        return p;
    }

    // Returns the first row matching the old values in key or in-where columns, skipping Float and
    // Memo columns. If no delta column qualifies, the first stored row matches.
    static int findRow(const Table& t, const QList<int>& col, const QVariantList& old)
    {
        for (int r = 0; r < t.rows.size(); ++r) {
            bool match = true;
            for (int i = 0; i < col.size() && match; ++i) {
                const int c = col[i];
                if (c < 0) continue;
                const FieldDesc& f = t.fields[c];
                if (!(f.flags & (FlagKey | FlagInWhere)) || f.type == FieldType::Float || f.type == FieldType::Memo)
                    continue;
                // Equal means compareValues returned 0.
                match = compareValues(t.rows[r][c], old.value(i)) == 0;
            }
            if (match) return r;
        }
        return -1;
    }
};

} // namespace fennaro::dataset::testing
