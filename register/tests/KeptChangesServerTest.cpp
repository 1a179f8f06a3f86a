// The register's kept changes against a real stand-in server: a kept new row the server had already
// stored is not stored again, a link that drops while the server runs is a lost connection (kept
// and restarted, never a session no one signed in to), and every dataset the module makes that a
// person types into joins the kept changes.

#include "AppServerProcess.h"
#include "ClientFolders.h"
#include "KeptChanges.h"
#include "LookupHandler.h"
#include "RecoveredChanges.h"
#include "RegisterKeptChanges.h"
#include "RemoteErrors.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
