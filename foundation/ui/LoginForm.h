#pragma once
// The classic login form: user name and password typed in and sent to the
// server. It never completes a login: the server's sign-on is federated, so an
// accepted password is refused here as well. Nothing is remembered: the user
// store's "Login" section is read for the user name only, and no password is
// ever written or read.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fennaro {

class TdtmCommon;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(TdtmCommon* dm, QWidget* parent = nullptr);

    QString UserName() const;
    QLineEdit* edtUser() const { return m_edtUser; }
    QLineEdit* edtPass() const { return m_edtPass; }
    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    // The user message for a server answer other than "true".
    QString messageForResult(const QString& result) const;

    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString tr_(const QString& key, const QString& def) const;

    TdtmCommon* m_dm;
    QLabel* m_lblUserName = nullptr;
    QLabel* m_lblPassword = nullptr;
    QLineEdit* m_edtUser = nullptr;
    QLineEdit* m_edtPass = nullptr;
    QCheckBox* m_cbRememberPassword = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

} // namespace fennaro
