/*
 * Runs each design tab test against a server process holding its own database file. SetUp starts
 * the server and runs prepareServer, points the client folders at it, signs in, and opens the
 * register's data module on tvknr 11 and year 2026. It then builds the tab over a TestHost.
 * TestHost passes the tab's queries on to TdtmMain and records commands, captions, help topics and
 * reloads so tests can check them. Helpers open a trial, read the server's SQLite file directly,
 * reread plots through cdDesign and find plan cells by a predicate.
 */
#pragma once
// The design tab on the register's data module against a real stand-in server,
// shared by the design window tests.

#include "AlphaRun.h"
#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "DesignErrors.h"
#include "DesignHost.h"
#include "DesignRandom.h"
#include "DesignTab.h"
#include "DesignTransformWiz.h"
#include "DesignWizard.h"
#include "FieldPlanView.h"
#include "FsDesign.h"
#include "KardexData.h"
#include "LattixCaller.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

// The register's data module as the tab's host.
class TestHost : public IDesignHost {
public:
    // The pointer is not owned: TearDown resets the host before m_main, so the data module
    // outlives it.
    explicit TestHost(TdtmMain* m) : m_main(m) {}
    int currentKardexId() override { return m_main->CurrentKardexId(); }
    bool readOnly() override { return m_main->readOnlyState(); }
    ClientDataSet* dataSet(const QString& name) override { return m_main->dataSet(name); }
    bool updateDataset(ClientDataSet* ds) override { return m_main->updateDataset(ds); }
    QVariant invoke(const QString& method, QVariantList& args) override
    {
        return m_main->shConTovelund()->invoke(method, args);
    }
    // Ignores the trial id and answers from planOwner, so a test flips that field to see the tab
    // refuse.
    bool isPlanOwnerOrMore(int) override { return planOwner; }
    bool anyMeasurementData(int id) override { return TKardexData::GetKardexAnyMaalDataExist(id); }
    void undoAcceptDesign(int id) override { TKardexData::UndoAcceptDesign(id); }
    void trialChanged() override
    {
        // The id is read before the refresh so the cursor can be put back on the same trial
        // afterwards.
        const int id = m_main->CurrentKardexId();
        m_main->refreshKardex();
        m_main->cdKardex()->locate(QStringLiteral("id"), id);
        ++reloads;
    }
    void setCommand(const QString& name, const QString& caption, bool enabled) override
    {
        // Only the last call per command name is kept; tests read the current enabled state and
        // caption from these maps.
        commands[name] = enabled;
        captions[name] = caption;
    }
    void progress(int, int, const QString&) override {}
    void showHelp(const QString& topic) override { help << topic; }

    // Public so tests can set the owner answer and inspect what the tab reported.
    bool planOwner = true;
    int reloads = 0;
    std::map<QString, bool> commands;
    std::map<QString, QString> captions;
    QStringList help;

private:
    TdtmMain* m_main;
};

