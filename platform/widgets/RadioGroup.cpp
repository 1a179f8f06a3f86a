/*
 * Keeps a QButtonGroup in step with m_items: each button's id is its item index, so the checked id
 * is the item index and -1 means none.
 */
#include "RadioGroup.h"
#include "Guard.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace fennaro {

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent), m_group(new QButtonGroup(this)), m_layout(new QVBoxLayout(this))
{
    m_group->setExclusive(true);
    // Only the button turned on reports, so one change sends one signal.
    connect(m_group, &QButtonGroup::idToggled, this, guarded([this](int id, bool on) {
                if (on) emit itemIndexChanged(id);
            }));
}

void RadioGroup::setItems(const QStringList& items)
{
    const int keep = itemIndex();
    m_items = items;
    rebuild();
    // Rebuilt buttons start unchecked; index 2, say, survives only when the new list has three or
    // more items.
    if (keep >= 0 && keep < count()) setItemIndex(keep);
}

void RadioGroup::setItem(int i, const QString& text)
{
    if (i < 0 || i >= count()) return;
    m_items[i] = text;
    if (QAbstractButton* b = m_group->button(i)) b->setText(text);
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // No item: clear the choice, which an exclusive group does not allow directly.
    if (QAbstractButton* c = m_group->checkedButton()) {
        m_group->setExclusive(false);
        c->setChecked(false);
        m_group->setExclusive(true);
        // Sent by hand, since idToggled is passed on only for a button turned on.
        emit itemIndexChanged(-1);
    }
}

void RadioGroup::rebuild()
{
    for (QAbstractButton* b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < count(); ++i) {
        auto* b = new QRadioButton(m_items.at(i), this);
        m_group->addButton(b, i);
        m_layout->addWidget(b);
    }
}

} // namespace fennaro

#include "moc_RadioGroup.cpp"
// The frame (Frame.h) has no source file of its own.
#include "moc_Frame.cpp"
