// Who may read and write what, against the real server: every writable
// provider of the register, the field design, the trial plans and the norm
// tables is written across units, in a closed host year, by roles that only
// read and over a row another user changed, and the methods and statements
// naming a trial or a plan are called for another unit's.
//
// Demo data: trials 2-6 of unit 11 (2 and 3 in 2025), 7-10 of unit 12; plans 1-10
// of unit 11; norm item 050001 owned by DK; anna (1) bent (2) eva (4) finn (5) of
// unit 11, carla (2) dan (3) gitte (6) of unit 12, ola (2) kari (3) of unit 21 (NO).

#include "AppServerProcess.h"
#include "Provider.h"
#include "RawFrameClient.h"

#include <QCborArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using fennaro::testing::AppServerProcess;
using fennaro::testing::RawFrameClient;
namespace remote = fennaro::remote;

namespace {

// Module names sent with opens, applies and method calls: the register's, the trial plans' and the
// norm editor's.
const QString kRdm = QStringLiteral("rdmMidasServer");
const char* const kPlan = "rdmMidasTrialPlan";
const char* const kNormer = "rdmMidasNormer";
// The Danish sessions are told in Danish.
const QString kStale = QStringLiteral("Posten findes ikke længere eller er ændret af en anden bruger");
// Trial 3 (plan 010022501, serial 002) moved to terminal 5202, number 3.
const QString kMovedTo3 = QStringLiteral(
    "En anden bruger har flyttet forsøg 010022501 løbenr. 002 til håndterminal 3. Din ændring er ikke gemt endnu.");

// A writable provider: how to open the rows of a unit-11 trial and which field a modify changes.
struct ProviderCase {
    const char* provider;
    // Parameters in order. A string beginning with SELECT is not sent as is: params() replaces it
    // with the first value that query gives on the test's own database connection.
    QList<QPair<const char*, QVariant>> params;
    const char* field;                                // changed by a modify
    QList<QPair<const char*, QVariant>> insertValues; // an insert: the first row with these values
    bool hostYear = true;                             // rows follow a trial's host year
    const char* module = "rdmMidasServer";
    const char* command = ""; // a command-text provider's statement
};

// Each case opens rows of a unit-11 trial, mostly trial 2 or 3 of host year 2025, and names the
// field a modify alters. The insert values make an inserted copy of the first row differ where the
// case says.
QList<ProviderCase> writableProviders()
{
    const QVariant trial2 = 2, trial3 = 3;
    return {
        {"prvKardex", {{"pHostaar", QStringLiteral("2025")}}, "egetnr", {}},
        {"prvGrundopl", {{"pKardexid", trial2}}, "TITEL", {}},
        {"prvForsVrt", {}, "NAVN", {}, false},
        {"prvForsoegsgrupper", {}, "NAVN", {}, false},
        {"prvTerminaler", {}, "navn", {{"nr", 9}}, false},
        {"prvMarkbeh", {{"pKardexid", trial2}}, "STADIUM", {}},
        {"prvorg50notater", {{"pKardexid", trial3}}, "Halm", {}},
        {"prvOg_stof", {{"pKardexid", trial3}}, "AFGRNR", {}},
        {"prvOrg_st1", {{"porg_stof_id", QStringLiteral("SELECT min(org_stof_id) FROM org_st1")}}, "LSNNR", {}},
        {"prvfsDesign", {{"pKardexid", trial3}}, "raekker", {}}, // trial 2's design is approved: no parameter row
        {"prvDesignLog", {{"pKardexid", trial2}}, "designLog", {}},
        {"prvFakbet", {{"pKardexid", trial2}}, "FAKBET", {}},
        {"prvFb", {{"pKardexid", trial3}, {"pfaknr", QVariant()}}, "STADIUM", {}},
        {"prvMaaltid", {{"pKardexid", trial2}}, "stadium1", {}},
        {"prvMaalparm", {{"pKardexid", trial2}}, "STADIUM", {}},
        {"prvParcmaal", {{"pmaalparm_id", 11}}, "VAERDI", {}}, // not approved: an approved one keeps its values
        {"prvLedmaal", {{"pmaalparm_id", 2}}, "VAERDI", {}},
        {"prvForsmaal", {{"pmaalparm_id", 3}}, "VAERDI", {}},
        {"prvNotater", {{"pKardexid", trial2}}, "lsnnr", {}},
        {"prvNotager_language", {{"pnotaterid", 1}}, "tid", {}},
        {"prvNotaterFoto", {{"pnotaterid", 2}}, "FileExt", {{"id", 1}}},
        {"prvAktivitet", {{"pKardexid", trial2}}, "Tekst", {}},
        {"prvMaalparmAktivitet", {{"pKardexid", trial2}, {"pmaaltid", QStringLiteral("C02")}}, "STADIUM", {}},
        {"prvKardex_Forholdstalsled", {{"pKardexid", trial2}}, "ForholdstalsLedNrF1", {{"kardex_id", trial3}}},
        // Trial 3 moves from terminal 5201 to 5202 (both of unit 11); a trial is on one terminal at a time.
        {"prvForsoegtilterminal_v2",
         {{"pterminal_id", 5201}, {"phostaar", QStringLiteral("2025")}},
         "terminal_id",
         {{"kardex_id", trial2}}},
        {"prvDesign", {{"pKardexid", trial2}}, "GENT", {}},
    };
}

// The trial-plan providers, on plans 1 and 4 of unit 11 and their details.
QList<ProviderCase> planProviders()
{
    // Every plan case has no host year and goes to the plan module; the lambda only adds the extra
    // parameters two providers need.
    auto plan = [](const char* provider, const char* param, int value, const char* field,
                   QList<QPair<const char*, QVariant>> insert = {}) {
        ProviderCase pc{provider, {{param, value}}, field, std::move(insert), false, kPlan};
        if (QByteArray(provider) == "prvFb") pc.params.append({"pfaknr", 1}); // the page reads one factor at a time
        // params() sends a null QVariant typed "int", since only QString values are typed
        // "string".
        if (QByteArray(provider) == "prvFakbetp_language") pc.params.append({"pfaknr", QVariant()});
        return pc;
    };
    return {
        plan("prvPlanId", "pPlanid", 1, "ANTGENT"),
        plan("prvPlandId_language", "pPlanid", 1, "TITEL"),
        plan("prvPlanid_tilskudstekstp_language", "pPlanid", 1, "tilskudstekst"),
        plan("prvPlanid_ForholdstalsLed", "pPlanid", 1, "ForholdstalsLedNrF1", {{"planid_id", 3}}),
        plan("prvFb", "pPlanidid", 4, "AFPRSTAT"),
        plan("prvForsbehp_language", "pforsbehpid", 1, "supbeh"),
        plan("prvFakbetp_language", "pplanid_id", 4, "fakbet"),
        plan("prvGrundbehp", "pPlanidid", 1, "LSNNR"),
        plan("prvGproverp", "pPlanidid", 4, "LSNNR"),
        plan("prvGproverap", "pgproverp_id", 1, "LSNNR"),
        plan("prvMaaltidp", "pPlanidid", 1, "STADIUM1"),
        plan("prvMaaltidp_language", "pmaaltidp_id", 1, "suptxt1"),
        plan("prvMaalparmp", "pPlanidid", 1, "LSNNR"),
        plan("prvMaalparmp_language", "pmaalparmp_id", 1, "supmaal1"),
        plan("prvAnalyserP", "pmaalparmp_id", 2, "LSNNR"),
        plan("prvLedfrap", "pmaalparmp_id", 1, "LF1"),
        plan("prvGentagelsefrap", "pmaalparmp_id", 1, "GENT"),
        plan("prvValgtxt", "pPlanidid", 1, "afsnits_navn"),
        plan("prvValgtxt_language", "pvalgtxt_id", 1, "tekst"),
        plan("prvSkitse", "pPlanidid", 1, "filnavn"),
        plan("prvSkitseIndhold", "pskitseid", 1, "filindhold"),
        plan("prvPlanret", "pPlanidid", 4, "aendring"),
        plan("prvPlanret_language", "pplanretid", 1, "aendring"),
    };
}

// The norm editor's providers on the pesticide table, item 050001 (owned by DK).
QList<ProviderCase> normProviders()
{
    // Two of the three cases are command-text providers. Their statement goes with both the open
    // and the apply, and only for such a provider does apply() send the parameters too.
    return {
        {"prvNorm05_edit", {}, "firma", {}, false, kNormer},
        {"prvNorm_language",
         {{"pCommon_id", 1}},
         "lsnbet",
         {},
         false,
         kNormer,
         "select id, languageId, lsnbet from norm05_language where norm05_common_id=:pCommon_id"},
        {"prvNorm_Country",
         {},
         "productid",
         {},
         false,
         kNormer,
         "select id, countryId, lsnnr, productid, pris from norm05_country"},
    };
}

// The tables the providers write, and the unit choice.
const char* const kTables[] = {
    "kardex", "forsvrt", "forsoegsgrupper", "terminaler", "markbeh", "org50notater", "org_stof", "org_st1", "fsdesign",
    "designlog", "fakbet", "ledtxt", "forsbeh", "forsdos", "sekmid", "maaltid", "maalparm", "parcmaal", "ledmaal",
    "forsmaal", "notater", "notater_language", "notaterfoto", "aktivitet", "kardex_forholdstalsled", "forsoeg_terminal",
    "design", "forsbeh_language", "register_unit_choice",
    // trial plans
    "planid", "planid_language", "planid_tilskudstekstp_language", "planid_forholdstalsled", "tp_fb",
    "forsbehp_language", "fakbetp_language", "grundbehp", "gproverp", "gproverap", "maaltidp", "maaltidp_language",
    "maalparmp", "maalparmp_language", "analyserp", "ledfrap", "gentagelsefrap", "valgtxt", "valgtxt_language",
    "skitse", "skitseindhold", "planret", "planret_language", "trialplan_unit_choice",
    // norm tables
    "norm05_common", "norm05_language", "norm05_country"};

// Returns a value of the same kind as v for a modify: 7 becomes 8, 2.5 becomes 3.75, and a blob
// gains a trailing 'x'. Any other type is taken as text, cut to three characters plus 'x', so
// "Hvede" becomes "Hvex" and an empty or null value becomes "x".
QVariant changed(const QVariant& v, remote::FieldType type)
{
    switch (type) {
    case remote::FieldType::Integer:
        return v.toLongLong() + 1;
    case remote::FieldType::Float:
        return v.toDouble() + 1.25;
    case remote::FieldType::Blob:
        return QVariant(v.toByteArray() + QByteArrayLiteral("x"));
    default:
        return v.toString().left(3) + QStringLiteral("x");
    }
}

// Each test runs against its own server process, started in SetUp. The direct database connection
// and the logged-in clients are made on first use and kept for the test.
class Access : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString(); }
    void TearDown() override
    {
        // The handle is dropped before the connection is removed, since Qt warns about removing a
        // connection that a QSqlDatabase still refers to.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("access-test"));
    }

    QSqlDatabase db()
    {
        // The connection has its own name, so it never replaces Qt's default connection. It opens
        // the very SQLite file the server uses, so tests read and set what the server stores.
        if (!m_db.isValid()) {
            m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("access-test"));
            m_db.setDatabaseName(m_server.dbPath());
            EXPECT_TRUE(m_db.open());
        }
        return m_db;
    }
    // Answers the first column of the first row, or an invalid QVariant for a statement with no
    // rows such as an UPDATE; a failed statement is a test failure that names the text.
    QVariant sql(const QString& text)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(text)) << text.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    // Every row of the written tables, as text.
    QString snapshot()
    {
        QString out;
        for (const char* table : kTables) {
            QSqlQuery q(db());
            // Rows are taken in rowid order, with each value joined by '|', so comparing two
            // snapshots as strings shows any insert, delete or change in the listed tables.
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table))));
            while (q.next()) {
                out += QLatin1String(table);
                for (int i = 0; i < q.record().count(); ++i)
                    out += u'|' + q.value(i).toString();
                out += u'\n';
            }
        }
        return out;
    }

    // Keeps one client per user name, logged in with the demo password on first use and reused
    // after. A failed connect or login is recorded as a failure, but the client is still returned,
    // so the test goes on.
    RawFrameClient& as(const QString& user)
    {
        auto& c = m_clients[user];
        if (!c) {
            c = std::make_unique<RawFrameClient>();
            EXPECT_TRUE(c->connectTo(m_server.port()));
            EXPECT_EQ(c->login(user, QStringLiteral("demo")).value(QStringLiteral("result")).toString(),
                      QStringLiteral("true"))
                << user.toStdString();
        }
        return *c;
    }

    // A SELECT string is first resolved through sql(), so prvOrg_st1 gets the smallest org_stof_id
    // stored in org_st1.
    QCborArray params(const ProviderCase& pc)
    {
        QCborArray a;
        for (const auto& p : pc.params) {
            QVariant v = p.second;
            if (v.typeId() == QMetaType::QString && v.toString().startsWith(QStringLiteral("SELECT")))
                v = sql(v.toString());
            a.append(RawFrameClient::param(QLatin1String(p.first), v,
                                           v.typeId() == QMetaType::QString ? QStringLiteral("string")
                                                                            : QStringLiteral("int")));
        }
        return a;
    }
    remote::DataPacket rows(const QString& user, const ProviderCase& pc)
    {
        // The case's command is sent as given (empty for a named provider), and the module is the
        // case's own.
        const QCborMap r = as(user).open(QLatin1String(pc.provider), QLatin1String(pc.command), params(pc), -1,
                                         QLatin1String(pc.module));
        EXPECT_TRUE(RawFrameClient::ok(r)) << pc.provider << ": " << RawFrameClient::errorMessage(r).toStdString();
        return remote::dataPacketFromCbor(r.value(QStringLiteral("packet")).toMap());
    }
    // For a provider named at the call: a blank case with the register module and no command, so
    // no parameters are sent.
    QCborMap apply(const QString& user, const QString& provider, const remote::Delta& delta)
    {
        return apply(user, ProviderCase{"", {}, "", {}, true}, delta, provider);
    }
    QCborMap apply(const QString& user, const ProviderCase& pc, const remote::Delta& delta,
                   const QString& provider = QString())
    {
        QCborMap m;
        m.insert(QStringLiteral("op"), QStringLiteral("apply"));
        m.insert(QStringLiteral("module"), QLatin1String(pc.module));
        m.insert(QStringLiteral("provider"), provider.isEmpty() ? QLatin1String(pc.provider) : provider);
        m.insert(QStringLiteral("command"), QLatin1String(pc.command));
        // Parameters go with the apply only for a command-text provider; a named provider applies
        // without them.
        m.insert(QStringLiteral("params"), *pc.command ? params(pc) : QCborArray());
        m.insert(QStringLiteral("delta"), remote::toCbor(delta));
        m.insert(QStringLiteral("maxErrors"), 0);
        return as(user).request(m);
    }

    // Names are compared without regard to case, since cases name fields such as "TITEL" or
    // "egetnr" whatever case the packet uses. A missing field records a failure and answers 0, so
    // the test runs on.
    static int fieldIndex(const remote::DataPacket& p, const char* name)
    {
        for (qsizetype i = 0; i < p.fields.size(); ++i)
            if (p.fields.at(i).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return int(i);
        ADD_FAILURE() << "no field " << name;
        return 0;
    }
    // Builds one Modify row, numbered 1, that lists every field of the packet. Its old values are
    // the row as read; its new values differ only in the named field, which alone is marked
    // changed.
    static remote::Delta modify(const remote::DataPacket& p, const QVariantList& row, const char* field)
    {
        remote::Delta d;
        for (const remote::FieldDesc& f : p.fields)
            d.fields.append(f.name);
        remote::DeltaRow r;
        r.kind = remote::DeltaKind::Modify;
        r.row = 1;
        r.oldValues = row;
        r.newValues = row;
        r.changed = QList<bool>(row.size(), false);
        const int i = fieldIndex(p, field);
        r.newValues[i] = changed(row.at(i), p.fields.at(i).type);
        r.changed[i] = true;
        d.rows.append(r);
        return d;
    }
    // A Delete carries only the old values. An Insert carries the read row as new values, with the
    // given fields overridden, for example {"nr", 9} for prvTerminaler.
    static remote::Delta other(const remote::DataPacket& p, const QVariantList& row, remote::DeltaKind kind,
                               const QList<QPair<const char*, QVariant>>& values = {})
    {
        remote::Delta d;
        for (const remote::FieldDesc& f : p.fields)
            d.fields.append(f.name);
        remote::DeltaRow r;
        r.kind = kind;
        r.row = 1;
        if (kind == remote::DeltaKind::Delete) {
            r.oldValues = row;
        } else {
            r.newValues = row;
            for (const auto& v : values)
                r.newValues[fieldIndex(p, v.first)] = v.second;
        }
        d.rows.append(r);
        return d;
    }
    // Refused: an error reply, or a row error; never a clean apply.
    static bool refused(const QCborMap& reply)
    {
        return !RawFrameClient::ok(reply) || remote::applyResultFromCbor(reply).errorCount > 0;
    }

    AppServerProcess m_server;
    QSqlDatabase m_db;
    // Keyed by user name; each entry is that user's logged-in connection.
    std::map<QString, std::unique_ptr<RawFrameClient>> m_clients;
};

} // namespace

