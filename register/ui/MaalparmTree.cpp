// The measurement page's tree of times and parameters: building it, the selection and what
// follows it (the header, the grid, the commands' state).

#include "MaalparmFrame.h"

#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "LookupHandler.h"
#include "MaalparmFrameParts.h"
#include "MainWindow.h"
#include "NodeDataHandler.h"
#include "NotatDialog.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "Utils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace fennaro {

using namespace mpframe;

// The nine status pictures of a parameter node: a badge coloured by the server's status level
// with its number, and a tick when the values are approved.
QIcon maalparmStatusIcon(int index)
{
    // Each of the nine icons is painted once and then returned from this cache on every later
    // call.
    static QHash<int, QIcon> cache;
    // Indexes outside 0..8 are pinned to the ends: -3 gives the plain status-0 badge, 12 the
    // approved status-4 badge.
    index = std::clamp(index, 0, 8);
    if (const auto it = cache.constFind(index); it != cache.constEnd()) return *it;
    static const QColor colours[5] = {QColor(0xa0, 0xa0, 0xa0), QColor(0x2f, 0x6f, 0xc0), QColor(0xe0, 0x8a, 0x00),
                                      QColor(0x6a, 0x3d, 0x9a), QColor(0x1f, 0x8a, 0x3a)};
    // Indexes 5..8 are status 1..4 with a tick, so 6 is an approved status 2. Index 4 is an
    // unapproved status 4, which means an approved status 0 has no index.
    const bool approved = index > 4;
    const int status = approved ? index - 4 : index;
    QIcon icon;
    // The icon gets a 16 and a 32 pixel picture to choose from, and s scales coordinates laid out
    // on a 16 pixel grid.
    for (const int size : {16, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size / 16.0;
        p.setPen(QPen(colours[status].darker(130), s));
        // Status 0 is an outlined white disc with no number. Every other status is filled with its
        // colour.
        p.setBrush(status == 0 ? QColor(Qt::white) : colours[status]);
        p.drawEllipse(QRectF(1.5 * s, 1.5 * s, 13 * s, 13 * s));
        // The tick replaces the number, so an approved badge never shows its status digit.
        if (approved) {
            p.setPen(QPen(QColor(Qt::white), 2.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF{QPointF(4.5 * s, 8.5 * s), QPointF(7 * s, 11 * s), QPointF(11.5 * s, 5 * s)});
        } else if (status > 0) {
            QFont f = p.font();
            f.setPixelSize(int(10 * s));
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString::number(status));
        }
        // The painter is ended before the pixmap is copied into the icon, so the picture is
        // complete.
        p.end();
        icon.addPixmap(pm);
    }
    cache.insert(index, icon);
    return icon;
}

// --- building the tree -------------------------------------------------------------------------------

void TframeMaalparm::buildMpTree()
{
    // Tree items are about to be deleted, so a remembered copy source is dropped too.
    m_copyMpId = 0;
    // While m_building is set, onTreeSelection ignores the signals that clear() and setCurrentItem
    // raise here. The scope guard resets it even if a helper throws.
    m_building = true;
    const auto done = qScopeGuard([this] { m_building = false; });
    // m_mps and the remembered selection hold item pointers, so they are emptied together with the
    // tree. Otherwise a refused change in onTreeSelection could reselect deleted items.
    tvMaalparm->clear();
    m_mps.clear();
    m_lastSelection.clear();
    m_lastSelected = nullptr;
    // Each top-level entry is a measurement time and its children are its parameters.
    const auto items = maalparm::buildMpTree(*m_dtm->cdMaaltid(), *m_dtm->cdMaalparm(), texts());
    for (const maalparm::TMpTreeItem& t : items) {
        // Time nodes get no icon. Only parameter nodes carry a status badge.
        auto* root = new QTreeWidgetItem(tvMaalparm, {t.text});
        // Each item gets its own TMp. Later code looks it up by item pointer through nodeMp and
        // m_mps.
        m_mps.insert(root, std::make_shared<TMp>(t.mp));
        for (const maalparm::TMpTreeItem& c : t.children) {
            auto* ch = new QTreeWidgetItem(root, {c.text});
            // The same status icons as after a selection (status, plus 4 when approved).
            ch->setIcon(0, maalparmStatusIcon(c.image));
            m_mps.insert(ch, std::make_shared<TMp>(c.mp));
        }
    }
    chShowAllMaalparm->setEnabled(tvMaalparm->topLevelItemCount() > 0);
    if (tvMaalparm->topLevelItemCount() > 0) {
        // With the box unchecked, the times stay collapsed. Either way the first time becomes
        // current.
        if (chShowAllMaalparm->isChecked()) tvMaalparm->expandAll();
        tvMaalparm->setCurrentItem(tvMaalparm->topLevelItem(0));
    }
}

void TframeMaalparm::fillNode(QTreeWidgetItem* item)
{
    // An item without a TMp is left as it is.
    auto it = m_mps.find(item);
    if (it == m_mps.end()) return;
    TMp& mp = **it;
    // A negative Maalparm_ID marks a measurement time node. Positive IDs are parameters.
    if (mp.Maalparm_ID < 0) {
        // Locating moves cdMaaltid's cursor to the time's row. If it is not found, the node keeps
        // its old text.
        if (!locateTime(mp.Maaltid_ID)) return;
        maalparm::fillMaaltid(mp, *m_dtm->cdMaaltid());
        item->setText(0, maalparm::maaltidNodeText(*m_dtm->cdMaaltid(), texts()));
    } else {
        ClientDataSet* d = m_dtm->cdMaalparm();
        // The locate is skipped when the cursor already sits on the parameter. Either way,
        // fillNode leaves cdMaalparm positioned on it.
        if (d->fieldByName(QStringLiteral("id")).asInteger() != mp.Maalparm_ID && !locateParm(mp.Maalparm_ID)) return;
        maalparm::fillMaalparm(mp, *d);
        item->setText(0, maalparm::maalparmNodeText(*d, texts()));
        // Status plus 4 when approved, the index scheme maalparmStatusIcon expects.
        item->setIcon(0, maalparmStatusIcon(mp.MP_Status + (mp.MpOK ? 4 : 0)));
    }
}

bool TframeMaalparm::locateParm(int id)
{
    ClientDataSet* d = m_dtm->cdMaalparm();
    // A closed dataset gives false without trying to locate. On success, the cursor stays on the
    // found row.
    return d->active() && d->locate(QStringLiteral("id"), id);
}

bool TframeMaalparm::locateTime(int id)
{
    ClientDataSet* d = m_dtm->cdMaaltid();
    return d->active() && d->locate(QStringLiteral("id"), id);
}

void TframeMaalparm::selectItems(const QList<QTreeWidgetItem*>& items)
{
    {
        // Blocking the tree keeps onTreeSelection from running once per item. It runs once at the
        // end instead.
        const QSignalBlocker b(tvMaalparm);
        tvMaalparm->clearSelection();
        for (QTreeWidgetItem* it : items)
            it->setSelected(true);
        // NoUpdate moves the focus to the last item without altering the selection just made.
        if (!items.isEmpty()) tvMaalparm->setCurrentItem(items.last(), 0, QItemSelectionModel::NoUpdate);
    }
    onTreeSelection();
}

void TframeMaalparm::keepOnlyFocused()
{
    // With no current item, the selection ends up empty. The signals are blocked, so
    // onTreeSelection is not re-entered.
    QTreeWidgetItem* c = tvMaalparm->currentItem();
    const QSignalBlocker b(tvMaalparm);
    tvMaalparm->clearSelection();
    if (c) c->setSelected(true);
}

// --- selection ---------------------------------------------------------------------------------------

void TframeMaalparm::onTreeSelection()
{
    // Signals raised while the tree is rebuilt, a node removed, or selectionChange is running are
    // ignored.
    if (m_building || m_inOnChange) return;
    // Only siblings may be selected together.
    QList<QTreeWidgetItem*> sel = selectedNodes();
    if (sel.size() > 1) {
        // The selection is cut to the focused node when any selected node has another parent, or
        // when the focused node is a time. For example, two parameters of one time stay selected,
        // but a time with anything else does not.
        QTreeWidgetItem* parent = tvMaalparm->currentItem() ? tvMaalparm->currentItem()->parent() : nullptr;
        for (QTreeWidgetItem* it : sel)
            if (it->parent() != parent || !parent) {
                keepOnlyFocused();
                break;
            }
    }
    // On refusal, the previous selection and focus are put back without signals, so
    // selectionChange does not run.
    if (!selectionChanging()) {
        // The old selection stays: its values could not be saved.
        const QSignalBlocker b(tvMaalparm);
        tvMaalparm->clearSelection();
        for (QTreeWidgetItem* it : std::as_const(m_lastSelection))
            it->setSelected(true);
        if (m_lastSelected) tvMaalparm->setCurrentItem(m_lastSelected, 0, QItemSelectionModel::NoUpdate);
        // std::exchange reads and clears the flag in one step, so the stored header is re-shown at
        // most once per setting of the flag.
        if (std::exchange(m_headerAfterRefusal, false)) showStoredHeader();
        return;
    }
    selectionChange();
}

bool TframeMaalparm::selectionChanging()
{
    // A value still in a grid's editor goes into its row first. One the value rules refused stays in
    // its editor, for the person to correct or Escape, and so does the selection: the person has been
    // told why already.
    for (TDBGrid* vg : {grParcmaal, grLedmaal, grForsmaal})
        if (vg && !vg->commitOpenEditor()) return false;
    // Only when the previous node was a parameter does its level's grid get posted.
    // EAbortWithUserMessage means the person has already been told why. Other exceptions pass to
    // the caller.
    if (const TMp* mp = nodeMp(m_lastSelected); mp && mp->Maalparm_ID > 0)
        if (ClientDataSet* g = m_dtm->gridOfLevel(mp->Niveau); g && g->active()) {
            try {
                g->checkBrowseMode();
            } catch (const EAbortWithUserMessage&) {
                return false;
            }
        }
    // Without a registry, there is no page data to validate.
    if (!m_reg) return true;
    WaitCursor wait;
    return validatePageData();
}

void TframeMaalparm::clearRegistry()
{
    if (!m_reg) return;
    // CleanUp then Init leaves an empty registry. The models refresh their columns because the
    // value columns they showed are gone.
    m_reg->CleanUp();
    m_reg->Init();
    for (auto& m : m_models)
        m->refreshColumns();
}

void TframeMaalparm::produceEditDataSet(QTreeWidgetItem* item, ClientDataSet* grid)
{
    auto mp = m_mps.value(item);
    // m_kopiNr rises on every call, so each source gets a new name, e.g. a template named X gives
    // XKopi0, then XKopi1.
    const QString name =
        m_dtm->templateOfLevel(mp->Niveau)->objectName() + QStringLiteral("Kopi") + QString::number(m_kopiNr++);
    auto src = m_dtm->makeValueSource(mp->Niveau, name);
    // The value is the parameter's: a dialog about it names it as the grid's column does.
    if (Field* value = src->findField(QStringLiteral("VAERDI"))) value->setDisplayLabel(item->text(0));
    // The column name comes from the node text. Underscores are appended until no field has it, so
    // two parameters both named Hoejde give Hoejde and Hoejde_.
    QString fname = TUtils::ToComponentName(item->text(0));
    while (grid->findField(fname))
        fname += u'_';
    // The grid is closed at this point (selectionChange closes it and calls createDataSet after
    // all columns are added), so the field can be added.
    Field& f = grid->addField(fname, dataset::FieldType::Float);
    f.setDisplayLabel(item->text(0));
    f.setDisplayWidth(10);
    m_dtm->attachValueTextHandlers(f);
    // Editing the value in the grid writes it back through the data module.
    f.onChange = [this](Field& fld) { m_dtm->writeBackGridValue(fld); };
    // The registry receives the value source by move and keeps the node, its TMp and a pointer to
    // the new grid field.
    m_reg->AddItemForTreeNode(item, mp.get(), std::move(src), &f, -1);
}

namespace {
// Fits a grid's value columns again whenever its view changes width (the first time it is laid out too).
class ValueColumnRefit final : public QObject {
public:
    // Parented to the viewport, the filter is destroyed with it.
    ValueColumnRefit(QWidget* viewport, std::function<void()> refit) : QObject(viewport), m_refit(std::move(refit))
    {
        viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Resize) {
            const auto* r = static_cast<QResizeEvent*>(e);
            // Only width changes refit. A height change, such as rows arriving, does not.
            if (r->size().width() != r->oldSize().width()) m_refit();
        }
        // The base filter is called, so the resize still reaches the viewport.
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_refit;
};
} // namespace

void TframeMaalparm::fitValueColumns(TDBGrid* vg)
{
    // At most one refit filter is created per viewport, found among its direct children. It refits
    // only while vg is the grid actualGrid returns, so a hidden grid's resize does nothing.
    if (!vg->viewport()->findChild<ValueColumnRefit*>(QString(), Qt::FindDirectChildrenOnly))
        new ValueColumnRefit(vg->viewport(), [this, vg] {
            if (vg == actualGrid()) fitValueColumns(vg);
        });
    QSet<int> values;
    // Value columns are the registry's value fields mapped to model columns. With no registry, or
    // a source model that is not a ClientDataSetModel, every column is sized by its title alone.
    if (auto* shown = qobject_cast<dataset::ClientDataSetModel*>(vg->sourceModel()); shown && m_reg)
        for (int i = 0; i < m_reg->Count(); ++i)
            if (const dataset::Field* f = m_reg->Items(i).ValueField) values.insert(shown->columnOf(f->fieldName()));
    // No column is made narrower than the header's default section size.
    const int least = vg->horizontalHeader()->defaultSectionSize();
    // Measured in bold, as the current column's title is shown, with the header's margins.
    QHeaderView* header = vg->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // Three header margins plus 16 pixels are added to the widest title line.
    const int extra = 3 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 16;
    auto titleWidth = [vg, fm, extra](int c) {
        int need = 0;
        // A title with line breaks is as wide as its longest line.
        for (const QString& line : vg->model()->headerData(c, Qt::Horizontal).toString().split(u'\n'))
            need = std::max(need, fm.horizontalAdvance(line) + extra);
        return need;
    };
    // Every non-value column is sized to its title. Hidden columns are sized too, but their widths
    // are not counted as taken room.
    int others = 0;
    for (int c = 0; c < vg->model()->columnCount(); ++c) {
        if (values.contains(c)) continue;
        vg->setColumnWidth(c, std::max(least, titleWidth(c)));
        if (!vg->isColumnHidden(c)) others += vg->columnWidth(c);
    }
    if (values.isEmpty()) return;
    // The room left once the rows have come and may want a scroll bar.
    const int room =
        (vg->viewport()->width() - others - vg->verticalScrollBar()->sizeHint().width()) / int(values.size());
    for (const int c : std::as_const(values))
        vg->setColumnWidth(c, std::max(least, std::min(titleWidth(c), room)));
}

bool TframeMaalparm::dropGoneParameter()
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    ClientDataSet* p = m_dtm->cdMaalparm();
    // Only a selected parameter in an open dataset with no unsaved changes is checked, so the
    // refresh cannot discard pending edits.
    if (!mp || mp->Maalparm_ID <= 0 || !p->active() || p->changeCount() != 0) return false;
    // After the refresh, a successful locate leaves the cursor on the parameter. selectionChange
    // relies on this.
    p->refresh();
    if (locateParm(mp->Maalparm_ID)) return false;
    // Its node would show another parameter's header over no rows, and take what is typed there.
    QString told = msg(QStringLiteral("string.mpSlettetAfAnden"),
                       QStringLiteral("Måleparameteren %s findes ikke længere: en anden bruger har slettet den."));
    // The node's text stands in place of %s.
    told.replace(QStringLiteral("%s"), node->text(0));
    // The registry refers to the node and its TMp, so it is emptied before the node is deleted.
    clearRegistry();
    QTreeWidgetItem* next = removeNode(node);
    Services::prompt().inform(told);
    // With no node left, selectionChange is called directly to show the empty state. The true
    // return then ends the calling selectionChange.
    if (next)
        tvMaalparm->setCurrentItem(next);
    else
        selectionChange();
    return true;
}

