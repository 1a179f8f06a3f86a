#pragma once
// The settings dialog ("Indstillinger"): the terminal connection, data from the
// terminal, the printouts' footer and the entering of measurement values. The
// values are read once, when the dialog is made, and written on OK only.

#include "HtSetup.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QGroupBox;

namespace fennaro {
class RadioGroup;
class SettingsStore;
} // namespace fennaro

namespace fennaro::terminals {

class TdlSetting : public QDialog {
    Q_OBJECT
public:
    // seriesEnabled: the register's series mode is at hand; only then are the
    // terminal and printout tabs shown.
    TdlSetting(SettingsStore& store, bool seriesEnabled, QWidget* parent = nullptr);

    bool autoMpOk() const { return m_autoMpOk; }
    // The values as the controls hold them (a list with no chosen item keeps its stored value).
    THtSetupValues values() const;

    std::function<void(const QString&)> showHelp;
    // The store of the printing's page setup (the user's); tests replace it.
    std::function<SettingsStore&()> pageSetupStore;

    QTabWidget* pgSetting() const { return m_pages; }
    QComboBox* cbPort() const { return m_cbPort; }
    QComboBox* cbBaudRate() const { return m_cbBaudRate; }
    QLineEdit* edtTimeOut() const { return m_edtTimeOut; }
    QComboBox* cbGodkMp() const { return m_cbGodkMp; }
    QLineEdit* edtBottomLeft() const { return m_edtBottomLeft; }
    RadioGroup* rgMaalparm() const { return m_rgMaalparm; }
    QPushButton* btnStandardHt() const { return m_btnStandardHt; }
    QPushButton* btnStandardIE() const { return m_btnStandardIE; }

    void accept() override;
    void restoreTerminalDefaults();
    void restorePageSetup();

private:
    void load(const THtSetupValues& v);

    SettingsStore& m_store;
    THtSetupValues m_read;
    bool m_autoMpOk = true;
    QTabWidget* m_pages;
    QWidget *m_tsHaandterminal, *m_tsUdskrifter, *m_tsAndet;
    QGroupBox *m_grpForbindelse, *m_grpData, *m_grpBundtekst;
    QComboBox *m_cbPort, *m_cbBaudRate, *m_cbGodkMp;
    QLineEdit *m_edtTimeOut, *m_edtBottomLeft;
    QPlainTextEdit* m_memIE;
    RadioGroup* m_rgMaalparm;
    QPushButton *m_btnStandardHt, *m_btnStandardIE, *m_btnOK, *m_btnAnnuller, *m_btnHjaelp;
};

} // namespace fennaro::terminals
