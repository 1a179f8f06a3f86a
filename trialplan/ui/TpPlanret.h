#pragma once
// The change notes of a plan: the page with its list, and the note dialog with a
// tab per language and the "published" and "quality error" flags. A new note is
// made by the server; cancelling its dialog removes it again.

#include "TpFrames.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <utility>

class QAbstractItemDelegate;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTabBar;

namespace fennaro {
class TDBGrid;
namespace dataset {
class ClientDataSetModel;
}

class TpPlanOps;

class TdlgPlanret : public QDialog {
    Q_OBJECT
public:
    explicit TdlgPlanret(QWidget* parent = nullptr);
    // The plan is approved: the label asks for the note in red.
    void setGodkendtPlan(bool on);
    QTabBar* tcLanguages = nullptr;
    QPlainTextEdit* edAendring = nullptr;
    QLabel* lblNote = nullptr;
    QCheckBox *chkPubliceres = nullptr, *chkKvalitetsfejl = nullptr;
    // Makes the note again on the server when another person deleted it while it was written; its id.
    std::function<int()> remakeNote;

protected:
    void showEvent(QShowEvent* e) override;
    void accept() override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void onTab(int index);
    void showRows();
    void storeText();
    void setFlag(const char* field, bool on);
    // After a refused save: a note another person deleted is made again with what was written.
    bool remakeGoneNote(int noteId, const QList<std::pair<QString, QString>>& written);
    bool m_prepared = false;
    bool m_loading = false;
    bool m_toldCut = false;
};

class TframePlanret : public TTpPageFrame {
    Q_OBJECT
public:
    TframePlanret(TpPlanOps& ops, QWidget* parent = nullptr);
    void initFrame(bool forceRefresh) override;
    bool validateFrame() override;
    bool runCommand(const QString& actionName) override;
    QMenu* editMenuSource() const override { return m_popup; }
    // A new note of the current plan and its dialog; godkendtPlan: asked for after a change of an approved plan.
    // False when the dialog was cancelled (the new note is gone again).
    bool addPlanret(bool godkendtPlan);
    void deletePlanret();
    void editPlanret();
    TDBGrid* grPlanret = nullptr;
    QMenu* m_popup = nullptr;
    dataset::ClientDataSetModel* m_model = nullptr;
    // Enabling of the page's own actions (set by the window).
    std::function<void()> setActionEnabledDisabled;
    // Shows the note dialog; tests answer it. Returns QDialog::Accepted or Rejected.
    static std::function<int(TdlgPlanret&)>& execDialog();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // noteId: follows the note when it is made again.
    int showDialog(bool godkendtPlan, bool isNew, int* noteId);
    // The flags as check boxes, the note wide enough to read.
    void showColumns();
    TpPlanOps& m_ops;
    QAbstractItemDelegate* m_flags = nullptr;
    int m_lastPlanid = -1;
};

} // namespace fennaro
