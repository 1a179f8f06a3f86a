#include "MaalparmFrame.h"

#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "LookupHandler.h"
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
#include <QPainter>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fennaro {

namespace {
using dataset::Field;
constexpr int kGridP = 0, kGridL = 1, kGridF = 2;

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString fstr(ClientDataSet* d, const char* f)
{
    const Field* fld = d->findField(QLatin1String(f));
    return fld ? fld->asString() : QString();
}

int gridIndex(QChar level)
{
    return level == u'P' ? kGridP : level == u'L' ? kGridL : level == u'F' ? kGridF : -1;
}

// The plot and treatment grids: a value cell that takes no measurement is drawn closed (button face, blue
// text), the fixed columns in light grey; open value cells as usual.
class TMaalCellDelegate : public QStyledItemDelegate {
public:
    TMaalCellDelegate(dataset::ClientDataSetModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model)
    {
    }
    std::function<const TMp*(const Field*)> valueMp; // nullptr: not a value column
    std::function<bool()> editLedfra;
    std::function<QString()> outlierWord;

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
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

private:
    dataset::ClientDataSetModel* m_model;
};
} // namespace

TframeMaalparm::TframeMaalparm(TfrmMain* owner, int page, QWidget* parent) : TRegisterFrame(owner, page, parent)
{
    setObjectName(QStringLiteral("frameMp"));
    m_dtm = owner->dtm();
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(this);
    top->addWidget(split);

    auto* left = new QWidget(split);
    left->setObjectName(QStringLiteral("pnMaalingerLeft"));
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    tvMaalparm = new QTreeWidget(left);
    tvMaalparm->setObjectName(QStringLiteral("tvMaalparm"));
    tvMaalparm->setHeaderHidden(true);
    tvMaalparm->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvMaalparm->setContextMenuPolicy(Qt::CustomContextMenu);
    tvMaalparm->installEventFilter(this);
    lv->addWidget(tvMaalparm, 1);
    chShowAllMaalparm = new QCheckBox(QStringLiteral("Vis alle måleparametre"), left);
    chShowAllMaalparm->setObjectName(QStringLiteral("chShowAllMaalparm"));
    chShowAllMaalparm->setEnabled(false);
    lv->addWidget(chShowAllMaalparm);

    auto* right = new QWidget(split);
    right->setObjectName(QStringLiteral("pnMaalingerRight"));
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    lbMaalparmAddMessage = new QLabel(right);
    lbMaalparmAddMessage->setObjectName(QStringLiteral("lbMaalparmAddMessage"));
    lbMaalparmAddMessage->setWordWrap(true);
    rv->addWidget(lbMaalparmAddMessage);
    pnMaalparm = new QWidget(right);
    pnMaalparm->setObjectName(QStringLiteral("pnMaalparm"));
    auto* form = new QGridLayout(pnMaalparm);
    chIkkeUdfoert = new QCheckBox(QStringLiteral("Ikke udført"), pnMaalparm);
    chIkkeUdfoert->setObjectName(QStringLiteral("chIkkeUdfoert"));
    chGodkendt = new QCheckBox(QStringLiteral("Godkendt"), pnMaalparm);
    chGodkendt->setObjectName(QStringLiteral("chGodkendt"));
    edMpDate = new TClearableDateEdit(pnMaalparm);
    edMpDate->setObjectName(QStringLiteral("edMpDate"));
    luMpStadium = new QComboBox(pnMaalparm);
    luMpStadium->setObjectName(QStringLiteral("luMpStadium"));
    edMaalflad = new QLineEdit(pnMaalparm);
    edMaalflad->setObjectName(QStringLiteral("edMaalflad"));
    edIndDato = new TClearableDateEdit(pnMaalparm);
    edIndDato->setObjectName(QStringLiteral("edIndDato"));
    auto label = [this](const char* name, const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), pnMaalparm);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(buddy);
        return l;
    };
    form->addWidget(chIkkeUdfoert, 0, 0);
    form->addWidget(chGodkendt, 0, 1);
    form->addWidget(label("lblMpDate", "Dato:", edMpDate), 1, 0);
    form->addWidget(edMpDate, 1, 1);
    form->addWidget(label("lblMpStadium", "Stadium:", luMpStadium), 1, 2);
    form->addWidget(luMpStadium, 1, 3);
    form->addWidget(label("lblMaalflad", "Måleflade (m²)", edMaalflad), 2, 0);
    form->addWidget(edMaalflad, 2, 1);
    auto* lblInd = label("lblIndDato", "Indsendelsesdato:", edIndDato);
    form->addWidget(lblInd, 2, 2);
    form->addWidget(edIndDato, 2, 3);
    // Internal ids and state, only with the "showid" switch.
    auto* dbg = new QHBoxLayout;
    for (const char* n : {"debug_maalparmID", "debug_mpstatus", "debug_udfoert", "debug_maalparmDato"}) {
        auto* l = new QLabel(pnMaalparm);
        l->setObjectName(QLatin1String(n));
        l->setVisible(dtmCommon && dtmCommon->showid());
        dbg->addWidget(l);
        m_debugLabels << l;
    }
    dbg->addStretch(1);
    form->addLayout(dbg, 3, 0, 1, 5);
    form->setColumnStretch(4, 1);
    // The calculation type of a plot-level parameter, for the statistics.
    pnBeregnType = new QWidget(right);
    pnBeregnType->setObjectName(QStringLiteral("pnBeregnType"));
    auto* bt = new QHBoxLayout(pnBeregnType);
    bt->setContentsMargins(9, 0, 9, 0);
    cbBeregnTypeId = new QComboBox(pnBeregnType);
    cbBeregnTypeId->setObjectName(QStringLiteral("cbBeregnTypeId"));
    cbBeregnTypeId->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* lblBt = new QLabel(QStringLiteral("Beregningstype:"), pnBeregnType);
    lblBt->setObjectName(QStringLiteral("lblBeregnTypeId"));
    lblBt->setBuddy(cbBeregnTypeId);
    bt->addWidget(lblBt);
    bt->addWidget(cbBeregnTypeId);
    bt->addStretch(1);
    pnBeregnType->setVisible(false);
    rv->addWidget(pnBeregnType);
    rv->addWidget(pnMaalparm);
    pnMaalinger = new QWidget(right);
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
        if (i != kGridF) {
            auto* del = new TMaalCellDelegate(m_models[i], g);
            del->valueMp = [this](const Field* f) -> const TMp* {
                const TNodeDataInfo* e = m_reg ? m_reg->ItemsByValueField(f) : nullptr;
                return e ? e->Mp : nullptr;
            };
            del->editLedfra = [this] { return EditLedfra; };
            del->outlierWord = [this] { return m_outlierWord; };
            g->setItemDelegate(del);
        }
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        g->installEventFilter(this);
        g->setVisible(false);
        g->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 8);
        // Tab leaves the plot grid; Enter moves between its cells.
        g->setTabKeyNavigation(i != kGridP);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& p) {
            QMenu* m = host()->popupMenu(QStringLiteral("popMaalinger"));
            if (!m) return;
            if (const QTreeWidgetItem* it = selectedNode(); it && nodeMp(const_cast<QTreeWidgetItem*>(it))) {
                const TMp& mp = *nodeMp(const_cast<QTreeWidgetItem*>(it));
                ClientDataSet* gd = m_dtm->gridOfLevel(mp.Niveau);
                const bool outlier = gd && gd->active() && !gd->isEmpty() &&
                                     gd->findField(QStringLiteral("outlayer")) &&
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
            }
            m->popup(g->viewport()->mapToGlobal(p));
        });
        gv->addWidget(g, 1);
    }
    grParcmaal = static_cast<TDBGrid*>(pnMaalinger->findChild<TDBGrid*>(QStringLiteral("grParcmaal")));
    grLedmaal = static_cast<TDBGrid*>(pnMaalinger->findChild<TDBGrid*>(QStringLiteral("grLedmaal")));
    grForsmaal = static_cast<TDBGrid*>(pnMaalinger->findChild<TDBGrid*>(QStringLiteral("grForsmaal")));
    rv->addWidget(pnMaalinger, 1);
    split->setStretchFactor(1, 2);
    split->setSizes({360, 900}); // the tree's texts are long
    pnMaalparm->setVisible(false);
    pnMaalinger->setVisible(false);
    left->setVisible(false);
    right->setVisible(false);
    lblInd->setVisible(false);
    edIndDato->setVisible(false);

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

    connect(tvMaalparm, &QTreeWidget::itemSelectionChanged, this, [this] {
        try {
            onTreeSelection();
        } catch (...) {
            processCurrentException();
        }
    });
    connect(tvMaalparm, &QTreeWidget::itemDoubleClicked, this, [this] {
        try {
            doCreateMaaling();
        } catch (...) {
            processCurrentException();
        }
    });
    connect(tvMaalparm, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (QTreeWidgetItem* it = tvMaalparm->itemAt(p); it && !it->isSelected()) {
            tvMaalparm->setCurrentItem(it);
        }
        if (QMenu* m = host()->popupMenu(QStringLiteral("popMaalparm")))
            m->popup(tvMaalparm->viewport()->mapToGlobal(p));
    });
    connect(chShowAllMaalparm, &QCheckBox::toggled, this,
            [this](bool on) { on ? tvMaalparm->expandAll() : tvMaalparm->collapseAll(); });
    connect(chGodkendt, &QCheckBox::clicked, this, [this](bool on) {
        try {
            approve(on);
        } catch (...) {
            processCurrentException();
        }
    });
    connect(chIkkeUdfoert, &QCheckBox::clicked, this, [this](bool on) {
        try {
            if (selectedNodes().size() > 1) {
                Services::prompt().inform(msg(QStringLiteral("string.informKanIkkeKlikkeIkkeUdfoert"),
                                              QStringLiteral("Kan ikke fjerne \"Ikke udført\" når der er flere måle "
                                                             "parametre valgt på samtidig")));
                const QSignalBlocker b(chIkkeUdfoert);
                chIkkeUdfoert->setChecked(!on);
                return;
            }
            const TMp* mp = nodeMp(selectedNode());
            if (!mp || mp->Maalparm_ID <= 0 || !canEditMp(false)) {
                const QSignalBlocker b(chIkkeUdfoert);
                chIkkeUdfoert->setChecked(!on);
                return;
            }
            if (on) {
                if (mp->MP_Status != 0 &&
                    Services::prompt().ask(PromptKind::Warning, QString(),
                                           msg(QStringLiteral("string.askIkkeUdfoert"),
                                               QStringLiteral("Når du markerer måleparametren som ikke udført slettes "
                                                              "alle data.\r Fortsæt ?.")),
                                           {PromptButton::Yes, PromptButton::No},
                                           PromptButton::No) != PromptButton::Yes) {
                    const QSignalBlocker b(chIkkeUdfoert);
                    chIkkeUdfoert->setChecked(false);
                    return;
                }
                NullstilMp(true);
            } else {
                if (!Services::prompt().confirm(msg(QStringLiteral("string.askAabneIndtastning"),
                                                    QStringLiteral("Vil du åbne måleparametren for indtastning af "
                                                                   "data?.\r Fortsæt ?.")))) {
                    const QSignalBlocker b(chIkkeUdfoert);
                    chIkkeUdfoert->setChecked(true);
                    return;
                }
                if (!doCreateMaaling()) NullstilMp(true);
            }
        } catch (...) {
            processCurrentException();
        }
    });
    connect(cbBeregnTypeId, qOverload<int>(&QComboBox::activated), this, [this] {
        try {
            changeBeregnType();
        } catch (...) {
            processCurrentException();
        }
    });
    connect(edMpDate, &QDateEdit::editingFinished, this, [this] { writeHeader(); });
    connect(luMpStadium, qOverload<int>(&QComboBox::activated), this, [this] { writeHeader(); });
    connect(edMaalflad, &QLineEdit::editingFinished, this, [this] { writeHeader(); });
    connect(edIndDato, &QDateEdit::editingFinished, this, [this] { writeHeader(); });

    m_texts = std::make_unique<ClientDataSet>(QStringLiteral("cdMpTexts"));
    m_dtm->NodeDataHandler = [this](const Field& f) -> const TMp* {
        TNodeDataInfo* e = m_reg ? m_reg->ItemsByValueField(&f) : nullptr;
        return e ? e->Mp : nullptr;
    };
    // Every message of the page, for the harvest.
    if (dtmCommon && dtmCommon->addTranslateMode()) {
        msg(QStringLiteral("string.dblClickForRegistring"),
            QStringLiteral("Dobbeltklik på måleparametren eller tryk enter, for at registrere  målinger."));
    }
}

