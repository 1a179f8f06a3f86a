/*
 * Runs the basic-treatments page as three tabbed sub-pages over four datasets of the main data
 * module: the treatments carried out in the trial year (cdMarkbeh), a five-year organic-matter
 * form of year rows with applications hung under each year (cdOrg_stof, cdOrg_st1), and a
 * fifty-year form (cdorg50notater). initFrame builds the widgets on its first call, reopens the
 * datasets for a new trial and publishes the page commands through enableDisableActions.
 * runCommand sends Add, Delete, Copy and Paste to handlers that branch on the shown sub-page and,
 * on the five-year sub-page, on m_st1Focus, which says whether the applications panel or the year
 * grid is in use. A tab change first saves the sub-page shown until then through validateFrame.
 * Copies are held in the frame's members, so a paste can write them into another trial; a pasted
 * form replaces the whole form.
 */
#include "FrameGrundbeh.h"

#include "ClientDataSet.h"
#include "FieldGrid.h"
#include "MainWindow.h"
#include "NotatDialog.h"
#include "PageSupport.h"
#include "RecoveredChanges.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterKeptChanges.h"
#include "RegisterPickerNorms.h"
#include "ReportsFacade.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "TreatmentPicker.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;

namespace {
// A check box's stored "Ja" or "Nej" reads in a kept line as yes or no in the session's language.
void grundbehKeptCheckWords(ClientDataSet& ds, const QString& field)
{
    // Builds a two-column code/text lookup with one row for "Ja" and one for "Nej", whose texts
    // come from the global translation with the Danish word as default; setRecoveryShownValues
    // then maps the stored code of the field to that text.
    ClientDataSet words;
    words.addField(QStringLiteral("kode"), remote::FieldType::String, 3);
    words.addField(QStringLiteral("tekst"), remote::FieldType::String, 30);
    words.createDataSet();
    words.appendRecord({QStringLiteral("Ja"),
                        getTranslation(QStringLiteral("global"), QStringLiteral("string.ja"), QStringLiteral("Ja"))});
    words.appendRecord({QStringLiteral("Nej"),
                        getTranslation(QStringLiteral("global"), QStringLiteral("string.nej"), QStringLiteral("Nej"))});
    setRecoveryShownValues(ds, field, words, QStringLiteral("kode"), QStringLiteral("tekst"));
}

// A word-wrapped label under the given object name and parent; a caller may still turn wrapping
// off, as the year heading of the five-year form does.
QLabel* helpLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}
} // namespace

// Only registers the frame with its host as page pgGrundbeh. The widgets are built later, by
// initFrame's first call to build(). The object name set here is also the key under which text()
// looks up this page's texts.
TframeGrundbeh::TframeGrundbeh(TfrmMain* host, QWidget* parent) : TRegisterFrame(host, pgGrundbeh, parent)
{
    setObjectName(QStringLiteral("frameGb"));
}

TframeGrundbeh::~TframeGrundbeh()
{
    // The grids below move the focus as they go; the handler reads this frame.
    disconnect(m_focusPanel);
}

// The page's translated text for the key, looked up under the frame's object name, with def as the
// fallback.
QString TframeGrundbeh::text(const QString& key, const QString& def) const
{
    return pageText(objectName(), key, def);
}

QList<std::pair<QString, QString>> TframeGrundbeh::messageTexts() const
{
    // Key and Danish default of each message this page shows; text() and enableDisableActions ask
    // for the same keys with the same defaults.
    static const char* const texts[][2] = {
        {"string.editAddTilfoersel", "Opret tilførsel"},
        {"string.editDeleteTilfoersel", "Slet tilførsel"},
        {"string.editAddSkema", "Opret indtastningsskema"},
        {"string.editDeleteSkema", "Slet indtastningsskema"},
        {"string.editCopySkema", "Kopier indtastningsskema"},
        {"string.editPasteSkema", "Indsæt indtastningsskema"},
        {"string.editAdd", "Tilføj grundbehandling"},
        {"string.editDelete", "Slet grundbehandlinger"},
        {"string.editCopy", "Kopier grundbehandlinger"},
        {"string.editPaste", "Indsæt grundbehandlinger"},
        {"string.fjernGodkendelse", "Fjern godkendelse af grundbehandlinger"},
        {"string.godkend", "Godkend grundbehandlinger"},
        {"string.askPaste", "Indsættelse overskriver nuværende data ?."},
        {"string.askDelete", "Slet grundbehandling(er) ?."},
        {"string.askDeleteTilforsel", "Slet tilførsel ?."},
        {"string.askDeleteSkema", "Slet indtastningsskema ?."},
        {"string.askDeleteRecord", "Slet post?"},
        {"string.grundbehandlinger", "Grundbehandlinger"},
        {"string.askFjernGodkendelse", "Vil du ophæve godkendelsen af grundbehandlingerne ?"},
        {"string.askGodkend", "Vil du godkende grundbehandlingerne ?"},
        {"string.efteraar", "efterår"},
        {"string.foraar", "forår"},
        {"string.sommer", "sommer"},
    };
    return textPairs(texts);
}

