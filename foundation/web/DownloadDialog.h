#pragma once
// The "too old" dialog: the message, the download address as a link, and the
// buttons "Download" and "Cancel".

#include <QDialog>

class QLabel;
class QPushButton;

namespace fennaro {

class TdlCheckVersion : public QDialog {
    Q_OBJECT
public:
    explicit TdlCheckVersion(QWidget* parent = nullptr);

    QString msg() const { return m_msg; }
    void setMsg(const QString& value);
    QString exeurl() const { return m_exeurl; }
    void setExeurl(const QString& value);
    bool downLoadStarted() const { return m_downLoadStarted; }

    // Opens the download address with the desktop's handler; only web addresses
    // are opened. A failure shows a message and keeps the dialog open.
    void startDownload();

    QPushButton* downloadButton() const { return btnDownload; }
    QPushButton* cancelButton() const { return OKBtn; }
    QLabel* linkLabel() const { return lbNewVersionURL; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lbMessage = nullptr;
    QLabel* lbNewVersionURL = nullptr;
    QPushButton* btnDownload = nullptr;
    QPushButton* OKBtn = nullptr;
    QString m_msg;
    QString m_exeurl;
    bool m_downLoadStarted = false;
};

// Shows the dialog modally (the default cursor restored first).
void showDownloadDialog(const QString& msg, const QString& exeurl);

} // namespace fennaro