// Every writable register provider is tried by five users who may not write these unit-11 rows,
// each with a modify, a delete and an insert, and the tables must be unchanged after each user.
TEST_F(Access, WritesOutsideTheSessionsUnitOrInAClosedHostYearAreRefusedAndChangeNothing)
{
    struct Attack {
        const char* user;
        const char* why;
        int editFromYear; // 2026 closes the host year 2025 of trials 2 and 3
    } attacks[] = {
        {"carla", "role 2 of unit 12", 2025}, {"gitte", "role 6 of unit 12 (sees unit 11)", 2025},
        {"anna", "role 1 of unit 11", 2025},  {"bent", "role 2 of unit 11, closed year", 2026},
        {"eva", "role 4, closed year", 2026},
    };
    const QList<ProviderCase> cases = writableProviders();
    // The rows as a user who sees unit 11 reads them.
    QHash<QString, remote::DataPacket> packets;
    for (const ProviderCase& pc : cases) {
        // The rows are read once, by the role-4 user of unit 11, and every user below sends deltas
        // built from these same rows.
        packets.insert(QLatin1String(pc.provider), rows(QStringLiteral("eva"), pc));
        ASSERT_FALSE(packets.value(QLatin1String(pc.provider)).rows.isEmpty()) << pc.provider;
    }
    for (const Attack& a : attacks) {
        // The host-year setting is written straight into the database before each user. With 2026,
        // year 2025 is closed, so the two unit-11 users who write in the last step are refused
        // here by the closed year alone.
        sql(QStringLiteral("UPDATE server_settings SET value = '%1' WHERE name = 'editFromyear'").arg(a.editFromYear));
        // The snapshot is taken per user, so a stored change is blamed on the user whose requests
        // made it.
        const QString before = snapshot();
        for (const ProviderCase& pc : cases) {
            if (a.editFromYear != 2025 && !pc.hostYear) continue; // hosts, groups and terminals have no host year
            const remote::DataPacket& p = packets[QLatin1String(pc.provider)];
            const QVariantList& row = p.rows.first();
            const QString provider = QLatin1String(pc.provider);
            SCOPED_TRACE(std::string(a.user) + " (" + a.why + ") " + pc.provider);
            EXPECT_TRUE(refused(apply(QLatin1String(a.user), provider, modify(p, row, pc.field)))) << "modify";
            EXPECT_TRUE(refused(apply(QLatin1String(a.user), provider, other(p, row, remote::DeltaKind::Delete))))
                << "delete";
            EXPECT_TRUE(refused(
                apply(QLatin1String(a.user), provider, other(p, row, remote::DeltaKind::Insert, pc.insertValues))))
                << "insert";
        }
        EXPECT_TRUE(snapshot() == before) << a.user;
    }

    // The same modifies by a user who may write them go through: the refusals were the policy's.
    sql(QStringLiteral("UPDATE server_settings SET value = '2025' WHERE name = 'editFromyear'"));
    for (const ProviderCase& pc : cases) {
        // Rows are read again for each case, because an earlier modify in this loop may have
        // changed rows another case reads, and a delta's old values must match what is stored.
        const remote::DataPacket p = rows(QStringLiteral("bent"), pc);
        ASSERT_FALSE(p.rows.isEmpty()) << pc.provider;
        const QCborMap r =
            apply(QStringLiteral("bent"), QLatin1String(pc.provider), modify(p, p.rows.first(), pc.field));
        EXPECT_FALSE(refused(r)) << pc.provider << ": " << RawFrameClient::errorMessage(r).toStdString();
    }
}