TframeMaalparm::~TframeMaalparm()
{
    DoDestroy();
}

// The fixed columns' titles; the value columns carry their parameters' names.
void TframeMaalparm::translateGridTitles()
{
    const struct {
        int grid;
        const char* field;
        const char* key;
        const char* def;
    } titles[] = {
        {kGridP, "Rk", "string.colRaekke", "Række"}, {kGridP, "ParcnrRuteNr", "string.colParcel", "Parcel"},
        {kGridP, "Gent", "string.colGent", "Gent"},  {kGridP, "UdenVaernNr", "string.colUdenVaernNr", "Uden værn nr"},
        {kGridP, "Lednavn", "string.colLed", "Led"}, {kGridL, "Lednavn", "string.colLed", "Led"}};
    ClientDataSet* grids[2] = {m_dtm->cdParcMaalGrid(), m_dtm->cdLedmaalGrid()};
    for (const auto& t : titles)
        if (dataset::Field* f = grids[t.grid]->findField(QLatin1String(t.field)))
            f->setDisplayLabel(msg(QLatin1String(t.key), QString::fromUtf8(t.def)));
    for (auto& m : m_models)
        m->refreshColumns();
}

QString TframeMaalparm::msg(const QString& key, const QString& def) const
{
    const QString d = def.isEmpty() ? QStringLiteral("_") : def;
    if (dtmCommon && dtmCommon->addTranslateMode()) addTransLation(objectName(), key, d);
    return getTranslation(objectName(), key, d);
}

int TframeMaalparm::kardexId() const
{
    return m_dtm->CurrentKardexId();
}

bool TframeMaalparm::readOnly() const
{
    return m_dtm->readOnlyState();
}

maalparm::TNodeTexts TframeMaalparm::texts() const
{
    maalparm::TNodeTexts t;
    ClientDataSet* d = m_texts.get();
    t.originText = [d](const QString& letter) {
        if (!d->active()) return QString();
        const QVariant g = d->lookup(QStringLiteral("lsnnr"), letter, QStringLiteral("text_group"));
        if (g.toString() != u"Maaltid oprindelse") return QString();
        return d->lookup(QStringLiteral("lsnnr"), letter, QStringLiteral("lsnbet")).toString();
    };
    t.levelShortText = [d](const QString& niveau) {
        if (!d->active()) return QString();
        const QVariant g = d->lookup(QStringLiteral("lsnnr"), niveau, QStringLiteral("text_group"));
        if (g.toString() != u"niveau") return QString();
        return d->lookup(QStringLiteral("lsnnr"), niveau, QStringLiteral("lsnbet")).toString();
    };
    return t;
}

const TMp* TframeMaalparm::nodeMp(QTreeWidgetItem* item) const
{
    const auto it = m_mps.constFind(item);
    return it == m_mps.constEnd() ? nullptr : it->get();
}

QTreeWidgetItem* TframeMaalparm::itemOfParm(int id) const
{
    for (auto it = m_mps.cbegin(); it != m_mps.cend(); ++it)
        if (it.value()->Maalparm_ID == id && id > 0) return it.key();
    return nullptr;
}

QTreeWidgetItem* TframeMaalparm::itemOfTime(int id) const
{
    for (auto it = m_mps.cbegin(); it != m_mps.cend(); ++it)
        if (it.value()->Maalparm_ID < 0 && it.value()->Maaltid_ID == id) return it.key();
    return nullptr;
}

QTreeWidgetItem* TframeMaalparm::selectedNode() const
{
    QTreeWidgetItem* c = tvMaalparm->currentItem();
    if (c && c->isSelected()) return c;
    const auto s = tvMaalparm->selectedItems();
    return s.isEmpty() ? nullptr : s.last();
}

QList<QTreeWidgetItem*> TframeMaalparm::selectedNodes() const
{
    return tvMaalparm->selectedItems();
}

QTreeWidgetItem* TframeMaalparm::timeItem(QTreeWidgetItem* item) const
{
    return item && item->parent() ? item->parent() : item;
}

QStringList TframeMaalparm::codesInTime(QTreeWidgetItem* item) const
{
    QStringList out;
    if (QTreeWidgetItem* t = timeItem(item))
        for (int i = 0; i < t->childCount(); ++i)
            if (const TMp* mp = nodeMp(t->child(i))) out << mp->Lsnnr;
    return out;
}

TDBGrid* TframeMaalparm::actualGrid() const
{
    const TMp* mp = nodeMp(selectedNode());
    if (!mp || mp->Maalparm_ID <= 0) return nullptr;
    switch (gridIndex(mp->Niveau)) {
    case kGridP:
        return grParcmaal;
    case kGridL:
        return grLedmaal;
    case kGridF:
        return grForsmaal;
    default:
        return nullptr;
    }
}

QMenu* TframeMaalparm::editMenuSource()
{
    return host()->popupMenu(QStringLiteral("popMaalparm"));
}

