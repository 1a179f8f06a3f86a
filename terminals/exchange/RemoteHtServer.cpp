/*
 * Answers the exchange's questions about trials, designs, measurement parameters, norms and logs
 * from the register's remote server, through TdtmMain's shared connection. Single values and log
 * writes go through call, which names a server method and returns its QVariant. Row sets are read
 * by openOn into a fresh read-only dataset that lives only as long as the method, and each row is
 * copied field by field into the exchange's row structs. Terminal lookups instead use TdtmMain's
 * long-lived datasets, which are opened on demand.
 */
#include "HtServer.h"

#include "ClientDataSet.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"

#include <QScopeGuard>
#include <memory>

namespace fennaro::terminals {

using dataset::ClientDataSet;

namespace {

struct Open {
    std::unique_ptr<ClientDataSet> ds;
    ClientDataSet* operator->() const { return ds.get(); }
};

QString s(const ClientDataSet& d, const char* f)
{
    return d.fieldByName(QLatin1String(f)).asString();
}
int i(const ClientDataSet& d, const char* f)
{
    return d.fieldByName(QLatin1String(f)).asInteger();
}
// A null field gives an empty HtValue rather than 0, so a missing measurement stays apart from a
// zero one; oi does the same for integers with std::nullopt.
HtValue v(const ClientDataSet& d, const char* f)
{
    const auto& field = d.fieldByName(QLatin1String(f));
    return field.isNull() ? HtValue() : HtValue(field.asFloat());
}
std::optional<int> oi(const ClientDataSet& d, const char* f)
{
    const auto& field = d.fieldByName(QLatin1String(f));
    return field.isNull() ? std::optional<int>() : std::optional<int>(field.asInteger());
}

} // namespace

RemoteHtServer::RemoteHtServer(TdtmMain& dm) : m_dm(dm) {}
RemoteHtServer::~RemoteHtServer() = default;

QVariant RemoteHtServer::call(const QString& method, QVariantList args)
{
    // The connection is opened before every call, so no caller has to open it first.
    m_dm.shConTovelund()->open();
    return m_dm.shConTovelund()->call(method, std::move(args));
}

namespace {
// A read of one provider (or, with a command text, one catalogue procedure) on the register's connection.
std::unique_ptr<ClientDataSet> openOn(TdtmMain& dm, const QString& provider,
                                      const QList<QPair<QString, QVariant>>& params,
                                      const QString& commandText = QString())
{
    dm.shConTovelund()->open();
    auto ds = std::make_unique<ClientDataSet>();
    ds->setRemoteServer(dm.shConTovelund());
    ds->setProviderName(provider);
    // An empty command text leaves the provider's own command; norm07, norm08 and norm13 use the
    // text to name a catalogue procedure on the same provider.
    if (!commandText.isEmpty()) ds->setCommandText(commandText);
    for (const auto& [name, value] : params)
        ds->params().createParam(name).setValue(value);
    // The rows are only copied out, and the dataset is destroyed along with the returned pointer.
    ds->setReadOnly(true);
    ds->open();
    return ds;
}
} // namespace

int RemoteHtServer::terminalNr(qint64 terminalId)
{
    ClientDataSet* t = m_dm.cdTerminaler();
    // cdTerminaler belongs to TdtmMain and is shared, so it is opened only when needed and then
    // left open.
    if (!t->active()) t->open();
    const QVariant nr = t->lookup(QStringLiteral("id"), terminalId, QStringLiteral("nr"));
    // No terminal with that id, or a null number, gives 0.
    return nr.isNull() ? 0 : nr.toInt();
}

QDateTime RemoteHtServer::lastUpdatePc(qint64 terminalId)
{
    ClientDataSet* t = m_dm.cdTerminaler();
    if (!t->active()) t->open();
    const QVariant d = t->lookup(QStringLiteral("id"), terminalId, QStringLiteral("lastupdatepc"));
    // No terminal with that id, or a null date, gives a null QDateTime.
    return d.isNull() ? QDateTime() : d.toDateTime();
}

QList<HtTrialRow> RemoteHtServer::trialsOfTerminal(qint64 terminalId)
{
    // languageId() is empty when dtmCommon is null, and it is passed on as it is.
    auto d = openOn(m_dm, QStringLiteral("prvForsoegTilTerminalAlleAar"),
                    {{QStringLiteral("pTerminal_id"), terminalId}, {QStringLiteral("pLanguageId"), languageId()}});
    QList<HtTrialRow> out;
    for (d->first(); !d->eof(); d->next()) {
        HtTrialRow r;
        r.kardexId = i(*d, "kardex_id");
        r.hostaar = s(*d, "hostaar");
        r.plannr = s(*d, "plannr");
        r.lbnr = s(*d, "lbnr");
        r.titel = s(*d, "Titel");
        r.skala = s(*d, "skala");
        r.navn = s(*d, "Navn");
        r.adr1 = s(*d, "Adr1");
        r.adr2 = s(*d, "Adr2");
        r.postnr = s(*d, "Postnr");
        r.tlfnr = s(*d, "Tlfnr");
        out.append(r);
    }
    return out;
}

QSet<qint64> RemoteHtServer::trialsOnTerminal(qint64 terminalId)
{
    ClientDataSet* d = m_dm.cdForsoegITerminal();
    // The shared dataset is closed first so that the new terminal parameter takes effect when it
    // opens. The guard closes it again on return or on an exception while reading, so nobody else
    // finds it left open on this terminal.
    d->close();
    d->paramByName(QStringLiteral("pTerminal_id")).setValue(terminalId);
    d->open();
    auto closer = qScopeGuard([d] { d->close(); });
    QSet<qint64> out;
    // A kardex id that comes up twice is kept once.
    for (d->first(); !d->eof(); d->next())
        out.insert(i(*d, "kardex_id"));
    return out;
}

void RemoteHtServer::updateForsITerminal(qint64 terminalId, int writeLogId, const QList<qint64>& refused,
                                         const QByteArray& sentValues)
{
    // Refused kardex ids go as one comma-separated text: 12 and 57 become "12,57", and an empty
    // list becomes an empty text.
    QStringList ids;
    for (const qint64 k : refused)
        ids.append(QString::number(k));
    call(QStringLiteral("updateForsITerminal"), {terminalId, writeLogId, ids.join(u','), sentValues});
    ClientDataSet* t = m_dm.cdTerminaler();
    // The server has changed the terminal rows, so cdTerminaler is refreshed, but only when it
    // holds no unsaved changes; those would otherwise be lost.
    if (t->active() && t->changeCount() == 0) {
        // The current row's id is kept and located again after the refresh, so the cursor stays on
        // the same terminal. An empty set keeps no id and skips the locate.
        const QVariant id = t->isEmpty() ? QVariant() : t->fieldByName(QStringLiteral("id")).value();
        t->refresh();
        if (id.isValid()) t->locate(QStringLiteral("id"), id);
    }
}

int RemoteHtServer::addMasterLog()
{
    // A result that is not a number becomes 0 through toInt.
    return call(QStringLiteral("addMasterLog"), {m_dm.tvknr(), 0}).toInt();
}

void RemoteHtServer::writeDetailLog(int logId, qint64 kardexId, const QString& type, const QString& text)
{
    // The third argument is always sent as null.
    call(QStringLiteral("writeDetailLog"), {logId, kardexId, QVariant(), type, text});
}

void RemoteHtServer::writeMasterLog(int logId, const QString& type, const QString& text, int terminalNr)
{
    // The terminal number goes to the server as text.
    call(QStringLiteral("writeMasterLog"), {logId, QVariant(), type, text, QString::number(terminalNr)});
}

qint64 RemoteHtServer::kardexId(const QString& plannr, const QString& lbnr)
{
    // A result that does not convert gives 0.
    return call(QStringLiteral("getKardexId"), {plannr, lbnr, -1}).toLongLong();
}

QByteArray RemoteHtServer::updateTrial(qint64 terminalId, qint64 kardexId, const QByteArray& payload)
{
    return call(QStringLiteral("htUpdateTrial"), {terminalId, kardexId, payload}).toByteArray();
}

QDateTime RemoteHtServer::maxRettetHtSkabelon(qint64 kardexId)
{
    return call(QStringLiteral("getMaxRettetHtSkabelon"), {kardexId}).toDateTime();
}

QDateTime RemoteHtServer::maxNormHtRettet()
{
    return call(QStringLiteral("MaxNormHtRettet"), {}).toDateTime();
}

QList<HtLedRow> RemoteHtServer::ledDesign(qint64 kardexId)
{
    auto d = openOn(m_dm, QStringLiteral("prvHtLedDesign"), {{QStringLiteral("pKardexid"), kardexId}});
    QList<HtLedRow> out;
    // Each row becomes its LF1 to LF4, in that order.
    for (d->first(); !d->eof(); d->next())
        out.append({i(*d, "LF1"), i(*d, "LF2"), i(*d, "LF3"), i(*d, "LF4")});
    return out;
}

QList<HtDesignRow> RemoteHtServer::design(qint64 kardexId)
{
    auto d = openOn(m_dm, QStringLiteral("prvHtDesign"), {{QStringLiteral("pKardexid"), kardexId}});
    QList<HtDesignRow> out;
    for (d->first(); !d->eof(); d->next())
        out.append({i(*d, "INTNR"), i(*d, "RK"), i(*d, "PARCNR"), i(*d, "DELBLOK"), i(*d, "GENT"), s(*d, "PARCTYPE"),
                    i(*d, "LF1"), i(*d, "LF2"), i(*d, "LF3"), i(*d, "LF4")});
    return out;
}

QList<HtMaaltidRow> RemoteHtServer::maaltider(qint64 kardexId)
{
    auto d = openOn(m_dm, QStringLiteral("prvHtMaaltid"), {{QStringLiteral("pKardexid"), kardexId}});
    QList<HtMaaltidRow> out;
    // The description comes from TdtmMain for the dataset's current row, trimmed of surrounding
    // spaces.
    for (d->first(); !d->eof(); d->next())
        out.append({d->fieldByName(QStringLiteral("id")).asLargeInt(), s(*d, "MAALTID"),
                    m_dm.getMaaltidBetegnelse(d.get()).trimmed()});
    return out;
}

QList<HtMaalparmRow> RemoteHtServer::maalparm(qint64 kardexId)
{
    auto d = openOn(m_dm, QStringLiteral("prvHtMaaparm"), {{QStringLiteral("pKardexid"), kardexId}});
    QList<HtMaalparmRow> out;
    for (d->first(); !d->eof(); d->next()) {
        HtMaalparmRow r;
        r.id = d->fieldByName(QStringLiteral("id")).asLargeInt();
        r.maaltid = s(*d, "maaltid");
        r.niveau = s(*d, "niveau");
        r.maalOpr = s(*d, "maal_opr");
        r.lsnnr = s(*d, "lsnnr");
        r.stadium = s(*d, "stadium");
        r.mpOk = s(*d, "mp_ok");
        r.suptxt = s(*d, "suptxt");
        r.udfoert = s(*d, "udfoert");
        const auto& dato = d->fieldByName(QStringLiteral("dato"));
        // A null date leaves r.dato at its default, and only the date part of the stored date-time
        // is kept.
        if (!dato.isNull()) r.dato = dato.asDateTime().date();
        r.maalflad = v(*d, "maalflad");
        r.htStatus = i(*d, "ht_status");
        r.mpStatus = i(*d, "mp_status");
        out.append(r);
    }
    return out;
}

HtValue RemoteHtServer::forsValue(qint64 parmId)
{
    auto d = openOn(m_dm, QStringLiteral("prvForsmaal"), {{QStringLiteral("pMaalparm_ID"), parmId}});
    d->first();
    // Only the first row counts. No row at all gives an empty HtValue, just as a null VAERDI does.
    return d->eof() ? HtValue() : v(*d, "VAERDI");
}

QList<HtValue> RemoteHtServer::ledValues(qint64 parmId)
{
    auto d = openOn(m_dm, QStringLiteral("prvLedmaal"), {{QStringLiteral("pMaalparm_ID"), parmId}});
    // The values carry no key, so their order is what places them: sorted by LF4 first, then LF3,
    // LF2 and LF1, with id breaking ties.
    d->setIndexFieldNames(QStringLiteral("LF4;LF3;LF2;LF1;id"));
    QList<HtValue> out;
    for (d->first(); !d->eof(); d->next())
        out.append(v(*d, "VAERDI"));
    return out;
}

QList<QPair<int, HtValue>> RemoteHtServer::parcValues(qint64 parmId, qint64 kardexId)
{
    auto d = openOn(m_dm, QStringLiteral("prvHtParcmaal"),
                    {{QStringLiteral("pMaalparm_id"), parmId}, {QStringLiteral("pKardexId"), kardexId}});
    QList<QPair<int, HtValue>> out;
    for (d->first(); !d->eof(); d->next())
        out.append({i(*d, "INTNR"), v(*d, "VAERDI")});
    return out;
}

QString RemoteHtServer::tilladListe(qint64 parmId)
{
    return call(QStringLiteral("getHtTilladListe"), {parmId}).toString();
}

int RemoteHtServer::ledCount(qint64 kardexId)
{
    return call(QStringLiteral("getLedCount"), {kardexId}).toInt();
}

int RemoteHtServer::designCount(qint64 kardexId)
{
    return call(QStringLiteral("getDesignCount"), {kardexId}).toInt();
}

QList<HtNorm07Row> RemoteHtServer::norm07()
{
    // Setting the procedure name as command text on prvTmpProc runs that procedure. dec, max, min
    // and stdflad may be null and then come back as std::nullopt.
    auto d = openOn(m_dm, QStringLiteral("prvTmpProc"), {}, QStringLiteral("pcvl_getHtNorm07"));
    QList<HtNorm07Row> out;
    for (d->first(); !d->eof(); d->next())
        out.append({s(*d, "lsnnr"), s(*d, "lsnnavn"), s(*d, "formater"), i(*d, "grp"), oi(*d, "dec"), oi(*d, "max"),
                    oi(*d, "min"), oi(*d, "stdflad")});
    return out;
}

QList<HtNorm08Row> RemoteHtServer::norm08()
{
    auto d = openOn(m_dm, QStringLiteral("prvTmpProc"), {}, QStringLiteral("pcvl_getHtNorm08"));
    QList<HtNorm08Row> out;
    for (d->first(); !d->eof(); d->next())
        out.append({s(*d, "lsnnr"), s(*d, "stadium"), s(*d, "lsnbet"), s(*d, "skala")});
    return out;
}

QStringList RemoteHtServer::norm13()
{
    auto d = openOn(m_dm, QStringLiteral("prvTmpProc"), {}, QStringLiteral("pcvl_getHtNorm13"));
    QStringList out;
    for (d->first(); !d->eof(); d->next())
        out.append(s(*d, "lsnbet"));
    return out;
}

QString RemoteHtServer::postBy(const QString& postnr)
{
    return m_dm.getPostBy(postnr);
}

QString RemoteHtServer::mtBetNr(const QString& lsnbet)
{
    return m_dm.getMtBetNr(lsnbet);
}

QString RemoteHtServer::languageId()
{
    // dtmCommon may be null, and the language id is then empty.
    return dtmCommon ? dtmCommon->languageId() : QString();
}

} // namespace fennaro::terminals
