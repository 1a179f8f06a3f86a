#pragma once
// A small HTTP server on loopback that serves fixed pages and counts requests,
// and a bounded wait that keeps the event loop running (its bound scaled for
// the machine, Patience.h).

#include "Patience.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>

namespace fennaro::testing {

inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    return patientWait(done, timeoutMs);
}

// Lets the event loop run for a while (to show that something does NOT happen).
inline void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        restForEvents();
}

class PageServer : public QObject {
public:
    QHash<QString, QByteArray> pages; // path -> HTML
    QHash<QString, int> requests;

    PageServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port ? m_port : m_server.serverPort()).arg(path);
    }
    // The server goes away (its port stays the address), and comes back on the same port.
    void stop()
    {
        m_port = m_server.serverPort();
        m_server.close();
    }
    bool comeBack() { return m_server.listen(QHostAddress::LocalHost, m_port); }

private:
    quint16 m_port = 0;
    void serve(QTcpSocket* s)
    {
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n")) return;
        const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
        buf.clear();
        QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QStringLiteral("/");
        path = path.section(QLatin1Char('?'), 0, 0);
        ++requests[path];
        const bool found = pages.contains(path);
        const QByteArray body = found ? pages[path] : QByteArray("<html><body>not found</body></html>");
        QByteArray reply = QByteArray("HTTP/1.1 ") + (found ? "200 OK" : "404 Not Found") +
                           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nContent-Length: " +
                           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        s->write(reply);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace fennaro::testing
