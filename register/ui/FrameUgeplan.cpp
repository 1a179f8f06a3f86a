/*
 * Runs the week-plan register page, which has three sub-pages: the trial's planned activities, the
 * activities of one ISO week, and an overview of the host year's weeks per trial. All data lives
 * in the datasets of host()->dtm(). The widgets are built by the first initFrame, and every later
 * tab change passes through subPageChanged, which saves the activity list before sub-page 0 is
 * left. Week-list edits go through changeShownAktivitet, which writes a one-row copy of the shown
 * row in cdAktivitetFlyt and then reads the week again. Two dialogs finish the file: TfrmNorm13
 * picks or types the time of a new activity, and TdlSelectWeek collects the overview's print
 * settings.
 */
#include "FrameUgeplan.h"

#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "FieldGrid.h"
#include "FrozenColumnsView.h"
#include "GridCopy.h"
#include "MainWindow.h"
#include "PageSupport.h"
#include "RadioGroup.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RemoteErrors.h"
#include "ReportsFacade.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TranslateForm.h"
#include "Utils.h"
#include "WaitWindow.h"
#include "WeekPlan.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace fennaro {

using dataset::ClientDataSet;
using dataset::DataSetState;

namespace {
// Background for cells that cannot be edited, for the current week's header in the overview, and
// for the picker's list when own text is chosen.
const QColor kGrey(0xF4, 0xF4, 0xF0);
// An overview cell's statuses as stored, one a line (its colour follows them).
constexpr int kStatusRole = Qt::UserRole + 1;

// Blank: the empty text or one blank (two blanks are not blank).
bool blankText(const QVariant& v)
{
    // The comparison is by UTF-16 code units against a single blank, so "" and " " give a result ≤
    // 0, while "  " and "a" give > 0. A null variant counts as blank before any text is read.
    return v.isNull() || QString::compare(v.toString(), QStringLiteral(" ")) <= 0;
}

// Word-wrapped label carrying the given object name, for the help texts above the activity grid.
QLabel* wrapLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}

// The captions are read as UTF-8 so their Danish letters stay whole.
QPushButton* button(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Takes the column by value and returns the copy, so it can wrap a fieldCol call inside a column
// list; columns with the same group string share a heading.
TFieldColumn grouped(TFieldColumn c, const char* group)
{
    c.group = QString::fromUtf8(group);
    return c;
}
} // namespace

// The widgets are not made here: build() runs on the first initFrame, and pgcUgePlan stays null
// until then, which several methods check.
TframeUgeplan::TframeUgeplan(TfrmMain* host, QWidget* parent) : TRegisterFrame(host, pgUgeplan, parent)
{
    setObjectName(QStringLiteral("frameUgeplan"));
}

// The window calls this while it is still whole; by the destructor it is half gone.
void TframeUgeplan::DoDestroy()
{
    // Guarded so a second call, for example from both the window and a later teardown, saves
    // nothing twice.
    if (m_destroyed) return;
    m_destroyed = true;
    // Pairs with restoreLayout in buildAktivitet under the same key.
    if (grAktivitet) grAktivitet->saveLayout(QStringLiteral("grAktivitet"));
    // The callback captures this, so it is cleared here to keep the dtm from calling showDetails
    // on a page that is going away.
    if (host() && host()->dtm()) host()->dtm()->OnAktivitetAfterScroll = nullptr;
}

TframeUgeplan::~TframeUgeplan() = default;

QString TframeUgeplan::text(const QString& key, const QString& def) const
{
    // The key is looked up under the frame's object name "frameUgeplan"; def is returned when
    // there is no translation.
    return pageText(objectName(), key, def);
}

QList<std::pair<QString, QString>> TframeUgeplan::messageTexts() const
{
    // Each pair is a message key and its Danish default. The "%s" in askFlytAktiviteterFrem is
    // replaced with QString::replace in subPageChanged, not with a printf call.
    static const char* const texts[][2] = {
        {"string.editAdd", "Tilføj aktivitet"},
        {"string.editDelete", "Slet aktivitet"},
        {"string.norm13Title", "Vælg tidpunkt"},
        {"string.askDeleteAktivitet", "Vil du slette aktiviteten ?."},
        {"string.askFlytAktiviteterFrem", "Der findes %s aktiviteter i tidligere uger, som ikke er udført. Vil du "
                                          "flytte dem frem til den aktuelle uge ?"},
        {"string.tabIngenOpdeling", "<Ingen>"},
        {"string.kollonneNr", "Nr"},
        {"string.kollonnePlannr", "Plannr"},
        {"string.kollonneLbnr", "Lbnr"},
        {"string.kollonneTitel", "Titel"},
        {"string.kollonneUge", "Uge"},
        {"string.messageUpdateAktiviteter", "Ajourfører aktiviteter"},
        {"string.aktivitetFlyttetAfAnden", "Aktiviteten er flyttet af en anden bruger, siden ugeplanen blev vist. Den "
                                           "er ikke flyttet igen; ugeplanen viser nu, hvad der er gemt."},
        {"string.aktivitetAendretAfAnden", "Aktiviteten er ændret eller slettet af en anden bruger, siden ugeplanen "
                                           "blev vist. Den er ikke ændret her; ugeplanen viser nu, hvad der er gemt."},
    };
    return textPairs(texts);
}

// A status as the session's language names it: the texts of the status choice above the week list.
QString TframeUgeplan::statusText(const QString& code) const
{
    // Relies on the order of rgStatus's items (0 both, 1 planned, 2 done). Before rgStatus exists,
    // and for any other code, the code itself is returned. For example, during build() the first
    // fill shows the Danish codes.
    if (rgStatus && code == u"Planlagt") return rgStatus->item(1);
    if (rgStatus && code == u"Udført") return rgStatus->item(2);
    return code;
}

void TframeUgeplan::fillStatusList()
{
    // The list is read-only for the lookup column, so it is opened for writing only while it is
    // refilled.
    m_statusList->setReadOnly(false);
    m_statusList->emptyDataSet();
    for (const char* code : {"Planlagt", "Udført"}) {
        const QString c = QString::fromUtf8(code);
        m_statusList->appendRecord({c, statusText(c)});
    }
    // Merging the log makes the two rows the list's stored state, not pending inserts.
    m_statusList->mergeChangeLog();
    m_statusList->setReadOnly(true);
    // The dtm keeps its own status texts, and they are refreshed from the same translated names.
    host()->dtm()->fillStatusTekster();
    // The lookup column shows the new texts only after the grid's model is refreshed.
    if (grAktivitet) grAktivitet->fieldModel()->refreshAll();
}

int TframeUgeplan::subPage() const
{
    // Sub-page indices follow the tab order set up in build(): 0 activities, 1 week list, 2
    // overview.
    return pgcUgePlan ? pgcUgePlan->currentIndex() : 0;
}

// m_statusList must exist before buildAktivitet, because statusCol points the lookup column at it.
// The tabs are added in the order that subPage's numbers depend on.
void TframeUgeplan::build()
{
    // The two statuses: stored as their Danish codes, shown in the session's language (fillStatusList).
    m_statusList = std::make_unique<ClientDataSet>();
    m_statusList->addField(QStringLiteral("kode"), remote::FieldType::String, 20);
    m_statusList->addField(QStringLiteral("tekst"), remote::FieldType::String, 40);
    m_statusList->createDataSet();
    fillStatusList();

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    pgcUgePlan = new QTabWidget(this);
    pgcUgePlan->setObjectName(QStringLiteral("pgcUgePlan"));
    v->addWidget(pgcUgePlan);
    auto* t0 = new QWidget;
    t0->setObjectName(QStringLiteral("tabAktivitet"));
    buildAktivitet(t0);
    pgcUgePlan->addTab(t0, QStringLiteral("Aktiviteter"));
    auto* t1 = new QWidget;
    t1->setObjectName(QStringLiteral("tabUgeplan"));
    buildUgeplan(t1);
    pgcUgePlan->addTab(t1, QStringLiteral("Ugeplan"));
    auto* t2 = new QWidget;
    t2->setObjectName(QStringLiteral("tabOversigt"));
    buildOversigt(t2);
    pgcUgePlan->addTab(t2, QStringLiteral("Oversigt"));
    // Each grid's right-click menu; the commands are those the sub-page enabled.
    const std::pair<QAbstractItemView*, const char*> popups[] = {
        {grAktivitet, "popAktivitet"}, {grUgeplan, "popUgeplan"}, {grTotalOversigt, "popTotalAktivitet"}};
    // Each grid asks the host for its named menu when right-clicked; a menu name the host does not
    // know gives null, and nothing pops up.
    for (const auto& [grid, menu] : popups) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid, name = QLatin1String(menu)](const QPoint& p) {
                    if (QMenu* m = host()->popupMenu(name)) m->popup(grid->viewport()->mapToGlobal(p));
                });
    }
    // The index given is the new tab; subPageChanged compares it with m_shownSub, the tab that was
    // left.
    connect(pgcUgePlan, &QTabWidget::currentChanged, this, [this](int i) { subPageChanged(i); });
    // Each move of the activity list refreshes the detail grids below it; DoDestroy clears this
    // again.
    host()->dtm()->OnAktivitetAfterScroll = [this](TdtmMain*) { showDetails(); };
}

// The lookup stores "kode" and shows "tekst" from m_statusList. showLookupText makes the grid show
// the name, not the code.
TFieldColumn TframeUgeplan::statusCol()
{
    // "Status": stored as its code, shown and chosen in the session's language.
    TFieldColumn c = lookupCol(QStringLiteral("Status"), QStringLiteral("Status"), 10, m_statusList.get(),
                               QStringLiteral("kode"), QStringLiteral("tekst"));
    c.showLookupText = true;
    return c;
}

// The choices lambda reads m_aktivitetTekster each time it is called, so updateAktivitetTekster's
// refill shows without rebuilding the column. The 100-character limit matches the cut in
// setEgenTekst.
TFieldColumn TframeUgeplan::ownText()
{
    // "Egen tekst": typed freely, or one of the unit's ready-made texts.
    TFieldColumn c = fieldCol(QStringLiteral("Tekst"), QStringLiteral("Egen tekst"), 30, TFieldColumn::Choice);
    c.choices = [this] { return m_aktivitetTekster; };
    c.maxLength = 100;
    return c;
}

// Rereads the unit's ready-made texts only when the dtm flags them stale, then clears the flag.
// With the flag unset, the cached list stays as it is.
void TframeUgeplan::updateAktivitetTekster()
{
    TdtmMain* d = host()->dtm();
    if (!d->aktivitetTeksterNeedUpdate) return;
    ClientDataSet* t = d->cdAktivitetTekster();
    if (t->active()) t->close();
    t->open();
    m_aktivitetTekster.clear();
    // The field index is found once; the loop reads each visible row's text of that field.
    const int f = t->fieldByName(QStringLiteral("Tekst")).index();
    for (int r = 0; r < t->viewRowCount(); ++r)
        m_aktivitetTekster << t->textAt(r, f, false);
    d->aktivitetTeksterNeedUpdate = false;
}