// --- protocol ---------------------------------------------------------------------------------

void TframeMaalparm::initFrame()
{
    m_dtm->InMaalParmTab = true;
    TfrmMain* h = host();
    fillBeregnTypes();
    m_outlierWord = msg(QStringLiteral("string.Outlayer"), QStringLiteral("Outlayer"));
    h->setPageCommand(QStringLiteral("acPrint"), QString(), true);
    h->setPageCommand(QStringLiteral("acDelete"),
                      msg(QStringLiteral("string.editDelete"), QStringLiteral("Slet måleparameter")), false);
    h->setPageCommand(QStringLiteral("acAdd"),
                      msg(QStringLiteral("string.editAdd"), QStringLiteral("Opret måleparameter")), true);
    h->setPageCommand(QStringLiteral("acCopy"),
                      msg(QStringLiteral("string.editCopy"), QStringLiteral("Kopier måleparameter")), false);
    h->setPageCommand(QStringLiteral("acPaste"),
                      msg(QStringLiteral("string.editPaste"), QStringLiteral("Indsæt/tilføj måleparameter")), false);
    if (FnewForsoeg) {
        WaitCursor wait;
        FnewForsoeg = false;
        if (dtmCommon) dtmCommon->AssignDiverseTeksterDataTo(m_texts.get());
        ClientDataSet* k = m_dtm->cdKardex();
        if (k->active() && !k->isEmpty()) m_dtm->setFilterStadium(fstr(k, "AFGRNR"));
        for (ClientDataSet* d : {m_dtm->cdMaaltid(), m_dtm->cdMaalparm(), m_dtm->cdDesign()}) {
            d->close();
            if (k->active() && !k->isEmpty()) d->open();
        }
        if (m_dtm->cdMaalparm()->active()) m_dtm->cdMaalparm()->fetchAll();
        h->endProgress();
        luMpStadium->clear();
        luMpStadium->addItem(QString(), QString());
        ClientDataSet* n8 = m_dtm->cdNorm08();
        if (n8->active())
            for (int r = 0; r < n8->viewRowCount(); ++r)
                luMpStadium->addItem(n8->textAt(r, n8->fieldByName(QStringLiteral("stadium")).index(), false) +
                                         QStringLiteral("  ") +
                                         n8->textAt(r, n8->fieldByName(QStringLiteral("lsnbet")).index(), false),
                                     n8->textAt(r, n8->fieldByName(QStringLiteral("stadium")).index(), false));
        m_reg.reset();
        m_dtm->nodeDataHandler = nullptr;
        buildMpTree();
        m_reg = std::make_unique<TNodeDataHandler>();
        m_reg->onCleanUpItem = [this](TNodeDataInfo& e) {
            if (e.ValueField) {
                ClientDataSet* g = e.ValueField->dataSet();
                g->close();
                g->removeField(e.ValueField->fieldName());
            }
        };
        m_dtm->nodeDataHandler = m_reg.get();
        m_useDefaultRegDato = false;
        selectionChange();
    }
    h->SetEditMenu(editMenuSource());
    if (!Ftranslated) {
        translateNewWindow(this, QString(), false); // the combos list data, not texts
        translateGridTitles();
        lbMaalparmAddMessage->setText(
            msg(QStringLiteral("string.dblClickForRegistring"),
                QStringLiteral("Dobbeltklik på måleparametren eller tryk enter, for at registrere  målinger.")));
        findChild<QWidget*>(QStringLiteral("pnMaalingerLeft"))->setVisible(true);
        findChild<QWidget*>(QStringLiteral("pnMaalingerRight"))->setVisible(true);
        Ftranslated = true;
    }
    applyBeregnTypeRule();
    enableMpActions();
}

void TframeMaalparm::fillBeregnTypes()
{
    const QVariant keep = cbBeregnTypeId->currentData();
    const QSignalBlocker b(cbBeregnTypeId);
    cbBeregnTypeId->clear();
    QString key, display, search;
    ClientDataSet* types = nullptr;
    try {
        types = TLookupHandler::Instance().GetBeregnTypeLookupDataSet(key, display, search);
    } catch (const std::exception&) {
        types = nullptr; // no lookup: the combo stays empty and the page works on
    }
    if (types && types->active()) {
        const int k = types->fieldByName(key).index(), d = types->fieldByName(display).index();
        for (int r = 0; r < types->viewRowCount(); ++r)
            cbBeregnTypeId->addItem(types->textAt(r, d, false), types->valueAt(r, k));
    }
    cbBeregnTypeId->setCurrentIndex(cbBeregnTypeId->findData(keep));
}

void TframeMaalparm::applyBeregnTypeRule()
{
    const TMp* mp = nodeMp(selectedNode());
    const bool parm = mp && mp->Maalparm_ID > 0;
    const qsizetype n = selectedNodes().size();
    const bool statistik = host()->pgcMain && host()->pgcMain->isTabVisible(pgStatistik);
    pnBeregnType->setVisible(statistik && parm && n <= 1);
    cbBeregnTypeId->setEnabled(n == 1 && parm && mp->Niveau == u'P' && !readOnly());
}

void TframeMaalparm::changeBeregnType()
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    if (!mp || mp->Maalparm_ID <= 0 || !cbBeregnTypeId->isEnabled() || !locateParm(mp->Maalparm_ID)) return;
    ClientDataSet* p = m_dtm->cdMaalparm();
    const QVariant chosen = cbBeregnTypeId->currentData();
    Field& f = p->fieldByName(QStringLiteral("BeregnTypeId"));
    if (chosen.isNull() || (!f.isNull() && f.asInteger() == chosen.toInt())) return;
    p->edit();
    f.setValue(chosen);
    // Saved with the node's values when they are shown; a refused save keeps both.
    if (TNodeDataInfo* e = m_reg ? m_reg->ItemsByTreeNode(node) : nullptr) {
        if (!saveMaalparm(*e)) return;
    } else {
        p->post();
        if (p->changeCount() > 0) return;
    }
    fillNode(node);
    selectionChange();
}

bool TframeMaalparm::addNotat()
{
    // The note tells which measurement time it is about.
    QTreeWidgetItem* node = selectedNode();
    const QString tid = node ? timeItem(node)->text(0) : QString();
    return TNotatCreator::addNotatWithCode(host(), QStringLiteral("320011"), tid);
}

void TframeMaalparm::DoOnChangeTabLeaving()
{
    for (ClientDataSet* g : {m_dtm->cdParcMaalGrid(), m_dtm->cdLedmaalGrid(), m_dtm->cdForsmaalGrid()})
        if (g->active()) g->checkBrowseMode();
    m_dtm->InMaalParmTab = false;
}

void TframeMaalparm::DoOnScrolledToNewKardex_LetGo()
{
    m_dtm->tmWaitParcmaal()->stop();
    m_dtm->tmWaitLedmaal()->stop();
    m_dtm->nodeDataHandler = nullptr;
    m_dtm->GridDataSet = nullptr;
    m_reg.reset();
    m_building = true;
    tvMaalparm->clear();
    m_mps.clear();
    m_building = false;
    m_copyMpId = 0; // a copy belongs to its trial
    for (ClientDataSet* d : {m_dtm->cdDesign(), m_dtm->cdMaalparm(), m_dtm->cdMaaltid(), m_dtm->cdParcMaalGrid(),
                             m_dtm->cdLedmaalGrid(), m_dtm->cdForsmaalGrid()})
        d->close();
    FnewForsoeg = true;
}

void TframeMaalparm::DoDestroy()
{
    if (!m_dtm) return;
    m_dtm->nodeDataHandler = nullptr;
    m_dtm->NodeDataHandler = nullptr;
    m_dtm->GridDataSet = nullptr;
    m_reg.reset();
    m_dtm = nullptr;
}

bool TframeMaalparm::validatePageData()
{
    if (!m_reg || !m_reg->IsAny()) {
        // Header edits of a parameter without values.
        ClientDataSet* mp = m_dtm->cdMaalparm();
        if (mp->active() &&
            (mp->state() == dataset::DataSetState::Edit || mp->state() == dataset::DataSetState::Insert))
            mp->post();
        return m_dtm->updateDataset(mp);
    }
    for (int i = 0; i < m_reg->Count(); ++i) {
        TNodeDataInfo& e = m_reg->Items(i);
        bool changes = false;
        try {
            ClientDataSet* src = e.NodeSourceDataDataSet.get();
            if (src->active()) {
                src->checkBrowseMode();
                changes = src->changeCount() > 0;
            }
            ClientDataSet* mp = m_dtm->cdMaalparm();
            if (mp->active() &&
                (mp->state() == dataset::DataSetState::Edit || mp->state() == dataset::DataSetState::Insert)) {
                mp->post();
                changes = true;
            }
        } catch (...) {
            if (grParcmaal->isVisible()) grParcmaal->setFocus();
            throw;
        }
        m_dtm->tmWaitParcmaal()->stop();
        m_dtm->tmWaitLedmaal()->stop();
        // A save the server refused refuses the page change: the typed values stay.
        if (e.MaalParmID() > 0 && changes && !saveMaalparm(e)) return false;
    }
    return true;
}

