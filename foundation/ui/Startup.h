#pragma once
// The start-up window: loads the language strings of the user's language and
// records the latest norm-table change and the language in the user store. Not
// shown at program start; shown while a language switch reloads the texts.

#include <QDateTime>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace fennaro {

class TdtmCommon;

class TfrmStartup : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStartup(TdtmCommon* dm, QWidget* parent = nullptr);

    // Raises on failure; StartupOK is true once it ran to its end.
    void StartUp();
    bool StartupOK() const { return m_startupOK; }

    // The server's date-time as the user store keeps it: days since 1899-12-30
    // with ten decimals, the whole days zero-padded to six digits.
    static QString formatMaxRettet(const QDateTime& value);
    // The user's language strings from the server into the translation table.
    static void LoadLanguageStringsFromDatabase(TdtmCommon* dm);

    QLabel* lblInit() const { return m_lblInit; }

private:
    TdtmCommon* m_dm;
    QLabel* m_lblInit = nullptr;
    QLabel* m_lblTask = nullptr;
    QProgressBar* m_prbStartup = nullptr;
    bool m_startupOK = false;
};

} // namespace fennaro
