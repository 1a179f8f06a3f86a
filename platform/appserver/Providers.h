#pragma once
// What a provider does with a request: open (a catalogue statement or a
// table's select), execute, and apply a delta to a base table in one
// transaction with optimistic WHERE clauses.

#include "Database.h"
#include "Registry.h"

#include <memory>

namespace fennaro::appserver {

// Finds the catalogue entry of a command text; throws a database error naming the refused text.
const StatementEntry& matchStatement(CallContext& ctx, const QString& commandText,
                                     const QList<remote::ParamValue>& params, BoundValues* values);

ResultSet runStatement(CallContext& ctx, const StatementEntry& entry, const BoundValues& values);

// The rows of an open: a running SELECT, or the rows a handler made.
struct OpenResult {
    std::unique_ptr<SelectCursor> cursor;
    ResultSet rows;
};

OpenResult openProvider(CallContext& ctx, const ProviderEntry& provider, const QString& commandText,
                        const QList<remote::ParamValue>& params);

// The table a provider's rows are written to (a table provider's own, or the one
// its command text's catalogue entry names); throws when it cannot apply.
const TableSpec& applyTarget(CallContext& ctx, const ProviderEntry& provider, const QString& commandText,
                             const QList<remote::ParamValue>& params);

remote::ApplyResult applyDelta(CallContext& ctx, const TableSpec& spec, const remote::Delta& delta, int maxErrors);

// Output parameters of a procedure call: the result parameter gets 0, others come back unchanged.
QList<remote::ParamValue> outputParams(const QList<remote::ParamValue>& params);

} // namespace fennaro::appserver
