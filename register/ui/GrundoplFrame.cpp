/*
 * Builds and runs the register page for a trial's basic data: crop and variety lookups, previous
 * crop, feed-evaluation boxes, subsidy fields, UTM position with a map, and the public web link.
 * build makes the widgets once; bind, first run by initFrame, links them to the data module's
 * cdGrundopl and cdKardex and sets the rule checked when a stored row is merged. initFrame reopens
 * the data and sets the page's commands and read-only state on each entry. eventFilter keeps the
 * crop to return to, filters the variety lists and writes the zone on leaving, and queued
 * MapEditExit calls keep the map in step with typed coordinates. validateFrame posts and stores
 * the row before the page is left.
 */
#include "GrundoplFrame.h"

#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "Exceptions.h"
#include "FieldLinks.h"
#include "LookupCombo.h"
#include "LookupHandler.h"
#include "MainWindow.h"
#include "MapPointer.h"
#include "NotatDialog.h"
#include "NotatLogic.h"
#include "ReconcileHandler.h"
#include "RegisterCommands.h"
#include "ReportsFacade.h"
#include "Roles.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "UtilsUi.h"
#ifdef FENNARO_REGISTER_MAPS
#include "MapView.h"
#endif

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace fennaro {

// Static, so a copied row's id outlives page entries and frames; 0 means nothing to paste.
int TframeGrundopl::copyGrundoplId = 0;

namespace {
// Empty text when the dataset is closed or empty, so callers need no guard of their own.
QString str(ClientDataSet* ds, const char* f)
{
    return ds->active() && !ds->isEmpty() ? ds->fieldByName(QLatin1String(f)).asString() : QString();
}

QLabel* label(const char* name, const char* caption, QWidget* parent, QWidget* buddy = nullptr)
{
    // fromUtf8 because the captions hold Danish letters.
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->setObjectName(QLatin1String(name));
    if (buddy) l->setBuddy(buddy);
    return l;
}

template <class W> W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

TwwDBLookupCombo* lookup(const char* name, QWidget* parent)
{
    auto* c = named(new TwwDBLookupCombo(parent), name);
    // Sized for 18 characters whatever the content, so the combos in a column line up.
    c->setMinimumContentsLength(18);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}
} // namespace

TframeGrundopl::TframeGrundopl(TfrmMain* host, QWidget* parent) : TRegisterFrame(host, pgGrundopl, parent)
{
    setObjectName(QStringLiteral("frameGrundopl"));
    // Only widgets are made here; the data links wait for bind, which initFrame calls.
    build();
}

TframeGrundopl::~TframeGrundopl() = default;

QString TframeGrundopl::msg(const QString& key) const
{
    return host()->msg(key);
}

void TframeGrundopl::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("pnGrundopl"));
    scroll->setWidget(body);
    outer->addWidget(scroll);
    auto* cols = new QHBoxLayout(body);

    // Column 1: crop, previous crop, feed evaluations, subsidy.
    auto* c1 = new QVBoxLayout;
    auto* gbAfgr = named(new QGroupBox(QStringLiteral("Forsøgets afgrøde og efterafgrøde"), body), "gbAfgroede");
    auto* ga = new QGridLayout(gbAfgr);
    luAfgroede = lookup("luAfgroede", gbAfgr);
    luAfgrSort = lookup("luAfgrSort", gbAfgr);
    luEAfgroede = lookup("luEAfgroede", gbAfgr);
    luEAfgrSort = lookup("luEAfgrSort", gbAfgr);
    ga->addWidget(label("lblAfgroede", "Afgrøde:", gbAfgr, luAfgroede), 0, 0);
    ga->addWidget(luAfgroede, 0, 1);
    ga->addWidget(label("lblAfgrSort", "Sort:", gbAfgr, luAfgrSort), 1, 0);
    ga->addWidget(luAfgrSort, 1, 1);
    ga->addWidget(label("lblEAfgroede", "Efterafgrøde:", gbAfgr, luEAfgroede), 2, 0);
    ga->addWidget(luEAfgroede, 2, 1);
    ga->addWidget(label("lblEAfgrSort", "Sort:", gbAfgr, luEAfgrSort), 3, 0);
    ga->addWidget(luEAfgrSort, 3, 1);
    ga->setColumnStretch(1, 1);
    c1->addWidget(gbAfgr);

    auto* gbForf = named(new QGroupBox(QStringLiteral("Forsøgets forfrugt"), body), "gbForfrugt");
    auto* gf = new QGridLayout(gbForf);
    luForfrugt = lookup("luForfrugt", gbForf);
    gf->addWidget(label("lblForfrugt", "Forfrugt:", gbForf, luForfrugt), 0, 0);
    gf->addWidget(luForfrugt, 0, 1);
    gf->setColumnStretch(1, 1);
    c1->addWidget(gbForf);

    grbTravik = named(new QGroupBox(QStringLiteral("Travik beregninger"), body), "grbTravik");
    auto* gt = new QVBoxLayout(grbTravik);
    chkAEClassic = named(new QCheckBox(QStringLiteral("AE Classic"), grbTravik), "chkAEClassic");
    chkAETravik = named(new QCheckBox(QStringLiteral("AE Travik"), grbTravik), "chkAETravik");
    gt->addWidget(chkAEClassic);
    gt->addWidget(chkAETravik);
    c1->addWidget(grbTravik);

    grbTilskud = named(new QGroupBox(QStringLiteral("Forsøgstilskud"), body), "grbTilskud");
    auto* gs = new QGridLayout(grbTilskud);
    edTilskudEfteraar = named(new QLineEdit(grbTilskud), "edTilskudEfteraar");
    edFradragEfteraar = named(new QLineEdit(grbTilskud), "edFradragEfteraar");
    edTilskud = named(new QLineEdit(grbTilskud), "edTilskud");
    edFradrag = named(new QLineEdit(grbTilskud), "edFradrag");
    meTilskudsTekst = named(new QPlainTextEdit(grbTilskud), "meTilskudsTekst");
    // Tab moves on along the tab order set at the end of build instead of typing a tab.
    meTilskudsTekst->setTabChangesFocus(true);
    // Four lines of text plus 12 pixels of margin.
    meTilskudsTekst->setMaximumHeight(meTilskudsTekst->fontMetrics().lineSpacing() * 4 + 12);
    edTilskudIalt = named(new QLineEdit(grbTilskud), "edTilskudIalt");
    QFont bold = edTilskudIalt->font();
    bold.setBold(true);
    edTilskudIalt->setFont(bold);
    int row = 0;
    for (auto [name, caption, w] : std::initializer_list<std::tuple<const char*, const char*, QWidget*>>{
             {"lblTilskudEfteraar", "Forsøgstilskud efterår :", edTilskudEfteraar},
             {"lblFradragEfteraar", "Fradrag/tillæg efterår :", edFradragEfteraar},
             {"lblTilskud", "Forsøgstilskud hovedår :", edTilskud},
             {"lblFradrag", "Fradrag/tillæg hovedår :", edFradrag},
             {"lblTilskudsTekst", "Tilskudstekst :", meTilskudsTekst},
             {"lblTilskudIalt", "Forsøgstilskud ialt (beregnet) :", edTilskudIalt}}) {
        // Labels align to the top so the taller memo's label stays level with its first line.
        gs->addWidget(label(name, caption, grbTilskud, w), row, 0, Qt::AlignTop);
        gs->addWidget(w, row++, 1);
    }
    gs->setColumnStretch(1, 1);
    c1->addWidget(grbTilskud);
    c1->addStretch(1);

    // Column 2: position and publication.
    auto* c2 = new QVBoxLayout;
    auto* gbPl = named(new QGroupBox(QStringLiteral("Placering"), body), "gbPlacering");
    auto* gp = new QGridLayout(gbPl);
    auto* lblUtm = label("lblUTM", "Angiv forsøgets placering i UTM-koordinater (m)", gbPl);
    lblUtm->setWordWrap(true);
    cbZone = named(new QComboBox(gbPl), "cbZone");
    cbZone->setEditable(true);
    // Typed zones are limited to 1 through 60; the list itself comes from the server.
    cbZone->setValidator(new QIntValidator(1, 60, cbZone));
    fillUtmZones();
    edEasting = named(new QLineEdit(gbPl), "edEasting");
    edNorthing = named(new QLineEdit(gbPl), "edNorthing");
    auto* lblGps = label("lblGPS", "GPS koordinater (længdeposition og breddeposition)", gbPl);
    lblGps->setWordWrap(true);
    CoordLabel = named(new QLabel(gbPl), "CoordLabel");
    CoordLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    luOmraade = lookup("luOmraade", gbPl);
    luOmraade->setMaxVisibleItems(12);
    edAndenNoegle = named(new QLineEdit(gbPl), "edAndenNoegle");
    edForsoegspladsKode = named(new QLineEdit(gbPl), "edForsoegspladsKode");
    gp->addWidget(lblUtm, 0, 0, 1, 2);
    gp->addWidget(label("lblZone", "Zone:", gbPl, cbZone), 1, 0);
    gp->addWidget(cbZone, 1, 1);
    gp->addWidget(label("lblEasting", "Easting:", gbPl, edEasting), 2, 0);
    gp->addWidget(edEasting, 2, 1);
    gp->addWidget(label("lblNorthing", "Northing:", gbPl, edNorthing), 3, 0);
    gp->addWidget(edNorthing, 3, 1);
    gp->addWidget(lblGps, 4, 0, 1, 2);
    gp->addWidget(CoordLabel, 5, 0, 1, 2);
    gp->addWidget(label("lblOmraade", "Dyrkningsområde:", gbPl, luOmraade), 6, 0);
    gp->addWidget(luOmraade, 6, 1);
    lblAndenNoegle = label("lblAndenNoegle", "Anden nøgle:", gbPl, edAndenNoegle);
    lblForsoegspladsKode = label("lblForsoegspladsKode", "Forsøgspladskode:", gbPl, edForsoegspladsKode);
    gp->addWidget(lblAndenNoegle, 7, 0);
    gp->addWidget(edAndenNoegle, 7, 1);
    gp->addWidget(lblForsoegspladsKode, 8, 0);
    gp->addWidget(edForsoegspladsKode, 8, 1);
    gp->setColumnStretch(1, 1);
    c2->addWidget(gbPl);

    auto* gbWeb = named(new QGroupBox(QStringLiteral("Hjemmeside - offentliggørelse"), body), "gbHjemmeside");
    auto* gw = new QGridLayout(gbWeb);
    cbOffentlig =
        named(new QCheckBox(QStringLiteral("Tillad offentliggørelse af forsøg på hjemmeside"), gbWeb), "cbOffentlig");
    edWebLink = named(new QLineEdit(gbWeb), "edWebLink");
    // The link is computed from the trial, never typed.
    edWebLink->setReadOnly(true);
    sbWebSetup = named(new QToolButton(gbWeb), "sbWebSetup");
    sbWebSetup->setIcon(QIcon::fromTheme(QStringLiteral("document-properties")));
    sbWebSetup->setToolTip(QStringLiteral("Definer indholdet i offentlig resultatudskrift"));
    sbCopyWebLink = named(new QToolButton(gbWeb), "sbCopyWebLink");
    sbCopyWebLink->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
    sbCopyWebLink->setToolTip(QStringLiteral("Kopier link til klippebord"));
    gw->addWidget(cbOffentlig, 0, 0, 1, 4);
    gw->addWidget(label("lblLink", "Link", gbWeb, edWebLink), 1, 0);
    gw->addWidget(edWebLink, 1, 1);
    gw->addWidget(sbWebSetup, 1, 2);
    gw->addWidget(sbCopyWebLink, 1, 3);
    gw->setColumnStretch(1, 1);
    c2->addWidget(gbWeb);
    c2->addStretch(1);

    // Column 3: the map.
    MapPointerGroupBox = named(new QGroupBox(QStringLiteral("Kortudsnit"), body), "MapPointerGroupBox");
    auto* gm = new QVBoxLayout(MapPointerGroupBox);
    gm->setContentsMargins(4, 4, 4, 4);
    MapPointerGroupBox->setMinimumWidth(320);

    // The two field columns and the map share the width 3 : 3 : 4.
    cols->addLayout(c1, 3);
    cols->addLayout(c2, 3);
    cols->addWidget(MapPointerGroupBox, 4);

    // Tab order: crop, position, publication, feed evaluation, subsidy.
    QWidget* order[] = {
        luAfgroede,        luAfgrSort, luEAfgroede,   luEAfgrSort,     luForfrugt,          cbZone,
        edEasting,         edNorthing, luOmraade,     edAndenNoegle,   edForsoegspladsKode, cbOffentlig,
        edWebLink,         sbWebSetup, sbCopyWebLink, chkAEClassic,    chkAETravik,         edTilskudEfteraar,
        edFradragEfteraar, edTilskud,  edFradrag,     meTilskudsTekst, edTilskudIalt};
    // Chains each widget to the next in the array's order, from the first to the last.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // These fields get the FocusOut handling in eventFilter: the zone is written and the map
    // handler told the typed position may have changed.
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbZone, edEasting, edNorthing, luOmraade, edAndenNoegle, edForsoegspladsKode,
                                         edTilskud, edFradrag, edTilskudEfteraar, edFradragEfteraar, edTilskudIalt})
        w->installEventFilter(this);
    // The crop and variety combos matter for FocusIn only; eventFilter leaves out their FocusOut.
    luAfgroede->installEventFilter(this);
    luAfgrSort->installEventFilter(this);
    luEAfgrSort->installEventFilter(this);

    // Wraps a slot so an exception from it goes to processCurrentException instead of leaving
    // through Qt's event loop.
    auto guarded = [](auto f) {
        return [f] {
            try {
                f();
            } catch (...) {
                processCurrentException();
            }
        };
    };
    // activated fires only for a choice made by the person, so only such a choice asks about a
    // crop change.
    connect(luAfgroede, &QComboBox::activated, this, guarded([this] { cropChosen(); }));
    connect(cbOffentlig, &QCheckBox::clicked, this, guarded([this] { cbOffentligClick(); }));
    connect(sbWebSetup, &QToolButton::clicked, this, guarded([this] { sbWebSetupClick(); }));
    connect(sbCopyWebLink, &QToolButton::clicked, this, guarded([this] { sbCopyWebLinkClick(); }));
    // A zone picked from the list is written at once and the map handler told.
    connect(cbZone, &QComboBox::activated, this, guarded([this] {
                TFieldLinks::write(dtmMain->cdGrundopl(), QStringLiteral("UTMZONE"), cbZone->currentText());
                MapEditExit();
            }));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Actions are updated first so the menu shows current captions and enabled states.
        host()->updateActions();
        if (QMenu* m = editMenuSource()) m->popup(mapToGlobal(p));
    });
}