// Each group's listed users try a modify, a delete and an insert on every case's first row, and
// the tables must not change. Then the group's writer modifies each case and is refused only where
// the field's flags let no one write it.
TEST_F(Access, PlanAndNormWritesOutOfReachAreRefusedAndChangeNothing)
{
    const struct {
        QList<ProviderCase> cases;
        QStringList attackers; // may not write these rows
        QString writer;        // may
    } groups[] = {
        // carla sees no plan of unit 11; gitte and dan see them read only; anna only reads; ola is in Norway.
        {planProviders(), {"carla", "gitte", "dan", "anna", "ola"}, "bent"},
        // Roles 3-5 edit norms; kari (Norway) not the Danish item's common fields, Danish text or Danish row.
        {normProviders(), {"anna", "bent", "gitte", "ola", "kari"}, "eva"},
    };
    for (const auto& g : groups) {
        QList<remote::DataPacket> packets;
        for (const ProviderCase& pc : g.cases) {
            // Read by the role-4 user of unit 11, who sees both the plans and the norm item; for
            // the norm group this user is also the writer.
            packets.append(rows(QStringLiteral("eva"), pc));
            ASSERT_FALSE(packets.last().rows.isEmpty()) << pc.provider;
        }
        const QString before = snapshot();
        for (const QString& user : g.attackers) {
            for (qsizetype i = 0; i < g.cases.size(); ++i) {
                const ProviderCase& pc = g.cases.at(i);
                const remote::DataPacket& p = packets.at(i);
                const QVariantList& row = p.rows.first();
                SCOPED_TRACE(user.toStdString() + " " + pc.provider);
                EXPECT_TRUE(refused(apply(user, pc, modify(p, row, pc.field)))) << "modify";
                EXPECT_TRUE(refused(apply(user, pc, other(p, row, remote::DeltaKind::Delete)))) << "delete";
                EXPECT_TRUE(refused(apply(user, pc, other(p, row, remote::DeltaKind::Insert, pc.insertValues))))
                    << "insert";
            }
        }
        // One snapshot per group covers every listed user and every case.
        EXPECT_TRUE(snapshot() == before);
        // The writer's modifies go through: the refusals were the rules'. A field no one may write
        // (a section's name, a change note's text kept per language) is refused to the writer too.
        for (const ProviderCase& pc : g.cases) {
            const remote::DataPacket p = rows(g.writer, pc);
            const int flags = p.fields.at(fieldIndex(p, pc.field)).flags;
            // A field counts as writable when the provider puts it in updates and it is neither
            // read-only nor an auto key; for any other field, the writer's modify is expected to
            // be refused like anyone's.
            const bool writable =
                (flags & remote::FlagInUpdate) && !(flags & (remote::FlagReadOnly | remote::FlagAutoKey));
            const QCborMap r = apply(g.writer, pc, modify(p, p.rows.first(), pc.field));
            EXPECT_EQ(refused(r), !writable) << pc.provider << ": " << RawFrameClient::errorMessage(r).toStdString();
        }
    }
}