QTreeWidgetItem* TframeMaalparm::removeNode(QTreeWidgetItem* node)
{
    // The item above, usually the previous sibling or the parent time, is preferred, then the one
    // below. The result is null when the node was the only one.
    QTreeWidgetItem* next = tvMaalparm->itemAbove(node);
    if (!next) next = tvMaalparm->itemBelow(node);
    // Every stored pointer to the node is forgotten before it is deleted, so none dangle.
    m_mps.remove(node);
    m_lastSelection.removeAll(node);
    if (m_lastSelected == node) m_lastSelected = nullptr;
    // m_building makes onTreeSelection ignore the selection signals that deleting the node raises.
    m_building = true;
    delete node;
    m_building = false;
    return next;
}

void TframeMaalparm::selectionChange()
{
    // Guards against re-entry while this method is still running.
    if (m_inOnChange) return;
    // A removed node has already led to its own state update, so nothing more is done here.
    if (dropGoneParameter()) return;
    m_inOnChange = true;
    const bool oldDisable = DisableEvents;
    DisableEvents = true;
    // The guard restores both flags even when the level check below throws.
    const auto done = qScopeGuard([&] {
        m_inOnChange = false;
        DisableEvents = oldDisable;
    });
    clearRegistry();
    QTimer* startTimer = nullptr; // started last: moving cdMaalparm stops a pending fill
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    // A blank level means a time node or no node.
    m_valgtNiveau = mp && mp->Maalparm_ID > 0 ? mp->Niveau : QChar(u' ');
    // This runs only when the focused parameter's row can be located, because its stored flags are
    // read from there. The helper decides whether the others may stay selected. If not, the
    // selection is cut to the focused node before it is recorded.
    if (selectedNodes().size() > 1 && mp && locateParm(mp->Maalparm_ID)) {
        ClientDataSet* d = m_dtm->cdMaalparm();
        maalparm::TShownParm shown;
        shown.mpStatus = mp->MP_Status;
        shown.maalFlad = d->fieldByName(QStringLiteral("MAALFLAD")).value();
        shown.udfoert = fstr(d, "UDFOERT") != u"Nej";
        shown.mpOk = fstr(d, "MP_OK") == u"Ja";
        shown.indsendtDato = d->fieldByName(QStringLiteral("IndsendtDato")).value();
        QList<const TMp*> sel;
        for (QTreeWidgetItem* it : selectedNodes())
            sel << nodeMp(it);
        if (!maalparm::multiSelectionKeeps(sel, m_valgtNiveau, shown, false)) keepOnlyFocused();
    }
    if (mp && mp->Maalparm_ID > 0 && m_reg) {
        ClientDataSet* g = m_dtm->gridOfLevel(mp->Niveau);
        if (!g) throw EAssertionFailed("A parameter of an unknown level");
        // The grid is closed, given one Float column per selected parameter, and created again.
        // The order of the columns is the order of these calls.
        m_dtm->GridDataSet = g;
        g->close();
        const QList<QTreeWidgetItem*> sel = selectedNodes();
        // The focused node's column first, then the others in tree order.
        QList<QTreeWidgetItem*> order{node};
        for (QTreeWidgetItem* it : sel)
            if (it != node && nodeMp(it) && nodeMp(it)->Maalparm_ID > 0) order << it;
        for (QTreeWidgetItem* it : std::as_const(order))
            produceEditDataSet(it, g);
        g->createDataSet();
    }
    // Both datasets are closed here. flushGridLoad reopens one when its load is forced.
    for (ClientDataSet* d : {m_dtm->cdLedfraParcmaal(), m_dtm->cdLedfraLedmaal()})
        d->close();
    // This is the selection onTreeSelection restores when a later change is refused.
    m_lastSelected = node;
    m_lastSelection = selectedNodes();
    if (node && mp) {
        if (mp->Maalparm_ID < 0) {
            // A time node's text is refreshed from a re-read cdMaaltid. The parameter panels are
            // hidden and the add hint is shown.
            if (m_dtm->cdMaaltid()->active()) {
                m_dtm->cdMaaltid()->refresh();
                fillNode(node);
            }
            pnMaalparm->setVisible(false);
            pnMaalinger->setVisible(false);
            lbMaalparmAddMessage->setVisible(true);
        } else {
            lbMaalparmAddMessage->setVisible(false);
            // The rows were read again above (dropGoneParameter).
            if (locateParm(mp->Maalparm_ID)) {
                m_dtm->PointAllMallparmDetailDataSets();
                fillNode(node);
            }
            showParmHeader();
            // The header panel needs a status above zero. The values panel also needs the
            // parameter to be performed.
            pnMaalparm->setVisible(mp->MP_Status > 0);
            const bool values = mp->MP_Status > 0 && mp->Udfoert;
            pnMaalinger->setVisible(values);
            for (auto& m : m_models)
                m->refreshColumns();
            // Columns as wide as their titles (a value column's is the parameter's name), but a value column
            // no wider than the view has room for beside the others: a value drawn beyond its edge looks empty.
            if (TDBGrid* vg = actualGrid()) fitValueColumns(vg);
            if (values) {
                m_dtm->tmWaitParcmaal()->stop();
                m_dtm->tmWaitLedmaal()->stop();
                // Only the grid of the parameter's level (P, L or F) is shown.
                grParcmaal->setVisible(mp->Niveau == u'P');
                grLedmaal->setVisible(mp->Niveau == u'L');
                grForsmaal->setVisible(mp->Niveau == u'F');
                // Level F loads at once, with DisableEvents set back to its earlier value first so
                // the load's events run. P and L loads wait for their timer.
                if (mp->Niveau == u'F') {
                    DisableEvents = oldDisable;
                    m_dtm->LoadRealDataIntoGridDataSet();
                } else {
                    startTimer = mp->Niveau == u'L' ? m_dtm->tmWaitLedmaal() : m_dtm->tmWaitParcmaal();
                }
            } else {
                // The hint text is updated but the label stays hidden.
                lbMaalparmAddMessage->setText(msg(QStringLiteral("string.dblClickForRegistring"),
                                                  QStringLiteral("Dobbeltklik på måleparametren eller tryk enter, for "
                                                                 "at registrere  målinger.")));
                // The hint belongs to a measurement time: it stays hidden under a parameter.
                lbMaalparmAddMessage->setVisible(false);
            }
        }
        chShowAllMaalparm->setEnabled(tvMaalparm->topLevelItemCount() > 0);
    } else {
        pnMaalparm->setVisible(false);
        pnMaalinger->setVisible(false);
    }
    // Edit state, commands and the calculation type rule follow the new node. The timer starts
    // last.
    enableDisableEdit();
    enableMpActions();
    applyBeregnTypeRule();
    if (startTimer) startTimer->start();
}

