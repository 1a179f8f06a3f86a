// The measurement page's grids of values: building them, their popup, copying and pasting values,
// outliers and the keys in the grids.

#include "MaalparmFrame.h"

#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "LookupHandler.h"
#include "MaalCellDelegate.h"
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

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fennaro {

using namespace mpframe;

// --- building the grids ---------------------------------------------------------------------------

namespace {

// Wide enough for the title in bold (the current column's) and for the values, within a limit.
void fitGridColumns(QTableView* g)
{
    QHeaderView* h = g->horizontalHeader();
    QFont bold = h->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const int widest = g->fontMetrics().averageCharWidth() * 48;
    const QFontMetrics cell = g->fontMetrics();
    const QAbstractItemModel* m = g->model();
    const int rows = std::min(m->rowCount(), 500);
    for (int c = 0; c < h->count(); ++c) {
        if (g->isColumnHidden(c)) continue;
        int need = 0;
        for (const QString& line : m->headerData(c, Qt::Horizontal).toString().split(u'\n'))
            need = std::max(need, fm.horizontalAdvance(line) + 4 * margin + 8);
        for (int r = 0; r < rows; ++r)
            need = std::max(need, cell.horizontalAdvance(m->index(r, c).data().toString()) + 12);
        need = std::min(need, widest);
        if (g->columnWidth(c) < need) g->setColumnWidth(c, need);
    }
}

// The plot grid's fixed columns in their order (row, plot, replicate, plot without guards,
// treatment) before the value columns, whatever order the dataset holds its fields in.
void orderPlotColumns(QTableView* g, const dataset::ClientDataSetModel* m)
{
    QHeaderView* h = g->horizontalHeader();
    int to = 0;
    for (const char* name : {"Rk", "ParcnrRuteNr", "Gent", "UdenVaernNr", "Lednavn"}) {
        const int logical = m->columnOf(QLatin1String(name));
        if (logical < 0) continue;
        const int from = h->visualIndex(logical);
        if (from != to) h->moveSection(from, to);
        ++to;
    }
}

} // namespace

// The plot, treatment and trial grids on their panel, with their fixed columns and titles.
QWidget* TframeMaalparm::buildGrids(QWidget* parent)
{
    pnMaalinger = new QWidget(parent);
    pnMaalinger->setObjectName(QStringLiteral("pnMaalinger"));
    auto* gv = new QVBoxLayout(pnMaalinger);
    gv->setContentsMargins(0, 0, 0, 0);
    const char* gridNames[3] = {"grParcmaal", "grLedmaal", "grForsmaal"};
    ClientDataSet* grids[3] = {m_dtm->cdParcMaalGrid(), m_dtm->cdLedmaalGrid(), m_dtm->cdForsmaalGrid()};
    for (int i = 0; i < 3; ++i) {
        auto* g = new TDBGrid(pnMaalinger);
        g->setObjectName(QLatin1String(gridNames[i]));
        m_models[i] = new dataset::ClientDataSetModel(grids[i], this);
        g->setSourceModel(m_models[i]);
        // The dataset's cursor follows the row the person sees current: every command of the grid
        // (outlier mark, copy, the popup's captions) acts on that row, not on the last one typed in.
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [ds = grids[i]](const QModelIndex& cur) {
                    if (!cur.isValid() || !ds->active() || ds->state() != dataset::DataSetState::Browse ||
                        cur.row() >= ds->viewRowCount() || ds->recNo() == cur.row() + 1)
                        return;
                    runGuarded([&] { ds->setRecNo(cur.row() + 1); });
                });
        if (i != kGridF) {
            auto* del = new TMaalCellDelegate(m_models[i], g);
            del->valueMp = [this](const Field* f) -> const TMp* {
                const TNodeDataInfo* e = m_reg ? m_reg->ItemsByValueField(f) : nullptr;
                return e ? e->Mp : nullptr;
            };
            del->editLedfra = [this] { return EditLedfra; };
            del->outlierWord = [this] { return m_outlierWord; };
            del->afterEnter = [this, g] {
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                bool handled = false;
                gridKey(g, &enter, handled);
            };
            g->setItemDelegate(del);
        }
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        g->installEventFilter(this);
        g->setVisible(false);
        g->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 8);
        // Tab moves between the value cells of the treatment and trial grids, row after row; in the
        // plot grid it ends the row and moves the focus out (Enter moves between the cells there).
        g->setTabKeyNavigation(true);
        g->setTabWalk(i == kGridP ? TEditGridView::TabWalk::Out : TEditGridView::TabWalk::Cells);
        // A row not to be measured (excluded, or a plot of another type) opens no editor, however the
        // cell is reached (Tab from a typed value too): the key typed there is refused in words.
        if (i != kGridF)
            g->cellTakesEntry = [this, ds = grids[i]](const QModelIndex& cell) {
                if (!ds->active() || cell.row() < 0 || cell.row() >= ds->viewRowCount()) return true;
                const Field* excluded = ds->findField(QStringLiteral("Ledfra"));
                const Field* type = ds->findField(QStringLiteral("Parctype"));
                const QVariant ledfra = excluded ? ds->valueAt(cell.row(), excluded->index()) : QVariant();
                const bool measured = EditLedfra || ledfra.isNull() || ledfra.toString().isEmpty();
                return measured && (!type || ds->valueAt(cell.row(), type->index()).toString() == u"ALM");
            };
        // The columns come and go with the parameters shown: each is as wide as its title and values.
        connect(m_models[i], &QAbstractItemModel::modelReset, g, [g, i, m = m_models[i]] {
            if (i == kGridP) orderPlotColumns(g, m);
            fitGridColumns(g);
        });
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& p) { showGridPopup(g, p); });
        gv->addWidget(g, 1);
    }
    grParcmaal = static_cast<TDBGrid*>(pnMaalinger->findChild<TDBGrid*>(QStringLiteral("grParcmaal")));
    grLedmaal = static_cast<TDBGrid*>(pnMaalinger->findChild<TDBGrid*>(QStringLiteral("grLedmaal")));
    grForsmaal = static_cast<TDBGrid*>(pnMaalinger->findChild<TDBGrid*>(QStringLiteral("grForsmaal")));

    // Fixed columns of the grids and their titles.
    auto show = [](ClientDataSet* d, const QStringList& fields) {
        for (int i = 0; i < d->fieldCount(); ++i)
            d->field(i).setVisible(fields.contains(d->field(i).fieldName()));
    };
    show(grids[kGridP], {QStringLiteral("Rk"), QStringLiteral("ParcnrRuteNr"), QStringLiteral("Gent"),
                         QStringLiteral("UdenVaernNr"), QStringLiteral("Lednavn")});
    grids[kGridP]->fieldByName(QStringLiteral("ParcnrRuteNr")).setDisplayLabel(QStringLiteral("Parcel"));
    grids[kGridP]->fieldByName(QStringLiteral("Gent")).setDisplayLabel(QStringLiteral("Gent"));
    grids[kGridP]->fieldByName(QStringLiteral("Lednavn")).setDisplayLabel(QStringLiteral("Led"));
    show(grids[kGridL], {QStringLiteral("Lednavn")});
    grids[kGridL]->fieldByName(QStringLiteral("Lednavn")).setDisplayLabel(QStringLiteral("Led"));
    show(grids[kGridF], {});
    for (auto& m : m_models)
        m->refreshColumns();
    return pnMaalinger;
}

