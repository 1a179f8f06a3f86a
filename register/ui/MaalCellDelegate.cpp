#include "MaalCellDelegate.h"

#include "ClientDataSetModel.h"

#include <QKeyEvent>
#include <QPainter>

namespace fennaro {

using dataset::ClientDataSet;
using dataset::Field;

void TMaalCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const
{
    ClientDataSet* ds = m_model->dataSet();
    const Field* f = m_model->fieldAt(index.column());
    if (!f || !ds || !ds->active() || index.row() >= ds->viewRowCount()) {
        QStyledItemDelegate::paint(p, opt, index);
        return;
    }
    QString text;
    QColor pen = Qt::black;
    if (const TMp* mp = valueMp ? valueMp(f) : nullptr) {
        const maalparm::TCellLook look = maalparm::valueCellLook(*ds, index.row(), editLedfra && editLedfra());
        if (!look.closed) {
            QStyledItemDelegate::paint(p, opt, index);
            return;
        }
        p->fillRect(opt.rect, opt.palette.color(QPalette::Button));
        text = maalparm::closedCellText(*mp, ds->valueAt(index.row(), f->index()), look.outlier,
                                        outlierWord ? outlierWord() : QString());
        pen = Qt::blue;
    } else {
        p->fillRect(opt.rect, QColor(238, 237, 234));
        text = ds->textAt(index.row(), f->index(), true);
    }
    p->save();
    if (opt.state & QStyle::State_Selected) {
        // The cursor stays visible on a closed cell.
        p->setPen(QPen(opt.palette.color(QPalette::Highlight), 2));
        p->drawRect(opt.rect.adjusted(1, 1, -1, -1));
    }
    p->setPen(pen);
    p->setFont(opt.font);
    p->drawText(opt.rect.adjusted(2, 2, -2, 0), int(Qt::AlignRight | Qt::AlignTop), text);
    p->restore();
}

bool TMaalCellDelegate::eventFilter(QObject* editor, QEvent* event)
{
    // Qt hands an Enter's value over only after the key has also reached the grid, which moves
    // on and reloads its rows first: the typed value would go with the old editor.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && afterEnter) {
            auto* w = static_cast<QWidget*>(editor);
            // A refused value stays in its editor, and the grid stays where it is.
            if (!commitEditor(w)) return true;
            emit closeEditor(w, QAbstractItemDelegate::NoHint);
            afterEnter();
            return true;
        }
    }
    return TValueDelegate::eventFilter(editor, event);
}

} // namespace fennaro
