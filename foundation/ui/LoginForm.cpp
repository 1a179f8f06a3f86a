/*
 * Builds a login dialog with user name and password fields, and on OK connects to the server and
 * calls its "Login" method with the typed values. An answer other than "true" closes the
 * connection, shows a translated message from messageForResult and brings both buttons back for
 * another try. A "true" answer is not accepted: it ends in the same error path as a failed
 * connection, after which only Cancel is offered. Captions come from the data module's
 * translations when one is given, with English defaults otherwise, and each show prefills the user
 * name from the user settings.
 */
#include "LoginForm.h"
#include "Guard.h"

#include "Services.h"
#include "SettingsStore.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "Utils.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace fennaro {
namespace {
// Separates the user message from the server's technical detail, which messageForResult only adds
// in development mode.
const QString kCrLf = QStringLiteral("\r\n");
}

TfrmLogin::TfrmLogin(TdtmCommon* dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmLogin"));
    auto* grid = new QGridLayout(this);
    m_lblUserName = new QLabel(this);
    m_lblUserName->setObjectName(QStringLiteral("lblUserName"));
    m_lblPassword = new QLabel(this);
    m_lblPassword->setObjectName(QStringLiteral("lblPassword"));
    m_edtUser = new QLineEdit(this);
    m_edtUser->setObjectName(QStringLiteral("edtUser"));
    m_edtPass = new QLineEdit(this);
    m_edtPass->setObjectName(QStringLiteral("edtPass"));
    m_edtPass->setEchoMode(QLineEdit::Password);
    m_cbRememberPassword = new QCheckBox(this);
    m_cbRememberPassword->setObjectName(QStringLiteral("cbRememberPassword"));
    // No password is ever kept, so there is nothing to remember.
    m_cbRememberPassword->setEnabled(false);
    m_btnOK = new QPushButton(this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK is clicked by Enter in either field.
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    grid->addWidget(m_lblUserName, 0, 0);
    grid->addWidget(m_edtUser, 0, 1);
    grid->addWidget(m_lblPassword, 1, 0);
    grid->addWidget(m_edtPass, 1, 1);
    grid->addWidget(m_cbRememberPassword, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(m_btnOK, &QPushButton::clicked, this, guarded(this, &TfrmLogin::btnOKClick));
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Any exception while fetching the translated captions closes the dialog instead of leaving it
    // half labelled.
    try {
        setWindowTitle(tr_(objectName() + QStringLiteral(".caption"), QStringLiteral("Login to Fennaro")));
        m_lblUserName->setText(tr_(QStringLiteral("lblUserName.caption"), QStringLiteral("Username:")));
        m_lblPassword->setText(tr_(QStringLiteral("lblPassword.caption"), QStringLiteral("Password:")));
        m_cbRememberPassword->setText(
            tr_(QStringLiteral("cbRememberPassword.caption"), QStringLiteral("Remember password")));
        m_btnOK->setText(tr_(QStringLiteral("btnOK.caption"), QStringLiteral("OK")));
        m_btnCancel->setText(tr_(QStringLiteral("btnCancel.caption"), QStringLiteral("Cancel")));
    } catch (...) {
        // Queued, so reject runs only once the event loop processes it, after the constructor has
        // returned.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
}

// Keys are looked up under this dialog's object name, "frmLogin"; without a data module the
// default text is used as it stands.
QString TfrmLogin::tr_(const QString& key, const QString& def) const
{
    return m_dm ? m_dm->getTranslation(objectName(), key, def) : def;
}

QString TfrmLogin::UserName() const
{
    return m_edtUser->text();
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The warning appears on every show while the primary screen is narrower than 1024 pixels; an
    // 800 by 600 screen puts "800x600" into the message.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->size().width() < 1024) {
        const QSize s = screen->size();
        Services::prompt().inform(
            QStringLiteral("Your screen resolution is %1x%2.\rFennaro is optimized for screen resolutions 1024x768 or "
                           "higher. We recommend that you change your screen resolution to 1024x768 or higher.")
                .arg(s.width())
                .arg(s.height()));
    }
    // Read on every show, so a name typed before the dialog was hidden is replaced by the stored
    // one.
    m_edtUser->setText(SettingsStore::user().readString(QStringLiteral("Login"), QStringLiteral("user")));
    // With a stored name only the password remains to be typed, so the focus goes there.
    if (!m_edtUser->text().isEmpty()) m_edtPass->setFocus();
}

QString TfrmLogin::messageForResult(const QString& result) const
{
    // The answer is split at its first colon: "LoginError#4:timeout" gives the code "LoginError#4"
    // and the detail "timeout"; without a colon the whole answer is the code and there is no
    // detail, and the detail keeps at most 10000 characters.
    const qsizetype colon = result.indexOf(QLatin1Char(':'));
    const QString code = colon >= 0 ? result.left(colon) : result;
    const QString technical = colon >= 0 ? result.mid(colon + 1, 10000) : QString();
    static const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("LoginError#2"), QStringLiteral("\"%s\" eller \"%s\" er tomt. Begge skal være udfyldt")},
        {QStringLiteral("LoginError#3"), QStringLiteral("Ukendt bruger")},
        {QStringLiteral("LoginError#4"), QStringLiteral("Forkert password")},
        {QStringLiteral("LoginError#5"), QStringLiteral("Brugeren har ikke de nødvendige rettigheder til systemet")},
        {QStringLiteral("LoginError#6"), QStringLiteral("Der er ikke forbindelse til rettighedssystemet i øjeblikket")},
        {QStringLiteral("LoginError#7"),
         QStringLiteral(
             "Unknown error reply from authentication system received (reply from server is not defined in "
             "log-on system protocol). Possible causes can be the web site is malfunctioning or a certificate "
             "error on the web site.")}};
    // A code not in the table is shown as it stands, untranslated.
    QString message = code;
    for (const auto& t : texts) {
        if (t.first != code) continue;
        // The translation key joins object name and code, e.g. "frmLogin.LoginError#4", with the
        // table's text as the default.
        message = tr_(objectName() + QLatin1Char('.') + code, t.second);
        // The two "%s" placeholders are filled in order with the current label captions, the user
        // name label first, so the message names the fields as the user sees them.
        if (code == u"LoginError#2") {
            message.replace(message.indexOf(QStringLiteral("%s")), 2, m_lblUserName->text());
            message.replace(message.indexOf(QStringLiteral("%s")), 2, m_lblPassword->text());
        }
    }
    // The detail is appended after a CR LF only when the data module reports development mode and
    // the answer had a part after its colon.
    if (m_dm && m_dm->Development() && !technical.isEmpty())
        message += kCrLf + QStringLiteral("Exception: ") + technical;
    return message;
}