// The grid's popup: the commands on measurements, enabled by the selected parameter.
void TframeMaalparm::showGridPopup(TDBGrid* g, const QPoint& p)
{
    QMenu* m = host()->popupMenu(QStringLiteral("popMaalinger"));
    if (!m) return;
    if (const QTreeWidgetItem* it = selectedNode(); it && nodeMp(const_cast<QTreeWidgetItem*>(it))) {
        const TMp& mp = *nodeMp(const_cast<QTreeWidgetItem*>(it));
        ClientDataSet* gd = m_dtm->gridOfLevel(mp.Niveau);
        const bool outlier = gd && gd->active() && !gd->isEmpty() && gd->findField(QStringLiteral("outlayer")) &&
                             gd->fieldByName(QStringLiteral("outlayer")).asInteger() != 0;
        const int bt = m_dtm->cdMaalparm()->active() ? fstr(m_dtm->cdMaalparm(), "BeregnTypeId").toInt() : 1;
        const auto st = maalparm::enableDisableActionMaalinger(
            mp, int(selectedNodes().size()), !QGuiApplication::clipboard()->text().isEmpty(),
            maalparm::canMarkOutlayer(int(selectedNodes().size()), mp, bt), outlier);
        for (auto e = st.enabled.cbegin(); e != st.enabled.cend(); ++e) {
            const QString cap =
                st.captionKeys.contains(e.key()) ? msg(st.captionKeys.value(e.key()), QString()) : QString();
            host()->setPageCommand(e.key(), cap, e.value() && !readOnly());
        }
        host()->updateActions();
        explainMarkOutlier(mp, bt);
    }
    // The tick tells the frame's state, also after a choice that did not run (the page did not save).
    if (QAction* a = host()->action(QStringLiteral("acEditLedfra"))) a->setChecked(EditLedfra);
    m->setToolTipsVisible(true); // a greyed command says why
    m->popup(g->viewport()->mapToGlobal(p));
}

