#pragma once
// One client connection: reads frames, answers each request in order, keeps
// the login identity and the open cursors of this connection.

#include "Registry.h"
#include "RequestReader.h"

#include <QCborMap>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <optional>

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

    // Reads and answers what the connection sent, as far as it may go on: not
    // while its unread answers are over the bound, nor before a slowed login's turn.
    void pump();
    bool answerPending(); // false: the connection must wait (or is closed)
    bool outputFull() const;
    void updateFrameTimer();
    void setLoggedIn(bool loggedIn);
    // The user name of a Login request (nullopt for any other request).
    static std::optional<QString> loginName(const Request& request);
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
    std::optional<Request> m_pending; // read, not yet answered (its turn has not come)
    QTimer m_frameTimer;              // a frame begun must complete in time
    QTimer m_loginTimer;              // a connection must log in in time
    QTimer m_resumeTimer;             // a slowed login's turn
    int m_loginFailures = 0;          // of this connection, since its last login
    qint64 m_lastLoginFailureMs = 0;
    bool m_wasLoggedIn = false;
    static QElapsedTimer& clock();
};

} // namespace fennaro::appserver