void TframeMaalparm::flushGridLoad()
{
    const std::pair<QTimer*, ClientDataSet*> waits[] = {{m_dtm->tmWaitParcmaal(), m_dtm->cdLedfraParcmaal()},
                                                        {m_dtm->tmWaitLedmaal(), m_dtm->cdLedfraLedmaal()}};
    // A timer that is not running is skipped, so calling this with no load pending changes
    // nothing.
    for (const auto& [t, ledfra] : waits)
        if (t->isActive()) {
            // A pending load is carried out at once: the timer is stopped, its dataset opened if
            // closed, and the grid filled.
            t->stop();
            if (!ledfra->active()) ledfra->open();
            m_dtm->LoadRealDataIntoGridDataSet();
        }
}

// --- header and state --------------------------------------------------------------------------------

void TframeMaalparm::showParmHeader()
{
    ClientDataSet* d = m_dtm->cdMaalparm();
    // The boxes are set with their signals blocked, so their handlers do not write the shown
    // values back.
    const QSignalBlocker b1(chIkkeUdfoert), b2(chGodkendt);
    chIkkeUdfoert->setChecked(fstr(d, "UDFOERT") == u"Nej");
    chGodkendt->setChecked(fstr(d, "MP_OK") == u"Ja");
    const Field& dato = d->fieldByName(QStringLiteral("DATO"));
    edMpDate->setValue(dato.isNull() ? QDate() : dato.asDateTime().date());
    const int i = luMpStadium->findData(fstr(d, "STADIUM"));
    // A stage the list lacks shows the first entry.
    luMpStadium->setCurrentIndex(i < 0 ? 0 : i);
    const Field& fl = d->fieldByName(QStringLiteral("MAALFLAD"));
    // The area is shown in locale format. writeHeader writes it back only when the edit is marked
    // modified, so rounding in the display never changes the stored value.
    edMaalflad->setText(fl.isNull() ? QString() : QLocale().toString(fl.asFloat()));
    const Field& ind = d->fieldByName(QStringLiteral("IndsendtDato"));
    edIndDato->setValue(ind.isNull() ? QDate() : ind.asDateTime().date());
    {
        const QSignalBlocker b3(cbBeregnTypeId);
        const Field& bt = d->fieldByName(QStringLiteral("BeregnTypeId"));
        // An id the list does not hold gives findData -1, which leaves nothing selected.
        cbBeregnTypeId->setCurrentIndex(bt.isNull() ? -1 : cbBeregnTypeId->findData(bt.asInteger()));
    }
    // Debug labels are filled only when exactly four exist.
    if (m_debugLabels.size() == 4) {
        m_debugLabels[0]->setText(fstr(d, "id"));
        m_debugLabels[1]->setText(fstr(d, "MP_STATUS"));
        m_debugLabels[2]->setText(fstr(d, "UDFOERT"));
        m_debugLabels[3]->setText(fstr(d, "DATO"));
    }
    // The submission date and its label are visible only when IndsendtDatoOn is true.
    const bool indOn = d->fieldByName(QStringLiteral("IndsendtDatoOn")).asBoolean();
    edIndDato->setVisible(indOn);
    if (QWidget* l = findChild<QWidget*>(QStringLiteral("lblIndDato"))) l->setVisible(indOn);
}