// Creates the three tabs, their grids and their signal wiring. initFrame calls it once, while
// pgcGrundbeh is still null.
void TframeGrundbeh::build()
{
    TdtmMain* d = host()->dtm();
    // The month list is held by the frame for its whole life, because both monthCol and the
    // recovery values below read from it.
    m_months = makeMonthList(text(QStringLiteral("string.efteraar"), QStringLiteral("efterår")),
                             text(QStringLiteral("string.foraar"), QStringLiteral("forår")),
                             text(QStringLiteral("string.sommer"), QStringLiteral("sommer")));
    // A kept month reads as the page shows it, with its season.
    setRecoveryShownValues(*d->cdOrg_stof(), QStringLiteral("PLOVTID"), *m_months, QStringLiteral("kode"),
                           QStringLiteral("tekst"));
    setRecoveryShownValues(*d->cdOrg_st1(), QStringLiteral("UDB_TID"), *m_months, QStringLiteral("kode"),
                           QStringLiteral("tekst"));
    // H_NEDM and Halm are the two check-box columns of the organic grids, so both get the Ja/Nej
    // words.
    grundbehKeptCheckWords(*d->cdOrg_stof(), QStringLiteral("H_NEDM"));
    grundbehKeptCheckWords(*d->cdorg50notater(), QStringLiteral("Halm"));
    // Three separate lookup sets are made from cdNorm27 with the arguments 1, 2 and 3. They serve
    // the Sædskifte, OrgTilf and Sikkerhed columns of the fifty-year grid, in that order.
    m_rotation = makeGroupCopy(d->cdNorm27(), 1);
    m_manure = makeGroupCopy(d->cdNorm27(), 2);
    m_certainty = makeGroupCopy(d->cdNorm27(), 3);
    using C = TFieldColumn;
    // Month columns store the two-digit month and show it with its season.
    auto monthCol = [this](const QString& field, const QString& title) {
        // showLookupText makes the cell show the season text rather than the stored code.
        TFieldColumn c = lookupCol(field, title, 12, m_months.get(), QStringLiteral("kode"), QStringLiteral("tekst"));
        c.showLookupText = true;
        return c;
    };
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    pgcGrundbeh = new QTabWidget(this);
    pgcGrundbeh->setObjectName(QStringLiteral("pgcGrundbeh"));
    v->addWidget(pgcGrundbeh);

    auto* t0 = new QWidget;
    t0->setObjectName(QStringLiteral("tabGrundbeh"));
    auto* l0 = new QVBoxLayout(t0);
    l0->addWidget(
        helpLabel("lblHjaelpGrundbeh",
                  QStringLiteral("Her indberettes de grundbehandlinger som er udført i forsøget i forsøgsåret"), t0));
    // The year's treatments: date, stage, product with amount and unit, extent, and a read-only
    // group text.
    grMarkbeh = new TFieldGrid(
        d->cdMarkbeh(),
        {fieldCol(QStringLiteral("DATO"), QStringLiteral("Dato"), 12, C::Date),
         stageCol(QStringLiteral("STADIUM"), QStringLiteral("Udført"), 8, d->cdNorm08(), QStringLiteral("lsnbet")),
         // The product list follows the current row's norm (the data module filters it on each move).
         lookupCol(QStringLiteral("lsnnavn"), QStringLiteral("Middel"), 32, d->cdNorm03_06(), QStringLiteral("LSNNR"),
                   QStringLiteral("lsnnavn"), QStringLiteral("LSNNR")),
         fieldCol(QStringLiteral("MGD"), QStringLiteral("Mængde/ha"), 10, C::Number),
         fieldCol(QStringLiteral("enhed"), QStringLiteral("Enhed"), 5, C::Text, true),
         lookupCol(QStringLiteral("OmfangLsnbet"), QStringLiteral("Omfang"), 18, d->cdNorm35(), QStringLiteral("lsnnr"),
                   QStringLiteral("lsnbet"), QStringLiteral("OMFANG")),
         fieldCol(QStringLiteral("GroupDisplayTextLookup"), QStringLiteral("Gruppe"), 20, C::Text, true)},
        t0);
    grMarkbeh->setObjectName(QStringLiteral("grMarkbeh"));
    grMarkbeh->setSelectionBehavior(QAbstractItemView::SelectRows);
    grMarkbeh->clickMultiSelect = true;
    grMarkbeh->selectionKey = QStringLiteral("id"); // the selection outlives the re-read before an action
    grMarkbeh->setContextMenuPolicy(Qt::CustomContextMenu);
    grMarkbeh->dateArrowsEndEdit = true;
    l0->addWidget(grMarkbeh, 1);
    pgcGrundbeh->addTab(t0, QStringLiteral("Grundbehandlinger forsøgsår"));

    // The same help line sits under both organic forms, since each is created from the context
    // menu.
    const QString formLine =
        QStringLiteral("Opret indtastningsskemaet ved at trykke på højre museklik, og vælge opret indtastningsskema.");
    auto* t1 = new QWidget;
    t1->setObjectName(QStringLiteral("tab5aar"));
    auto* l1 = new QVBoxLayout(t1);
    l1->addWidget(helpLabel("lblHjaelp5aar",
                            QStringLiteral("Her udfyldes tilførsel af organisk materiale de seneste 5 år. Udfyldes "
                                           "normalt kun for gødningsforsøg - MEN LÆS I FORSØGSPLANEN"),
                            t1));
    l1->addWidget(helpLabel("lblHjaelp5aar2", formLine, t1));
    // The year grid (stretch 3) sits beside the applications panel (stretch 2) in one row.
    auto* row = new QHBoxLayout;
    grOrg_stof =
        new TFieldGrid(d->cdOrg_stof(),
                       {fieldCol(QStringLiteral("AAR"), QStringLiteral("Høst-~år"), 6, C::Text, true),
                        lookupCol(QStringLiteral("Afgroede"), QStringLiteral("Afgrøde"), 16, d->cdNorm01(),
                                  QStringLiteral("lsnnr"), QStringLiteral("lsnbet"), QStringLiteral("AFGRNR")),
                        lookupCol(QStringLiteral("EAfgroede"), QStringLiteral("Evt. efterafgrøde"), 16, d->cdNorm01(),
                                  QStringLiteral("lsnnr"), QStringLiteral("lsnbet"), QStringLiteral("E_AFGR")),
                        monthCol(QStringLiteral("PLOVTID"), QStringLiteral("Pløjet ~måned")),
                        fieldCol(QStringLiteral("H_NEDM"), QStringLiteral("Halmned-~mulding"), 8, C::Check)},
                       t1);
    grOrg_stof->setObjectName(QStringLiteral("grOrg_stof"));
    row->addWidget(grOrg_stof, 3);
    pnOrg_st1 = new QWidget(t1);
    pnOrg_st1->setObjectName(QStringLiteral("pnOrg_st1"));
    auto* p = new QVBoxLayout(pnOrg_st1);
    p->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    auto* lblTilf = helpLabel("lblOrgTilfoersel", QStringLiteral("Evt. tilførsel af organisk stof år:"), pnOrg_st1);
    lblTilf->setWordWrap(false);
    // Shows the current year's AAR. It is updated on each move of the year dataset, in initFrame
    // and in enableDisableActions.
    lblOrgAar = new QLabel(pnOrg_st1);
    head->addWidget(lblTilf);
    head->addWidget(lblOrgAar);
    head->addStretch(1);
    p->addLayout(head);
    grOrg_st1 = new TFieldGrid(d->cdOrg_st1(),
                               {lookupCol(QStringLiteral("lsnbet"), QStringLiteral("Type"), 18, d->cdNorm04(),
                                          QStringLiteral("lsnnr"), QStringLiteral("lsnbet"), QStringLiteral("LSNNR")),
                                fieldCol(QStringLiteral("MGD"), QStringLiteral("Mgd"), 6, C::Number),
                                fieldCol(QStringLiteral("Enhed"), QStringLiteral("Enh"), 3, C::Text, true),
                                monthCol(QStringLiteral("UDB_TID"), QStringLiteral("Udb måned"))},
                               pnOrg_st1);
    grOrg_st1->setObjectName(QStringLiteral("grOrg_st1"));
    p->addWidget(grOrg_st1, 1);
    // The panel starts level with the current year row: a spacer above it takes the row's offset.
    m_st1Column = new QVBoxLayout;
    // The spacer starts at zero height; placeApplications sets it to the current row's offset.
    m_st1Offset = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_st1Column->addSpacerItem(m_st1Offset);
    m_st1Column->addWidget(pnOrg_st1, 1);
    row->addLayout(m_st1Column, 2);
    l1->addLayout(row, 1);
    pgcGrundbeh->addTab(t1, QStringLiteral("Organisk gødning seneste 5 år"));

    auto* t2 = new QWidget;
    t2->setObjectName(QStringLiteral("tab50aar"));
    auto* l2 = new QVBoxLayout(t2);
    l2->addWidget(helpLabel("lblHjaelp50aar",
                            QStringLiteral("Supplerende oplysninger vedr. husdyrgødning de sidste 50 år - udfyldes "
                                           "normalt kun for gødningsforsøg - MEN LÆS I FORSØGSPLANEN"),
                            t2));
    l2->addWidget(helpLabel("lblHjaelp50aar2", formLine, t2));
    grorg50Notater = new TFieldGrid(
        d->cdorg50notater(),
        {fieldCol(QStringLiteral("Aar"), QStringLiteral("År"), 10, C::Text, true),
         lookupCol(QStringLiteral("Saedskifte"), QStringLiteral("Sædskifte"), 24, m_rotation.get(),
                   QStringLiteral("lsnnr"), QStringLiteral("lsnbet"), QStringLiteral("Saedskifte_lsnnr")),
         fieldCol(QStringLiteral("Halm"), QStringLiteral("Halm ~nedmuldet"), 10, C::Check),
         lookupCol(QStringLiteral("OrgTilf"), QStringLiteral("Tilførsel af organisk ~husdyrgødning"), 24,
                   m_manure.get(), QStringLiteral("lsnnr"), QStringLiteral("lsnbet"), QStringLiteral("OrgTilf_lsnnr")),
         lookupCol(QStringLiteral("Sikkerhed"), QStringLiteral("Oplysningernes ~sikkerhed"), 24, m_certainty.get(),
                   QStringLiteral("lsnnr"), QStringLiteral("lsnbet"), QStringLiteral("Sikkerhed_lsnnr"))},
        t2);
    grorg50Notater->setObjectName(QStringLiteral("grorg50Notater"));
    l2->addWidget(grorg50Notater, 1);
    pgcGrundbeh->addTab(t2, QStringLiteral("Niveau for organisk gødning sidste 50 år"));

    // Read-only cells are grey (the organic grids a shade darker).
    auto grey = [](TFieldGrid* g, const QColor& c) {
        // Only the background role is styled, and only for read-only columns or while the whole
        // dataset is read-only; every other role falls back to the grid's default.
        g->fieldModel()->cellStyle = [g, c](int, const TFieldColumn& col, int role) -> QVariant {
            if (role == Qt::BackgroundRole && (col.readOnly || g->fieldModel()->dataSet()->readOnly())) return c;
            return QVariant();
        };
    };
    grey(grMarkbeh, QColor(0xF4, 0xF4, 0xF0));
    for (TFieldGrid* g : {grOrg_stof, grOrg_st1, grorg50Notater})
        grey(g, QColor(0xEE, 0xED, 0xEA));
    // The fifty-year grid can be edited only once its form exists, that is, once the dataset has
    // rows. The row and column arguments are ignored.
    grorg50Notater->fieldModel()->cellEditable = [this](int, const TFieldColumn&) {
        return hasRows(host()->dtm()->cdorg50notater());
    };
    // A right click or entering a cell records whether the applications grid is in use, then
    // refreshes the commands. The shared menu therefore pops up with the actions of the grid that
    // was clicked.
    for (TFieldGrid* g : {grMarkbeh, grOrg_stof, grOrg_st1, grorg50Notater}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& pos) {
            m_st1Focus = g == grOrg_st1;
            enableDisableActions();
            if (QMenu* m = editMenuSource()) m->popup(g->viewport()->mapToGlobal(pos));
        });
        connect(g, &TFieldGrid::cellEntered, this, [this, g] {
            m_st1Focus = g == grOrg_st1;
            enableDisableActions();
        });
    }
    // Rows by key: a basic treatment or an application added with Insert, a year deleted with Ctrl+Delete.
    // A read-only register takes none.
    grMarkbeh->onInsertKey = [this] {
        if (!host()->dtm()->getReadOnlyState()) host()->dtm()->cdMarkbeh()->append();
    };
    // Each application is saved under a year's id (org_stof_id), so none is added before a year
    // row exists.
    grOrg_st1->onInsertKey = [this] {
        TdtmMain* d = host()->dtm();
        if (!d->getReadOnlyState() && hasRows(d->cdOrg_stof())) d->cdOrg_st1()->append();
    };
    // The deletion stays in the dataset until validateFrame saves the five-year sub-page.
    grOrg_stof->onDeleteKey = [this] {
        TdtmMain* d = host()->dtm();
        if (d->getReadOnlyState() || !hasRows(d->cdOrg_stof()) ||
            !Services::prompt().confirm(text(QStringLiteral("string.askDeleteRecord"), QStringLiteral("Slet post?"))))
            return;
        d->cdOrg_stof()->deleteRecord();
        enableDisableActions();
    };
    // This follows the keyboard focus between the year grid and the applications panel, but only
    // within this frame and only while the five-year sub-page is shown. The commands are refreshed
    // only when the side actually changes.
    m_focusPanel = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !isAncestorOf(now) || m_shownSub != 1) return;
        const bool st1 = pnOrg_st1->isAncestorOf(now) || now == pnOrg_st1;
        if (st1 != m_st1Focus) {
            m_st1Focus = st1;
            enableDisableActions();
        }
    });
    connect(d->cdOrg_stof(), &ClientDataSet::currentChanged, this,
            [this] { lblOrgAar->setText(fieldText(host()->dtm()->cdOrg_stof(), "AAR")); });
    // The panel is moved whenever the current year changes or the grid scrolls, so it stays level
    // with that year.
    connect(grOrg_stof->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { placeApplications(); });
    connect(grOrg_stof->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeApplications(); });
    // Resizes, moves and shows of the viewport reach eventFilter, which places the panel again.
    grOrg_stof->viewport()->installEventFilter(this);
    connect(pgcGrundbeh, &QTabWidget::currentChanged, this, [this](int i) { subPageChanged(i); });
}

