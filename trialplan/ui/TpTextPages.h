#pragma once
// The plan's text-sections page with its standard-text picker, and the plan's
// sketches page. Sections are arranged in a tree of the four placements; the
// plan server adds, deletes, copies and moves them and numbers each placement,
// and the page patches its tree from what the server answers. Sketches are
// picture files stored by the sketch's own id and shown beside their list.

#include "TpFrames.h"
#include "TpTexts.h"

#include <QDialog>
#include <QPointer>
#include <QTreeWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace fennaro {

class TDBGrid;
class TdtmTrialPlan;
class TframeValgtxt;
namespace dataset {
class ClientDataSetModel;
}

// The node a tree item stands for.
TValgtxt valgtxtOf(const QTreeWidgetItem* item);

// The section tree: drags start on sections only and go where the page accepts
// them; a drop asks the page, which moves the section on the server.
class TValgtxtTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TValgtxtTree(QWidget* parent = nullptr);
    static const char* mimeType();
    // Answers whether the drop was done; set by the page.
    std::function<bool(QTreeWidgetItem* dragged, QTreeWidgetItem* target)> onDrop;
    // The refusal of a drag that starts on a placement; set by the page.
    std::function<void(QTreeWidgetItem* item)> onRefusedDrag;
    QTreeWidgetItem* itemOfSection(int valgtxtId) const;

protected:
    void startDrag(Qt::DropActions supported) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void keepCurrentHighlighted();
    QTreeWidgetItem* draggedItem(const QMimeData* data) const;
    QTreeWidgetItem* m_pressed = nullptr; // a placement pressed on: its drag is refused once
    QPoint m_pressAt;
    bool m_told = false;
};

// "Vælg tekstafsnit": the standard texts of norm table 11; each "Tilføj" adds one to the opener.
class TfrmNorm11 : public QDialog {
    Q_OBJECT
public:
    TfrmNorm11(TdtmTrialPlan& dtm, QWidget* parent = nullptr);
    ~TfrmNorm11() override;
    TframeValgtxt* openedBy = nullptr;
    QString lsnnr; // the last added code
    TDBGrid* grNorm11 = nullptr;
    QLineEdit* edSoeg = nullptr;
    QLabel* lblAfsnitsNavnValue = nullptr;
    QPlainTextEdit* meTekst = nullptr;
    QPushButton *btnTilfoej = nullptr, *btnLuk = nullptr;
    void search(const QString& text);
    void add();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showCurrent();
    TdtmTrialPlan& m_dtm;
    dataset::ClientDataSetModel* m_model = nullptr;
};

class TframeValgtxt : public TTpPageFrame {
    Q_OBJECT
public:
    TframeValgtxt(TdtmTrialPlan& dtm, QWidget* parent = nullptr);
    ~TframeValgtxt() override;
    void initFrame(bool forceRefresh) override;
    bool validateFrame() override;
    bool runCommand(const QString& actionName) override;
    QMenu* editMenuSource() const override { return m_popup; }

    void addValgtxt();
    void deleteValgtxt();
    void copyValgtxt();
    void cutValgtxt();
    void pasteValgtxt();
    void pasteButtomValgtxt();
    // The standard-text picker's add: a section from the standard text at the selected node.
    void addToValgTxt(const QString& lsnnr);
    // Moves the dragged section before the target section or last in the target placement.
    bool dropValgtxt(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    void setActionEnabledDisabled();

    TValgtxtTree* tvValgtxt = nullptr;
    QLabel* lblId = nullptr;
    QList<QGroupBox*> panels;
    QList<QLineEdit*> edNavn;
    QList<QPlainTextEdit*> meTekst;
    int lastplanid_id = -1;
    int copyValgtxt_id = 0;
    QTreeWidgetItem* cutValgtxtNode = nullptr;
    TfrmNorm11* picker() const;

protected:
    void hideEvent(QHideEvent* e) override;

private:
    QString text(const QString& key, const QString& def) const;
    void buildTree();
    QTreeWidgetItem* placementItem(int placering) const;
    QTreeWidgetItem* addNode(QTreeWidgetItem* relativeTo);
    QTreeWidgetItem* appendNode(QTreeWidgetItem* placement);
    void refreshNode(QTreeWidgetItem* node);
    void renumberFrom(QTreeWidgetItem* node);
    void setNode(QTreeWidgetItem* item);
    void saveTexts();
    void refreshValgtxt();
    void onCurrentChanged(QTreeWidgetItem* now, QTreeWidgetItem* before);
    void showPanels();
    void storeName(int panel);
    void storeText(int panel);
    void removeNode(QTreeWidgetItem* node);
    void finishCut();
    int lastTekstnr(QTreeWidgetItem* placement) const;
    void refuse(const QString& message);
    bool treeShowsRows() const;
    bool resyncTree(int valgtxtId, int placering);
    bool sectionGone(int valgtxtId);
    void resyncIfSectionGone();
    QTreeWidgetItem* selected() const;

    TdtmTrialPlan& m_dtm;
    QMenu* m_popup = nullptr;
    int m_panelCount = 0;
    bool m_translated = false;
    bool m_loading = false;
    bool m_selecting = false;
    TValgtxt m_chosen; // the node a change of node is going to, while its save runs
};

class TframeSkitser : public TTpPageFrame {
    Q_OBJECT
public:
    TframeSkitser(TdtmTrialPlan& dtm, QWidget* parent = nullptr);
    void initFrame(bool forceRefresh) override;
    bool validateFrame() override;
    bool runCommand(const QString& actionName) override;
    QMenu* editMenuSource() const override { return m_popup; }
    void setActionEnabledDisabled();
    void addSkitse();
    // Stores a chosen file (the file dialog's answer) as a new sketch; false when refused.
    bool addSkitseFile(const QString& path);
    void deleteSkitse();
    void viewSkitse();
    TDBGrid* grSkitse = nullptr;
    int lastplanid_id = -1;

private:
    QString text(const QString& key, const QString& def) const;
    TdtmTrialPlan& m_dtm;
    dataset::ClientDataSetModel* m_model = nullptr;
    QMenu* m_popup = nullptr;
    bool m_translated = false;
};

} // namespace fennaro