void TframeMaalparm::writeHeader(QWidget* from)
{
    const TMp* mp = nodeMp(selectedNode());
    // Nothing is written for a time node, during selectionChange, or when editing is barred (no
    // message then).
    if (!mp || mp->Maalparm_ID <= 0 || m_inOnChange || !canEditMp(false)) return;
    ClientDataSet* d = m_dtm->cdMaalparm();
    // The cursor is moved onto the parameter's row, which edit() then changes.
    if (!locateParm(mp->Maalparm_ID)) return;
    // An invalid date is stored as a null value.
    auto dateValue = [](const QDate& dt) { return dt.isValid() ? QVariant(QDateTime(dt, QTime(0, 0))) : QVariant(); };
    auto storedDate = [d](const char* name) {
        const Field& f = d->fieldByName(QLatin1String(name));
        return f.isNull() ? QDate() : f.asDateTime().date();
    };
    try {
        // A control left as it was changes nothing: a stage the list does not offer (another
        // crop's scale) or an area shown rounded stays as stored.
        if (from == edMpDate && edMpDate->value() != storedDate("DATO")) {
            d->edit();
            d->fieldByName(QStringLiteral("DATO")).setValue(dateValue(edMpDate->value()));
        } else if (from == luMpStadium && luMpStadium->currentData().toString() != fstr(d, "STADIUM")) {
            d->edit();
            d->fieldByName(QStringLiteral("STADIUM")).setValue(luMpStadium->currentData().toString());
        } else if (from == edMaalflad && edMaalflad->isEnabled() && edMaalflad->isModified()) {
            d->edit();
            d->fieldByName(QStringLiteral("MAALFLAD")).setText(edMaalflad->text());
            // Clearing the modified flag stops a repeat call from writing the same text again.
            edMaalflad->setModified(false);
        } else if (from == edIndDato && edIndDato->value() != storedDate("IndsendtDato")) {
            d->edit();
            d->fieldByName(QStringLiteral("IndsendtDato")).setValue(dateValue(edIndDato->value()));
        }
    } catch (...) {
        // Any failure cancels the row's edit, including other unposted header changes. The header
        // is then shown as stored, before the exception is handled.
        d->cancel();
        showParmHeader();
        processCurrentException();
    }
}

