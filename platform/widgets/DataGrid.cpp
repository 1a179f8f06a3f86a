#include "DataGrid.h"

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "ValueDelegate.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMouseEvent>

namespace fennaro {
namespace {

class TitleProxy final : public QIdentityProxyModel {
public:
    TitleProxy(ColumnGridView* grid) : QIdentityProxyModel(grid), m_grid(grid) {}
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_grid->columnCount())
            return QString(m_grid->column(section).title).replace(u'~', u'\n'); // "~" breaks a title's line
        return QIdentityProxyModel::headerData(section, o, role);
    }
    void titlesChanged(int first, int last) { emit headerDataChanged(Qt::Horizontal, first, last); }

private:
    ColumnGridView* m_grid;
};

} // namespace

ColumnGridView::ColumnGridView(QWidget* parent) : TEditGridView(parent), m_proxy(new TitleProxy(this))
{
    TEditGridView::setModel(m_proxy);
    setItemDelegate(new TValueDelegate(this));
}

bool ColumnGridView::commitOpenEditor()
{
    if (state() != EditingState) return true;
    auto* d = qobject_cast<TValueDelegate*>(itemDelegateForIndex(currentIndex()));
    QWidget* editor = indexWidget(currentIndex());
    if (!d || !editor) return true;
    if (d->holdsRefusedValue(editor) || !d->commitEditor(editor)) return false;
    emit d->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void ColumnGridView::mousePressEvent(QMouseEvent* e)
{
    if (!commitOpenEditor()) {
        e->accept();
        return;
    }
    TEditGridView::mousePressEvent(e);
}

void ColumnGridView::setSourceModel(QAbstractItemModel* model)
{
    m_proxy->setSourceModel(model);
    refreshHeader();
}

QAbstractItemModel* ColumnGridView::sourceModel() const
{
    return m_proxy->sourceModel();
}

void ColumnGridView::setColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    refreshHeader();
}

void ColumnGridView::addColumn(const GridColumn& c)
{
    m_columns.append(c);
    refreshHeader();
}

void ColumnGridView::removeColumn(int i)
{
    if (i < 0 || i >= columnCount()) return;
    m_columns.removeAt(i);
    for (int c = 0; c <= columnCount(); ++c)
        setColumnHidden(c, false);
    refreshHeader();
}

QString ColumnGridView::columnEntry(int i) const
{
    const GridColumn c = column(i);
    return c.fieldName + QLatin1Char('\t') + c.title;
}

void ColumnGridView::setColumnTitle(int i, const QString& title)
{
    if (i < 0 || i >= columnCount()) return;
    m_columns[i].title = title;
    static_cast<TitleProxy*>(m_proxy)->titlesChanged(i, i);
}

void ColumnGridView::setColumnGroupName(int i, const QString& groupName)
{
    if (i < 0 || i >= columnCount()) return;
    m_columns[i].groupName = groupName;
}

void ColumnGridView::refreshHeader()
{
    for (int i = 0; i < columnCount(); ++i)
        setColumnHidden(i, !m_columns.at(i).visible);
    if (columnCount() > 0) static_cast<TitleProxy*>(m_proxy)->titlesChanged(0, columnCount() - 1);
}

void showListedFields(ColumnGridView* grid, dataset::ClientDataSetModel* model)
{
    dataset::ClientDataSet* ds = model->dataSet();
    if (!ds || !ds->active()) return;
    QStringList wanted;
    for (const GridColumn& c : grid->columns())
        wanted << c.fieldName.toLower();
    bool changed = false;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        dataset::Field& f = ds->field(i);
        const bool show = wanted.contains(f.fieldName().toLower());
        if (f.visible() != show) {
            f.setVisible(show);
            changed = true;
        }
    }
    if (changed) model->refreshColumns();
    grid->resizeColumnsToContents();
    grid->horizontalHeader()->setStretchLastSection(true);
}

} // namespace fennaro