bool TframeGrundbeh::eventFilter(QObject* o, QEvent* e)
{
    // The rows' place changes with the grid's size and its header.
    if (grOrg_stof && o == grOrg_stof->viewport() &&
        (e->type() == QEvent::Resize || e->type() == QEvent::Move || e->type() == QEvent::Show))
        placeApplications(false); // inside a layout pass: the spacer waits for the next one
    return TRegisterFrame::eventFilter(o, e);
}

// Puts the current row's top, in grid coordinates, into the spacer above the applications panel.
// The mapping adds the viewport's offset within the grid, such as the header. For example, with
// the viewport 24 px below the grid's top and the row at 40, the spacer becomes 64. A row scrolled
// above the viewport is clamped to 0, and with no current row the panel goes to the top.
void TframeGrundbeh::placeApplications(bool now)
{
    if (!m_st1Offset) return;
    int top = 0;
    const QModelIndex cur = grOrg_stof->currentIndex();
    if (cur.isValid()) {
        const QRect r = grOrg_stof->visualRect(cur);
        QWidget* vp = grOrg_stof->viewport();
        if (r.isValid()) top = vp->mapTo(grOrg_stof, QPoint(0, std::clamp(r.top(), 0, vp->height()))).y();
    }
    // An unchanged height returns at once; resize events from the layout pass would otherwise
    // start the same work again.
    if (m_st1Offset->sizeHint().height() == top) return;
    m_st1Offset->changeSize(0, top, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_st1Column->invalidate();
    // The layout is applied at once only when now is true; otherwise the next layout pass picks up
    // the change.
    if (QLayout* l = grOrg_stof->parentWidget()->layout(); l && now) l->activate();
}

// Before build() no tab widget exists, and sub-page 0 is reported.
int TframeGrundbeh::subPage() const
{
    return pgcGrundbeh ? pgcGrundbeh->currentIndex() : 0;
}

// The sub-page being left must save first. If it cannot, the tab bar is set back to it, and the
// guard keeps that reset from coming back in here. After a good save the panel focus is cleared
// and initFrame refreshes the page for the new sub-page.
void TframeGrundbeh::subPageChanged(int index)
{
    if (m_subGuard) return;
    if (!validateFrame()) {
        m_subGuard = true;
        pgcGrundbeh->setCurrentIndex(m_shownSub);
        m_subGuard = false;
        return;
    }
    m_shownSub = index;
    m_st1Focus = false;
    initFrame();
}

// Closing before opening makes the dataset read its rows again even when it is already open.
void TframeGrundbeh::reopen(ClientDataSet* ds)
{
    if (ds->active()) ds->close();
    ds->open();
}

// Each entry to the page, or change of sub-page, comes through here. The group lookup is
// initialised only once per frame. The stage list is filtered by the trial's crop number (AFGRNR).
void TframeGrundbeh::initFrame()
{
    TdtmMain* d = host()->dtm();
    if (!pgcGrundbeh) build();
    if (!m_initialized) {
        d->InitGrundBehGroupLookupDataSet();
        m_initialized = true;
    }
    d->setFilterStadium(fieldText(d->cdKardex(), "AFGRNR"));
    // For a new trial the page goes back to the first sub-page without validating (the guard) and
    // reads all four datasets again, under an hourglass.
    if (FnewForsoeg) {
        PageHourglass wait;
        m_subGuard = true;
        pgcGrundbeh->setCurrentIndex(0);
        m_subGuard = false;
        m_shownSub = 0;
        for (ClientDataSet* ds : {d->cdMarkbeh(), d->cdOrg_stof(), d->cdOrg_st1(), d->cdorg50notater()})
            reopen(ds);
        FnewForsoeg = false;
    }
    // The product list is cleared of its row filter for the host year only on sub-page 0, and only
    // when the shared data module exists.
    if (subPage() == 0 && dtmCommon) dtmCommon->clearFilterNorm03_06(d->cdNorm03_06(), d->GetHostAar());
    lblOrgAar->setText(fieldText(d->cdOrg_stof(), "AAR"));
    if (!Ftranslated) {
        translateNewWindow(this);
        Ftranslated = true;
    }
    enableDisableActions();
    host()->SetEditMenu(editMenuSource());
}

// Sets the text and enabled state of every page command. The approve command's text toggles with
// the trial's markbehOK value. Add, Delete, Copy and Paste take their texts from the key/default
// pairs handed to set.
void TframeGrundbeh::enableDisableActions()
{
    TfrmMain* h = host();
    TdtmMain* d = h->dtm();
    const bool ja = fieldText(d->cdKardex(), "markbehOK") == QLatin1String("Ja");
    h->setPageCommand(
        QStringLiteral("acAcceptMarkbeh"),
        ja ? text(QStringLiteral("string.fjernGodkendelse"), QStringLiteral("Fjern godkendelse af grundbehandlinger"))
           : text(QStringLiteral("string.godkend"), QStringLiteral("Godkend grundbehandlinger")),
        true);
    h->setPageCommand(QStringLiteral("acPrint"), QString(), true);
    auto set = [h, this](bool add, bool del, bool copy, bool paste, bool all, const char* a, const char* ad,
                         const char* b, const char* bd, const char* c, const char* cd, const char* p, const char* pd) {
        h->setPageCommand(QStringLiteral("acAdd"), text(QLatin1String(a), QString::fromUtf8(ad)), add);
        h->setPageCommand(QStringLiteral("acDelete"), text(QLatin1String(b), QString::fromUtf8(bd)), del);
        h->setPageCommand(QStringLiteral("acCopy"), text(QLatin1String(c), QString::fromUtf8(cd)), copy);
        h->setPageCommand(QStringLiteral("acPaste"), text(QLatin1String(p), QString::fromUtf8(pd)), paste);
        h->setPageCommand(QStringLiteral("acSelectAll"), QString(), all);
    };
    const int sub = subPage();
    if (sub == 0) {
        // Treatments: Add is always on. Delete, Copy and Select all need rows, and Paste needs
        // something copied.
        const bool rows = hasRows(d->cdMarkbeh());
        set(true, rows, rows, !copyMarkbehIds.isEmpty(), rows, "string.editAdd", "Tilføj grundbehandling",
            "string.editDelete", "Slet grundbehandlinger", "string.editCopy", "Kopier grundbehandlinger",
            "string.editPaste", "Indsæt grundbehandlinger");
    } else if (sub == 1) {
        const bool years = hasRows(d->cdOrg_stof());
        // Panel in use with a form present: only adding, and deleting an existing application.
        if (m_st1Focus && years)
            set(true, hasRows(d->cdOrg_st1()), false, false, false, "string.editAddTilfoersel", "Opret tilførsel",
                "string.editDeleteTilfoersel", "Slet tilførsel", "string.editCopySkema", "Kopier indtastningsskema",
                "string.editPasteSkema", "Indsæt indtastningsskema");
        else
            set(!years, years, years, copyorg_stofKardex_id > 0, false, "string.editAddSkema",
                "Opret indtastningsskema", "string.editDeleteSkema", "Slet indtastningsskema", "string.editCopySkema",
                "Kopier indtastningsskema", "string.editPasteSkema", "Indsæt indtastningsskema");
        // The applications panel is visible only while the form has years.
        pnOrg_st1->setVisible(years);
        // A form made, pasted or deleted here is read again: the heading follows its current year.
        lblOrgAar->setText(fieldText(d->cdOrg_stof(), "AAR"));
    } else {
        // The fifty-year form follows the same rule: create while empty, delete or copy when
        // present, paste after a copy.
        const bool rows = hasRows(d->cdorg50notater());
        set(!rows, rows, rows, copyorg50Kardex_id > 0, false, "string.editAddSkema", "Opret indtastningsskema",
            "string.editDeleteSkema", "Slet indtastningsskema", "string.editCopySkema", "Kopier indtastningsskema",
            "string.editPasteSkema", "Indsæt indtastningsskema");
    }
    h->updateActions(); // the read-only lock is the window's
}

// Saves the sub-page shown until now and returns whether it saved. It is true before the page was
// built. Any exception is reported and gives false, which keeps the tab on the old sub-page.
bool TframeGrundbeh::validateFrame()
{
    if (!pgcGrundbeh) return true;
    TdtmMain* d = host()->dtm();
    try {
        // The sub-page shown until now: a tab change arrives after the tab bar moved on.
        const int sub = m_shownSub;
        if (sub == 0) {
            const bool ok = d->updateDataset(d->cdMarkbeh());
            // The treatments are read back only after a good save.
            if (ok) d->refreshDataset(d->cdMarkbeh());
            return ok;
        }
        if (sub == 1) {
            bool ok = true;
            // Applications are saved before their years. The && below leaves the years unsaved
            // when the applications fail.
            if (d->cdOrg_st1()->active()) ok = d->updateDataset(d->cdOrg_st1());
            return ok && d->updateDataset(d->cdOrg_stof());
        }
        return d->updateDataset(d->cdorg50notater());
    } catch (...) {
        showSaveError();
        return false;
    }
}

// Called from the product picker's add button. It acts only on the treatments sub-page and with a
// product number. It appends and posts one row carrying LSNNR; the server save comes later,
// through validateFrame or another save.
void TframeGrundbeh::addToBehandling(const QString& lsnnr)
{
    if (subPage() != 0 || lsnnr.isEmpty()) return;
    ClientDataSet* m = host()->dtm()->cdMarkbeh();
    m->append();
    m->fieldByName(QStringLiteral("LSNNR")).setValue(lsnnr);
    m->post();
}

// Add on each sub-page: the product picker for treatments, a new application when the panel is in
// use on a form, otherwise a server call that creates the form, after which the form is read
// again. With no trial the id call ends the command, as in deleteFrame.
void TframeGrundbeh::addFrame()
{
    TdtmMain* d = host()->dtm();
    const int id = host()->CurrentKardexIdWithSmartAbort();
    const int sub = subPage();
    if (sub == 0) {
        TRegisterPickerNorms norms(d);
        TfrmNorm03_06 picker(this);
        picker.setDtm(&norms);
        picker.setNormType(TNormType::no03_06);
        picker.openedBy = this;
        // Each added row would otherwise filter the product list by its norm.
        ClientDataSet* m = d->cdMarkbeh();
        // The scroll handler is taken out while the picker runs. The scope guard puts it back even
        // if the dialog throws, and then runs it once for the row current at that point.
        const auto scroll = m->afterScroll;
        m->afterScroll = nullptr;
        const auto restore = qScopeGuard([m, scroll] {
            m->afterScroll = scroll;
            // The list follows the row that is current now, as after any move.
            if (scroll && m->active()) scroll(*m);
        });
        runDialog(&picker);
    } else if (sub == 1 && m_st1Focus && hasRows(d->cdOrg_stof())) {
        d->cdOrg_st1()->append();
    } else if (sub == 1) {
        // Kept until answered: a lost connection keeps the new form for its person.
        sendRegisterCall(TRegisterCall::AddOrgStof, {id}, id, QString());
        reopen(d->cdOrg_stof());
    } else {
        sendRegisterCall(TRegisterCall::AddOrg50, {id}, id, QString());
        reopen(d->cdorg50notater());
    }
    enableDisableActions();
}

// Delete on each sub-page. Treatments are deleted by selection, or by the current row when nothing
// is selected, and then saved. An application is deleted and saved. A form is emptied through the
// same writers that paste uses, given no rows.
void TframeGrundbeh::deleteFrame()
{
    TdtmMain* d = host()->dtm();
    host()->CurrentKardexIdWithSmartAbort(); // no trial: the command ends here
    const int sub = subPage();
    if (sub == 0) {
        ClientDataSet* m = d->cdMarkbeh();
        QList<int> rows = grMarkbeh->selectedRowList();
        if (!hasRows(m) || !Services::prompt().confirm(
                               text(QStringLiteral("string.askDelete"), QStringLiteral("Slet grundbehandling(er) ?."))))
            return;
        // recNo is 1-based and the row list 0-based, hence the -1 here and the +1 below.
        if (rows.isEmpty()) rows << m->recNo() - 1;
        // Deleting from the bottom up keeps the lower positions valid. For example, selected rows
        // 1 and 3 delete record 4 first, then record 2.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        for (int r : std::as_const(rows)) {
            m->setRecNo(r + 1);
            m->deleteRecord();
        }
        grMarkbeh->setMultiSelect(false);
        // The list is read back only when the deletions were saved.
        if (d->updateDataset(m)) d->refreshDataset(m);
    } else if (sub == 1 && m_st1Focus) {
        if (!hasRows(d->cdOrg_st1()) || !Services::prompt().confirm(text(QStringLiteral("string.askDeleteTilforsel"),
                                                                         QStringLiteral("Slet tilførsel ?."))))
            return;
        d->cdOrg_st1()->deleteRecord();
        dtmCommon->updateDataset(d->cdOrg_st1());
    } else {
        if (!Services::prompt().confirm(
                text(QStringLiteral("string.askDeleteSkema"), QStringLiteral("Slet indtastningsskema ?."))))
            return;
        // The form's rows go one by one, each as the person saw it.
        if (sub == 1)
            writeFiveYearForm({});
        else
            writeFiftyYearForm({});
    }
    enableDisableActions();
}

