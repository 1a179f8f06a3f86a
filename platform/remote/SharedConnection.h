#pragma once
// A child connection to one of the server's remote data modules
// ("rdmMidasServer", "rdmMidasNormer", "rdmMidasTrialPlan") over the parent
// socket connection. It owns no socket: its calls travel on the parent's, so
// they share its session, its keep-alive and its failure.

#include "Provider.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace fennaro::remote {

class SocketConnection;

class SharedConnection : public QObject, public IAppServer {
    Q_OBJECT
public:
    explicit SharedConnection(QObject* parent = nullptr);
    SharedConnection(SocketConnection* parentConnection, const QString& childName, QObject* parent = nullptr);

    SocketConnection* parentConnection() const { return m_parent; }
    void setParentConnection(SocketConnection* c) { m_parent = c; }
    QString childName() const { return m_childName; }
    void setChildName(const QString& name) { m_childName = name; }

    // Runs after open() found the parent connected; the owner passes the login
    // values its remote module needs here.
    std::function<void()> afterConnect;

    // Runs when close() lets the child go; the owner closes its datasets here.
    std::function<void()> beforeDisconnect;

    // Connects the parent when needed, then AfterConnect.
    void open();
    // Lets the child go (beforeDisconnect first); the parent connection stays.
    void close();
    // This child's own state: opened (its AfterConnect done) on the parent's current connection
    // and not closed since. The parent being connected is not enough: the owner's connect step
    // (login values, the connection log) runs once for each child connection.
    bool connected() const;

    DataPacket open(const QString& provider, const QString& commandText, const QList<ParamValue>& params,
                    int packetRecords) override;
    DataPacket fetch(qint64 cursor, int packetRecords) override;
    void closeCursor(qint64 cursor) override;
    QList<ParamValue> execute(const QString& provider, const QString& commandText, const QList<ParamValue>& params,
                              int* rowsAffected = nullptr) override;
    ApplyResult apply(const QString& provider, const QString& commandText, const QList<ParamValue>& params,
                      const Delta& delta, int maxErrors) override;
    QVariant invoke(const QString& method, QVariantList& args) override;
    QVariant getProperty(const QString& name) override;
    void setProperty(const QString& name, const QVariant& value) override;

    QVariant call(const QString& method, QVariantList args = {});

private:
    SocketConnection& parent();

    QPointer<SocketConnection> m_parent;
    QString m_childName;
    qint64 m_openedOn = 0; // the parent's connection this child was opened on; 0: not open
};

} // namespace fennaro::remote