void TframeUgeplan::buildAktivitet(QWidget* tab)
{
    TdtmMain* d = host()->dtm();
    using C = TFieldColumn;
    auto* l = new QVBoxLayout(tab);
    l->addWidget(wrapLabel("lblHjaelpAktivitet1",
                           QStringLiteral("Her planlægges tidspunkter for aktiviteter i forsøget. Planlagte stadier "
                                          "oversættes til beregnet dato/uge ud fra årets udviklingskurve for "
                                          "afgrøden."),
                           tab));
    l->addWidget(wrapLabel("lblHjaelpAktivitet2",
                           QStringLiteral("Planlagte stadier eller planlagte datoer, som stammer fra forsøgsplanen "
                                          "kan ikke ændres. Ønskes aktiviteten flyttes indtastes +/- antal uger i "
                                          "kolonnen flyttet uger."),
                           tab));
    // Left empty here; initFrame fills it on sub-page 0 with the crop earliness from the server.
    lbAfgroedeTidlighed = wrapLabel("lbAfgroedeTidlighed", QString(), tab);
    l->addWidget(lbAfgroedeTidlighed);
    // The current activity's id, for support, only with the "showid" switch.
    debugAktivitetID = new QLabel(tab);
    debugAktivitetID->setObjectName(QStringLiteral("debugAktivitetID"));
    // Without the switch the label stays hidden, and showAktivitetId then returns at once.
    debugAktivitetID->setVisible(dtmCommon && dtmCommon->showid());
    l->addWidget(debugAktivitetID);
    auto* split = new QSplitter(Qt::Vertical, tab);
    split->setObjectName(QStringLiteral("splAktivitet"));
    // The final true on a column marks it read-only. The group strings put Type, Maaltid and MtBet
    // under one heading, and the plan and calculated fields under theirs.
    grAktivitet = new TFieldGrid(
        d->cdAktivitet(),
        {grouped(fieldCol(QStringLiteral("Type"), QStringLiteral("Type"), 3, C::Text, true), "Tidspunkt"),
         grouped(fieldCol(QStringLiteral("Maaltid"), QString(), 5, C::Text, true), "Tidspunkt"),
         grouped(fieldCol(QStringLiteral("MtBet"), QString(), 24, C::Text, true), "Tidspunkt"),
         grouped(stageCol(QStringLiteral("PlanStadium"), QStringLiteral("Stadium"), 7, d->cdNorm08()), "Planlagt"),
         grouped(fieldCol(QStringLiteral("PlanDato"), QStringLiteral("Dato"), 12, C::Date), "Planlagt"),
         fieldCol(QStringLiteral("UgeFlyt"), QStringLiteral("Flyttet~uger"), 6, C::Number),
         grouped(fieldCol(QStringLiteral("aarCal"), QStringLiteral("År"), 5, C::Text, true), "Beregnet"),
         grouped(fieldCol(QStringLiteral("ugeCal"), QStringLiteral("Uge"), 5, C::Text, true), "Beregnet"),
         grouped(fieldCol(QStringLiteral("Stadium1DatoCal"), QStringLiteral("Dato"), 12, C::Text, true), "Beregnet"),
         statusCol(), ownText()},
        split);
    grAktivitet->setObjectName(QStringLiteral("grAktivitet"));
    // Restores the widths saved by DoDestroy under the same key.
    grAktivitet->restoreLayout(QStringLiteral("grAktivitet"));

    // Cell edit rights come from the row's stored values, not only the column flag; see
    // activityEditable.
    grAktivitet->fieldModel()->cellEditable = [this](int row, const TFieldColumn& c) {
        return activityEditable(row, c.field);
    };
    // Colour only: read-only columns are grey, and every cell is grey when the whole list is
    // read-only. The two plan fields are grey on rows where activityEditable locks them.
    grAktivitet->fieldModel()->cellStyle = [this](int row, const TFieldColumn& c, int role) -> QVariant {
        if (role != Qt::BackgroundRole) return QVariant();
        if (c.readOnly || host()->dtm()->cdAktivitet()->readOnly()) return kGrey;
        if ((c.field == QLatin1String("PlanStadium") || c.field == QLatin1String("PlanDato")) &&
            !activityEditable(row, c.field))
            return kGrey;
        return QVariant();
    };
    // Clicks reach sortAktivitet; the indicator starts on the calculated week, matching
    // FsortFieldName's default "ugeCal" in initFrame.
    grAktivitet->horizontalHeader()->setSectionsClickable(true);
    // The sort column's title carries the sort mark (the grid itself does not sort: the dataset does).
    grAktivitet->horizontalHeader()->setSortIndicatorShown(true);
    grAktivitet->horizontalHeader()->setSortIndicator(grAktivitet->fieldModel()->columnOf(QStringLiteral("ugeCal")),
                                                      Qt::AscendingOrder);
    connect(grAktivitet->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { sortAktivitet(c); });
    // Each move of the current activity updates the debug id label and the command states.
    connect(d->cdAktivitet(), &ClientDataSet::currentChanged, this, [this] {
        showAktivitetId();
        setActionEnabledDisabled();
    });
    auto* details = new QWidget(split);
    auto* dl = new QVBoxLayout(details);
    dl->setContentsMargins(0, 0, 0, 0);
    auto* pn = new QLabel(QStringLiteral("Måleparametre eller behandlinger bag aktiviteten"), details);
    pn->setObjectName(QStringLiteral("pnMpFsb"));
    dl->addWidget(pn);
    using CC = TFieldColumn;
    // Read-only detail grids for an activity of type M (measurement parameters) or F (treatments);
    // showDetails opens their data.
    grMaalparmAktivitet =
        new TFieldGrid(d->cdMaalparmAktivitet(),
                       {fieldCol(QStringLiteral("lsnnavn"), QStringLiteral("Måleparameter"), 24, CC::Text, true),
                        fieldCol(QStringLiteral("DATO"), QStringLiteral("Dato"), 12, CC::Text, true),
                        fieldCol(QStringLiteral("STADIUM"), QStringLiteral("Stadium"), 6, CC::Text, true),
                        fieldCol(QStringLiteral("MP_OK"), QStringLiteral("Godkendt"), 10, CC::Check, true),
                        fieldCol(QStringLiteral("UDFOERT"), QStringLiteral("Udført"), 6, CC::Check, true)},
                       details);
    grMaalparmAktivitet->setObjectName(QStringLiteral("grMaalparmAktivitet"));
    grForsbehAktivitet =
        new TFieldGrid(d->cdForsbehAktivitet(),
                       {fieldCol(QStringLiteral("ledbet"), QStringLiteral("Led"), 10, CC::Text, true),
                        fieldCol(QStringLiteral("BEH_NR"), QStringLiteral("Nr"), 4, CC::Text, true),
                        fieldCol(QStringLiteral("DATO"), QStringLiteral("Dato"), 12, CC::Text, true),
                        fieldCol(QStringLiteral("tekst"), QStringLiteral("Behandling"), 30, CC::Text, true),
                        fieldCol(QStringLiteral("UDFOERT"), QStringLiteral("Udført"), 6, CC::Check, true)},
                       details);
    grForsbehAktivitet->setObjectName(QStringLiteral("grForsbehAktivitet"));
    // All cells grey, and both grids hidden until showDetails shows the one that fits the current
    // activity's type.
    for (TFieldGrid* g : {grMaalparmAktivitet, grForsbehAktivitet}) {
        g->fieldModel()->cellStyle = [](int, const TFieldColumn&, int role) {
            return role == Qt::BackgroundRole ? QVariant(kGrey) : QVariant();
        };
        g->hide();
        dl->addWidget(g, 1);
    }
    split->addWidget(grAktivitet);
    split->addWidget(details);
    // The activity grid gets three parts of the height to the details' one.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    l->addWidget(split, 1);
}

