#pragma once
// The terminal windows the register opens, reached through hooks so that the
// terminal exchange can plug its own windows in from the program's wiring.
// Until it does, each hook shows a small placeholder dialog.

#include <QString>
#include <functional>

class QWidget;

namespace fennaro {

struct THtListsRequest {
    QString hostaarfra, hostaartil, HostAar, forsorder;
    bool termupdated = false; // set by the window: an exchange with a terminal was started
};

struct TSettingsResult {
    bool ok = false;
    bool autoMpOk = true;
};

struct TTerminalWindowHooks {
    // The terminal lists, modal; fills termupdated.
    std::function<void(QWidget* owner, THtListsRequest& request)> showHtLists;
    // The exchange log, modal (the register has opened cdMasterlog).
    std::function<void(QWidget* owner)> showLog;
    // The settings dialog, modal; seriesEnabled shows its terminal and print tabs.
    std::function<TSettingsResult(QWidget* owner, bool seriesEnabled)> showSettings;
};

// The hooks in force; placeholders until setTerminalWindowHooks.
TTerminalWindowHooks& terminalWindowHooks();
void setTerminalWindowHooks(const TTerminalWindowHooks& hooks);

} // namespace fennaro
