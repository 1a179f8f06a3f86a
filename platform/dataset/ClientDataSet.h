#pragma once
// A client dataset: typed fields over rows held in memory, filled from a named
// provider of the application server (in packets) or created locally, with a
// cursor and the classic dataset events, an ordered change log that is
// applied back to the provider all or nothing, reconcile of refused rows,
// filters, indexes, data copy and a local XML data-packet file.
//
// Rows are stored compactly: one value list per row; filters and indexes are
// a vector of row numbers over that storage.

#include "DataSetError.h"
#include "Field.h"
#include "Params.h"
#include "Provider.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fennaro::dataset {

using remote::DeltaKind;

class FilterExpr;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

// What to do with a row the provider refused.
enum class ReconcileAction {
    Skip,    // leave the row's change in the change log
    Abort,   // leave it, and stop reconciling the other refused rows
    Merge,   // keep the change; the handler may have set the original values to the server's
    Correct, // keep the change with the values the handler corrected
    Cancel,  // drop the row's change: the row is as it was before
    Refresh, // drop the row's change and re-read the data once no change is left
};

struct ReconcileError {
    int code = 0; // 1: the row was not found or was changed by another user
    QString message;
    DeltaKind kind = DeltaKind::Modify;
    qint64 row = 0;
    // A row another user changed (still stored): the server's values of the fields in conflict.
    QVariantMap current = {};
    // The stored value of a field in conflict (names without regard to case); none when it holds what was read.
    std::optional<QVariant> currentValue(const QString& fieldName) const;
};

// The values of a refused row, for the reconcile handler.
class ReconcileRow {
public:
    DeltaKind kind() const { return m_kind; }
    QVariant value(const QString& fieldName) const;    // the value the client wants
    QVariant oldValue(const QString& fieldName) const; // the value it was read with
    void setValue(const QString& fieldName, const QVariant& value);
    void setOldValue(const QString& fieldName, const QVariant& value);

private:
    friend class ClientDataSet;
    ReconcileRow(ClientDataSet* ds, int row, int logEntry, DeltaKind kind)
        : m_ds(ds), m_row(row), m_log(logEntry), m_kind(kind)
    {
    }
    ClientDataSet* m_ds;
    int m_row;
    int m_log;
    DeltaKind m_kind;
};

enum LocateOption { LocateCaseInsensitive = 1, LocatePartialKey = 2 };
enum IndexOption { IndexCaseInsensitive = 1, IndexDescending = 2 };
enum FilterOption { FilterCaseInsensitive = 1 };

struct IndexDef {
    QString name;
    QString fields;        // "a;b"
    int options = 0;       // IndexOption bits, for all fields
    QString descFields;    // fields sorted descending
    QString caseInsFields; // fields compared without regard to case
};

// One stored row as a filter predicate sees it.
class FilterRow {
public:
    QVariant value(const QString& fieldName) const; // throws DataSetError for a missing field

private:
    friend class ClientDataSet;
    FilterRow(const ClientDataSet* ds, int row) : m_ds(ds), m_row(row) {}
    const ClientDataSet* m_ds;
    int m_row;
};

// A bookmark names a row for as long as the dataset stays open; 0 is none.
using Bookmark = qint64;

class ClientDataSet : public QObject {
    Q_OBJECT
public:
    explicit ClientDataSet(QObject* parent = nullptr);
    explicit ClientDataSet(const QString& name, QObject* parent = nullptr);
    ~ClientDataSet() override;
    // Told of every dataset as it is made (the program keeps every dataset's unsent changes at a lost
    // connection, so none can be left out); empty: nothing is told.
    static void setMadeHook(std::function<void(ClientDataSet*)> hook);

    // --- provider ---
    void setRemoteServer(remote::IAppServer* server) { m_server = server; }
    remote::IAppServer* remoteServer() const { return m_server; }
    void setProviderName(const QString& name) { m_providerName = name; }
    const QString& providerName() const { return m_providerName; }
    // Setting the command text makes its `:Name` markers the parameters.
    void setCommandText(const QString& text);
    const QString& commandText() const { return m_commandText; }
    Params& params() { return m_params; }
    const Params& params() const { return m_params; }
    Param& paramByName(const QString& name) { return m_params.paramByName(name); }
    // Rows per packet; -1 all at once. Further packets are fetched when the cursor needs them.
    void setPacketRecords(int n) { m_packetRecords = n; }
    int packetRecords() const { return m_packetRecords; }
    void setFetchOnDemand(bool on) { m_fetchOnDemand = on; }
    bool fetchOnDemand() const { return m_fetchOnDemand; }

