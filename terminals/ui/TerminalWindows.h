#pragma once
// Plugs the terminal windows into the register: its terminal menu opens the
// terminal lists, the exchange-log viewer and the settings dialog through the
// register's window hooks. Called once from the program's wiring.

namespace fennaro::terminals {

void wireTerminalWindows();

} // namespace fennaro::terminals
