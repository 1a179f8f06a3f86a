#pragma once
// The hourglass and the modeless wait window around long operations.

#include <QDialog>

class QLabel;

namespace fennaro {

class TfrmWait : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString messageText READ messageText WRITE setMessageText)
public:
    explicit TfrmWait(QWidget* parent = nullptr);
    QString messageText() const;
    // Sets the text and makes the window 50 pixels wider than it.
    void setMessageText(const QString& text);
    QLabel* lblMessage() const { return m_lblMessage; }

private:
    QLabel* m_lblMessage;
};

// The hourglass for the length of a scope; nests, as Qt stacks override cursors.
struct Hourglass {
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// The program's one screen cursor (the shape every window shows while set).
// Qt::ArrowCursor is the default: no override.
Qt::CursorShape screenCursor();
void setScreenCursor(Qt::CursorShape shape);

// Remember the screen cursor and show the hourglass; endWait restores what was
// remembered. Not nestable: a second stWait remembers the hourglass.
void stWait();
void endWait();

// One modeless wait window with a message, painted at once, and the hourglass;
// endMsgWait closes it and shows the default cursor. A second stMsgWait only
// changes the message of the window already shown; endMsgWait without a window
// just resets the cursor.
void stMsgWait(const QString& msg);
void endMsgWait();
TfrmWait* currentWaitWindow(); // tests

} // namespace fennaro
