#pragma once
// What the register window's tests stand on: a real stand-in server process, the client's
// folders and services pointed at it, test doubles for the program-wide parts (restart, help,
// the global registry), and the register window opened as a person signs in.

#include "AppServerProcess.h"
#include "BrowserWindow.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DomainClasses.h"
#include "ExceptProcessor.h"
#include "Global.h"
#include "LookupHandler.h"
#include "MainWindow.h"
#include "Paths.h"
#include "RegisterDialogs.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "ValueDelegate.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace fennaro::testing {

// The session's restart asked for by a language or unit change: nothing happens.
class NoOpRestarter final : public IRestarter {
public:
    void restart() override {}
};

// The help window as the addresses it was asked to show.
class HelpRecordingViewer final : public IHelpViewer {
public:
    explicit HelpRecordingViewer(QStringList* shown) : m_shown(shown) {}
    void ShowHelpUrl(const QString& aUrl) override { *m_shown << aUrl; }

private:
    QStringList* m_shown;
};

class HelpRecordingFactory final : public IAbstractFactory {
public:
    QStringList helpShown;
    std::shared_ptr<IHelpViewer> ProduceHelpViewer() override
    {
        return std::make_shared<HelpRecordingViewer>(&helpShown);
    }
    std::shared_ptr<IReportsFacade> ProduceReportsFacade() override { return nullptr; }
    std::shared_ptr<ILoginHandler> ProduceLoginHandler() override { return nullptr; }
    std::shared_ptr<IVersionAutoUpgrader> ProduceVersionAutoUpgrader() override { return nullptr; }
};

// The program's global registry: help recorded, the reports given (none by default), no print browsers.
class RecordingGlobal : public IGlobal {
public:
    std::shared_ptr<HelpRecordingFactory> factory = std::make_shared<HelpRecordingFactory>();
    std::shared_ptr<IReportsFacade> reportsFacade;
    std::shared_ptr<ITrivelsksenhederAvailableToUserOrdered> units =
        std::make_shared<TTrivelsksenhederAvailableToUserOrdered>();
    std::shared_ptr<IAbstractFactory> AbstractFactory() override { return factory; }
    IPrintBrowser* HelpPrintBrowserForm() override { return nullptr; }
    IPrintBrowser* KeepPrintBrowserForm() override { return nullptr; }
    std::shared_ptr<IReportsFacade> ReportsFacadeSingleton() override { return reportsFacade; }
    std::shared_ptr<ITrivelsksenhederAvailableToUserOrdered> TrivelsksenhederAvailableToUserOrdered() override
    {
        return units;
    }
};

inline const QString kRegisterUnit11 = QStringLiteral("11, Landsforsøg Sjælland");

// The steps each register window test takes in SetUp and TearDown; a fixture calls those it needs.
class RegisterWindowFixture : public ::testing::Test {
protected:
    void TearDown() override { stopAll(); }

    // The stand-in server started and the client's folders pointed at it.
    void startServer()
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
    }
    // The program's ini with these lines of its debug section, read afresh.
    static void writeDebugIni(const QByteArray& lines)
    {
        QFile ini(Paths::programDir() + QStringLiteral("fennaro.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Debug]\n" + lines);
        ini.close();
        TConfig::FreeInstance();
    }
    void startServices(ISleeper* sleeper = nullptr, IFileDialogService* files = nullptr)
    {
        m_services = std::make_unique<ScopedServices>(&m_prompt, &m_shell, &m_clock, sleeper, files);
    }
    void useGlobal(std::shared_ptr<IGlobal> global)
    {
        SetGlobalInstance(std::move(global));
        m_globalSet = true;
    }
    // A grid cell's refusal goes the program's way for exceptions, as the program wires it.
    static void refuseValuesAsTheProgramDoes()
    {
        TValueDelegate::setRefusalHandler([](std::exception_ptr e) {
            GetExceptProcessor()->ProcessException(e);
            return true;
        });
    }
    static void cancelEveryDialog()
    {
        setDialogRunner([](QDialog*) { return int(QDialog::Rejected); });
    }

    void stopAll()
    {
        closeWindow();
        TTranslator::instance().closeLanguageStrings();
        TValueDelegate::setRefusalHandler({});
        setDialogRunner({});
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        if (m_globalSet) FreeGlobalInstance();
        m_globalSet = false;
        TConfig::FreeInstance();
        fennaro::testing::releaseClientFolders();
        QLocale::setDefault(m_locale);
    }

    void closeWindow()
    {
        delete m_w.data();
        m_w = nullptr;
    }
    // A session of the user (password "demo"), in the language given with its texts loaded as at
    // start (none: the design texts).
    void signIn(const QString& user, const QString& language = QString(), const QStringList& switches = {})
    {
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(switches);
        m_dm->setRestarter(&m_restarter);
        m_dm->testLogin(user, QStringLiteral("demo"));
        if (!language.isEmpty()) {
            m_dm->translate = [](const QString& m, const QString& n, const QString& d) {
                return getTranslation(m, n, d);
            };
            m_dm->setLanguageId(language);
            TfrmStartup::LoadLanguageStringsFromDatabase(m_dm.get());
        }
    }
    // The register window on the unit and year remembered, shown (in the size given) and started;
    // made the active window if asked.
    TfrmMain* openWindow(const QString& base, const QString& year, bool activate, QSize size = QSize())
    {
        SettingsStore& s = SettingsStore::user();
        s.writeString(QStringLiteral("FormSetup"), QStringLiteral("base"), base);
        s.writeString(QStringLiteral("FormSetup"), QStringLiteral("hostaar"), year);
        m_w = new TfrmMain;
        if (size.isValid()) m_w->resize(size);
        m_w->show();
        if (activate) QApplication::setActiveWindow(m_w);
        m_w->tmStartupTimer();
        return m_w;
    }

    QVariant server(const QString& sql, const QVariantList& params = {}) { return m_server.storedValue(sql, params); }
    // The window's page, shown.
    void page(int p)
    {
        m_w->pgcMain->setCurrentIndex(p);
        ASSERT_EQ(m_w->currentPage(), p);
    }
    // A file of these bytes in the test's own folder; its path.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString p = m_dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }

    QTemporaryDir m_dir;
    QLocale m_locale;
    AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    RecordingShell m_shell;
    FakeClock m_clock;
    std::unique_ptr<ScopedServices> m_services;
    NoOpRestarter m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
    QPointer<TfrmMain> m_w;

private:
    bool m_globalSet = false;
};

} // namespace fennaro::testing