// For every writable register and plan case, the later save built on an old row must be answered,
// not refused as a whole. It must carry exactly one row error with code 1 and the fixed wording,
// the terminal case getting its own, and it must leave the tables as the first save left them.
TEST_F(Access, ASaveOverARowAnotherUserChangedIsAnsweredWithCode1)
{
    for (const ProviderCase& pc : writableProviders() + planProviders()) {
        SCOPED_TRACE(pc.provider);
        // bent reads, eva changes and saves, then bent saves his change made on the old row.
        const remote::DataPacket mine = rows(QStringLiteral("bent"), pc);
        const remote::DataPacket theirs = rows(QStringLiteral("eva"), pc);
        ASSERT_FALSE(mine.rows.isEmpty());
        // Blobs are not compared: a row of only a key and a blob has nothing to tell by.
        if (mine.fields.at(fieldIndex(mine, pc.field)).type == remote::FieldType::Blob) continue;
        // Nor is a read-only field written (section names change per language, sections by methods).
        if (mine.fields.at(fieldIndex(mine, pc.field)).flags & remote::FlagReadOnly) continue;
        const QCborMap first = apply(QStringLiteral("eva"), pc, modify(theirs, theirs.rows.first(), pc.field));
        ASSERT_FALSE(refused(first)) << RawFrameClient::errorMessage(first).toStdString();
        const QString afterFirst = snapshot();

        remote::Delta stale = modify(mine, mine.rows.first(), pc.field);
        // A different value than eva's, so only the old values can tell.
        const int i = fieldIndex(mine, pc.field);
        // With an integer read as 7, the first save stored 8 and this one sends 9, so the conflict
        // shows only in the old value 7.
        stale.rows[0].newValues[i] = changed(stale.rows[0].newValues.at(i), mine.fields.at(i).type);
        const QCborMap second = apply(QStringLiteral("bent"), pc, stale);
        // The request as a whole succeeds; the conflict is reported per row.
        ASSERT_TRUE(RawFrameClient::ok(second)) << RawFrameClient::errorMessage(second).toStdString();
        const remote::ApplyResult result = remote::applyResultFromCbor(second);
        ASSERT_EQ(result.errors.size(), 1);
        EXPECT_EQ(result.errors.first().code, 1);
        // A trial another user moved to another terminal is told as such (its row is all key).
        if (QLatin1String(pc.provider) == u"prvForsoegtilterminal_v2")
            EXPECT_EQ(result.errors.first().message, kMovedTo3);
        else
            EXPECT_EQ(result.errors.first().message, kStale);
        // The refusal names what eva left in the field, for the reconcile dialog; the flattened
        // treatments of trial and plan too.
        const QVariant theirsNow = result.errors.first().current.value(mine.fields.at(i).name);
        EXPECT_TRUE(result.errors.first().current.contains(mine.fields.at(i).name))
            << mine.fields.at(i).name.toStdString();
        // The stored value must differ from the one this user read (8 against 7 above), so the map
        // holds the other save's value and not an echo of the old row.
        EXPECT_NE(theirsNow, mine.rows.first().at(i)) << mine.fields.at(i).name.toStdString();
        EXPECT_TRUE(snapshot() == afterFirst); // eva's change stands
    }
}