void TframeUgeplan::buildUgeplan(QWidget* tab)
{
    TdtmMain* d = host()->dtm();
    using C = TFieldColumn;
    auto* l = new QVBoxLayout(tab);
    auto* top = new QHBoxLayout;
    auto* period = new QGroupBox(QStringLiteral("Vis periode"), tab);
    period->setObjectName(QStringLiteral("gbPeriode"));
    auto* pg = new QGridLayout(period);
    eduge = new QLineEdit(period);
    eduge->setObjectName(QStringLiteral("eduge"));
    edAar = new QLineEdit(period);
    edAar->setObjectName(QStringLiteral("edAar"));
    // Width for five digits plus a small margin, enough for a year or a week number.
    for (QLineEdit* e : {eduge, edAar}) {
        e->setReadOnly(true);
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    }
    auto* prevW = button("btnForrigeUge", "Forrige uge", period);
    auto* nextW = button("btnNaesteUge", "Næste uge", period);
    auto* prevY = button("btnForrigeAar", "Forrige år", period);
    auto* nextY = button("btnNaesteAar", "Næste år", period);
    auto* lu = new QLabel(QStringLiteral("Uge:"), period);
    lu->setObjectName(QStringLiteral("lblUge"));
    auto* la = new QLabel(QStringLiteral("År:"), period);
    la->setObjectName(QStringLiteral("lblAar"));
    pg->addWidget(lu, 0, 0);
    pg->addWidget(eduge, 0, 1);
    pg->addWidget(prevW, 0, 2);
    pg->addWidget(nextW, 0, 3);
    pg->addWidget(la, 1, 0);
    pg->addWidget(edAar, 1, 1);
    pg->addWidget(prevY, 1, 2);
    pg->addWidget(nextY, 1, 3);
    lblUgeStr = new QLabel(period);
    lblUgeStr->setObjectName(QStringLiteral("lblUgeStr"));
    lblUgeStr->hide();
    pg->addWidget(lblUgeStr, 2, 0, 1, 4);
    // Steps by one week or one year; SetcurDate then refreshes the edits and, if the list is open,
    // the week list.
    connect(prevW, &QPushButton::clicked, this, [this] { nextWeek(-1); });
    connect(nextW, &QPushButton::clicked, this, [this] { nextWeek(1); });
    connect(prevY, &QPushButton::clicked, this, [this] { nextYear(-1); });
    connect(nextY, &QPushButton::clicked, this, [this] { nextYear(1); });
    top->addWidget(period);
    rgStatus = new RadioGroup(tab);
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    rgStatus->setTitle(QStringLiteral("Vis status"));
    // Index 0 shows both statuses. Indices 1 and 2 also give statusText the translated names of
    // the two codes, so the order must stay as it is.
    rgStatus->setItems({QStringLiteral("Begge"), QStringLiteral("Planlagt"), QStringLiteral("Udført")});
    rgStatus->setItemIndex(0);
    top->addWidget(rgStatus);
    rgGrupper = new RadioGroup(tab);
    rgGrupper->setObjectName(QStringLiteral("rgGrupper"));
    rgGrupper->setTitle(QStringLiteral("Opdeling"));
    // buildSplitTabs reads 1 as a split by trial group (cdFsGrupper) and any other index above 0
    // as a split by address number (cdAdrNumre).
    rgGrupper->setItems({QStringLiteral("Ingen opdeling"), QStringLiteral("Efter forsøgsgrupper"),
                         QStringLiteral("Efter forsøgsansvarlig")});
    rgGrupper->setItemIndex(0);
    top->addWidget(rgGrupper);
    auto* move = new QGroupBox(QStringLiteral("Flyt aktivitet"), tab);
    move->setObjectName(QStringLiteral("gbFlytAktivitet"));
    auto* mg = new QGridLayout(move);
    const char* acts[][3] = {{"btnTilPlanlagt", "Til planlagt", "acMoveAktivitetToPlanlagt"},
                             {"btnTilUdfoert", "Til udført", "acMoveAktivitetToUdfoert"},
                             {"btnUgeTilbage", "En uge tilbage", "acMoveAktivitetBack"},
                             {"btnUgeFrem", "En uge frem", "acMoveAktivitetForward"}};
    // Each button only triggers the host command of the same name, so runCommand does the work.
    // i/2 and i%2 place them two by two: i=3 goes to row 1, column 1.
    for (int i = 0; i < 4; ++i) {
        auto* b = button(acts[i][0], acts[i][1], move);
        const QString action = QLatin1String(acts[i][2]);
        connect(b, &QPushButton::clicked, this, [this, action] {
            if (QAction* a = host()->action(action)) a->trigger();
        });
        // The button is the command's: usable exactly when the command is.
        if (QAction* a = host()->action(action)) {
            b->setEnabled(a->isEnabled());
            // The lambda is connected with b as context, so it is cut when the button goes.
            connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
        }
        mg->addWidget(b, i / 2, i % 2);
    }
    top->addWidget(move);
    top->addStretch(1);
    l->addLayout(top);
    // Stays hidden until a split is chosen; buildSplitTabs shows and fills it.
    pgcOpdeling = new QTabBar(tab);
    pgcOpdeling->setObjectName(QStringLiteral("pgcOpdeling"));
    pgcOpdeling->hide();
    l->addWidget(pgcOpdeling);
    QList<TFieldColumn> cols;
    // Field, caption and width in characters, the width given as text and turned into a number on
    // the next lines. Every column is read-only.
    const char* spec[][3] = {{"egetnr", "Nr.", "5"},        {"PLANNR", "Plannr", "11"},  {"LBNR", "Lbnr", "3"},
                             {"Maaltid", "Tid", "3"},       {"TITEL", "Titel", "30"},    {"MtBet", "Tidspunkt", "20"},
                             {"Tekst", "Egen tekst", "30"}, {"Status", "Status", "10"},  {"navn", "Forsøgsvært", "20"},
                             {"adr1", "Adresse 1", "20"},   {"adr2", "Adresse 2", "20"}, {"postnr", "Postnr", "4"},
                             {"postby", "By", "20"},        {"tlfnr", "Tlf", "8"},       {"mobiltlf", "Mobil", "8"}};
    for (const auto& s : spec)
        cols << fieldCol(QLatin1String(s[0]), QString::fromUtf8(s[1]), QByteArray(s[2]).toInt(), C::Text, true);
    grUgeplan = new TFieldGrid(d->cdUgeplan(), cols, tab);
    grUgeplan->setObjectName(QStringLiteral("grUgeplan"));

    grUgeplan->setSelectionBehavior(QAbstractItemView::SelectRows);
    grUgeplan->horizontalHeader()->setSortIndicatorShown(true);
    grUgeplan->horizontalHeader()->setSortIndicator(grUgeplan->fieldModel()->columnOf(QStringLiteral("PLANNR")),
                                                    Qt::AscendingOrder);
    // The list is never edited, so every cell is grey. Only the status column's display text is
    // replaced by its name in the session's language.
    grUgeplan->fieldModel()->cellStyle = [this](int row, const TFieldColumn& c, int role) -> QVariant {
        if (role == Qt::BackgroundRole) return kGrey;
        if (role == Qt::DisplayRole && c.field == QLatin1String("Status")) {
            ClientDataSet* u = host()->dtm()->cdUgeplan();
            return statusText(u->textAt(row, u->fieldByName(c.field).index(), false));
        }
        return QVariant();
    };
    connect(d->cdUgeplan(), &ClientDataSet::currentChanged, this, [this] { setActionEnabledDisabled(); });
    // A header whose field the dataset lacks only beeps. Otherwise the field becomes the sort,
    // which updateUgePlan applies again after each reload.
    connect(grUgeplan->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        ClientDataSet* u = host()->dtm()->cdUgeplan();
        const QString f = grUgeplan->fieldModel()->columns().value(c).field;
        if (!u->findField(f)) {
            QApplication::beep();
            return;
        }
        FsortUgeplanFieldName = f;
        const QString up = f.toUpper();
        // Plan number and title share values across a trial's runs, so the run number breaks ties.
        // For example, "TITEL" gives the index "TITEL;Lbnr".
        u->setIndexFieldNames(up == u"PLANNR" || up == u"TITEL" ? f + QStringLiteral(";Lbnr") : f);
        grUgeplan->horizontalHeader()->setSortIndicator(c, Qt::AscendingOrder);
        grUgeplan->fieldModel()->refreshAll();
    });
    l->addWidget(grUgeplan, 1);
    // A status change only filters again. A new split rebuilds the tabs, and buildSplitTabs ends
    // in filterUgePlan itself.
    connect(rgStatus, &RadioGroup::itemIndexChanged, this, [this] { filterUgePlan(); });
    connect(rgGrupper, &RadioGroup::itemIndexChanged, this, [this](int i) { buildSplitTabs(pgcOpdeling, i, false); });
    connect(pgcOpdeling, &QTabBar::currentChanged, this, [this] { filterUgePlan(); });
}

void TframeUgeplan::buildOversigt(QWidget* tab)
{
    auto* l = new QVBoxLayout(tab);
    auto* top = new QHBoxLayout;
    rgStatusTotal = new RadioGroup(tab);
    rgStatusTotal->setObjectName(QStringLiteral("rgStatusTotal"));
    rgStatusTotal->setTitle(QStringLiteral("Vis status"));
    rgStatusTotal->setItems({QStringLiteral("Begge"), QStringLiteral("Planlagt"), QStringLiteral("Udført")});
    rgStatusTotal->setItemIndex(0);
    rgGrupperTotal = new RadioGroup(tab);
    rgGrupperTotal->setObjectName(QStringLiteral("rgGrupperTotal"));
    rgGrupperTotal->setTitle(QStringLiteral("Opdeling"));
    rgGrupperTotal->setItems({QStringLiteral("Ingen opdeling"), QStringLiteral("Efter forsøgsgrupper"),
                              QStringLiteral("Efter forsøgsansvarlig")});
    rgGrupperTotal->setItemIndex(0);
    auto* cols = new QGroupBox(QStringLiteral("Vis kollonner"), tab);
    cols->setObjectName(QStringLiteral("gbVisKollonner"));
    auto* cl = new QVBoxLayout(cols);
    cbEgetNr = new QCheckBox(QStringLiteral("Nr"), cols);
    cbEgetNr->setObjectName(QStringLiteral("cbEgetNr"));
    cbPlannr = new QCheckBox(QStringLiteral("Plannr"), cols);
    cbPlannr->setObjectName(QStringLiteral("cbPlannr"));
    cbLbnr = new QCheckBox(QStringLiteral("Løbenr"), cols);
    cbLbnr->setObjectName(QStringLiteral("cbLbnr"));
    cbTitel = new QCheckBox(QStringLiteral("Titel"), cols);
    cbTitel->setObjectName(QStringLiteral("cbTitel"));
    // All four columns start shown; a toggle hides or shows the matching leading overview column.
    for (QCheckBox* c : {cbEgetNr, cbPlannr, cbLbnr, cbTitel}) {
        c->setChecked(true);
        cl->addWidget(c);
        connect(c, &QCheckBox::toggled, this, [this] { setTotalColumnsVisible(); });
    }
    top->addWidget(rgStatusTotal);
    top->addWidget(rgGrupperTotal);
    top->addWidget(cols);
    top->addStretch(1);
    l->addLayout(top);
    pgcOpdelingTotal = new QTabBar(tab);
    pgcOpdelingTotal->setObjectName(QStringLiteral("pgcOpdelingTotal"));
    pgcOpdelingTotal->hide();
    l->addWidget(pgcOpdelingTotal);
    // The overview is a plain item model, filled anew by createTotalOversigt each time, not bound
    // to a dataset.
    m_total = new QStandardItemModel(this);
    grTotalOversigt = new TFrozenColumnsView(tab);
    grTotalOversigt->setObjectName(QStringLiteral("grTotalOversigt"));
    grTotalOversigt->frozenView()->setObjectName(QStringLiteral("grTotalOversigtFaste"));
    grTotalOversigt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grTotalOversigt->setWordWrap(true);
    grTotalOversigt->setModel(m_total);
    // Nr, plan number, run number and title stay in place while the week columns scroll.
    grTotalOversigt->setFrozenColumns(4);
    grTotalOversigt->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    l->addWidget(grTotalOversigt, 1);
    // The chosen order is kept across every rebuild; the plan number until a title is clicked.
    connect(grTotalOversigt, &TFrozenColumnsView::titleClicked, this, [this](int c) {
        if (c < 0 || c >= m_total->columnCount()) return;
        FsortTotalColumn = c;
        sortTotal();
    });
    // A status change, a split change, or a different split tab each rebuild the overview.
    connect(rgStatusTotal, &RadioGroup::itemIndexChanged, this, [this] { createTotalOversigt(); });
    connect(rgGrupperTotal, &RadioGroup::itemIndexChanged, this,
            [this](int i) { buildSplitTabs(pgcOpdelingTotal, i, true); });
    connect(pgcOpdelingTotal, &QTabBar::currentChanged, this, [this] { createTotalOversigt(); });
}

bool TframeUgeplan::activityEditable(int row, const QString& field) const
{
    // Out-of-range rows and a closed list give false, so no cell is editable then.
    ClientDataSet* a = host()->dtm()->cdAktivitet();
    if (!a->active() || row < 0 || row >= a->viewRowCount()) return false;
    // A field the dataset lacks reads as a null variant, which blankText takes as blank.
    auto val = [a, row](const char* f) {
        const dataset::Field* fl = a->findField(QLatin1String(f));
        return fl ? a->valueAt(row, fl->index()) : QVariant();
    };
    // A planned stage can be set only while the activity has no date or stage from the trial plan.
    // A planned date also needs the planned stage to be blank. All other fields answer true here.
    if (field == QLatin1String("PlanStadium")) return blankText(val("Dato1")) && blankText(val("Stadium1"));
    if (field == QLatin1String("PlanDato"))
        return blankText(val("Dato1")) && blankText(val("Stadium1")) && blankText(val("PlanStadium"));
    return true;
}