class DesignTab : public ::testing::Test {
protected:
    // The order matters: prepareServer runs after the server starts but before sign-in, so a
    // subclass's rows exist when the program reads its norm tables. An ASSERT failure here ends
    // SetUp and the test body does not run.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        prepareServer();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, &m_shell);
        // Subclasses pass switches such as "showid" or "log" through this constructor.
        m_dm = std::make_unique<TdtmCommon>(switches());
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        m_main = std::make_unique<TdtmMain>();
        m_main->Settvknr(11);
        m_main->SetHostAar(QStringLiteral("2026"));
        m_main->shConTovelund()->open();
        m_main->shConTovelund()->setProperty(QStringLiteral("tvknr"), 11);
        m_main->setNormVersion();
        m_main->setHostaarLock();
        // The year parameter must be set before cdKardex opens; tests that change year close it,
        // set the parameter again and reopen.
        m_main->cdKardex()->paramByName(QStringLiteral("pHostaar")).setValue(QStringLiteral("2026"));
        m_main->cdKardex()->open();
        m_host = std::make_unique<TestHost>(m_main.get());
        m_tab = std::make_unique<TframeDesign>(m_host.get());
        m_tab->resize(1200, 700);
        m_tab->createframe();
    }
    void TearDown() override
    {
        // The side connection is closed and removed first, before the server-facing objects go
        // away; this only happens if server() was ever called.
        if (QSqlDatabase::contains(QStringLiteral("side"))) {
            QSqlDatabase::database(QStringLiteral("side")).close();
            QSqlDatabase::removeDatabase(QStringLiteral("side"));
        }
        m_tab.reset();
        m_host.reset();
        m_main.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }

    // The program's command-line switches.
    virtual QStringList switches() const { return {}; }
    // Data the server holds before the program signs in and reads its norm tables.
    virtual void prepareServer() {}

    // An ASSERT here only leaves this helper, not the calling test. On success the tab starts over
    // as a new trial on the located record.
    void openTrial(int id)
    {
        ASSERT_TRUE(m_main->cdKardex()->locate(QStringLiteral("id"), id)) << id;
        m_tab->setNewForsoeg(true);
        m_tab->initframe();
    }
    // What the server stored, read beside it from its database file.
    QVariant server(const QString& sql, const QVariantList& params)
    {
        // The "side" connection is made on first use and reused after that; setDatabaseName is
        // reapplied each call.
        QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("side"))
                              ? QSqlDatabase::database(QStringLiteral("side"))
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        db.setDatabaseName(m_server.dbPath());
        if (!db.isOpen()) {
            EXPECT_TRUE(db.open());
        }
        QSqlQuery q(db);
        EXPECT_TRUE(q.prepare(sql)) << sql.toStdString();
        // Only the first parameter is bound, and only to ":id". Statements that return no row,
        // such as updates, give an invalid QVariant.
        if (!params.isEmpty()) q.bindValue(QStringLiteral(":id"), params.first());
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    int plotCount(int id)
    {
        // Counts rows on the server directly, bypassing the client's cached data.
        return server(QStringLiteral("select count(*) as n from design where kardex_id = :id"), {id}).toInt();
    }
    // Plots of the trial as the server keeps them: intnr -> (lf1, type, udenvaernnr).
    std::map<int, std::tuple<int, QString, QVariant>> plots(int id)
    {
        std::map<int, std::tuple<int, QString, QVariant>> out;
        // Reads through cdDesign, so it returns the plots of whichever trial cdKardex is on; the
        // id argument is not used. Closing and reopening forces a fresh read from the server.
        ClientDataSet* d = m_main->cdDesign();
        d->close();
        d->open();
        // A null UdenVaernNr becomes an invalid QVariant. A repeated INTNR keeps only its last
        // row.
        for (d->first(); !d->eof(); d->next())
            out[d->fieldByName(QStringLiteral("INTNR")).asInteger()] = {
                d->fieldByName(QStringLiteral("LF1")).asInteger(),
                d->fieldByName(QStringLiteral("PARCTYPE")).asString(),
                d->fieldByName(QStringLiteral("UdenVaernNr")).isNull()
                    ? QVariant()
                    : d->fieldByName(QStringLiteral("UdenVaernNr")).value()};
        (void)id;
        return out;
    }
    // With FENNARO_DESIGN_SHOT set (a folder), the page is saved as a picture for a person to look at.
    void shot(const QString& name)
    {
        // With the variable empty or unset, nothing is shown or saved.
        if (qEnvironmentVariableIsEmpty("FENNARO_DESIGN_SHOT")) return;
        m_tab->show();
        QCoreApplication::processEvents();
        m_tab->grab().save(qEnvironmentVariable("FENNARO_DESIGN_SHOT") + u'/' + name + QStringLiteral(".png"));
    }
    int cellIndex(const std::function<bool(const TPlanCell&)>& pred)
    {
        const auto& cells = m_tab->plan()->cells();
        // Returns the first matching index, or -1 when no cell matches.
        for (size_t i = 0; i < cells.size(); ++i)
            if (pred(cells[i])) return int(i);
        return -1;
    }

    // Members are destroyed in reverse order, so the temporary folder goes last, after the server
    // and every client object.
    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    RecordingShell m_shell;
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<TdtmMain> m_main;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<TframeDesign> m_tab;
};

} // namespace