// Copy keeps values, not links: the copied rows are taken out of the datasets now, so a later
// paste does not depend on the source trial's rows still being there.
void TframeGrundbeh::copyFrame()
{
    TdtmMain* d = host()->dtm();
    const int sub = subPage();
    if (sub == 0) {
        ClientDataSet* m = d->cdMarkbeh();
        QStringList ids;
        QList<int> rows = grMarkbeh->selectedRowList();
        // The id column's index serves the selection loop; with no selected rows the loop does
        // nothing.
        const int f = m->active() ? m->fieldByName(QStringLiteral("id")).index() : -1;
        for (int r : std::as_const(rows))
            ids << m->valueAt(r, f).toString();
        // With nothing selected the current row is copied.
        if (ids.isEmpty() && hasRows(m)) {
            ids << fieldText(m, "id");
            rows = {m->recNo() - 1};
        }
        // The joined ids are kept; in this file only whether they are empty is checked, to enable
        // Paste and to allow it.
        copyMarkbehIds = ids.join(QLatin1Char(','));
        copiedMarkbeh = ids.isEmpty() ? QList<TCopiedRow>() : copiedRows(m, markbehCopyFields(), rows);
        grMarkbeh->setMultiSelect(false);
    } else if (sub == 1) {
        // The source trial's id lets a paste recognise a form pasted onto its own trial.
        copyorg_stofKardex_id = d->CurrentKardexId();
        copiedOrg_stof = copiedFiveYearForm(d->cdOrg_stof(), d->cdOrg_st1());
    } else {
        copyorg50Kardex_id = d->CurrentKardexId();
        copiedOrg50 = copiedRows(d->cdorg50notater(), org50CopyFields());
    }
    enableDisableActions();
}