bool TframeMaalparm::saveAllMaalparm()
{
    if (!m_reg) return true;
    for (int i = 0; i < m_reg->Count(); ++i)
        if (!saveMaalparm(m_reg->Items(i))) return false;
    return true;
}

bool TframeMaalparm::saveMaalparm(TNodeDataInfo& e)
{
    ClientDataSet* src = e.NodeSourceDataDataSet.get();
    bool editedNow = false;
    if (src && src->active()) {
        try {
            src->checkBrowseMode();
        } catch (...) {
            return false;
        }
        if (src->changeCount() > 0) {
            bool ok = false;
            try {
                ok = m_dtm->updateDataset(src);
            } catch (const std::exception& ex) {
                Services::prompt().error(QString::fromUtf8(ex.what()));
                ok = false;
            }
            if (!ok) return false;
            editedNow = true;
        }
    }
    bool complete = false;
    if (src && src->active() && !src->isEmpty()) {
        const int keep = src->recNo();
        if (e.Mp->Niveau == u'F') {
            complete = !src->fieldByName(QStringLiteral("VAERDI")).isNull();
        } else {
            complete = true;
            ClientDataSet* ledfra = e.Mp->Niveau == u'P' ? m_dtm->cdLedfraParcmaal() : m_dtm->cdLedfraLedmaal();
            src->disableControls();
            for (src->first(); !src->eof() && complete; src->next()) {
                if (!src->fieldByName(QStringLiteral("VAERDI")).isNull()) continue;
                bool excluded = false;
                if (ledfra->active()) {
                    if (e.Mp->Niveau == u'P')
                        excluded =
                            !ledfra
                                 ->lookup(QStringLiteral("intnr"), src->fieldByName(QStringLiteral("INTNR")).value(),
                                          QStringLiteral("intnr"))
                                 .isNull();
                    else
                        excluded = !ledfra
                                        ->lookup(QStringLiteral("lf1;lf2;lf3;lf4"),
                                                 QVariantList{src->fieldByName(QStringLiteral("LF1")).value(),
                                                              src->fieldByName(QStringLiteral("LF2")).value(),
                                                              src->fieldByName(QStringLiteral("LF3")).value(),
                                                              src->fieldByName(QStringLiteral("LF4")).value()},
                                                 QStringLiteral("lf1"))
                                        .isNull();
                }
                if (!excluded) complete = false;
            }
            src->setRecNo(keep);
            src->enableControls();
        }
    }
    ClientDataSet* mp = m_dtm->cdMaalparm();
    const auto after = mp->afterScroll;
    mp->afterScroll = nullptr;
    const auto restore = qScopeGuard([&] { mp->afterScroll = after; });
    if (!locateParm(e.MaalParmID())) return false;
    mp->edit();
    mp->fieldByName(QStringLiteral("UDFOERT"))
        .setValue(chIkkeUdfoert->isChecked() ? QStringLiteral("Nej") : QStringLiteral("Ja"));
    mp->fieldByName(QStringLiteral("MP_OK"))
        .setValue(chGodkendt->isChecked() ? QStringLiteral("Ja") : QStringLiteral("Nej"));
    if (host()->autoMpOk() && editedNow && complete) {
        mp->fieldByName(QStringLiteral("MP_OK")).setValue(QStringLiteral("Ja"));
        const QSignalBlocker b(chGodkendt);
        chGodkendt->setChecked(true);
    }
    mp->post();
    if (editedNow && e.Mp->Niveau == u'P') m_dtm->shConTovelund()->call(QStringLiteral("calcResult"), {e.MaalParmID()});
    if (QTreeWidgetItem* it = const_cast<QTreeWidgetItem*>(static_cast<const QTreeWidgetItem*>(e.TreeNode)))
        fillNode(it);
    return true;
}

// --- tree -------------------------------------------------------------------------------------

void TframeMaalparm::buildMpTree()
{
    m_copyMpId = 0;
    m_building = true;
    const auto done = qScopeGuard([this] { m_building = false; });
    tvMaalparm->clear();
    m_mps.clear();
    m_lastSelection.clear();
    m_lastSelected = nullptr;
    const auto items = maalparm::buildMpTree(*m_dtm->cdMaaltid(), *m_dtm->cdMaalparm(), texts());
    for (const maalparm::TMpTreeItem& t : items) {
        auto* root = new QTreeWidgetItem(tvMaalparm, {t.text});
        m_mps.insert(root, std::make_shared<TMp>(t.mp));
        for (const maalparm::TMpTreeItem& c : t.children) {
            auto* ch = new QTreeWidgetItem(root, {c.text});
            ch->setIcon(0, QIcon::fromTheme(c.mp.MpOK            ? QStringLiteral("emblem-default")
                                            : c.mp.MP_Status > 0 ? QStringLiteral("accessories-text-editor")
                                                                 : QStringLiteral("document-new")));
            m_mps.insert(ch, std::make_shared<TMp>(c.mp));
        }
    }
    chShowAllMaalparm->setEnabled(tvMaalparm->topLevelItemCount() > 0);
    if (tvMaalparm->topLevelItemCount() > 0) {
        if (chShowAllMaalparm->isChecked()) tvMaalparm->expandAll();
        tvMaalparm->setCurrentItem(tvMaalparm->topLevelItem(0));
    }
}

void TframeMaalparm::fillNode(QTreeWidgetItem* item)
{
    auto it = m_mps.find(item);
    if (it == m_mps.end()) return;
    TMp& mp = **it;
    if (mp.Maalparm_ID < 0) {
        if (!locateTime(mp.Maaltid_ID)) return;
        maalparm::fillMaaltid(mp, *m_dtm->cdMaaltid());
        item->setText(0, maalparm::maaltidNodeText(*m_dtm->cdMaaltid(), texts()));
    } else {
        ClientDataSet* d = m_dtm->cdMaalparm();
        if (d->fieldByName(QStringLiteral("id")).asInteger() != mp.Maalparm_ID && !locateParm(mp.Maalparm_ID)) return;
        maalparm::fillMaalparm(mp, *d);
        item->setText(0, maalparm::maalparmNodeText(*d, texts()));
        item->setIcon(0, QIcon::fromTheme(mp.MpOK            ? QStringLiteral("emblem-default")
                                          : mp.MP_Status > 0 ? QStringLiteral("accessories-text-editor")
                                                             : QStringLiteral("document-new")));
    }
}

bool TframeMaalparm::locateParm(int id)
{
    ClientDataSet* d = m_dtm->cdMaalparm();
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
        const QSignalBlocker b(tvMaalparm);
        tvMaalparm->clearSelection();
        for (QTreeWidgetItem* it : items)
            it->setSelected(true);
        if (!items.isEmpty()) tvMaalparm->setCurrentItem(items.last(), 0, QItemSelectionModel::NoUpdate);
    }
    onTreeSelection();
}

void TframeMaalparm::keepOnlyFocused()
{
    QTreeWidgetItem* c = tvMaalparm->currentItem();
    const QSignalBlocker b(tvMaalparm);
    tvMaalparm->clearSelection();
    if (c) c->setSelected(true);
}

void TframeMaalparm::onTreeSelection()
{
    if (m_building || m_inOnChange) return;
    // Only siblings may be selected together.
    QList<QTreeWidgetItem*> sel = selectedNodes();
    if (sel.size() > 1) {
        QTreeWidgetItem* parent = tvMaalparm->currentItem() ? tvMaalparm->currentItem()->parent() : nullptr;
        for (QTreeWidgetItem* it : sel)
            if (it->parent() != parent || !parent) {
                keepOnlyFocused();
                break;
            }
    }
    if (!selectionChanging()) {
        // The old selection stays: its values could not be saved.
        const QSignalBlocker b(tvMaalparm);
        tvMaalparm->clearSelection();
        for (QTreeWidgetItem* it : std::as_const(m_lastSelection))
            it->setSelected(true);
        if (m_lastSelected) tvMaalparm->setCurrentItem(m_lastSelected, 0, QItemSelectionModel::NoUpdate);
        return;
    }
    selectionChange();
}

bool TframeMaalparm::selectionChanging()
{
    if (const TMp* mp = nodeMp(m_lastSelected); mp && mp->Maalparm_ID > 0)
        if (ClientDataSet* g = m_dtm->gridOfLevel(mp->Niveau); g && g->active()) {
            try {
                g->checkBrowseMode();
            } catch (const EAbortWithUserMessage&) {
                return false;
            }
        }
    if (!m_reg) return true;
    WaitCursor wait;
    return validatePageData();
}

