#pragma once
// The terminal dialog ("Opret ny terminal"): number and name of the current row of
// the register's terminals, saved on OK when the number is given and free.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fennaro {
class TdtmMain;
}

namespace fennaro::terminals {

class THtLists;

class TfrmEditTerminals : public QDialog {
    Q_OBJECT
public:
    TfrmEditTerminals(TdtmMain& dm, THtLists& lists, QWidget* parent = nullptr);

    QLineEdit* edtNr() const { return m_edtNr; }
    QLineEdit* edtNavn() const { return m_edtNavn; }
    QString nr() const;
    QString navn() const;
    qint64 savedId() const { return m_savedId; } // the terminal's id after a save

    void accept() override;

protected:
    void changeEvent(QEvent* e) override;

private:
    QString txt(const char* key) const;
    void fitTitle();

    TdtmMain& m_dm;
    THtLists& m_lists;
    qint64 m_savedId = 0;
    QLabel* m_lblNr;
    QLabel* m_lblNavn;
    QLineEdit* m_edtNr;
    QLineEdit* m_edtNavn;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};

} // namespace fennaro::terminals
