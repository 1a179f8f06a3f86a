#include "KeysToDialog.h"

#include <QApplication>
#include <QWidget>

namespace fennaro {
namespace {
TKeysToDialog*& keysToDialogOpening()
{
    static TKeysToDialog* current = nullptr;
    return current;
}
} // namespace

TKeysToDialog::TKeysToDialog(const QKeyEvent* first) : m_outer(keysToDialogOpening())
{
    if (first && types(first))
        m_held.emplace_back(
            std::make_unique<QKeyEvent>(QEvent::KeyPress, first->key(), first->modifiers(), first->text()));
    keysToDialogOpening() = this;
    qApp->installEventFilter(this);
}

TKeysToDialog::~TKeysToDialog()
{
    finish();
    if (keysToDialogOpening() == this) keysToDialogOpening() = m_outer;
}

TKeysToDialog* TKeysToDialog::opening()
{
    return keysToDialogOpening();
}

bool TKeysToDialog::types(const QKeyEvent* k)
{
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) return true;
    const QString t = k->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

void TKeysToDialog::finish()
{
    if (m_done) return;
    m_done = true;
    qApp->removeEventFilter(this);
    m_held.clear();
}

void TKeysToDialog::handTo(QWidget* editor)
{
    if (m_done || m_handed) return;
    m_handed = true;
    // A dialog opened inside this one's opening takes no keys of it.
    if (keysToDialogOpening() == this) keysToDialogOpening() = m_outer;
    m_editor = editor;
    if (!editor) {
        finish();
        return;
    }
    const std::vector<std::unique_ptr<QKeyEvent>> held = std::move(m_held);
    m_held.clear();
    m_sending = true;
    for (const auto& k : held)
        if (m_editor) QApplication::sendEvent(m_editor, k.get());
    m_sending = false;
    if (m_editor && m_editor->hasFocus() && m_editor->window()->isActiveWindow()) finish();
}

bool TKeysToDialog::eventFilter(QObject* o, QEvent* e)
{
    if (m_done || m_sending || !o->isWidgetType()) return false;
    if (m_handed && !m_editor) {
        finish();
        return false;
    }
    if (e->type() == QEvent::FocusIn && m_editor && o == m_editor.data() && m_editor->window()->isActiveWindow()) {
        // From here on the window system delivers the keys to the editor itself.
        finish();
        return false;
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (m_editor && o == m_editor.data()) {
        if (e->type() == QEvent::KeyPress) finish();
        return false;
    }
    if (!types(k)) return false;
    // A key for a window the opening dialog already blocks is dropped before any widget sees it;
    // only its shortcut check reaches the window's focus widget. The key is taken there, and the
    // key event that follows it (where the window is not blocked) is the same key.
    if (e->type() == QEvent::KeyPress && o == m_overridden && k->key() == m_overriddenKey &&
        k->text() == m_overriddenText) {
        m_overridden = nullptr;
        return true;
    }
    m_overridden = nullptr;
    if (e->type() == QEvent::ShortcutOverride) {
        m_overridden = o;
        m_overriddenKey = k->key();
        m_overriddenText = k->text();
        e->accept(); // a typed key is no shortcut
    }
    if (m_editor) {
        QKeyEvent typed(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
        m_sending = true;
        QApplication::sendEvent(m_editor, &typed);
        m_sending = false;
    } else {
        m_held.emplace_back(std::make_unique<QKeyEvent>(QEvent::KeyPress, k->key(), k->modifiers(), k->text()));
    }
    return true;
}

} // namespace fennaro
