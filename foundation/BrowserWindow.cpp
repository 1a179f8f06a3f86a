#include "BrowserWindow.h"

namespace fennaro {

void THelpViewer::ShowHelpUrl(const QString& aUrl)
{
    WHelpPrintBrowserForm->ResetToSplash();
    if (WHelpPrintBrowserForm->setUrl(aUrl)) WHelpPrintBrowserForm->Show();
}

} // namespace fennaro
