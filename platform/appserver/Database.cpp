#include "Database.h"

#include "Catalogue.h"
#include "RemoteErrors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>

namespace fennaro::appserver {
namespace {

const QString kSqlFolder = QStringLiteral(":/appserver/sql");

int fileNumber(const QString& fileName)
{
    static const QRegularExpression lead(QStringLiteral("^(\\d+)_"));
    const auto m = lead.match(fileName);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

FieldType typeOf(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort: return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float: return FieldType::Float;
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::String;
    }
}

} // namespace

Database::~Database()
{
    if (m_connection.isEmpty()) return;
    {
        QSqlDatabase d = QSqlDatabase::database(m_connection, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool Database::open(const QString& path, QString* error)
{
    m_connection = QStringLiteral("appserver-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    d.setDatabaseName(path);
    if (!d.open()) {
        *error = QStringLiteral("cannot open database %1: %2").arg(path, d.lastError().text());
        return false;
    }
    QSqlQuery q(d);
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON",
                               "PRAGMA busy_timeout=5000"}) {
        if (!q.exec(QString::fromLatin1(pragma))) {
            *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(pragma), q.lastError().text());
            return false;
        }
    }
    return migrate(error);
}

int Database::schemaVersion() const
{
    QSqlQuery q(db());
    if (q.exec(QStringLiteral("SELECT max(version) FROM schema_version")) && q.next()) return q.value(0).toInt();
    return 0;
}

QStringList Database::migrationFiles(const QString& folder)
{
    QStringList files = QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files);
    files.erase(std::remove_if(files.begin(), files.end(), [](const QString& f) { return fileNumber(f) < 0; }),
                files.end());
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const int na = fileNumber(a), nb = fileNumber(b);
        return na != nb ? na < nb : a < b;
    });
    return files;
}

bool Database::migrate(QString* error)
{
    QSqlDatabase d = db();
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, "
                               "file TEXT NOT NULL, applied TEXT NOT NULL)"))) {
        *error = q.lastError().text();
        return false;
    }
    for (const QString& file : migrationFiles(kSqlFolder)) {
        const int version = fileNumber(file);
        q.prepare(QStringLiteral("SELECT count(*) FROM schema_version WHERE version = ?"));
        q.addBindValue(version);
        if (!q.exec() || !q.next()) {
            *error = q.lastError().text();
            return false;
        }
        if (q.value(0).toInt() > 0) continue;
        QFile f(kSqlFolder + u'/' + file);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(file);
            return false;
        }
        const QString script = QString::fromUtf8(f.readAll());
        d.transaction();
        for (const QString& statement : splitScript(script)) {
            if (!q.exec(statement)) {
                *error = QStringLiteral("%1: %2 in: %3").arg(file, q.lastError().text(), statement.left(200));
                d.rollback();
                return false;
            }
        }
        q.prepare(QStringLiteral("INSERT INTO schema_version (version, file, applied) VALUES (?, ?, ?)"));
        q.addBindValue(version);
        q.addBindValue(file);
        q.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
        if (!q.exec() || !d.commit()) {
            *error = QStringLiteral("%1: %2").arg(file, q.lastError().text());
            d.rollback();
            return false;
        }
    }
    return true;
}

QStringList Database::splitScript(const QString& script)
{
    QStringList statements;
    QString current;
    const qsizetype n = script.size();
    int beginDepth = 0; // inside CREATE TRIGGER ... BEGIN ... END
    QString word;
    auto flushWord = [&]() {
        const QString w = word.toLower();
        if (w == u"begin" && current.simplified().toLower().startsWith(QStringLiteral("create trigger"))) ++beginDepth;
        else if (w == u"end" && beginDepth > 0) --beginDepth;
        word.clear();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        if (c == u'-' && i + 1 < n && script.at(i + 1) == u'-') {
            flushWord();
            while (i < n && script.at(i) != u'\n') ++i;
            current.append(u'\n');
            continue;
        }
        if (c == u'/' && i + 1 < n && script.at(i + 1) == u'*') {
            flushWord();
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            flushWord();
            current.append(c);
            for (++i; i < n; ++i) {
                current.append(script.at(i));
                if (script.at(i) == c) break;
            }
            continue;
        }
        if (c.isLetterOrNumber() || c == u'_') {
            word.append(c);
            current.append(c);
            continue;
        }
        flushWord();
        if (c == u';' && beginDepth == 0) {
            if (!current.trimmed().isEmpty()) statements.append(current.trimmed());
            current.clear();
            continue;
        }
        current.append(c);
    }
    flushWord();
    if (!current.trimmed().isEmpty()) statements.append(current.trimmed());
    return statements;
}