void TframeGrundopl::createframe()
{
    TdtmMain* d = host()->dtm();
    // Each move in the basic data refreshes the public address.
    d->OnGrundoplAfterScroll = [this](TdtmMain* dm) {
        if (!dm->cdGrundopl()->active()) return;
        RefreshURLForOffentliggoerelseAfCurrentKardex();
        edWebLink->setEnabled(true);
        edWebLink->setBackgroundRole(QPalette::Window);
    };
}

void TframeGrundopl::bind()
{
    if (m_bound) return;
    m_bound = true;
    TdtmMain* d = host()->dtm();
    ClientDataSet* g = d->cdGrundopl();
    // Each lookup writes the lookup table's lsnnr into the named field of cdGrundopl.
    auto setLookup = [g](TwwDBLookupCombo* c, const char* field, ClientDataSet* table) {
        c->setDataSource(g);
        c->setDataField(QLatin1String(field));
        c->setLookupTable(table);
        c->setLookupField(QStringLiteral("lsnnr"));
        c->setSelected({QStringLiteral("lsnbet\t30\t\tF")});
    };
    setLookup(luAfgroede, "AFGRNR", d->cdNorm01());
    setLookup(luAfgrSort, "SORTNR", d->cdNorm02Afgr());
    setLookup(luEAfgroede, "EAFGRNR", d->cdNorm01());
    setLookup(luEAfgrSort, "ESORTNR", d->cdNorm02EAfgr());
    setLookup(luForfrugt, "FORF", d->cdNorm01());
    // A row stored over another person's change (a merge) keeps what the variety lists keep: a
    // variety of the row's crop.
    setRowRule(g, [d](const RowValueOf& valueOf) {
        for (const auto& [crop, variety] : {std::pair{"AFGRNR", "SORTNR"}, std::pair{"EAFGRNR", "ESORTNR"}}) {
            const QString sort = valueOf(QLatin1String(variety)).toString().trimmed();
            if (sort.isEmpty()) continue;
            const QString afgr = valueOf(QLatin1String(crop)).toString().trimmed();
            auto normValue = [](ClientDataSet* norm, const QString& code, const char* field) {
                return norm->active() && !code.isEmpty()
                           ? norm->lookup(QStringLiteral("lsnnr"), code, QLatin1String(field)).toString().trimmed()
                           : QString();
            };
            const QString sortProgr = normValue(d->cdNorm02(), sort, "progrbet");
            if (!afgr.isEmpty() && sortProgr == normValue(d->cdNorm01(), afgr, "progrbet")) continue;
            // The message names crop and variety by lsnbet when the norm table has one, otherwise
            // by the bare code.
            auto named = [&](ClientDataSet* norm, const QString& code) {
                const QString n = normValue(norm, code, "lsnbet");
                return n.isEmpty() ? code : n;
            };
            return getTranslation(QStringLiteral("frmMain"), QStringLiteral("string.sortIkkeIAfgroede"),
                                  QStringLiteral("Sorten %1 hører ikke til afgrøden %2. Vælg en anden handling, og "
                                                 "vælg derefter sorten på siden."))
                .arg(named(d->cdNorm02(), sort), named(d->cdNorm01(), afgr));
        }
        return QString();
    });
    luOmraade->setDataSource(g);
    luOmraade->setDataField(QStringLiteral("OmraadeId"));

    // Made once, since bind runs once (m_bound).
    m_links = new TFieldLinks(this);
    m_links->text(edEasting, g, QStringLiteral("EASTING"));
    m_links->text(edNorthing, g, QStringLiteral("NORTHING"));
    m_links->text(edAndenNoegle, g, QStringLiteral("AndenNoegle"));
    m_links->text(edForsoegspladsKode, g, QStringLiteral("ForsoegspladsKode"));
    m_links->check(cbOffentlig, g, QStringLiteral("offentlig"), QStringLiteral("True"), QStringLiteral("False"));
    m_links->check(chkAEClassic, d->cdKardex(), QStringLiteral("AEClassic"));
    m_links->check(chkAETravik, d->cdKardex(), QStringLiteral("AETravik"));
    m_links->text(edTilskudEfteraar, g, QStringLiteral("FORSTSK_EFT"));
    m_links->text(edFradragEfteraar, g, QStringLiteral("FSTSKKR_EFT"));
    m_links->text(edTilskud, g, QStringLiteral("forstsk"));
    m_links->text(edFradrag, g, QStringLiteral("FSTSKKR"));
    m_links->memo(meTilskudsTekst, g, QStringLiteral("tilskudstekst"));
    m_links->text(edTilskudIalt, g, QStringLiteral("forstskIalt"), true);
    // The zone is a combo with free text: it shows the field and writes on leaving.
    auto showZone = [this, g] {
        const QString z =
            g->active() && !g->isEmpty() ? g->fieldByName(QStringLiteral("UTMZONE")).asString() : QString();
        if (cbZone->currentText() != z) cbZone->setEditText(z);
    };
    connect(g, &ClientDataSet::currentChanged, cbZone, showZone);
    connect(g, &ClientDataSet::reset, cbZone, showZone);
    connect(g, &ClientDataSet::recordChanged, cbZone, showZone);
    showZone();
    // The stored crop is what a No to a crop change goes back to, however the list was reached
    // (a click on its arrow need not give the combo itself the focus).
    auto keepCrop = [this, g] {
        // Browse state only: during an edit the field may already hold a new crop not yet
        // confirmed.
        if (g->active() && !g->isEmpty() && g->state() == dataset::DataSetState::Browse) oldafgrnr = str(g, "AFGRNR");
    };
    connect(g, &ClientDataSet::currentChanged, this, keepCrop);
    connect(g, &ClientDataSet::reset, this, keepCrop);
    keepCrop();
    // Saving the page re-reads the trial list, which closes the basic data: the shown page opens it again.
    connect(g, &ClientDataSet::reset, this, [this, g] {
        // Only when the set is closed and this page is shown and current; the zero delay lets the
        // reset finish before the open.
        if (g->active() || !isVisible() || host()->currentPage() != pgGrundopl) return;
        QTimer::singleShot(0, this, [this] { runGuarded([this] { ensureOpen(); }); });
    });
}