// --- popup and values --------------------------------------------------------------------------------

void TframeMaalparm::copyMaalingerInGrid(maalparm::TCopyType type)
{
    const TMp* mp = nodeMp(selectedNode());
    if (!mp || mp->Maalparm_ID <= 0 || !m_reg || !m_reg->IsAny() || !canEditMp()) return;
    if (selectedNodes().size() > 1) {
        QApplication::beep();
        return;
    }
    ClientDataSet* g = m_dtm->gridOfLevel(mp->Niveau);
    const QString field = m_reg->Items(0).ValueField->fieldName();
    if (!g || !g->active() || g->isEmpty() || g->fieldByName(field).isNull()) {
        Services::prompt().inform(
            msg(QStringLiteral("string.feltSkalVaereUdfyldt"), QStringLiteral("Feltet skal udfyldes først")));
        return;
    }
    WaitCursor wait;
    host()->startProgress(g->recordCount(), msg(QStringLiteral("string.kopierer"), QStringLiteral("Kopierer")));
    const auto end = qScopeGuard([this] { host()->endProgress(); });
    maalparm::copyMaalingerInGrid(*g, field, type, EditLedfra, [this] { host()->stepProgress(); });
}

void TframeMaalparm::pasteMaalingerToGrid()
{
    const TMp* mp = nodeMp(selectedNode());
    if (!mp || mp->Maalparm_ID <= 0 || !m_reg || !m_reg->IsAny() || !canEditMp()) return;
    ClientDataSet* g = m_dtm->gridOfLevel(mp->Niveau);
    if (!g || !g->active()) return;
    // The column the person chose, read before the question takes the focus from the grid.
    TDBGrid* grid = actualGrid();
    auto* shown = grid ? static_cast<dataset::ClientDataSetModel*>(grid->sourceModel()) : nullptr;
    const Field* chosen =
        shown && grid->currentIndex().isValid() ? shown->fieldAt(grid->currentIndex().column()) : nullptr;
    const QString ask = msg(QStringLiteral("string.aksIndsaetMaalevaerdier1"),
                            QStringLiteral("Vil du indsætte måleværdier fra klippebordet?")) +
                        QStringLiteral("\r\r") +
                        msg(QStringLiteral("string.aksIndsaetMaalevaerdier2"),
                            QStringLiteral("Indsættelsen af data sker fra den markerede parcel/led og \"nedefter\" i "
                                           "tabellen.")) +
                        QStringLiteral("\r\r") +
                        msg(QStringLiteral("string.aksIndsaetMaalevaerdier3"),
                            QStringLiteral("Du har selv ansvaret for, at antal rækker hvorfra du indsætter passer til "
                                           "antal parceller."));
    if (Services::prompt().ask(PromptKind::Confirmation, QString(), ask, {PromptButton::Ok, PromptButton::Cancel},
                               PromptButton::Ok) != PromptButton::Ok)
        return;
    WaitCursor wait;
    const QStringList lines = maalparm::clipboardLines(QGuiApplication::clipboard()->text());
    if (lines.isEmpty()) return;
    const int cols = maalparm::pasteColumnCount(lines.first());
    int start = 0;
    if (cols > 1 && cols != m_reg->Count()) {
        Services::prompt().inform(msg(QStringLiteral("string.aksDiffInPasteCount"),
                                      QStringLiteral("Der er ikke det rigtige antal kolonner i de data du forsøger at "
                                                     "indsætte")));
        return;
    }
    if (cols == 1 && m_reg->Count() > 1) {
        start = chosen ? m_reg->GetIndexOfValueField(chosen, true) : -1;
        if (start < 0) {
            Services::prompt().inform(msg(QStringLiteral("string.aksNotAValueField"),
                                          QStringLiteral("For at kunne indsætte skal du udvælge en kolonne som er åben "
                                                         "for indtastning")));
            return;
        }
    }
    QList<maalparm::TPasteTarget> targets;
    for (int i = 0; i < m_reg->Count(); ++i) {
        const TNodeDataInfo& e = m_reg->Items(i);
        targets << maalparm::TPasteTarget{e.ValueField->fieldName(), double(e.Mp->Min), double(e.Mp->Max)};
    }
    const QString fejl4 =
        msg(QStringLiteral("string.aksIndsaetMaalevaerdierFejl4"),
            QStringLiteral("- en eller flere rækker fra klippebordet indholdt en værdi, som var større "
                           "end tilladt maximal værdi (%s), eller mindre end tilladt værdi (%s)"));
    // The rows are read again after the paste: the person's cell stays current.
    const int chosenRow = grid ? grid->currentIndex().row() : -1;
    const int chosenColumn = grid ? grid->currentIndex().column() : -1;
    const auto keepCell = qScopeGuard([grid, chosenRow, chosenColumn] {
        if (grid && chosenRow >= 0 && !grid->currentIndex().isValid() && chosenRow < grid->model()->rowCount())
            grid->setCurrentIndex(grid->model()->index(chosenRow, chosenColumn));
    });
    const auto res =
        maalparm::pasteIntoGrid(*g, lines, cols, start, targets, EditLedfra, QLocale(), [&fejl4](double mx, double mn) {
            QString s = fejl4;
            s.replace(s.indexOf(QStringLiteral("%s")), 2, QLocale().toString(mx));
            const int i = s.indexOf(QStringLiteral("%s"));
            if (i >= 0) s.replace(i, 2, QLocale().toString(mn));
            return s;
        });
    if (res.failed) {
        QString t;
        for (const auto& [k, d] :
             {std::pair{"string.aksIndsaetMaalevaerdierFejl1",
                        "Ikke alle data fra dit klippebord blev indsat korrekt. Dette kan skyldes:"},
              std::pair{"string.aksIndsaetMaalevaerdierFejl2", "- dit klippebord indeholdt mere end en kolonne"},
              std::pair{"string.aksIndsaetMaalevaerdierFejl3",
                        "- en eller flere rækker fra klippebordet ikke kunne fortolkes som tal"}})
            t += msg(QLatin1String(k), QString::fromUtf8(d)) + u'\r';
        t += res.rangeErrors;
        for (const auto& [k, d] :
             {std::pair{
                  "string.aksIndsaetMaalevaerdierFejl5",
                  "- en eller flere rækker fra klippebordet blev forsøgt indsat i en parcel/led, som var markeret "
                  "som fejl, værn eller som et led der ikke skulle måles i"},
              std::pair{"string.aksIndsaetMaalevaerdierFejl6",
                        "- der var ikke parceller/led nok til det antal tal du havde i dit klippebord"},
              std::pair{"string.aksIndsaetMaalevaerdierFejl7",
                        "- der var færre tal i dit klippebord end de antal parceller/led du sætter ind i"}})
            t += msg(QLatin1String(k), QString::fromUtf8(d)) + u'\r';
        t += u'\r' + msg(QStringLiteral("string.aksIndsaetMaalevaerdierFejl8"),
                         QStringLiteral("Du bedes nøje kontrollere at de indsatte værdier er korrekte"));
        Services::prompt().warn(t);
    }
}