// Paste. Copied treatments are added to what is there, with no question asked. A pasted form
// replaces the current one, so it asks first.
void TframeGrundbeh::pasteFrame()
{
    TdtmMain* d = host()->dtm();
    const int id = host()->CurrentKardexIdWithSmartAbort();
    const int sub = subPage();
    if (sub == 0) {
        ClientDataSet* m = d->cdMarkbeh();
        // Pending treatment edits are saved first; if that fails, nothing is pasted.
        if (copyMarkbehIds.isEmpty() || !d->updateDataset(m)) return;
        // New rows of this trial, saved as one change: kept on a lost connection, stored once.
        appendCopiedRows(m, copiedMarkbeh);
        if (!d->updateDataset(m)) dropRefused(m);
        reopen(m);
    } else {
        if (!Services::prompt().confirm(
                text(QStringLiteral("string.askPaste"), QStringLiteral("Indsættelse overskriver nuværende data ?."))))
            return;
        // A form pasted onto itself stays as it is.
        if (sub == 1 && copyorg_stofKardex_id != id)
            writeFiveYearForm(copiedOrg_stof);
        else if (sub == 2 && copyorg50Kardex_id != id)
            writeFiftyYearForm(copiedOrg50);
    }
    enableDisableActions();
}

// Returns the dataset to its last saved state: an open edit is cancelled first, then any unsaved
// changes.
void TframeGrundbeh::dropRefused(ClientDataSet* ds)
{
    if (ds->state() != dataset::DataSetState::Browse) ds->cancel();
    if (ds->changeCount() > 0) ds->cancelUpdates();
}

