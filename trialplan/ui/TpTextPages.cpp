/*
 * Holds a section tree with drag and drop, a standard-text picker, the text-sections page and the
 * sketches page. On the text-sections page the tree's top-level items are fixed placements and
 * their children are sections; each item keeps its placement, number and id in data roles, and up
 * to four panels show and write the current section's language rows. Every structural change saves
 * the typed texts, asks the server, rereads the sections, patches the tree in place and renumbers
 * it. It then compares the tree with the rows and rebuilds the tree when another person changed
 * them. The sketches page lists the plan's sketch rows, adds checked picture files and leaves
 * viewing to the report service.
 */
#include "TpTextPages.h"

#include "TpFrames.h"
#include "TpTextLimit.h"
#include "WaitWindow.h"

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "Field.h"
#include "Global.h"
#include "ReportsFacade.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpGrid.h"
#include "TpMain.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;
using dataset::DataSetState;

namespace {
// Most characters a section name holds: the name editors' maximum length, and the cut in
// storeName.
constexpr int kNameLength = 50;
// Most characters a section text holds, enforced by tpCutTypedBeyond in storeText.
constexpr int kTextLength = 1830;
// The number of language panels built, laid out two per row.
constexpr int kMaxPanels = 4;
// Data roles of a tree item. Placement items keep tekstnr and id 0, so only section items carry an
// id.
constexpr int kRolePlacering = Qt::UserRole;
constexpr int kRoleTekstnr = Qt::UserRole + 1;
constexpr int kRoleId = Qt::UserRole + 2;

// The value of a named field in a view row. A missing field gives a null variant, which reads as 0
// or an empty string.
QVariant cell(ClientDataSet* ds, int row, const char* field)
{
    const dataset::Field* f = ds->findField(QLatin1String(field));
    return f ? ds->valueAt(row, f->index()) : QVariant();
}

// The view row of a section in cdValgtxt; -1 when it is not there.
int rowOfSection(ClientDataSet* ds, int id)
{
    // A linear scan over the view rows, so it finds the section only while it is among the rows
    // read.
    if (!ds->active()) return -1;
    for (int r = 0; r < ds->recordCount(); ++r)
        if (cell(ds, r, "id").toInt() == id) return r;
    return -1;
}

} // namespace

TValgtxt valgtxtOf(const QTreeWidgetItem* item)
{
    // A null item gives the default TValgtxt; otherwise the three roles are read back as integers.
    TValgtxt n;
    if (!item) return n;
    n.placering = item->data(0, kRolePlacering).toInt();
    n.tekstnr = item->data(0, kRoleTekstnr).toInt();
    n.Valgtxt_id = item->data(0, kRoleId).toInt();
    return n;
}

// --- the tree -------------------------------------------------------------------------------------

TValgtxtTree::TValgtxtTree(QWidget* parent) : QTreeWidget(parent)
{
    // Single selection keeps one node current. The context menu is left to the page, which first
    // makes the node under the mouse current.
    setObjectName(QStringLiteral("tvValgtxt"));
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// A private drag format whose payload is the dragged section's id as decimal text, so a drop
// resolves the node by id and not by pointer.
const char* TValgtxtTree::mimeType()
{
    return "application/x-fennaro-valgtxt";
}

// Searches the two levels the tree has (placements and their sections); null when no section has
// that id.
QTreeWidgetItem* TValgtxtTree::itemOfSection(int valgtxtId) const
{
    for (int p = 0; p < topLevelItemCount(); ++p) {
        QTreeWidgetItem* placement = topLevelItem(p);
        for (int i = 0; i < placement->childCount(); ++i)
            if (valgtxtOf(placement->child(i)).Valgtxt_id == valgtxtId) return placement->child(i);
    }
    return nullptr;
}

// Drags without this format, or with an id no longer in the tree, resolve to null and are refused.
QTreeWidgetItem* TValgtxtTree::draggedItem(const QMimeData* data) const
{
    if (!data || !data->hasFormat(QLatin1String(mimeType()))) return nullptr;
    return itemOfSection(data->data(QLatin1String(mimeType())).toInt());
}

// Replaces Qt's drag so that only the section's id travels.
void TValgtxtTree::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* item = currentItem();
    if (!item) return;
    // Placements are fixed: a drag that starts on one goes nowhere.
    if (!valgtxtOf(item).isSection()) {
        // A drag that started from the keyboard or any path other than a mouse move on a placement
        // also reports the refusal here.
        if (onRefusedDrag) onRefusedDrag(item);
        return;
    }
    auto* data = new QMimeData;
    data->setData(QLatin1String(mimeType()), QByteArray::number(valgtxtOf(item).Valgtxt_id));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction); // the page has moved the node itself; nothing to remove here
}

void TValgtxtTree::mousePressEvent(QMouseEvent* e)
{
    QTreeWidgetItem* item = itemAt(e->position().toPoint());
    // Remembers only a left press on a placement, for mouseMoveEvent. The message flag is reset so
    // each press warns at most once.
    m_pressed = e->button() == Qt::LeftButton && item && !valgtxtOf(item).isSection() ? item : nullptr;
    m_pressAt = e->position().toPoint();
    m_told = false;
    QTreeWidget::mousePressEvent(e);
    // Run after the base handler, which has already moved the current item.
    keepCurrentHighlighted();
}

void TValgtxtTree::mouseReleaseEvent(QMouseEvent* e)
{
    QTreeWidget::mouseReleaseEvent(e);
    keepCurrentHighlighted();
}

void TValgtxtTree::keyPressEvent(QKeyEvent* e)
{
    QTreeWidget::keyPressEvent(e);
    keepCurrentHighlighted();
}

void TValgtxtTree::keepCurrentHighlighted()
{
    // A click or a key selects its node after the page was asked to change node; when the page
    // refused, the highlight goes back to the node it still acts on.
    QTreeWidgetItem* current = currentItem();
    // Setting the same current item again selects it, so the highlight follows the node the page
    // still acts on.
    if (current && !current->isSelected()) setCurrentItem(current);
}