void TframeUgeplan::initFrame(bool updateActivities)
{
    TdtmMain* d = host()->dtm();
    // Builds the widgets on the first call only; later calls reuse them.
    if (!pgcUgePlan) build();
    f_Nr = text(QStringLiteral("string.kollonneNr"), QStringLiteral("Nr"));
    f_Plannr = text(QStringLiteral("string.kollonnePlannr"), QStringLiteral("Plannr"));
    f_Lbnr = text(QStringLiteral("string.kollonneLbnr"), QStringLiteral("Lbnr"));
    f_Titel = text(QStringLiteral("string.kollonneTitel"), QStringLiteral("Titel"));
    f_Uge = text(QStringLiteral("string.kollonneUge"), QStringLiteral("Uge"));
    // Refills the own-text choices if the dtm marked them stale.
    updateAktivitetTekster();
    lbAfgroedeTidlighed->clear();
    // Defaults for the first call only; a sort chosen later is kept.
    if (FsortFieldName.isEmpty()) FsortFieldName = QStringLiteral("ugeCal");
    if (FsortUgeplanFieldName.isEmpty()) FsortUgeplanFieldName = QStringLiteral("Plannr");
    if (updateActivities) {
        PageHourglass wait;
        if (d->aktivitetNeedUpdate) {
            // The rebuild of the unit's activities can take a while: the keep-alive starts its wait anew.
            dtmCommon->resetTmKeepAlive();
            stMsgWait(
                text(QStringLiteral("string.messageUpdateAktiviteter"), QStringLiteral("Ajourfører aktiviteter")));
            // endMsgWait runs even when the call below throws.
            const auto done = qScopeGuard([] { endMsgWait(); });
            // Has the server bring the unit's activities up to date for the host year before the
            // list is read.
            d->shConTovelund()->call(QStringLiteral("syncroniseBaseAktiviteter"), {d->tvknr(), d->GetHostAar()});
        }
        ClientDataSet* a = d->cdAktivitet();
        try {
            // The list is reopened in calendar order (year, then week), whatever sort was set
            // before.
            if (a->active()) a->close();
            a->setIndexFieldNames(QStringLiteral("aar;ugenr"));
            a->open();
        } catch (const std::exception&) {
            // The list stays closed; the page shows no activities. A lost connection restarts at once.
            routeLostConnection();
        }
        // Both flags are cleared even when the open failed, so the next call does not rebuild
        // again.
        FnewForsoeg = false;
        d->aktivitetNeedUpdate = false;
        grAktivitet->fieldModel()->refreshAll();
        // With a split the overview is built once, with its tabs, below.
        if (subPage() == 2 && rgGrupperTotal->itemIndex() == 0) createTotalOversigt();
    }
    if (!Ftranslated) {
        // Runs once per page; a second translation would replace texts set since.
        translateNewWindow(this, QString(), false); // lookup combos keep their lists
        Ftranslated = true;
    }
    // Also a week chosen before the page was first shown (a change of harvest year).
    if (FcurDate.isValid()) showWeek();
    // Called again now that rgStatus exists and is translated, so the lookup shows translated
    // names in place of the bare codes of the first fill in build().
    fillStatusList();
    const int sub = subPage();
    // Each visit to sub-page 0 asks the server for the crop earliness of the current trial.
    if (sub == 0) {
        const QVariant earliness =
            d->shConTovelund()->call(QStringLiteral("getAfgroedeTidlighed"), {d->CurrentKardexId()});
        lbAfgroedeTidlighed->setText(earliness.toString());
        grAktivitet->setVisible(true);
        showAktivitetId();
    } else if (sub == 1) {
        grUgeplan->setVisible(true);
        // The split tabs follow the groups and persons that have trials now.
        if (rgGrupper->itemIndex() > 0) buildSplitTabs(pgcOpdeling, rgGrupper->itemIndex(), false, true);
    } else if (sub == 2 && rgGrupperTotal->itemIndex() > 0) {
        buildSplitTabs(pgcOpdelingTotal, rgGrupperTotal->itemIndex(), true, true);
    }
    // The first call starts on today's week; SetcurDate also fills the edits and, if the list is
    // open, the week list.
    if (!FcurDate.isValid()) SetcurDate(Services::clock().now());
    setActionEnabledDisabled();
    // The edit menu follows the sub-page; the overview has none.
    host()->SetEditMenu(editMenuSource());
}

QMenu* TframeUgeplan::editMenuSource()
{
    const int sub = subPage();
    // The overview gives null, so the host has no edit menu from this page there.
    if (sub == 0) return host()->popupMenu(QStringLiteral("popAktivitet"));
    if (sub == 1) return host()->popupMenu(QStringLiteral("popUgeplan"));
    return nullptr;
}

void TframeUgeplan::setActionEnabledDisabled()
{
    // Nothing to set before build().
    if (!pgcUgePlan) return;
    TfrmMain* h = host();
    // The lists move also while another page is shown (a save, a refresh): the commands are that page's.
    if (h->currentPage() != pgUgeplan) return;
    TdtmMain* d = h->dtm();
    const int sub = subPage();
    ClientDataSet* a = d->cdAktivitet();
    ClientDataSet* u = d->cdUgeplan();
    // A closed list counts as empty, so commands that need a row stay off.
    const bool anyA = a->active() && !a->isEmpty();
    const bool anyU = u->active() && !u->isEmpty();
    h->setPageCommand(QStringLiteral("acAdd"),
                      text(QStringLiteral("string.editAdd"), QStringLiteral("Tilføj aktivitet")), sub == 0);
    // Only type "A", the type addAktivitet gives a new row, can be deleted; deleteAktivitet checks
    // the same rule.
    h->setPageCommand(QStringLiteral("acDelete"),
                      text(QStringLiteral("string.editDelete"), QStringLiteral("Slet aktivitet")),
                      sub == 0 && anyA && fieldText(a, "Type") == QLatin1String("A"));
    const QString type = anyA ? fieldText(a, "Type") : QString();
    // Ready-made own text exists only for measurement (M) and treatment (F) activities, matching
    // setEgenTekst's two server methods.
    h->setPageCommand(QStringLiteral("acGetEgenText"), QString(),
                      sub == 0 && (type == QLatin1String("M") || type == QLatin1String("F")));
    const QString status = anyU ? fieldText(u, "Status") : QString();
    // Each status move is offered only from the other status; the week moves need only a current
    // row.
    h->setPageCommand(QStringLiteral("acMoveAktivitetToPlanlagt"), QString(), sub == 1 && status == u"Udført");
    h->setPageCommand(QStringLiteral("acMoveAktivitetToUdfoert"), QString(),
                      sub == 1 && status == QLatin1String("Planlagt"));
    h->setPageCommand(QStringLiteral("acMoveAktivitetForward"), QString(), sub == 1 && anyU);
    h->setPageCommand(QStringLiteral("acMoveAktivitetBack"), QString(), sub == 1 && anyU);
    // The activity list has no print; getPrintParm returns empty for it.
    h->setPageCommand(QStringLiteral("acPrint"), QString(), sub != 0);
    // The host applies all the page commands set above at once.
    h->updateActions();
}

bool TframeUgeplan::validateFrame()
{
    // Before build() nothing can be pending.
    if (!pgcUgePlan) return true;
    TdtmMain* d = host()->dtm();
    ClientDataSet* a = d->cdAktivitet();
    // The activities are saved when their sub-page is left (a tab change arrives after the tab bar
    // moved on), and whenever they hold a change.
    const bool pending =
        a->active() && (a->changeCount() > 0 || a->state() == DataSetState::Edit || a->state() == DataSetState::Insert);
    // On the other sub-pages, a list without changes needs no save. m_shownSub is still the
    // sub-page being left when subPageChanged calls this.
    if (m_shownSub != 0 && !pending) return true;
    try {
        if (!a->active()) return true;
        // An open edit is posted first, so it becomes part of the change log the save sends.
        if (a->state() == DataSetState::Edit || a->state() == DataSetState::Insert) a->post();
        const bool ok = d->updateDataset(a);
        // The list is reread only when the server took every change; refused changes stay in the
        // log and on screen, so they can be saved again.
        if (ok && a->changeCount() == 0) d->refreshDataset(a);
        return ok;
    } catch (...) {
        // Any exception counts as a failed save, and the caller keeps the person where they were.
        showSaveError();
        return false;
    }
}

void TframeUgeplan::subPageChanged(int index)
{
    // Set while the tab is put back below, so that programmatic change does not run this method
    // again.
    if (m_subGuard) return;
    // Leaving the activity sub-page saves it first. If the save fails, the tab bar goes back to
    // sub-page 0.
    if (m_shownSub == 0 && !validateFrame()) {
        m_subGuard = true;
        pgcUgePlan->setCurrentIndex(m_shownSub);
        m_subGuard = false;
        return;
    }
    // From here on, the shown sub-page is the new one.
    m_shownSub = index;
    TdtmMain* d = host()->dtm();
    if (index == 0) {
        // A status or week changed on the other sub-pages is stored already: show it here too.
        ClientDataSet* a = d->cdAktivitet();
        // A closed list has nothing to refresh; filterUgePlan below returns at once if the week
        // list is closed.
        if (a->active()) {
            PageHourglass wait;
            d->refreshDataset(a);
            grAktivitet->fieldModel()->refreshAll();
        }
        filterUgePlan();
    } else if (index == 1) {
        PageHourglass wait;
        // Only a person who may move the activities is asked to.
        if (!FnotDoneTestet && !d->readOnlyState()) {
            const int n = d->shConTovelund()->call(QStringLiteral("getAktivitiesNotDone"), {d->GetHostAar()}).toInt();
            if (n > 0) {
                QString q = text(QStringLiteral("string.askFlytAktiviteterFrem"),
                                 QStringLiteral("Der findes %s aktiviteter i tidligere uger, som ikke er udført. Vil "
                                                "du flytte dem frem til den aktuelle uge ?"));
                // For example, n = 3 turns "%s" into "3" in the question.
                q.replace(QStringLiteral("%s"), QString::number(n));
                // The move itself is done by the server for the host year; updateUgePlan below
                // then shows its result.
                if (Services::prompt().confirm(q))
                    d->shConTovelund()->call(QStringLiteral("moveNotDoneAktivitetToNow"), {d->GetHostAar()});
            }
            FnotDoneTestet = true;
        }
        updateUgePlan();
    } else if (index == 2 && rgGrupperTotal->itemIndex() == 0) {
        createTotalOversigt(); // with a split, initFrame builds it with the tabs
    }
    // The shared part of showing the page, without the server rebuild of the activities.
    initFrame(false);
}

// --- activities --------------------------------------------------------------------------------

void TframeUgeplan::sortAktivitet(int column)
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* a = d->cdAktivitet();
    const QString f = grAktivitet->fieldModel()->columns().value(column).field;
    // Unknown fields and a closed list do nothing. The list is saved before its order changes, and
    // a failed save stops the sort.
    if (!a->active() || !a->findField(f) || !validateFrame()) return;
    FsortFieldName = f;
    const QString low = f.toLower();
    QString order;
    // Calculated columns sort by the stored fields behind them, and all others by the field with
    // maaltid as the tie-break. For example, "Status" gives "Status;maaltid".
    if (low == u"ugecal")
        order = QStringLiteral("aar;ugenr");
    else if (low == u"aarcal")
        order = QStringLiteral("aar");
    else if (low == u"stadium1datocal")
        order = QStringLiteral("stadium1dato");
    else if (low == u"type")
        order = f;
    else
        order = f + QStringLiteral(";maaltid");
    a->setIndexFieldNames(order);
    grAktivitet->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    grAktivitet->fieldModel()->refreshAll();
}

void TframeUgeplan::showAktivitetId()
{
    // The label is hidden without the showid switch, so nothing is read then.
    if (!debugAktivitetID || !debugAktivitetID->isVisibleTo(this)) return;
    ClientDataSet* a = host()->dtm()->cdAktivitet();
    debugAktivitetID->setText(QStringLiteral("aktivitet_id: ") +
                              (a->active() && !a->isEmpty() ? fieldText(a, "id") : QString()));
}

