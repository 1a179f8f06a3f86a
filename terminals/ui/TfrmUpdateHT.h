#pragma once
// The exchange window: the terminal being updated, each state of the cycle, what
// is being copied, the progress and the two logs. Showing it starts the exchange
// with the terminal the person confirmed; it closes by itself when the exchange
// ends, the result being the last line of the log. It can be cancelled between steps.

#include "HtExchange.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QGroupBox;

namespace fennaro::terminals {

class TfrmUpdateHT : public QDialog, public IHtPrompts {
    Q_OBJECT
public:
    // channelFactory makes the channel to the communication program for a working folder.
    TfrmUpdateHT(IHtServer& server, std::function<std::unique_ptr<IKvChannel>()> channelFactory,
                 QWidget* parent = nullptr, HtTranslator translate = defaultHtTranslator());
    ~TfrmUpdateHT() override;

    // The terminal to update: its id and the text shown.
    void setTerminal(qint64 id, const QString& text);
    qint64 termId() const { return m_termId; }
    bool UpdateOK() const { return m_updateOk; }
    bool termupdated() const { return m_started; }
    HtExchange* exchange() const { return m_exchange.get(); }

    // Settings before the exchange starts (defaults from the HTSetup section).
    HtExchangeSettings settings;
    // Shows the stored exchange logs; offered ("Vis log") when an exchange left something behind.
    std::function<void()> showLogs;

    void startExchange();

    // IHtPrompts
    Keep askKeepPcData(const QString& text) override;
    void beep() override;

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString txt(const char* key) const { return m_translate(QLatin1String(key)); }
    void translateTexts();
    void showState(int state, bool failed = false);
    void onFinished(bool ok, const QString& message);
    void updateActions();

    IHtServer& m_server;
    std::function<std::unique_ptr<IKvChannel>()> m_channelFactory;
    HtTranslator m_translate;
    std::unique_ptr<IKvChannel> m_channel;
    std::unique_ptr<HtExchange> m_exchange;
    bool m_updateOk = false;
    bool m_started = false;
    bool m_waitsForClose = false; // ended with something left behind: the person reads, then closes
    qint64 m_termId = 0;

    QLabel* m_lblTerminal;
    QLineEdit* m_edTerminal;
    QLabel* m_lbMessage;
    QLabel* m_stateIcon[5];
    QLabel* m_stateText[5];
    QLabel* m_lblCopying;
    QLabel* m_copying;
    QProgressBar* m_prgFilesRead;
    QPlainTextEdit* m_memMaster;
    QPlainTextEdit* m_memDetail;
    QPushButton* m_btnCancel;
    QPushButton* m_btnVisLog;
    QLabel* m_lblMaster;
    QLabel* m_lblDetail;
    QGroupBox* m_grpStates;
};

} // namespace fennaro::terminals
