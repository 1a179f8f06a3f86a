/*
 * Plays a second client on the server over its own RawFrameClient. remove, change and insert each
 * first read the provider through read, which opens it with the given parameters and returns its
 * packet. Each then builds a one-row delta whose field list copies the packet's field order, and
 * hands it to send as an apply request with the same bound parameters. The write methods return an
 * empty string on success and an error text otherwise. call, callBack and execute also keep the
 * server's text in m_lastError.
 */
#include "SecondSession.h"

#include "Provider.h"

#include <QCborArray>

namespace fennaro::testing {

bool SecondSession::signIn(quint16 port, const QString& user)
{
    // Login is tried only after the connection succeeds; the reply's result must be the string
    // true.
    return m_client.connectTo(port) &&
           m_client.login(user, QStringLiteral("demo")).value(QStringLiteral("result")).toString() ==
               QStringLiteral("true");
}

QString SecondSession::remove(const QString& module, const QString& provider,
                              const QList<QPair<QString, QVariant>>& params, const QString& keyField,
                              const QVariant& key, const QString& command)
{
    remote::DataPacket p;
    QCborArray bound;
    if (QString e = read(module, provider, params, p, bound, command); !e.isEmpty()) return e;
    qsizetype k = -1;
    remote::Delta d;
    for (qsizetype i = 0; i < p.fields.size(); ++i) {
        d.fields.append(p.fields.at(i).name);
        // Field names match without case: keyField id finds a field ID.
        if (p.fields.at(i).name.compare(keyField, Qt::CaseInsensitive) == 0) k = i;
    }
    if (k < 0) return QStringLiteral("no field %1").arg(keyField);
    for (const QVariantList& row : p.rows) {
        // Keys compare as text, so key 42 given as an int matches a row holding 42 or "42".
        if (row.at(k).toString() != key.toString()) continue;
        remote::DeltaRow r;
        r.kind = remote::DeltaKind::Delete;
        // Only the first matching row is deleted; its read values go as both old and new, with
        // nothing marked changed.
        r.row = 1;
        r.oldValues = row;
        r.newValues = row;
        r.changed = QList<bool>(row.size(), false);
        d.rows.append(r);
        return send(module, provider, bound, d, command);
    }
    return QStringLiteral("no row with %1 = %2").arg(keyField, key.toString());
}

QString SecondSession::change(const QString& module, const QString& provider,
                              const QList<QPair<QString, QVariant>>& params, const QString& keyField,
                              const QVariant& key, const QString& field, const QVariant& value, const QString& command)
{
    remote::DataPacket p;
    QCborArray bound;
    if (QString e = read(module, provider, params, p, bound, command); !e.isEmpty()) return e;
    qsizetype k = -1, f = -1;
    remote::Delta d;
    for (qsizetype i = 0; i < p.fields.size(); ++i) {
        d.fields.append(p.fields.at(i).name);
        if (p.fields.at(i).name.compare(keyField, Qt::CaseInsensitive) == 0) k = i;
        if (p.fields.at(i).name.compare(field, Qt::CaseInsensitive) == 0) f = i;
    }
    if (k < 0 || f < 0) return QStringLiteral("no field %1 or %2").arg(keyField, field);
    for (const QVariantList& row : p.rows) {
        if (row.at(k).toString() != key.toString()) continue;
        remote::DeltaRow r;
        r.kind = remote::DeltaKind::Modify;
        r.row = 1;
        r.oldValues = row;
        r.newValues = row;
        r.newValues[f] = value;
        r.changed = QList<bool>(row.size(), false);
        // For fields ID, Name, Qty and field qty, f is 2: only the third value is replaced, and
        // changed is false, false, true.
        r.changed[f] = true;
        d.rows.append(r);
        return send(module, provider, bound, d, command);
    }
    return QStringLiteral("no row with %1 = %2").arg(keyField, key.toString());
}

QString SecondSession::read(const QString& module, const QString& provider,
                            const QList<QPair<QString, QVariant>>& params, remote::DataPacket& packet,
                            QCborArray& bound, const QString& command)
{
    for (const auto& [name, v] : params)
        bound.append(RawFrameClient::param(
            name, v, v.typeId() == QMetaType::QString ? QStringLiteral("string") : QStringLiteral("int")));
    const QCborMap read = m_client.open(provider, command, bound, -1, module);
    if (!RawFrameClient::ok(read)) return RawFrameClient::errorMessage(read);
    packet = remote::dataPacketFromCbor(read.value(QStringLiteral("packet")).toMap());
    return QString();
}

QString SecondSession::send(const QString& module, const QString& provider, const QCborArray& bound,
                            const remote::Delta& d, const QString& command)
{
    QCborMap m;
    m.insert(QStringLiteral("op"), QStringLiteral("apply"));
    m.insert(QStringLiteral("module"), module);
    m.insert(QStringLiteral("provider"), provider);
    m.insert(QStringLiteral("command"), command);
    m.insert(QStringLiteral("params"), bound);
    m.insert(QStringLiteral("delta"), remote::toCbor(d));
    m.insert(QStringLiteral("maxErrors"), 0);
    const QCborMap reply = m_client.request(m);
    if (!RawFrameClient::ok(reply)) return RawFrameClient::errorMessage(reply);
    const remote::ApplyResult result = remote::applyResultFromCbor(reply);
    // A request refused outright gives its error message. An accepted one gives the first row
    // error when the server counted any, else an empty string.
    return result.errorCount > 0 && !result.errors.isEmpty() ? result.errors.first().message : QString();
}

QString SecondSession::insert(const QString& module, const QString& provider,
                              const QList<QPair<QString, QVariant>>& params,
                              const QList<QPair<QString, QVariant>>& values)
{
    remote::DataPacket p;
    QCborArray bound;
    if (QString e = read(module, provider, params, p, bound); !e.isEmpty()) return e;
    remote::Delta d;
    remote::DeltaRow r;
    r.kind = remote::DeltaKind::Insert;
    r.row = -1;
    for (const remote::FieldDesc& fd : p.fields) {
        d.fields.append(fd.name);
        QVariant v;
        for (const auto& [name, value] : values)
            if (name.compare(fd.name, Qt::CaseInsensitive) == 0) v = value;
        r.newValues.append(v);
    }
    d.rows.append(r);
    return send(module, provider, bound, d);
}

QVariant SecondSession::call(const QString& module, const QString& method, const QVariantList& args)
{
    const QCborMap reply = m_client.invoke(method, args, QStringLiteral("call"), module);
    // Cleared on success, so lastError speaks only of the latest call.
    m_lastError = RawFrameClient::ok(reply) ? QString() : RawFrameClient::errorMessage(reply);
    if (!RawFrameClient::ok(reply)) return QVariant();
    return reply.value(QStringLiteral("result")).toVariant();
}

bool SecondSession::callBack(const QString& module, const QString& method, QVariantList& args)
{
    const QCborMap reply = m_client.invoke(method, args, QStringLiteral("call"), module);
    m_lastError = RawFrameClient::ok(reply) ? QString() : RawFrameClient::errorMessage(reply);
    if (!RawFrameClient::ok(reply)) return false;
    const QCborArray back = reply.value(QStringLiteral("args")).toArray();
    // Only as many values as both lists hold are copied back; extra ones on either side are left
    // as they were or dropped.
    for (qsizetype i = 0; i < back.size() && i < args.size(); ++i)
        args[i] = back.at(i).toVariant();
    return true;
}

QString SecondSession::execute(const QString& commandText)
{
    QCborMap m;
    m.insert(QStringLiteral("op"), QStringLiteral("execute"));
    m.insert(QStringLiteral("module"), QString());
    // The procedure text goes as the command of the prvTmpProc provider, with no module and no
    // parameters.
    m.insert(QStringLiteral("provider"), QStringLiteral("prvTmpProc"));
    m.insert(QStringLiteral("command"), commandText);
    m.insert(QStringLiteral("params"), QCborArray());
    const QCborMap reply = m_client.request(m);
    m_lastError = RawFrameClient::ok(reply) ? QString() : RawFrameClient::errorMessage(reply);
    return m_lastError;
}

} // namespace fennaro::testing
