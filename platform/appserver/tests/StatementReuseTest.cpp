// The server's selects use a prepared statement again for the next select of the same text: each
// run reads the values it was given and the rows as they stand, two cursors open on one text at once
// each read their own rows, and a statement left half read gives the next run all of its rows.

#include "Database.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fennaro::appserver;

namespace {

qint64 value(const ResultSet& rs, int row = 0)
{
    return rs.rows.value(row).value(0).toLongLong();
}

} // namespace

TEST(StatementReuse, EachRunReadsItsOwnValuesAndTheRowsAsTheyStand)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Database database;
    QString error;
    ASSERT_TRUE(database.open(dir.filePath(QStringLiteral("reuse.db")), &error)) << error.toStdString();
    QSqlDatabase db = database.db();
    QSqlQuery make(db);
    ASSERT_TRUE(make.exec(QStringLiteral("CREATE TABLE reuse_probe (id INTEGER PRIMARY KEY, n INTEGER)")));
    ASSERT_TRUE(make.exec(QStringLiteral("INSERT INTO reuse_probe (id, n) VALUES (1, 10), (2, 20), (3, 30)")));

    const QString byId = QStringLiteral("SELECT n FROM reuse_probe WHERE id = :id");
    for (const auto& [id, n] : {std::pair{1, 10}, {3, 30}, {2, 20}, {4, 0}}) {
        const ResultSet rs = Database::select(db, byId, {{QStringLiteral("id"), id}}, nullptr, {});
        if (n == 0)
            EXPECT_TRUE(rs.rows.isEmpty()) << "id " << id;
        else
            EXPECT_EQ(value(rs), n) << "id " << id;
    }

    const QString all = QStringLiteral("SELECT n FROM reuse_probe ORDER BY id");
    {
        // Two cursors on one text at once, read in turns.
        const auto first = Database::openSelect(db, all, {}, nullptr, {});
        const auto second = Database::openSelect(db, all, {}, nullptr, {});
        ASSERT_TRUE(first->atRow() && second->atRow());
        first->next();
        EXPECT_EQ(first->readRow().value(0).toLongLong(), 20);
        EXPECT_EQ(second->readRow().value(0).toLongLong(), 10);
        // Both left half read.
    }
    ASSERT_TRUE(make.exec(QStringLiteral("UPDATE reuse_probe SET n = 11 WHERE id = 1")));
    const ResultSet after = Database::select(db, all, {}, nullptr, {});
    ASSERT_EQ(after.rows.size(), 3) << "a statement left half read gives the next run all of its rows";
    EXPECT_EQ(value(after, 0), 11) << "the row written between two runs is read as it stands";
    EXPECT_EQ(value(after, 2), 30);
}