void TframeMaalparm::markOutlier()
{
    const TMp* mp = nodeMp(selectedNode());
    if (!mp || mp->Niveau != u'P' || !m_reg || !m_reg->IsAny() || !canEditMp()) return;
    ClientDataSet* g = m_dtm->cdParcMaalGrid();
    if (!g->active() || g->isEmpty()) return;
    if (const QModelIndex cur = grParcmaal->currentIndex(); cur.isValid() && g->recNo() != cur.row() + 1)
        g->setRecNo(cur.row() + 1); // the row the person sees current
    const bool is = g->fieldByName(QStringLiteral("outlayer")).asInteger() != 0;
    const QString q =
        is ? msg(QStringLiteral("string.askUndoMarkAsOutlayer"),
                 QStringLiteral("Vil du fortryde markeringen af målingen som outlayer"))
           : msg(QStringLiteral("string.askMarkAsOutlayer"), QStringLiteral("Vil du markere målingen som outlayer"));
    if (Services::prompt().ask(PromptKind::Confirmation, QString(), q, {PromptButton::Ok, PromptButton::Cancel},
                               PromptButton::Ok) != PromptButton::Ok)
        return;
    g->edit();
    Field& f = g->fieldByName(QStringLiteral("outlayer"));
    f.setValue(is ? 0 : 1);
    m_dtm->writeBackGridValue(f);
    g->post();
}

