/*
 * Runs a loopback server for the connection tests on a thread of its own, speaking the framed CBOR
 * protocol through FrameReader and encodeFrame, and optionally TLS. The constructor starts the
 * thread and blocks until the listening port is known. The destructor sets the stop flag and
 * joins; every blocking wait polls in 20 ms steps so the flag is seen quickly. Each request frame
 * is recorded under the mutex and then handed to the handler, whose Answer says whether to reply,
 * send raw bytes, stay silent or drop the connection. Connections are served one at a time, each
 * until it closes or the server stops.
 */
#pragma once
// A tiny frame server on 127.0.0.1 for the connection's unit tests. It runs on
// its own thread with blocking socket calls, because the client under test
// blocks the test's thread while it waits for a reply.

#include "Wire.h"

#include <QCborMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace fennaro::remote::testing {

class FrameServer {
public:
    // What the server does with one request.
    struct Answer {
        // Reply sends reply as a frame; Close aborts the socket and ends that connection; Silence
        // sends nothing; Raw writes raw with no framing.
        enum class Action { Reply, Close, Silence, Raw } action = Action::Reply;
        QCborMap reply; // without id: the server adds the request's id unless reply holds one
        QByteArray raw; // Action::Raw: sent as it stands
        // Sleep in milliseconds before the action is carried out, whichever action it is.
        int delayMs = 0;
    };
    using Handler = std::function<Answer(const QCborMap& request)>;

    // With a certificate and key the server speaks TLS.
    explicit FrameServer(Handler handler, QSslCertificate certificate = QSslCertificate(), QSslKey key = QSslKey())
        : m_handler(std::move(handler)), m_certificate(std::move(certificate)), m_key(std::move(key))
    {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = std::thread([this, p = std::move(port)]() mutable { run(p); });
        // Blocks until run has bound the listener, so port() is valid as soon as the constructor
        // returns.
        m_port = ready.get();
    }
    ~FrameServer()
    {
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    QList<QCborMap> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // Builds a Reply answer whose map is extra with ok set to true.
    static Answer ok(QCborMap extra = {})
    {
        extra.insert(QStringLiteral("ok"), true);
        return {Answer::Action::Reply, extra, {}, 0};
    }
    // Builds a Reply answer with ok false and an error map holding kind, message and code.
    static Answer error(const QString& kind, const QString& message, int code = 0)
    {
        QCborMap e;
        e.insert(QStringLiteral("kind"), kind);
        e.insert(QStringLiteral("message"), message);
        e.insert(QStringLiteral("code"), code);
        QCborMap m;
        m.insert(QStringLiteral("ok"), false);
        m.insert(QStringLiteral("error"), e);
        return {Answer::Action::Reply, m, {}, 0};
    }

private:
    // Hands out the socket descriptor, so a TLS socket can take it over.
    class Listener : public QTcpServer {
    public:
        qintptr pending = -1;

    protected:
        // Keeps the raw descriptor instead of letting QTcpServer wrap it, so run can hand it to
        // either a QTcpSocket or a QSslSocket.
        void incomingConnection(qintptr descriptor) override { pending = descriptor; }
    };

    void run(std::promise<quint16>& port)
    {
        Listener server;
        // Port 0 lets the system choose a free port, which then reaches the constructor through
        // the promise.
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        while (!m_stop) {
            // Reset before each wait so a descriptor from an earlier connection is never served
            // twice.
            server.pending = -1;
            if (!server.waitForNewConnection(20) || server.pending < 0) continue;
            if (m_certificate.isNull()) {
                QTcpSocket socket;
                socket.setSocketDescriptor(server.pending);
                serve(socket);
            } else {
                QSslSocket socket;
                socket.setSocketDescriptor(server.pending);
                socket.setLocalCertificate(m_certificate);
                socket.setPrivateKey(m_key);
                socket.startServerEncryption();
                // If the TLS handshake does not finish within 5 s, the socket is dropped at the
                // end of this block and the loop waits for the next connection.
                if (socket.waitForEncrypted(5000)) serve(socket);
            }
        }
    }

    void serve(QTcpSocket& socket)
    {
        FrameReader reader;
        while (!m_stop && socket.state() == QAbstractSocket::ConnectedState) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(20)) continue;
            // One read may hold several frames or part of one; the reader buffers the bytes and
            // the inner loop takes every whole frame, stopping at the first result that is not a
            // frame.
            reader.append(socket.readAll());
            QCborMap request;
            QString error;
            while (reader.next(&request, &error) == FrameReader::Result::Frame) {
                {
                    std::lock_guard lock(m_mutex);
                    // The request is recorded before the handler runs, so requests() lists even
                    // those answered with Close or Silence.
                    m_requests.append(request);
                }
                Answer a = m_handler(request);
                if (a.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
                switch (a.action) {
                case Answer::Action::Close:
                    socket.abort();
                    return;
                case Answer::Action::Silence:
                    break;
                case Answer::Action::Raw:
                    socket.write(a.raw);
                    socket.waitForBytesWritten(1000);
                    break;
                case Answer::Action::Reply:
                    if (!a.reply.contains(QStringLiteral("id")))
                        a.reply.insert(QStringLiteral("id"), request.value(QStringLiteral("id")));
                    socket.write(encodeFrame(a.reply));
                    // Keeps waiting until the write buffer is empty or a wait fails, so a large
                    // reply is out before the next read.
                    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(1000)) {
                    }
                    break;
                }
            }
        }
    }

    Handler m_handler;
    QSslCertificate m_certificate;
    QSslKey m_key;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
    // Mutable so the const requests() can lock it; it guards m_requests, which the server thread
    // writes and the test thread reads.
    mutable std::mutex m_mutex;
    QList<QCborMap> m_requests;
};

} // namespace fennaro::remote::testing
