// Client datasets over the socket connection against a real stand-in server:
// what a module's save relies on.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "RemoteErrors.h"
#include "SharedConnection.h"
#include "SocketConnection.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::remote;
using dataset::ClientDataSet;

namespace {
// Fixture that starts the application server process for each test and opens two logged-in
// sessions on it; the tests read back through the second session so nothing they check can come
// from the first session's own state.
class ClientServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test when the server cannot start and prints the server's
        // error text, so no test body runs without a server.
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        m_first = session();
        // The fill goes through the first session before the second one logs in; every test then
        // expects 20 rows from prvTestRows.
        m_first->call(QStringLiteral("testFillRows"), {20});
        m_second = session();
    }

    // Opens a socket session on the local server's port and logs it in; the 20000 ms call timeout
    // leaves room for a real server's slower calls.
    std::unique_ptr<SocketConnection> session()
    {
        auto c = std::make_unique<SocketConnection>();
        c->setAddress(QStringLiteral("127.0.0.1"));
        c->setPort(m_server.port());
        c->setCallTimeoutMs(20000);
        c->open();
        QVariantList args{QStringLiteral("bent"), QStringLiteral("demo"), QString(), QString(), QString()};
        // EXPECT rather than ASSERT because a GoogleTest ASSERT can only stand in a function
        // returning void; a failed login is recorded and the connection is still returned. Login
        // answers with text, so the result is compared with the string "true".
        EXPECT_EQ(c->invoke(QStringLiteral("Login"), args).toString(), QStringLiteral("true"));
        return c;
    }

    // The test rows through the register's child module.
    std::unique_ptr<ClientDataSet> rows(SharedConnection& child, const QString& name)
    {
        // Each dataset has its own name and reaches the server only through the child connection
        // handed in, so datasets on the two sessions stay apart.
        auto ds = std::make_unique<ClientDataSet>(name);
        ds->setRemoteServer(&child);
        ds->setProviderName(QStringLiteral("prvTestRows"));
        ds->open();
        return ds;
    }

    fennaro::testing::AppServerProcess m_server;
    std::unique_ptr<SocketConnection> m_first, m_second;
};

// Reads one field of the row whose id equals the given id, using the dataset's lookup on "id".
QVariant valueOfRow(ClientDataSet& ds, int id, const QString& field)
{
    return ds.lookup(QStringLiteral("id"), id, field);
}
} // namespace

TEST_F(ClientServer, OpenEditApplyAndReopenRoundTripsTheValues)
{
    SharedConnection child(m_first.get(), QStringLiteral("rdmMidasServer"));
    auto ds = rows(child, QStringLiteral("cdRows"));
    ASSERT_EQ(ds->recordCount(), 20);
    const QDateTime stamp(QDate(2026, 4, 1), QTime(8, 30, 15));
    ASSERT_TRUE(ds->locate(QStringLiteral("id"), 3));
    ds->edit();
    // The values cover the transport's edge cases: quotes and non-ASCII letters in text, a
    // fraction that is exact in binary, a 5000-character text, a date, a boolean, a date-time with
    // seconds, and a null.
    ds->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("Æble 'ø' \"x\""));
    ds->fieldByName(QStringLiteral("amount")).setValue(12.625);
    ds->fieldByName(QStringLiteral("note")).setValue(QString(5000, QLatin1Char('m')));
    ds->fieldByName(QStringLiteral("day")).setValue(QDate(2026, 2, 28));
    ds->fieldByName(QStringLiteral("flag")).setValue(true);
    ds->fieldByName(QStringLiteral("stamp")).setValue(stamp);
    ds->fieldByName(QStringLiteral("count")).setValue(QVariant()); // null
    ds->post();
    ASSERT_TRUE(ds->locate(QStringLiteral("id"), 4));
    ds->deleteRecord();
    // applyUpdates(0) allows no errors and returns how many there were; zero means the edit of row
    // 3 and the delete of row 4 were both accepted, after which the change log is empty.
    EXPECT_EQ(ds->applyUpdates(0), 0);
    EXPECT_EQ(ds->changeCount(), 0);

    // Read back on the other session, so nothing comes from the first one's memory.
    SharedConnection other(m_second.get(), QStringLiteral("rdmMidasServer"));
    auto back = rows(other, QStringLiteral("cdBack"));
    // The 20 filled rows less the deleted row 4 give 19.
    EXPECT_EQ(back->recordCount(), 19);
    EXPECT_FALSE(back->locate(QStringLiteral("id"), 4));
    ASSERT_TRUE(back->locate(QStringLiteral("id"), 3));
    EXPECT_EQ(back->fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Æble 'ø' \"x\""));
    EXPECT_DOUBLE_EQ(back->fieldByName(QStringLiteral("amount")).asFloat(), 12.625);
    EXPECT_EQ(back->fieldByName(QStringLiteral("note")).asString().size(), 5000);
    EXPECT_EQ(back->fieldByName(QStringLiteral("day")).asDate(), QDate(2026, 2, 28));
    EXPECT_TRUE(back->fieldByName(QStringLiteral("flag")).asBoolean());
    EXPECT_EQ(back->fieldByName(QStringLiteral("stamp")).asDateTime(), stamp);
    EXPECT_TRUE(back->fieldByName(QStringLiteral("count")).isNull());
}

