#pragma once
// What the register calls to exchange data with a handheld terminal.

#include <QtGlobal>

class QWidget;

namespace fennaro {
class TdtmMain;
}

namespace fennaro::terminals {

// Opens the exchange window ("Opdaterer håndterminal") modally over parent for the
// register's data module: the user picks one of the unit's terminals (terminalId
// preselects one) and starts the exchange. True when an exchange succeeded, so the
// register knows the terminal was updated.
bool openTerminalExchange(QWidget* parent, TdtmMain& dm, qint64 terminalId = 0);

// The exchange logs ("Tidligere ind- og udlæsninger") over parent, the newest read from a
// terminal first, as the register's action shows them.
void showExchangeLogs(QWidget* parent, TdtmMain& dm);

// The working folder of the exchange: the command and result files and the
// terminal files' tree (".\htdata") lie here.
QString terminalWorkingDir();

} // namespace fennaro::terminals