// Replaces the five-year form in two phases. First the years are deleted, appended and saved. Then
// the applications are added under the ids the server gave the new years. An empty form only
// deletes.
void TframeGrundbeh::writeFiveYearForm(const QList<TCopiedYear>& form)
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* years = d->cdOrg_stof();
    ClientDataSet* apps = d->cdOrg_st1();
    PageHourglass wait;
    bool ok = true;
    {
        // The year rows change as one: the shown year's applications are not saved and re-read between them.
        TDataSetEventsOff off(years, TDataSetEventsOff::Scroll | TDataSetEventsOff::AfterPost);
        // The applications are closed while the years are rewritten, so no year's applications are
        // read in between.
        if (apps->active()) apps->close();
        deleteAllRows(years);
        QList<TCopiedRow> rows;
        for (const TCopiedYear& y : form)
            rows << y.year;
        appendCopiedRows(years, rows);
        ok = d->updateDataset(years);
        if (!ok) dropRefused(years);
    }
    reopen(years);
    if (!apps->active()) reopen(apps);
    // If the years were refused, the applications are not written.
    if (!ok) return;
    // The new years' applications, under the keys the server gave the years.
    QHash<QString, int> yearIds;
    const int aar = years->fieldByName(QStringLiteral("AAR")).index();
    const int yid = years->fieldByName(QStringLiteral("id")).index();
    // Year to id, by AAR. A year that appears twice keeps the id of its later row.
    for (int r = 0; r < years->recordCount(); ++r)
        yearIds.insert(years->valueAt(r, aar).toString(), years->valueAt(r, yid).toInt());
    bool any = false;
    {
        TDataSetEventsOff off(apps, TDataSetEventsOff::BeforePost | TDataSetEventsOff::AfterPost);
        for (const TCopiedYear& y : form) {
            const int parent = yearIds.value(y.year.value(QStringLiteral("AAR")).toString());
            // An application whose year has no saved id is skipped, as is a year with no
            // applications.
            if (parent <= 0 || y.applications.isEmpty()) continue;
            appendCopiedRows(apps, y.applications, [parent](ClientDataSet& ds) {
                ds.fieldByName(QStringLiteral("org_stof_id")).setValue(parent);
            });
            any = true;
        }
        // The applications are saved only when at least one was added, and read again after that.
        if (any && !d->updateDataset(apps)) dropRefused(apps);
    }
    if (any) reopen(apps);
}

