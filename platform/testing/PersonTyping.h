#pragma once
// Types as a fast person does: one real key event after the other through Qt's test input, 15 ms apart unless
// told (a fast typist: 10 to 20 ms), with the event loop running between them. Each key goes where
// the window system sends it at that moment: to the window that has the focus, and within it to its
// focus widget; a window blocked by a dialog drops it as the program does. A key that opens a
// modal dialog does not stop the typing: the next keys come from the dialog's own event loop.
//
//     typeAsPerson({typed("ABCD"), press(Qt::Key_Tab), typed("8"), press(Qt::Key_Return)});
//
// The keys of one call are all sent before it returns; `whenTyped` runs after the last one, from
// the event loop (a dialog the keys opened is still open then: read it there, and close it).

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <initializer_list>
#include <memory>

namespace fennaro::testing {

struct PersonKey {
    Qt::Key key = Qt::Key_unknown;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
using PersonKeys = QList<PersonKey>;

// The characters of a text, each as the key that types it.
inline PersonKeys typed(const QString& text)
{
    PersonKeys keys;
    for (const QChar c : text) {
        PersonKey k;
        k.text = QString(c);
        const char ascii = c.unicode() < 128 ? char(c.unicode()) : 0;
        k.key = ascii ? QTest::asciiToKey(ascii) : Qt::Key_unknown;
        if (c.isUpper()) k.modifiers = Qt::ShiftModifier;
        if (c == u' ') k.key = Qt::Key_Space;
        keys << k;
    }
    return keys;
}

// A key that types no character (Tab, Enter, F5, Ctrl+O ...).
inline PersonKeys press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    PersonKey k;
    k.key = key;
    k.modifiers = modifiers;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) k.text = QStringLiteral("\r");
    if (key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier)) k.text = QStringLiteral("\t");
    if (key == Qt::Key_Space) k.text = QStringLiteral(" ");
    if (key == Qt::Key_Backspace) k.text = QStringLiteral("\b");
    if (key == Qt::Key_Escape) k.text = QString(QChar(27));
    return {k};
}

// The window the window system sends a key to now: the active one (an open popup first).
inline QWindow* personKeyWindow()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        if (QWindow* w = popup->window()->windowHandle()) return w;
    if (QWidget* active = QApplication::activeWindow())
        if (QWindow* w = active->window()->windowHandle()) return w;
    return QGuiApplication::focusWindow();
}

// Sends the keys one by one from timers, gapMs apart, and returns when the last is sent (bounded:
// false when the keys did not get through in time, a dialog left open by the keys, say).
inline bool typeAsPerson(std::initializer_list<PersonKeys> parts, int gapMs = 15, std::function<void()> whenTyped = {},
                         int boundMs = 60000)
{
    struct Run {
        PersonKeys keys;
        int next = 0;
        int gap = 15;
        bool done = false;
        std::function<void()> whenTyped;
        void step(const std::shared_ptr<Run>& self)
        {
            if (next >= keys.size()) {
                if (whenTyped) whenTyped();
                done = true;
                return;
            }
            const PersonKey k = keys.at(next++);
            // The next key is on its way before this one is handled: a key that opens a modal dialog
            // does not hold the typing up.
            QTimer::singleShot(gap, qApp, [self] { self->step(self); });
            // Pressed and released as a keyboard sends them, the event loop not run in between (a
            // handler that runs one, a dialog opened, takes the next keys in it).
            QPointer<QWindow> w = personKeyWindow();
            if (!w) return;
            qt_handleKeyEvent(w, QEvent::KeyPress, k.key, k.modifiers, k.text);
            if (w) qt_handleKeyEvent(w, QEvent::KeyRelease, k.key, k.modifiers, k.text);
        }
    };
    auto run = std::make_shared<Run>();
    for (const PersonKeys& p : parts)
        run->keys << p;
    run->gap = gapMs;
    run->whenTyped = std::move(whenTyped);
    QTimer::singleShot(0, qApp, [run] { run->step(run); });
    return QTest::qWaitFor([run] { return run->done; }, boundMs);
}

inline bool typeAsPerson(const QString& text, int gapMs = 15)
{
    return typeAsPerson({typed(text)}, gapMs);
}

} // namespace fennaro::testing
