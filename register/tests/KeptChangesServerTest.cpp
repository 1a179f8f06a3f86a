// The register's kept changes against a real stand-in server: a kept new row the server had already
// stored is not stored again, a link that drops while the server runs is a lost connection (kept
// and restarted, never a session no one signed in to), and every dataset the module makes that a
// person types into joins the kept changes; a trial deleted or moved as the server ends is kept and
// stored once; so is a file attached to a note as the server ends.

#include "AppServerProcess.h"
#include "ClientFolders.h"
#include "FbRows.h"
#include "KardexData.h"
#include "KeptChanges.h"
#include "LookupHandler.h"
#include "NotatLogic.h"
#include "RecoveredChanges.h"
#include "RegisterKeptChanges.h"
#include "RemoteErrors.h"
#include "SecondSession.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

class KeptRegisterRestarter final : public IRestarter {
public:
    int restarts = 0;
    void restart() override { ++restarts; }
};

class KeptRegister : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, nullptr, &m_clock, &m_sleeper);
        signIn();
    }
    // bent on unit 11, host year 2025, the trial list on trial 2.
    void signIn()
    {
        m_main.reset();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->setRestarter(&m_restarter);
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        m_main = std::make_unique<TdtmMain>();
        m_main->Settvknr(11);
        m_main->SetHostAar(QStringLiteral("2025"));
        m_main->shConTovelund()->open();
        m_main->shConTovelund()->setProperty(QStringLiteral("tvknr"), 11);
        m_main->setNormVersion();
        m_main->setHostaarLock();
        m_main->cdKardex()->paramByName(QStringLiteral("pHostaar")).setValue(QStringLiteral("2025"));
        ClientDataSet* k = m_main->cdKardex();
        k->open();
        ASSERT_TRUE(k->locate(QStringLiteral("id"), 2));
    }
    void TearDown() override
    {
        registerKeptChangeSaver(QStringLiteral("rdmMidasServer"), {});
        for (const char* name : {"cdKardexSlet", "cdKardexFlyt", "cdOrgStofNy", "cdOrg50Ny", "cdForsbehSlet",
                                 "cdForsbehIndsat", "cdForsdosSlet", "cdSekmidSlet", "cdForsdosNy", "cdSekmidNy"})
            registerKeptChangeSaver(QStringLiteral("rdmMidasServer/") + QLatin1String(name), {});
        m_main.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }
    int basicTreatments()
    {
        return m_server.storedValue(QStringLiteral("SELECT count(*) FROM markbeh WHERE kardex_id = 2")).toInt();
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    FakeClock m_clock;
    RecordingSleeper m_sleeper;
    std::unique_ptr<ScopedServices> m_services;
    KeptRegisterRestarter m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<TdtmMain> m_main;
};

} // namespace