void TframeMaalparm::enableDisableEdit()
{
    const TMp* mp = nodeMp(selectedNode());
    const bool parm = mp && mp->Maalparm_ID > 0;
    const bool approved = parm && mp->MpOK;
    // Editing needs a performed, unapproved parameter and a page that is not read-only.
    const bool edit = parm && mp->Udfoert && !approved && !readOnly();
    edMpDate->setEnabled(edit);
    luMpStadium->setEnabled(edit);
    // The area is editable only for a parameter whose StdFlad is above zero.
    edMaalflad->setEnabled(edit && mp->StdFlad > 0);
    edMaalflad->setStyleSheet(edMaalflad->isEnabled() ? QString()
                                                      : QStringLiteral("background-color: rgb(238, 237, 234)"));
    // An activated parameter measured on an area must keep one.
    if (dataset::Field* area = m_dtm->cdMaalparm()->findField(QStringLiteral("MAALFLAD")))
        area->setRequired(edMaalflad->isEnabled() && mp->MP_Status != 0);
    edIndDato->setEnabled(edit);
    // The approval box stays usable on an approved parameter, so approval can be removed. The
    // not-performed box does not.
    chIkkeUdfoert->setEnabled(parm && !readOnly() && !approved);
    chGodkendt->setEnabled(parm && !readOnly());
}