    // --- fields (persistent ones are declared while the dataset is closed) ---
    Field& addField(const QString& name, FieldType type, int size = 0);
    Field& addCalculatedField(const QString& name, FieldType type, int size = 0);
    Field& addLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                          ClientDataSet* lookupDataSet, const QString& lookupKeyFields,
                          const QString& lookupResultField);
    void clearFields();
    // Removes one declared field (the dataset is closed); no effect when there is none.
    void removeField(const QString& name);
    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int i) const { return *m_fields.at(size_t(i)); }
    Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name) const; // throws DataSetError when missing
    QStringList fieldNames() const;

    // --- opening ---
    void open();
    void close();
    void setActive(bool on) { on ? open() : close(); }
    bool active() const { return m_state != DataSetState::Inactive; }
    // An empty, open in-memory dataset of the declared data fields.
    void createDataSet();
    // Removes every row and the change log.
    void emptyDataSet();
    // Re-reads the data from the provider, keeping the current row where it can.
    void refresh();
    // Runs the command text on the provider without a result set.
    void execute();
    int getNextPacket();
    void fetchAll();
    bool allFetched() const { return !m_moreToFetch; }
    // Keeps the data and the change log but forgets provider and server.
    void detachFromProvider();

    // --- cursor ---
    DataSetState state() const { return m_inCalc ? DataSetState::CalcFields : m_state; }
    bool isEmpty() const { return m_view.empty(); }
    int recordCount() const { return int(m_view.size()); }
    int recNo() const { return m_pos + 1; }
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b);
    // keyFields "a;b"; values one value or a QVariantList in field order.
    bool locate(const QString& keyFields, const QVariant& values, int options = 0);
    // The value of resultFields (a list for "a;b") of the first row with those key values; null when none.
    QVariant lookup(const QString& keyFields, const QVariant& values, const QString& resultFields);

    // --- editing ---
    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }
    bool canModify() const { return active() && !m_readOnly; }
    void edit();
    void insert();
    void append();
    // Values in the order of the fields; data fields only take part.
    void appendRecord(const QVariantList& values);
    void post();
    void cancel();
    void deleteRecord();
    // Posts a modified edit, cancels one without modification.
    void checkBrowseMode();
    bool modified() const { return m_modified; }
    UpdateStatus updateStatus() const;

    // --- change log ---
    int changeCount() const { return m_liveLog; }
    // The rows deleted and not yet sent, in the change log's order: each row's id (as a bookmark names
    // it) and the values it was read with, by field name. They are in no view, so a window that tells
    // what unsent changes hold reads them here.
    struct DeletedRow {
        Bookmark row = 0;
        QVariantMap values;
    };
    QList<DeletedRow> deletedRows() const;
    // Sends the change log to the provider; returns the number of refused rows.
    int applyUpdates(int maxErrors);
    void cancelUpdates();
    void mergeChangeLog();
    // Drops the change of the current row.
    void revertRecord();

    // --- filter ---
    // "field op value and ...": ops = <> < > <= >=; 'text' ('' for a quote), numbers, null.
    void setFilter(const QString& text);
    const QString& filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void setFilterOptions(int options);
    // A filter by code (no text to quote): while filtered a row shows only when the
    // predicate and the text filter both accept it. An empty function removes it.
    void setFilterPredicate(std::function<bool(const FilterRow&)> predicate);
    bool hasFilterPredicate() const { return bool(m_filterPredicate); }
    int filterOptions() const { return m_filterOptions; }

    // --- indexes ---
    void setIndexFieldNames(const QString& fields);
    const QString& indexFieldNames() const { return m_indexFieldNames; }
    void addIndex(const IndexDef& def);
    void deleteIndex(const QString& name);
    void setIndexName(const QString& name);
    const QString& indexName() const { return m_indexName; }

    // --- data copy and files ---
    enum class CopyRows { All, Visible };
    // Takes the source's fields and rows (all, or only those its filter shows) as unchanged rows.
    void copyDataFrom(ClientDataSet& source, CopyRows rows = CopyRows::All);
    // Our XML data packet (UTF-8) with fields, rows and the change log; written atomically.
    // A pending edit is posted first. Rows still on the server are fetched first, unless
    // only the fetched ones are asked for (a recovery file written while the connection is gone).
    enum class SaveRows { All, Fetched };
    void saveToFile(const QString& path, SaveRows rows = SaveRows::All);
    void loadFromFile(const QString& path);
    QByteArray saveToXml(SaveRows rows = SaveRows::All);
    void loadFromXml(const QByteArray& xml, const QString& sourceName = QString());

    // --- for views: rows in the order the cursor walks them ---
    // A new record not yet posted is shown at the row it will take (without an index);
    // view rows count it, record numbers and recordCount() do not.
    int viewRowCount() const { return int(m_view.size()) + (m_newRowShown ? 1 : 0); }
    int newRecordRow() const { return m_newRowShown ? qBound(0, m_insertPos, int(m_view.size())) : -1; }
    QVariant valueAt(int viewRow, int fieldIndex) const;
    QString textAt(int viewRow, int fieldIndex, bool displayText = true) const;
    void disableControls() { ++m_controlsDisabled; }
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

    // --- events, in the classic order ---
    //   open:           beforeOpen, afterOpen, afterScroll (also createDataSet, copyDataFrom, load)
    //   move:           beforeScroll, afterScroll (also a filter or index change, refresh, locate)
    //   edit:           beforeEdit, afterEdit
    //   insert, append: beforeInsert, beforeScroll, onNewRecord, afterInsert, afterScroll
    //   post:           beforePost, afterPost; an edit without modification: beforeCancel, afterCancel
    //   delete:         beforeDelete, beforeScroll, afterDelete, afterScroll
    //   applyUpdates:   afterApply, when anything was sent (also when rows were refused)
    //   close:          beforeClose, afterClose
    // A before-handler that throws stops the operation with nothing changed.
    using Event = std::function<void(ClientDataSet&)>;
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeScroll, afterScroll;
    Event beforeEdit, afterEdit, beforeInsert, onNewRecord, afterInsert;
    Event beforePost, afterPost, beforeCancel, afterCancel, beforeDelete, afterDelete;
    Event afterApply;
    Event onCalcFields;
    // Once per refused row after an apply; while it runs the dataset's fields read that row.
    std::function<ReconcileAction(ClientDataSet&, const ReconcileError&, ReconcileRow&)> onReconcileError;

