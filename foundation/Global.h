#pragma once
// The process-wide service registry and the factory of the cross-cutting
// services. Services are shared: std::shared_ptr is the reference count.

#include <QString>
#include <functional>
#include <memory>

namespace fennaro {

class ICommonContext;
class IHelpViewer;
class IPrintBrowser;
class IReportsFacade;
class ITrivelsksenhederAvailableToUserOrdered;
class IVersionAutoUpgrader;

// Signs the user in at start-up; a failed or cancelled login raises the silent abort.
class ILoginHandler {
public:
    virtual ~ILoginHandler() = default;
    virtual void ExecuteLogin() = 0;
    virtual void RegisterLogonOnServer(const QString& aUserName, const QString& aPassword) = 0;
    virtual void RetrieveUserInfoFromServer(const QString& aUserName, const QString& aPassword) = 0;
};

class IAbstractFactory {
public:
    virtual ~IAbstractFactory() = default;
    // Each call makes a new object.
    virtual std::shared_ptr<IHelpViewer> ProduceHelpViewer() = 0;
    virtual std::shared_ptr<IReportsFacade> ProduceReportsFacade() = 0;
    virtual std::shared_ptr<ILoginHandler> ProduceLoginHandler() = 0;
    virtual std::shared_ptr<IVersionAutoUpgrader> ProduceVersionAutoUpgrader() = 0;
    // A new, empty list of the trial units the user may work in (the register's window fills it).
    virtual std::shared_ptr<ITrivelsksenhederAvailableToUserOrdered> ProduceTrivelsksenhederAvailableToUserOrdered();
};

class IGlobal {
public:
    virtual ~IGlobal() = default;
    // Each made on first request; the same object on every later one.
    virtual std::shared_ptr<IAbstractFactory> AbstractFactory() = 0;
    virtual IPrintBrowser* HelpPrintBrowserForm() = 0;
    virtual IPrintBrowser* KeepPrintBrowserForm() = 0;
    virtual std::shared_ptr<IReportsFacade> ReportsFacadeSingleton() = 0;
    // The process's one list of the trial units available to the user, in the order added.
    virtual std::shared_ptr<ITrivelsksenhederAvailableToUserOrdered> TrivelsksenhederAvailableToUserOrdered() = 0;
};

// The registry. What it makes is given by the program (the web library wires
// the real factory and browser windows; tests give fakes).
class TGlobal final : public IGlobal {
public:
    using FactoryMaker = std::function<std::shared_ptr<IAbstractFactory>()>;
    using BrowserMaker = std::function<std::unique_ptr<IPrintBrowser>()>;

    TGlobal(FactoryMaker factoryMaker, BrowserMaker browserMaker);
    // Releases the factory, both browser windows and the reports facade, in that order.
    ~TGlobal() override;

    std::shared_ptr<IAbstractFactory> AbstractFactory() override;
    IPrintBrowser* HelpPrintBrowserForm() override;
    IPrintBrowser* KeepPrintBrowserForm() override;
    std::shared_ptr<IReportsFacade> ReportsFacadeSingleton() override;
    std::shared_ptr<ITrivelsksenhederAvailableToUserOrdered> TrivelsksenhederAvailableToUserOrdered() override;

private:
    IPrintBrowser* browser(std::unique_ptr<IPrintBrowser>& slot);

    FactoryMaker m_factoryMaker;
    BrowserMaker m_browserMaker;
    std::shared_ptr<IAbstractFactory> FAbstractFactory;
    std::unique_ptr<IPrintBrowser> FHelpPrintBrowserForm;
    std::unique_ptr<IPrintBrowser> FKeepPrintBrowserForm;
    std::shared_ptr<IReportsFacade> FReportsFacadeSingleton;
    std::shared_ptr<ITrivelsksenhederAvailableToUserOrdered> FTrivelsksenhederAvailableToUserOrdered;
};

// The process-wide registry. Global() without one stored throws
// std::logic_error("No global instance!").
IGlobal& Global();
void SetGlobalInstance(std::shared_ptr<IGlobal> instance);
void FreeGlobalInstance();
bool HasGlobalInstance();

// What the factory needs that only later layers have.
struct FactoryWiring {
    std::shared_ptr<ICommonContext> common;
    // Makes the login handler on the browser window used for web sign-in.
    std::function<std::shared_ptr<ILoginHandler>(IPrintBrowser*)> makeLoginHandler;
    // Shows the "too old" dialog with its message and download address.
    std::function<void(const QString& msg, const QString& exeurl)> showDownloadDialog;
    std::function<void(const QString&)> clipboard;
};

class TAbstractFactory final : public IAbstractFactory {
public:
    explicit TAbstractFactory(FactoryWiring wiring);

    std::shared_ptr<IHelpViewer> ProduceHelpViewer() override;
    // The web sign-in variant unless UseADFSReportsImpl is off in the settings file.
    std::shared_ptr<IReportsFacade> ProduceReportsFacade() override;
    std::shared_ptr<ILoginHandler> ProduceLoginHandler() override;
    std::shared_ptr<IVersionAutoUpgrader> ProduceVersionAutoUpgrader() override;

private:
    FactoryWiring m_wiring;
};

} // namespace fennaro
