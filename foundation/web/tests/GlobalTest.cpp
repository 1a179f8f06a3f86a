/*
 * Tests TGlobal, the program's registry, and the global instance functions SetGlobalInstance,
 * Global, HasGlobalInstance and FreeGlobalInstance. The registry is built from a factory maker and
 * a browser maker, so it makes its services lazily. One factory, two print browser windows, one
 * reports facade and one list of trial units are made on first request and kept.
 * FreeGlobalInstance releases them in a fixed order, and Global() throws std::logic_error when no
 * instance is set. The test doubles count what gets made and log what gets destroyed.
 */
#include "Global.h"
#include "DomainClasses.h"
#include "ReportsFacade.h"
#include "TestSupport.h"
#include "VersionCheck.h"

#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::testing;

namespace {

// Factory that forwards to a real TAbstractFactory and writes "factory" to the shared log when it
// is destroyed; the facades it makes write "facade" when they are deleted.
class LoggingFactory final : public IAbstractFactory {
public:
    explicit LoggingFactory(QStringList* log, std::shared_ptr<ICommonContext> common)
        : m_log(log), m_inner(FactoryWiring{common, {}, {}, {}})
    {
    }
    ~LoggingFactory() override { *m_log << QStringLiteral("factory"); }
    std::shared_ptr<IHelpViewer> ProduceHelpViewer() override { return m_inner.ProduceHelpViewer(); }
    std::shared_ptr<IReportsFacade> ProduceReportsFacade() override
    {
        QStringList* log = m_log;
        // The facade is built on the registry's keep window, so asking for the facade also
        // requires that window.
        IReportsFacade* raw = new TReportsFacadeADFS(Global().KeepPrintBrowserForm(), nullptr);
        return std::shared_ptr<IReportsFacade>(raw, [log](IReportsFacade* p) {
            *log << QStringLiteral("facade");
            delete p;
        });
    }
    // Returns nullptr; the tests that use this factory never ask for a login handler or an
    // upgrader.
    std::shared_ptr<ILoginHandler> ProduceLoginHandler() override { return nullptr; }
    std::shared_ptr<IVersionAutoUpgrader> ProduceVersionAutoUpgrader() override { return nullptr; }

private:
    QStringList* m_log;
    TAbstractFactory m_inner;
};

// Login handler that does nothing and records the browser it was made with, so a test can check
// which window it got.
class NoLogin final : public ILoginHandler {
public:
    explicit NoLogin(IPrintBrowser* b) : browser(b) {}
    void ExecuteLogin() override {}
    void RegisterLogonOnServer(const QString&, const QString&) override {}
    void RetrieveUserInfoFromServer(const QString&, const QString&) override {}
    IPrintBrowser* browser;
};

class GlobalTest : public ::testing::Test {
protected:
    // Frees the instance after every test, so no registry carries over to the next test.
    void TearDown() override { FreeGlobalInstance(); }

    // A registry whose browser windows are recording doubles.
    std::shared_ptr<TGlobal> makeGlobal(FactoryWiring wiring)
    {
        // Counts the factories made, to prove that the registry makes its factory only on first
        // request.
        auto factoryMaker = [this, wiring] {
            ++factoriesMade;
            return std::make_shared<TAbstractFactory>(wiring);
        };
        // Keeps raw pointers to the windows it made; the registry owns the windows themselves.
        auto browserMaker = [this]() -> std::unique_ptr<IPrintBrowser> {
            auto b = std::make_unique<RecordingBrowser>();
            browsers << b.get();
            return b;
        };
        return std::make_shared<TGlobal>(factoryMaker, browserMaker);
    }

    // Gives each test its own ini file; one test changes it to choose the reports variant.
    TempProgram program;
    std::shared_ptr<FakeCommon> common = std::make_shared<FakeCommon>();
    int factoriesMade = 0;
    QList<RecordingBrowser*> browsers;
};

} // namespace

TEST_F(GlobalTest, NoInstanceFailsWithItsMessage)
{
    // Frees any instance first, so the throw below comes from having no instance.
    FreeGlobalInstance();
    try {
        Global();
        FAIL() << "Global() without an instance";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "No global instance!");
    }
    SetGlobalInstance(makeGlobal({}));
    EXPECT_NO_THROW(Global());
    FreeGlobalInstance();
    EXPECT_THROW(Global(), std::logic_error);
}