signals:
    void aboutToReset();
    void reset();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int viewRow);
    // A field of the record in edit or insert was set; an empty name: the whole record.
    void recordChanged(int viewRow, const QString& fieldName);
    void currentChanged(int viewRow);
    // A post moves a row (the index or the new record's place): from, and where it stands after.
    // The row's own removal and insertion follow, told as usual.
    void rowAboutToMove(int from, int to);

private:
    friend class Field;
    friend class ReconcileRow;
    friend class FilterExpr;
    friend class FilterRow;

    enum RowStatus : quint8 { RowUnmodified, RowModified, RowInserted, RowDeleted, RowDead };
    struct Row {
        QVariantList values;
        qint64 id = 0;
        quint8 status = RowUnmodified;
        int log = -1;
    };
    struct LogEntry {
        int row = -1;
        DeltaKind kind = DeltaKind::Modify;
        QVariantList original;
        bool live = true;
        QString token; // an insert's own mark, the same in every send and in a kept packet
    };
    struct SortKey {
        int field;
        bool descending;
        bool caseInsensitive;
    };
    struct Incoming {
        QList<remote::FieldDesc> fields;
        QList<QVariantList> rows;
        QList<quint8> status; // empty: all unchanged
        QList<QVariantList> originals;
        QList<int> logOrder;
        QStringList tokens; // an inserted row's mark, when the packet kept it
    };

    Field& addFieldOf(const QString& name, FieldType type, int size, FieldKind kind);
    void reindexFields();
    void checkActive() const;
    void checkInactiveForFields() const;
    void checkCanModify() const;
    void removeDynamicFields();
    void checkBindable(const QList<remote::FieldDesc>& descs) const;
    std::vector<int> bindDataFields(const QList<remote::FieldDesc>& descs);
    void checkDeclaredField(const Field& f, const remote::FieldDesc& d) const;
    void activate(Incoming&& in, bool fireOpenEvents);
    void appendRows(QList<QVariantList>&& rows, const std::vector<int>& colMap, bool identity);
    void appendFetched(QList<QVariantList>&& rows);
    void clearData();
    // Closes a cursor the server still holds for this dataset; its failure is ignored.
    void dropServerCursor();
    bool ensureRow(int viewPos);

    void touchRows();
    void showNewRecord();
    void hideNewRecord();
    int shownRow(int viewPos) const;
    int rowAtView(int viewRow) const;
    void beginReset();
    void endReset();
    void moveTo(int pos);
    void scrollTo(int pos);
    void rebuildView(qint64 keepRowId);
    void bindFilter();
    void refilterToFirst();
    void bindIndex();
    void switchIndex(const QString& fields, const QString& name);
    void beginNewRecord(bool atEnd);
    bool passesFilter(int row) const;
    int sortedPosition(int row) const;
    bool rowLess(int a, int b) const;
    qint64 currentRowId() const;
    int viewPosOf(qint64 rowId) const;
    void placeEditedRow(int row, int oldPos);

    const QVariantList* activeRecord() const;
    int activeRowKey() const;
    QVariant fieldValue(const Field& f) const;
    QVariant rowValue(int row, const Field& f) const;
    QVariant lookupFieldValue(const Field& f) const;
    void ensureCalc() const;
    void setFieldValue(Field& f, const QVariant& v);
    QVariant fieldOldValue(const Field& f) const;
    std::vector<Field*> resolveFields(const QString& names) const;
    int lookupRow(const std::vector<Field*>& fields, const QVariantList& values);

    void addLogEntry(int row, DeltaKind kind, const QVariantList& original);
    void killLogEntry(int entry);
    void cancelRowChange(int row);
    void compactStorage();
    remote::Delta buildDelta() const;
    void reconcile(const QList<remote::RowError>& errors);

    void readXml(const QByteArray& xml, const QString& sourceName, Incoming& out) const;

    // provider
    remote::IAppServer* m_server = nullptr;
    QString m_providerName;
    QString m_commandText;
    Params m_params;
    int m_packetRecords = -1;
    bool m_fetchOnDemand = true;
    bool m_moreToFetch = false;
    qint64 m_cursor = 0;

    // fields
    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    int m_dataColumns = 0;
    int m_calcColumns = 0;
    std::vector<int> m_colMap; // packet column per storage column
    bool m_colIdentity = true;

    // rows
    std::vector<Row> m_rows;
    std::vector<int> m_view;
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    DataSetState m_state = DataSetState::Inactive;
    bool m_readOnly = false;
    qint64 m_nextRowId = 1;
    qint64 m_nextTempKey = -1;

    // edit buffer
    QVariantList m_buffer;
    int m_editRow = -1;
    int m_insertPos = 0;
    bool m_newRowShown = false; // views hold a row for the record in insert
    bool m_modified = false;

    // change log
    std::vector<LogEntry> m_log;
    int m_liveLog = 0;

    // filter and index
    QString m_filterText;
    bool m_filtered = false;
    int m_filterOptions = 0;
    std::unique_ptr<FilterExpr> m_filterExpr;
    std::function<bool(const FilterRow&)> m_filterPredicate;
    QString m_indexFieldNames;
    QString m_indexName;
    QList<IndexDef> m_indexDefs;
    std::vector<SortKey> m_sortKeys;

    // calculated fields of the active record, and the row a view or calculation works on
    mutable int m_override = -1;
    mutable bool m_inCalc = false;
    mutable int m_calcKey = -3;
    mutable quint64 m_calcGen = 0;
    mutable QVariantList m_calcValues;
    quint64 m_gen = 1;

    // lookups into this dataset
    struct LookupIndex {
        std::vector<int> columns; // storage columns; -1 for a calculated or lookup field
        QHash<QString, int> map;  // key -> row
    };
    QHash<QString, LookupIndex> m_lookupIndex;
    quint64 m_lookupGen = 0;
    quint64 m_lookupStamp = 1; // moves when rows come, go, move or change outside an edit

    int m_controlsDisabled = 0;
};

} // namespace fennaro::dataset
