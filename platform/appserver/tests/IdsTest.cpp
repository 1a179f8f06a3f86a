// Ids and deletes, against the real server: an id is never handed out twice, a
// delete takes what hangs on its row along (or is refused while it has rows a
// person must remove first), and what two people do to the same rows at once is
// answered as another user's change, never with the database's own words.
//
// Demo data: trial 2 of unit 11 (measurement time 2), trials 5 and 6 of unit 11 in 2026
// with activities 3 and 17 planned by growth stage; plan 1 of unit 11 (texts section 14
// the highest, standard text 110001, parameter 1); trial 3 without reference levels.
// bent (role 2, unit 11) and eva (role 4, unit 11).

#include "AppServerProcess.h"
#include "Provider.h"
#include "RawFrameClient.h"

#include <QCborArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using fennaro::testing::AppServerProcess;
using fennaro::testing::RawFrameClient;
namespace remote = fennaro::remote;

namespace {

const QString kRegister = QStringLiteral("rdmMidasServer");
const QString kPlans = QStringLiteral("rdmMidasTrialPlan");
const QString kStaleText = QStringLiteral("Posten findes ikke længere eller er ændret af en anden bruger");

// Tables keyed by an "id" the server does not hand out for a client to delete: lists the scripts
// keep, a row keyed by its owner's id (a note's picture, a sketch's content), logs no client holds,
// and the norm items, which are never deleted.
bool idNotHandedOut(const QString& table)
{
    static const QStringList kTables = {QStringLiteral("languages"),
                                        QStringLiteral("countries"),
                                        QStringLiteral("login_log"),
                                        QStringLiteral("db_connect_log"),
                                        QStringLiteral("notaterfoto"),
                                        QStringLiteral("skitseindhold"),
                                        QStringLiteral("fb"),
                                        QStringLiteral("kontaktpersoner"),
                                        QStringLiteral("register_serie")};
    if (kTables.contains(table)) return true;
    return table.startsWith(QLatin1String("norm")) &&
           (table.endsWith(QLatin1String("_common")) || table.endsWith(QLatin1String("_language")) ||
            table.endsWith(QLatin1String("_country")));
}

class Ids : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString(); }
    void TearDown() override
    {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("ids-test"));
    }

    QSqlDatabase db()
    {
        if (!m_db.isValid()) {
            m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ids-test"));
            m_db.setDatabaseName(m_server.dbPath());
            EXPECT_TRUE(m_db.open());
            QSqlQuery q(m_db);
            EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA foreign_keys=ON")));
        }
        return m_db;
    }
    QVariant value(const QString& sql)
    {
        QSqlQuery q(db());
        if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }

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
    // A method's answer (its by-reference arguments in "args").
    QCborMap call(const QString& user, const QString& module, const QString& method, const QVariantList& args)
    {
        return as(user).invoke(method, args, QStringLiteral("call"), module);
    }
    remote::DataPacket rows(const QString& user, const QString& module, const QString& provider,
                            const QList<QPair<QString, QVariant>>& params)
    {
        QCborArray a;
        for (const auto& p : params)
            a.append(RawFrameClient::param(p.first, p.second,
                                           p.second.typeId() == QMetaType::QString ? QStringLiteral("string")
                                                                                   : QStringLiteral("int")));
        const QCborMap r = as(user).open(provider, QString(), a, -1, module);
        EXPECT_TRUE(RawFrameClient::ok(r))
            << provider.toStdString() << ": " << RawFrameClient::errorMessage(r).toStdString();
        return remote::dataPacketFromCbor(r.value(QStringLiteral("packet")).toMap());
    }
    static int fieldIndex(const remote::DataPacket& p, const QString& name)
    {
        for (qsizetype i = 0; i < p.fields.size(); ++i)
            if (p.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
        ADD_FAILURE() << "no field " << name.toStdString();
        return 0;
    }
    static QVariantList rowWhere(const remote::DataPacket& p, const QString& field, const QVariant& v)
    {
        const int i = fieldIndex(p, field);
        for (const QVariantList& r : p.rows)
            if (r.value(i).toLongLong() == v.toLongLong()) return r;
        return {};
    }
    static remote::Delta delta(const remote::DataPacket& p, remote::DeltaKind kind, const QVariantList& oldRow,
                               const QVariantList& newRow)
    {
        remote::Delta d;
        for (const remote::FieldDesc& f : p.fields)
            d.fields.append(f.name);
        remote::DeltaRow r;
        r.kind = kind;
        r.row = 1;
        r.oldValues = kind == remote::DeltaKind::Insert ? QVariantList(newRow.size()) : oldRow;
        r.newValues = kind == remote::DeltaKind::Delete ? oldRow : newRow;
        for (qsizetype i = 0; i < r.newValues.size(); ++i)
            r.changed.append(kind == remote::DeltaKind::Insert || r.oldValues.value(i) != r.newValues.value(i));
        d.rows.append(r);
        return d;
    }
    remote::ApplyResult apply(const QString& user, const QString& module, const QString& provider,
                              const remote::Delta& d, QString* error = nullptr)
    {
        QCborMap m;
        m.insert(QStringLiteral("op"), QStringLiteral("apply"));
        m.insert(QStringLiteral("module"), module);
        m.insert(QStringLiteral("provider"), provider);
        m.insert(QStringLiteral("command"), QString());
        m.insert(QStringLiteral("params"), QCborArray());
        m.insert(QStringLiteral("delta"), remote::toCbor(d));
        m.insert(QStringLiteral("maxErrors"), 0);
        const QCborMap reply = as(user).request(m);
        if (!RawFrameClient::ok(reply)) {
            if (error)
                *error = RawFrameClient::errorMessage(reply);
            else
                ADD_FAILURE() << provider.toStdString() << ": " << RawFrameClient::errorMessage(reply).toStdString();
            return {};
        }
        return remote::applyResultFromCbor(reply);
    }

    AppServerProcess m_server;
    QSqlDatabase m_db;
    std::map<QString, std::unique_ptr<RawFrameClient>> m_clients;
};

} // namespace

