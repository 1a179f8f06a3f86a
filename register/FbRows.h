#pragma once
// The rows of the flattened trial treatments (one row per specification, dose
// without specification, time without dose, or level without time) and what a
// page may do with each: which cells are editable, how they are painted, which
// treatment commands apply. No widgets; the page asks these rules per cell.

#include <QColor>
#include <QString>

namespace fennaro {

namespace dataset {
class ClientDataSet;
}

class TFbRows {
public:
    // The rules over one view row of the trial-treatment dataset.
    TFbRows(const dataset::ClientDataSet* ds, int viewRow);

    bool isLevelRow() const; // first row of its level
    bool isTimeRow() const;  // first row of a time
    bool isDoseRow() const;  // first row of a dose
    bool isSpecRow() const;  // a specification
    bool hasTime() const { return !isNull("forsbeh_id"); }
    bool hasDose() const { return !isNull("forsdos_id"); }
    bool hasSpec() const { return !isNull("sekmid_id"); }
    bool marked() const;     // the time is marked as not carried out
    bool lockedPlan() const; // the planned time came with the plan and cannot be edited

    // The column groups of the grid.
    enum class Group { Level, Time, Dose, Spec, Other };
    static Group groupOf(const QString& field);
    // The part of a field name before its first "_" (a column group change saves the row).
    static QString prefixOf(const QString& field);

    // What the page shows of a time: every stored field of each of its rows (field -> value, as JSON),
    // sent with its deletion so the server deletes it only while it is still what the person saw.
    static QString timeAsSeen(const dataset::ClientDataSet* ds, qint64 forsbehId);
    // The same of the rows whose key field (forsdos_id: a dose, sekmid_id: a specification) holds id.
    static QString rowsAsSeen(const dataset::ClientDataSet* ds, const QString& keyField, qint64 id);

    // May the cell of this field be edited (buttons: may the button act)?
    bool editable(const QString& field, bool simpleEdit, bool locked) const;

    // How a cell is painted: blank cells show no text on the grey of the grid.
    struct Paint {
        bool blank = false;
        QColor background, foreground; // invalid: the grid's own
        bool bold = false;
        int alignment = 0; // 0: the grid's own
        QString text;      // replaces the shown text when overrideText
        bool overrideText = false;
    };
    Paint paint(const QString& field, bool simpleEdit) const;

    static QColor blankColour() { return QColor(0xF4, 0xF4, 0xF0); }
    static QColor timeColour() { return QColor(0xEE, 0xED, 0xEA); }
    static QColor levelColour() { return QColor(0xDB, 0xDC, 0xC0); }
    static QColor greyText() { return QColor(0x80, 0x80, 0x80); }

private:
    bool isNull(const char* field) const;
    int flag(const char* field) const;
    QString text(const char* field) const;
    const dataset::ClientDataSet* m_ds;
    int m_row;
};

// The treatment commands of the page, by the current row and grid column
// (columns numbered as the grid shows them, 1 = the level name).
struct TFbCommandState {
    bool add = false, del = false, copy = false, paste = false, copyDate = false;
    bool addForsdos = false, deleteForsdos = false, addSekmid = false, deleteSekmid = false;
    bool ikkeUdfoert = false, pasteDatoStadium = false;
    static TFbCommandState of(const dataset::ClientDataSet* ds, int viewRow, int col, bool simpleEdit,
                              int copyForsbehId);
};

} // namespace fennaro