// Replaces the fifty-year form. Each pasted row gets the current trial's id, because the copy may
// come from another trial. A refused save is dropped, and the rows are read again in either case.
void TframeGrundbeh::writeFiftyYearForm(const QList<TCopiedRow>& form)
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* rows = d->cdorg50notater();
    const int trial = d->CurrentKardexId();
    PageHourglass wait;
    deleteAllRows(rows);
    appendCopiedRows(rows, form,
                     [trial](ClientDataSet& ds) { ds.fieldByName(QStringLiteral("kardex_id")).setValue(trial); });
    if (!d->updateDataset(rows)) dropRefused(rows);
    reopen(rows);
}

// Toggles the trial's approval between "Ja" and "Nej" after the user confirms. initFrame runs even
// after a refusal, so the command text matches the current state.
void TframeGrundbeh::acceptMarkbeh()
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* k = d->cdKardex();
    const bool ja = fieldText(k, "markbehOK") == QLatin1String("Ja");
    const bool yes = Services::prompt().confirm(
        ja ? text(QStringLiteral("string.askFjernGodkendelse"),
                  QStringLiteral("Vil du ophæve godkendelsen af grundbehandlingerne ?"))
           : text(QStringLiteral("string.askGodkend"), QStringLiteral("Vil du godkende grundbehandlingerne ?")));
    if (yes) {
        k->edit();
        k->fieldByName(QStringLiteral("markbehOK")).setValue(ja ? QStringLiteral("Nej") : QStringLiteral("Ja"));
        k->post();
        d->refreshKardex();
    }
    initFrame();
}