// Every table whose ids the server hands out: its highest row is deleted and a copy of it added.
// The copy gets an id never given before, and nothing of the deleted row is left to hang on it:
// rows that belong to the deleted one go with it (a row refusing the delete is removed first, as a
// person must), and the new row starts with only what its own making gave it.
TEST_F(Ids, EveryTableWhoseIdsAClientHoldsGivesEachIdOnceAndADeleteTakesWhatHangsOnIt)
{
    m_server.kill(); // the database as the server left it, read and written here alone
    QStringList tables;
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                          "'sqlite_%' ORDER BY name")));
        while (q.next())
            tables << q.value(0).toString();
    }
    // Which tables hang on which: table -> (child table, its column, what a delete does).
    struct Child {
        QString table, column, onDelete;
    };
    std::map<QString, QList<Child>> children;
    for (const QString& t : std::as_const(tables)) {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA foreign_key_list('%1')").arg(t)));
        while (q.next())
            children[q.value(2).toString()].append({t, q.value(3).toString(), q.value(6).toString()});
    }
    int swept = 0;
    for (const QString& t : std::as_const(tables)) {
        QSqlQuery info(db());
        ASSERT_TRUE(info.exec(QStringLiteral("PRAGMA table_info('%1')").arg(t)));
        QStringList columns, keys;
        QString keyType;
        while (info.next()) {
            columns << info.value(1).toString();
            if (info.value(5).toInt() > 0) {
                keys << info.value(1).toString();
                keyType = info.value(2).toString();
            }
        }
        if (keys != QStringList{QStringLiteral("id")} || keyType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive))
            continue;
        if (idNotHandedOut(t)) continue;
        SCOPED_TRACE(t.toStdString());
        EXPECT_TRUE(value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(t))
                        .toString()
                        .contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive));
        const qint64 last = value(QStringLiteral("SELECT max(id) FROM \"%1\"").arg(t)).toLongLong();
        if (last == 0) continue;
        ++swept;
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("SAVEPOINT sweep")));
        const QList<Child> kids = children[t];
        std::map<QString, qint64> before; // each child table's last row before the new row was made
        for (const Child& c : kids) {
            before[c.table] =
                value(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM \"%1\"").arg(c.table)).toLongLong();
            if (c.onDelete != u"CASCADE") {
                ASSERT_TRUE(
                    q.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = %3").arg(c.table, c.column).arg(last)))
                    << q.lastError().text().toStdString();
            }
        }
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TEMP TABLE kept AS SELECT * FROM \"%1\" WHERE id = %2").arg(t).arg(last)));
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM \"%1\" WHERE id = %2").arg(t).arg(last)))
            << q.lastError().text().toStdString();
        for (const Child& c : kids)
            EXPECT_EQ(
                value(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = %3").arg(c.table, c.column).arg(last))
                    .toInt(),
                0)
                << c.table.toStdString() << "." << c.column.toStdString() << " keeps rows of the deleted row";
        QStringList copied = columns;
        copied.removeAll(QStringLiteral("id"));
        for (QString& c : copied)
            c = u'"' + c + u'"';
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %2 FROM temp.kept")
                               .arg(t, copied.join(QStringLiteral(", ")))))
            << q.lastError().text().toStdString();
        const qint64 made = q.lastInsertId().toLongLong();
        EXPECT_GT(made, last) << "the deleted row's id came back";
        for (const Child& c : kids)
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = %3 AND rowid <= %4")
                                .arg(c.table, c.column)
                                .arg(made)
                                .arg(before[c.table]))
                          .toInt(),
                      0)
                << c.table.toStdString() << "." << c.column.toStdString() << " hangs an older row on the new one";
        ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE temp.kept")));
        ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK TO sweep")));
        ASSERT_TRUE(q.exec(QStringLiteral("RELEASE sweep")));
    }
    EXPECT_GE(swept, 50); // the register's and the plans' tables, not a few by chance
}