QVariant Database::toSql(const QVariant& value, FieldType type)
{
    if (!value.isValid() || value.isNull()) return QVariant();
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt: return value.toLongLong();
    case FieldType::Float: return value.toDouble();
    case FieldType::Boolean: return value.toBool() ? 1 : 0;
    case FieldType::Date:
        if (value.metaType().id() == QMetaType::QDateTime) return value.toDateTime().date().toString(Qt::ISODate);
        return value.toDate().toString(Qt::ISODate);
    case FieldType::DateTime:
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        return value.toString();
    case FieldType::Time:
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().toLocalTime().time().toString(QStringLiteral("HH:mm:ss.zzz"));
        return value.toString();
    case FieldType::Blob: return value.toByteArray();
    case FieldType::String:
    case FieldType::Memo: return value.toString();
    }
    return value;
}

QVariant Database::toSqlGuess(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return QVariant();
    switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime().toLocalTime();
        // A date travels as its midnight; keep it a plain date then.
        if (dt.time() == QTime(0, 0)) return dt.date().toString(Qt::ISODate);
        return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    }
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    default: return value;
    }
}

QVariant Database::fromSql(const QVariant& value, FieldType type)
{
    if (!value.isValid() || value.isNull()) return QVariant();
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt: return value.toLongLong();
    case FieldType::Float: return value.toDouble();
    case FieldType::Boolean: {
        if (value.metaType().id() == QMetaType::QString) {
            const QString s = value.toString().trimmed().toLower();
            return s == u"1" || s == u"true" || s == u"ja";
        }
        return value.toLongLong() != 0;
    }
    case FieldType::Date: {
        const QString s = value.toString();
        QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        QDateTime dt = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (!dt.isValid()) dt = QDateTime::fromString(value.toString(), Qt::ISODate);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Time: {
        QTime t = QTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (!t.isValid()) return QVariant();
        // No time type on the wire: a time travels as that time on 1899-12-30, as the original stack did.
        return QDateTime(QDate(1899, 12, 30), t);
    }
    case FieldType::Blob: return value.toByteArray();
    case FieldType::String:
    case FieldType::Memo: return value.toString();
    }
    return value;
}

QSqlQuery Database::run(QSqlDatabase db, const QString& sql, const BoundValues& values, const SessionInfo* session)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw remote::DatabaseError(QStringLiteral("statement failed: %1").arg(q.lastError().text()));
    for (const QString& name : sqlParamNames(sql)) {
        const QString k = name.toLower();
        QVariant v;
        if (k.startsWith(QStringLiteral("ses_"))) {
            if (!session) throw remote::DatabaseError(QStringLiteral("no session for %1").arg(name));
            v = session->value(k.mid(4));
        } else {
            v = toSqlGuess(values.value(paramKey(k)));
        }
        q.bindValue(u':' + name, v);
    }
    if (!q.exec()) throw remote::DatabaseError(q.lastError().text());
    return q;
}

ResultSet Database::readAll(QSqlQuery& query, const QList<FieldDesc>& declared)
{
    ResultSet rs;
    const QSqlRecord rec = query.record();
    const int width = rec.count();
    for (int i = 0; i < width; ++i) {
        const QSqlField f = rec.field(i);
        FieldDesc d;
        d.name = f.name();
        d.type = typeOf(f);
        d.flags = remote::FlagInWhere | remote::FlagInUpdate;
        for (const FieldDesc& decl : declared) {
            if (decl.name.compare(d.name, Qt::CaseInsensitive) == 0) {
                d = decl;
                d.name = f.name();
            }
        }
        rs.fields.append(d);
    }
    while (query.next()) {
        QVariantList row;
        row.reserve(width);
        for (int i = 0; i < width; ++i) row.append(fromSql(query.value(i), rs.fields.at(i).type));
        rs.rows.append(std::move(row));
    }
    rs.rowsAffected = query.numRowsAffected();
    return rs;
}

} // namespace fennaro::appserver