void TframeMaalparm::clearRegistry()
{
    if (!m_reg) return;
    m_reg->CleanUp();
    m_reg->Init();
    for (auto& m : m_models)
        m->refreshColumns();
}

void TframeMaalparm::produceEditDataSet(QTreeWidgetItem* item, ClientDataSet* grid)
{
    auto mp = m_mps.value(item);
    const QString name =
        m_dtm->templateOfLevel(mp->Niveau)->objectName() + QStringLiteral("Kopi") + QString::number(m_kopiNr++);
    auto src = m_dtm->makeValueSource(mp->Niveau, name);
    QString fname = TUtils::ToComponentName(item->text(0));
    while (grid->findField(fname))
        fname += u'_';
    Field& f = grid->addField(fname, dataset::FieldType::Float);
    f.setDisplayLabel(item->text(0));
    f.setDisplayWidth(10);
    m_dtm->attachValueTextHandlers(f);
    f.onChange = [this](Field& fld) { m_dtm->writeBackGridValue(fld); };
    m_reg->AddItemForTreeNode(item, mp.get(), std::move(src), &f, -1);
}

void TframeMaalparm::selectionChange()
{
    if (m_inOnChange) return;
    m_inOnChange = true;
    const bool oldDisable = DisableEvents;
    DisableEvents = true;
    const auto done = qScopeGuard([&] {
        m_inOnChange = false;
        DisableEvents = oldDisable;
    });
    clearRegistry();
    QTimer* startTimer = nullptr; // started last: moving cdMaalparm stops a pending fill
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    m_valgtNiveau = mp && mp->Maalparm_ID > 0 ? mp->Niveau : QChar(u' ');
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
    for (ClientDataSet* d : {m_dtm->cdLedfraParcmaal(), m_dtm->cdLedfraLedmaal()})
        d->close();
    m_lastSelected = node;
    m_lastSelection = selectedNodes();
    if (node && mp) {
        if (mp->Maalparm_ID < 0) {
            if (m_dtm->cdMaaltid()->active()) {
                m_dtm->cdMaaltid()->refresh();
                fillNode(node);
            }
            pnMaalparm->setVisible(false);
            pnMaalinger->setVisible(false);
            lbMaalparmAddMessage->setVisible(true);
        } else {
            lbMaalparmAddMessage->setVisible(false);
            if (m_dtm->cdMaalparm()->active() && m_dtm->cdMaalparm()->changeCount() == 0)
                m_dtm->cdMaalparm()->refresh();
            if (locateParm(mp->Maalparm_ID)) {
                m_dtm->PointAllMallparmDetailDataSets();
                fillNode(node);
            }
            showParmHeader();
            pnMaalparm->setVisible(mp->MP_Status > 0);
            const bool values = mp->MP_Status > 0 && mp->Udfoert;
            pnMaalinger->setVisible(values);
            for (auto& m : m_models)
                m->refreshColumns();
            // Value columns as wide as their titles (the parameter's name).
            if (TDBGrid* vg = actualGrid())
                for (int c = 0; c < vg->model()->columnCount(); ++c) {
                    const QString t = vg->model()->headerData(c, Qt::Horizontal).toString();
                    vg->setColumnWidth(c, std::max(vg->horizontalHeader()->defaultSectionSize(),
                                                   vg->fontMetrics().horizontalAdvance(t) + 16));
                }
            if (values) {
                m_dtm->tmWaitParcmaal()->stop();
                m_dtm->tmWaitLedmaal()->stop();
                grParcmaal->setVisible(mp->Niveau == u'P');
                grLedmaal->setVisible(mp->Niveau == u'L');
                grForsmaal->setVisible(mp->Niveau == u'F');
                if (mp->Niveau == u'F') {
                    DisableEvents = oldDisable;
                    m_dtm->LoadRealDataIntoGridDataSet();
                } else {
                    startTimer = mp->Niveau == u'L' ? m_dtm->tmWaitLedmaal() : m_dtm->tmWaitParcmaal();
                }
            } else {
                lbMaalparmAddMessage->setText(msg(QStringLiteral("string.dblClickForRegistring"),
                                                  QStringLiteral("Dobbeltklik på måleparametren eller tryk enter, for "
                                                                 "at registrere  målinger.")));
                lbMaalparmAddMessage->setVisible(mp->MP_Status == 0);
            }
        }
        chShowAllMaalparm->setEnabled(tvMaalparm->topLevelItemCount() > 0);
    } else {
        pnMaalparm->setVisible(false);
        pnMaalinger->setVisible(false);
    }
    enableDisableEdit();
    enableMpActions();
    applyBeregnTypeRule();
    if (startTimer) startTimer->start();
}

void TframeMaalparm::flushGridLoad()
{
    const std::pair<QTimer*, ClientDataSet*> waits[] = {{m_dtm->tmWaitParcmaal(), m_dtm->cdLedfraParcmaal()},
                                                        {m_dtm->tmWaitLedmaal(), m_dtm->cdLedfraLedmaal()}};
    for (const auto& [t, ledfra] : waits)
        if (t->isActive()) {
            t->stop();
            if (!ledfra->active()) ledfra->open();
            m_dtm->LoadRealDataIntoGridDataSet();
        }
}

void TframeMaalparm::showParmHeader()
{
    ClientDataSet* d = m_dtm->cdMaalparm();
    const QSignalBlocker b1(chIkkeUdfoert), b2(chGodkendt);
    chIkkeUdfoert->setChecked(fstr(d, "UDFOERT") == u"Nej");
    chGodkendt->setChecked(fstr(d, "MP_OK") == u"Ja");
    const Field& dato = d->fieldByName(QStringLiteral("DATO"));
    edMpDate->setValue(dato.isNull() ? QDate() : dato.asDateTime().date());
    const int i = luMpStadium->findData(fstr(d, "STADIUM"));
    luMpStadium->setCurrentIndex(i < 0 ? 0 : i);
    const Field& fl = d->fieldByName(QStringLiteral("MAALFLAD"));
    edMaalflad->setText(fl.isNull() ? QString() : QLocale().toString(fl.asFloat()));
    const Field& ind = d->fieldByName(QStringLiteral("IndsendtDato"));
    edIndDato->setValue(ind.isNull() ? QDate() : ind.asDateTime().date());
    {
        const QSignalBlocker b3(cbBeregnTypeId);
        const Field& bt = d->fieldByName(QStringLiteral("BeregnTypeId"));
        cbBeregnTypeId->setCurrentIndex(bt.isNull() ? -1 : cbBeregnTypeId->findData(bt.asInteger()));
    }
    if (m_debugLabels.size() == 4) {
        m_debugLabels[0]->setText(fstr(d, "id"));
        m_debugLabels[1]->setText(fstr(d, "MP_STATUS"));
        m_debugLabels[2]->setText(fstr(d, "UDFOERT"));
        m_debugLabels[3]->setText(fstr(d, "DATO"));
    }
    const bool indOn = d->fieldByName(QStringLiteral("IndsendtDatoOn")).asBoolean();
    edIndDato->setVisible(indOn);
    if (QWidget* l = findChild<QWidget*>(QStringLiteral("lblIndDato"))) l->setVisible(indOn);
}

void TframeMaalparm::writeHeader()
{
    const TMp* mp = nodeMp(selectedNode());
    if (!mp || mp->Maalparm_ID <= 0 || m_inOnChange || !canEditMp(false)) return;
    ClientDataSet* d = m_dtm->cdMaalparm();
    if (!locateParm(mp->Maalparm_ID)) return;
    try {
        d->edit();
        const QDate dt = edMpDate->value();
        d->fieldByName(QStringLiteral("DATO"))
            .setValue(dt.isValid() ? QVariant(QDateTime(dt, QTime(0, 0))) : QVariant());
        d->fieldByName(QStringLiteral("STADIUM")).setValue(luMpStadium->currentData().toString());
        if (edMaalflad->isEnabled()) d->fieldByName(QStringLiteral("MAALFLAD")).setText(edMaalflad->text());
        const QDate ind = edIndDato->value();
        d->fieldByName(QStringLiteral("IndsendtDato"))
            .setValue(ind.isValid() ? QVariant(QDateTime(ind, QTime(0, 0))) : QVariant());
    } catch (...) {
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
    const bool edit = parm && mp->Udfoert && !approved && !readOnly();
    edMpDate->setEnabled(edit);
    luMpStadium->setEnabled(edit);
    edMaalflad->setEnabled(edit && mp->StdFlad > 0);
    edMaalflad->setStyleSheet(edMaalflad->isEnabled() ? QString()
                                                      : QStringLiteral("background-color: rgb(238, 237, 234)"));
    edIndDato->setEnabled(edit);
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
        const auto c = caps.value(it.key());
        host()->setPageCommand(it.key(), c.first.isEmpty() ? QString() : msg(c.first, c.second), it.value());
    }
    // The grid commands follow the shown parameter.
    const bool values = mp && mp->Maalparm_ID > 0 && mp->MP_Status > 0 && mp->Udfoert;
    int bt = 1;
    if (values && m_dtm->cdMaalparm()->active())
        bt = m_dtm->cdMaalparm()->lookup(QStringLiteral("id"), mp->Maalparm_ID, QStringLiteral("BeregnTypeId")).toInt();
    if (values) {
        const auto st = maalparm::enableDisableActionMaalinger(
            *mp, int(selectedNodes().size()), true, maalparm::canMarkOutlayer(int(selectedNodes().size()), *mp, bt),
            false);
        for (auto e = st.enabled.cbegin(); e != st.enabled.cend(); ++e)
            host()->setPageCommand(e.key(), QString(), e.value());
    } else {
        for (const char* n : {"acCopyAllMaalinger", "acCopyAllMaalingerEqualLed", "acCopyAllMaalingerEqualGent",
                              "acPasteMaalingerFromClipboard", "acMarkOutlier"})
            host()->setPageCommand(QLatin1String(n), QString(), false);
    }
    host()->setPageCommand(QStringLiteral("acCopyClipboard"), QString(), values);
    host()->updateActions();
}