// The measurement parameter a person deletes takes its values along; the next one added is a new
// parameter with a new id and no values of its own yet.
TEST_F(Ids, ADeletedParameterTakesItsValuesAndTheNextOneStartsEmpty)
{
    const QString bent = QStringLiteral("bent");
    auto addParameter = [&] {
        const QCborMap r =
            call(bent, kRegister, QStringLiteral("AddMaalparm"), {2, QStringLiteral("079001"), QStringLiteral("P"), 0});
        EXPECT_TRUE(RawFrameClient::ok(r)) << RawFrameClient::errorMessage(r).toStdString();
        return r.value(QStringLiteral("result")).toInteger();
    };
    const qint64 first = addParameter();
    ASSERT_GT(first, 0);
    // Values typed for three plots.
    const remote::DataPacket none =
        rows(bent, kRegister, QStringLiteral("prvParcmaal"), {{QStringLiteral("pmaalparm_id"), first}});
    for (int plot = 1; plot <= 3; ++plot) {
        QVariantList row(none.fields.size());
        row[fieldIndex(none, QStringLiteral("id"))] = -plot;
        row[fieldIndex(none, QStringLiteral("maalparm_id"))] = first;
        row[fieldIndex(none, QStringLiteral("INTNR"))] = plot;
        row[fieldIndex(none, QStringLiteral("VAERDI"))] = 1.4 + plot / 10.0;
        const remote::ApplyResult r =
            apply(bent, kRegister, QStringLiteral("prvParcmaal"), delta(none, remote::DeltaKind::Insert, {}, row));
        ASSERT_TRUE(r.errors.isEmpty()) << r.errors.first().message.toStdString();
    }
    // The parameter is deleted as the measurement page deletes it.
    const remote::DataPacket parms =
        rows(bent, kRegister, QStringLiteral("prvMaalparm"), {{QStringLiteral("pKardexid"), 2}});
    const QVariantList row = rowWhere(parms, QStringLiteral("id"), first);
    ASSERT_FALSE(row.isEmpty());
    const remote::ApplyResult del =
        apply(bent, kRegister, QStringLiteral("prvMaalparm"), delta(parms, remote::DeltaKind::Delete, row, {}));
    ASSERT_TRUE(del.errors.isEmpty()) << del.errors.first().message.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM parcmaal WHERE maalparm_id = %1").arg(first)).toInt(), 0);

    const qint64 second = addParameter();
    EXPECT_GT(second, first);
    EXPECT_TRUE(rows(bent, kRegister, QStringLiteral("prvParcmaal"), {{QStringLiteral("pmaalparm_id"), second}})
                    .rows.isEmpty());
}