void TframeUgeplan::showDetails()
{
    if (!pgcUgePlan) return;
    TdtmMain* d = host()->dtm();
    ClientDataSet* a = d->cdAktivitet();
    // The type of the current activity decides which detail list is opened; no row means neither.
    const QString type = a->active() && !a->isEmpty() ? fieldText(a, "Type") : QString();
    ClientDataSet* mp = d->cdMaalparmAktivitet();
    ClientDataSet* fb = d->cdForsbehAktivitet();
    // Both detail lists are closed first, so a type change never leaves the other one open.
    if (mp->active()) mp->close();
    if (fb->active()) fb->close();
    if (type == QLatin1String("M")) mp->open();
    if (type == QLatin1String("F")) fb->open();
    grMaalparmAktivitet->setVisible(type == QLatin1String("M"));
    grForsbehAktivitet->setVisible(type == QLatin1String("F"));
    // The heading says what the details list.
    if (auto* heading = findChild<QLabel*>(QStringLiteral("pnMpFsb")))
        heading->setText(type == QLatin1String("M")   ? host()->msg(QStringLiteral("string.pnMpFsbMaalparm"))
                         : type == QLatin1String("F") ? host()->msg(QStringLiteral("string.pnMpFsbForsbeh"))
                                                      : QString());
    grMaalparmAktivitet->fieldModel()->refreshAll();
    grForsbehAktivitet->fieldModel()->refreshAll();
    // The current activity's type also decides the own-text command, so the states are set again.
    setActionEnabledDisabled();
}

void TframeUgeplan::addAktivitet()
{
    TdtmMain* d = host()->dtm();
    // The grid the person was in (an open editor's too): a cancelled picker gives it the focus back,
    // as the save's re-read took it along with the editor.
    QPointer<QAbstractItemView> typedIn;
    // Walks up from the focused widget while it lies inside this page, and takes the first item
    // view found; without one, the activity grid is used.
    for (QWidget* w = QApplication::focusWidget(); w && isAncestorOf(w) && !typedIn; w = w->parentWidget())
        typedIn = qobject_cast<QAbstractItemView*>(w);
    if (!typedIn) typedIn = grAktivitet;
    // Pending edits are saved before the picker opens; if they cannot be saved, nothing is added.
    if (!validateFrame()) return;
    TfrmNorm13 picker(d->cdNorm13(), this);
    picker.setEditmt(false);
    picker.setWinTitle(text(QStringLiteral("string.norm13Title"), QStringLiteral("Vælg tidpunkt")));
    // A cancelled picker adds nothing; the focus goes back only to a view that is still visible
    // and enabled.
    if (runDialog(&picker) != QDialog::Accepted) {
        if (typedIn && typedIn->isVisible() && typedIn->isEnabled()) typedIn->setFocus(Qt::OtherFocusReason);
        return;
    }
    ClientDataSet* a = d->cdAktivitet();
    // The new activity is a row of the list's change log, so a lost connection keeps it like any typed value.
    if (!a->active()) a->open();
    a->append();
    a->fieldByName(QStringLiteral("kardex_id")).setValue(d->CurrentKardexId());
    // The chosen or typed time text is cut to 110 characters.
    a->fieldByName(QStringLiteral("MtBet")).setValue(picker.mtbet().left(110));
    // Every new activity starts planned, of type A (the one type that can be deleted), with no own
    // text and no week moves.
    a->fieldByName(QStringLiteral("Status")).setValue(QStringLiteral("Planlagt"));
    a->fieldByName(QStringLiteral("Type")).setValue(QStringLiteral("A"));
    a->fieldByName(QStringLiteral("Tekst")).setValue(QString());
    a->fieldByName(QStringLiteral("UgeFlyt")).setValue(0);
    a->post();
    // The id is read before the refresh, because the reread moves the current record.
    const bool stored = d->updateDataset(a);
    const QVariant added = stored ? a->fieldByName(QStringLiteral("id")).value() : QVariant();
    // Without a successful save the list is not reread, so the unsaved row stays in the log.
    if (stored) d->refreshDataset(a);
    grAktivitet->fieldModel()->refreshAll();
    // The row just added is current and the grid has the focus on its own text, so what is typed
    // at once goes there, not to the tab bar or the toolbar the command came from.
    if (a->active() && added.isValid() && a->locate(QStringLiteral("id"), added)) {
        grAktivitet->setFocus(Qt::OtherFocusReason);
        grAktivitet->setCurrentIndex(
            grAktivitet->model()->index(a->recNo() - 1, grAktivitet->fieldModel()->columnOf(QStringLiteral("Tekst"))));
    }
    setActionEnabledDisabled();
}

void TframeUgeplan::deleteAktivitet()
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* a = d->cdAktivitet();
    // The same rule as the delete command: a row must exist and be of type A.
    if (!a->active() || a->isEmpty() || fieldText(a, "Type") != QLatin1String("A")) return;
    if (!Services::prompt().confirm(
            text(QStringLiteral("string.askDeleteAktivitet"), QStringLiteral("Vil du slette aktiviteten ?."))))
        return;
    a->deleteRecord();
    // The save's result is not checked here; the grid shows what the list holds afterwards.
    d->updateDataset(a);
    grAktivitet->fieldModel()->refreshAll();
    setActionEnabledDisabled();
}

void TframeUgeplan::setEgenTekst()
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* a = d->cdAktivitet();
    if (!a->active() || a->isEmpty()) return;
    const QString type = fieldText(a, "Type");
    if (type != QLatin1String("M") && type != QLatin1String("F")) return;
    // The server gives the ready-made text for the current activity's id, from the method that
    // fits its type.
    const QString method =
        type == QLatin1String("M") ? QStringLiteral("getEgenTekstMaalparm") : QStringLiteral("getEgenTekstForsbeh");
    const QString t = d->shConTovelund()->call(method, {fieldInt(a, "id")}).toString();
    if (a->state() != DataSetState::Edit) a->edit();
    // Cut to 100 characters, the own-text column's maximum length.
    a->fieldByName(QStringLiteral("Tekst")).setValue(t.left(100));
    a->post();
    d->updateDataset(a);
    grAktivitet->fieldModel()->refreshAll();
}

// --- the week list ----------------------------------------------------------------------------

void TframeUgeplan::SetcurDate(const QDateTime& dt)
{
    // An invalid date is stored too but changes no week.
    FcurDate = dt;
    if (!dt.isValid()) return;
    // The ISO week with its own year: 2024-12-30 is week 1 of 2025.
    const TIsoWeek w = TWeekPlan::isoWeekOf(dt.date());
    Fuge = w.week;
    Faar = w.year;
    // Before build() the week and year are only kept; initFrame shows them once the edits exist.
    if (!eduge) return; // the page shows it when it is built
    showWeek();
    // The week list is reread only if it is already open; the first open happens when sub-page 1
    // is shown.
    if (host()->dtm()->cdUgeplan()->active()) updateUgePlan();
}

void TframeUgeplan::showWeek()
{
    eduge->setText(QString::number(Fuge));
    edAar->setText(QString::number(Faar));
    // The label gives the date range of the week that holds FcurDate.
    lblUgeStr->setText(TWeekPlan::weekRangeText(FcurDate.date(), MyDateSeparator));
    lblUgeStr->show();
}

void TframeUgeplan::nextWeek(int dir)
{
    // Seven days keep the weekday, so the ISO week moves by one, across a year end too: Monday
    // 2024-12-23 (week 52) gives Monday 2024-12-30, week 1 of 2025.
    SetcurDate(FcurDate.addDays(7 * dir));
}

void TframeUgeplan::nextYear(int dir)
{
    // TWeekPlan works out the date a year on or back; the time of day is kept.
    SetcurDate(QDateTime(TWeekPlan::stepYear(FcurDate.date(), dir), FcurDate.time()));
}

void TframeUgeplan::updateUgePlan()
{
    PageHourglass wait;
    TdtmMain* d = host()->dtm();
    ClientDataSet* u = d->cdUgeplan();
    if (u->active()) u->close();
    // The week list is the host year's activities in week Fuge of ISO year Faar.
    u->paramByName(QStringLiteral("@hostaar")).setValue(d->GetHostAar());
    u->paramByName(QStringLiteral("@ugenr")).setValue(Fuge);
    u->paramByName(QStringLiteral("@aar")).setValue(Faar);
    u->open();
    // The chosen order is set again after the open, with the run number added after the plan
    // number or the title, as a header click does.
    const QString up = FsortUgeplanFieldName.toUpper();
    if (u->findField(FsortUgeplanFieldName))
        u->setIndexFieldNames(up == u"PLANNR" || up == u"TITEL" ? FsortUgeplanFieldName + QStringLiteral(";Lbnr")
                                                                : FsortUgeplanFieldName);
    // Status and split apply to the reloaded rows, and the command states are set again.
    filterUgePlan();
}

int TframeUgeplan::splitTag(QTabBar* tabs) const
{
    // -1 means no split tab applies; it gives -1 only when the bar is both hidden and empty. The
    // "none" tab that buildSplitTabs adds also carries -1.
    if (!tabs->isVisible() && tabs->count() == 0) return -1;
    const int i = tabs->currentIndex();
    return i < 0 ? -1 : tabs->tabData(i).toInt();
}

void TframeUgeplan::filterUgePlan()
{
    ClientDataSet* u = host()->dtm()->cdUgeplan();
    if (!u->active()) return;
    // The split counts only while tabs exist; TWeekPlan builds the filter text from status, split
    // and tab.
    const int split = pgcOpdeling->count() > 0 ? rgGrupper->itemIndex() : 0;
    const QString f = TWeekPlan::filter(rgStatus->itemIndex(), split, splitTag(pgcOpdeling));
    u->setFilter(f);
    // An empty filter text switches filtering off and shows all of the week's rows.
    u->setFiltered(!f.isEmpty());
    grUgeplan->fieldModel()->refreshAll();
    setActionEnabledDisabled();
}

