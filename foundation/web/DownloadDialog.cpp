#include "DownloadDialog.h"
#include "Guard.h"

#include "Services.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "WebAddress.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace fennaro {

TdlCheckVersion::TdlCheckVersion(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlCheckVersion"));
    auto* root = new QVBoxLayout(this);
    lbMessage = new QLabel(this);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    lbMessage->setWordWrap(true);
    lbMessage->setFrameShape(QFrame::Panel);
    lbMessage->setFrameShadow(QFrame::Sunken);
    lbMessage->setMargin(8);
    root->addWidget(lbMessage);
    lbNewVersionURL = new QLabel(this);
    lbNewVersionURL->setObjectName(QStringLiteral("lbNewVersionURL"));
    lbNewVersionURL->setTextFormat(Qt::RichText);
    lbNewVersionURL->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lbNewVersionURL->setCursor(Qt::PointingHandCursor);
    root->addWidget(lbNewVersionURL);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnDownload = new QPushButton(QStringLiteral("Download"), this);
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    OKBtn = new QPushButton(QStringLiteral("Cancel"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    buttons->addWidget(btnDownload);
    buttons->addWidget(OKBtn);
    root->addLayout(buttons);

    connect(btnDownload, &QPushButton::clicked, this, guarded(this, &TdlCheckVersion::startDownload));
    connect(lbNewVersionURL, &QLabel::linkActivated, this, guarded([this](const QString&) { startDownload(); }));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::reject);
    translateNewWindow(this);
    // No caption of its own: the title bar names the program (a window without one is placed where the
    // window manager likes, and cannot be moved by a person).
    setWindowTitle(QGuiApplication::applicationDisplayName());
    resize(420, 180);
}

void TdlCheckVersion::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shown before any other window of the program: centred on the screen, not where a window
    // manager puts a window that names no place.
    if (!event->spontaneous()) centreOnScreen(this, parentWidget());
}

void TdlCheckVersion::setMsg(const QString& value)
{
    m_msg = value;
    lbMessage->setText(value);
}

void TdlCheckVersion::setExeurl(const QString& value)
{
    m_exeurl = value.trimmed();
    // Blue and underlined, the address shown as plain text.
    lbNewVersionURL->setText(
        QStringLiteral("<a href=\"#download\" style=\"color:blue; text-decoration:underline\">%1</a>")
            .arg(m_exeurl.toHtmlEscaped()));
}

void TdlCheckVersion::startDownload()
{
    // The address comes from the server: only a web address is handed to the desktop.
    if (!isWebAddress(m_exeurl)) {
        Services::prompt().error(notWebAddressMessage(m_exeurl));
        return;
    }
    if (!Services::shell().openUrl(QUrl(m_exeurl))) {
        Services::prompt().error(getTranslation(objectName(), QStringLiteral("string.browserStartFejl"),
                                                QStringLiteral("Error: Could not start your Internet Explorer")));
        return;
    }
    m_downLoadStarted = true;
    accept();
}

void showDownloadDialog(const QString& msg, const QString& exeurl)
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    TdlCheckVersion dialog;
    dialog.setMsg(msg);
    dialog.setExeurl(exeurl);
    dialog.exec();
}

} // namespace fennaro

#include "moc_DownloadDialog.cpp"