// A section copied on the plan's texts page and then deleted is not pasted as another: the new
// section added meanwhile has an id of its own, and the paste says the copied one is gone.
TEST_F(Ids, ACopiedSectionThatWasDeletedIsNotPastedAsAnother)
{
    const QString bent = QStringLiteral("bent");
    const qint64 copied = value(QStringLiteral("SELECT max(id) FROM valgtxt WHERE planid_id = 1")).toLongLong();
    ASSERT_GT(copied, 0);
    const int sections = value(QStringLiteral("SELECT count(*) FROM valgtxt WHERE planid_id = 1")).toInt();
    ASSERT_TRUE(RawFrameClient::ok(call(bent, kPlans, QStringLiteral("deleteValgtxt"), {copied})));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM valgtxt_language WHERE valgtxt_id = %1").arg(copied)).toInt(),
              0);
    const QCborMap added =
        call(bent, kPlans, QStringLiteral("addValgtxtFromNorm11"), {QStringLiteral("110001"), 1, 3, 99});
    ASSERT_TRUE(RawFrameClient::ok(added)) << RawFrameClient::errorMessage(added).toStdString();
    const qint64 made = added.value(QStringLiteral("result")).toInteger();
    EXPECT_GT(made, copied);

    const QCborMap pasted = call(bent, kPlans, QStringLiteral("pasteButtomValgtxt"), {1, 3, copied, false});
    EXPECT_FALSE(RawFrameClient::ok(pasted));
    EXPECT_EQ(RawFrameClient::errorMessage(pasted),
              QStringLiteral("Tekstafsnittet findes ikke længere, eller du har ikke adgang til det."));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM valgtxt WHERE planid_id = 1")).toInt(), sections);
}

