#pragma once
// The design page of the register window: hosts the field design's tab and
// gives it what it needs of the register (the trial, its datasets, saving,
// the server, the plan-owner rule, reloading the pages).

#include "DesignHost.h"
#include "RegisterFrame.h"

#include <QList>
#include <QPointer>
#include <utility>

class QAction;
class QPushButton;

namespace fennaro {

class TframeDesign;

class TDesignPageFrame : public TRegisterFrame, public IDesignHost {
    Q_OBJECT
public:
    TDesignPageFrame(TfrmMain* host, int page, QWidget* parent = nullptr);

    TframeDesign* designTab() const { return m_tab; }

    // Frame protocol.
    void SetnewForsoeg(bool v) override;
    void createframe() override;
    void initFrame() override;
    bool validateFrame() override;
    bool runCommand(const QString& actionName) override;
    // "Skriv notat" on the design page: a note with the subject of design notes.
    bool addNotat() override;
    QString clipboardText() override;
    QMenu* editMenuSource() override;

    // IDesignHost.
    int currentKardexId() override;
    bool readOnly() override;
    dataset::ClientDataSet* dataSet(const QString& name) override;
    bool updateDataset(dataset::ClientDataSet* ds) override;
    QVariant invoke(const QString& method, QVariantList& args) override;
    bool isPlanOwnerOrMore(int kardexId) override;
    bool anyMeasurementData(int kardexId) override;
    void undoAcceptDesign(int kardexId) override;
    void trialChanged() override;
    void setCommand(const QString& name, const QString& caption, bool enabled) override;
    void progress(int position, int max, const QString& text) override;
    void showHelp(const QString& topic) override;

private:
    // The tab's buttons that run the window's commands take each command's enabled state.
    void followCommands();

    TframeDesign* m_tab;
    QList<std::pair<QPointer<QPushButton>, QPointer<QAction>>> m_boundButtons;
};

} // namespace fennaro