// A change to a column its provider does not let anyone write is refused in words, row by row, and
// nothing is stored; never answered as saved while the column keeps its value.
TEST_F(Access, AChangeToAColumnTheProviderDoesNotLetBeWrittenIsRefusedInWords)
{
    const struct {
        QList<ProviderCase> cases;
        QString writer;
    } groups[] = {{writableProviders(), "bent"}, {planProviders(), "bent"}, {normProviders(), "eva"}};
    int columns = 0;
    for (const auto& g : groups)
        for (const ProviderCase& pc : g.cases) {
            const remote::DataPacket read = rows(g.writer, pc);
            // A case whose rows this writer cannot read is skipped, as there is no row to build a
            // delta from.
            if (read.rows.isEmpty()) continue;
            for (qsizetype i = 0; i < read.fields.size(); ++i) {
                const remote::FieldDesc& f = read.fields.at(i);
                const bool writable =
                    (f.flags & remote::FlagInUpdate) && !(f.flags & (remote::FlagReadOnly | remote::FlagAutoKey));
                if (writable || f.type == remote::FieldType::Blob) continue;
                SCOPED_TRACE(std::string(pc.provider) + "." + f.name.toStdString());
                ++columns;
                const QString before = snapshot();
                const QCborMap reply =
                    apply(g.writer, pc, modify(read, read.rows.first(), f.name.toUtf8().constData()));
                EXPECT_TRUE(refused(reply)) << "answered as saved";
                EXPECT_TRUE(snapshot() == before);
            }
        }
    // More than 20 columns must have been tried, so the test cannot pass with the columns found
    // writable or the rows left unread.
    EXPECT_GT(columns, 20);

    // Two people: the trial list's approval of a design, sent by one, is refused in the session's
    // language naming the field; the other reads the value as it was.
    const ProviderCase kardex = writableProviders().first();
    // The loop runs over one user and the exact wording expected for that user's session.
    for (const auto& [user, words] :
         {std::pair{QStringLiteral("bent"), QStringLiteral("Du kan ikke ændre feltet \"Design godkendt\" her; "
                                                           "ændringen er ikke gemt.")}}) {
        const remote::DataPacket mine = rows(user, kardex);
        const remote::DataPacket theirs = rows(QStringLiteral("eva"), kardex);
        const int at = fieldIndex(mine, "DES_GODK");
        // Only one row error is allowed, carrying the exact text, and a fresh read by another user
        // must still show the old value.
        const QCborMap reply = apply(user, kardex, modify(mine, mine.rows.first(), "DES_GODK"));
        ASSERT_TRUE(RawFrameClient::ok(reply)) << RawFrameClient::errorMessage(reply).toStdString();
        const remote::ApplyResult result = remote::applyResultFromCbor(reply);
        ASSERT_EQ(result.errors.size(), 1);
        EXPECT_EQ(result.errors.first().message, words);
        // Read again by the role-4 user and compared with that user's read from before the save.
        EXPECT_EQ(rows(QStringLiteral("eva"), kardex).rows.first().at(at), theirs.rows.first().at(at));
    }
}

