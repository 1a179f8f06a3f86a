#pragma once
// What the register window's files share among themselves.

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace fennaro {

// The list grid's columns, as the data module declares them.
const QStringList& registerListFields();

// A save commits the field being typed in by taking the focus from it: the field the person was in
// has the focus again when nothing else took it, with its cursor where it was, so the keys typed next
// land there.
class TTypingPlace {
public:
    TTypingPlace();
    void giveBack(const QWidget* window) const;

private:
    QPointer<QWidget> m_widget;
    int m_cursor = -1;
};

} // namespace fennaro