// --- keys --------------------------------------------------------------------------------------------

namespace {
// The focus coming back to a grid (a question or a menu closed, the window activated) or arriving
// with a click.
bool keepsChosenCell(Qt::FocusReason why)
{
    return why == Qt::MouseFocusReason || why == Qt::PopupFocusReason || why == Qt::ActiveWindowFocusReason;
}
} // namespace

bool TframeMaalparm::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == tvMaalparm && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            try {
                doCreateMaaling();
            } catch (...) {
                processCurrentException();
            }
            return true;
        }
        for (TDBGrid* g : {grParcmaal, grLedmaal, grForsmaal})
            if (o == g) {
                bool handled = false;
                gridKey(g, k, handled);
                // Enter stays in the grid, also where it has nowhere to go: passed on, it would
                // move the focus out to the tree, where the next Enter opens a parameter.
                if (handled || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return true;
            }
    }
    if (e->type() == QEvent::MouseButtonPress && o == pnMaalparm &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        canEditMp(true);
    // The stage list drops down when the person comes to it from the keyboard (a click opens it anyway).
    if (e->type() == QEvent::FocusIn && o == luMpStadium) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (why != Qt::MouseFocusReason && why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason)
            QTimer::singleShot(0, luMpStadium, [c = luMpStadium] {
                if (c->hasFocus() && c->isEnabled() && c->count() > 0 && !c->view()->isVisible()) c->showPopup();
            });
    }
    // The grid entered from another control starts in its first value column. The focus coming back
    // (a question or a menu closed, the window activated) keeps the cell the person chose; a grid
    // without a current cell (its rows just read) gets one. A click places the cell itself: a cell
    // set here first would scroll the grid under the press, which would land on another row.
    if (e->type() == QEvent::FocusIn && (o == grParcmaal || o == grLedmaal) &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::MouseFocusReason &&
        !(keepsChosenCell(static_cast<QFocusEvent*>(e)->reason()) &&
          static_cast<TDBGrid*>(o)->currentIndex().isValid())) {
        auto* g = static_cast<TDBGrid*>(o);
        auto* m = static_cast<dataset::ClientDataSetModel*>(g->sourceModel());
        if (m_reg)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m_reg->IsValueField(m->fieldAt(c))) {
                    const int row = std::max(0, g->currentIndex().row());
                    g->setCurrentIndex(g->model()->index(row, c));
                    break;
                }
    }
    return TRegisterFrame::eventFilter(o, e);
}