void TfrmLogin::btnOKClick()
{
    // Without a data module there is neither connection nor log, so the click does nothing.
    if (!m_dm) return;
    m_dm->log(QStringLiteral("TfrmLogin.btnOKClick"));
    // Hiding both buttons keeps a second click from starting another attempt while this one runs
    // under the wait cursor.
    m_btnOK->hide();
    m_btnCancel->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_dm->log(QStringLiteral("Connecting"));
        // Any exception from connecting or from the call below is caught at the end and shown as a
        // connection error.
        remote::SocketConnection& c = m_dm->SockedConnectionEnsureConnected();
        m_dm->log(QStringLiteral("Login"));
        // Five arguments in this order: the typed user, the typed password, an empty text, the
        // operating system's user name and another empty text.
        QVariantList args{m_edtUser->text(), m_edtPass->text(), QString(), TUtils::GetWindowsUserName(), QString()};
        const QString result = c.invoke(QStringLiteral("Login"), args).toString();
        m_dm->log(QStringLiteral("Login res: \"%1\"").arg(result));
        // Any answer other than exactly "true" counts as refused.
        if (result != u"true") {
            m_dm->log(QStringLiteral("Login failed"));
            // Connection closed and cursor restored before the message box, so the box does not
            // appear under the wait cursor.
            c.close();
            QApplication::restoreOverrideCursor();
            const QString message = messageForResult(result);
            m_dm->log(QStringLiteral("Login BrugerBesked: \"%1\"").arg(message));
            Services::prompt().inform(message);
            Services::shell().beep();
            m_btnOK->show();
            m_btnCancel->show();
            return;
        }
        // A "true" answer continues into the catch below like any connection or call error, so no
        // login completes in this dialog.
        throw std::runtime_error("Federated Security sign on not supported");
    } catch (const std::exception& e) {
        // The common connection is closed only when the data module has one; the message prefix is
        // translated under "string.errorConnect" and followed by the exception's text.
        if (m_dm->scCommon()) m_dm->scCommon()->close();
        QApplication::restoreOverrideCursor();
        Services::prompt().error(m_dm->getTranslation(objectName(), QStringLiteral("string.errorConnect"),
                                                      QStringLiteral("Error connecting to server: ")) +
                                 QString::fromUtf8(e.what()) + QLatin1Char('\r'));
        m_btnCancel->show(); // the only way on is to close the dialog
    }
}

} // namespace fennaro

#include "moc_LoginForm.cpp"