bool TframeGrundopl::eventFilter(QObject* watched, QEvent* event)
{
    // The focus coming back from the combo's own list is the person choosing there, not entering it.
    if (event->type() == QEvent::FocusIn && dtmMain &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        ClientDataSet* g = dtmMain->cdGrundopl();
        // Kept on entry so cropChosen can put it back when the change is refused.
        if (watched == luAfgroede) oldafgrnr = str(g, "AFGRNR");
        // The varieties of the crop's programme only.
        if (watched == luAfgrSort) dtmMain->setFilterAfgrSort(str(g, "AfgrProgrbet"));
        if (watched == luEAfgrSort) dtmMain->setFilterEAfgrSort(str(g, "EAfgrProgrbet"));
    }
    // The three crop and variety combos are left out here: they are watched for FocusIn only.
    if (event->type() == QEvent::FocusOut && watched != luAfgroede && watched != luAfgrSort && watched != luEAfgrSort) {
        if (watched == cbZone && dtmMain) {
            // Written only when it differs from the stored zone, so leaving without a change puts
            // no row into edit.
            const QString z = cbZone->currentText().trimmed();
            if (z != str(dtmMain->cdGrundopl(), "UTMZONE"))
                runGuarded([&] { TFieldLinks::write(dtmMain->cdGrundopl(), QStringLiteral("UTMZONE"), z); });
        }
        // A press on the map that left the field is a click on the map as it stands when pressed: the
        // page holds the typed position back until that press has ended and its click is taken.
        QWidget* next = QApplication::focusWidget();
        // Only a mouse focus change onto the map view or one of its children, and only when a map
        // handler exists.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason && WebBrowser && next &&
            (next == WebBrowser || WebBrowser->isAncestorOf(next)) && TMapPointerHandler::HasInstance())
            TMapPointerHandler::ExistingInstance().PressOnTheMapComing();
        // After the field's own exit has written its value.
        QMetaObject::invokeMethod(
            this, [this] { runGuarded([this] { MapEditExit(); }); }, Qt::QueuedConnection);
    }
    return TRegisterFrame::eventFilter(watched, event);
}

