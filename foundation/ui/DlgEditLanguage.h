#pragma once
// Edits one text field of a row in every language: one tab per language row of
// the caller's dataset, one multi-line edit for the text.

#include <QDialog>
#include <QKeyEvent>

#include <functional>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTabBar;

namespace fennaro {

namespace dataset {
class ClientDataSet;
}

class TdlgEditLanguage : public QDialog {
    Q_OBJECT
public:
    explicit TdlgEditLanguage(QWidget* parent = nullptr);

    // Set by the caller before showing: one row per language (field "languageId")
    // with the text field named languageFieldName; its parameters are set.
    dataset::ClientDataSet* cdLanguage = nullptr;
    QString languageFieldName;
    // Only the user's country's default language may be edited.
    bool editOnlyOwnLanguage = false;
    // The field's caption as the opener shows it, for the message on a text too long for the
    // field; the field's display label when empty.
    QString fieldCaption;
    // Called on OK with the rows posted, before they are saved in one go: the caller's last word on them.
    std::function<void(dataset::ClientDataSet&)> beforeSave;

    QTabBar* tcLanguages() const { return m_tabs; }
    QPlainTextEdit* EdtComment() const { return m_edit; }
    QPushButton* btnOK() const { return m_ok; }
    QPushButton* btnCancel() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override; // "Annuller" and the window's close button

private:
    void prepare();
    void onTabChanged(int index);
    void onTextChanged();
    void onOK();
    void loadText();
    void applyTabRule(int index);
    bool locateLanguage(const QString& languageId);

    QTabBar* m_tabs;
    QPlainTextEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_prepared = false;
    bool m_loading = false;
    bool m_readOnly = false; // the rows cannot be changed here: the texts are shown only
    QString m_accepted;      // the text before the last change: what a too long change goes back to
    QString m_ownLanguage;   // the country's default language, when editOnlyOwnLanguage
};

} // namespace fennaro