void TframeUgeplan::buildSplitTabs(QTabBar* tabs, int split, bool total, bool keepTab)
{
    PageHourglass wait;
    TdtmMain* d = host()->dtm();
    // Removing and adding tabs would fire currentChanged on each step; the one rebuild comes at
    // the end.
    const QSignalBlocker block(tabs);
    // Built again with the same split, the tab shown stays shown while it is still there.
    const QVariant shown = keepTab && tabs->count() > 0 ? tabs->tabData(tabs->currentIndex()) : QVariant();
    while (tabs->count() > 0)
        tabs->removeTab(0);
    if (split > 0) {
        const bool groups = split == 1;
        // Split 1 uses the trial groups, keyed by id. Any higher split uses the address numbers,
        // keyed by konsnr, which go to the server as text.
        ClientDataSet* list = groups ? d->cdFsGrupper() : d->cdAdrNumre();
        if (!list->active()) list->open();
        const QString method =
            groups ? QStringLiteral("getAntalForsoegForsoegsgruppe") : QStringLiteral("getAntalForsoegAdrsnr");
        for (int r = 0; r < list->viewRowCount(); ++r) {
            const QVariant key =
                list->valueAt(r, list->fieldByName(groups ? QStringLiteral("id") : QStringLiteral("konsnr")).index());
            const QVariant arg = groups ? key : QVariant(key.toString());
            // A group or person with no trials in the host year gets no tab.
            if (d->shConTovelund()->call(method, {arg, d->GetHostAar()}).toInt() <= 0) continue;
            const int i = tabs->addTab(list->textAt(
                r, list->fieldByName(groups ? QStringLiteral("navn") : QStringLiteral("konsnavn")).index(), false));
            // The tab's data is its key as an integer; splitTag hands it to the filter.
            tabs->setTabData(i, key.toInt());
        }
        // The trial-group split of the overview names its "none" tab untranslated.
        const QString none = total && groups
                                 ? QStringLiteral("<Ingen>")
                                 : text(QStringLiteral("string.tabIngenOpdeling"), QStringLiteral("<Ingen>"));
        // The "none" tab comes last and carries -1.
        tabs->setTabData(tabs->addTab(none), -1);
        int at = 0;
        // If the kept key is gone, the first tab becomes current.
        for (int i = 0; shown.isValid() && i < tabs->count(); ++i)
            if (tabs->tabData(i) == shown) at = i;
        tabs->setCurrentIndex(at);
    }
    // The bar shows only with a split; with split 0 it is left empty and hidden.
    tabs->setVisible(split > 0);
    if (total)
        createTotalOversigt();
    else
        filterUgePlan();
}

// A move or a status change is an edit of the activity's own row as the week list showed it, applied
// through its change log as every typed value is: it is in the log before anything goes to the server,
// so a lost connection keeps it for the person and offers it at the next sign-in, stored once; and the
// server writes it only where the weeks moved and the status are still what the person saw.
void TframeUgeplan::changeShownAktivitet(bool move, const std::function<void(ClientDataSet&)>& change)
{
    // Takes its row from the week list's current record and its edit from change; move tells the
    // conflict message whether the edit moved weeks.
    TdtmMain* d = host()->dtm();
    ClientDataSet* u = d->cdUgeplan();
    if (!u->active() || u->isEmpty()) return;
    const QVariant id = u->fieldByName(QStringLiteral("aktivitet_id")).value();
    // A row moved to another week leaves the list: the row after it (the one before, at the end) is then
    // current, as when a row is taken out of a list, never the list's first.
    const int at = u->recNo() - 1, key = u->fieldByName(QStringLiteral("aktivitet_id")).index();
    const QVariant neighbour = at + 1 < u->viewRowCount() ? u->valueAt(at + 1, key)
                               : at > 0                   ? u->valueAt(at - 1, key)
                                                          : QVariant();
    ClientDataSet* a = d->cdAktivitetFlyt();
    // What an earlier change left after its answer was told then: this one starts on what the list shows.
    if (a->active()) {
        // Changes left in the log by an earlier call are dropped, so only this edit is sent.
        if (a->changeCount() > 0) a->cancelUpdates();
        a->close();
    }
    {
        // The row as the list showed it, made here: nothing goes to the server before the change is in the log.
        const bool readOnly = a->readOnly();
        QList<dataset::Field*> fixed;
        for (int i = 0; i < a->fieldCount(); ++i)
            if (a->field(i).readOnly()) fixed << &a->field(i);
        auto opening = std::exchange(a->beforeOpen, nullptr);
        const auto back = qScopeGuard([a, readOnly, &fixed, &opening] {
            a->beforeOpen = std::move(opening);
            for (dataset::Field* f : std::as_const(fixed))
                f->setReadOnly(true);
            a->setReadOnly(readOnly);
        });
        a->setReadOnly(false);
        for (dataset::Field* f : std::as_const(fixed))
            f->setReadOnly(false);
        // An empty in-memory set with the dataset's fields.
        a->createDataSet();
        QVariantList seen;
        // Each field takes the value shown in the week list under the same name; "id" comes from
        // aktivitet_id. A field the list lacks is null.
        for (int i = 0; i < a->fieldCount(); ++i) {
            const QString name = a->field(i).fieldName();
            const dataset::Field* shown = u->findField(name == u"id" ? QStringLiteral("aktivitet_id") : name);
            seen << (shown ? shown->value() : QVariant());
        }
        a->appendRecord(seen);
        // Merging makes the shown row the baseline, so the edit below is a change against what the
        // person saw.
        a->mergeChangeLog();
    }
    a->edit();
    // change edits the row in place, between the edit and the post.
    change(*a);
    a->post();
    // Another person moved, changed or deleted it first: said in words, nothing is written, and the
    // week shows what is stored.
    bool changedMeanwhile = false, movedMeanwhile = false;
    // The handler in place before is kept and put back by the guard below, also if the save
    // throws.
    const auto standard = a->onReconcileError;
    a->onReconcileError = [&](ClientDataSet& ds, const dataset::ReconcileError& e, dataset::ReconcileRow& row) {
        // Only error code 1 is treated as a change by someone else; any other error goes to the
        // handler that was there before, or is cancelled if there was none.
        if (e.code != 1) return standard ? standard(ds, e, row) : dataset::ReconcileAction::Cancel;
        changedMeanwhile = true;
        // The conflict counts as a move when any field the server reports back is UgeFlyt, in any
        // case.
        for (auto it = e.current.cbegin(); it != e.current.cend(); ++it)
            movedMeanwhile = movedMeanwhile || it.key().compare(QLatin1String("UgeFlyt"), Qt::CaseInsensitive) == 0;
        return dataset::ReconcileAction::Cancel;
    };
    const auto standardBack = qScopeGuard([a, standard] { a->onReconcileError = standard; });
    // Its result is not read; a conflict shows only through the two flags set by the handler.
    d->updateDataset(a);
    // The list is read again rather than edited: it is never saved itself.
    updateUgePlan();
    // If the row left the week, the neighbour found before the save becomes current; if neither is
    // found, locate decides the position.
    if (!u->locate(QStringLiteral("aktivitet_id"), id) && neighbour.isValid())
        u->locate(QStringLiteral("aktivitet_id"), neighbour);
    if (!changedMeanwhile) return;
    // The moved-by-another message applies only to a week move where UgeFlyt differs; every other
    // conflict gets the general message.
    Services::prompt().warn(
        move && movedMeanwhile
            ? text(QStringLiteral("string.aktivitetFlyttetAfAnden"),
                   QStringLiteral("Aktiviteten er flyttet af en anden bruger, siden ugeplanen blev vist. Den er "
                                  "ikke flyttet igen; ugeplanen viser nu, hvad der er gemt."))
            : text(QStringLiteral("string.aktivitetAendretAfAnden"),
                   QStringLiteral("Aktiviteten er ændret eller slettet af en anden bruger, siden ugeplanen blev "
                                  "vist. Den er ikke ændret her; ugeplanen viser nu, hvad der er gemt.")));
}

void TframeUgeplan::moveAktivitetStatus(const QString& newStatus)
{
    // The lambda holds newStatus by reference, which is enough because changeShownAktivitet calls
    // it before returning.
    changeShownAktivitet(
        false, [&newStatus](ClientDataSet& a) { a.fieldByName(QStringLiteral("Status")).setValue(newStatus); });
}

void TframeUgeplan::moveAktivitetWeeks(int weeks)
{
    changeShownAktivitet(true, [weeks](ClientDataSet& a) {
        dataset::Field& moved = a.fieldByName(QStringLiteral("UgeFlyt"));
        // A null count is taken as 0: null + 1 gives 1, and -2 - 1 gives -3.
        moved.setValue((moved.isNull() ? 0 : moved.value().toInt()) + weeks);
    });
}

// --- the overview --------------------------------------------------------------------------------

