#pragma once
// The pages of the register window until their own issues build them: each
// keeps the frame protocol (entry sets the shared commands and the edit menu,
// reload on a new trial, save, commands of its page) and shows which trial it
// is about, so the window works end to end around it.

#include "RegisterFrame.h"

class QLabel;

namespace fennaro {

class TPlaceholderFrame : public TRegisterFrame {
    Q_OBJECT
public:
    // name: the frame's component name ("frameGb", ...); heading: its Danish title.
    TPlaceholderFrame(TfrmMain* host, int page, const QString& name, const QString& heading, QWidget* parent = nullptr);

    void createframe() override { m_created = true; }
    void initFrame() override;
    bool validateFrame() override;
    bool runCommand(const QString& actionName) override;
    QMenu* editMenuSource() override;

    // Tests: how often the page was entered, reloaded and saved; a save that fails.
    int entries = 0;
    int reloads = 0;
    int saves = 0;
    bool failNextSave = false;
    QStringList commandsRun;
    bool created() const { return m_created; }

private:
    QLabel* m_heading;
    QLabel* m_trial;
    bool m_created = false;
};

} // namespace fennaro