TEST_F(ClientServer, ARowDeletedByAnotherSessionFailsTheApplyWithCodeOneAndKeepsTheChangeLog)
{
    SharedConnection first(m_first.get(), QStringLiteral("rdmMidasServer"));
    SharedConnection second(m_second.get(), QStringLiteral("rdmMidasServer"));
    auto mine = rows(first, QStringLiteral("cdMine"));
    auto theirs = rows(second, QStringLiteral("cdTheirs"));

    // The other session deletes row 5 and applies first, so the later modify of row 5 from this
    // session finds no row on the server.
    ASSERT_TRUE(theirs->locate(QStringLiteral("id"), 5));
    theirs->deleteRecord();
    ASSERT_EQ(theirs->applyUpdates(0), 0);

    ASSERT_TRUE(mine->locate(QStringLiteral("id"), 2));
    mine->edit();
    mine->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("two"));
    mine->post();
    ASSERT_TRUE(mine->locate(QStringLiteral("id"), 5));
    mine->edit();
    mine->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("five"));
    mine->post();
    mine->append();
    mine->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("new"));
    mine->post();
    // Three changes are logged: the edits of rows 2 and 5 and the appended row.
    ASSERT_EQ(mine->changeCount(), 3);

    QList<dataset::ReconcileError> errors;
    // The handler records each reconcile error and answers Skip, so the apply neither retries nor
    // corrects the row.
    mine->onReconcileError = [&](ClientDataSet&, const dataset::ReconcileError& e, dataset::ReconcileRow&) {
        errors.append(e);
        return dataset::ReconcileAction::Skip;
    };
    // With zero errors allowed, one refused row fails the apply as a whole: the result is one
    // error, code 1, for the modify whose row was gone.
    EXPECT_EQ(mine->applyUpdates(0), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].code, 1);
    EXPECT_EQ(errors[0].kind, dataset::DeltaKind::Modify);
    // The whole change log is still there, values as edited.
    EXPECT_EQ(mine->changeCount(), 3);
    EXPECT_EQ(valueOfRow(*mine, 2, QStringLiteral("name")).toString(), QStringLiteral("two"));
    EXPECT_EQ(valueOfRow(*mine, 5, QStringLiteral("name")).toString(), QStringLiteral("five"));

    // Nothing of it reached the server: the apply was rolled back as a whole.
    theirs->refresh();
    // After the refresh, row 2 still has its filled name and the count stays at 19, so neither the
    // good edit nor the insert was written.
    EXPECT_EQ(valueOfRow(*theirs, 2, QStringLiteral("name")).toString(), QStringLiteral("row 2"));
    EXPECT_EQ(theirs->recordCount(), 19);
    EXPECT_FALSE(theirs->locate(QStringLiteral("name"), QStringLiteral("new")));
}

TEST_F(ClientServer, ARefusedRowRollsTheWholeApplyBack)
{
    SharedConnection first(m_first.get(), QStringLiteral("rdmMidasServer"));
    auto ds = rows(first, QStringLiteral("cdRows"));
    // The first rows are good; the last one breaks a rule of the server's table
    // (name is required there; the client is made to let it through).
    ds->fieldByName(QStringLiteral("name")).setRequired(false);
    // Three changes follow: delete row 1, change row 7's amount, clear row 8's name; only the last
    // should break the server's rule.
    ASSERT_TRUE(ds->locate(QStringLiteral("id"), 1));
    ds->deleteRecord();
    ASSERT_TRUE(ds->locate(QStringLiteral("id"), 7));
    ds->edit();
    ds->fieldByName(QStringLiteral("amount")).setValue(99.5);
    ds->post();
    ASSERT_TRUE(ds->locate(QStringLiteral("id"), 8));
    ds->edit();
    ds->fieldByName(QStringLiteral("name")).setValue(QVariant());
    ds->post();
    int refused = 0;
    ds->onReconcileError = [&](ClientDataSet&, const dataset::ReconcileError& e, dataset::ReconcileRow&) {
        ++refused;
        EXPECT_NE(e.code, 0);
        return dataset::ReconcileAction::Skip;
    };
    // EXPECT_GE because the test fixes only that at least one row is refused; each refusal must
    // carry a non-zero code.
    EXPECT_GE(ds->applyUpdates(0), 1);
    EXPECT_GE(refused, 1);
    // All three changes stay in the log after the failed apply.
    EXPECT_EQ(ds->changeCount(), 3);

    SharedConnection second(m_second.get(), QStringLiteral("rdmMidasServer"));
    auto back = rows(second, QStringLiteral("cdBack"));
    // Twenty rows on the second session mean row 1 was not deleted, and row 7 keeps the fill's
    // amount 7 / 4.0 = 1.75 instead of 99.5.
    EXPECT_EQ(back->recordCount(), 20);
    EXPECT_DOUBLE_EQ(valueOfRow(*back, 7, QStringLiteral("amount")).toDouble(), 7 / 4.0);
    EXPECT_EQ(valueOfRow(*back, 8, QStringLiteral("name")).toString(), QStringLiteral("row 8"));
}