void TframeGrundopl::ensureOpen()
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* k = d->cdKardex();
    // Nothing happens when the data are open already or no trial is current.
    if (d->cdGrundopl()->active() || !k->active() || k->isEmpty()) return;
    d->cdGrundopl()->open();
    // The map handler is told after the open so it reads the new row.
    MapEditExit();
}

void TframeGrundopl::MapEditExit()
{
    if (TMapPointerHandler::HasInstance()) TMapPointerHandler::ExistingInstance().HandleMapEditExit();
}

void TframeGrundopl::prepareMap()
{
#ifdef FENNARO_REGISTER_MAPS
    // The map view is made on the first call and kept; without map support m_mapPage stays null
    // and the method ends below.
    if (!WebBrowser) {
        auto* view = new TMapView(MapPointerGroupBox);
        view->setMinimumHeight(260);
        MapPointerGroupBox->layout()->addWidget(view);
        WebBrowser = view;
        m_mapPage = view;
    }
#endif
    if (!m_mapPage) return;
    TMapPointerContext ctx;
    ctx.cdGrundopl = host()->dtm()->cdGrundopl();
    ctx.page = m_mapPage;
    // QPointer, so the callback the handler keeps does nothing once the label is gone.
    QPointer<QLabel> coord = CoordLabel;
    ctx.showCoordText = [coord](const QString& t) {
        if (coord) coord->setText(t);
    };
    TMapPointerHandler::InitialiserForAktuelleGrundOplysninger(ctx, host());
}

