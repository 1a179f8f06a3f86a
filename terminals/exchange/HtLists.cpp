/*
 * Serves the terminal-lists window from the register's data module. It reads the unit's terminals,
 * trial groups and responsible persons into tabs, and opens the two trial lists for a terminal
 * with query parameters, a grouping filter and a sort order. It moves trials on and off a terminal
 * through kept calls: each trial is its own server call, refusals are gathered as messages, and a
 * lost connection is rethrown only after every remaining move has been handed on.
 * registerTerminalKeptCalls registers the same two specs the moves are sent with, and after a move
 * both open lists are refreshed.
 */
#include "HtLists.h"

#include "ClientDataSet.h"
#include "KeptCalls.h"
#include "RemoteErrors.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "Translation.h"

#include <QScopeGuard>

#include <exception>
#include <functional>

namespace fennaro::terminals {

using dataset::ClientDataSet;

namespace {

QVariant valueAt(const ClientDataSet* ds, int row, const char* field)
{
    return ds->valueAt(row, ds->fieldByName(QLatin1String(field)).index());
}

QString htListsKeptText(const char* key, const char* def)
{
    return getTranslation(QStringLiteral("frmHtLists"), QLatin1String(key), QString::fromUtf8(def));
}

// The spec names the server method, the dataset and the translated kept-line text; registration
// and sending both build it through these functions, so they agree.
KeptCallSpec htListsMoveInCall()
{
    return {QStringLiteral("rdmMidasServer"), QStringLiteral("addForsToTerminal"), QStringLiteral("cdTerminalMoveIn"),
            htListsKeptText("string.keptFlytTilTerminal", "Flyttet til håndterminal")};
}

KeptCallSpec htListsMoveOutCall()
{
    return {QStringLiteral("rdmMidasServer"), QStringLiteral("deleteForsFromTerminal"),
            QStringLiteral("cdTerminalMoveOut"),
            htListsKeptText("string.keptFjernFraTerminal", "Fjernet fra håndterminal")};
}

// A trial of a list as the window shows it, by its plan number and serial (010042601-001): the kept line
// names it so whichever year the window shows.
QString htListsTrialWords(ClientDataSet* ds, const char* keyField, qint64 id)
{
    // Falls back to the bare id when the list is closed or lacks one of the three fields, and also
    // when no row carries the id, e.g. id 42 not in the list gives "42".
    if (!ds || !ds->active() || !ds->findField(QLatin1String(keyField)) || !ds->findField(QStringLiteral("PLANNR")) ||
        !ds->findField(QStringLiteral("LBNR")))
        return QString::number(id);
    const int key = ds->fieldByName(QLatin1String(keyField)).index();
    const int plan = ds->fieldByName(QStringLiteral("PLANNR")).index();
    const int serial = ds->fieldByName(QStringLiteral("LBNR")).index();
    // A linear scan of the rows for each trial moved.
    for (int r = 0; r < ds->recordCount(); ++r)
        if (ds->valueAt(r, key).toLongLong() == id)
            return ds->valueAt(r, plan).toString().trimmed() + u'-' + ds->valueAt(r, serial).toString().trimmed();
    return QString::number(id);
}

// Sends each trial's move as its own kept call. A refusal does not stop the others; once the connection
// is lost, the moves not yet answered are kept too (each call then fails at once) and the loss is thrown
// on when all are kept.
QStringList htListsSendMoves(TdtmMain& dm, const KeptCallSpec& spec, const QList<QPair<qint64, qint64>>& moves,
                             const std::function<QString(qint64)>& trialWords, const QString& terminalWords)
{
    remote::SharedConnection* con = dm.shConTovelund();
    // Opened inside the call, so a connection already lost keeps the move too.
    const KeptCallInvoke call = [con](const QString& method, QVariantList& args) {
        con->open();
        return con->invoke(method, args);
    };
    QStringList refused;
    std::exception_ptr lost;
    // The kardex id is both the first call argument and the kept call's key. If trials 5 and 7 are
    // moved and 5 is refused, 5's message goes into refused and 7 is still sent.
    for (const auto& [kardexId, terminalId] : moves) {
        try {
            sendKeptCall(call, spec, {kardexId, terminalId}, kardexId,
                         trialWords(kardexId) + QStringLiteral(", ") + terminalWords);
        } catch (const remote::SocketError&) {
            // Only the first socket error is kept; the loop goes on so every later move still
            // reaches sendKeptCall.
            if (!lost) lost = std::current_exception();
        } catch (const remote::RemoteError& e) {
            refused << e.message();
        }
    }
    // When rethrown, the refusals gathered so far are not returned and the caller's refresh after
    // the move does not run.
    if (lost) std::rethrow_exception(lost);
    return refused;
}

} // namespace

void registerTerminalKeptCalls()
{
    registerKeptCall(htListsMoveInCall());
    registerKeptCall(htListsMoveOutCall());
}

THtLists::THtLists(TdtmMain& dm) : m_dm(dm) {}

ClientDataSet* THtLists::inTerminal() const
{
    return m_dm.cdForsoegTilTerminal();
}

ClientDataSet* THtLists::notInTerminal() const
{
    return m_dm.cdForsoegMuligeTilTerminal();
}

QList<TID> THtLists::terminalTabs()
{
    ClientDataSet* t = m_dm.cdTerminaler();
    // Closing before opening forces a fresh read; the guard closes the table again on return or
    // throw.
    t->close();
    t->open();
    const auto closer = qScopeGuard([t] { t->close(); });
    QList<TID> tabs;
    for (t->first(); !t->eof(); t->next()) {
        TID tab;
        tab.id = t->fieldByName(QStringLiteral("id")).asLargeInt();
        tab.caption = t->fieldByName(QStringLiteral("nr")).asString() + QStringLiteral(": ") +
                      t->fieldByName(QStringLiteral("navn")).asString();
        tabs.append(tab);
    }
    return tabs;
}

bool THtLists::hasGroups()
{
    ClientDataSet* g = m_dm.cdFsGrupper();
    if (!g->active()) g->open();
    return !g->isEmpty();
}

QList<TID> THtLists::groupingTabs(THtGrouping grouping, const QString& registerHostAar, const QString& noneCaption)
{
    QList<TID> tabs;
    // The None tab list is empty; ByGroup tabs carry a group id and end with id -1, while
    // responsible tabs carry the address number in strId and end with an empty strId.
    if (grouping == THtGrouping::None) return tabs;
    if (grouping == THtGrouping::ByGroup) {
        ClientDataSet* g = m_dm.cdFsGrupper();
        if (!g->active()) g->open();
        for (g->first(); !g->eof(); g->next())
            tabs.append({g->fieldByName(QStringLiteral("id")).asLargeInt(), QString(),
                         g->fieldByName(QStringLiteral("NAVN")).asString()});
        tabs.append({-1, QString(), noneCaption});
        return tabs;
    }
    ClientDataSet* a = m_dm.cdAdrNumre();
    if (!a->active()) a->open();
    // Opened once before the loop of server calls.
    m_dm.shConTovelund()->open();
    for (a->first(); !a->eof(); a->next()) {
        const QString konsnr = a->fieldByName(QStringLiteral("KONSNR")).asString();
        // The count is of the register's host year, whatever year the window shows.
        const int n = m_dm.shConTovelund()
                          ->call(QStringLiteral("getAntalForsoegAdrsnr"), {konsnr, registerHostAar, QVariant()})
                          .toInt();
        // Persons with no trials in that year get no tab.
        if (n > 0) tabs.append({0, konsnr, a->fieldByName(QStringLiteral("KONSNAVN")).asString()});
    }
    tabs.append({0, QString(), noneCaption});
    return tabs;
}

void THtLists::closeLists()
{
    inTerminal()->close();
    notInTerminal()->close();
}

void THtLists::fill(qint64 terminalId, const QString& hostaar, THtGrouping grouping, const TID& tab,
                    const QString& forsorder)
{
    // Closed first, so a terminalId of 0 or less leaves both lists closed.
    closeLists();
    if (terminalId <= 0) return;
    ClientDataSet* in = inTerminal();
    ClientDataSet* out = notInTerminal();
    const int tvknr = m_dm.tvknr();
    const QString language = dtmCommon ? dtmCommon->languageId() : QString();
    in->paramByName(QStringLiteral("pTerminal_id")).setValue(terminalId);
    in->paramByName(QStringLiteral("pHostAar")).setValue(hostaar);
    in->paramByName(QStringLiteral("pTvknr")).setValue(tvknr);
    in->paramByName(QStringLiteral("pLanguageId")).setValue(language);
    out->paramByName(QStringLiteral("pTerminal_id")).setValue(terminalId);
    out->paramByName(QStringLiteral("pTerminal_id_2")).setValue(terminalId);
    out->paramByName(QStringLiteral("pHostAar")).setValue(hostaar);
    out->paramByName(QStringLiteral("pTvkNr")).setValue(tvknr);
    out->paramByName(QStringLiteral("pLanguageId")).setValue(language);

    // The grouping tab filters the free trials (by key, so no value becomes filter text).
    out->setFilterPredicate({});
    out->setFiltered(false);
    if (grouping == THtGrouping::ByGroup) {
        const qint64 group = tab.id;
        out->setFilterPredicate([group](const dataset::FilterRow& r) {
            const QVariant v = r.value(QStringLiteral("forsoegsgruppe_id"));
            // Group -1 selects trials with no group; any other id must match exactly.
            return group < 0 ? v.isNull() : (!v.isNull() && v.toLongLong() == group);
        });
        out->setFiltered(true);
    } else if (grouping == THtGrouping::ByResponsible) {
        const QString person = tab.strId;
        out->setFilterPredicate([person](const dataset::FilterRow& r) {
            const QVariant v = r.value(QStringLiteral("adrsnr"));
            // An empty strId selects rows whose adrsnr is null or blank; otherwise the stored
            // value must equal the address number exactly, untrimmed.
            return person.isEmpty() ? (v.isNull() || v.toString().trimmed().isEmpty())
                                    : (!v.isNull() && v.toString() == person);
        });
        out->setFiltered(true);
    }
    m_dm.shConTovelund()->open();
    // Each list is opened with its parameters set above, then sorted.
    for (ClientDataSet* ds : {in, out}) {
        ds->open();
        // Sorted as the register sorts its trials ("Hostaar;" and its order), by the fields the list has.
        QStringList order;
        // With forsorder "PLANNR;LBNR" the candidate order is "Hostaar;PLANNR;LBNR"; a field a
        // list lacks is dropped, so the two lists may sort by different field sets.
        for (const QString& f : (QStringLiteral("Hostaar;") + forsorder).split(u';', Qt::SkipEmptyParts))
            if (ds->findField(f.trimmed())) order.append(f.trimmed());
        ds->setIndexFieldNames(order.join(u';'));
    }
}

void THtLists::refresh()
{
    for (ClientDataSet* ds : {inTerminal(), notInTerminal()})
        if (ds->active()) ds->refresh();
}

QStringList THtLists::moveIn(const QList<qint64>& kardexIds, qint64 terminalId, const QString& terminalWords)
{
    QList<QPair<qint64, qint64>> moves;
    // Every trial is paired with the same terminal.
    for (qint64 id : kardexIds)
        moves.append({id, terminalId});
    const QStringList refused = htListsSendMoves(
        m_dm, htListsMoveInCall(), moves, [this](qint64 id) { return htListsTrialWords(notInTerminal(), "id", id); },
        terminalWords);
    refresh();
    return refused;
}

QStringList THtLists::moveOut(const QList<QPair<qint64, qint64>>& kardexAndTerminal, const QString& terminalWords)
{
    const QStringList refused = htListsSendMoves(
        m_dm, htListsMoveOutCall(), kardexAndTerminal,
        [this](qint64 id) { return htListsTrialWords(inTerminal(), "kardex_id", id); }, terminalWords);
    refresh();
    return refused;
}

qint64 THtLists::notInTerminalId(int row) const
{
    // The row is that of the list's filtered, sorted view.
    return valueAt(notInTerminal(), row, "id").toLongLong();
}

QPair<qint64, qint64> THtLists::inTerminalKey(int row) const
{
    return {valueAt(inTerminal(), row, "kardex_id").toLongLong(),
            valueAt(inTerminal(), row, "terminal_id").toLongLong()};
}

QList<qint64> THtLists::allNotInTerminal() const
{
    QList<qint64> ids;
    const ClientDataSet* ds = notInTerminal();
    // A closed list yields no ids rather than failing.
    if (!ds->active()) return ids;
    for (int r = 0; r < ds->recordCount(); ++r)
        ids.append(notInTerminalId(r));
    return ids;
}

QList<QPair<qint64, qint64>> THtLists::allInTerminal() const
{
    QList<QPair<qint64, qint64>> keys;
    const ClientDataSet* ds = inTerminal();
    if (!ds->active()) return keys;
    for (int r = 0; r < ds->recordCount(); ++r)
        keys.append(inTerminalKey(r));
    return keys;
}

bool THtLists::terminalExists(int nr, qint64 ownId)
{
    m_dm.shConTovelund()->open();
    return m_dm.shConTovelund()
               ->call(QStringLiteral("terminalExists"),
                      {m_dm.tvknr(), nr, QVariant(), ownId > 0 ? QVariant(ownId) : QVariant()})
               .toInt() != 0;
}

int THtLists::terminalNr(qint64 terminalId)
{
    ClientDataSet* t = m_dm.cdTerminaler();
    // The table is only refreshed when open with no pending changes, so unsaved edits there are
    // not lost; a closed table is opened for the lookup and closed again.
    const bool wasActive = t->active();
    // As the server has it now: another person may have deleted the terminal.
    if (!wasActive)
        t->open();
    else if (t->changeCount() == 0)
        t->refresh();
    const QVariant nr = t->lookup(QStringLiteral("id"), terminalId, QStringLiteral("nr"));
    if (!wasActive) t->close();
    // A terminal no longer in the table gives a null lookup and so 0.
    return nr.isNull() ? 0 : nr.toInt();
}

} // namespace fennaro::terminals
