#pragma once
// What passes between a client dataset and a provider on the application server:
// field descriptions, parameters, data packets, the delta of an apply and its
// result; and the interface a client dataset needs of its remote server (the
// socket connection or a child connection to a remote data module).
// The CBOR forms are the maps of docs/protocol.md.

#include <QCborMap>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace fennaro::remote {

enum class FieldType { String, Memo, Integer, LargeInt, Float, Boolean, Date, Time, DateTime, Blob };
QString fieldTypeName(FieldType type);
FieldType fieldTypeFromName(const QString& name, bool* ok = nullptr);

enum FieldFlag : int {
    FlagKey = 1,      // part of the row's key
    FlagInWhere = 2,  // compared with its original value when the row is updated or deleted
    FlagInUpdate = 4, // written by an update
    FlagReadOnly = 8,
    FlagRequired = 16,
    FlagAutoKey = 32,     // the server assigns the value of a new row
    FlagNotNegative = 64, // an amount: zero or more, never below
};

struct FieldDesc {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters, for strings
    int flags = FlagInWhere | FlagInUpdate;
};

enum class ParamDirection { In, Out, InOut, Result };

struct ParamValue {
    QString name;
    FieldType type = FieldType::String;
    ParamDirection direction = ParamDirection::In;
    QVariant value; // null-capable
};

struct DataPacket {
    QList<FieldDesc> fields;
    QList<QVariantList> rows; // values in field order
    bool eof = true;          // no more rows to fetch
    qint64 cursor = 0;        // for fetch; 0 when eof
    QList<ParamValue> outParams;
};

enum class DeltaKind { Insert, Modify, Delete };

struct DeltaRow {
    DeltaKind kind = DeltaKind::Modify;
    qint64 row = 0;         // the client's own row number, echoed in errors and keys
    QVariantList oldValues; // modify, delete
    QVariantList newValues; // insert, modify
    QList<bool> changed;    // modify: which fields changed
    // insert: the client's own mark of the new row, the same however often it is sent; the server
    // stores the row once per mark (a send whose answer was lost is sent again after a restart).
    QString token = {};
};

struct Delta {
    QStringList fields;
    QList<DeltaRow> rows;
};

struct RowError {
    qint64 row = 0;
    int code = 0; // 1: not found or changed by another user
    QString message;
    DeltaKind kind = DeltaKind::Modify;
    // A row another user changed: the stored values of the fields that no longer match what was read.
    QVariantMap current = {};
};

struct KeyAssignment {
    qint64 row = 0;
    QString field;
    QVariant value;
};

struct ApplyResult {
    int errorCount = 0;
    QList<RowError> errors;
    QList<KeyAssignment> keys;
};

// The remote server of a client dataset. Every call is synchronous; failures
// throw the RemoteError of their kind.
class IAppServer {
public:
    virtual ~IAppServer() = default;
    virtual DataPacket open(const QString& provider, const QString& commandText, const QList<ParamValue>& params,
                            int packetRecords) = 0;
    virtual DataPacket fetch(qint64 cursor, int packetRecords) = 0;
    virtual void closeCursor(qint64 cursor) = 0;
    virtual QList<ParamValue> execute(const QString& provider, const QString& commandText,
                                      const QList<ParamValue>& params, int* rowsAffected = nullptr) = 0;
    virtual ApplyResult apply(const QString& provider, const QString& commandText, const QList<ParamValue>& params,
                              const Delta& delta, int maxErrors) = 0;
    // Late-bound method call; arguments passed by reference come back changed in args.
    virtual QVariant invoke(const QString& method, QVariantList& args) = 0;
    virtual QVariant getProperty(const QString& name) = 0;
    virtual void setProperty(const QString& name, const QVariant& value) = 0;
};

// CBOR forms (docs/protocol.md), shared by client and server.
QCborMap toCbor(const FieldDesc& f);
FieldDesc fieldDescFromCbor(const QCborMap& m);
QCborMap toCbor(const ParamValue& p);
ParamValue paramFromCbor(const QCborMap& m);
QCborArray paramsToCbor(const QList<ParamValue>& params);
QList<ParamValue> paramsFromCbor(const QCborArray& a);
QCborMap toCbor(const DataPacket& p);
DataPacket dataPacketFromCbor(const QCborMap& m);
QCborMap toCbor(const Delta& d);
Delta deltaFromCbor(const QCborMap& m);
QCborMap toCbor(const ApplyResult& r);
ApplyResult applyResultFromCbor(const QCborMap& m);
QString deltaKindName(DeltaKind k);
DeltaKind deltaKindFromName(const QString& name);

} // namespace fennaro::remote
