#pragma once
// The contract between the register window and the frames it hosts, one per
// page. The window never looks into a frame's data: it enters the page, asks it
// to save, tells it of a new trial, and hands it the commands of its page. A
// frame gives the shared commands their captions and enabled states when it is
// entered, and runs the commands that belong to it.

#include "Frame.h"

#include <QList>
#include <QString>
#include <utility>

class QMenu;

namespace fennaro {

class TfrmMain;

class TRegisterFrame : public TFrame {
    Q_OBJECT
public:
    TRegisterFrame(TfrmMain* host, int page, QWidget* parent = nullptr);

    int page() const { return m_page; }
    TfrmMain* host() const { return m_host; }

    // Another trial became current (or the page is to be reloaded): reload at the next entry.
    bool newForsoeg() const { return FnewForsoeg; }
    virtual void SetnewForsoeg(bool v) { FnewForsoeg = v; }

    // Once, after the host's data module exists.
    virtual void createframe() {}
    // Entering the page: enabled states and captions of the shared commands, the edit menu, the data.
    virtual void initFrame() = 0;
    // Posts and applies the page's data; false when that failed (the page has told the user why).
    virtual bool validateFrame() { return true; }
    // The page is being left (also after a refused save).
    virtual void DoOnChangeTabLeaving() {}
    // The current trial is about to change.
    virtual void DoOnScrolledToNewKardex_LetGo() {}
    // The host is being destroyed.
    virtual void DoDestroy() {}
    // A command of this page (by action name); false when the page has no such command.
    virtual bool runCommand(const QString& /*actionName*/) { return false; }
    // A note about the page; false when the page keeps no notes.
    virtual bool addNotat() { return false; }
    // The page's main grid as text; empty when there is none.
    virtual QString clipboardText() { return QString(); }
    // Parameters of the page's report; empty when none.
    virtual QString getPrintParm() { return QString(); }
    // The context menu that the edit menu mirrors; nullptr leaves the edit menu empty.
    virtual QMenu* editMenuSource() { return nullptr; }
    // The page's message keys with their Danish defaults; the window registers them in harvest mode
    // whenever the page is set up, so a translator sees them before any is shown.
    virtual QList<std::pair<QString, QString>> messageTexts() const { return {}; }

protected:
    // A page's table of message keys and Danish defaults as messageTexts answers it.
    template <std::size_t N> static QList<std::pair<QString, QString>> textPairs(const char* const (&texts)[N][2])
    {
        QList<std::pair<QString, QString>> out;
        for (const auto& t : texts)
            out.append({QLatin1String(t[0]), QString::fromUtf8(t[1])});
        return out;
    }

    bool FnewForsoeg = true;
    bool Ftranslated = false;

private:
    TfrmMain* m_host;
    int m_page;
};

} // namespace fennaro