void TframeUgeplan::createTotalOversigt()
{
    PageHourglass wait;
    TdtmMain* d = host()->dtm();
    ClientDataSet* t = d->cdTotalAktivitet();
    // The dataset is closed whatever way the method ends; the model keeps everything it needs.
    const auto closer = qScopeGuard([t] {
        if (t->active()) t->close();
    });
    const int host_ = d->GetHostAar().toInt();
    // As in filterUgePlan, the split counts only while the overview's tabs exist.
    const int split = pgcOpdelingTotal->count() > 0 ? rgGrupperTotal->itemIndex() : 0;
    const QString f = TWeekPlan::filter(rgStatusTotal->itemIndex(), split, splitTag(pgcOpdelingTotal));
    t->setFilter(f);
    t->setFiltered(!f.isEmpty());
    // Rows come in plan-number, run-number order. A new model row starts whenever kardex_id
    // differs from the dataset row before it.
    t->setIndexFieldNames(QStringLiteral("Plannr;Lbnr"));
    if (t->active()) t->close();
    t->open();
    m_total->clear();
    QStringList heads{f_Nr, f_Plannr, f_Lbnr, f_Titel};
    QList<TIsoWeek> weeks;
    // Weeks 31–53 of the year before the host year, then 1–53 of the host year: 23 + 53 = 76 week
    // columns after the four leading ones. For example, host year 2025 starts at week 31 of 2024.
    for (int w = 31; w <= 53; ++w)
        weeks << TIsoWeek{w, host_ - 1};
    for (int w = 1; w <= 53; ++w)
        weeks << TIsoWeek{w, host_};
    for (const TIsoWeek& w : weeks)
        heads << TWeekPlan::weekFieldName(f_Uge, w.week, w.year);
    m_total->setColumnCount(int(heads.size()));
    m_total->setHorizontalHeaderLabels(heads);
    const TIsoWeek now = TWeekPlan::isoWeekOf(Services::clock().now().date());
    auto idx = [t](const char* n) { return t->fieldByName(QLatin1String(n)).index(); };
    QVariant lastKardex;
    int row = -1;
    for (int r = 0; r < t->viewRowCount(); ++r) {
        const QVariant k = t->valueAt(r, idx("kardex_id"));
        // The first dataset row, and each change of kardex_id, add a new model row with the
        // trial's four leading cells.
        if (row < 0 || k != lastKardex) {
            lastKardex = k;
            row = m_total->rowCount();
            m_total->insertRow(row);
            auto* nr = new QStandardItem;
            // Stored as a number so the Nr column sorts numerically, not as text.
            nr->setData(t->valueAt(r, idx("EGETNR")).toInt(), Qt::DisplayRole);
            m_total->setItem(row, 0, nr);
            m_total->setItem(row, 1, new QStandardItem(t->textAt(r, idx("plannr"), false)));
            m_total->setItem(row, 2, new QStandardItem(t->textAt(r, idx("Lbnr"), false)));
            auto* title = new QStandardItem(t->textAt(r, idx("TITEL"), false));
            title->setToolTip(title->text());
            m_total->setItem(row, 3, title);
        }
        const int week = t->valueAt(r, idx("Ugenr")).toInt(), year = t->valueAt(r, idx("aar")).toInt();
        // Rows whose week falls outside the overview add no cell, but their trial row has already
        // been made.
        if (!TWeekPlan::inOverview(week, year, host_)) continue;
        const int col = 4 + int(weeks.indexOf(TIsoWeek{week, year}));
        // A week/year pair not in the column list gives indexOf -1, that is column 3, and is
        // skipped.
        if (col < 4) continue;
        QStandardItem* old = m_total->item(row, col);
        QString cell = old ? old->text() : QString();
        // The statuses as stored decide the colour; the cell shows them in the session's language.
        QString statuses = old ? old->data(kStatusRole).toString() : QString();
        // The cell is kept trimmed: the next activity of the same week starts after a blank line.
        if (!cell.isEmpty()) cell += QStringLiteral("\n\n");
        // Each part is trimmed and ends with CR LF; an empty part adds no line.
        auto line = [](const QString& s) {
            const QString tr = s.trimmed();
            return tr.isEmpty() ? QString() : tr + QStringLiteral("\r\n");
        };
        const QString status = t->textAt(r, idx("Status"), false);
        // An activity's block is its time number and text, its own text, and its translated
        // status, closed by "\n\r".
        cell += line(t->textAt(r, idx("MAALTID"), false) + QLatin1Char(' ') + t->textAt(r, idx("MTBET"), false)) +
                line(t->textAt(r, idx("Tekst"), false)) + line(statusText(status)) + QStringLiteral("\n\r");
        statuses += status + QLatin1Char('\n');
        // The trimmed text drops the trailing break of the last block.
        auto* item = new QStandardItem(cell.trimmed());
        item->setToolTip(cell.trimmed());
        item->setData(statuses, kStatusRole);
        m_total->setItem(row, col, item);
    }
    // Week cells: empty grey, done green, planned red up to this week and yellow after it.
    for (int r = 0; r < m_total->rowCount(); ++r)
        for (int c = 0; c < weeks.size(); ++c) {
            QStandardItem* it = m_total->item(r, 4 + c);
            if (!it) {
                it = new QStandardItem;
                m_total->setItem(r, 4 + c, it);
            }
            const auto colour =
                TWeekPlan::cellColour(it->data(kStatusRole).toString(), weeks.at(c).week, weeks.at(c).year, now);
            const QColor bg = TWeekPlan::colourOf(colour);
            // An invalid colour leaves the cell's default background.
            if (bg.isValid()) it->setBackground(bg);
        }
    const int nowCol = int(weeks.indexOf(now));
    // The current week's header is marked only when that week lies in the overview.
    if (nowCol >= 0) m_total->horizontalHeaderItem(4 + nowCol)->setBackground(kGrey);
    sortTotal();
    // Widths in characters (numbers in digits, the title 30, a week 14), never narrower than the title
    // with its sort mark.
    const QFontMetrics fm = grTotalOversigt->fontMetrics();
    const QHeaderView* head = grTotalOversigt->horizontalHeader();
    // Room in the header for the sort mark and margins, so the title never gets cut by it.
    const int mark = head->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, head) +
                     3 * head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head) + 8;
    for (int c = 0; c < m_total->columnCount(); ++c) {
        // Nr 5, plan number 10 and run number 3 are measured in digit widths, and the title (30)
        // and week cells (14) in average characters. For example, with a 7-pixel digit, Nr is 5·7
        // + 12 = 47 pixels unless its header needs more.
        static const int leading[] = {5, 10, 3, 30};
        const int chars = c < 4 ? leading[c] : 14;
        const int each = c < 3 ? fm.horizontalAdvance(QLatin1Char('0')) : fm.averageCharWidth();
        grTotalOversigt->setColumnWidth(c, std::max(each * chars + 12, fm.horizontalAdvance(heads.at(c)) + mark));
    }
    // Column hiding and the scroll to the shown week come after the widths.
    setTotalColumnsVisible();
}

// The overview's order: the column last clicked, a plan number or title followed by the run number;
// rows alike in it keep the order they were built in (plan number, run number).
void TframeUgeplan::sortTotal()
{
    // Before the first build there are no columns to sort.
    if (!m_total || m_total->columnCount() < 4) return;
    // The kept column may lie outside a rebuilt model, so it is clamped into range.
    const int c = std::clamp(FsortTotalColumn, 0, m_total->columnCount() - 1);
    // For example, column 0 ends ordered by Nr, ties by plan number, then by run number. Column 2
    // orders by run number, then plan number. Column 3 orders by title, then run number, then plan
    // number. A week column orders by its text, then plan number and run number.
    m_total->sort(2); // the sorts are stable: the last one is the first key
    m_total->sort(1);
    if (c == 3) {
        m_total->sort(2);
        m_total->sort(3);
    } else if (c != 1) {
        m_total->sort(c);
    }
    // Only the view's mark follows; the order itself comes from the sorts above.
    grTotalOversigt->setSortColumn(c);
}

void TframeUgeplan::setTotalColumnsVisible()
{
    // Hidden columns apply only once the overview has been built.
    if (!m_total || m_total->columnCount() < 4) return;
    const QCheckBox* boxes[] = {cbEgetNr, cbPlannr, cbLbnr, cbTitel};
    for (int i = 0; i < 4; ++i)
        grTotalOversigt->setColumnHidden(i, !boxes[i]->isChecked());
    grTotalOversigt->syncFrozen(); // the fixed columns are those ticked
    // TWeekPlan picks which overview week to scroll to from the shown week and the host year.
    const TIsoWeek target = TWeekPlan::scrollTarget(Fuge, Faar, host()->dtm()->GetHostAar().toInt());
    const QString name = TWeekPlan::weekFieldName(f_Uge, target.week, target.year);
    // The target column is found by its header text; with no rows there is nothing to scroll to.
    for (int c = 4; c < m_total->columnCount(); ++c)
        if (m_total->horizontalHeaderItem(c)->text() == name) {
            if (m_total->rowCount() > 0) grTotalOversigt->scrollTo(m_total->index(0, c));
            break;
        }
}

// --- commands ------------------------------------------------------------------------------------

QString TframeUgeplan::getPrintParm()
{
    TdtmMain* d = host()->dtm();
    const int sub = subPage();
    // An empty result makes runCommand print nothing.
    if (sub == 0) return QString();
    TWeekPlan::PrintWeek p;
    p.tvknr = d->tvknr();
    p.hostaar = d->GetHostAar();
    p.uge = Fuge;
    p.aar = Faar;
    // The week list prints its own week, sort, status and split as shown.
    if (sub == 1) {
        p.orderBy = FsortUgeplanFieldName;
        p.statusIndex = rgStatus->itemIndex();
        p.statusItem = rgStatus->item(p.statusIndex);
        p.split = pgcOpdeling->count() > 0 ? rgGrupper->itemIndex() : 0;
        p.tag = splitTag(pgcOpdeling);
        return TWeekPlan::ugeplanPrintParm(p);
    }
    // The overview asks for a start week, year and content, starting from the shown week.
    TdlSelectWeek dlg(this);
    dlg.setHostaar(p.hostaar.toInt());
    dlg.setYear(Faar);
    dlg.setWeek(Fuge);
    // A cancelled dialog gives empty text, so nothing is printed.
    if (runDialog(&dlg) != QDialog::Accepted) return QString();
    TWeekPlan::PrintOverview o;
    o.base = p;
    o.base.uge = dlg.week();
    o.base.aar = dlg.year();
    // The order sent is the sort column's name in capitals when that is one of the four column names
    // as they stand, else the plan number's.
    const QString sortName = m_total->columnCount() > FsortTotalColumn
                                 ? m_total->headerData(FsortTotalColumn, Qt::Horizontal).toString()
                                 : QString();
    const QString upper = sortName.toUpper();
    o.base.orderBy = QStringList{f_Nr, f_Plannr, f_Lbnr, f_Titel}.contains(upper) ? upper : f_Plannr;
    o.base.statusIndex = rgStatusTotal->itemIndex();
    o.base.statusItem = rgStatusTotal->item(o.base.statusIndex);
    o.base.split = pgcOpdelingTotal->count() > 0 ? rgGrupperTotal->itemIndex() : 0;
    o.base.tag = splitTag(pgcOpdelingTotal);
    // The content flags come from the dialog, and the leading columns from the page's checkboxes.
    o.showMaaltid = dlg.showMaaltid;
    o.showMtbet = dlg.showMtbet;
    o.showTekst = dlg.showTekst;
    o.showColor = dlg.showColor;
    o.showNr = cbEgetNr->isChecked();
    o.showPlannr = cbPlannr->isChecked();
    o.showLbnr = cbLbnr->isChecked();
    o.showTitel = cbTitel->isChecked();
    return TWeekPlan::overviewPrintParm(o);
}

QString TframeUgeplan::clipboardText()
{
    const int sub = subPage();
    // The two grids give their own text form.
    if (sub == 0) return grAktivitet->asText();
    if (sub == 1) return grUgeplan->asText();
    // The overview in the same form; a cell's activities stay apart on their one line.
    return gridCopyText(*grTotalOversigt, m_total->rowCount(), [this](int r, int c) {
        // simplified() turns a cell's line breaks and blank lines into single spaces.
        return m_total->item(r, c) ? m_total->item(r, c)->text().simplified() : QString();
    });
}

bool TframeUgeplan::runCommand(const QString& name)
{
    auto is = [&name](const char* n) { return name == QLatin1String(n); };
    // Add and delete need sub-page 0 as well. The other commands run on any sub-page, but
    // setActionEnabledDisabled enables them only on the one they belong to.
    if (is("acAdd") && subPage() == 0)
        addAktivitet();
    else if (is("acDelete") && subPage() == 0)
        deleteAktivitet();
    else if (is("acGetEgenText"))
        setEgenTekst();
    else if (is("acMoveAktivitetToPlanlagt"))
        moveAktivitetStatus(QStringLiteral("Planlagt"));
    else if (is("acMoveAktivitetToUdfoert"))
        moveAktivitetStatus(QStringLiteral("Udført"));
    else if (is("acMoveAktivitetForward"))
        moveAktivitetWeeks(1);
    else if (is("acMoveAktivitetBack"))
        moveAktivitetWeeks(-1);
    else if (is("acCopyClipboard"))
        QGuiApplication::clipboard()->setText(clipboardText());
    else if (is("acPrint")) {
        const QString parm = getPrintParm();
        // Prints only when getPrintParm returned settings.
        if (!parm.isEmpty()) ReportsFacade()->PrintUgePlan(parm);
    } else
        return false;
    // A handled command updates the command states; false hands an unknown command back to the
    // caller.
    setActionEnabledDisabled();
    return true;
}

// --- the activity picker -----------------------------------------------------------------------

