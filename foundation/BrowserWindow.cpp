/*
 * Shows help pages. showHelpTopic asks the common server for a topic's address. It hands an http
 * or https address to a help viewer made by the global factory, which resets the shared help
 * window, loads the address and shows the window. Any other outcome becomes a translated no-help
 * message.
 */
#include "BrowserWindow.h"

#include "Global.h"
#include "Services.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "Translation.h"

#include <QUrl>

namespace fennaro {

void THelpViewer::ShowHelpUrl(const QString& aUrl)
{
    WHelpPrintBrowserForm->ResetToSplash();
    // The window is shown only when setUrl accepts the address; on false it stays hidden.
    if (WHelpPrintBrowserForm->setUrl(aUrl)) WHelpPrintBrowserForm->ShowHelp();
}

void showHelpTopic(const QString& topic)
{
    QString url;
    // Without the common module or its server the address stays empty, so the topic gets the
    // no-help message.
    if (dtmCommon && dtmCommon->scCommon())
        url = dtmCommon->scCommon()->call(QStringLiteral("helpAddress"), {topic}).toString().trimmed();
    const QUrl u(url);
    std::shared_ptr<IAbstractFactory> factory = Global().AbstractFactory();
    std::shared_ptr<IHelpViewer> viewer = factory ? factory->ProduceHelpViewer() : nullptr;
    // Only web addresses go to the help window.
    if (url.isEmpty() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")) || !viewer) {
        Services::prompt().inform(getTranslation(QStringLiteral("global"),
                                                 QStringLiteral("string.desvaerreingenhjaelp"),
                                                 QStringLiteral("Desværre findes der ingen hjælp til emnet")));
        return;
    }
    viewer->ShowHelpUrl(url);
}

} // namespace fennaro