bool TframeMaalparm::canEditMp(bool withMessage)
{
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

// --- commands -----------------------------------------------------------------------------------

bool TframeMaalparm::runCommand(const QString& n)
{
    auto is = [&n](const char* c) { return n == QLatin1String(c); };
    if (is("acAddMaaltid"))
        addMaaltid();
    else if (is("acChangeMaaltid"))
        changeMaaltid();
    else if (is("acDeleteMaaltid"))
        deleteMaaltid();
    else if (is("acAdd"))
        addMaalparm();
    else if (is("acChangeMaalparm"))
        changeMaalparm();
    else if (is("acDelete"))
        deleteMaalparm();
    else if (is("acCopy"))
        copyMaalparm();
    else if (is("acPaste")) {
        if (QMenu* m = host()->popupMenu(QStringLiteral("popPasteMp"))) m->popup(QCursor::pos());
    } else if (is("acPasteMpExlsMaalinger"))
        pasteMaalparm(false, false);
    else if (is("acPasteMpInclMaalinger"))
        pasteMaalparm(true, false);
    else if (is("acAddAsNewMp"))
        pasteMaalparm(true, true);
    else if (is("acAddMaalinger"))
        doCreateMaaling();
    else if (is("acAcceptMaalinger")) {
        chGodkendt->setChecked(true);
        approve(true);
    } else if (is("acNulstilMaalinger"))
        NullstilMp(false);
    else if (is("acChangeNiveau"))
        changeNiveau();
    else if (is("acCopyAllMaalinger"))
        copyMaalingerInGrid(maalparm::TCopyType::All);
    else if (is("acCopyAllMaalingerEqualLed"))
        copyMaalingerInGrid(maalparm::TCopyType::Led);
    else if (is("acCopyAllMaalingerEqualGent"))
        copyMaalingerInGrid(maalparm::TCopyType::Gent);
    else if (is("acEditLedfra")) {
        EditLedfra = !EditLedfra;
        for (TDBGrid* g : {grParcmaal, grLedmaal})
            g->viewport()->update();
    } else if (is("acPasteMaalingerFromClipboard"))
        pasteMaalingerToGrid();
    else if (is("acMarkOutlier"))
        markOutlier();
    else if (is("acSkiftMellemTraeOgGrid"))
        ToggleFocus();
    else if (is("acCopyClipboard"))
        QGuiApplication::clipboard()->setText(clipboardText());
    else
        return false;
    return true;
}

QString TframeMaalparm::clipboardText()
{
    TDBGrid* g = actualGrid();
    if (!g || !g->isVisible()) return QString();
    auto* m = static_cast<dataset::ClientDataSetModel*>(g->sourceModel());
    QStringList lines;
    QStringList head;
    for (int c = 0; c < m->columnCount(); ++c)
        head << m->headerData(c, Qt::Horizontal).toString();
    lines << head.join(u'\t');
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(); ++c)
            row << m->data(m->index(r, c)).toString();
        lines << row.join(u'\t');
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString TframeMaalparm::getPrintParm()
{
    const TMp* mp = nodeMp(selectedNode());
    if (!mp) return QString();
    return mp->Maalparm_ID > 0 ? QStringLiteral("maalparm_id=%1").arg(mp->Maalparm_ID)
                               : QStringLiteral("maaltid_id=%1").arg(mp->Maaltid_ID);
}

void TframeMaalparm::addMaaltid()
{
    if (!m_dtm->updateDataset(m_dtm->cdMaaltid())) return;
    TfrmMaaltidEdit dlg(m_dtm->cdNorm13(), m_dtm->cdNorm08(), this);
    if (runDialog(&dlg) != QDialog::Accepted) return;
    QVariantList args{kardexId(), dlg.lsnnr(), 0};
    m_dtm->shConTovelund()->invoke(QStringLiteral("AddMaaltid"), args);
    const int id = args.value(2).toInt();
    m_dtm->cdMaaltid()->refresh();
    if (id < 0) {
        Services::prompt().error(msg(QStringLiteral("string.fejlKvOpretMt"),
                                     QStringLiteral("Der opstod en fejl på KV, da du ville oprette en ny måletid.")));
        return;
    }
    ClientDataSet* t = m_dtm->cdMaaltid();
    if (!locateTime(id)) return;
    t->edit();
    t->fieldByName(QStringLiteral("stadium1")).setValue(dlg.stadium1());
    t->fieldByName(QStringLiteral("stadium2")).setValue(dlg.stadium2());
    const QDate d = dlg.dato1Date();
    t->fieldByName(QStringLiteral("dato1")).setValue(d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant());
    t->fieldByName(QStringLiteral("mtbetnr")).setValue(dlg.lsnnr().isEmpty() ? QVariant() : QVariant(dlg.lsnnr()));
    t->post();
    m_dtm->updateDataset(t);
    t->refresh();
    locateTime(id);
    auto* root = new QTreeWidgetItem(tvMaalparm);
    auto mp = std::make_shared<TMp>();
    maalparm::fillMaaltid(*mp, *t);
    m_mps.insert(root, mp);
    fillNode(root);
    chShowAllMaalparm->setEnabled(true);
    enableMpActions();
}

void TframeMaalparm::changeMaaltid()
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    if (!mp || mp->Maalparm_ID > 0) return;
    ClientDataSet* t = m_dtm->cdMaaltid();
    if (!m_dtm->updateDataset(t) || !locateTime(mp->Maaltid_ID)) return;
    TfrmMaaltidEdit dlg(m_dtm->cdNorm13(), m_dtm->cdNorm08(), this);
    dlg.setStadium1(fstr(t, "stadium1"));
    dlg.setStadium2(fstr(t, "stadium2"));
    dlg.setLsnnr(fstr(t, "mtbetnr"));
    const Field& d1 = t->fieldByName(QStringLiteral("dato1"));
    dlg.setDato1(d1.isNull() ? QString() : QLocale().toString(d1.asDateTime().date(), QLocale::ShortFormat));
    if (runDialog(&dlg) != QDialog::Accepted) return;
    t->edit();
    t->fieldByName(QStringLiteral("stadium1")).setValue(dlg.stadium1());
    t->fieldByName(QStringLiteral("stadium2")).setValue(dlg.stadium2());
    t->fieldByName(QStringLiteral("mtbetnr")).setValue(dlg.lsnnr().isEmpty() ? QVariant() : QVariant(dlg.lsnnr()));
    const QDate d = dlg.dato1Date();
    t->fieldByName(QStringLiteral("dato1")).setValue(d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant());
    t->post();
    m_dtm->updateDataset(t);
    t->refresh();
    fillNode(node);
}

void TframeMaalparm::deleteMaaltid()
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    if (!mp || mp->Maalparm_ID > 0 || node->childCount() > 0) return;
    if (!Services::prompt().confirm(
            msg(QStringLiteral("string.askDeleteMt"), QStringLiteral("Vil du slette måletiden")) + u' ' +
            node->text(0) + QStringLiteral(" ?.")))
        return;
    WaitCursor wait;
    ClientDataSet* t = m_dtm->cdMaaltid();
    if (!locateTime(mp->Maaltid_ID)) return;
    t->deleteRecord();
    // The node goes only when the server agreed; a refused delete brings the row back.
    if (!m_dtm->updateDataset(t)) {
        t->cancelUpdates();
        return;
    }
    QTreeWidgetItem* next = tvMaalparm->itemAbove(node);
    if (!next) next = tvMaalparm->itemBelow(node);
    m_mps.remove(node);
    if (m_lastSelected == node) m_lastSelected = nullptr;
    m_lastSelection.removeAll(node);
    m_building = true;
    delete node;
    m_building = false;
    if (next)
        tvMaalparm->setCurrentItem(next);
    else
        selectionChange();
}