// The server stored the new basic treatment, and the connection went before its answer came: the
// change was kept as a new row. Stored again after the restart, it is the row stored then, and the
// kept line says "Gemt".
TEST_F(KeptRegister, AKeptNewRowTheServerHadStoredIsStoredOnce)
{
    ClientDataSet* m = m_main->cdMarkbeh();
    m->open();
    const int before = basicTreatments();
    m->append();
    m->fieldByName(QStringLiteral("kardex_id")).setValue(2);
    m->fieldByName(QStringLiteral("DATO")).setValue(QDateTime(QDate(2025, 4, 10), QTime(0, 0)));
    m->fieldByName(QStringLiteral("LSNNR")).setValue(QStringLiteral("030001"));
    m->fieldByName(QStringLiteral("MGD")).setValue(100.0);
    m->fieldByName(QStringLiteral("OMFANG")).setValue(QStringLiteral("350003"));
    m->post();

    // What the lost connection kept: the row as it was sent, in a folder of bent's.
    const QString folder = m_dir.filePath(QStringLiteral("kept"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("cdMarkbeh.xml"));
    m->saveToFile(file, ClientDataSet::SaveRows::Fetched);
    KeptFolder kept;
    kept.folder = folder;
    kept.login = m_dm->theKey();
    kept.userId = m_dm->userId();
    KeptPacket packet;
    packet.file = QStringLiteral("cdMarkbeh.xml");
    packet.dataSet = m->objectName();
    packet.module = QStringLiteral("rdmMidasServer");
    packet.provider = m->providerName();
    packet.commandText = m->commandText();
    packet.params = m->params().toValues();
    packet.lines = readableChanges(file, *m, &packet.rows);
    ASSERT_EQ(packet.lines.size(), 1);
    kept.packets << packet;
    ASSERT_TRUE(kept.write());

    // The send reached the server and was stored; its answer is what the connection lost.
    ASSERT_TRUE(m_main->updateDataset(m));
    ASSERT_EQ(basicTreatments(), before + 1);

    registerRegisterKeptChanges();
    const QList<QList<KeptLineResult>> results = storeKeptChanges(kept);
    ASSERT_EQ(results.size(), 1);
    ASSERT_EQ(results[0].size(), 1);
    EXPECT_EQ(results[0][0].state, KeptLineState::Stored) << results[0][0].reason.toStdString();
    EXPECT_EQ(keptLineResultText(results[0][0]), QStringLiteral("Gemt"));
    EXPECT_EQ(basicTreatments(), before + 1) << "the kept row was stored a second time";
    EXPECT_TRUE(kept.allStored());
}

// The server restarts on the same port while the register holds a change: the next save does not
// open a new link as if nothing happened (a session no one signed in to, "Not logged in"); it is a
// lost connection, the change is kept and the program restarts.
TEST_F(KeptRegister, ALinkThatDropsWhileTheServerRunsIsALostConnection)
{
    ClientDataSet* g = m_main->cdGrundopl();
    g->open();
    g->edit();
    g->fieldByName(QStringLiteral("FORF")).setValue(QStringLiteral("RUG"));
    g->post();
    ASSERT_TRUE(m_server.restartOnSamePort()) << m_server.errorString().toStdString();

    EXPECT_THROW(m_main->updateDataset(g), remote::SocketError);
    // The auto-save's tick meets the same and restarts, keeping the change.
    m_main->tmUpdateDataTimer();
    m_main->KeepAliveOk(m_dm.get());
    EXPECT_EQ(m_restarter.restarts, 1);
    ASSERT_FALSE(m_dm->lastRecoveryFile().isEmpty());
    EXPECT_TRUE(
        QDir(m_dm->lastRecoveryFile()).entryList(QDir::Files).join(u' ').contains(QStringLiteral("cdGrundopl")));
    for (const auto& a : m_prompt.asked)
        EXPECT_FALSE(a.text.contains(QStringLiteral("Not logged in"))) << a.text.toStdString();
}

// Every dataset the register's data module makes that a person can type into (it stores on the
// server and is not read-only) joined the kept changes as it was made; only the module's own norm
// copies and lists are left out.
TEST_F(KeptRegister, EveryDatasetOfTheModuleAPersonTypesIntoIsKept)
{
    QStringList missing, leftOut;
    for (ClientDataSet* ds : m_main->findChildren<ClientDataSet*>()) {
        if (ds->providerName().isEmpty() || ds->readOnly()) continue;
        const QString name = ds->objectName();
        const bool programsOwn = name.contains(QStringLiteral("Norm")) || name.contains(QStringLiteral("Ugeplan")) ||
                                 name.contains(QStringLiteral("TranslationCreate"));
        if (programsOwn)
            leftOut << name;
        else if (!keepsOnLostConnection(ds))
            missing << name;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
    for (const QString& name : std::as_const(leftOut))
        EXPECT_FALSE(keepsOnLostConnection(m_main->findChild<ClientDataSet*>(name))) << name.toStdString();
    // The grids' value datasets and a dialog's own dataset join without a line of their own.
    ClientDataSet dialogRows(QStringLiteral("cdDialogRows"));
    EXPECT_TRUE(keepsOnLostConnection(&dialogRows));
}

// The server ends as a treatment time, a dose or a specification is deleted, a dose or a specification is added, a time
// is pasted as new, a trial's five-year or fifty-year form is made, or the trial is deleted or moved to another unit:
// the call is kept for its person, its line names the trial once (as the list shows it), what the call does and what it
// changes on its page, the restart's folder holds it, and stored after the restart it is done once, also when the same
// kept folder is stored a second time.
TEST_F(KeptRegister, ATrialsFormMadeOrTheTrialDeletedOrMovedAsTheServerEndsIsKeptAndDoneOnce)
{
    // A dose and a specification go with what the page showed of them.
    ClientDataSet* fb = m_main->cdFb();
    fb->paramByName(QStringLiteral("pFaknr")).setValue(1);
    fb->open();
    const QString doseSeen = TFbRows::rowsAsSeen(fb, QStringLiteral("forsdos_id"), 23);
    const QString specSeen = TFbRows::rowsAsSeen(fb, QStringLiteral("sekmid_id"), 1);
    ASSERT_TRUE(doseSeen.contains(QStringLiteral("050004"))) << doseSeen.toStdString();
    ASSERT_TRUE(specSeen.contains(QStringLiteral("050004"))) << specSeen.toStdString();
    fb->close();
    const struct {
        const char* what;
        std::function<void()> call;
        qint64 trial;
        const char* line;   // after "Forsøg <the trial>: "
        const char* stored; // what tells it was done
        QVariant before, after;
    } cases[] = {
        {"treatment time deleted",
         [] { sendRegisterCall(TRegisterCall::DeleteForsbeh, {204}, 2, QStringLiteral("Led 2, Nr 2")); }, 2,
         "Behandlingstid slettet: Led 2, Nr 2", "SELECT count(*) FROM forsbeh WHERE id = 204", 1, 0},
        {"treatment time pasted as new",
         [] {
             sendRegisterCall(TRegisterCall::PasteForsbeh, {0, 202, 203, true}, 2, QStringLiteral("Led 2"));
         },
         2, "Behandlingstid indsat som ny: Led 2", "SELECT count(*) FROM forsbeh WHERE ledtxt_id = 202", 1, 2},
        {"dose deleted",
         [doseSeen] {
             sendRegisterCall(TRegisterCall::DeleteForsdos, {23, doseSeen}, 2, QStringLiteral("Led 3, Nr 1, NPK"));
         },
         2, "Behandling slettet: Led 3, Nr 1, NPK", "SELECT count(*) FROM forsdos WHERE id = 23", 1, 0},
        {"specification deleted",
         [specSeen] {
             sendRegisterCall(TRegisterCall::DeleteSekmid, {1, specSeen}, 2, QStringLiteral("Led 3, Nr 1"));
         },
         2, "Specificering af behandling slettet: Led 3, Nr 1", "SELECT count(*) FROM sekmid WHERE id = 1", 1, 0},
        {"dose added",
         [] {
             sendRegisterCall(TRegisterCall::AddForsdos, {208, QStringLiteral("030001"), QStringLiteral("F")}, 2,
                              QStringLiteral("Led 2, Nr 2, NPK 21-3-10"));
         },
         2, "Behandling tilføjet: Led 2, Nr 2, NPK 21-3-10", "SELECT count(*) FROM forsdos WHERE forsbeh_id = 208", 1,
         2},
        {"specification added",
         [] {
             sendRegisterCall(TRegisterCall::AddSekmid, {11, QStringLiteral("050004"), QStringLiteral("F")}, 2,
                              QStringLiteral("Led 2, Nr 2"));
         },
         2, "Specificering af behandling tilføjet: Led 2, Nr 2", "SELECT count(*) FROM sekmid WHERE forsdos_id = 11", 1,
         2},
        {"five-year form", [] { sendRegisterCall(TRegisterCall::AddOrgStof, {4}, 4, QString()); }, 4,
         "Femårsskema oprettet", "SELECT count(*) FROM org_stof WHERE kardex_id = 4", 0, 5},
        {"fifty-year form", [] { sendRegisterCall(TRegisterCall::AddOrg50, {4}, 4, QString()); }, 4,
         "Halvtredsårsskema oprettet", "SELECT count(*) > 0 FROM org50notater WHERE kardex_id = 4", 0, 1},
        {"delete", [] { TKardexData::Delete(102); }, 102, "Forsøg slettet",
         "SELECT count(*) FROM kardex WHERE id = 102", 1, 0},
        {"move", [] { TKardexData::FlytTilAndenTvk(4, 12); }, 4,
         "Forsøg flyttet til anden forsøgsenhed: Forsøgsenhed 12", "SELECT Tvk_Nr FROM kardex WHERE id = 4", 11, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString stored = QString::fromUtf8(c.stored);
        ASSERT_EQ(m_server.storedValue(stored).toInt(), c.before.toInt());
        m_server.kill();
        EXPECT_THROW(c.call(), remote::SocketError);
        m_dm->restartPCvl();
        const QString folder = m_dm->lastRecoveryFile();
        ASSERT_FALSE(folder.isEmpty()) << "nothing was kept";
        std::optional<KeptFolder> kept = KeptFolder::read(folder);
        ASSERT_TRUE(kept);
        QStringList lines;
        for (const KeptPacket& p : kept->packets)
            lines << p.lines;
        ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        // Named by the trial as the list shows it, not by its id, and once.
        const QString trial = registerTrialWords(c.trial);
        EXPECT_TRUE(trial.contains(QStringLiteral("2501-"))) << trial.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Forsøg ") + trial + QStringLiteral(": ") + QString::fromUtf8(c.line));
        EXPECT_EQ(lines[0].count(trial), 1) << lines[0].toStdString();
        const QString again = m_dir.filePath(QStringLiteral("again-%1").arg(QLatin1String(c.what)));
        ASSERT_TRUE(QDir().mkpath(again));
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(folder).filePath(f), QDir(again).filePath(f)));
        for (const char* name : {"cdKardexSlet", "cdKardexFlyt", "cdOrgStofNy", "cdOrg50Ny", "cdForsbehSlet",
                                 "cdForsbehIndsat", "cdForsdosSlet", "cdSekmidSlet", "cdForsdosNy", "cdSekmidNy"})
            for (auto* d : QCoreApplication::instance()->findChildren<ClientDataSet*>(QLatin1String(name),
                                                                                      Qt::FindDirectChildrenOnly))
                delete d;
        EXPECT_EQ(m_server.storedValue(stored).toInt(), c.before.toInt()) << "the server ended before the call";

        ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        signIn();
        registerRegisterKeptChanges();
        ASSERT_TRUE(kept->belongsTo(m_dm->theKey(), m_dm->userId()));
        std::optional<KeptFolder> second = KeptFolder::read(again);
        ASSERT_TRUE(second);
        for (KeptFolder* k : {&*kept, &*second}) {
            for (const QList<KeptLineResult>& packet : storeKeptChanges(*k))
                for (const KeptLineResult& r : packet)
                    EXPECT_EQ(r.state, KeptLineState::Stored) << r.reason.toStdString();
            EXPECT_EQ(m_server.storedValue(stored).toInt(), c.after.toInt());
        }
    }
}

// bent deletes time 204 of trial 2 as the server ends; before he signs in again eva stores a stage on
// it. His kept deletion, stored again, is refused in the server's words under its kept line, stays kept
// for him, and the time stays with eva's stage.
TEST_F(KeptRegister, AKeptDeletionOfATimeAnotherPersonChangedIsRefusedInWords)
{
    ClientDataSet* fb = m_main->cdFb();
    fb->paramByName(QStringLiteral("pFaknr")).setValue(1);
    fb->open();
    const QString seen = TFbRows::timeAsSeen(fb, 204);
    m_server.kill();
    EXPECT_THROW(sendRegisterCall(TRegisterCall::DeleteForsbeh, {204, seen}, 2, QStringLiteral("Led 2, Nr 2")),
                 remote::SocketError);
    m_dm->restartPCvl();
    std::optional<KeptFolder> kept = KeptFolder::read(m_dm->lastRecoveryFile());
    ASSERT_TRUE(kept);
    for (auto* d : QCoreApplication::instance()->findChildren<ClientDataSet*>(QStringLiteral("cdForsbehSlet"),
                                                                              Qt::FindDirectChildrenOnly))
        delete d;

    ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
    ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
    fennaro::testing::SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    ASSERT_EQ(eva.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvFb"),
                         {{QStringLiteral("pKardexid"), 2}, {QStringLiteral("pFaknr"), 1}},
                         QStringLiteral("forsbeh_id"), 204, QStringLiteral("STADIUM"), QStringLiteral("33")),
              QString());
    signIn();
    registerRegisterKeptChanges();
    m_prompt.asked.clear();
    const QList<QList<KeptLineResult>> results = storeKeptChanges(*kept);
    ASSERT_EQ(results.size(), 1);
    ASSERT_EQ(results[0].size(), 1);
    EXPECT_EQ(results[0][0].state, KeptLineState::NotStored);
    const QString refusal = QStringLiteral("En anden bruger har ændret behandlingstiden");
    EXPECT_TRUE(results[0][0].reason.contains(refusal)) << results[0][0].reason.toStdString();
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked[0].text.startsWith(kept->packets[0].lines[0])) << m_prompt.asked[0].text.toStdString();
    EXPECT_TRUE(m_prompt.asked[0].text.contains(refusal)) << m_prompt.asked[0].text.toStdString();
    EXPECT_FALSE(kept->allStored());
    EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT STADIUM FROM forsbeh WHERE id = 204")).toString(),
              QStringLiteral("33"));
}

