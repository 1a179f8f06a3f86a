#pragma once
// The plan page frame protocol of the trial-plan window, and the simple frame
// that stands for a page until the page is built: it shows its dataset of the
// current plan in a grid, adds and deletes rows, and saves on leaving.

#include "Frame.h"

#include <QString>

class QAction;
class QLabel;
class QMenu;

namespace fennaro {

class TDBGrid;
namespace dataset {
class ClientDataSet;
class ClientDataSetModel;
} // namespace dataset

// The trial-plan window's shared action by name (none while no window is open).
QAction* tpAction(const char* name);
// Enables the window's action; a caption given also becomes its hint.
void setTpAction(const char* name, bool on, const QString& caption = QString());
// A text of a translation module, or def while no session is open.
QString tpText(const QString& module, const QString& key, const QString& def);
QString tpText(const char* module, const QString& key, const QString& def);

class TTpPageFrame : public TFrame {
    Q_OBJECT
public:
    using TFrame::TFrame;
    // Makes the page ready for the current plan; reloads when forced or the plan changed.
    virtual void initFrame(bool forceRefresh) = 0;
    // Posts and applies the page's edits; true when the page may be left.
    virtual bool validateframe() = 0;
    // The page's operations, by the shared action's name ("acAdd", "acDelete", ...); false: not offered.
    virtual bool runAction(const QString& actionName) = 0;
    virtual QMenu* popup() const = 0;
};

class TTpDataSetFrame : public TTpPageFrame {
    Q_OBJECT
public:
    // name: the frame's component name (its translation module); ds: the page's dataset.
    TTpDataSetFrame(const QString& name, dataset::ClientDataSet* ds, QWidget* parent = nullptr);

    void initFrame(bool forceRefresh) override;
    bool validateframe() override;
    bool runAction(const QString& actionName) override;
    QMenu* popup() const override { return m_popup; }
    TDBGrid* grid() const { return m_grid; }
    dataset::ClientDataSet* dataSet() const { return m_ds; }
    // Answers the edit menu's items and the frame's enabling (set by the window).
    QMenu* m_popup = nullptr;

private:
    bool newPlanid();

    dataset::ClientDataSet* m_ds;
    dataset::ClientDataSetModel* m_model = nullptr;
    TDBGrid* m_grid;
    QLabel* m_note;
    int m_lastPlanid = -1;
};

} // namespace fennaro
