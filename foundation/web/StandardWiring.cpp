/*
 * Builds the program's TGlobal registry. A FactoryWiring holds the common context, the login
 * handler maker, a download dialog callback and a clipboard writer. The registry gets makers
 * rather than ready objects: each factory it makes gets its own copy of the wiring, and each print
 * browser window is made only when the registry asks for one.
 */
#include "StandardWiring.h"

#include "CommonContext.h"
#include "DownloadDialog.h"
#include "PrintBrowser.h"

#include <QClipboard>
#include <QGuiApplication>

namespace fennaro {

std::shared_ptr<TGlobal> MakeStandardGlobal(std::shared_ptr<ICommonContext> common, LoginHandlerMaker makeLoginHandler,
                                            DownloadDialogShower downloadDialog)
{
    FactoryWiring wiring;
    wiring.common = common;
    wiring.makeLoginHandler = std::move(makeLoginHandler);
    // An empty callback is replaced by the real dialog function.
    wiring.showDownloadDialog = downloadDialog ? std::move(downloadDialog) : DownloadDialogShower(&showDownloadDialog);
    wiring.clipboard = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    auto factoryMaker = [wiring] { return std::make_shared<TAbstractFactory>(wiring); };
    auto browserMaker = [common]() -> std::unique_ptr<IPrintBrowser> {
        auto window = std::make_unique<TfrmPrintBrowser>();
        // Browsing outside the expected pages is allowed only when a common context exists and it
        // reports showid or development.
        window->setBrowseAnywhereAllowed(common && (common->showid() || common->development()));
        return window;
    };
    return std::make_shared<TGlobal>(factoryMaker, browserMaker);
}

} // namespace fennaro