void TframeMaalparm::enableMpActions()
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    maalparm::TMpActionContext ctx;
    ctx.readOnly = readOnly();
    ctx.nationalUser = dtmCommon && dtmCommon->nationalUser();
    // The copy counts only while its parameter still exists.
    QTreeWidgetItem* copyItem = m_copyMpId > 0 ? itemOfParm(m_copyMpId) : nullptr;
    if (!copyItem) m_copyMpId = 0;
    ctx.copy = copyItem ? &m_copyMp : nullptr;
    ctx.nodeHasChildren = node && node->childCount() > 0;
    ctx.codesInTime = codesInTime(node);
    // The result maps command names to their enabled state.
    const auto a = maalparm::enableMpActions(mp, ctx);
    static const QStringList captioned{QStringLiteral("acAdd"), QStringLiteral("acDelete"), QStringLiteral("acCopy"),
                                       QStringLiteral("acPaste")};
    static const QHash<QString, QPair<QString, QString>> caps{
        {QStringLiteral("acAdd"), {QStringLiteral("string.editAdd"), QStringLiteral("Opret måleparameter")}},
        {QStringLiteral("acDelete"), {QStringLiteral("string.editDelete"), QStringLiteral("Slet måleparameter")}},
        {QStringLiteral("acCopy"), {QStringLiteral("string.editCopy"), QStringLiteral("Kopier måleparameter")}},
        {QStringLiteral("acPaste"),
         {QStringLiteral("string.editPaste"), QStringLiteral("Indsæt/tilføj måleparameter")}}};
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        // Only the four listed commands get a caption. Any other key yields an empty pair and
        // therefore an empty caption.
        const auto c = caps.value(it.key());
        host()->setPageCommand(it.key(), c.first.isEmpty() ? QString() : msg(c.first, c.second), it.value());
    }
    // The grid commands follow the shown parameter.
    const bool values = mp && mp->Maalparm_ID > 0 && mp->MP_Status > 0 && mp->Udfoert;
    // Calculation type 1 is used when no values are shown.
    int bt = 1;
    if (values && m_dtm->cdMaalparm()->active())
        bt = m_dtm->cdMaalparm()->lookup(QStringLiteral("id"), mp->Maalparm_ID, QStringLiteral("BeregnTypeId")).toInt();
    if (values) {
        const auto st = maalparm::enableDisableActionMaalinger(
            *mp, int(selectedNodes().size()), true, maalparm::canMarkOutlayer(int(selectedNodes().size()), *mp, bt),
            false);
        for (auto e = st.enabled.cbegin(); e != st.enabled.cend(); ++e)
            host()->setPageCommand(e.key(), QString(), e.value());
        explainMarkOutlier(*mp, bt);
    } else {
        // With no values shown, all five grid commands are disabled.
        for (const char* n : {"acCopyAllMaalinger", "acCopyAllMaalingerEqualLed", "acCopyAllMaalingerEqualGent",
                              "acPasteMaalingerFromClipboard", "acMarkOutlier"})
            host()->setPageCommand(QLatin1String(n), QString(), false);
        // No values shown: the command's own caption, not a reason of another parameter.
        if (QAction* a = host()->action(QStringLiteral("acMarkOutlier"))) {
            a->setToolTip(QString());
            a->setStatusTip(QString());
        }
    }
    // Copying to the clipboard is offered exactly when values are shown.
    host()->setPageCommand(QStringLiteral("acCopyClipboard"), QString(), values);
    // The host's actions are updated once, after every command has been set.
    host()->updateActions();
}