void TframeGrundopl::initFrame()
{
    TfrmMain* h = host();
    TdtmMain* d = h->dtm();
    // bind returns at once on every entry after the first.
    bind();
    ClientDataSet* g = d->cdGrundopl();
    h->setPageCommand(QStringLiteral("acPrint"), QString(), true);
    // First: whatever the entry meets (the public address is asked for as the data open), no field
    // of a read-only trial looks editable.
    applyReadOnly();
    if (g->active()) g->close();
    // Reopened on every entry, so the page reads the current trial's row again.
    g->open();
    h->setPageCommand(QStringLiteral("acAdd"), msg(QStringLiteral("string.add")), false);
    h->setPageCommand(QStringLiteral("acDelete"), msg(QStringLiteral("string.delete")), false);
    h->setPageCommand(QStringLiteral("acCopy"), msg(QStringLiteral("string.copyGrundopl")), true);
    // Paste is offered only when a basic-data row was copied, that is, when the id is above 0.
    h->setPageCommand(QStringLiteral("acPaste"), msg(QStringLiteral("string.pasteGrundopl")), copyGrundoplId > 0);
    // The approve command's caption follows grundoplOK: "Ja" shows the caption that removes
    // approval.
    const bool approved = str(d->cdKardex(), "grundoplOK") == QLatin1String("Ja");
    h->setPageCommand(QStringLiteral("acAcceptGrundopl"),
                      approved ? msg(QStringLiteral("string.fjernGrundoplGodkendt"))
                               : msg(QStringLiteral("string.godkendtGrundopl")),
                      true);
    h->updateActions(); // the captions, before the edit menu copies them
    for (const char* n : {"acAdd", "acDelete", "acCopy", "acPaste"})
        if (QAction* a = h->action(QLatin1String(n))) a->setToolTip(a->text());
    h->SetEditMenu(editMenuSource());
    // Translation runs on the first entry only.
    if (!Ftranslated) {
        translateNewWindow(this, QString(), false);
        Ftranslated = true;
        m_links->refresh(); // the memo shows its field, not its design text
    }
    prepareMap();
    QString key, display;
    // Areas of the real country; key and display are filled by the call and passed on to the
    // combo.
    ClientDataSet* areas = TLookupHandler::Instance().GetOmraadeLookupDataSet(dtmCommon->RealCountryId(), key, display);
    TUtilsUi::InitializewwDBLookupCombo(luOmraade, areas, key, display);
    // The alternative key and the trial-site code are Swedish.
    const bool se = dtmCommon->countryId().trimmed().toUpper() == QLatin1String("SE");
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblAndenNoegle, edAndenNoegle, lblForsoegspladsKode, edForsoegspladsKode})
        w->setVisible(se);
    m_entered = true;
    FnewForsoeg = false;
    Enabler();
    // Applied again after Enabler and the other setup, which can enable widgets the read-only
    // state must keep disabled.
    applyReadOnly();
    RefreshURLForOffentliggoerelseAfCurrentKardex();
    h->updateActions();
}

