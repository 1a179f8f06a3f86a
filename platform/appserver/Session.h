#pragma once
// One client connection: reads frames, answers each request in order, keeps
// the login identity and the open cursors of this connection.

#include "Registry.h"
#include "RequestReader.h"

#include <QCborMap>
#include <QMap>
#include <QObject>
#include <QTcpSocket>

namespace fennaro::appserver {

class AppServer;

class Session : public QObject {
    Q_OBJECT
public:
    Session(AppServer& server, QTcpSocket* socket);
    ~Session() override;

    SessionInfo& info() { return m_info; }
    // Closes the connection once everything written has gone out.
    void drop();

private:
    struct Cursor {
        QList<FieldDesc> fields;
        QList<QVariantList> rows;
        qsizetype next = 0;
    };

    // A reply map, and a data packet already in CBOR where there is one.
    struct Reply {
        QCborMap map;
        QByteArray packet;
    };

    void onReadyRead();
    QByteArray handle(const Request& request); // the whole reply frame
    Reply dispatch(const QString& op, const QString& module, const Request& request);
    Reply packetReply(ResultSet rs, qint64 packetRecords, const QList<remote::ParamValue>& outParams);
    Reply fetch(qint64 cursor, qint64 packetRecords);
    void keepCursor(qint64 id, Cursor cursor);
    static constexpr qsizetype kMaxCursors = 32;
    QCborMap invoke(const QString& module, const QCborMap& request);
    void send(const QByteArray& frame);
    void protocolFailure(const QString& message);

    AppServer& m_server;
    QTcpSocket* m_socket;
    RequestReader m_reader;
    SessionInfo m_info;
    QMap<qint64, Cursor> m_cursors; // by id: the oldest first
    qint64 m_nextCursor = 1;
    bool m_dropAfterReply = false;
    bool m_closed = false;
};

} // namespace fennaro::appserver