TEST_F(ClientServer, NewRowsGetTheirServerKeys)
{
    // This dataset is bound to the top-level session rather than to a child connection.
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("cdRows"));
    ds->setRemoteServer(m_first.get()); // the common object serves the provider too
    ds->setProviderName(QStringLiteral("prvTestRows"));
    ds->open();
    QList<int> temporary;
    for (int i = 0; i < 3; ++i) {
        ds->append();
        ds->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("ny %1").arg(i));
        ds->fieldByName(QStringLiteral("tvk_nr")).setValue(12);
        ds->post();
        // Before the apply each new row carries a client-side id, which the test expects to be
        // negative.
        temporary.append(ds->fieldByName(QStringLiteral("id")).asInteger());
    }
    for (int id : temporary)
        EXPECT_LT(id, 0);
    ASSERT_EQ(ds->applyUpdates(0), 0);
    QList<int> keys;
    for (int i = 0; i < 3; ++i) {
        // Each new row is found again by its name, because the apply has replaced its id; the keys
        // must be above 20 and three distinct values.
        ASSERT_TRUE(ds->locate(QStringLiteral("name"), QStringLiteral("ny %1").arg(i)));
        keys.append(ds->fieldByName(QStringLiteral("id")).asInteger());
        EXPECT_GT(keys.last(), 20);
    }
    EXPECT_EQ(QSet<int>(keys.begin(), keys.end()).size(), 3);

    // The keys are the server's: an edit of a new row after the apply finds it.
    ds->edit();
    // After the loop the cursor stands on "ny 2", whose key is keys.last(); editing it and
    // applying again works only if the dataset now holds the server's key for that row.
    ds->fieldByName(QStringLiteral("amount")).setValue(1.5);
    ds->post();
    EXPECT_EQ(ds->applyUpdates(0), 0);
    ClientDataSet back(QStringLiteral("cdBack"));
    back.setRemoteServer(m_second.get());
    back.setProviderName(QStringLiteral("prvTestRows"));
    back.open();
    // The second session finds the amount 1.5 under that key.
    EXPECT_DOUBLE_EQ(valueOfRow(back, keys.last(), QStringLiteral("amount")).toDouble(), 1.5);
}

TEST_F(ClientServer, UnknownProvidersAndStatementsAreDatabaseErrorsAndTheSessionGoesOn)
{
    struct Case {
        const char* provider;
        const char* command;
    };
    // Each case must fail the open with a DatabaseError while the session stays connected: an
    // unknown provider, and two command texts for prvTmpProc that the server refuses.
    const Case cases[] = {{"prvNoSuchThing", ""},
                          {"prvTmpProc", "DROP TABLE test_rows"},
                          {"prvTmpProc", "SELECT 1; DELETE FROM test_rows"}};
    for (const Case& c : cases) {
        ClientDataSet ds;
        ds.setRemoteServer(m_first.get());
        ds.setProviderName(QString::fromLatin1(c.provider));
        ds.setCommandText(QString::fromLatin1(c.command));
        EXPECT_THROW(ds.open(), DatabaseError) << c.provider << " " << c.command;
        EXPECT_TRUE(m_first->connected());
    }
    // After the failures the session still answers calls and serves a normal open of the 20 rows.
    EXPECT_EQ(m_first->call(QStringLiteral("keepConnection")).toInt(), 1);
    ClientDataSet ds;
    ds.setRemoteServer(m_first.get());
    ds.setProviderName(QStringLiteral("prvTestRows"));
    ds.open();
    EXPECT_EQ(ds.recordCount(), 20);
}