void TframeMaalparm::addMaalparm()
{
    QTreeWidgetItem* node = selectedNode();
    if (!node) return;
    if (!m_dtm->updateDataset(m_dtm->cdMaalparm())) return;
    TNorm07Source src{m_dtm->cdNorm07(), m_dtm->hostaar(), false};
    TfrmNorm07 picker(src, this, this);
    picker.setMaaltid(timeItem(node)->text(0),
                      getTranslation(QStringLiteral("frmNorm07"), QStringLiteral("string.addMaalparm"),
                                     QStringLiteral("Tilføj måleparameter til måletid")));
    runDialog(&picker);
}

QTreeWidgetItem* TframeMaalparm::addParmItem(int id, QTreeWidgetItem* selected)
{
    QTreeWidgetItem* time = timeItem(selected);
    auto* item = new QTreeWidgetItem(time);
    auto mp = std::make_shared<TMp>();
    mp->Maalparm_ID = id;
    m_mps.insert(item, mp);
    if (locateParm(id)) {
        maalparm::fillMaalparm(*mp, *m_dtm->cdMaalparm());
        fillNode(item);
    }
    if (selected == time && chShowAllMaalparm->isChecked()) time->setExpanded(true);
    return item;
}

bool TframeMaalparm::addMaalparmNode(const QString& lsnnr, const QString& niveau)
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    if (!mp) return false;
    if (codesInTime(node).contains(lsnnr)) {
        Services::prompt().inform(
            msg(QStringLiteral("string.kanIkkeSammeMpToGange"),
                QStringLiteral("Du kan ikke oprette samme måleparameter to gange i samme måletid.")));
        return false;
    }
    ClientDataSet* p = m_dtm->cdMaalparm();
    p->checkBrowseMode();
    m_dtm->updateDataset(p);
    QVariantList args{mp->Maaltid_ID, lsnnr, niveau, 0};
    m_dtm->shConTovelund()->invoke(QStringLiteral("AddMaalparm"), args);
    const int id = args.value(3).toInt();
    p->refresh();
    if (id < 0) {
        Services::prompt().error(
            msg(QStringLiteral("string.fejlKvOpretMp"),
                QStringLiteral("Der opstod en fejl på KV, da du ville oprette en ny måleparameter.")));
        return false;
    }
    addParmItem(id, node);
    enableMpActions();
    return true;
}

void TframeMaalparm::changeMaalparm()
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    if (!mp || mp->Maalparm_ID <= 0) return;
    if (!m_dtm->updateDataset(m_dtm->cdMaalparm())) return;
    TNorm07Source src{m_dtm->cdNorm07(), m_dtm->hostaar(), false};
    TfrmNorm07 picker(src, this, this);
    picker.editmp = true;
    picker.selectedniveau = QString(mp->Niveau);
    picker.selectedlsnnr = mp->Lsnnr;
    picker.setMaaltid(timeItem(node)->text(0), QString());
    if (runDialog(&picker) != QDialog::Accepted) return;
    if (codesInTime(node).contains(picker.selectedlsnnr)) {
        Services::prompt().inform(getTranslation(QStringLiteral("frmNorm07"),
                                                 QStringLiteral("string.kanIkkeAndreSammeMpToGange"),
                                                 QStringLiteral("Du kan ikke ændre til en måleparameter, som findes i "
                                                                "forvejen i samme måletid.")));
        return;
    }
    if (!locateParm(mp->Maalparm_ID)) return;
    ClientDataSet* p = m_dtm->cdMaalparm();
    p->edit();
    p->fieldByName(QStringLiteral("LSNNR")).setValue(picker.selectedlsnnr);
    p->post();
    fillNode(node);
    selectionChange();
}

void TframeMaalparm::deleteMaalparm()
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    if (!mp || mp->Maalparm_ID <= 0) return;
    if (!Services::prompt().confirm(
            msg(QStringLiteral("string.askDeleteMp"), QStringLiteral("Vil du slette måleparametren")) + u' ' +
            node->text(0) + QStringLiteral(" ?.")))
        return;
    clearRegistry();
    ClientDataSet* p = m_dtm->cdMaalparm();
    if (!locateParm(mp->Maalparm_ID)) return;
    const auto bp = p->beforePost, ap = p->afterPost;
    p->deleteRecord();
    if (!m_dtm->updateDataset(p)) {
        p->cancelUpdates();
        selectionChange();
        return;
    }
    QTreeWidgetItem* next = tvMaalparm->itemAbove(node);
    if (!next) next = tvMaalparm->itemBelow(node);
    m_mps.remove(node);
    m_lastSelection.removeAll(node);
    if (m_lastSelected == node) m_lastSelected = nullptr;
    m_building = true;
    delete node;
    m_building = false;
    if (next)
        tvMaalparm->setCurrentItem(next);
    else
        selectionChange();
    enableMpActions();
}

void TframeMaalparm::changeNiveau()
{
    QTreeWidgetItem* node = selectedNode();
    auto mp = m_mps.value(node);
    if (!mp || mp->Maalparm_ID <= 0) return;
    TdlChangeNiveau dlg(this);
    dlg.setNiveau(mp->Niveau);
    if (runDialog(&dlg) != QDialog::Accepted || dlg.niveau() == mp->Niveau) return;
    if (!locateParm(mp->Maalparm_ID)) return;
    ClientDataSet* p = m_dtm->cdMaalparm();
    p->fieldByName(QStringLiteral("MAALFLAD")).setRequired(false);
    p->edit();
    p->fieldByName(QStringLiteral("NIVEAU")).setValue(maalparm::levelText(dlg.niveau()));
    p->post();
    mp->Niveau = dlg.niveau();
    fillNode(node);
    selectionChange();
}

void TframeMaalparm::copyMaalparm()
{
    const TMp* mp = nodeMp(selectedNode());
    if (!mp || mp->Maalparm_ID <= 0) return;
    // By id: the copy does not follow a node that is deleted later.
    m_copyMpId = mp->Maalparm_ID;
    m_copyMp = *mp;
    enableMpActions();
}

void TframeMaalparm::pasteMaalparm(bool inclMaalinger, bool asNew)
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    if (!mp || m_copyMpId <= 0 || !itemOfParm(m_copyMpId)) return;
    WaitCursor wait;
    QTreeWidgetItem* target = node;
    int targetId = mp->Maalparm_ID;
    clearRegistry();
    if (asNew) {
        QVariantList args{mp->Maaltid_ID, m_copyMp.Lsnnr, maalparm::levelText(m_copyMp.Niveau), 0};
        m_dtm->shConTovelund()->invoke(QStringLiteral("AddMaalparm"), args);
        targetId = args.value(3).toInt();
        if (targetId < 0) {
            Services::prompt().error(msg(QStringLiteral("string.fejlKvOpretMp"),
                                         QStringLiteral("Der opstod en fejl på KV, da du ville oprette en ny "
                                                        "måleparameter.")));
            return;
        }
        m_dtm->shConTovelund()->call(QStringLiteral("copyMaalparm"), {m_copyMpId, targetId, inclMaalinger});
        m_dtm->cdMaalparm()->refresh();
        target = addParmItem(targetId, node);
    } else {
        if (targetId <= 0 || targetId == m_copyMpId) return;
        m_dtm->shConTovelund()->call(QStringLiteral("copyMaalparm"), {m_copyMpId, targetId, inclMaalinger});
        m_dtm->cdMaalparm()->refresh();
    }
    fillNode(target);
    selectItems({target});
}