// Read only: every editor shows, none changes.
void TframeGrundopl::applyReadOnly()
{
    const bool ro = host()->dtm()->readOnlyState();
    for (QWidget* w : findChildren<QWidget*>()) {
        // The total and the web link are left out, so the read-only state they have otherwise
        // stands; combos and check boxes have no read-only mode and are disabled instead.
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e != edTilskudIalt && e != edWebLink) e->setReadOnly(ro);
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setReadOnly(ro);
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w)) w->setEnabled(!ro);
    }
    // Disabled here when read-only; this method never enables it.
    if (ro) sbWebSetup->setEnabled(false);
}

void TframeGrundopl::Enabler()
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* g = d->cdGrundopl();
    // The feed-evaluation box shows only for a row whose crop has a feed code in norm01.
    grbTravik->setVisible(g->active() && !g->isEmpty() &&
                          dtmCommon->IsAfgroedeNorm01FeedCodeDefined(g->fieldByName(QStringLiteral("AFGRNR")).value()));
    // Subsidies are set by those who write every unit's trials.
    const bool subsidy = remote::roleRights(d->userrole()).writesAllUnits;
    // The box and each subsidy field are enabled together from the same role right.
    grbTilskud->setEnabled(subsidy);
    for (QWidget* w :
         std::initializer_list<QWidget*>{edTilskud, edFradrag, edTilskudEfteraar, edFradragEfteraar, meTilskudsTekst})
        w->setEnabled(subsidy);
    host()->updateActions();
}

