#pragma once
// Errors of the server connection, by kind. The exception processor decides on
// the kind: a socket error restarts the program, server-method and database
// errors show their message.

#include "Wire.h"

#include <QString>
#include <stdexcept>

namespace fennaro::remote {

class RemoteError : public std::runtime_error {
public:
    RemoteError(ErrorKind kind, const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_code(code)
    {
    }
    ErrorKind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    int code() const { return m_code; }

private:
    ErrorKind m_kind;
    QString m_message;
    int m_code;
};

// The connection is lost or could not be made; the program restarts.
class SocketError : public RemoteError {
public:
    explicit SocketError(const QString& message) : RemoteError(ErrorKind::Socket, message) {}
};

// A late-bound method or property of the server failed.
class ServerMethodError : public RemoteError {
public:
    explicit ServerMethodError(const QString& message, int code = 0)
        : RemoteError(ErrorKind::ServerMethod, message, code)
    {
    }
};

// A provider, statement or procedure failed on the server (also: unknown statements).
class DatabaseError : public RemoteError {
public:
    explicit DatabaseError(const QString& message, int code = 0) : RemoteError(ErrorKind::Database, message, code) {}
};

// The peer broke the protocol (bad frame, unknown operation).
class ProtocolError : public RemoteError {
public:
    explicit ProtocolError(const QString& message) : RemoteError(ErrorKind::Protocol, message) {}
};

// Throws the exception that matches an error map of a reply.
[[noreturn]] void throwRemoteError(ErrorKind kind, const QString& message, int code);

} // namespace fennaro::remote