bool TframeMaalparm::doCreateMaaling()
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    if (readOnly() || !mp) return false;
    if (fstr(m_dtm->cdKardex(), "DES_GODK") != u"Ja") {
        Services::prompt().inform(msg(QStringLiteral("string.designSkalVaereGodkendt"),
                                      QStringLiteral("Du kan ikke begynde registrering på måleparametre for forsøgets "
                                                     "design er godkendt.")));
        return false;
    }
    if (mp->Maalparm_ID <= 0 || (mp->MP_Status != 0 && mp->Udfoert)) return false;
    const QList<QTreeWidgetItem*> sel = selectedNodes();
    if (sel.size() > 1 && locateParm(mp->Maalparm_ID)) {
        ClientDataSet* d = m_dtm->cdMaalparm();
        maalparm::TShownParm shown;
        shown.mpStatus = mp->MP_Status;
        shown.maalFlad = d->fieldByName(QStringLiteral("MAALFLAD")).value();
        shown.udfoert = mp->Udfoert;
        shown.mpOk = mp->MpOK;
        shown.indsendtDato = d->fieldByName(QStringLiteral("IndsendtDato")).value();
        shown.stdFlad = mp->StdFlad;
        QList<const TMp*> s;
        for (QTreeWidgetItem* it : sel)
            s << nodeMp(it);
        if (!maalparm::multiSelectionKeeps(s, m_valgtNiveau, shown, true))
            throw EAbortWithUserMessage(msg(QStringLiteral("string.informKanIkkeUdfoereMultiSelect"),
                                            QStringLiteral("De udvalgte måletider og -parametre skal angives "
                                                           "forskelligt, kan derfor ikke udføre operationen")));
    }
    locateParm(mp->Maalparm_ID);
    TfrmMpData dlg(m_dtm->cdNorm08(), this);
    dlg.setIndsendtDatoVisible(m_dtm->cdMaalparm()->fieldByName(QStringLiteral("IndsendtDatoOn")).asBoolean());
    dlg.mpname = node->text(0) +
                 (sel.size() > 1 ? u' ' + msg(QStringLiteral("string.MedFlere"), QStringLiteral("m.fl.")) : QString());
    dlg.getmaalflad = mp->StdFlad >= 0;
    dlg.regdato = m_useDefaultRegDato ? m_defaultRegDato : Services::clock().now().date();
    if (runDialog(&dlg) != QDialog::Accepted) return false;
    WaitCursor wait;
    clearRegistry();
    bool notDone = false;
    for (QTreeWidgetItem* it : sel) {
        auto m = m_mps.value(it);
        if (!m || m->Maalparm_ID <= 0) continue;
        ClientDataSet* p = m_dtm->cdMaalparm();
        p->refresh();
        if (!locateParm(m->Maalparm_ID)) continue;
        p->edit();
        if (dlg.IndDatoDefined())
            p->fieldByName(QStringLiteral("IndsendtDato")).setValue(QDateTime(dlg.IndDato(), QTime(0, 0)));
        if (dlg.udfoert() == u"Nej") {
            notDone = true;
            p->fieldByName(QStringLiteral("UDFOERT")).setValue(QStringLiteral("Nej"));
            p->fieldByName(QStringLiteral("MAALFLAD")).setRequired(false);
            p->fieldByName(QStringLiteral("MP_OK")).setValue(QStringLiteral("Ja"));
        } else {
            p->fieldByName(QStringLiteral("DATO")).setValue(QDateTime(dlg.regdato, QTime(0, 0)));
            p->fieldByName(QStringLiteral("STADIUM")).setValue(dlg.regstadium());
            if (dlg.getmaalflad) p->fieldByName(QStringLiteral("MAALFLAD")).setValue(dlg.maalflad());
            p->fieldByName(QStringLiteral("UDFOERT")).setValue(QStringLiteral("Ja"));
            m_dtm->shConTovelund()->call(QStringLiteral("CreateMaalinger"),
                                         {kardexId(), m->Maalparm_ID, maalparm::levelNumber(m->Niveau)});
        }
        if (!p->fieldByName(QStringLiteral("IndsendtDato")).isNull() &&
            p->fieldByName(QStringLiteral("IndsendtDatoOn")).asBoolean())
            p->fieldByName(QStringLiteral("MP_OK")).setValue(QStringLiteral("Ja"));
        p->post();
        p->refresh();
        fillNode(it);
    }
    m_defaultRegDato = dlg.regdato;
    m_useDefaultRegDato = true;
    selectionChange();
    if (notDone) {
        const QSignalBlocker b(chIkkeUdfoert);
        chIkkeUdfoert->setChecked(true);
    }
    if (tvMaalparm->hasFocus())
        if (TDBGrid* g = actualGrid(); g && g->isVisible()) g->setFocus();
    return true;
}

void TframeMaalparm::NullstilMp(bool notDone)
{
    // Only on this page's current trial: the tree is the current trial's.
    QTreeWidgetItem* node = selectedNode();
    auto mp = m_mps.value(node);
    if (!mp || mp->Maalparm_ID <= 0 || mp->MP_Status <= 0 || readOnly()) return;
    if (!notDone && !Services::prompt().confirm(msg(QStringLiteral("string.askNulstilMp"),
                                                    QStringLiteral("Vil du tømme måleparametren for data ?."))))
        return;
    clearRegistry();
    m_dtm->shConTovelund()->call(QStringLiteral("DeleteMaalinger"),
                                 {mp->Maalparm_ID, maalparm::levelNumber(mp->Niveau)});
    ClientDataSet* p = m_dtm->cdMaalparm();
    p->refresh();
    if (!locateParm(mp->Maalparm_ID)) return;
    p->fieldByName(QStringLiteral("MAALFLAD")).setRequired(false);
    p->edit();
    for (const char* f : {"DATO", "STADIUM", "MAALFLAD", "HT_STATUS"})
        p->fieldByName(QLatin1String(f)).clear();
    p->fieldByName(QStringLiteral("UDFOERT")).setValue(notDone ? QStringLiteral("Nej") : QStringLiteral("Ja"));
    p->fieldByName(QStringLiteral("MP_OK")).setValue(QStringLiteral("Nej"));
    p->post();
    p->refresh();
    fillNode(node);
    selectionChange();
    const QSignalBlocker b(chIkkeUdfoert);
    chIkkeUdfoert->setChecked(notDone);
}

void TframeMaalparm::approve(bool on)
{
    const TMp* mp = nodeMp(selectedNode());
    if (!mp || mp->Maalparm_ID <= 0 || readOnly()) return;
    {
        const QSignalBlocker b(chGodkendt);
        chGodkendt->setChecked(on);
    }
    if (!m_reg || !m_reg->IsAny()) {
        // No values shown: the parameter row alone.
        if (!locateParm(mp->Maalparm_ID)) return;
        ClientDataSet* p = m_dtm->cdMaalparm();
        p->edit();
        p->fieldByName(QStringLiteral("MP_OK")).setValue(on ? QStringLiteral("Ja") : QStringLiteral("Nej"));
        p->fieldByName(QStringLiteral("UDFOERT"))
            .setValue(chIkkeUdfoert->isChecked() ? QStringLiteral("Nej") : QStringLiteral("Ja"));
        p->post();
        fillNode(selectedNode());
    } else if (!saveAllMaalparm()) {
        const QSignalBlocker b(chGodkendt);
        chGodkendt->setChecked(!on);
    }
    for (QTreeWidgetItem* it : selectedNodes())
        fillNode(it);
    enableDisableEdit();
    enableMpActions();
}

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
    const QString ask = msg(QStringLiteral("string.aksIndsaetMaalevaerdier1"),
                            QStringLiteral("Vil du indsætte måleværdier fra klippebordet ?.")) +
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
        TDBGrid* grid = actualGrid();
        auto* m = grid ? static_cast<dataset::ClientDataSetModel*>(grid->sourceModel()) : nullptr;
        const Field* f = m && grid->currentIndex().isValid() ? m->fieldAt(grid->currentIndex().column()) : nullptr;
        start = f ? m_reg->GetIndexOfValueField(f, true) : -1;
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

void TframeMaalparm::ToggleFocus()
{
    if (tvMaalparm->hasFocus()) {
        TDBGrid* g = actualGrid();
        if (g && g->isVisible())
            g->setFocus();
        else
            tvMaalparm->setFocus();
    } else {
        tvMaalparm->setFocus();
    }
}

// --- keys -------------------------------------------------------------------------------------------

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
                if (handled) return true;
            }
    }
    if (e->type() == QEvent::FocusIn && (o == grParcmaal || o == grLedmaal)) {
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
    auto* m = static_cast<dataset::ClientDataSetModel*>(g->sourceModel());
    ClientDataSet* ds = m->dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return;
    const QModelIndex cur = g->currentIndex();
    if (cur.isValid() && cur.row() < ds->recordCount() && cur.row() + 1 != ds->recNo()) ds->setRecNo(cur.row() + 1);
    const bool isTrial = g == grForsmaal;
    const maalparm::TKeyAction a =
        isTrial ? (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                           k->key() == Qt::Key_Escape || canEditMp(false)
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
        int lastValueCol = -1, firstValueCol = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m_reg && m_reg->IsValueField(m->fieldAt(c))) {
                if (firstValueCol < 0) firstValueCol = c;
                lastValueCol = c;
            }
        if (cur.column() < lastValueCol) {
            g->setCurrentIndex(g->model()->index(cur.row(), cur.column() + 1));
        } else {
            const int next = maalparm::nextMeasurableRow(*ds, cur.row() + 1, EditLedfra);
            if (next > 0) g->setCurrentIndex(g->model()->index(next - 1, std::max(0, firstValueCol)));
        }
        return;
    }
    }
}

} // namespace fennaro
