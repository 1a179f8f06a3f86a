#pragma once
// The keys of a field whose key opens a dialog (a text in every language, say): the key that opens
// it and every key typed while the dialog is made and shown, wherever they are delivered meanwhile
// (the field, the window), reach the dialog's editor in the order typed, at any speed. Held from the
// first key until the editor has the focus in its active window; after that keys go their own way.
//
// The opener makes one on its stack around the opening; the dialog hands over its editor when it
// shows (`opening()`).

#include <QKeyEvent>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QWidget;

namespace fennaro {

class TKeysToDialog final : public QObject {
public:
    // Starts holding keys, the opening key first (none: a button or a command opened the dialog).
    explicit TKeysToDialog(const QKeyEvent* first = nullptr);
    ~TKeysToDialog() override;
    TKeysToDialog(const TKeysToDialog&) = delete;
    TKeysToDialog& operator=(const TKeysToDialog&) = delete;

    // The keys held for the dialog being opened now; none when no key opened it.
    static TKeysToDialog* opening();
    // The dialog's editor is there: the held keys reach it now, and the later ones still delivered
    // elsewhere follow them, until the editor has the focus. Without an editor (a reader's dialog)
    // the keys are dropped.
    void handTo(QWidget* editor);
    // A key that types (a character, Backspace, Delete): the keys that are held.
    static bool types(const QKeyEvent* k);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void finish();
    std::vector<std::unique_ptr<QKeyEvent>> m_held;
    QPointer<QWidget> m_editor;
    // The widget whose shortcut check took the last key, and the key.
    QObject* m_overridden = nullptr;
    int m_overriddenKey = 0;
    QString m_overriddenText;
    TKeysToDialog* m_outer = nullptr;
    bool m_handed = false;
    bool m_done = false;
    bool m_sending = false;
};

} // namespace fennaro
