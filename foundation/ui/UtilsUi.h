#pragma once
// Helpers of TUtils that work on widgets.

class QIcon;
class QString;
class QWidget;

namespace fennaro {

class ColumnGridView;
class TwwDBGrid;
class TwwDBLookupCombo;

namespace dataset {
class ClientDataSet;
}

// An icon of the desktop's theme by its freedesktop name; the copy kept beside
// the program when the theme has none.
QIcon themeIcon(const QString& name);
// The program's own icon (windows, about box).
QIcon programIcon();
// Once at start: Debian's Adwaita theme serves names the desktop's theme lacks,
// and every window gets the program's icon.
void installIcons();

class TUtilsUi {
public:
    // Sets the enabled state of every child control, recursively; the control
    // itself keeps its state. Other windows it owns are left alone.
    static void EnableControlWithChildren(QWidget* Param_Control, bool Param_Enabled);

    // The first column bound to the field (names without regard to case); -1 when none is.
    static int GetFirstColumnShowingField(const ColumnGridView* DBGrid, const QString& Field);
    // The next visible column to the right, or the grid's last column when none is.
    static int GetNextVisibleColumn(const ColumnGridView* grid, int column);
    // Deletes the first column whose entry contains ColumnName; nothing when none does.
    static void DelwwColumn(TwwDBGrid* Grid, const QString& ColumnName);
    // Makes the combo list DisplayFieldName (30 characters wide) of LookupDataSet and
    // store KeyFieldName. The lookup field is cleared before the table changes, so
    // the old key need not exist in the new table.
    static void InitializewwDBLookupCombo(TwwDBLookupCombo* wwDBLookupCombo, dataset::ClientDataSet* LookupDataSet,
                                          const QString& KeyFieldName, const QString& DisplayFieldName);
};

} // namespace fennaro