// The terminal table's rows are only keys. A trial moved by one user cannot be moved or removed by
// another from an old row; the reply names the terminal it is on now, and the move goes through
// once the old values are taken from what is stored.
TEST_F(Access, ATrialAnotherUserMovedToAnotherTerminalIsToldInWordsAndTheChoiceIsKept)
{
    const ProviderCase pc{
        "prvForsoegtilterminal_v2", {{"pterminal_id", 5201}, {"phostaar", QStringLiteral("2025")}}, "terminal_id", {}};
    // bent reads terminal 5201 with trial 3 on it; eva moves the trial to terminal 5202.
    const remote::DataPacket mine = rows(QStringLiteral("bent"), pc);
    // Trial 3 is the only trial on terminal 5201 in host year 2025.
    ASSERT_EQ(mine.rows.size(), 1);
    const int t = fieldIndex(mine, "terminal_id");
    const QVariantList row = mine.rows.first();
    remote::Delta move = modify(mine, row, "terminal_id");
    // The target terminal is set outright rather than derived by changed().
    move.rows[0].newValues[t] = 5202;
    // The role-4 user makes the move; the role-2 user keeps the row read from terminal 5201.
    ASSERT_FALSE(refused(apply(QStringLiteral("eva"), pc, move)));
    const QString afterEva = snapshot();

    // bent, on the row he read: moving it to terminal 1 and taking it off are both told in words,
    // with the terminal it is on now, and change nothing.
    remote::Delta mineMove = modify(mine, row, "terminal_id");
    mineMove.rows[0].newValues[t] = 1;
    // Both deltas still carry terminal 5201 as the old value.
    for (const remote::Delta& d : {mineMove, other(mine, row, remote::DeltaKind::Delete)}) {
        const QCborMap reply = apply(QStringLiteral("bent"), pc, d);
        ASSERT_TRUE(RawFrameClient::ok(reply)) << RawFrameClient::errorMessage(reply).toStdString();
        const remote::ApplyResult result = remote::applyResultFromCbor(reply);
        ASSERT_EQ(result.errors.size(), 1);
        EXPECT_EQ(result.errors.first().code, 1);
        EXPECT_EQ(result.errors.first().message, kMovedTo3);
        EXPECT_EQ(result.errors.first().current.value(QStringLiteral("terminal_id")).toLongLong(), 5202);
        // The stored values name only the terminal, not the trial's key.
        EXPECT_FALSE(result.errors.first().current.contains(QStringLiteral("kardex_id")));
        EXPECT_TRUE(snapshot() == afterEva);
    }

    // Merged with what is stored, bent's choice goes through: the trial is on terminal 1, once.
    remote::Delta merged = mineMove;
    // Only the old value changes, to the stored 5202; the new value stays 1, so the move starts
    // from where the trial now is.
    merged.rows[0].oldValues[t] = 5202;
    const QCborMap reply = apply(QStringLiteral("bent"), pc, merged);
    EXPECT_FALSE(refused(reply)) << RawFrameClient::errorMessage(reply).toStdString();
    // group_concat over the trial's rows gives "1" only when exactly one row holds terminal 1; a
    // leftover 5202 row would give "1,5202" or "5202,1".
    EXPECT_EQ(
        sql(QStringLiteral("SELECT group_concat(terminal_id) FROM forsoeg_terminal WHERE kardex_id = 3")).toString(),
        QStringLiteral("1"));

    // A trial is on one terminal at a time: putting it on a second is refused in words.
    remote::Delta second = other(mine, row, remote::DeltaKind::Insert, {{"terminal_id", 5202}});
    const QCborMap twice = apply(QStringLiteral("bent"), pc, second);
    ASSERT_TRUE(refused(twice));
    // The test accepts either form of refusal, so the message comes from the row error when the
    // request was answered, or else from the request's own error.
    const QString why = RawFrameClient::ok(twice) ? remote::applyResultFromCbor(twice).errors.first().message
                                                  : RawFrameClient::errorMessage(twice);
    EXPECT_EQ(why, QStringLiteral("Forsøg 010022501 løbenr. 002 er allerede på håndterminal 1"));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM forsoeg_terminal WHERE kardex_id = 3")).toInt(), 1);
}