bool TframeGrundopl::overviewMapsVisible() const
{
    return remote::roleRights(host()->dtm()->userrole()).administers;
}

bool TframeGrundopl::validateFrame()
{
    ClientDataSet* g = host()->dtm()->cdGrundopl();
    if (!g->active()) return true;
    if (meTilskudsTekst->hasFocus()) meTilskudsTekst->clearFocus(); // writes the memo
    // A pending edit is posted first, so clearPlaceWithoutCoordinates sees the posted row and
    // updateDataset stores it.
    if (g->state() == dataset::DataSetState::Edit || g->state() == dataset::DataSetState::Insert) g->post();
    clearPlaceWithoutCoordinates(*g);
    // The result of updateDataset decides whether the page may be left.
    return host()->dtm()->updateDataset(g);
}

// The zones come from the server's norm reader; a failing read passes on after the reader is closed.
void TframeGrundopl::fillUtmZones()
{
    if (!dtmCommon) return;
    ClientDataSet zones(QStringLiteral("cdUtmZoner"));
    dtmCommon->SmartOpenNorm(QStringLiteral("pcvl_getUtmZoner"), &zones);
    const dataset::Field* f = zones.findField(QStringLiteral("utmZone"));
    // With no column or a closed set the list stays empty; free text still works.
    if (!f || !zones.active()) return;
    for (int r = 0; r < zones.viewRowCount(); ++r)
        cbZone->addItem(zones.textAt(r, f->index(), false).trimmed());
}

// Without coordinates the place found from them goes too: zone, municipality, map position and validation.
void TframeGrundopl::clearPlaceWithoutCoordinates(ClientDataSet& g)
{
    // Returns when either coordinate holds a value; the clearing runs only when both are null.
    if (g.isEmpty() || !g.fieldByName(QStringLiteral("EASTING")).isNull() ||
        !g.fieldByName(QStringLiteral("NORTHING")).isNull())
        return;
    const char* cleared[] = {"UTMZONE", "kommunenr", "kommunenavn", "geox", "geoy"};
    // stale is true when the validation id is non-zero or any derived field holds a value: both
    // coordinates null but kommunenr set gives true.
    bool stale = g.fieldByName(QStringLiteral("GeovalideringId")).asInteger() != 0;
    for (const char* f : cleared)
        stale = stale || !g.fieldByName(QLatin1String(f)).isNull();
    if (!stale) return; // nothing to clear: the row stays untouched
    g.edit();
    for (const char* f : cleared)
        g.fieldByName(QLatin1String(f)).clear();
    // Set to 0, not null, which is the value the check above treats as clear.
    g.fieldByName(QStringLiteral("GeovalideringId")).setValue(0);
    g.post();
}

void TframeGrundopl::DoDestroy()
{
    // Removes the after-scroll callback, which holds this frame.
    if (TdtmMain* d = host()->dtm()) d->OnGrundoplAfterScroll = nullptr;
}

void TframeGrundopl::cropChosen()
{
    ClientDataSet* g = host()->dtm()->cdGrundopl();
    const QString now = str(g, "AFGRNR");
    // The same crop chosen again asks nothing.
    if (now == oldafgrnr) return;
    if (!Services::prompt().confirm(msg(QStringLiteral("string.skiftAfgroede")))) {
        // No puts back the crop kept on entry; an empty one becomes a null value.
        TFieldLinks::write(g, QStringLiteral("AFGRNR"), oldafgrnr.isEmpty() ? QVariant() : QVariant(oldafgrnr));
    } else {
        // Yes clears the variety, which belonged to the former crop, and the new crop becomes the
        // one to go back to.
        TFieldLinks::write(g, QStringLiteral("SORTNR"), QVariant());
        oldafgrnr = now;
    }
    // Both combos reread the fields just written.
    luAfgroede->refreshFromField();
    luAfgrSort->refreshFromField();
    Enabler();
}

void TframeGrundopl::copyGrundopl()
{
    ClientDataSet* g = host()->dtm()->cdGrundopl();
    // Only the id is kept; the paste passes it to the server together with the target trial's id.
    copyGrundoplId = g->active() && !g->isEmpty() ? g->fieldByName(QStringLiteral("id")).asInteger() : 0;
    host()->setPageCommand(QStringLiteral("acPaste"), msg(QStringLiteral("string.pasteGrundopl")), copyGrundoplId > 0);
    host()->updateActions();
}

void TframeGrundopl::pasteGrundopl()
{
    if (copyGrundoplId <= 0) return;
    if (!Services::prompt().confirm(msg(QStringLiteral("string.msgOverskrivGrundopl")))) return;
    const int id = host()->CurrentKardexIdWithSmartAbort();
    host()->dtm()->shConTovelund()->call(QStringLiteral("pasteGrundopl"), {id, copyGrundoplId});
    ClientDataSet* g = host()->dtm()->cdGrundopl();
    // Reopened so the page shows the row as the server now holds it.
    g->close();
    g->open();
    MapEditExit();
}

