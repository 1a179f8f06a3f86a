#pragma once
// The note dialog: one note of the current trial with its subject, a text and
// time text per language and at most one attachment (a picture is shown, other
// allowed files open with the desktop). OK saves; Annuller undoes the note's
// edit and its attachment changes. And the creation of a note from any page.

#include <QDialog>
#include <QList>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QGroupBox;

namespace fennaro {

class TDateEdit;

class TfrmMain;
class TdtmMain;
class TwwDBLookupCombo;
namespace notat {
class TNotatAttachment;
}

class TdlNotat : public QDialog {
    Q_OBJECT
public:
    TdlNotat(TdtmMain& dtm, QWidget* owner);
    ~TdlNotat() override;

    // A time text the opener gives; written into the shown language's row when the dialog opens.
    QString tid;

    // Opens the language rows and the attachment; called when shown (tests call it directly).
    void prepare();
    void btnFotoClick();
    void btnFileClick();
    void btnShowFotoClick();
    void accept() override; // OK
    void reject() override; // Annuller

    // Attaches a file as the file dialogs would (tests); false when it was refused.
    bool attachFile(const QString& path);

    TDateEdit* edDato = nullptr;
    TwwDBLookupCombo* luVedr = nullptr;
    QTabBar* tabSprog = nullptr;
    QPlainTextEdit* meNotat = nullptr;
    QLineEdit* edTid = nullptr;
    QGroupBox* gbBillede = nullptr;
    QPushButton *btnFoto = nullptr, *btnFile = nullptr, *btnShowFoto = nullptr, *btnOK = nullptr,
                *btnAnnuller = nullptr;
    QLabel* imFoto = nullptr; // the picture
    QLabel* lblExt = nullptr; // the extension of any other attachment
    bool FFotoExists = false;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPhotoButtons();
    void SetImage();
    void tabChanged(int index);
    void storeLanguageTexts();
    void showLanguageTexts();
    QString msg(const QString& key, const QString& def) const;
    TdtmMain& m_dtm;
    std::unique_ptr<notat::TNotatAttachment> m_attachment;
    QString m_showPhotoCaption; // the button's caption as translated, for a picture
    bool m_prepared = false;
    bool m_loading = false;
    bool m_ended = false;
};

class TNotatCreator {
public:
    // Adds a note about the current trial with the subject of the page (0, 1, 6, 8 or 12), or the
    // code given, and shows the dialog; a cancelled new note is removed again. False without a trial.
    static bool addNotat(TfrmMain* host, int emne, const QString& tid = QString());
    static bool addNotatWithCode(TfrmMain* host, const QString& subjectCode, const QString& tid = QString());
    // Edits the current note of cdNotater; true when OK ended the dialog.
    static bool editNotat(TfrmMain* host);
    // Shows the attachment of the current note of cdNotater: a picture through the report
    // pages, any other allowed file with the desktop's viewer, or a message saying why not. The file is
    // named, and a text shown in the program's own window titled, with the name of the file it was
    // attached from when the server keeps one.
    static void showAttachment(TdtmMain& dtm, QWidget* owner = nullptr);
};

} // namespace fennaro
