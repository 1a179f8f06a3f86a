/*
 * Widget helpers. A theme icon falls back to a copy bundled in the resources, and the program's
 * icon is installed once at start. A control's child widgets are enabled or disabled as a whole.
 * Columns of the program's grids can be found or removed, and a lookup combo can be set up. The
 * functions share no state, and each one returns or does nothing when given a null widget or grid.
 */
#include "UtilsUi.h"

#include "DataGrid.h"
#include "LookupCombo.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QWidget>

namespace fennaro {

QIcon themeIcon(const QString& name)
{
    // The bundled copy is passed only when the resource exists; otherwise fromTheme gets a null
    // fallback, so a name missing from both gives a null icon.
    const QString kept = QStringLiteral(":/fennaro/icons/") + name + QStringLiteral(".png");
    return QIcon::fromTheme(name, QFile::exists(kept) ? QIcon(kept) : QIcon());
}

QIcon programIcon()
{
    QIcon icon(QStringLiteral(":/fennaro/icons/fennaro.png"));
    // Two files in one icon let Qt pick the closer size for each use, such as a small title-bar
    // icon or a large task switcher icon.
    icon.addFile(QStringLiteral(":/fennaro/icons/fennaro-48.png"));
    return icon;
}

void installIcons()
{
    // Only an unset fallback theme or the bare hicolor one is replaced; a fallback chosen by the
    // platform or user stays.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    QApplication::setWindowIcon(programIcon());
}

void TUtilsUi::EnableControlWithChildren(QWidget* Param_Control, bool Param_Enabled)
{
    if (!Param_Control) return;
    for (QWidget* child : Param_Control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A child that is a window of its own is skipped together with its whole subtree.
        if (child->isWindow()) continue;
        child->setEnabled(Param_Enabled);
        // Only direct children are listed at each level, so each descendant is set exactly once.
        EnableControlWithChildren(child, Param_Enabled);
    }
}

int TUtilsUi::GetFirstColumnShowingField(const ColumnGridView* DBGrid, const QString& Field)
{
    if (!DBGrid) return -1;
    for (int i = 0; i < DBGrid->columnCount(); ++i)
        if (DBGrid->column(i).fieldName.compare(Field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TUtilsUi::GetNextVisibleColumn(const ColumnGridView* grid, int column)
{
    if (!grid || grid->columnCount() == 0) return -1;
    const int last = grid->columnCount() - 1;
    // Example: five columns (last is 4), column 1, columns 2 and 3 hidden: c runs 2, 3, 4 and
    // stops at the last column, which is returned even if hidden. A start at or past the last
    // column also yields 4 through qMin.
    int c = column;
    do {
        ++c;
    } while (c < last && !grid->column(c).visible);
    return qMin(c, last);
}

void TUtilsUi::DelwwColumn(TwwDBGrid* Grid, const QString& ColumnName)
{
    if (!Grid) return;
    for (int i = 0; i < Grid->columnCount(); ++i)
        if (Grid->columnEntry(i).contains(ColumnName)) {
            // Returning right after the removal means later indices never shift under the loop.
            Grid->removeColumn(i);
            return;
        }
}

void TUtilsUi::InitializewwDBLookupCombo(TwwDBLookupCombo* wwDBLookupCombo, dataset::ClientDataSet* LookupDataSet,
                                         const QString& KeyFieldName, const QString& DisplayFieldName)
{
    if (!wwDBLookupCombo) return;
    // One tab-separated entry: the display field, width 30, the field again as title, and F.
    wwDBLookupCombo->setSelected({QStringLiteral("%1\t30\t%1\tF").arg(DisplayFieldName)});
    wwDBLookupCombo->setLookupField(QString());
    wwDBLookupCombo->setLookupTable(LookupDataSet);
    wwDBLookupCombo->setLookupField(KeyFieldName);
}

} // namespace fennaro
