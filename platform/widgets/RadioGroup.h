#pragma once
// A captioned group of exclusive choices built from a list of item texts; the
// chosen item is an index (-1: none). Its radio buttons belong to it, not to the
// window, so they are translated as its items.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

namespace fennaro {

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex NOTIFY itemIndexChanged)
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    QStringList items() const { return m_items; }
    void setItems(const QStringList& items); // keeps the index when it is still valid
    int count() const { return int(m_items.size()); }
    QString item(int i) const { return m_items.value(i); }
    void setItem(int i, const QString& text);

    int itemIndex() const;
    void setItemIndex(int index);

signals:
    void itemIndexChanged(int index);

private:
    void rebuild();
    QStringList m_items;
    QButtonGroup* m_group;
    QVBoxLayout* m_layout;
};

} // namespace fennaro