// A file attached to note 1 of trial 2 as the server ends: between the read of what is stored and the
// send, the attachment stays in the change log, the restart's folder holds it under the note, and
// stored after the restart the note has the file, once, also when the same kept folder is stored a
// second time. With the server already gone nothing of the file was read into the program: the person
// is told it was not kept, and no kept line claims it.
TEST_F(KeptRegister, AFileAttachedToANoteAsTheServerEndsIsKeptOrSaidNotToBe)
{
    const QString stored = QStringLiteral("SELECT count(*) FROM notaterfoto WHERE id = 1 AND hex(foto) = '%1'")
                               .arg(QString::fromLatin1(QByteArrayLiteral("%PDF-1.4 note").toHex().toUpper()));
    for (const bool goneBefore : {true, false}) {
        SCOPED_TRACE(goneBefore ? "gone before" : "ends on the send");
        ClientDataSet* notes = m_main->cdNotater();
        notes->open();
        ASSERT_TRUE(notes->locate(QStringLiteral("id"), 1));
        notat::TNotatAttachment attachment(*m_main);
        attachment.begin();
        ClientDataSet* foto = m_main->cdNotaterFoto();
        if (goneBefore)
            m_server.kill();
        else
            foto->afterPost = [this](ClientDataSet&) { m_server.kill(); };
        m_prompt.asked.clear();
        EXPECT_THROW(attachment.attach(QByteArrayLiteral("%PDF-1.4 note"), QStringLiteral("pdf"),
                                       QStringLiteral("/home/bent/rapport.pdf")),
                     remote::SocketError);
        foto->afterPost = nullptr;
        m_dm->restartPCvl();
        QStringList told;
        for (const auto& a : m_prompt.asked)
            told << a.text;
        const QString folder = m_dm->lastRecoveryFile();
        QStringList lines;
        if (!folder.isEmpty()) {
            std::optional<KeptFolder> kept = KeptFolder::read(folder);
            ASSERT_TRUE(kept);
            for (const KeptPacket& p : kept->packets)
                if (p.dataSet == QLatin1String("cdNotaterFoto")) lines << p.lines;
        }
        if (goneBefore) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
            EXPECT_EQ(told.filter(QStringLiteral("Ændringen er ikke gemt og bevares ikke")).size(), 1)
                << told.join(u'\n').toStdString();
            ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
            ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
            signIn();
            EXPECT_EQ(m_server.storedValue(stored).toInt(), 0);
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << "the attachment was not kept";
        EXPECT_TRUE(lines[0].contains(QStringLiteral("2501-"))) << lines[0].toStdString();
        std::optional<KeptFolder> kept = KeptFolder::read(folder);
        ASSERT_TRUE(kept);
        const QString again = m_dir.filePath(QStringLiteral("again"));
        ASSERT_TRUE(QDir().mkpath(again));
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(folder).filePath(f), QDir(again).filePath(f)));
        EXPECT_EQ(m_server.storedValue(stored).toInt(), 0) << "the server ended before the attachment";

        ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        signIn();
        registerRegisterKeptChanges();
        std::optional<KeptFolder> second = KeptFolder::read(again);
        ASSERT_TRUE(second);
        for (KeptFolder* k : {&*kept, &*second}) {
            for (const QList<KeptLineResult>& packet : storeKeptChanges(*k))
                for (const KeptLineResult& r : packet)
                    EXPECT_EQ(r.state, KeptLineState::Stored) << r.reason.toStdString();
            EXPECT_EQ(m_server.storedValue(stored).toInt(), 1);
            EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT count(*) FROM notaterfoto WHERE id = 1")).toInt(), 1);
        }
    }
}