void TframeGrundopl::acceptGrundopl()
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* k = d->cdKardex();
    const bool approved = str(k, "grundoplOK") == QLatin1String("Ja");
    const QString q = approved ? QStringLiteral("Vil du ophæve godkendelsen af grundoplysningerne ?")
                               : QStringLiteral("Vil du godkende grundoplysningerne ?");
    if (Services::prompt().confirm(q)) {
        const int id = host()->CurrentKardexIdWithSmartAbort();
        // Ja becomes Nej and the other way round; the row is stored, the trial list reread, and
        // the same trial found again by id.
        k->edit();
        k->fieldByName(QStringLiteral("grundoplOK")).setValue(approved ? QStringLiteral("Nej") : QStringLiteral("Ja"));
        k->post();
        d->updateDataset(k);
        d->refreshKardex();
        k->locate(QStringLiteral("id"), id);
    }
    FnewForsoeg = true;
    // Runs whether or not the person confirmed, so the approve caption matches the stored state.
    initFrame();
}

void TframeGrundopl::RefreshURLForOffentliggoerelseAfCurrentKardex()
{
    ClientDataSet* k = host()->dtm()->cdKardex();
    if (!k->active() || k->isEmpty()) {
        edWebLink->clear();
        return;
    }
    try {
        edWebLink->setText(ReportsFacade()->GetURLForOffentliggoerelseAfKardex(host()->dtm()->CurrentKardexId()));
    } catch (const ENonFatalError&) {
        edWebLink->clear(); // no report address configured: nothing to show
    }
    // Shows the start of a long link.
    edWebLink->setCursorPosition(0);
}

void TframeGrundopl::cbOffentligClick()
{
    ClientDataSet* g = host()->dtm()->cdGrundopl();
    // The tick as the dataset held it before this click.
    const bool stored = g->active() && !g->isEmpty() && g->fieldByName(QStringLiteral("offentlig")).value().toBool();
    // A tick shows the link; removing a stored tick writes, saves and reloads; removing a tick
    // never stored returns at once and the background stays as it was.
    if (cbOffentlig->isChecked()) {
        RefreshURLForOffentliggoerelseAfCurrentKardex();
        edWebLink->setEnabled(true);
    } else if (stored) {
        // The untick reaches the field before the save and reload: the page's own link to the box
        // may not have run yet, and the reload would bring the stored tick back.
        const dataset::Field& f = g->fieldByName(QStringLiteral("offentlig"));
        TFieldLinks::write(g, f.fieldName(),
                           f.dataType() == dataset::FieldType::Boolean ? QVariant(false)
                                                                       : QVariant(QStringLiteral("False")));
        host()->acRefreshDataExecute();
        RefreshURLForOffentliggoerelseAfCurrentKardex();
        edWebLink->setEnabled(true);
    } else {
        return;
    }
    edWebLink->setBackgroundRole(QPalette::Window);
}

void TframeGrundopl::sbWebSetupClick()
{
    const int id = host()->CurrentKardexIdWithSmartAbort();
    // The trial row is stored before the report setup reads it.
    host()->dtm()->updateDataset(host()->dtm()->cdKardex());
    ReportsFacade()->PrintBestilResultat(id);
}

void TframeGrundopl::sbCopyWebLinkClick()
{
    // The page must pass validation, which stores its data, before anything is copied.
    if (!host()->validatePageData()) return;
    if (edWebLink->text().isEmpty()) return;
    QGuiApplication::clipboard()->setText(edWebLink->text());
}

bool TframeGrundopl::runCommand(const QString& actionName)
{
    // Every command first makes sure the data are open; an unknown name returns false and the host
    // handles it.
    ensureOpen();
    if (actionName == QLatin1String("acCopy")) {
        copyGrundopl();
    } else if (actionName == QLatin1String("acPaste")) {
        pasteGrundopl();
    } else if (actionName == QLatin1String("acAcceptGrundopl")) {
        acceptGrundopl();
    } else if (actionName == QLatin1String("acPrint")) {
        ReportsFacade()->PrintGrundOplysninger(host()->CurrentKardexIdWithSmartAbort());
    } else {
        return false;
    }
    return true;
}

bool TframeGrundopl::addNotat()
{
    return TNotatCreator::addNotat(host(), 1);
}

QMenu* TframeGrundopl::editMenuSource()
{
    return host()->popupMenu(QStringLiteral("popGrundopl"));
}

} // namespace fennaro

#include "moc_GrundoplFrame.cpp"
// The page frames' base (RegisterFrame.h) has no source file of its own.
#include "moc_RegisterFrame.cpp"
