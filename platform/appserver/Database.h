#pragma once
// The server's SQLite file: opened once, brought to the newest schema by the
// numbered SQL files under the resource folder :/appserver/sql (each applied
// once, in file-name order, recorded in schema_version), and the conversion of
// values between the wire and SQLite's storage.

#include "Registry.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace fennaro::appserver {

class SelectCursor;

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing) and migrates. False with *error on failure.
    bool open(const QString& path, QString* error);
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }
    int schemaVersion() const;

    // SQL files of a folder in the order they apply (by their leading number).
    static QStringList migrationFiles(const QString& folder);
    // Splits a script into statements (quotes, comments and trigger bodies respected).
    static QStringList splitScript(const QString& script);
    // A script whose first line is "-- @rebuilds-tables" makes tables anew (SQLite changes a key
    // or a foreign key no other way): it runs with foreign keys off, and must keep every index,
    // trigger and view.
    static bool rebuildsTables(const QString& script);

    // Wire value -> value stored in SQLite, and back, by field type. Dates are
    // kept as ISO text, date-times as local ISO text with milliseconds.
    static QVariant toSql(const QVariant& value, FieldType type);
    static QVariant fromSql(const QVariant& value, FieldType type);
    static QVariant toSqlGuess(const QVariant& value); // a value whose field type is not known

    // Runs prepared server SQL with named values bound; throws remote::DatabaseError.
    static QSqlQuery run(QSqlDatabase db, const QString& sql, const BoundValues& values, const SessionInfo* session);
    // Runs server SQL straight on SQLite (the read path of every open), positioned
    // on its first row; throws remote::DatabaseError.
    static std::unique_ptr<SelectCursor> openSelect(QSqlDatabase db, const QString& sql, const BoundValues& values,
                                                    const SessionInfo* session, const QList<FieldDesc>& declared);
    // The same, every row read; statements without result columns give rowsAffected.
    static ResultSet select(QSqlDatabase db, const QString& sql, const BoundValues& values, const SessionInfo* session,
                            const QList<FieldDesc>& declared);

    // The SQLite connection under a Qt database (null when it is not SQLite).
    static sqlite3* sqliteHandle(const QSqlDatabase& db);
    // Binds a value as SQLite stores it (see toSql / toSqlGuess).
    static void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);

private:
    bool migrate(QString* error);
    static QStringList schemaObjects(QSqlDatabase db); // "index x", "trigger y", "view z"
    QString m_connection;
};

// The rows of one running SELECT, read one at a time.
class SelectCursor {
public:
    ~SelectCursor();
    SelectCursor(const SelectCursor&) = delete;
    SelectCursor& operator=(const SelectCursor&) = delete;

    const QList<FieldDesc>& fields() const { return m_fields; }
    int rowsAffected() const { return m_rowsAffected; }
    bool atRow() const { return m_atRow; }
    void next();
    QVariantList readRow() const; // values as SQLite stores them
    sqlite3_stmt* statement() const { return m_stmt; }

private:
    friend class Database;
    SelectCursor(sqlite3* handle, sqlite3_stmt* stmt, QByteArray sql)
        : m_handle(handle), m_stmt(stmt), m_sql(std::move(sql))
    {
    }
    void start(const QList<FieldDesc>& declared);

    sqlite3* m_handle;
    sqlite3_stmt* m_stmt;
    QByteArray m_sql; // the text it was prepared from: it goes back to its connection's cache by it
    QList<FieldDesc> m_fields;
    int m_width = 0;
    int m_rowsAffected = -1;
    bool m_atRow = false;
};

} // namespace fennaro::appserver
