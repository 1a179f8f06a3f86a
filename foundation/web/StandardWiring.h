#pragma once
// The program's registry with the real factory, browser windows, download
// dialog and clipboard.

#include "Global.h"

#include <memory>

namespace fennaro {

class ICommonContext;

using LoginHandlerMaker = std::function<std::shared_ptr<ILoginHandler>(IPrintBrowser*)>;
using DownloadDialogShower = std::function<void(const QString& msg, const QString& exeurl)>;

// downloadDialog empty: the real dialog.
std::shared_ptr<TGlobal> MakeStandardGlobal(std::shared_ptr<ICommonContext> common, LoginHandlerMaker makeLoginHandler,
                                            DownloadDialogShower downloadDialog = {});

} // namespace fennaro