void TframeMaalparm::gridKey(TDBGrid* g, QKeyEvent* k, bool& handled)
{
    // Rows still on their way (they load shortly after a selection or a save) are here before the
    // key, and it lands in the value column of the row the grid stands on, or is refused there.
    flushGridLoad();
    auto* m = static_cast<dataset::ClientDataSetModel*>(g->sourceModel());
    ClientDataSet* ds = m->dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return;
    if (!g->currentIndex().isValid() && m_reg)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m_reg->IsValueField(m->fieldAt(c))) {
                g->setCurrentIndex(g->model()->index(std::max(0, ds->recNo() - 1), c));
                break;
            }
    const QModelIndex cur = g->currentIndex();
    if (cur.isValid() && cur.row() < ds->recordCount() && cur.row() + 1 != ds->recNo()) ds->setRecNo(cur.row() + 1);
    // A modifier alone, or a key with Ctrl or Alt (a command), is no typing.
    if (maalparm::isModifierKey(k->key()) || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return;
    const bool isTrial = g == grForsmaal;
    const maalparm::TKeyAction a =
        isTrial ? (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Return ||
                           k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape || canEditMp(false)
                       ? maalparm::TKeyAction::Pass
                       : maalparm::TKeyAction::Swallow)
                : maalparm::gridKeyAction(k->key(), canEditMp(false), maalparm::rowToBeMeasured(*ds, EditLedfra),
                                          maalparm::rowIsOrdinary(*ds));
    if (isTrial && a == maalparm::TKeyAction::Swallow) canEditMp(true);
    switch (a) {
    case maalparm::TKeyAction::Pass:
        return;
    case maalparm::TKeyAction::Swallow:
        if (!isTrial && k->key() != Qt::Key_Delete) canEditMp(true);
        handled = true;
        return;
    case maalparm::TKeyAction::SwallowNoMeasurement:
        Services::prompt().inform(msg(QStringLiteral("string.ingenMaalingDenneParcel"),
                                      QStringLiteral("Der skal ikke foretages måling i denne parcel ...")));
        handled = true;
        return;
    case maalparm::TKeyAction::MoveOn: {
        handled = true;
        if (ds->state() == dataset::DataSetState::Edit) ds->post();
        // Columns in the order shown (the plot grid's fixed columns are moved to the front).
        const QHeaderView* h = g->horizontalHeader();
        int lastValue = -1, firstValueCol = -1;
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (h->isSectionHidden(c) || !m_reg || !m_reg->IsValueField(m->fieldAt(c))) continue;
            if (firstValueCol < 0) firstValueCol = c;
            lastValue = v;
        }
        int nextShown = -1;
        for (int v = h->visualIndex(cur.column()) + 1; v <= lastValue && nextShown < 0; ++v)
            if (!h->isSectionHidden(h->logicalIndex(v))) nextShown = h->logicalIndex(v);
        if (nextShown >= 0) {
            g->setCurrentIndex(g->model()->index(cur.row(), nextShown));
        } else {
            const int next = maalparm::nextMeasurableRow(*ds, cur.row() + 1, EditLedfra);
            if (next > 0) g->setCurrentIndex(g->model()->index(next - 1, std::max(0, firstValueCol)));
        }
        return;
    }
    }
}
} // namespace fennaro