// Two people at once: the row another person made first, or the row another person deleted, is
// answered as another user's change (code 1) in the session's language, with what is stored now
// where there is something, and nothing is written.
TEST_F(Ids, RowsTwoPeopleWriteAtOnceAreAnsweredAsAnotherUsersChange)
{
    // Both make trial 3's first reference-level row; eva is first.
    const remote::DataPacket levels =
        rows(QStringLiteral("bent"), kRegister, QStringLiteral("prvKardex_Forholdstalsled"),
             {{QStringLiteral("pKardexid"), 3}});
    ASSERT_TRUE(levels.rows.isEmpty());
    auto levelRow = [&](int f1) {
        QVariantList r(levels.fields.size());
        r[fieldIndex(levels, QStringLiteral("kardex_id"))] = 3;
        for (int n = 1; n <= 4; ++n)
            r[fieldIndex(levels, QStringLiteral("ForholdstalsLedNrF%1").arg(n))] = n == 1 ? f1 : 0;
        return r;
    };
    ASSERT_TRUE(apply(QStringLiteral("eva"), kRegister, QStringLiteral("prvKardex_Forholdstalsled"),
                      delta(levels, remote::DeltaKind::Insert, {}, levelRow(2)))
                    .errors.isEmpty());
    const remote::ApplyResult second =
        apply(QStringLiteral("bent"), kRegister, QStringLiteral("prvKardex_Forholdstalsled"),
              delta(levels, remote::DeltaKind::Insert, {}, levelRow(4)));
    ASSERT_EQ(second.errors.size(), 1);
    EXPECT_EQ(second.errors.first().code, 1);
    EXPECT_EQ(second.errors.first().message, kStaleText);
    EXPECT_EQ(second.errors.first().current.value(QStringLiteral("ForholdstalsLedNrF1")).toInt(), 2);
    EXPECT_EQ(
        value(QStringLiteral("SELECT ForholdstalsLedNrF1 FROM kardex_forholdstalsled WHERE kardex_id = 3")).toInt(), 2);

    // eva deletes the plan's parameter 1 while bent adds an analysis to it.
    const remote::DataPacket analyses =
        rows(QStringLiteral("bent"), kPlans, QStringLiteral("prvAnalyserP"), {{QStringLiteral("pmaalparmp_id"), 1}});
    ASSERT_TRUE(RawFrameClient::ok(call(QStringLiteral("eva"), kPlans, QStringLiteral("deleteMaalparmP"), {1})));
    QVariantList analysis(analyses.fields.size());
    analysis[fieldIndex(analyses, QStringLiteral("id"))] = -1;
    analysis[fieldIndex(analyses, QStringLiteral("maalparmp_id"))] = 1;
    analysis[fieldIndex(analyses, QStringLiteral("LSNNR"))] = QStringLiteral("190001");
    const remote::ApplyResult orphan = apply(QStringLiteral("bent"), kPlans, QStringLiteral("prvAnalyserP"),
                                             delta(analyses, remote::DeltaKind::Insert, {}, analysis));
    ASSERT_EQ(orphan.errors.size(), 1);
    EXPECT_EQ(orphan.errors.first().code, 1);
    EXPECT_EQ(orphan.errors.first().message, kStaleText);
    EXPECT_TRUE(orphan.errors.first().current.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM analyserp WHERE maalparmp_id = 1")).toInt(), 0);
}

// The week list has every activity the overview puts in that week, those planned by growth stage
// too, also after one is moved to another week.
TEST_F(Ids, AnActivityPlannedByGrowthStageIsInItsWeeksList)
{
    const QString bent = QStringLiteral("bent");
    struct Week {
        int week = 0, year = 0;
    };
    auto overviewWeek = [&](qint64 activity) {
        const remote::DataPacket all = rows(bent, kRegister, QStringLiteral("prvTotalAktivitet"),
                                            {{QStringLiteral("phostaar"), QStringLiteral("2026")}});
        const QVariantList r = rowWhere(all, QStringLiteral("aktivitet_id"), activity);
        EXPECT_FALSE(r.isEmpty()) << "activity " << activity << " is not in the overview";
        return Week{r.value(fieldIndex(all, QStringLiteral("Ugenr"))).toInt(),
                    r.value(fieldIndex(all, QStringLiteral("aar"))).toInt()};
    };
    auto inWeekList = [&](qint64 activity, const Week& w) {
        const remote::DataPacket list = rows(bent, kRegister, QStringLiteral("prvUgeplan"),
                                             {{QStringLiteral("@hostaar"), QStringLiteral("2026")},
                                              {QStringLiteral("@ugenr"), w.week},
                                              {QStringLiteral("@aar"), w.year}});
        return !rowWhere(list, QStringLiteral("aktivitet_id"), activity).isEmpty();
    };
    const struct {
        qint64 activity, trial;
    } staged[] = {{3, 5}, {17, 6}};
    for (const auto& s : staged) {
        SCOPED_TRACE("activity " + std::to_string(s.activity));
        const Week planned = overviewWeek(s.activity);
        ASSERT_GT(planned.week, 0);
        EXPECT_TRUE(inWeekList(s.activity, planned));
        // Moved two weeks on, as "Flyt" on the weekly plan moves it.
        const remote::DataPacket own =
            rows(bent, kRegister, QStringLiteral("prvAktivitet"), {{QStringLiteral("pKardexid"), s.trial}});
        const QVariantList was = rowWhere(own, QStringLiteral("id"), s.activity);
        ASSERT_FALSE(was.isEmpty());
        QVariantList moved = was;
        moved[fieldIndex(own, QStringLiteral("UgeFlyt"))] =
            was.value(fieldIndex(own, QStringLiteral("UgeFlyt"))).toInt() + 2;
        const remote::ApplyResult r =
            apply(bent, kRegister, QStringLiteral("prvAktivitet"), delta(own, remote::DeltaKind::Modify, was, moved));
        ASSERT_TRUE(r.errors.isEmpty()) << r.errors.first().message.toStdString();
        const Week now = overviewWeek(s.activity);
        EXPECT_NE(now.week * 100 + now.year, planned.week * 100 + planned.year);
        EXPECT_TRUE(inWeekList(s.activity, now));
        EXPECT_FALSE(inWeekList(s.activity, planned));
    }
}