// The text of the current tab, with the '&' mnemonic marks removed, goes with the note.
bool TframeGrundbeh::addNotat()
{
    // The note tells which sub-page it was written on.
    const QString tid = pgcGrundbeh ? pgcGrundbeh->tabText(pgcGrundbeh->currentIndex()).remove(u'&') : QString();
    return TNotatCreator::addNotatWithCode(host(), QStringLiteral("320007"), tid);
}

// The shown sub-page's grid as text; on the five-year sub-page this is the year grid only.
QString TframeGrundbeh::clipboardText()
{
    const int sub = subPage();
    return (sub == 0 ? grMarkbeh : sub == 1 ? grOrg_stof : grorg50Notater)->asText();
}

// All three sub-pages share one edit menu.
QMenu* TframeGrundbeh::editMenuSource()
{
    return host()->popupMenu(QStringLiteral("popMarkbeh"));
}

// Returns false for a name the page does not handle, so the caller can deal with it. Select all
// outside sub-page 0 falls through to that false.
bool TframeGrundbeh::runCommand(const QString& name)
{
    if (name == QLatin1String("acAdd"))
        addFrame();
    else if (name == QLatin1String("acDelete"))
        deleteFrame();
    else if (name == QLatin1String("acCopy"))
        copyFrame();
    else if (name == QLatin1String("acPaste"))
        pasteFrame();
    else if (name == QLatin1String("acSelectAll") && subPage() == 0) {
        grMarkbeh->setMultiSelect(true);
        grMarkbeh->selectAll();
    } else if (name == QLatin1String("acAcceptMarkbeh"))
        acceptMarkbeh();
    else if (name == QLatin1String("acCopyClipboard"))
        QGuiApplication::clipboard()->setText(clipboardText());
    else if (name == QLatin1String("acPrint"))
        ReportsFacade()->PrintGrundBehandlinger(host()->CurrentKardexIdWithSmartAbort());
    else
        return false;
    return true;
}

} // namespace fennaro

#include "moc_FrameGrundbeh.cpp"
