/*
 * Holds the process-wide registry reached through Global(), and its default implementation.
 * TGlobal creates each shared object on first request and returns the same object later. The
 * factory and the two browser windows come from their makers; the reports facade and the
 * trial-unit list come from the factory. TAbstractFactory builds viewers, facades, login handlers
 * and upgraders from its wiring. It reaches the browser windows back through Global(), so a global
 * instance must be set before it produces them.
 */
#include "Global.h"
#include "DomainClasses.h"

#include "BrowserWindow.h"
#include "Config.h"
#include "ReportsFacade.h"
#include "VersionCheck.h"

#include <stdexcept>

namespace fennaro {
namespace {
std::shared_ptr<IGlobal> g_global;
} // namespace

IGlobal& Global()
{
    // Calling before SetGlobalInstance, or after FreeGlobalInstance, throws instead of returning a
    // null reference.
    if (!g_global) throw std::logic_error("No global instance!");
    return *g_global;
}

void SetGlobalInstance(std::shared_ptr<IGlobal> instance)
{
    g_global = std::move(instance);
}

void FreeGlobalInstance()
{
    // Clear the stored reference first, so that nothing released below reaches a half-dead registry.
    std::shared_ptr<IGlobal> old = std::move(g_global);
    g_global.reset();
    old.reset();
}

bool HasGlobalInstance()
{
    return bool(g_global);
}

// ---------------------------------------------------------------- TGlobal

TGlobal::TGlobal(FactoryMaker factoryMaker, BrowserMaker browserMaker)
    : m_factoryMaker(std::move(factoryMaker)), m_browserMaker(std::move(browserMaker))
{
}

TGlobal::~TGlobal()
{
    // Released explicitly in this order: the factory first, then the browser windows and the
    // objects it produced.
    FAbstractFactory.reset();
    FHelpPrintBrowserForm.reset();
    FKeepPrintBrowserForm.reset();
    FReportsFacadeSingleton.reset();
    FTrivelsksenhederAvailableToUserOrdered.reset();
}

std::shared_ptr<IAbstractFactory> TGlobal::AbstractFactory()
{
    if (!FAbstractFactory) FAbstractFactory = m_factoryMaker();
    return FAbstractFactory;
}

IPrintBrowser* TGlobal::browser(std::unique_ptr<IPrintBrowser>& slot)
{
    if (!slot) {
        slot = m_browserMaker();
        // Each newly made window, help or keep, gets UseForHelp once, on creation only.
        slot->UseForHelp();
    }
    return slot.get();
}

IPrintBrowser* TGlobal::HelpPrintBrowserForm()
{
    return browser(FHelpPrintBrowserForm);
}
IPrintBrowser* TGlobal::KeepPrintBrowserForm()
{
    return browser(FKeepPrintBrowserForm);
}

std::shared_ptr<IReportsFacade> TGlobal::ReportsFacadeSingleton()
{
    // The facade kind is fixed at first request; a later change to UseADFSReportsImpl has no
    // effect on this global.
    if (!FReportsFacadeSingleton) FReportsFacadeSingleton = AbstractFactory()->ProduceReportsFacade();
    return FReportsFacadeSingleton;
}

std::shared_ptr<ITrivelsksenhederAvailableToUserOrdered> TGlobal::TrivelsksenhederAvailableToUserOrdered()
{
    if (!FTrivelsksenhederAvailableToUserOrdered)
        FTrivelsksenhederAvailableToUserOrdered = AbstractFactory()->ProduceTrivelsksenhederAvailableToUserOrdered();
    return FTrivelsksenhederAvailableToUserOrdered;
}

// The base factory's default is a fresh, empty ordered list.
std::shared_ptr<ITrivelsksenhederAvailableToUserOrdered>
IAbstractFactory::ProduceTrivelsksenhederAvailableToUserOrdered()
{
    return std::make_shared<TTrivelsksenhederAvailableToUserOrdered>();
}

// ---------------------------------------------------------------- TAbstractFactory

TAbstractFactory::TAbstractFactory(FactoryWiring wiring) : m_wiring(std::move(wiring)) {}

std::shared_ptr<IHelpViewer> TAbstractFactory::ProduceHelpViewer()
{
    return std::make_shared<THelpViewer>(Global().HelpPrintBrowserForm());
}

std::shared_ptr<IReportsFacade> TAbstractFactory::ProduceReportsFacade()
{
    IPrintBrowser* keep = Global().KeepPrintBrowserForm();
    // UseADFSReportsImpl, default true, picks the ADFS facade; both kinds share the keep window.
    if (TConfig::Instance().UseADFSReportsImpl())
        return std::make_shared<TReportsFacadeADFS>(keep, m_wiring.common, m_wiring.clipboard);
    return std::make_shared<TReportsFacadeOld>(keep, m_wiring.common, m_wiring.clipboard);
}

std::shared_ptr<ILoginHandler> TAbstractFactory::ProduceLoginHandler()
{
    if (!m_wiring.makeLoginHandler) throw std::logic_error("No login handler in this build");
    return m_wiring.makeLoginHandler(Global().KeepPrintBrowserForm());
}

std::shared_ptr<IVersionAutoUpgrader> TAbstractFactory::ProduceVersionAutoUpgrader()
{
    // ForceNeedsVersionUpdate is read from the settings each time an upgrader is produced.
    return std::make_shared<TVersionAutoUpgrader>(m_wiring.common, m_wiring.showDownloadDialog,
                                                  TConfig::Instance().ForceNeedsVersionUpdate());
}

} // namespace fennaro