TfrmNorm13::TfrmNorm13(ClientDataSet* list, QWidget* parent) : QDialog(parent), m_list(list)
{
    // Given list is a shared dataset; this dialog changes its order and current record.
    setObjectName(QStringLiteral("frmNorm13"));
    // The default title, kept in m_title so setMtbet can build on it.
    m_title = QStringLiteral("Tilføj måletid");
    setWindowTitle(m_title);
    auto* v = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Vælg mellem"), this);
    box->setObjectName(QStringLiteral("gbVaelgMellem"));
    auto* bl = new QHBoxLayout(box);
    btnSearch = new QRadioButton(QStringLiteral("Søg i listen"), box);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    // The dialog starts in search mode.
    btnSearch->setChecked(true);
    btnEnteryourself = new QRadioButton(QStringLiteral("Skriv selv"), box);
    btnEnteryourself->setObjectName(QStringLiteral("btnEnteryourself"));
    bl->addWidget(btnSearch);
    bl->addWidget(btnEnteryourself);
    bl->addStretch(1);
    v->addWidget(box);
    auto* find = new QHBoxLayout;
    lblFind = new QLabel(QStringLiteral("Søg:"), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setMaxLength(100);
    find->addWidget(lblFind);
    find->addWidget(edtFind, 1);
    v->addLayout(find);
    // Sorted by the time text, so the search below finds the first match in alphabetical order.
    list->setIndexFieldNames(QStringLiteral("lsnbet"));
    grNorm13 = new TFieldGrid(
        list, {fieldCol(QStringLiteral("LSNBET"), QStringLiteral("Tidspunkt"), 40, TFieldColumn::Text, true)}, this);
    grNorm13->setObjectName(QStringLiteral("grNorm13"));
    grNorm13->setSelectionBehavior(QAbstractItemView::SelectRows);
    grNorm13->setSelectionMode(QAbstractItemView::SingleSelection);
    v->addWidget(grNorm13, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = button("BtnOK", "OK", this);
    ok->setDefault(true);
    auto* cancel = button("BtnCancel", "&Luk", this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Checking either radio button goes through setOwnText, which sets both.
    connect(btnSearch, &QRadioButton::toggled, this, [this](bool on) { setOwnText(!on); });
    connect(edtFind, &QLineEdit::textEdited, this, [this](const QString& s) {
        // In own-text mode the typed text is the value, so nothing is searched; an empty text
        // keeps the current row.
        if (btnEnteryourself->isChecked() || s.isEmpty()) return;
        const int f = m_list->fieldByName(QStringLiteral("lsnbet")).index();
        // The first row whose text starts with the typed text, in any case, becomes current; recNo
        // is 1-based. For example, "bl" selects the first "Bl…" entry.
        for (int r = 0; r < m_list->viewRowCount(); ++r)
            if (m_list->textAt(r, f, false).startsWith(s, Qt::CaseInsensitive)) {
                m_list->setRecNo(r + 1);
                break;
            }
    });
    // A double click picks the row under it and closes the dialog.
    connect(grNorm13, &QAbstractItemView::doubleClicked, this, [this] { accept(); });
    // Up/down in the search field and typing in the list are handled by eventFilter.
    edtFind->installEventFilter(this);
    grNorm13->installEventFilter(this);
    translateNewWindow(this, QString(), false); // lookup combos keep their lists
    // The caption is set again because the translation may have replaced it.
    setWindowTitle(m_title);
    resize(QSize(420, 440));
    // A size saved by an earlier dialog wins over the default 420 × 440.
    const QRect saved = TdtmCommon::loadFormPos(objectName(), geometry());
    if (saved.isValid()) setGeometry(saved);
}

TfrmNorm13::~TfrmNorm13()
{
    // The geometry is stored when the dialog goes, for the next one to start from.
    TdtmCommon::saveFormPos(objectName(), geometry());
}

void TfrmNorm13::setWinTitle(const QString& t)
{
    // Kept so setMtbet can add the value after this title.
    m_title = t;
    setWindowTitle(t);
}

void TfrmNorm13::setMtbet(const QString& v)
{
    m_mtbet = v;
    // For example, the title becomes "Ret <title> - <value>", the first word translated.
    setWindowTitle(pageText(objectName(), QStringLiteral("string.captionEdit"), QStringLiteral("Ret")) +
                   QLatin1Char(' ') + m_title + QStringLiteral(" - ") + v);
}

void TfrmNorm13::setOwnText(bool own)
{
    // Blocked because btnSearch's toggled signal calls this method again.
    const QSignalBlocker b(btnSearch);
    btnSearch->setChecked(!own);
    btnEnteryourself->setChecked(own);
    lblFind->setText(own ? pageText(objectName(), QStringLiteral("string.lblFind2"), QStringLiteral("Angiv:"))
                         : pageText(objectName(), QStringLiteral("string.lblFind1"), QStringLiteral("Søg:")));
    // The list cannot be used while own text is chosen; it turns grey, and otherwise takes the
    // dialog's normal base colour.
    grNorm13->setEnabled(!own);
    QPalette p = grNorm13->palette();
    p.setColor(QPalette::Base, own ? kGrey : palette().color(QPalette::Base));
    grNorm13->setPalette(p);
}

void TfrmNorm13::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The order is set again on each show, since the dataset is shared.
    m_list->setIndexFieldNames(QStringLiteral("lsnbet"));
    // Only when editing does the list start on the existing value.
    if (m_editmt) m_list->locate(QStringLiteral("lsnbet"), m_mtbet);
    edtFind->setFocus();
}

bool TfrmNorm13::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Up and Down in the search field leave own-text mode and move the list's current record,
        // staying within 1 to recordCount.
        if (o == edtFind && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
            setOwnText(false);
            grNorm13->setFocus();
            const int r = m_list->recNo() + (k->key() == Qt::Key_Down ? 1 : -1);
            if (r >= 1 && r <= m_list->recordCount()) m_list->setRecNo(r);
            return true;
        }
        // A printable key in the list starts a new search: the field takes that character.
        if (o == grNorm13 && !k->text().isEmpty() && k->text().at(0).isPrint()) {
            edtFind->setFocus();
            edtFind->setText(k->text());
            edtFind->setCursorPosition(int(edtFind->text().size()));
            // setText does not emit textEdited, so it is emitted here to run the search on that
            // character.
            emit edtFind->textEdited(edtFind->text());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmNorm13::accept()
{
    // Own text takes the field's text as entered. Otherwise the current row gives the text and its
    // number; an empty list leaves both unchanged.
    if (btnEnteryourself->isChecked()) {
        m_mtbet = edtFind->text();
    } else if (m_list->active() && !m_list->isEmpty()) {
        m_mtbet = m_list->fieldByName(QStringLiteral("lsnbet")).asString();
        mtbetnr = m_list->fieldByName(QStringLiteral("lsnnr")).asString();
    }
    QDialog::accept();
}

// --- the overview's print settings -----------------------------------------------------------------

TdlSelectWeek::TdlSelectWeek(QWidget* parent) : QDialog(parent)
{
    // The print-settings dialog: start week and year, and which parts the overview print shows.
    setObjectName(QStringLiteral("dlSelectWeek"));
    setWindowTitle(QStringLiteral("Vælg parametre"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGroupBox(QStringLiteral("Vælg uge"), this);
    g->setObjectName(QStringLiteral("gbVaelgUge"));
    auto* gl = new QGridLayout(g);
    auto* ls = new QLabel(QStringLiteral("Start uge:"), g);
    ls->setObjectName(QStringLiteral("lblStartUge"));
    lblWeek = new QLabel(g);
    lblWeek->setObjectName(QStringLiteral("lblWeek"));
    QFont bold = lblWeek->font();
    bold.setBold(true);
    lblWeek->setFont(bold);
    auto* lh = new QLabel(QStringLiteral("(udskriften vil indeholde 8 uger frem)"), g);
    lh->setObjectName(QStringLiteral("lblOtteUger"));
    tbWeek = new QSlider(Qt::Horizontal, g);
    tbWeek->setObjectName(QStringLiteral("tbWeek"));
    // Weeks 1 to 53; a value set outside this range is clamped by the slider.
    tbWeek->setRange(1, 53);
    tbWeek->setTickPosition(QSlider::TicksBelow);
    auto* ly = new QLabel(QStringLiteral("Årstal"), g);
    ly->setObjectName(QStringLiteral("lblAarstal"));
    cbYear = new QComboBox(g);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    gl->addWidget(ls, 0, 0);
    gl->addWidget(lblWeek, 0, 1);
    gl->addWidget(lh, 0, 2);
    gl->addWidget(tbWeek, 1, 0, 1, 3);
    gl->addWidget(ly, 2, 0);
    gl->addWidget(cbYear, 2, 1);
    v->addWidget(g);
    auto* s = new QGroupBox(QStringLiteral("Vis "), this);
    s->setObjectName(QStringLiteral("gbVis"));
    auto* sl = new QVBoxLayout(s);
    SettingsStore& st = SettingsStore::user();
    const QString sec = QStringLiteral("printAktivitet");
    // Each box starts from the person's last choice, ticked when none is saved; accept writes the
    // choices back under the same keys.
    auto box = [&](const char* name, const char* caption, const char* key) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), s);
        c->setObjectName(QLatin1String(name));
        c->setChecked(st.readBool(sec, QLatin1String(key), true));
        sl->addWidget(c);
        return c;
    };
    cbMaaltid = box("cbMaaltid", "Aktivitet nr", "showMaaltid");
    cbMtbet = box("cbMtbet", "Tidspunkt", "showMtbet");
    cbEgenTekst = box("cbEgenTekst", "Egen tekst", "showEgenTekst");
    cbColor = box("cbColor", "Aktivitetsstatus med farver", "showColor");
    v->addWidget(s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = button("btnOK", "OK", this);
    ok->setDefault(true);
    auto* cancel = button("btnCancel", "Annuller", this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The bold label follows the slider.
    connect(tbWeek, &QSlider::valueChanged, this, [this](int w) { lblWeek->setText(QString::number(w)); });
    translateNewWindow(this, QString(), false); // lookup combos keep their lists
    // The week is data, not a caption: shown after the translation, which would name the label instead.
    lblWeek->setText(QString::number(tbWeek->value()));
}

void TdlSelectWeek::setHostaar(int hostaar)
{
    // The only years offered are the year before the host year and the host year, the same two the
    // overview covers.
    cbYear->clear();
    cbYear->addItem(QString::number(hostaar - 1));
    cbYear->addItem(QString::number(hostaar));
}

void TdlSelectWeek::setYear(int year)
{
    const int i = cbYear->findText(QString::number(year));
    // A year not in the list selects the first entry, the year before the host year.
    cbYear->setCurrentIndex(i < 0 ? 0 : i);
}

void TdlSelectWeek::setWeek(int week)
{
    tbWeek->setValue(week);
    // Also when the slider stood there already and so says nothing.
    lblWeek->setText(QString::number(tbWeek->value()));
}

int TdlSelectWeek::year() const
{
    // The year is the chosen entry's text as a number.
    return cbYear->currentText().toInt();
}

int TdlSelectWeek::week() const
{
    return tbWeek->value();
}

void TdlSelectWeek::accept()
{
    // The choices are kept for getPrintParm and saved as the next dialog's defaults.
    showMaaltid = cbMaaltid->isChecked();
    showMtbet = cbMtbet->isChecked();
    showTekst = cbEgenTekst->isChecked();
    showColor = cbColor->isChecked();
    SettingsStore& st = SettingsStore::user();
    const QString sec = QStringLiteral("printAktivitet");
    st.writeBool(sec, QStringLiteral("showMaaltid"), showMaaltid);
    st.writeBool(sec, QStringLiteral("showMtbet"), showMtbet);
    st.writeBool(sec, QStringLiteral("showEgenTekst"), showTekst);
    st.writeBool(sec, QStringLiteral("showColor"), showColor);
    QDialog::accept();
}

} // namespace fennaro

#include "moc_FrameUgeplan.cpp"
