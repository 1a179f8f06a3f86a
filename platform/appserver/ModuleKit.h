#pragma once
// What every server module is built of, written once: the names of the remote
// modules the client addresses, table columns in the short notation, method
// registration under a module's name, by-reference arguments, statements, the
// answer to a stale row, the server's settings and clock, and a trial's writable
// method run in one transaction.

#include "AccessPolicy.h"
#include "Registry.h"

#include <QDateTime>
#include <QString>

namespace fennaro::appserver::kit {

// The remote modules the client addresses ("" is the common server object).
enum class Module { Common, Register, TrialPlan, Norms };
QString moduleName(Module module);

// Columns in the short notation "name T[size] [ro]; ...", one column per item. T is one of
//   A  the server's key: an integer key, assigned by the server to a new row (auto key)
//   K  an integer key the client writes
//   T  a text key of at most size characters (T6)
//   I  integer            S  text of at most size characters (S60; S alone: no size declared)
//   M  memo               F  float            B  Boolean
//   D  date-time          Y  blob
// and "ro" marks a column that is sent but never written, "io" one written only when its row is
// made (never changed, nor compared, after), "nn" an amount (I or F) that is never negative, "chk"
// (after "ro") a column never written that a save still compares with what the client read (a state
// another user's change of which the person must meet), "day" (after D) a date without a time, stored
// as "2026-05-10" like the rows the scripts write. Every other column is written and compared
// with the value the client read, so a save over a row another user changed is refused (blobs by
// their bytes). Items of another letter are skipped.
QList<TableColumn> columns(const QString& list);
// The same columns as plain field descriptions (a statement's declared result fields).
QList<FieldDesc> fieldsOf(const QString& list);

// A stored procedure the client calls by name and parameters, answered by the server's sql
// (or by a handler the caller sets); fields are the declared result fields.
StatementEntry procedure(const QString& name, const QStringList& params, const QString& sql = QString(),
                         QList<FieldDesc> fields = {});
StatementEntry procedure(const QString& name, const QStringList& params, const QString& sql, const QString& fields);
// A statement the client sends as text, answered by the server's own sql.
StatementEntry statement(const QString& text, const QString& sql, QList<FieldDesc> fields = {});
StatementEntry statement(const QString& text, const QString& sql, const QString& fields);

// The select list of those columns read from a table under alias ("t.a, t.b, ...").
QString selectList(const QList<TableColumn>& cols, const QString& alias);

// Registers a method of one module: `method(r, name, call, minArgs, maxArgs)`; maxArgs -1 takes
// any number; a beforeLogin method answers before the session has logged in.
struct MethodsOf {
    Module module;
    void operator()(Registry& r, const QString& name, std::function<QVariant(MethodCall&)> call, int minArgs = 0,
                    int maxArgs = -1, bool beforeLogin = false) const;
};

// Sends a value back in the call's argument i (by reference), adding arguments up to it.
void setArg(MethodCall& c, int i, const QVariant& v);

// The ids the server's query lists in its first column, all read before the caller writes.
QList<qint64> ids(CallContext& ctx, const QString& sql, const BoundValues& values = {});

// A server setting (server_settings) as text; empty when it is not set.
QString setting(CallContext& ctx, const QString& name);
// A whole-number setting; fallback when it is not set or not a number.
int intSetting(CallContext& ctx, const QString& name, int fallback);

// The server's clock as stored in change stamps (local time, milliseconds).
QString now();

// A kept call's mark (sent last by the client): the row it stored when it was done (invalid: not done,
// or no mark), and its record, written in the call's transaction, so a call sent again is never done twice.
QVariant markedRow(CallContext& ctx, const QString& mark, const QString& kind);
void recordMark(CallContext& ctx, const QString& mark, const QString& kind, qint64 row);

// A row that is gone or was changed by another user since it was read (reconcile code 1).
constexpr int kStaleCode = 1;
QString staleMessage(const SessionInfo& session);

// A text the server sends a person (a refusal, a log line), in the session's text language:
// the row of language_strings under the module "AppServer" and key, else its Danish row, else
// fallback; "%1", "%2", ... are filled from args in one pass. Texts are kept in
// sql/075_server_texts.sql and sql/076_server_refusal_texts.sql, four languages each.
QString text(const CallContext& ctx, const QString& key, const QString& fallback, const QStringList& args = {});
QString text(const SessionInfo& session, const QString& key, const QString& fallback, const QStringList& args = {});

// A date and time in a sentence, in the one date format the program shows in the session's text
// language (day first: "15.12.2026 10:48", Swedish "15-12-2026 10:48", English "15/12/2026 10:48").
QString shownDateTime(const SessionInfo& session, const QDateTime& at);

// The caption a person sees for a column, in the session's language ("field.<column>" under
// "AppServer"); empty when none is kept.
QString caption(const SessionInfo& session, const QString& column);
// The column named in a sentence ("feltet \"Adresse 2\""): its caption, else words that name no
// column ("feltet"), never the column's own name.
QString fieldName(const SessionInfo& session, const QString& column);

// A method that changes one trial: the access policy's write rule for the trial first (role,
// unit, host year), then fn in one transaction; answers what fn answers.
template <typename Fn> auto inWritableTrial(CallContext& ctx, qint64 trial, Fn fn) -> decltype(fn())
{
    AccessPolicy::requireWritableTrial(ctx, trial);
    return inTransaction(ctx, fn);
}

} // namespace fennaro::appserver::kit
