/*
 * Gives each test a temporary folder, a started server process, client folders pointed at its
 * port, scoped services answering through a scripted prompt, and a signed-in session with a fresh
 * data module whose language lookups are open. Tests reach tables through open, the window through
 * window, and the server's database file directly through db. TearDown releases in reverse order
 * of dependence: reconcile recorder, window, data module, common module, services, then folders.
 */
#pragma once
// The norm editor's test fixture: a real stand-in server, eva signed in, the window as the launcher makes it.

#include "AppServerProcess.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "DbControls.h"
#include "DlgAddNorm.h"
#include "DlgEditCountry.h"
#include "DlgEditLanguage.h"
#include "ExceptProcessor.h"
#include "Guard.h"
#include "KeptChanges.h"
#include "KeptChangesWindow.h"
#include "LookupCombo.h"
#include "NormEdit.h"
#include "NormKeptChanges.h"
#include "NormPanel.h"
#include "NormSteps.h"
#include "NormTables.h"
#include "Paths.h"
#include "ReconcileRecorder.h"
#include "RecoveredChanges.h"
#include "RemoteErrors.h"
#include "SecondSession.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmNormer.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "TranslationServer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::normeditor;
using dataset::ClientDataSet;
using fennaro::testing::AppServerProcess;

namespace {

class NormEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // An assertion failing in SetUp stops the test before its body runs.
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, nullptr, nullptr, nullptr);
        login(QStringLiteral("eva"));
    }
    // The standard reconcile dialog, installed as the program does, answers as the test says and tells what
    // it showed.
    void installReconcileDialog() { m_reconcile = std::make_unique<fennaro::testing::ReconcileRecorder>(); }
    void TearDown() override
    {
        m_reconcile.reset();
        delete m_window.data();
        m_dm.reset();
        m_common.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }
    void login(const QString& user)
    {
        // The window and data module go before the common module because they use dtmCommon. A new
        // session replaces the old one entirely.
        delete m_window.data();
        m_dm.reset();
        m_common.reset();
        m_common = std::make_unique<TdtmCommon>(QStringList{});
        m_common->testLogin(user, QStringLiteral("demo"));
        m_dm = std::make_unique<TdtmNormer>();
        m_dm->openLanguageLookups();
    }
    ClientDataSet* open(int nr)
    {
        // Only table 2 lists all crop groups, so its country query is not narrowed to a single
        // group.
        m_dm->allSortsGrupper = nr == 2;
        m_dm->prepareTable(nr);
        // prepareTable has set the country query for this table, so the country dataset opens with
        // that table's rows and ranges.
        m_dm->cdNorm_country()->open();
        ClientDataSet* ds = m_dm->cdNormEdit(nr);
        // Closing first makes the edit dataset re-read with the parameters bound at this open.
        ds->close();
        ds->open();
        return ds;
    }
    // The window as the launcher makes it, shown on table 1.
    TfrmNormEdit* window()
    {
        // The window builds its own module, after which tests reach it through dtmNormer.
        m_dm.reset(); // the window makes its own data module
        // Held in a QPointer, so deleting it in TearDown or login is harmless when the window is
        // already gone.
        m_window = new TfrmNormEdit;
        m_window->show();
        return m_window;
    }
    bool go(ClientDataSet* ds, const QString& lsnnr) { return ds->locate(QStringLiteral("lsnnr"), lsnnr); }
    // A read or write of the server's database file, beside the server.
    QVariant db(const QString& sql, const QVariantList& values = {})
    {
        QVariant v;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            d.setDatabaseName(m_server.dbPath());
            EXPECT_TRUE(d.open());
            QSqlQuery q(d);
            q.prepare(sql);
            for (const QVariant& x : values)
                q.addBindValue(x);
            EXPECT_TRUE(q.exec()) << sql.toStdString();
            if (q.next()) v = q.value(0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return v;
    }

    QTemporaryDir m_dir;
    AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<TdtmCommon> m_common;
    std::unique_ptr<TdtmNormer> m_dm;
    QPointer<TfrmNormEdit> m_window;
    std::unique_ptr<fennaro::testing::ReconcileRecorder> m_reconcile;
};

} // namespace