// A read counts as served when it gives any rows. Trial 8 belongs to unit 12 and is served to that
// unit's user; trial 2 of unit 11 is served to a user of unit 11 and to the role-6 user who sees
// unit 11.
TEST_F(Access, AnotherUnitsTrialIsNeitherServedNorNamedInMethods)
{
    const struct {
        const char* user;
        const char* provider;
        QList<QPair<const char*, QVariant>> params;
        bool served;
    } reads[] = {
        {"carla", "prvDesign", {{"pKardexid", 2}}, false},      {"carla", "prvGrundopl", {{"pKardexid", 2}}, false},
        {"carla", "prvParcmaal", {{"pmaalparm_id", 1}}, false}, {"carla", "prvNotaterFoto", {{"pnotaterid", 2}}, false},
        {"gitte", "prvDesign", {{"pKardexid", 2}}, true},       {"bent", "prvDesign", {{"pKardexid", 2}}, true},
        {"carla", "prvDesign", {{"pKardexid", 8}}, true},
    };
    for (const auto& r : reads) {
        // No field is named: the case is only read.
        ProviderCase pc{r.provider, r.params, "", {}};
        EXPECT_EQ(!rows(QLatin1String(r.user), pc).rows.isEmpty(), r.served) << r.user << " " << r.provider;
    }

    const QString before = snapshot();
    const struct {
        const char* user;
        const char* method;
        QVariantList args;
        bool allowed;
    } calls[] = {
        {"carla", "getMaalparmCount", {2}, false},     {"carla", "getDesignDimensions", {2}, false},
        {"carla", "updateGlobDato", {2}, false},       {"carla", "addNotat", {2}, false},
        {"carla", "deleteNotat", {1}, false},          {"anna", "updateGlobDato", {2}, false},
        {"gitte", "updateGlobDato", {2}, false},       {"gitte", "getMaalparmCount", {2}, true},
        {"bent", "updateGlobDato", {1}, false},        {"bent", "getMaalparmCount", {2}, true},
        {"carla", "getReadOnlyState", {"2025"}, true},
    };
    // Whether a call was allowed is judged by the reply alone; the snapshot after the statements
    // checks that the refused calls changed nothing.
    for (const auto& c : calls) {
        const QCborMap r =
            as(QLatin1String(c.user)).invoke(QLatin1String(c.method), c.args, QStringLiteral("call"), kRdm);
        EXPECT_EQ(RawFrameClient::ok(r), c.allowed)
            << c.user << " " << c.method << ": " << RawFrameClient::errorMessage(r).toStdString();
    }

    const struct {
        const char* user;
        const char* op;
        const char* text;
        QVariantList args;
    } statements[] = {
        {"carla", "open", "SELECT dbo.GetKardexPlanOwnerTvkNr(:kardexId)", {2}},
        {"carla", "open", "SELECT dbo.fnGetKardexDesignTypeId(:kardexId)", {2}},
        {"carla", "open", "SELECT dbo.fnGetKardexSidstBeregnetDateTime(:kardexId)", {2}},
        {"carla", "execute", "exec DbVl_Slet_Enkeltforsog :kardexId", {2}},
        {"gitte", "execute", "exec DbVl_Slet_Enkeltforsog :kardexId", {2}},
        {"bent", "execute", "exec DbVl_Slet_Enkeltforsog :kardexId", {1}},
        {"gitte", "execute", "exec kardex_FlytTilAndenTrivelsksenhed_Proc :kardexId, :tvk_nr", {2, 12}},
        {"carla", "execute", "exec pcvl_ManuelBeregnKardex :kardexId", {2}},
    };
    // Free statements go through prvTmpProc, with the statement as the command; every one listed
    // must fail.
    for (const auto& s : statements) {
        // Every statement takes kardexId; the one move statement also takes tvk_nr.
        QCborArray params{RawFrameClient::param(QStringLiteral("kardexId"), s.args.at(0), QStringLiteral("int"))};
        if (s.args.size() > 1)
            params.append(RawFrameClient::param(QStringLiteral("tvk_nr"), s.args.at(1), QStringLiteral("int")));
        QCborMap m;
        m.insert(QStringLiteral("op"), QLatin1String(s.op));
        m.insert(QStringLiteral("module"), kRdm);
        m.insert(QStringLiteral("provider"), QStringLiteral("prvTmpProc"));
        m.insert(QStringLiteral("command"), QLatin1String(s.text));
        m.insert(QStringLiteral("params"), params);
        const QCborMap r = as(QLatin1String(s.user)).request(m);
        EXPECT_FALSE(RawFrameClient::ok(r)) << s.user << " " << s.text;
    }
    EXPECT_TRUE(snapshot() == before);

    // The server's read-only answer is the write rule's.
    const struct {
        const char* user;
        int unit;
        const char* year;
        bool readOnly;
    } states[] = {{"bent", 11, "2025", false},  {"bent", 11, "2024", true},  {"anna", 11, "2025", true},
                  {"gitte", 12, "2025", false}, {"gitte", 11, "2025", true}, {"eva", 12, "2026", false}};
    for (const auto& s : states) {
        RawFrameClient& c = as(QLatin1String(s.user));
        ASSERT_TRUE(RawFrameClient::ok(c.invoke(QStringLiteral("tvknr"), {s.unit}, QStringLiteral("set"), kRdm)));
        const QCborMap r =
            c.invoke(QStringLiteral("getReadOnlyState"), {QLatin1String(s.year)}, QStringLiteral("call"), kRdm);
        EXPECT_EQ(r.value(QStringLiteral("result")).toBool(), s.readOnly) << s.user << " " << s.unit << " " << s.year;
    }
    // A unit the session may not see is not chosen; the shown unit stays the one the table holds.
    EXPECT_FALSE(RawFrameClient::ok(
        as(QStringLiteral("carla")).invoke(QStringLiteral("tvknr"), {11}, QStringLiteral("set"), kRdm)));
    // The refused choice leaves this user's stored unit at 12.
    EXPECT_EQ(as(QStringLiteral("carla"))
                  .invoke(QStringLiteral("tvknr"), {}, QStringLiteral("get"), kRdm)
                  .value(QStringLiteral("result"))
                  .toInteger(),
              12);
}

// A validation key for a trial or plan report is issued only for an id the user may read. A user
// of another unit, a Norwegian user and an unknown id such as 999999 all get an error.
TEST_F(Access, ReportKeysAreIssuedOnlyForWhatTheSessionMaySee)
{
    const struct {
        const char* user;
        const char* method;
        int id;
        bool issued;
    } calls[] = {
        {"bent", "GetKardexValidationKey", 2, true},  {"carla", "GetKardexValidationKey", 2, false},
        {"carla", "GetKardexValidationKey", 8, true}, {"gitte", "GetKardexValidationKey", 2, true},
        {"ola", "GetKardexValidationKey", 2, false},  {"bent", "GetKardexValidationKey", 999999, false},
        {"bent", "GetPlanValidationKey", 1, true},    {"carla", "GetPlanValidationKey", 1, false},
        {"ola", "GetPlanValidationKey", 1, false},    {"bent", "GetPlanValidationKey", 999999, false},
    };
    for (const auto& c : calls) {
        // The second argument is sent as null.
        const QCborMap r = as(QLatin1String(c.user)).invoke(QLatin1String(c.method), {c.id, QVariant()});
        EXPECT_EQ(RawFrameClient::ok(r), c.issued)
            << c.user << " " << c.method << " " << c.id << ": " << RawFrameClient::errorMessage(r).toStdString();
    }
}

// The two coordinate statements, for this year's and last year's positions, are served only to the
// role-5 user. Every other role gets an error reply with no packet, so no rows are sent at all.
TEST_F(Access, EveryUnitsTrialPositionsAreServedToTheAdministratorAlone)
{
    const QString statements[] = {
        QStringLiteral("SELECT kardex_id, [UTMZONE], [EASTING], [NORTHING], [tvk_nr], MapMarkerColor FROM "
                       "KardexCoord_View where IndevaerendeAar = 1 and ForrigeAar = 0"),
        QStringLiteral("SELECT kardex_id, [UTMZONE], [EASTING], [NORTHING], [tvk_nr], MapMarkerColor FROM "
                       "KardexCoord_View where ForrigeAar = 1 and IndevaerendeAar = 0"),
    };
    const struct {
        const char* user;
        bool served;
    } users[] = {{"anna", false}, {"bent", false}, {"dan", false}, {"eva", false}, {"gitte", false}, {"finn", true}};
    for (const auto& u : users) {
        for (const QString& text : statements) {
            const QCborMap r = as(QLatin1String(u.user)).open(QStringLiteral("prvTmpProc"), text, {}, -1, kRdm);
            EXPECT_EQ(RawFrameClient::ok(r), u.served)
                << u.user << ": " << RawFrameClient::errorMessage(r).toStdString();
            if (!u.served) {
                EXPECT_FALSE(r.contains(QStringLiteral("packet"))) << u.user;
            }
        }
    }
}