TEST_F(GlobalTest, ServicesAreMadeOnFirstRequestAndKept)
{
    SetGlobalInstance(makeGlobal({common, {}, {}, {}}));
    // Setting an instance makes neither a factory nor a window.
    EXPECT_EQ(factoriesMade, 0);
    EXPECT_TRUE(browsers.isEmpty());
    EXPECT_EQ(Global().AbstractFactory(), Global().AbstractFactory());
    EXPECT_EQ(factoriesMade, 1);

    IPrintBrowser* keep = Global().KeepPrintBrowserForm();
    IPrintBrowser* help = Global().HelpPrintBrowserForm();
    EXPECT_NE(keep, help);
    EXPECT_EQ(keep, Global().KeepPrintBrowserForm());
    EXPECT_EQ(help, Global().HelpPrintBrowserForm());
    ASSERT_EQ(browsers.size(), 2);
    EXPECT_EQ(browsers[0]->helpUses, 1); // both are put into help use at once
    EXPECT_EQ(browsers[1]->helpUses, 1);

    // One facade for the program; the factory makes a new one on every call.
    EXPECT_EQ(Global().ReportsFacadeSingleton(), Global().ReportsFacadeSingleton());
    // The free function ReportsFacade() returns the same object as the registry's singleton.
    EXPECT_EQ(ReportsFacade(), Global().ReportsFacadeSingleton());
    EXPECT_NE(Global().AbstractFactory()->ProduceReportsFacade(), Global().AbstractFactory()->ProduceReportsFacade());
    EXPECT_NE(Global().AbstractFactory()->ProduceHelpViewer(), Global().AbstractFactory()->ProduceHelpViewer());

    // One list of the user's trial units, kept in the order the units were added; the factory
    // makes a new empty one on every call.
    auto units = Global().TrivelsksenhederAvailableToUserOrdered();
    // The list is made on first request rather than left null.
    ASSERT_TRUE(units);
    EXPECT_EQ(units, Global().TrivelsksenhederAvailableToUserOrdered());
    EXPECT_EQ(units->Count(), 0);
    units->Add(12, QStringLiteral("Planteavl Fyn og Jylland"));
    units->Add(11, QStringLiteral("Landsforsøg Sjælland"));
    // Items are returned by position in the order they were added, not sorted: Id 12 was added
    // first.
    EXPECT_EQ(Global().TrivelsksenhederAvailableToUserOrdered()->Items(0).Id, 12);
    EXPECT_EQ(Global().TrivelsksenhederAvailableToUserOrdered()->Items(1).Name, QStringLiteral("Landsforsøg Sjælland"));
    auto fresh = Global().AbstractFactory()->ProduceTrivelsksenhederAvailableToUserOrdered();
    EXPECT_NE(fresh, units);
    EXPECT_EQ(fresh->Count(), 0);
}

TEST_F(GlobalTest, TheSettingChoosesTheReportsVariant)
{
    SetGlobalInstance(makeGlobal({common, {}, {}, {}}));
    // With no setting in the ini file, the singleton is the ADFS variant.
    EXPECT_TRUE(std::dynamic_pointer_cast<TReportsFacadeOld>(Global().ReportsFacadeSingleton()) == nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<TReportsFacadeADFS>(Global().ReportsFacadeSingleton()) != nullptr);

    program.writeIni("[Settings]\nUseADFSReportsImpl=0\n");
    // A facade the factory produces after the file sets UseADFSReportsImpl=0 is the old variant.
    EXPECT_TRUE(std::dynamic_pointer_cast<TReportsFacadeOld>(Global().AbstractFactory()->ProduceReportsFacade()));
}

TEST_F(GlobalTest, HelpViewerShowsTheAddressModelessInTheHelpWindow)
{
    SetGlobalInstance(makeGlobal({common, {}, {}, {}}));
    auto viewer = Global().AbstractFactory()->ProduceHelpViewer();
    viewer->ShowHelpUrl(QStringLiteral("https://help.test/maal.htm"));
    auto* help = static_cast<RecordingBrowser*>(Global().HelpPrintBrowserForm());
    // The help viewer shows the address in the help window only.
    EXPECT_EQ(help->shown, QStringList{QStringLiteral("https://help.test/maal.htm")});
    // Modeless: nothing is recorded as shown modally.
    EXPECT_TRUE(help->shownModal.isEmpty());
    // The help window is reset once when the address is shown.
    EXPECT_EQ(help->resets, 1);
    EXPECT_EQ(static_cast<RecordingBrowser*>(Global().KeepPrintBrowserForm())->shown.size(), 0);
}

TEST_F(GlobalTest, LoginHandlerIsMadeOnTheKeepWindow)
{
    SetGlobalInstance(makeGlobal({common, {}, {}, {}}));
    // A factory wired without a login maker throws std::logic_error when asked for a login
    // handler.
    EXPECT_THROW(Global().AbstractFactory()->ProduceLoginHandler(), std::logic_error);
    FreeGlobalInstance();

    FactoryWiring wiring{common, [](IPrintBrowser* b) { return std::make_shared<NoLogin>(b); }, {}, {}};
    SetGlobalInstance(makeGlobal(wiring));
    auto handler = std::dynamic_pointer_cast<NoLogin>(Global().AbstractFactory()->ProduceLoginHandler());
    ASSERT_TRUE(handler);
    // The login handler is made on the keep window, not the help window.
    EXPECT_EQ(handler->browser, Global().KeepPrintBrowserForm());
    // An upgrader is produced even though the wiring names nothing for it.
    EXPECT_NE(Global().AbstractFactory()->ProduceVersionAutoUpgrader(), nullptr);
}

TEST_F(GlobalTest, FreeingReleasesFactoryWindowsAndFacadeInOrder)
{
    QStringList log;
    // The makers write to a log owned by the test; it outlives the registry because the registry
    // is freed before the test ends.
    auto factoryMaker = [&log, this] { return std::make_shared<LoggingFactory>(&log, common); };
    auto browserMaker = [&log]() -> std::unique_ptr<IPrintBrowser> {
        auto b = std::make_unique<RecordingBrowser>();
        b->onDestroy = [&log] { log << QStringLiteral("window"); };
        return b;
    };
    SetGlobalInstance(std::make_shared<TGlobal>(factoryMaker, browserMaker));
    // Asking for the help window makes both windows, so two "window" entries are expected below.
    Global().HelpPrintBrowserForm();
    // Makes the facade, which logs "facade" when it is deleted.
    Global().ReportsFacadeSingleton();
    FreeGlobalInstance();
    // The factory goes first, then the two windows, and the facade last.
    EXPECT_EQ(log, (QStringList{QStringLiteral("factory"), QStringLiteral("window"), QStringLiteral("window"),
                                QStringLiteral("facade")}));
    EXPECT_FALSE(HasGlobalInstance());
}
