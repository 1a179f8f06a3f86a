#pragma once
// The register's notes page: the trial's notes in a read-only grid whose
// column layout is kept per user; adding, editing, deleting notes and showing
// a note's picture.

#include "RegisterFrame.h"

class QLabel;

namespace fennaro {

class TwwDBGrid;
namespace dataset {
class ClientDataSetModel;
}

class TframeNotater : public TRegisterFrame {
    Q_OBJECT
public:
    TframeNotater(TfrmMain* host, QWidget* parent = nullptr);
    ~TframeNotater() override;

    void initFrame() override; // initNotater
    // The notes are posted and applied here; a refusal is shown and keeps the page.
    bool validateFrame() override;
    void DoOnChangeTabLeaving() override;
    void DoDestroy() override;
    bool runCommand(const QString& actionName) override;
    bool addNotat() override;
    QString clipboardText() override;
    QMenu* editMenuSource() override;

    void editNotat();
    void deleteNotat();
    // The commands that depend on the notes and the current note.
    void updateNoteCommands();
    void saveLayout();
    void loadLayout();

    QLabel* lblNotater = nullptr;
    TwwDBGrid* grNotater = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindGrid();
    dataset::ClientDataSetModel* m_model = nullptr;
    bool m_syncing = false;
};

} // namespace fennaro