// Where marking an outlier is offered is the parameter's own rule; where it is not, the command's hint
// says why.
void TframeMaalparm::explainMarkOutlier(const TMp& mp, int beregnTypeId)
{
    QAction* a = host()->action(QStringLiteral("acMarkOutlier"));
    if (!a) return;
    QString why;
    // The block reason depends on how many nodes are selected, the parameter and its calculation
    // type. None leaves the hint empty.
    switch (maalparm::outlierBlock(int(selectedNodes().size()), mp, beregnTypeId)) {
    case maalparm::TOutlierBlock::NotPlotLevel:
        why = msg(QStringLiteral("string.outlierKunParcel"),
                  QStringLiteral("Outliers markeres kun på måleparametre på parcelniveau."));
        break;
    case maalparm::TOutlierBlock::NotOneSelected:
        why = msg(QStringLiteral("string.outlierEnParameter"),
                  QStringLiteral("Vælg én måleparameter for at markere en outlier."));
        break;
    case maalparm::TOutlierBlock::Approved:
        why = msg(QStringLiteral("string.outlierGodkendt"),
                  QStringLiteral("Måleparametren er godkendt. Fjern markeringen for godkendt for at markere en "
                                 "outlier."));
        break;
    case maalparm::TOutlierBlock::Mean:
        why = msg(QStringLiteral("string.outlierGennemsnit"),
                  QStringLiteral("Måleparametren beregnes som gennemsnit. Vælg en anden beregningstype for at "
                                 "markere en outlier."));
        break;
    case maalparm::TOutlierBlock::None:
        break;
    }
    a->setToolTip(why); // empty: the caption, as every command
    a->setStatusTip(why);
}

bool TframeMaalparm::canEditMp(bool withMessage)
{
    // Read-only pages and an empty selection refuse silently.
    if (readOnly() || !selectedNode()) return false;
    for (QTreeWidgetItem* it : selectedNodes())
        if (const TMp* mp = nodeMp(it); mp && mp->MpOK) {
            if (withMessage)
                Services::prompt().inform(
                    msg(QStringLiteral("string.kanIkkeRetteGodkendte"),
                        QStringLiteral("Du kan ikke rette i måleparametrens data, for denne er godkendt.\r\rFjern "
                                       "markering for godkendt, hvis du virkelig ønsker at rette i dataene")));
            return false;
        }
    return true;
}
} // namespace fennaro