// Plan reads and texts must follow the plan's visibility, and methods on plans out of reach must
// fail without changing anything. The plan window's unit choice must follow the user across
// connections.
TEST_F(Access, AnotherUnitsPlanIsNeitherServedNorNamedInMethods)
{
    const QString plan = QLatin1String(kPlan);
    const struct {
        const char* user;
        int planId;
        bool served;
    } reads[] = {{"carla", 1, false}, {"ola", 1, false},  {"gitte", 1, true}, {"dan", 1, true},
                 {"carla", 11, true}, {"finn", 14, true}, {"eva", 14, false}};
    for (const auto& r : reads) {
        ProviderCase pc{"prvPlanId", {{"pPlanid", r.planId}}, "", {}, false, kPlan};
        EXPECT_EQ(!rows(QLatin1String(r.user), pc).rows.isEmpty(), r.served) << r.user << " " << r.planId;
        // Measure-parameter 1's texts are checked only in the rows about plan 1 and must be served
        // exactly when that plan is.
        ProviderCase text{"prvMaalparmp_language", {{"pmaalparmp_id", 1}}, "", {}, false, kPlan};
        if (r.planId == 1) {
            EXPECT_EQ(!rows(QLatin1String(r.user), text).rows.isEmpty(), r.served) << r.user << " texts";
        }
    }

    const QString before = snapshot();
    const struct {
        const char* user;
        const char* method;
        QVariantList args;
    } refusedCalls[] = {
        {"carla", "updateGlobDato", {1}},
        {"gitte", "updateGlobDato", {1}},
        {"dan", "updateGlobDato", {11}},
        {"anna", "addPlanret", {1}},
        {"carla", "godkendPlan", {1}},
        {"gitte", "deletePlanid", {10}},
        {"carla", "forsoegExists", {1}},
        {"ola", "fleraarigPlan", {1}},
        {"carla", "addPlanId", {11, "010112699", "2026", 1, 1}},
        {"gitte", "addPlanId", {11, "010112699", "2026", 1, 1}},
        {"carla", "copyPlanId", {1, 12, "010122699", "2026", 1, 1}},
        {"gitte", "deleteFaktorerOver", {5, 1}},
    };
    // Each call goes to the plan module and must fail, whether it only reads, as forsoegExists
    // does, or writes.
    for (const auto& c : refusedCalls) {
        const QCborMap r =
            as(QLatin1String(c.user)).invoke(QLatin1String(c.method), c.args, QStringLiteral("call"), plan);
        EXPECT_FALSE(RawFrameClient::ok(r)) << c.user << " " << c.method;
    }
    // The next year's number is computed only for a plan in sight.
    for (const auto& [user, shown] : {std::pair{"carla", false}, std::pair{"gitte", true}}) {
        const QCborMap r = as(QLatin1String(user))
                               .open(QStringLiteral("prvTmpProc"),
                                     QStringLiteral("SELECT dbo.CalcForlaengetPlanNrFromPivotPlanId(:planid)"),
                                     {RawFrameClient::param(QStringLiteral("planid"), 1, QStringLiteral("int"))});
        ASSERT_TRUE(RawFrameClient::ok(r)) << RawFrameClient::errorMessage(r).toStdString();
        const remote::DataPacket p = remote::dataPacketFromCbor(r.value(QStringLiteral("packet")).toMap());
        ASSERT_EQ(p.rows.size(), 1);
        // A plan out of sight is not refused: the answer is still one row, holding null.
        EXPECT_EQ(!p.rows.first().first().isNull(), shown) << user;
    }
    EXPECT_TRUE(snapshot() == before);

    // The same calls on a plan the user may write go through.
    EXPECT_TRUE(RawFrameClient::ok(
        as(QStringLiteral("gitte")).invoke(QStringLiteral("updateGlobDato"), {11}, QStringLiteral("call"), plan)));
    // The role-2 user of unit 11 writes plan 1, where the role-1 user's addPlanret above was
    // refused.
    EXPECT_TRUE(RawFrameClient::ok(
        as(QStringLiteral("bent")).invoke(QStringLiteral("addPlanret"), {1}, QStringLiteral("call"), plan)));

    // The plan window's unit: one a user may see, kept in one table for every connection of the user.
    RawFrameClient& gitte = as(QStringLiteral("gitte"));
    // Unit 21 is out of this user's sight, so that choice is refused before 11 is set.
    EXPECT_FALSE(RawFrameClient::ok(gitte.invoke(QStringLiteral("tvknr"), {21}, QStringLiteral("set"), plan)));
    ASSERT_TRUE(RawFrameClient::ok(gitte.invoke(QStringLiteral("tvknr"), {11}, QStringLiteral("set"), plan)));
    // A fresh client outside the per-user cache, so the answer cannot come from the first
    // connection's session.
    RawFrameClient second;
    ASSERT_TRUE(second.connectTo(m_server.port()));
    ASSERT_TRUE(RawFrameClient::ok(second.login(QStringLiteral("gitte"), QStringLiteral("demo"))));
    EXPECT_EQ(second.invoke(QStringLiteral("tvknr"), {}, QStringLiteral("get"), plan)
                  .value(QStringLiteral("result"))
                  .toInteger(),
              11);
    // The choice is stored per user in trialplan_unit_choice, which is why the second connection
    // reads 11 at once.
    EXPECT_EQ(sql(QStringLiteral("SELECT tvk_nr FROM trialplan_unit_choice WHERE user_id = 7")).toInt(), 11);
    // Another user's plan unit is untouched by that choice and stays 12.
    EXPECT_EQ(as(QStringLiteral("carla"))
                  .invoke(QStringLiteral("tvknr"), {}, QStringLiteral("get"), plan)
                  .value(QStringLiteral("result"))
                  .toInteger(),
              12);
}
