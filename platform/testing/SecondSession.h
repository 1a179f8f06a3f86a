#pragma once
// A second person at work on the same server: a session of its own that reads a provider's
// rows and saves a change to one of them, as another program would, so a test's window
// meets that change when it saves its own.

#include "Provider.h"
#include "RawFrameClient.h"

#include <QCborArray>

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace fennaro::testing {

class SecondSession {
public:
    // Connected and signed in as user (password "demo").
    bool signIn(quint16 port, const QString& user);
    // The row of provider (opened with params) whose keyField holds key, its field set to value
    // and saved. Empty when saved; else what the server answered. command: the provider's query
    // text, for a provider that reads by one.
    QString change(const QString& module, const QString& provider, const QList<QPair<QString, QVariant>>& params,
                   const QString& keyField, const QVariant& key, const QString& field, const QVariant& value,
                   const QString& command = QString());

    // A new row of provider with the fields given (the others null; a negative temporary key where the
    // provider has one), saved. Empty when saved; else what the server answered.
    QString insert(const QString& module, const QString& provider, const QList<QPair<QString, QVariant>>& params,
                   const QList<QPair<QString, QVariant>>& values);
    // The row of provider whose keyField holds key deleted, as another program deletes a row it read.
    // Empty when deleted; else what the server answered.
    QString remove(const QString& module, const QString& provider, const QList<QPair<QString, QVariant>>& params,
                   const QString& keyField, const QVariant& key, const QString& command = QString());

    // A server method of module called as the program calls it; its result (invalid when refused).
    QVariant call(const QString& module, const QString& method, const QVariantList& args);
    // The same, with the arguments the method sends back (by reference) in args; false when refused.
    bool callBack(const QString& module, const QString& method, QVariantList& args);
    // A stored procedure run as the program runs one (the common server's procedure provider).
    // Empty when done; else what the server answered.
    QString execute(const QString& commandText);

    // What the server answered to the last call or procedure it refused.
    QString lastError() const { return m_lastError; }

private:
    // The provider read with params; its rows' shape for a delta.
    QString read(const QString& module, const QString& provider, const QList<QPair<QString, QVariant>>& params,
                 remote::DataPacket& packet, QCborArray& bound, const QString& command = QString());
    QString send(const QString& module, const QString& provider, const QCborArray& bound, const remote::Delta& d,
                 const QString& command = QString());
    RawFrameClient m_client;
    QString m_lastError;
};

} // namespace fennaro::testing