void TValgtxtTree::mouseMoveEvent(QMouseEvent* e)
{
    // Qt starts no drag on a placement (it is not draggable); the user is told why instead.
    if (m_pressed && (e->buttons() & Qt::LeftButton)) {
        // Warns once per press, and only after the mouse has moved the platform's drag distance,
        // so a plain click on a placement stays silent.
        if (!m_told && (e->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            m_told = true;
            // Drag is switched off on a read-only plan, so no message is shown there.
            if (onRefusedDrag && dragEnabled()) onRefusedDrag(m_pressed);
        }
        // The move is not passed on while the press on a placement lasts, so Qt does no drag
        // selection either.
        return;
    }
    QTreeWidget::mouseMoveEvent(e);
}

// Only this tree's own format with a known section enters.
void TValgtxtTree::dragEnterEvent(QDragEnterEvent* e)
{
    if (draggedItem(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TValgtxtTree::dragMoveEvent(QDragMoveEvent* e)
{
    QTreeWidgetItem* dragged = draggedItem(e->mimeData());
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    // Null items give default values; the pointers passed are null where no item is dragged or
    // none is under the mouse.
    const TValgtxt d = valgtxtOf(dragged), t = valgtxtOf(target);
    if (valgtxtDropCheck(dragged ? &d : nullptr, target ? &t : nullptr) == TValgtxtDrop::Accepted)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TValgtxtTree::dropEvent(QDropEvent* e)
{
    QTreeWidgetItem* dragged = draggedItem(e->mimeData());
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    // Qt is told nothing moved, so it removes no item: the page's onDrop moves the section through
    // the server and rebuilds the nodes itself.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    if (dragged && onDrop) onDrop(dragged, target);
}

// --- the standard-text picker -------------------------------------------------------------------------

TfrmNorm11::TfrmNorm11(TdtmTrialPlan& dtm, QWidget* parent) : QDialog(parent), m_dtm(dtm)
{
    setObjectName(QStringLiteral("frmNorm11"));
    // Kept on top and deleted on close. The page's shared picker slot then reads null, and the
    // next "add" makes a fresh picker.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    const auto t = [](const char* k, const char* d) {
        return tpText("frmNorm11", QLatin1String(k), QString::fromUtf8(d));
    };
    setWindowTitle(t("caption", "Vælg tekstafsnit"));
    auto* l = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    auto* lblSoeg = new QLabel(t("lblSoeg.caption", "Søg:"), this);
    lblSoeg->setObjectName(QStringLiteral("lblSoeg"));
    edSoeg = new QLineEdit(this);
    edSoeg->setObjectName(QStringLiteral("edSoeg"));
    edSoeg->setClearButtonEnabled(true);
    lblSoeg->setBuddy(edSoeg);
    searchRow->addWidget(lblSoeg);
    searchRow->addWidget(edSoeg, 1);
    l->addLayout(searchRow);
    ClientDataSet* ds = dtm.cdNorm11();
    // The list shows the standard texts' names; their texts are shown below it.
    for (int i = 0; i < ds->fieldCount(); ++i)
        ds->field(i).setVisible(ds->field(i).fieldName().compare(u"lsnbet", Qt::CaseInsensitive) == 0);
    grNorm11 = new TDBGrid(this);
    grNorm11->setObjectName(QStringLiteral("grNorm11"));
    grNorm11->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grNorm11->setSelectionBehavior(QAbstractItemView::SelectRows);
    grNorm11->setSelectionMode(QAbstractItemView::SingleSelection);
    grNorm11->verticalHeader()->hide();
    // The grid shows the page's copy of norm 11; only lsnbet is a visible field, so the list has
    // one column.
    m_model = new dataset::ClientDataSetModel(ds, this);
    grNorm11->setSourceModel(m_model);
    grNorm11->setColumns({{QStringLiteral("lsnbet"), t("grNorm11.lsnbet", "Lsnbet"), {}, true}});
    grNorm11->horizontalHeader()->setStretchLastSection(true);
    linkGridToDataSet(grNorm11, ds);
    l->addWidget(grNorm11, 2);
    auto* lblNavn = new QLabel(t("lblAfsnitsNavn.caption", "Afsnitsnavn"), this);
    lblNavn->setObjectName(QStringLiteral("lblAfsnitsNavn"));
    lblAfsnitsNavnValue = new QLabel(this);
    lblAfsnitsNavnValue->setObjectName(QStringLiteral("lblAfsnitsNavnValue"));
    QFont bold = lblAfsnitsNavnValue->font();
    bold.setBold(true);
    lblAfsnitsNavnValue->setFont(bold);
    auto* navn = new QHBoxLayout;
    navn->addWidget(lblNavn);
    navn->addWidget(lblAfsnitsNavnValue, 1);
    l->addLayout(navn);
    auto* lblTekst = new QLabel(t("lblTekst.caption", "Tekst"), this);
    lblTekst->setObjectName(QStringLiteral("lblTekst"));
    l->addWidget(lblTekst);
    meTekst = new QPlainTextEdit(this);
    meTekst->setObjectName(QStringLiteral("meTekst"));
    meTekst->setReadOnly(true);
    meTekst->setFocusPolicy(Qt::NoFocus);
    lblTekst->setBuddy(meTekst);
    l->addWidget(meTekst, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnTilfoej = new QPushButton(t("btnTilfoej.caption", "Tilføj"), this);
    btnTilfoej->setObjectName(QStringLiteral("btnTilfoej"));
    btnTilfoej->setDefault(true);
    btnTilfoej->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
    btnLuk = new QPushButton(t("btnLuk.caption", "&Luk"), this);
    btnLuk->setObjectName(QStringLiteral("btnLuk"));
    btnLuk->setAutoDefault(false);
    buttons->addWidget(btnTilfoej);
    buttons->addWidget(btnLuk);
    l->addLayout(buttons);
    // Add keeps the picker open, so several texts can be added in turn; add() clears the search
    // for the next one.
    connect(btnTilfoej, &QPushButton::clicked, this, [this] { runGuarded([this] { add(); }); });
    // Closing deletes the picker, and its destructor stores the window's position.
    connect(btnLuk, &QPushButton::clicked, this, &QDialog::close);
    connect(grNorm11, &QAbstractItemView::doubleClicked, this, [this] { runGuarded([this] { add(); }); });
    connect(edSoeg, &QLineEdit::textChanged, this, [this](const QString& s) { search(s); });
    // Each row change of norm 11 shows that row's name and text below the list.
    connect(ds, &ClientDataSet::currentChanged, this, [this](int) { showCurrent(); });
    edSoeg->installEventFilter(this);
    grNorm11->installEventFilter(this);
    setTabOrder(edSoeg, grNorm11);
    setTabOrder(grNorm11, btnTilfoej);
    setTabOrder(btnTilfoej, btnLuk);
    resize(460, 520);
    // The stored position replaces the default size only when the common module exists.
    if (dtmCommon) setGeometry(TdtmCommon::loadFormPos(objectName(), geometry()));
}

TfrmNorm11::~TfrmNorm11()
{
    if (dtmCommon) TdtmCommon::saveFormPos(objectName(), geometry());
}

void TfrmNorm11::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ClientDataSet* ds = m_dtm.cdNorm11();
    if (ds->active()) {
        // Each showing sorts by afsnits_navn and starts at the first row.
        ds->setIndexFieldNames(QStringLiteral("afsnits_navn"));
        ds->first();
    }
    showCurrent();
    edSoeg->setFocus();
}

void TfrmNorm11::showCurrent()
{
    ClientDataSet* ds = m_dtm.cdNorm11();
    const bool row = ds->active() && !ds->isEmpty();
    lblAfsnitsNavnValue->setText(row ? ds->fieldByName(QStringLiteral("afsnits_navn")).asString() : QString());
    meTekst->setPlainText(row ? ds->fieldByName(QStringLiteral("tekst")).asString() : QString());
    // Add is enabled only while there is a row to add.
    btnTilfoej->setEnabled(row);
}

// Moves to the first view row whose lsnbet starts with the text, case-insensitively; "ab" finds
// "Abc". No match, or an empty text, leaves the current row.
void TfrmNorm11::search(const QString& text)
{
    ClientDataSet* ds = m_dtm.cdNorm11();
    if (!ds->active() || text.isEmpty()) return;
    for (int r = 0; r < ds->recordCount(); ++r)
        if (cell(ds, r, "lsnbet").toString().startsWith(text, Qt::CaseInsensitive)) {
            // The dataset counts records from 1.
            ds->setRecNo(r + 1);
            return;
        }
}

// Hands the chosen code to the page that opened the picker, which inserts the section through the
// server.
void TfrmNorm11::add()
{
    ClientDataSet* ds = m_dtm.cdNorm11();
    if (!ds->active() || ds->isEmpty()) return;
    lsnnr = ds->fieldByName(QStringLiteral("lsnnr")).asString();
    if (openedBy) openedBy->addToValgTxt(lsnnr);
    edSoeg->clear();
}

// Up and Down in the search field step the dataset's current row and move focus to the list. A
// printable key typed in the list, without Ctrl or Alt, starts a new search with that character.
bool TfrmNorm11::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    ClientDataSet* ds = m_dtm.cdNorm11();
    if (o == edSoeg && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
        grNorm11->setFocus();
        if (ds->active() && !ds->isEmpty()) k->key() == Qt::Key_Up ? ds->prior() : ds->next();
        return true;
    }
    // Typing in the list searches.
    if (o == grNorm11 && !k->text().isEmpty() && k->text().at(0).isPrint() &&
        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        edSoeg->setFocus();
        // The typed character replaces the earlier search text, and the caret goes to its end.
        edSoeg->setText(k->text());
        edSoeg->setCursorPosition(int(edSoeg->text().size()));
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// --- the text-sections page -------------------------------------------------------------------------

QString TframeValgtxt::text(const QString& key, const QString& def) const
{
    // The page's texts are looked up under "frValgtxt" in the session's language, with the Danish
    // default.
    return tpText("frValgtxt", key, def);
}

TframeValgtxt::TframeValgtxt(TdtmTrialPlan& dtm, QWidget* parent) : TTpPageFrame(parent), m_dtm(dtm)
{
    setObjectName(QStringLiteral("frValgtxt"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splValgtxt"));
    split->setChildrenCollapsible(false);
    layout->addWidget(split);

    auto* left = new QWidget(split);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    auto* idRow = new QHBoxLayout;
    auto* lblIdCaption = new QLabel(QStringLiteral("Id:"), left);
    lblIdCaption->setObjectName(QStringLiteral("lblIdCaption"));
    lblId = new QLabel(left);
    lblId->setObjectName(QStringLiteral("lblId"));
    idRow->addWidget(lblIdCaption);
    idRow->addWidget(lblId, 1);
    // The section's id, for support, only with the "showid" switch.
    lblIdCaption->setVisible(dtmCommon && dtmCommon->showid());
    // isVisibleTo is used because the page is not shown yet; the id value follows the caption's
    // visibility.
    lblId->setVisible(lblIdCaption->isVisibleTo(left));
    ll->addLayout(idRow);
    tvValgtxt = new TValgtxtTree(left);
    ll->addWidget(tvValgtxt, 1);
    split->addWidget(left);

    auto* scroll = new QScrollArea(split);
    scroll->setObjectName(QStringLiteral("sbLanguages"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* grid = new QWidget(scroll);
    grid->setObjectName(QStringLiteral("cgLanguages"));
    auto* gl = new QGridLayout(grid);
    // Builds kMaxPanels language panels in a grid two wide: panel index 2 goes to row 1, column 0.
    // Unused panels are hidden later in showPanels.
    for (int i = 0; i < kMaxPanels; ++i) {
        auto* box = new QGroupBox(grid);
        box->setObjectName(QStringLiteral("pnLanguage%1").arg(i + 1));
        auto* bl = new QVBoxLayout(box);
        // In the session's language from the start: a message over the page can show it before it is set up.
        auto* lblNavn = new QLabel(text(QStringLiteral("lblAfsnitsNavn.caption"), QStringLiteral("Afsnitsnavn")), box);
        lblNavn->setObjectName(QStringLiteral("lblAfsnitsNavn"));
        auto* ed = new QLineEdit(box);
        ed->setObjectName(QStringLiteral("edAfsnitsNavn%1").arg(i + 1));
        ed->setMaxLength(kNameLength);
        lblNavn->setBuddy(ed);
        auto* lblTekst = new QLabel(text(QStringLiteral("lblTekst.caption"), QStringLiteral("Tekst")), box);
        lblTekst->setObjectName(QStringLiteral("lblTekst"));
        auto* me = new QPlainTextEdit(box);
        me->setObjectName(QStringLiteral("meTekst%1").arg(i + 1));
        me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab leaves the text for the next field in the tab order instead of being typed.
        me->setTabChangesFocus(true);
        me->setMinimumHeight(120);
        lblTekst->setBuddy(me);
        bl->addWidget(lblNavn);
        bl->addWidget(ed);
        bl->addWidget(lblTekst);
        bl->addWidget(me, 1);
        gl->addWidget(box, i / 2, i % 2);
        panels.append(box);
        edNavn.append(ed);
        meTekst.append(me);
        // textEdited fires only on the person's typing, not on setText. textChanged of the text
        // editor fires on setPlainText too, so storeText relies on m_loading.
        connect(ed, &QLineEdit::textEdited, this, [this, i] { runGuarded([this, i] { storeName(i); }); });
        connect(me, &QPlainTextEdit::textChanged, this, [this, i] { runGuarded([this, i] { storeText(i); }); });
    }
    scroll->setWidget(grid);
    split->addWidget(scroll);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 5);
    split->setSizes({300, 750});
    // Tab goes from the tree through each panel's name and text in turn.
    setTabOrder(tvValgtxt, edNavn.at(0));
    for (int i = 0; i < kMaxPanels; ++i) {
        setTabOrder(edNavn.at(i), meTekst.at(i));
        if (i + 1 < kMaxPanels) setTabOrder(meTekst.at(i), edNavn.at(i + 1));
    }

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popValgtxt"));
    // The menu is built from the window's shared actions. A null entry adds a separator, and an
    // action the window lacks is skipped.
    for (const char* a : std::initializer_list<const char*>{"acAdd", "acDelete", nullptr, "acCopy", "acCut", "acPaste",
                                                            "acPasteButtom"}) {
        if (!a)
            m_popup->addSeparator();
        else if (QAction* x = tpAction(a))
            m_popup->addAction(x);
    }
    // onCurrentChanged may refuse the change and put the old node back.
    connect(tvValgtxt, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem* before) { onCurrentChanged(now, before); });
    // A save refused elsewhere (the auto-save, a command) and given up puts the stored rows back: the
    // panels show them, whatever started the save.
    connect(dtm.cdValgtxt_language(), &ClientDataSet::reset, this, [this] {
        // Not while showPanels itself is filling the panels.
        if (!m_loading) showPanels();
    });
    connect(tvValgtxt, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // A right click acts on the node under the mouse.
        if (QTreeWidgetItem* item = tvValgtxt->itemAt(p)) {
            tvValgtxt->setCurrentItem(item);
            if (tvValgtxt->currentItem() != item) return; // the old node could not be left
        }
        tvValgtxt->setFocus();
        m_popup->popup(tvValgtxt->viewport()->mapToGlobal(p));
    });
    // Errors are shown by runGuarded; the drop then reports false.
    tvValgtxt->onDrop = [this](QTreeWidgetItem* d, QTreeWidgetItem* t) {
        bool done = false;
        runGuarded([&] { done = dropValgtxt(d, t); });
        return done;
    };
    // The same refusal message as a drop of a placement.
    tvValgtxt->onRefusedDrag = [this](QTreeWidgetItem*) {
        refuse(text(QStringLiteral("string.dragPlacement"),
                    QStringLiteral("En placering kan ikke flyttes. Træk et tekstafsnit i stedet.")));
    };
}

TframeValgtxt::~TframeValgtxt()
{
    // The tree goes with the widget's children, after this part of the page: it must not call back.
    m_selecting = true;
    tvValgtxt->blockSignals(true);
    disconnect(tvValgtxt, nullptr, this, nullptr);
    tvValgtxt->onDrop = nullptr;
    tvValgtxt->onRefusedDrag = nullptr;
    // The picker is deleted only when this page owns it; picker() already limits it to one this
    // page opened.
    if (TfrmNorm11* p = picker(); p && p->parent() == this) delete p;
}

TfrmNorm11* TframeValgtxt::picker() const
{
    // One slot is shared by all pages; this answers the picker only while it was opened by this
    // page.
    auto* p = qobject_cast<TfrmNorm11*>(tpPickerSlot(TpPicker::Norm11).data());
    return p && p->openedBy == this ? p : nullptr;
}

void TframeValgtxt::hideEvent(QHideEvent* e)
{
    // The picker lives while the page is shown.
    if (TfrmNorm11* p = picker()) p->close();
    TTpPageFrame::hideEvent(e);
}

QTreeWidgetItem* TframeValgtxt::selected() const
{
    return tvValgtxt->currentItem();
}

QTreeWidgetItem* TframeValgtxt::placementItem(int placering) const
{
    // Placements count from 1 in the top-level order: placement 2 is topLevelItem(1). Out of range
    // gives null.
    return placering >= 1 && placering <= tvValgtxt->topLevelItemCount() ? tvValgtxt->topLevelItem(placering - 1)
                                                                         : nullptr;
}

void TframeValgtxt::refuse(const QString& message)
{
    // A refusal is a message in the main window and a beep, with no dialog to close.
    if (frmTpMain) frmTpMain->setMessage(message);
    Services::shell().beep();
}

void TframeValgtxt::initFrame(bool forceRefresh)
{
    const int plan = m_dtm.planid_id();
    // The tree is rebuilt when forced, when the plan changed, or when the sections are closed.
    if (forceRefresh || plan != lastplanid_id || !m_dtm.cdValgtxt()->active()) {
        lastplanid_id = plan;
        buildTree();
    }
    // Captions are read again once, in the session's language.
    if (!m_translated) {
        m_translated = true;
        for (QLabel* l : findChildren<QLabel*>(QStringLiteral("lblAfsnitsNavn")))
            l->setText(text(QStringLiteral("lblAfsnitsNavn.caption"), QStringLiteral("Afsnitsnavn")));
        for (QLabel* l : findChildren<QLabel*>(QStringLiteral("lblTekst")))
            l->setText(text(QStringLiteral("lblTekst.caption"), QStringLiteral("Tekst")));
        if (auto* l = findChild<QLabel*>(QStringLiteral("lblIdCaption")))
            l->setText(text(QStringLiteral("lblIdCaption.caption"), QStringLiteral("Id:")));
    }
    const bool ro = m_dtm.readOnlyState();
    // No drag on a read-only plan; this also silences the refused-drag message.
    tvValgtxt->setDragEnabled(!ro);
    setActionEnabledDisabled();
    // The window's Edit menu shows this page's menu.
    if (frmTpMain) frmTpMain->SetEditMenu(m_popup);
}

void TframeValgtxt::buildTree()
{
    ClientDataSet* ds = m_dtm.cdValgtxt();
    ClientDataSet* lang = m_dtm.cdValgtxt_language();
    // m_selecting stops onCurrentChanged while items are cleared and made. The scope guard clears
    // it even when a read throws.
    m_selecting = true;
    const auto done = qScopeGuard([this] { m_selecting = false; });
    // The cut node is among the items about to be deleted.
    cutValgtxtNode = nullptr; // the copied id stays: a section can be copied into another plan
    tvValgtxt->clear();
    // Both datasets pause their linked views while they are closed and reopened; the inner guard
    // resumes them even on a throw.
    ds->disableControls();
    lang->disableControls();
    {
        const auto resume = qScopeGuard([ds, lang] {
            ds->enableControls();
            lang->enableControls();
        });
        // The language rows are closed here and opened again by onCurrentChanged for the section
        // shown.
        lang->close();
        ds->close();
        if (m_dtm.hasCurrentPlan()) ds->open();
        // One fixed top-level item per placement, captioned from kValgtxtPlacementKeys. Placements
        // accept drops but cannot be dragged, and their number and id are 0.
        for (int p = 1; p <= kValgtxtPlacements; ++p) {
            auto* item = new QTreeWidgetItem(tvValgtxt);
            item->setText(0, text(QLatin1String(kValgtxtPlacementKeys[p - 1][0]),
                                  QString::fromUtf8(kValgtxtPlacementKeys[p - 1][1])));
            item->setData(0, kRolePlacering, p);
            item->setData(0, kRoleTekstnr, 0);
            item->setData(0, kRoleId, 0);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
            item->setIcon(0, QIcon::fromTheme(QStringLiteral("folder"), style()->standardIcon(QStyle::SP_DirIcon)));
        }
        // The provider answers the rows by placement and number.
        for (int r = 0; ds->active() && r < ds->recordCount(); ++r) {
            // Rows with a placement outside the fixed ones get no node.
            QTreeWidgetItem* placement = placementItem(cell(ds, r, "placering").toInt());
            if (!placement) continue;
            auto* node = new QTreeWidgetItem(placement);
            node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
            node->setData(0, kRolePlacering, cell(ds, r, "placering"));
            node->setData(0, kRoleTekstnr, cell(ds, r, "tekstnr"));
            node->setData(0, kRoleId, cell(ds, r, "id"));
            // The caption is the number and the name, e.g. 3 and "Intro" give "3-Intro".
            node->setText(0, QStringLiteral("%1-%2")
                                 .arg(cell(ds, r, "tekstnr").toInt())
                                 .arg(cell(ds, r, "afsnits_navn").toString()));
        }
        // The panel count is the number of language rows. The languages are opened just to count
        // and closed again if they were closed; without the common module all four panels are
        // used.
        ClientDataSet* languages = dtmCommon ? dtmCommon->cdLanguages() : nullptr;
        int count = kMaxPanels;
        if (languages) {
            const bool wasOpen = languages->active();
            if (!wasOpen) languages->open();
            count = languages->recordCount();
            if (!wasOpen) languages->close();
        }
        // Above 3 languages the four panels are used: 6 languages give 4 panels, 2 give 2, and 0
        // shows none.
        m_panelCount = count > 3 ? kMaxPanels : count;
    }
    tvValgtxt->expandAll();
    tvValgtxt->setFocus();
    // The first section of the first placement is chosen, or the placement itself when it is
    // empty.
    QTreeWidgetItem* first = tvValgtxt->topLevelItem(0);
    if (first && first->childCount() > 0) first = first->child(0);
    tvValgtxt->setCurrentItem(first);
    // Cleared before the call, and with no previous node, so the new node's texts are shown
    // without saving anything.
    m_selecting = false;
    onCurrentChanged(first, nullptr);
}

void TframeValgtxt::setNode(QTreeWidgetItem* item)
{
    // Reads the dataset's current row, so callers locate the section's row first.
    ClientDataSet* ds = m_dtm.cdValgtxt();
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    item->setData(0, kRolePlacering, ds->fieldByName(QStringLiteral("placering")).asInteger());
    item->setData(0, kRoleTekstnr, ds->fieldByName(QStringLiteral("tekstnr")).asInteger());
    item->setData(0, kRoleId, ds->fieldByName(QStringLiteral("id")).asInteger());
    item->setText(0, QStringLiteral("%1-%2")
                         .arg(ds->fieldByName(QStringLiteral("tekstnr")).asInteger())
                         .arg(ds->fieldByName(QStringLiteral("afsnits_navn")).asString()));
}

QTreeWidgetItem* TframeValgtxt::addNode(QTreeWidgetItem* relativeTo)
{
    // On a placement (or null) the node is appended at the end. On a section it is inserted at
    // that section's index, which pushes the section one place down.
    if (!valgtxtOf(relativeTo).isSection()) return appendNode(relativeTo);
    QTreeWidgetItem* parent = relativeTo->parent();
    auto* node = new QTreeWidgetItem;
    parent->insertChild(parent->indexOfChild(relativeTo), node);
    setNode(node);
    return node;
}

QTreeWidgetItem* TframeValgtxt::appendNode(QTreeWidgetItem* placement)
{
    auto* node = new QTreeWidgetItem(placement);
    setNode(node);
    placement->setExpanded(true);
    return node;
}

void TframeValgtxt::refreshNode(QTreeWidgetItem* node)
{
    ClientDataSet* ds = m_dtm.cdValgtxt();
    // Rereads placement, number and caption by id; the id itself never changes. A section no
    // longer among the rows keeps its node as it was.
    const int r = rowOfSection(ds, valgtxtOf(node).Valgtxt_id);
    if (r < 0) return;
    node->setData(0, kRolePlacering, cell(ds, r, "placering"));
    node->setData(0, kRoleTekstnr, cell(ds, r, "tekstnr"));
    node->setText(
        0, QStringLiteral("%1-%2").arg(cell(ds, r, "tekstnr").toInt()).arg(cell(ds, r, "afsnits_navn").toString()));
}

void TframeValgtxt::renumberFrom(QTreeWidgetItem* node)
{
    if (!node || !node->parent()) return;
    m_selecting = true;
    const auto done = qScopeGuard([this] { m_selecting = false; });
    // The server renumbers the sections after an insert or removal, so the node and every later
    // sibling take their numbers from the reread rows.
    QTreeWidgetItem* parent = node->parent();
    for (int i = parent->indexOfChild(node); i >= 0 && i < parent->childCount(); ++i)
        refreshNode(parent->child(i));
}

int TframeValgtxt::lastTekstnr(QTreeWidgetItem* placement) const
{
    // The number of a placement's last section; 0 for a section, null or an empty placement.
    if (!placement || valgtxtOf(placement).isSection() || placement->childCount() == 0) return 0;
    return valgtxtOf(placement->child(placement->childCount() - 1)).tekstnr;
}

void TframeValgtxt::saveTexts()
{
    ClientDataSet* lang = m_dtm.cdValgtxt_language();
    // A refused save throws EAbort, so the command that called it stops before anything is asked
    // of the server.
    if (lang->active() && !dtmCommon->updateDataset(lang)) throw EAbort();
}

void TframeValgtxt::refreshValgtxt()
{
    ClientDataSet* ds = m_dtm.cdValgtxt();
    ClientDataSet* lang = m_dtm.cdValgtxt_language();
    if (lang->active()) {
        // The language rows are saved and closed before the sections are reread; onCurrentChanged
        // opens them again for the section shown.
        if (!dtmCommon->updateDataset(lang)) throw EAbort();
        lang->close();
    }
    if (ds->active())
        ds->refresh();
    else
        ds->open();
}

void TframeValgtxt::removeNode(QTreeWidgetItem* node)
{
    if (!node) return;
    // The clipboard state is cleared when the cut node itself is removed.
    if (node == cutValgtxtNode) {
        // The cut section is gone from here: nothing is left to paste.
        cutValgtxtNode = nullptr;
        copyValgtxt_id = 0;
    }
    // Deleting the current item makes Qt choose a new current one; m_selecting keeps that from
    // running the node-change handler.
    m_selecting = true;
    const auto done = qScopeGuard([this] { m_selecting = false; });
    delete node;
}

void TframeValgtxt::onCurrentChanged(QTreeWidgetItem* now, QTreeWidgetItem* before)
{
    // Programmatic changes made under m_selecting are not handled.
    if (m_selecting) return;
    // Leaving another node first saves its texts through validateFrame. With no previous node (a
    // rebuild, or a command showing a node again) nothing is saved.
    if (before && before != now) {
        bool ok = false;
        // The chosen node is kept while the save runs, so that a section found deleted meanwhile
        // leads to this node after the rebuild.
        m_chosen = valgtxtOf(now);
        const auto forget = qScopeGuard([this] { m_chosen = {}; });
        try {
            ok = validateFrame();
        } catch (...) {
            processCurrentException();
        }
        if (!ok) {
            // The old node stays selected until its texts are saved, and its panels show what its rows hold
            // now: the typed text kept, or the stored one where the change was given up.
            m_selecting = true;
            // The old node is made current again under m_selecting, so the handler does not run
            // again.
            tvValgtxt->setCurrentItem(before);
            m_selecting = false;
            showPanels();
            setActionEnabledDisabled();
            return;
        }
    }
    runGuarded([&] {
        ClientDataSet* ds = m_dtm.cdValgtxt();
        ClientDataSet* lang = m_dtm.cdValgtxt_language();
        QTreeWidgetItem* shown = now;
        // A placement shows the texts of its first section; an empty placement shows none.
        if (now && !valgtxtOf(now).isSection()) shown = now->childCount() > 0 ? now->child(0) : nullptr;
        if (shown && ds->active()) {
            const int id = valgtxtOf(shown).Valgtxt_id;
            // Moves only when the row is not already current, so an edited current row is left
            // alone.
            if (ds->isEmpty() || ds->fieldByName(QStringLiteral("id")).asInteger() != id)
                ds->locate(QStringLiteral("id"), id);
            // The language rows are opened for the section just located.
            if (!lang->active() && !ds->isEmpty()) lang->open();
        } else if (lang->active()) {
            if (!dtmCommon->updateDataset(lang)) throw EAbort();
            lang->close(); // an empty placement shows no texts
        }
        // The id shown is the dataset's current section, empty when a placement is empty.
        lblId->setText(shown && ds->active() && !ds->isEmpty() ? ds->fieldByName(QStringLiteral("id")).asString()
                                                               : QString());
    });
    showPanels();
    setActionEnabledDisabled();
}

void TframeValgtxt::showPanels()
{
    ClientDataSet* lang = m_dtm.cdValgtxt_language();
    // Panels are read-only on a read-only plan or when the language rows cannot be modified.
    const bool ro = m_dtm.readOnlyState() || !lang->canModify();
    m_loading = true;
    const auto done = qScopeGuard([this] { m_loading = false; });
    for (int i = 0; i < kMaxPanels; ++i) {
        // Panel i shows language row i. Panels beyond the language count are hidden, and shown
        // panels without a row are disabled.
        const bool row = lang->active() && i < lang->recordCount();
        panels.at(i)->setVisible(i < m_panelCount);
        panels.at(i)->setEnabled(row);
        panels.at(i)->setTitle(row ? cell(lang, i, "languageid").toString().trimmed() : QString());
        // Only what differs is set: a panel being typed in keeps its caret.
        const QString navn = row ? cell(lang, i, "afsnits_navn").toString() : QString();
        const QString tekst = row ? cell(lang, i, "tekst").toString() : QString();
        if (edNavn.at(i)->text() != navn) edNavn.at(i)->setText(navn);
        if (meTekst.at(i)->toPlainText() != tekst) meTekst.at(i)->setPlainText(tekst);
        edNavn.at(i)->setReadOnly(ro);
        meTekst.at(i)->setReadOnly(ro);
    }
}

namespace {
// Writes one field of one language row; the row is posted at once, so every panel can be edited in turn.
void storeLanguageField(ClientDataSet* lang, int row, const char* field, const QString& value)
{
    // Each change is posted into the dataset's change log at once; nothing reaches the server
    // until updateDataset. A panel without a row writes nothing.
    if (!lang->canModify() || row >= lang->recordCount()) return;
    // A row still in edit or insert state is posted before the current row moves to another one.
    if (lang->state() != DataSetState::Browse && lang->recNo() != row + 1) lang->post();
    if (lang->recNo() != row + 1) lang->setRecNo(row + 1);
    // An unchanged value starts no edit, so nothing is added to the change log.
    if (lang->fieldByName(QLatin1String(field)).asString() == value) return;
    if (lang->state() == DataSetState::Browse) lang->edit();
    lang->fieldByName(QLatin1String(field)).setValue(value);
    lang->post();
}
} // namespace

void TframeValgtxt::storeName(int panel)
{
    if (m_loading || m_dtm.readOnlyState()) return;
    // Cut to the same length as the editor's maximum.
    storeLanguageField(m_dtm.cdValgtxt_language(), panel, "afsnits_navn", edNavn.at(panel)->text().left(kNameLength));
}

void TframeValgtxt::storeText(int panel)
{
    if (m_loading || m_dtm.readOnlyState()) return;
    QPlainTextEdit* me = meTekst.at(panel);
    // The text field holds so much: the rest is cut off where it was typed, and said so.
    m_loading = true;
    // Example with the 1830 limit: 10 characters pasted into a full text, with the caret left at
    // 500, remove positions 490 to 499 (the pasted tail) and the person is told once.
    const bool cut = tpCutTypedBeyond(me, kTextLength);
    m_loading = false;
    const QString t = me->toPlainText();
    if (cut) {
        refuse(text(QStringLiteral("string.textCut"), QStringLiteral("Teksten er afkortet til %1 tegn."))
                   .arg(kTextLength));
    }
    storeLanguageField(m_dtm.cdValgtxt_language(), panel, "tekst", t);
}

bool TframeValgtxt::validateFrame()
{
    ClientDataSet* ds = m_dtm.cdValgtxt();
    ClientDataSet* lang = m_dtm.cdValgtxt_language();
    // Whatever asked for the save (a node change, a command, a key), a refused one leaves the panels
    // showing what the rows hold: the typed text kept, or the stored text where the change was given up.
    bool shown = false;
    // Every path except a successful save ends by showing the rows in the panels.
    const auto showRows = qScopeGuard([this, &shown] {
        if (!shown) showPanels();
    });
    try {
        bool changed = false;
        if (lang->active()) {
            // Measured before the save, which decides whether the tree captions must be reread.
            changed = lang->changeCount() > 0 || lang->state() != DataSetState::Browse;
            if (!dtmCommon->updateDataset(lang)) {
                // A refused language save checks whether another person deleted the section, and
                // if so rebuilds the tree later.
                resyncIfSectionGone();
                return false;
            }
        }
        // The sections are saved even when no language rows are open.
        const bool ok = dtmCommon->updateDataset(ds);
        // After a saved language change the sections are read again, so the current node's caption
        // takes the saved name. The row is found again by id, and the language rows are reopened
        // for it.
        if (ok && changed && ds->active() && !ds->isEmpty()) {
            // The names in the user's language are the tree's captions.
            const int id = ds->fieldByName(QStringLiteral("id")).asInteger();
            ds->refresh();
            ds->locate(QStringLiteral("id"), id);
            if (!lang->active() && !ds->isEmpty()) lang->open();
            if (QTreeWidgetItem* node = tvValgtxt->itemOfSection(id)) refreshNode(node);
        }
        // On success the panels are not shown again here; the caller goes on to show the new node.
        shown = ok;
        return ok;
    } catch (const EAbort&) {
        return false;
    } catch (...) {
        // A refusal in its words, a lost connection kept and restarted: the one door knows each.
        processCurrentException();
        return false;
    }
}

void TframeValgtxt::setActionEnabledDisabled()
{
    // Add needs any selection; delete, copy and cut need a section; paste needs a section and a
    // copied id; paste at the bottom needs any selection and a copied id. The window's other
    // actions are switched off on this page.
    QTreeWidgetItem* sel = selected();
    const bool section = valgtxtOf(sel).isSection();
    setTpAction("acAdd", sel != nullptr,
                text(QStringLiteral("string.addValgtxt"), QStringLiteral("Tilføj tekstafsnit")));
    setTpAction("acDelete", section, text(QStringLiteral("string.deleteValgtxt"), QStringLiteral("Slet tekstafsnit")));
    setTpAction("acCopy", section, text(QStringLiteral("string.copyValgtxt"), QStringLiteral("Kopier tekstafsnit")));
    setTpAction("acCut", section, text(QStringLiteral("string.cutValgtxt"), QStringLiteral("Klip tekstafsnit")));
    setTpAction("acPaste", section && copyValgtxt_id > 0,
                text(QStringLiteral("string.pasteValgtxt"), QStringLiteral("Indsæt tekstafsnit")));
    setTpAction("acPasteButtom", sel != nullptr && copyValgtxt_id > 0,
                text(QStringLiteral("string.pasteButtomValgtxt"), QStringLiteral("Indsæt tekstafsnit nederst")));
    for (const char* a : {"acSelectAll", "acFilter", "acRemFilter", "acAcceptPlan", "acForlaengPlan"})
        setTpAction(a, false);
    // A read-only plan has its editing actions locked by the window.
    if (m_dtm.readOnlyState() && frmTpMain) frmTpMain->tvkNrLockActions();
}

bool TframeValgtxt::runCommand(const QString& a)
{
    // Names this page does not handle answer false, so the caller can handle them itself.
    if (a == u"acAdd")
        addValgtxt();
    else if (a == u"acDelete")
        deleteValgtxt();
    else if (a == u"acCopy")
        copyValgtxt();
    else if (a == u"acCut")
        cutValgtxt();
    else if (a == u"acPaste")
        pasteValgtxt();
    else if (a == u"acPasteButtom")
        pasteButtomValgtxt();
    else
        return false;
    return true;
}

void TframeValgtxt::addValgtxt()
{
    if (!selected() || m_dtm.readOnlyState()) return;
    // One picker is shared by all pages. A picker opened by another page is deleted first; the
    // slot is a guarded pointer and reads null once a picker has deleted itself on close.
    TfrmNorm11* p = picker();
    if (!p) {
        delete tpPickerSlot(TpPicker::Norm11).data(); // another page's
        p = new TfrmNorm11(m_dtm, this);
        // A child of the page, shown as a window of its own.
        p->setWindowFlag(Qt::Window);
        p->openedBy = this;
        tpPickerSlot(TpPicker::Norm11) = p;
    }
    p->show();
    p->raise();
    p->activateWindow();
}

void TframeValgtxt::addToValgTxt(const QString& lsnnr)
{
    QTreeWidgetItem* sel = selected();
    // Also the path the picker calls back on; it does nothing without a selected node or on a
    // read-only plan.
    if (!sel || m_dtm.readOnlyState()) return;
    Hourglass h;
    const TValgtxt node = valgtxtOf(sel);
    // The server gets the code, the plan, and the placement and number that valgtxtTarget answers
    // for the selected node and its placement's last number.
    const TValgtxt target = valgtxtTarget(node, lastTekstnr(sel));
    QVariantList args{lsnnr, m_dtm.planid_id(), target.placering, target.tekstnr};
    // A refusal throws EAbort, so nothing is asked of the server while typed text is unsaved.
    saveTexts(); // the texts being edited are saved first
    const int made = m_dtm.shConTrialPlan()->invoke(QStringLiteral("addValgtxtFromNorm11"), args).toInt();
    m_dtm.tpChanged = true;
    refreshValgtxt();
    ClientDataSet* ds = m_dtm.cdValgtxt();
    // Found by the id the server answered; the placement and number asked for are the fallback.
    if (!ds->locate(QStringLiteral("id"), made))
        ds->locate(QStringLiteral("placering;tekstnr"), QVariantList{args.value(2), args.value(3)});
    m_selecting = true;
    // The new node is made from the row just located: before the selected section, or at the end
    // of the selected placement.
    addNode(sel);
    m_selecting = false;
    // The selected section and those after it take their numbers from the reread rows again, since
    // the insert before them moves them on.
    if (node.isSection()) renumberFrom(sel);
    // A tree that no longer matches the rows is rebuilt instead, keeping the selected section or
    // its placement selected.
    if (resyncTree(node.isSection() ? node.Valgtxt_id : 0, node.placering)) return;
    // No previous node, so nothing is saved again; the panels show the selected node's texts.
    onCurrentChanged(sel, nullptr); // the selected node's texts again
}

void TframeValgtxt::deleteValgtxt()
{
    QTreeWidgetItem* sel = selected();
    if (!valgtxtOf(sel).isSection() || m_dtm.readOnlyState()) return;
    if (!Services::prompt().confirm(
            text(QStringLiteral("string.askDeleteValgtxt"), QStringLiteral("Ønsker du at slette tekstafsnittet"))))
        return;
    Hourglass h;
    saveTexts();
    // Typed texts are saved before the server deletes the section.
    m_dtm.shConTrialPlan()->call(QStringLiteral("deleteValgtxt"), QVariantList{valgtxtOf(sel).Valgtxt_id});
    m_dtm.tpChanged = true;
    refreshValgtxt();
    QTreeWidgetItem* parent = sel->parent();
    const int index = parent->indexOfChild(sel);
    // The following section is chosen, else the previous one, else the placement. Deleting the 2nd
    // of 3 selects the 3rd, which is then renumbered to 2.
    QTreeWidgetItem* next = index + 1 < parent->childCount() ? parent->child(index + 1)
                            : index > 0                      ? parent->child(index - 1)
                                                             : parent;
    QTreeWidgetItem* follower = index + 1 < parent->childCount() ? parent->child(index + 1) : nullptr;
    m_selecting = true;
    // The current node is moved before the deletion, so Qt does not pick one by itself.
    tvValgtxt->setCurrentItem(next);
    m_selecting = false;
    removeNode(sel);
    if (follower) renumberFrom(follower);
    if (resyncTree(valgtxtOf(next).Valgtxt_id, valgtxtOf(next).placering)) return;
    onCurrentChanged(next, nullptr);
}

void TframeValgtxt::copyValgtxt()
{
    QTreeWidgetItem* sel = selected();
    if (!valgtxtOf(sel).isSection()) return;
    // Copy remembers the id only and ends any cut; the id is kept through rebuilds, so a section
    // can be pasted into another plan.
    copyValgtxt_id = valgtxtOf(sel).Valgtxt_id;
    cutValgtxtNode = nullptr;
    setActionEnabledDisabled();
}

void TframeValgtxt::cutValgtxt()
{
    QTreeWidgetItem* sel = selected();
    if (!valgtxtOf(sel).isSection()) return;
    copyValgtxt_id = valgtxtOf(sel).Valgtxt_id;
    // A cut leaves the node in place until a paste moves it; finishCut then removes it.
    cutValgtxtNode = sel;
    setActionEnabledDisabled();
}

void TframeValgtxt::finishCut()
{
    if (!cutValgtxtNode) return;
    // Removes the node left behind by a cut after the server has moved its section, renumbers the
    // sections that followed it, and empties the clipboard.
    QTreeWidgetItem* cut = cutValgtxtNode;
    QTreeWidgetItem* parent = cut->parent();
    const int index = parent->indexOfChild(cut);
    QTreeWidgetItem* follower = index + 1 < parent->childCount() ? parent->child(index + 1) : nullptr;
    removeNode(cut);
    if (follower) renumberFrom(follower);
    cutValgtxtNode = nullptr;
    copyValgtxt_id = 0;
}

void TframeValgtxt::pasteValgtxt()
{
    QTreeWidgetItem* sel = selected();
    const TValgtxt node = valgtxtOf(sel);
    // Pastes before the selected section; the cut flag sent to the server asks it to move the
    // section instead of copying it.
    if (!node.isSection() || copyValgtxt_id <= 0 || m_dtm.readOnlyState()) return;
    const bool cut = cutValgtxtNode != nullptr;
    if (cut && cutValgtxtNode == sel) {
        // Before itself: the section stays where it is.
        cutValgtxtNode = nullptr;
        copyValgtxt_id = 0;
        setActionEnabledDisabled();
        return;
    }
    Hourglass h;
    saveTexts();
    // The section the server placed is found by the id it answers: another person may have changed the
    // placement's numbers since this tree was read.
    const int placed =
        m_dtm.shConTrialPlan()
            ->call(QStringLiteral("pasteBeforeValgtxt"), QVariantList{node.Valgtxt_id, copyValgtxt_id, cut})
            .toInt();
    m_dtm.tpChanged = true;
    refreshValgtxt();
    m_dtm.cdValgtxt()->locate(QStringLiteral("id"), placed);
    m_selecting = true;
    // The new node goes before the selected section, made from the located row.
    QTreeWidgetItem* made = addNode(sel);
    m_selecting = false;
    renumberFrom(made);
    // After a cut, the node left at the section's old place is removed.
    if (cut) finishCut();
    // The whole placement is renumbered from its first node, because a section cut from earlier in
    // the same placement shifts the numbers before the insert too.
    renumberFrom(sel->parent()->child(0));
    if (resyncTree(node.Valgtxt_id, node.placering)) return;
    onCurrentChanged(sel, nullptr);
}

void TframeValgtxt::pasteButtomValgtxt()
{
    QTreeWidgetItem* sel = selected();
    if (!sel || copyValgtxt_id <= 0 || m_dtm.readOnlyState()) return;
    const bool cut = cutValgtxtNode != nullptr;
    const int placering = valgtxtOf(sel).placering;
    // The placement of the selected node, whether that node is a placement or a section; the
    // section is appended at its end.
    QTreeWidgetItem* placement = placementItem(placering);
    Hourglass h;
    saveTexts();
    QVariantList args{m_dtm.planid_id(), placering, copyValgtxt_id, cut};
    const int placed = m_dtm.shConTrialPlan()->invoke(QStringLiteral("pasteButtomValgtxt"), args).toInt();
    m_dtm.tpChanged = true;
    refreshValgtxt();
    m_dtm.cdValgtxt()->locate(QStringLiteral("id"), placed);
    m_selecting = true;
    appendNode(placement);
    m_selecting = false;
    if (cut) finishCut();
    // The placement's numbers are reread from its first node, which covers a cut from the same
    // placement.
    if (placement->childCount() > 0) renumberFrom(placement->child(0));
    // The selection is kept through a possible rebuild, by the selected node's id or its
    // placement.
    if (resyncTree(valgtxtOf(selected()).Valgtxt_id, valgtxtOf(selected()).placering)) return;
    onCurrentChanged(selected(), nullptr);
}

bool TframeValgtxt::dropValgtxt(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    // Refusals come with a message except the other outcomes of valgtxtDropCheck, which end
    // silently. A read-only plan refuses silently too.
    const TValgtxt d = valgtxtOf(dragged), t = valgtxtOf(target);
    switch (valgtxtDropCheck(dragged ? &d : nullptr, target ? &t : nullptr)) {
    case TValgtxtDrop::Accepted:
        break;
    case TValgtxtDrop::PlacementDragged:
        refuse(text(QStringLiteral("string.dragPlacement"),
                    QStringLiteral("En placering kan ikke flyttes. Træk et tekstafsnit i stedet.")));
        return false;
    case TValgtxtDrop::OnItself:
        refuse(text(QStringLiteral("string.dropOnItself"),
                    QStringLiteral("Et tekstafsnit kan ikke flyttes hen på sig selv.")));
        return false;
    default:
        return false;
    }
    if (m_dtm.readOnlyState()) return false;
    Hourglass h;
    saveTexts();
    ClientDataSet* ds = m_dtm.cdValgtxt();
    QTreeWidgetItem* from = dragged->parent();
    QTreeWidgetItem* moved = nullptr;
    // A drop on a section moves the dragged one before it; a drop on a placement moves it to the
    // placement's end. Both ask the server to move (cut = true).
    if (t.isSection()) {
        const int placed =
            m_dtm.shConTrialPlan()
                ->call(QStringLiteral("pasteBeforeValgtxt"), QVariantList{t.Valgtxt_id, d.Valgtxt_id, true})
                .toInt();
        m_dtm.tpChanged = true;
        refreshValgtxt();
        ds->locate(QStringLiteral("id"), placed);
        m_selecting = true;
        moved = addNode(target);
        m_selecting = false;
    } else {
        QVariantList args{m_dtm.planid_id(), t.placering, d.Valgtxt_id, true};
        const int placed = m_dtm.shConTrialPlan()->invoke(QStringLiteral("pasteButtomValgtxt"), args).toInt();
        m_dtm.tpChanged = true;
        refreshValgtxt();
        ds->locate(QStringLiteral("id"), placed);
        m_selecting = true;
        moved = appendNode(target);
        m_selecting = false;
    }
    const bool wasCut = dragged == cutValgtxtNode;
    m_selecting = true;
    // The moved node becomes current before the dragged node is deleted, so Qt does not choose a
    // current item.
    tvValgtxt->setCurrentItem(moved);
    m_selecting = false;
    removeNode(dragged);
    if (wasCut) {
        // The cut section has moved by hand: the cut is over.
        cutValgtxtNode = nullptr;
        copyValgtxt_id = 0;
    }
    // The source and target placements are both renumbered; when they are the same it is simply
    // done twice.
    for (QTreeWidgetItem* p : {from, moved->parent()})
        if (p && p->childCount() > 0) renumberFrom(p->child(0));
    if (!resyncTree(valgtxtOf(moved).Valgtxt_id, valgtxtOf(moved).placering)) onCurrentChanged(moved, nullptr);
    return true;
}

bool TframeValgtxt::treeShowsRows() const
{
    // Compares each placement's sections, in order, with the rows of that placement, and requires
    // the numbers to run 1, 2, 3. Closed sections count as a match.
    ClientDataSet* ds = m_dtm.cdValgtxt();
    if (!ds->active()) return true;
    QList<QList<int>> rows(kValgtxtPlacements);
    for (int r = 0; r < ds->recordCount(); ++r) {
        const int p = cell(ds, r, "placering").toInt();
        if (p >= 1 && p <= kValgtxtPlacements) rows[p - 1].append(cell(ds, r, "id").toInt());
    }
    for (int p = 1; p <= kValgtxtPlacements; ++p) {
        QTreeWidgetItem* placement = placementItem(p);
        // Example: the rows of placement 1 are ids 7, 12, 9 while the tree shows 7 and 9; the
        // counts differ, so the tree must be rebuilt.
        if (!placement || placement->childCount() != rows.at(p - 1).size()) return false;
        for (int i = 0; i < placement->childCount(); ++i)
            if (valgtxtOf(placement->child(i)).Valgtxt_id != rows.at(p - 1).at(i) ||
                valgtxtOf(placement->child(i)).tekstnr != i + 1)
                return false;
    }
    return true;
}

bool TframeValgtxt::sectionGone(int valgtxtId)
{
    // Asked after a refused save: only when nothing of the person's is left to save are the sections read
    // again, and the section looked for among them.
    ClientDataSet* ds = m_dtm.cdValgtxt();
    ClientDataSet* lang = m_dtm.cdValgtxt_language();
    // No id, closed sections, or unsaved changes in either dataset answer false without reading
    // anything.
    if (valgtxtId <= 0 || !ds->active() || ds->changeCount() > 0 || ds->state() != DataSetState::Browse) return false;
    if (lang->active() && (lang->changeCount() > 0 || lang->state() != DataSetState::Browse)) return false;
    bool gone = false;
    runGuarded([&] {
        ds->refresh();
        gone = rowOfSection(ds, valgtxtId) < 0;
        // A section still present becomes the current row again, and its language rows are
        // reopened.
        if (!gone && ds->fieldByName(QStringLiteral("id")).asInteger() != valgtxtId)
            ds->locate(QStringLiteral("id"), valgtxtId);
        if (!gone && !lang->active() && !ds->isEmpty()) lang->open();
    });
    return gone;
}

void TframeValgtxt::resyncIfSectionGone()
{
    // The section whose texts were being saved is the dataset's current row.
    ClientDataSet* ds = m_dtm.cdValgtxt();
    if (!ds->active() || ds->isEmpty()) return;
    const int id = ds->fieldByName(QStringLiteral("id")).asInteger();
    const int placering = ds->fieldByName(QStringLiteral("placering")).asInteger();
    if (!sectionGone(id)) return;
    // Another person deleted the section (the refusal said so; nothing typed in it can be kept): once
    // whatever asked for the save is over, the tree is read again and shows the node chosen, or the
    // section's placement.
    const TValgtxt target = m_chosen.placering > 0 ? m_chosen : TValgtxt{placering, 0, 0};
    // Queued, so the rebuild runs after the save's caller (a node change or a command) has
    // finished with the present tree.
    QMetaObject::invokeMethod(
        this,
        [this, target] {
            if (!resyncTree(target.Valgtxt_id, target.placering)) onCurrentChanged(selected(), nullptr);
        },
        Qt::QueuedConnection);
}

bool TframeValgtxt::resyncTree(int valgtxtId, int placering)
{
    // Another person changed the sections since this tree was read: it is read again, so it shows
    // what is stored, and the node the person acted on stays selected.
    if (treeShowsRows()) return false;
    buildTree();
    // The acted-on section is kept by its id, else its placement. The answer true tells the caller
    // the texts are already shown.
    QTreeWidgetItem* keep = valgtxtId > 0 ? tvValgtxt->itemOfSection(valgtxtId) : nullptr;
    if (!keep) keep = placementItem(placering);
    // When the rebuild already selected that node, buildTree has shown its texts.
    if (!keep || keep == selected()) return true;
    m_selecting = true;
    tvValgtxt->setCurrentItem(keep);
    m_selecting = false;
    onCurrentChanged(keep, nullptr);
    return true;
}

// --- the sketches page --------------------------------------------------------------------------------

namespace {
// The settings group for the sketch file dialog's folder and filter.
const QString kSkitseSetup = QStringLiteral("TpSkitse");
// The file dialog's filters: their numbers are what "filterindex" keeps (1 GIF, 2 JPEG, 3 PNG). The names
// are texts of the session's language; the patterns are the same in every language.
struct SkitseFilter {
    const char* key;
    const char* name;
    const char* patterns;
};
// Numbers 1 to 3 in this order are the values kept under "filterindex".
const SkitseFilter kSkitseFilters[] = {{"string.filterGif", "GIF Files", " (*.gif)"},
                                       {"string.filterJpeg", "JPEG Image File", " (*.jpg *.jpeg)"},
                                       {"string.filterPng", "PNG Image File", " (*.png)"}};
int filterOfFile(const QString& path)
{
    // By the lowercase suffix: "Plan.JPG" gives 2. Any other suffix gives 0, and then no filter is
    // stored.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"gif") return 1;
    if (ext == u"jpg" || ext == u"jpeg") return 2;
    if (ext == u"png") return 3;
    return 0;
}
} // namespace

QString TframeSkitser::text(const QString& key, const QString& def) const
{
    return tpText("frSkitse", key, def);
}

TframeSkitser::TframeSkitser(TdtmTrialPlan& dtm, QWidget* parent) : TTpPageFrame(parent), m_dtm(dtm)
{
    setObjectName(QStringLiteral("frSkitse"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grSkitse = new TDBGrid(this);
    grSkitse->setObjectName(QStringLiteral("grSkitse"));
    // A read-only list of the number and the file name.
    grSkitse->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grSkitse->setSelectionBehavior(QAbstractItemView::SelectRows);
    grSkitse->setSelectionMode(QAbstractItemView::SingleSelection);
    grSkitse->setContextMenuPolicy(Qt::CustomContextMenu);
    grSkitse->verticalHeader()->hide();
    m_model = new dataset::ClientDataSetModel(dtm.cdSkitse(), this);
    grSkitse->setSourceModel(m_model);
    grSkitse->setColumns(
        {{QStringLiteral("skitsenr"), text(QStringLiteral("grSkitse.skitsenr"), QStringLiteral("Skitse nr")), {}, true},
         {QStringLiteral("filnavn"), text(QStringLiteral("grSkitse.filnavn"), QStringLiteral("Filnavn")), {}, true}});
    grSkitse->horizontalHeader()->setStretchLastSection(true);
    linkGridToDataSet(grSkitse, dtm.cdSkitse());
    // The list only: a sketch's picture is shown by the report server ("Vis skitse"), never read here.
    layout->addWidget(grSkitse);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popSkitse"));
    for (const char* a : std::initializer_list<const char*>{"acAdd", "acDelete", nullptr, "acViewSkitse"}) {
        if (!a)
            m_popup->addSeparator();
        else if (QAction* x = tpAction(a))
            m_popup->addAction(x);
    }
    connect(grSkitse, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_popup->popup(grSkitse->viewport()->mapToGlobal(p)); });
    // A double click shows the sketch, as "Vis skitse" does.
    connect(grSkitse, &QAbstractItemView::doubleClicked, this, [this] { runGuarded([this] { viewSkitse(); }); });
}

void TframeSkitser::initFrame(bool forceRefresh)
{
    ClientDataSet* ds = m_dtm.cdSkitse();
    const int plan = m_dtm.planid_id();
    // The sketches are read again when forced, when the plan changed, or when they are closed.
    if (forceRefresh || plan != lastplanid_id || !ds->active()) {
        lastplanid_id = plan;
        ds->close();
        if (m_dtm.hasCurrentPlan()) ds->open();
        // The ids are hidden, so the model's columns are the number and the file name only.
        for (const char* f : {"id", "planid_id"})
            if (dataset::Field* fld = ds->findField(QLatin1String(f))) fld->setVisible(false);
        m_model->refreshColumns(); // the number and the file name only
    }
    if (!m_translated) {
        m_translated = true;
        grSkitse->setColumnTitle(0, text(QStringLiteral("grSkitse.skitsenr"), QStringLiteral("Skitse nr")));
        grSkitse->setColumnTitle(1, text(QStringLiteral("grSkitse.filnavn"), QStringLiteral("Filnavn")));
    }
    grSkitse->resizeColumnToContents(0);
    setActionEnabledDisabled();
    if (frmTpMain) frmTpMain->SetEditMenu(m_popup);
}

bool TframeSkitser::validateFrame()
{
    try {
        // Any refusal or failure is shown by the exception processor and answers false.
        return dtmCommon->updateDataset(m_dtm.cdSkitse());
    } catch (...) {
        // A refusal in its words, a lost connection kept and restarted: the one door knows each.
        processCurrentException();
        return false;
    }
}

void TframeSkitser::setActionEnabledDisabled()
{
    ClientDataSet* ds = m_dtm.cdSkitse();
    // Delete and view need a row; add needs a current plan.
    const bool rows = ds->active() && !ds->isEmpty();
    setTpAction("acAdd", m_dtm.hasCurrentPlan(),
                text(QStringLiteral("string.addSkitse"), QStringLiteral("Tilføj skitse")));
    setTpAction("acDelete", rows, text(QStringLiteral("string.deleteSkitse"), QStringLiteral("Slet skitse")));
    setTpAction("acViewSkitse", rows, text(QStringLiteral("string.viewSkitse"), QStringLiteral("Vis skitse")));
    for (const char* a : {"acCopy", "acCut", "acPaste", "acPasteButtom", "acSelectAll", "acFilter", "acRemFilter",
                          "acAcceptPlan", "acForlaengPlan"})
        setTpAction(a, false);
    // The lock leaves "Vis skitse" alone: sketches of a read-only plan can be looked at.
    if (m_dtm.readOnlyState() && frmTpMain) frmTpMain->tvkNrLockActions();
}

bool TframeSkitser::runCommand(const QString& a)
{
    if (a == u"acAdd")
        addSkitse();
    else if (a == u"acDelete")
        deleteSkitse();
    else if (a == u"acViewSkitse")
        viewSkitse();
    else
        return false;
    // The actions follow the rows each command changed.
    setActionEnabledDisabled();
    return true;
}

void TframeSkitser::addSkitse()
{
    if (!m_dtm.hasCurrentPlan() || m_dtm.readOnlyState()) return;
    SettingsStore& s = SettingsStore::user();
    const QString folder = s.readString(kSkitseSetup, QStringLiteral("folder"));
    // A stored value outside 1 to 3 is clamped: 7 gives 3.
    const int index = qBound(1, s.readInteger(kSkitseSetup, QStringLiteral("filterindex"), 1), 3);
    // The last used filter first, then the others; each keeps its number.
    QStringList filters;
    const QString all = text(QStringLiteral("string.pictureFiles"), QStringLiteral("Billeder")) +
                        QStringLiteral(" (*.gif *.jpg *.jpeg *.png)");
    auto filter = [this](int number) {
        const SkitseFilter& f = kSkitseFilters[number - 1];
        return text(QLatin1String(f.key), QLatin1String(f.name)) + QLatin1String(f.patterns);
    };
    // Example: a stored 3 gives the filters PNG, GIF, JPEG, then all pictures.
    filters.append(filter(index));
    for (int i = 1; i <= 3; ++i)
        if (i != index) filters.append(filter(i));
    filters.append(all);
    const QString path = Services::fileDialog().openFileName(
        text(QStringLiteral("string.openCaption"), QStringLiteral("Vælg en skitse")),
        folder.isEmpty() ? QDir::homePath() : folder, filters.join(QStringLiteral(";;")));
    if (path.isEmpty()) return; // cancelled: nothing changes, the settings neither
    // A refused file leaves the folder and filter settings as they were.
    if (!addSkitseFile(path)) return;
    s.writeString(kSkitseSetup, QStringLiteral("folder"), QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    if (const int f = filterOfFile(path)) s.writeInteger(kSkitseSetup, QStringLiteral("filterindex"), f);
    s.sync();
}

bool TframeSkitser::addSkitseFile(const QString& path)
{
    // Lets the window repaint after the file dialog, without handling clicks or keys, before the
    // file is read.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Each refusal found while reading the file gets its own warning. An unreadable file shows its
    // full path and the reader's error; the others show the file name only.
    const TpSketchFile file = readSketchFile(path);
    const QString shown = QFileInfo(path).fileName();
    switch (file.refusal) {
    case TpSketchFile::Refusal::None:
        break;
    case TpSketchFile::Refusal::Unreadable:
        Services::prompt().warn(text(QStringLiteral("string.fileUnreadable"), QStringLiteral("Filen \"%1\" kan ikke "
                                                                                             "læses: %2"))
                                    .arg(QDir::toNativeSeparators(path), file.error));
        return false;
    case TpSketchFile::Refusal::TooBig:
        Services::prompt().warn(text(QStringLiteral("string.fileTooBig"),
                                     QStringLiteral("Filen \"%1\" er større end 20 MB og kan ikke gemmes som skitse."))
                                    .arg(shown));
        return false;
    case TpSketchFile::Refusal::NameTooLong:
        Services::prompt().warn(
            text(QStringLiteral("string.fileNameTooLong"),
                 QStringLiteral("Filnavnet \"%1\" er for langt; en skitses filnavn må højst have 50 tegn."))
                .arg(shown));
        return false;
    case TpSketchFile::Refusal::NameNotPlain:
        Services::prompt().warn(text(QStringLiteral("string.fileNameNotPlain"),
                                     QStringLiteral("Filnavnet \"%1\" indeholder et tegn, som en skitses filnavn ikke "
                                                    "må have (/, \\, : eller et styretegn)."))
                                    .arg(shown));
        return false;
    case TpSketchFile::Refusal::NotPicture:
        Services::prompt().warn(text(QStringLiteral("string.notPicture"),
                                     QStringLiteral("Filen \"%1\" er ikke et billede (GIF, JPEG eller PNG) og kan ikke "
                                                    "gemmes som skitse."))
                                    .arg(shown));
        return false;
    }
    // A file that begins like a picture but does not read as one is no picture either.
    {
        // The whole file is decoded from its bytes; a null image means it is no picture.
        QBuffer buffer;
        buffer.setData(file.bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (reader.read().isNull()) {
            Services::prompt().warn(text(QStringLiteral("string.notPicture"),
                                         QStringLiteral("Filen \"%1\" er ikke et billede (GIF, JPEG eller PNG) og kan "
                                                        "ikke gemmes som skitse."))
                                        .arg(shown));
            return false;
        }
    }
    Hourglass h;
    // Stores the sketch; a positive id means it was saved.
    const int id = storeSketch(m_dtm, file);
    setActionEnabledDisabled();
    return id > 0;
}

void TframeSkitser::deleteSkitse()
{
    ClientDataSet* ds = m_dtm.cdSkitse();
    if (!ds->active() || ds->isEmpty() || m_dtm.readOnlyState()) return;
    if (!Services::prompt().confirm(
            text(QStringLiteral("string.askDeleteSkitse"), QStringLiteral("Vil du slette skitsen")) +
            QStringLiteral(" \"%1\"?").arg(ds->fieldByName(QStringLiteral("filnavn")).asString())))
        return;
    ds->deleteRecord();
    // A refused delete drops the pending deletion from the change log and reads the stored list
    // again.
    if (!dtmCommon->updateDataset(ds)) {
        // Refused: the list shows what is stored, so a sketch another person deleted stays gone.
        ds->cancelUpdates();
        ds->refresh();
    }
}

void TframeSkitser::viewSkitse()
{
    ClientDataSet* ds = m_dtm.cdSkitse();
    if (!ds->active() || ds->isEmpty()) return;
    // The sketch is shown by the report service, by its id, only when the global instance exists.
    if (HasGlobalInstance())
        Global().ReportsFacadeSingleton()->PrintSkitse(ds->fieldByName(QStringLiteral("id")).asString());
}

} // namespace fennaro

#include "moc_TpTextPages.cpp"
