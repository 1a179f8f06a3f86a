#pragma once
// When a picker counts as activated: it is shown, or the person comes back to it from another
// window of the program (a page, a message). Coming back from another program is no activation:
// the search and the row the person left stay as they were.

class QEvent;
class QWidget;

namespace fennaro {

class TPickerActivation {
public:
    // Called from the picker's show event, which activates it itself.
    void shown() { m_shown = true; }
    // Called with each event of the picker: true when it is activated again.
    bool activates(const QEvent* e, const QWidget* picker);

private:
    bool m_shown = false;            // the window activation that follows a showing belongs to it
    bool m_leftForOwnWindow = false; // the picker was last left for another window of the program
};

} // namespace fennaro
