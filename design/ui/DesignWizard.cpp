/*
 * Builds and runs a tabbed dialog for setting up a trial design. On it the user picks a design
 * type, the levels per factor, replicates and rows, plot size, alpha or randomization settings,
 * guard kind and numbering, and sees the resulting plot layout in a sketch view. Most widget
 * handlers only refill dependent choices and mark the sketch stale. produce() checks the choices
 * with checkChoices(), and runProduction() then copies the control values into the TParcList,
 * builds or reloads the plots, adds guards, renumbers and redraws. The handlers do nothing until
 * start() has run once after the first show and set m_started; m_fillingTypes and FormShowed
 * change how refills behave while they are set. params holds the choices the controls are loaded
 * from, and saveProperties() writes them back when the user closes with saving.
 */
#include "DesignWizard.h"
#include "TextFileWindow.h"

#include "AlphaRun.h"

#include "ClientDataSet.h"
#include "DesignErrors.h"
#include "DesignHost.h"
#include "ExceptProcessor.h"
#include "FieldPlanView.h"
#include "LattixCaller.h"
#include "Paths.h"
#include "PlotDataSetAdapter.h"
#include "Roles.h"
#include "Services.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TranslateForm.h"
#include "WaitWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace fennaro {

using dataset::ClientDataSet;

namespace {
// Serves as the dialog's object name, as the module passed to designText() and
// translateNewWindow(), and as the module given to the alpha wait window.
const QString kWizardModule = QStringLiteral("dlDesignGuide");
// Tab indices in the order buildUi adds the pages; the page handlers and setTabVisible/setTabText
// rely on this order, so a new tab must be added in the same position here.
enum Page { pgVelkommen, pgType, pgLed, pgGent, pgAlpha, pgVaern };

// Replicate colours of the sketch ($BBGGRR values of the original table).
QColor repetitionColor(int gent)
{
    // Twelve packed colour values, one per replicate, reused cyclically for trials with more than
    // twelve replicates.
    static const unsigned bgr[12] = {0xFFFFFF, 0xCFC0C0, 0xC0CFC0, 0xBFB5B5, 0xB5BFB5, 0xBFB0B0,
                                     0xB0BFB0, 0xAFA5A5, 0xA5AFA5, 0xAFA0A0, 0xA0AFA0, 0x959595};
    // Maps replicate numbers onto the 12 entries: gent 1 gives index 0, gent 12 gives 11, gent 13
    // gives 0 again. The added 12 and second modulo keep the index in range when gent is 0 or
    // negative, where C++ % yields a negative remainder: gent 0 gives ((-1) % 12 + 12) % 12 = 11.
    const unsigned v = bgr[((gent - 1) % 12 + 12) % 12];
    // The lowest byte becomes red and the highest blue, so each table value is read with blue in
    // the top byte.
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

// Creates a word-wrapped explanatory label with an object name, so it can be found by name like
// the other captions.
QLabel* note(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
}
} // namespace

// The plot list is owned through a unique_ptr and gets default counts before any type is applied;
// the user's choices replace them in runProduction().
TdlDesignGuide::TdlDesignGuide(IDesignHost* host, QWidget* parent)
    : QDialog(parent), m_host(host), m_list(std::make_unique<TParcList>())
{
    setObjectName(kWizardModule);
    setWindowTitle(QStringLiteral("Forsøgsdesign"));
    TLattixCaller::install();
    // Default layout until a type and the stored choices are applied: 4 rows, 4 replicates, one
    // factor with 4 levels, the other factors at 1.
    m_list->setAntRaek(4);
    m_list->setAntGent(4);
    m_list->setAntFak(1);
    m_list->setAntLedF1(4);
    m_list->setAntLedF2(1);
    m_list->setAntLedF3(1);
    m_list->setAntLedF4(1);
    m_list->setParcford(TParcford::systema);
    // Every widget used below (rbNr, lblLedMsg, cbVaern) is created by buildUi, so it has to run
    // first.
    buildUi();
    translateNewWindow(this, kWizardModule);
    // Kept after translation so the levels page can put the translated original note back once the
    // levels are no longer locked.
    FOrigLedMsgText = lblLedMsg->text();
    // Guard kinds come from cdNorm34 with lsnbet as the shown text and lsnnr as item data;
    // guardCode() later looks vaernnr up by that data. With the dataset missing or closed the
    // combo stays empty and guardCode() returns 0.
    ClientDataSet* n34 = m_host->dataSet(QStringLiteral("cdNorm34"));
    if (n34 && n34->active())
        for (n34->first(); !n34->eof(); n34->next())
            cbVaern->addItem(fieldText(n34, QStringLiteral("lsnbet")), fieldText(n34, QStringLiteral("lsnnr")));
    // An empty country (no dtmCommon, or a country not listed below) keeps the internal-number
    // button that buildUi checks.
    const QString country = dtmCommon ? dtmCommon->countryId().toUpper() : QString();
    const char* keys[4] = {"string.RadioButtonUdenRuteNr", "string.RadioButtonMedInternNr",
                           "string.RadioButtonMedRuteNr", "string.RadioButtonMedUdenVaernNr"};
    const char* defs[4] = {"Uden rute nr.", "Med intern nr.", "Med rute nr.", "Med uden værn nr."};
    // The four keys and defaults are parallel to the four buttons made in buildUi; index i of each
    // array belongs to rbNr[i].
    for (int i = 0; i < 4; ++i)
        rbNr[i]->setText(t(QLatin1String(keys[i]), QString::fromUtf8(defs[i])));
    // Checking a button here emits toggled, but the handler draws only once m_started is set, so
    // nothing is drawn before start().
    if (country == QLatin1String("DK"))
        rbNr[0]->setChecked(true);
    else if (country == QLatin1String("NO"))
        rbNr[2]->setChecked(true);
    else if (country == QLatin1String("SE"))
        rbNr[3]->setChecked(true);
}

TdlDesignGuide::~TdlDesignGuide() = default;

// Every caption and message of the wizard goes through this with the module name, passing the
// Danish text as the default that comes with the key.
QString TdlDesignGuide::t(const QString& key, const QString& def) const
{
    return designText(kWizardModule, key, def);
}

void TdlDesignGuide::buildUi()
{
    resize(1180, 720);
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    // Tabs are added in the order of the Page enum below; pgAlpha and the others index into this
    // widget.
    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgcGuide"));
    // Every page's tab readable at once.
    pgc->setUsesScrollButtons(false);
    // The minimum width is the text advance of all tab captions in one string plus 120 pixels of
    // margin, so with scroll buttons off no tab is cut off.
    pgc->setMinimumWidth(pgc->fontMetrics().horizontalAdvance(
                             QStringLiteral("Velkommen Forsøgstype Led Gentagelser og rækker Alpha Værn")) +
                         120);
    body->addWidget(pgc);

    // Welcome and numbering.
    auto* wel = new QWidget;
    wel->setObjectName(QStringLiteral("tsVelkommen"));
    auto* wv = new QVBoxLayout(wel);
    wv->addWidget(note(QStringLiteral("lblVelkommen"),
                       QStringLiteral("Med denne guide sætter du forsøgets design op: forsøgstype, antal led, "
                                      "gentagelser og rækker, alpha-parametre og værn. Prøv hver ændring på "
                                      "skitsen til højre med \"Opdater skitse\"."),
                       wel));
    auto* gbNr = new QGroupBox(QStringLiteral("Nummerering i skitsen"), wel);
    gbNr->setObjectName(QStringLiteral("gbNummerering"));
    auto* nv = new QVBoxLayout(gbNr);
    const char* names[4] = {"RadioButtonUdenRuteNr", "RadioButtonMedInternNr", "RadioButtonMedRuteNr",
                            "RadioButtonMedUdenVaernNr"};
    // Button index i matches the numbering() mapping: 0 none, 1 internal, 2 route, 3 without
    // guards.
    for (int i = 0; i < 4; ++i) {
        rbNr[i] = new QRadioButton(gbNr);
        rbNr[i]->setObjectName(QLatin1String(names[i]));
        nv->addWidget(rbNr[i]);
        // toggled fires for the button turning off and for the one turning on; only the one
        // turning on redraws, giving one redraw per change.
        connect(rbNr[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on && m_started) drawSketch();
        });
    }
    rbNr[1]->setChecked(true);
    wv->addWidget(gbNr);
    wv->addStretch(1);
    pgc->addTab(wel, QStringLiteral("Velkommen"));

    // Design type.
    auto* typ = new QWidget;
    typ->setObjectName(QStringLiteral("tsForsoegstype"));
    auto* tv = new QVBoxLayout(typ);
    tv->addWidget(note(QStringLiteral("lblTypeNote"),
                       QStringLiteral("Vælg forsøgets type. Listen viser forsøgets egen type og de typer, den kan "
                                      "ændres til."),
                       typ));
    // Each item carries its type number (lsnnr) in Qt::UserRole, which applyType() and
    // fillTypeList() read back.
    LstFt = new QListWidget(typ);
    LstFt->setObjectName(QStringLiteral("LstFt"));
    tv->addWidget(LstFt, 1);
    auto* tf = new QFormLayout;
    lblParcford = new QLabel(typ);
    lblParcford->setObjectName(QStringLiteral("lblParcfordValue"));
    auto* lpf = new QLabel(QStringLiteral("Parcelfordeling:"), typ);
    lpf->setObjectName(QStringLiteral("lblParcford"));
    tf->addRow(lpf, lblParcford);
    tv->addLayout(tf);
    // Every way of choosing applies the choice: a click, the arrow keys, a typed letter.
    connect(LstFt, &QListWidget::currentRowChanged, this, [this] {
        // While fillTypeList() refills the list, row changes are ignored; it applies the selected
        // type itself. The flag set next lets the itemClicked that follows this same click see
        // that the row has already been applied.
        if (!m_started || m_fillingTypes) return;
        m_rowJustApplied = true;
        try {
            applyType(true);
        } catch (...) {
            processCurrentException();
        }
    });
    // A click on the type already chosen applies it again; a click that changed the row did above.
    connect(LstFt, &QListWidget::itemClicked, this, [this] {
        // std::exchange reads the flag and clears it in one step: a click that changed the row
        // finds true and returns, while a click on the row already current finds false and applies
        // the type again.
        if (std::exchange(m_rowJustApplied, false)) return;
        try {
            applyType(true);
        } catch (...) {
            processCurrentException();
        }
    });
    pgc->addTab(typ, QStringLiteral("Forsøgstype"));

    // Levels.
    auto* led = new QWidget;
    led->setObjectName(QStringLiteral("tsLed"));
    auto* lv = new QVBoxLayout(led);
    lblLedMsg = note(QStringLiteral("lblLedMsg"),
                     QStringLiteral("Angiv antal led for hver faktor i forsøget. Faktor 1 er de led, der "
                                    "randomiseres inden for hver gentagelse."),
                     led);
    lv->addWidget(lblLedMsg);
    auto* lf = new QFormLayout;
    lblAntFak = new QLabel(led);
    auto* laf = new QLabel(QStringLiteral("Antal faktorer:"), led);
    laf->setObjectName(QStringLiteral("lblAntFak"));
    lf->addRow(laf, lblAntFak);
    for (int i = 0; i < 4; ++i) {
        // Every spin box starts with the range 0..0; applyType() sets the real range once a type
        // is known.
        spinF[i] = new QSpinBox(led);
        spinF[i]->setObjectName(QStringLiteral("spinFaktor%1").arg(i + 1));
        spinF[i]->setRange(0, 0);
        spinF[i]->setSingleStep(1);
        spinF[i]->setMaximumWidth(90);
        // The count is stepped (arrows, the buttons), never typed: a typed count outside the
        // factor's bounds would be put back without a word.
        if (auto* typed = spinF[i]->findChild<QLineEdit*>()) typed->setReadOnly(true);
        lblSpin[i] = new QLabel(QStringLiteral("Led i faktor %1:").arg(i + 1), led);
        lblSpin[i]->setObjectName(QStringLiteral("lblFaktor%1").arg(i + 1));
        lf->addRow(lblSpin[i], spinF[i]);
        // For strip plots (parcford code 6) the row choices are built from factor 2's levels, so
        // any level change refills them and selects the first offered count. Factor 1 also bounds
        // the mini-block sizes, so a change of it refills them.
        connect(spinF[i], &QSpinBox::valueChanged, this, [this, i] {
            if (!m_started) return;
            if (m_type.parcfordKode == 6) {
                rebuildRows();
                // This index change happens outside rebuildRows' signal blocker, so it fires the
                // row handler (enableLevels, markStale) when the index actually changes.
                if (cbRaek->count()) cbRaek->setCurrentIndex(0);
            }
            if (i == 0) rebuildLedPrDelblok();
            markStale();
        });
    }
    lv->addLayout(lf);
    lv->addStretch(1);
    pgc->addTab(led, QStringLiteral("Led"));

    // Replicates, rows and plot size.
    auto* gent = new QWidget;
    gent->setObjectName(QStringLiteral("tsGentagelser"));
    auto* gv = new QVBoxLayout(gent);
    gv->addWidget(note(QStringLiteral("lblGentNote"),
                       QStringLiteral("Vælg antal gentagelser og hvor mange rækker forsøget ligger i. Med flere "
                                      "rækker end gentagelser kan antallet af led ikke ændres."),
                       gent));
    auto* gf = new QFormLayout;
    cbGent = new QComboBox(gent);
    cbGent->setObjectName(QStringLiteral("cbGent"));
    cbRaek = new QComboBox(gent);
    cbRaek->setObjectName(QStringLiteral("cbRaek"));
    edtParcLgd = new QLineEdit(gent);
    edtParcLgd->setObjectName(QStringLiteral("edtParcLgd"));
    edtParcBrd = new QLineEdit(gent);
    edtParcBrd->setObjectName(QStringLiteral("edtParcBrd"));
    for (QLineEdit* e : {edtParcLgd, edtParcBrd}) {
        // Typed keys are checked by the window (refused in words), the whole text when the edit is left.
        e->installEventFilter(this);
        e->setMaximumWidth(100);
        // Remembered so that closing asks to save even when only the plot size was typed and no
        // design was produced.
        connect(e, &QLineEdit::textEdited, this, [this] { m_sizeEdited = true; });
        // A text checkSize() accepts refreshes the size label; a refused one leaves the label as
        // it was.
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (checkSize(e)) writeSize();
        });
    }
    lblSize = new QLabel(gent);
    auto cap = [gent](const char* name, const QString& text) {
        auto* l = new QLabel(text, gent);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // The field names in the next rows double as object names; sizeCaption() finds the size
    // captions by them.
    gf->addRow(cap("lblGent", QStringLiteral("Antal gentagelser:")), cbGent);
    lblRaek = cap("lblRaek", QStringLiteral("Antal rækker:"));
    gf->addRow(lblRaek, cbRaek);
    gf->addRow(cap("lblParcLgd", QStringLiteral("Parcellængde (m):")), edtParcLgd);
    gf->addRow(cap("lblParcBrd", QStringLiteral("Parcelbredde (m):")), edtParcBrd);
    gf->addRow(cap("lblSize", QStringLiteral("Størrelse:")), lblSize);
    gv->addLayout(gf);
    gv->addStretch(1);
    // The rows offered are the divisors of the replicate count, so any replicate change refills
    // them.
    connect(cbGent, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_started) return;
        rebuildRows();
        markStale();
    });
    // A new row count can lock or unlock the level spin boxes through levelsLocked().
    connect(cbRaek, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_started) return;
        enableLevels();
        markStale();
    });
    pgc->addTab(gent, QStringLiteral("Gentagelser og rækker"));

    // Alpha parameters or new randomization.
    auto* alpha = new QWidget;
    alpha->setObjectName(QStringLiteral("tsAlpha"));
    auto* av = new QVBoxLayout(alpha);
    lblAlphaNote = note(QStringLiteral("lblAlphaNote"),
                        QStringLiteral("Et alpha design deler hver gentagelse i delblokke. Vælg antal led pr. "
                                       "delblok og hvad der skal ske med tomme parceller. Designet søges af "
                                       "designbiblioteket og kan tage nogle sekunder."),
                        alpha);
    lblRandomNote = note(QStringLiteral("lblRandomNote"),
                         QStringLiteral("\"Ny randomisering\" fordeler leddene tilfældigt på ny."), alpha);
    av->addWidget(lblAlphaNote);
    av->addWidget(lblRandomNote);
    gbAlpha = new QGroupBox(QStringLiteral("Alpha parametre"), alpha);
    gbAlpha->setObjectName(QStringLiteral("gbAlpha"));
    auto* af = new QFormLayout(gbAlpha);
    cbLedPrDelblok = new QComboBox(gbAlpha);
    cbLedPrDelblok->setObjectName(QStringLiteral("cbLedPrDelblok"));
    cbTommeLed = new QComboBox(gbAlpha);
    cbTommeLed->setObjectName(QStringLiteral("cbTommeLed"));
    // The index order matters: runProduction() reads 0 as fill empty plots with guards, 1 as
    // remove them, and 2 as remove and move small mini-blocks to the bottom; saveProperties()
    // stores the index.
    cbTommeLed->addItems({QStringLiteral("Udfyld med værn"), QStringLiteral("Fjern"),
                          QStringLiteral("Fjern og flyt små delblokke nederst")});
    edtSeed = new QLineEdit(gbAlpha);
    edtSeed->setObjectName(QStringLiteral("edtSeed"));
    // A seed is the generator's state as a signed 32-bit value: half the seeds drawn are negative.
    edtSeed->setValidator(
        new QIntValidator(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), edtSeed));
    lblSeed = new QLabel(QStringLiteral("Seed nummer:"), gbAlpha);
    lblSeed->setObjectName(QStringLiteral("lblSeed"));
    auto* l1 = new QLabel(QStringLiteral("Led pr. delblok:"), gbAlpha);
    l1->setObjectName(QStringLiteral("lblLedPrDelblok"));
    auto* l2 = new QLabel(QStringLiteral("Tomme parceller:"), gbAlpha);
    l2->setObjectName(QStringLiteral("lblTommeLed"));
    af->addRow(l1, cbLedPrDelblok);
    af->addRow(l2, cbTommeLed);
    af->addRow(lblSeed, edtSeed);
    av->addWidget(gbAlpha);
    btnNyRandom = new QPushButton(QStringLiteral("Ny randomisering"), alpha);
    btnNyRandom->setObjectName(QStringLiteral("btnNyRandom"));
    btnNyRandom->setIcon(QIcon::fromTheme(QStringLiteral("media-playlist-shuffle")));
    av->addWidget(btnNyRandom);
    av->addStretch(1);
    // These choices only take effect at the next production, so they just mark the sketch stale.
    for (QComboBox* c : {cbLedPrDelblok, cbTommeLed})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (m_started) markStale();
        });
    // The Alpha page's button runs a new randomization and with it a full production.
    connect(btnNyRandom, &QPushButton::clicked, this, [this] {
        try {
            newRandomization();
        } catch (...) {
            processCurrentException();
        }
    });
    pgc->addTab(alpha, QStringLiteral("Alpha"));

    // Guards.
    auto* vaern = new QWidget;
    vaern->setObjectName(QStringLiteral("tsVaern"));
    auto* vv = new QVBoxLayout(vaern);
    vv->addWidget(note(QStringLiteral("lblVaernNote"),
                       QStringLiteral("Vælg værn omkring blokke eller rækker. Højreklik i skitsen for at tilføje "
                                      "eller slette en værnerække."),
                       vaern));
    auto* vf = new QFormLayout;
    cbVaern = new QComboBox(vaern);
    cbVaern->setObjectName(QStringLiteral("cbVaern"));
    auto* lv2 = new QLabel(QStringLiteral("Værn:"), vaern);
    lv2->setObjectName(QStringLiteral("lblVaern"));
    vf->addRow(lv2, cbVaern);
    vv->addLayout(vf);
    vv->addStretch(1);
    // activated fires only on a user choice, never for setCurrentIndex, so the combo's refusal
    // reset and loadProperties() do not rerun this handler.
    connect(cbVaern, &QComboBox::activated, this, [this] {
        try {
            changeGuardKind();
        } catch (...) {
            processCurrentException();
        }
    });
    pgc->addTab(vaern, QStringLiteral("Værn"));
    connect(pgc, &QTabWidget::currentChanged, this, [this](int page) {
        // Guard changes on the Værn page apply at once through changeGuardKind(), so there is
        // nothing to refresh there; tryClose() also reads this button's state to tell which page
        // is showing.
        btnOpdater->setEnabled(page != pgVaern);
        // The rows offered follow the replicates and levels chosen on the other pages;
        // looking at the page keeps the count chosen (offered when it is no divisor).
        if (page == pgGent && m_started) {
            // FormShowed is cleared around the rebuild so a count that is no divisor of the
            // replicates is appended rather than replaced by the largest divisor, then restored.
            const bool showed = std::exchange(FormShowed, false);
            rebuildRows();
            FormShowed = showed;
        }
        // The levels page explains why its spin boxes are disabled when the trial lies in more
        // rows than replicates, and otherwise shows the original note.
        if (page == pgLed) {
            lblLedMsg->setText(levelsLocked() ? t(QStringLiteral("string.BeskedAendreAntalLedIkkeMulig"),
                                                  QStringLiteral("Antallet af led kan ikke ændres, når forsøget "
                                                                 "ligger i flere rækker end gentagelser."))
                                              : FOrigLedMsgText);
            enableLevels();
        }
    });

    // The sketch.
    auto* right = new QVBoxLayout;
    sketch = new TFieldPlanView(this);
    sketch->setObjectName(QStringLiteral("stgSkitse"));
    // In an alpha design cells are coloured by mini-block, with inverse mini-blocks in a fixed
    // colour and the rest in the palette base; other designs use the replicate colours.
    sketch->cellColor = [this](const TPlanCell& c) {
        if (FisAlpha) return c.plot.DelBlokInverse() ? QColor(0xEE, 0xED, 0xEA) : palette().color(QPalette::Base);
        return repetitionColor(c.plot.GentNr());
    };
    // Plots in the sketch cannot be dragged, whatever the cell.
    sketch->canDrag = [](const TPlanCell&) { return false; };
    // The sketch selects whole grid rows, marked in silver while it has the focus; the silver is
    // close to the replicates' greys, so each cell of the row is framed as well.
    sketch->setCurrentMark({QColor(0xC0, 0xC0, 0xC0), true, true, true});
    connect(sketch, &TFieldPlanView::contextMenuAt, this, [this](const QPoint& pos) {
        // Guard rows are only added or deleted from the Værn page; currentRow() is 1-based, and
        // below 1 no row is selected.
        if (pgc->currentIndex() != pgVaern) return;
        const int r = sketch->currentRow();
        if (r < 1) return;
        // True when any column has cells in both rows belonging to the same mini-block.
        auto sameBlock = [this](int ra, int rb) {
            for (int c = 1; c <= sketch->cols(); ++c) {
                const TPlanCell *a = sketch->cellAt(c, ra), *b = sketch->cellAt(c, rb);
                if (a && b && a->plot.DelBlok() == b->plot.DelBlok()) return true;
            }
            return false;
        };
        QMenu m(this);
        QAction* before = m.addAction(
            t(QStringLiteral("string.tilfoejVaernFoer"), QStringLiteral("Tilføj værnerække før markeret række")));
        QAction* after = m.addAction(
            t(QStringLiteral("string.tilfoejVaernEfter"), QStringLiteral("Tilføj værnerække efter markeret række")));
        QAction* del = m.addAction(t(QStringLiteral("string.sletVaernRaekke"), QStringLiteral("Slet værnerække")));
        // In an alpha design a guard row is not allowed to split a mini-block, so inserting
        // between two rows of one mini-block is disabled; at the first or last row the matching
        // entry stays enabled.
        before->setEnabled(!(FisAlpha && r > 1 && sameBlock(r, r - 1)));
        after->setEnabled(!(FisAlpha && r < sketch->rows() && sameBlock(r, r + 1)));
        const TPlanCell* first = sketch->cellAt(1, r);
        // A row counts as a guard row when its first cell's plot is a guard, and only such a row
        // can be deleted.
        del->setEnabled(first && first->plot.isVaern());
        // exec() blocks until the menu closes; a dismissed menu returns null, which matches none
        // of the actions. The selected sketch row is what addGuardRow and deleteGuardRow receive
        // as parcnr.
        QAction* chosen = m.exec(pos);
        try {
            if (chosen == before)
                addGuardRow(r, true);
            else if (chosen == after)
                addGuardRow(r, false);
            else if (chosen == del)
                deleteGuardRow(r);
        } catch (...) {
            processCurrentException();
        }
    });
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(sketch);
    // Not resizable: the sketch keeps its own size and the scroll area scrolls over it.
    scroll->setWidgetResizable(false);
    right->addWidget(scroll, 1);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    // Buttons are made non-autoDefault so Enter in a size or seed edit does not press "Opdater
    // skitse" or "Luk".
    auto button = [this, buttons](const char* name, const QString& text, const char* icon) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        if (icon) b->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        buttons->addWidget(b);
        return b;
    };
    btnOpdater = button("btnOpdater", QStringLiteral("Opdater skitse"), "view-refresh");
    btnStandard = button("btnStandard", QStringLiteral("Tilbage til standard"), "edit-undo");
    sbTab = button("sbTab", QStringLiteral("Tab"), "x-office-spreadsheet");
    sbTab->setToolTip(QStringLiteral("Vis tabel med design"));
    sbLog = button("sbLog", QStringLiteral("Log"), "text-x-generic");
    sbLog->setToolTip(QStringLiteral("Vis design log"));
    // Hidden until updateFileButtons() shows them for users whose role writes every unit's trials.
    sbTab->setVisible(false);
    sbLog->setVisible(false);
    buttons->addStretch(1);
    btnHjaelp = button("btnHjaelp", QStringLiteral("Hjælp"), "help-contents");
    btnLuk = button("btnLuk", QStringLiteral("&Luk"), "window-close");
    // F5 is set as the button's shortcut here, so it produces like a click.
    btnOpdater->setShortcut(QKeySequence(Qt::Key_F5));
    connect(btnOpdater, &QPushButton::clicked, this, [this] {
        try {
            produce();
        } catch (...) {
            processCurrentException();
        }
    });
    connect(btnStandard, &QPushButton::clicked, this, [this] {
        try {
            backToStandard();
        } catch (...) {
            processCurrentException();
        }
    });
    connect(btnLuk, &QPushButton::clicked, this, [this] { tryClose(); });
    connect(btnHjaelp, &QPushButton::clicked, this, [this] { m_host->showHelp(QStringLiteral("designwizzard")); });
    // F1 as the help button: a translated caption's mnemonic would replace a shortcut set on the button.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, btnHjaelp, &QPushButton::click);

    // Each button is paired with a member-function pointer and called through it inside one shared
    // exception wrapper.
    for (auto [b, op] : {std::pair{sbTab, &TdlDesignGuide::showTable}, std::pair{sbLog, &TdlDesignGuide::showLog}})
        connect(b, &QPushButton::clicked, this, [this, op] {
            try {
                (this->*op)();
            } catch (...) {
                processCurrentException();
            }
        });
    outer->addLayout(buttons);
}

bool TdlDesignGuide::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Filters only key presses in the two size edits; everything else goes to the base filter.
    if (event->type() == QEvent::KeyPress && (edit == edtParcLgd || edit == edtParcBrd)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without text, such as arrows or modifiers, yield a null QChar, which is not
        // printable and passes through.
        const QChar c = text.isEmpty() ? QChar() : text.front();
        // Digits and non-printable keys pass. Any other printable key is refused unless it is the
        // locale's decimal point and the text without the selected part has none yet. Example: in
        // "2.5" a typed '.' is refused, but with the whole text selected it is accepted, since the
        // rest is empty.
        if (c.isPrint() && !c.isDigit()) {
            const QString sep = QLocale().decimalPoint();
            const QString rest = edit->hasSelectedText()
                                     ? edit->text().remove(edit->selectionStart(), edit->selectedText().size())
                                     : edit->text();
            if (QString(c) != sep || rest.contains(sep)) {
                Services::prompt().inform(t(QStringLiteral("string.kunTalIFelt"),
                                            QStringLiteral("I \"%1\" kan kun skrives et tal (cifre og ét "
                                                           "decimaltegn): \"%2\" er ikke skrevet."))
                                              .arg(sizeCaption(edit), QString(c)));
                // Returning true swallows the key, so the refused character never reaches the
                // edit.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Turns the caption beside the edit into message text: "Parcellængde (m):" loses mnemonic
// ampersands and trailing colons and becomes "Parcellængde (m)". Without the label it yields an
// empty string.
QString TdlDesignGuide::sizeCaption(const QLineEdit* edit) const
{
    const QLabel* l =
        findChild<QLabel*>(edit == edtParcLgd ? QStringLiteral("lblParcLgd") : QStringLiteral("lblParcBrd"));
    QString caption = l ? l->text() : QString();
    caption.remove(u'&');
    while (caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

bool TdlDesignGuide::checkSize(QLineEdit* edit)
{
    const QString text = edit->text().trimmed();
    // An empty text counts as 0 and is accepted; otherwise the text must parse in the current
    // locale and be 0 or more.
    bool ok = text.isEmpty();
    const double v = ok ? 0 : QLocale().toDouble(text, &ok);
    if (ok && v >= 0) return true;
    // Prevents a second warning while the first is showing, for instance when the prompt takes the
    // focus and the edit emits editingFinished again.
    if (m_refusingSize) return false;
    // The text stays as typed and the edit keeps the focus: nothing typed is lost.
    m_refusingSize = true;
    const auto done = qScopeGuard([this] { m_refusingSize = false; });
    Services::prompt().warn(
        t(QStringLiteral("string.feltIkkeEtTal"), QStringLiteral("\"%1\" i \"%2\" er ikke et tal på 0 eller derover."))
            .arg(text, sizeCaption(edit)));
    // Moving to the page and focusing the edit only make sense while the window is shown;
    // checkSize is also reached from tryClose through sizesReadable().
    if (isVisible()) {
        pgc->setCurrentIndex(pgGent);
        edit->setFocus();
    }
    return false;
}

void TdlDesignGuide::keyPressEvent(QKeyEvent* event)
{
    // Escape on a drop-down is the drop-down's; it never closes the whole wizard.
    if (event->key() == Qt::Key_Escape && qobject_cast<QComboBox*>(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TdlDesignGuide::changeGuardKind()
{
    // Nothing to change before the first production or while the list has no plots.
    if (!m_started || m_list->Count() == 0) return;
    // A refusal leaves the kind the guards were made by, so the pair saved always agrees.
    auto refuse = [this](const QString& text) {
        const QSignalBlocker b(cbVaern);
        cbVaern->setCurrentIndex(m_guardIndex);
        Services::prompt().inform(text);
    };
    // The trial is locked when it has fewer replicates than rows. Unlike levelsLocked(), this test
    // also applies to strip plots.
    const bool locked = m_list->antGent() < m_list->antRaek();
    if (locked && m_list->parcford() == TParcford::systema) {
        refuse(t(QStringLiteral("string.BeskedAendreVaerneIkkeMuligPgaForMangeRaekker"),
                 QStringLiteral("Værn kan ikke ændres, når forsøget har flere rækker end gentagelser.")));
        return;
    }
    if (locked && m_list->parcford() == TParcford::alphafak1 && m_list->antFak() > 1) {
        refuse(t(QStringLiteral("string.BeskedAendreVaerneIkkeMuligPgaAlphaDesign2FaktOgForMangeRaekker"),
                 QStringLiteral("Værn kan ikke ændres i et alpha design med flere faktorer og flere rækker end "
                                "gentagelser.")));
        return;
    }
    // Guard codes come from cdNorm34's vaernnr for the chosen kind; 0 means none of the codes
    // tested below, so all guard rows are only removed.
    const int code = guardCode();
    // A strip plot lies in more rows than replicates by its nature, each row one block: its
    // guards fit.
    if (code == vkFoerOgEfterBlok && locked && m_list->parcford() != TParcford::StripPlot) {
        refuse(t(QStringLiteral("string.TilfoejVaernFoerOgEfterGentIkkeMulig"),
                 QStringLiteral("Værn før og efter hver gentagelse kræver mindst lige så mange gentagelser som "
                                "rækker.")));
        return;
    }
    // Every guard row is removed first, then the guards of the new kind are added: the block codes
    // add guards before, and with before-and-after also after; the row codes do the same per row.
    m_list->removeVaerneRaekker();
    if (code == vkFoerOgEfterBlok || code == vkFoerBlok) m_list->addVaernFoer();
    if (code == vkFoerOgEfterBlok) m_list->addVaernEfter();
    if (code == vkFoerOgEfterRaekke || code == vkFoerRaekke) m_list->addVaernFoerRaekke();
    if (code == vkFoerOgEfterRaekke) m_list->addVaernEfterRaekke();
    // Guard rows shift the layout, so alpha mini-block inversion, route numbers and numbers
    // without guards are all refreshed before drawing.
    if (FisAlpha) m_list->updateDelblokInverse();
    m_list->SetAllParcelsRuteNr();
    m_list->SetAllParcelsUdenVaernNr();
    m_guardIndex = cbVaern->currentIndex();
    drawSketch();
    // The changed guard rows go into params so they are saved with the other choices, and
    // FdesChanged makes closing ask about saving.
    params.vaerneRaekker = m_list->vaerneListe();
    FdesChanged = true;
}

void TdlDesignGuide::updateFileButtons()
{
    // The national editors and administrators: those who write every unit's trials.
    const bool national = remote::roleRights(dtmCommon ? dtmCommon->userrole() : 0).writesAllUnits;
    sbTab->setVisible(national);
    // The design log exists only for alpha designs, so "Log" also needs FisAlpha.
    sbLog->setVisible(national && FisAlpha);
}

void TdlDesignGuide::showTable()
{
    const QString path = Paths::localDataDir() + QStringLiteral("design.txt");
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Tab-separated with CRLF line ends: one header line, then one line per plot with the columns
    // in the header's order, the level column filled by plotLabel().
    QString text = QStringLiteral("intnr\trknr\tparcnr\tblok\tdelblok\tlf2\tlf1\tled\r\n");
    for (int i = 0; i < m_list->Count(); ++i) {
        const TParcObj& p = m_list->ParcObj(i);
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\r\n")
                    .arg(p.IntNr())
                    .arg(p.RkNr())
                    .arg(p.ParcNr())
                    .arg(p.GentNr())
                    .arg(p.DelBlok())
                    .arg(p.LF2())
                    .arg(p.LF1())
                    .arg(plotLabel(p));
    }
    QFile f(path);
    // Counts as written only if the file opened and the write did not fail; the file is closed
    // either way.
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toLocal8Bit()) >= 0;
    f.close();
    // Without a desktop program for it the table shows in the program's own window.
    if (!written || !showFileOrText(path, sbTab->text().remove(u'&'), this))
        Services::prompt().warn(t(QStringLiteral("string.parcelListeFejl"),
                                  QStringLiteral("Det var ikke muligt at vise en parcel tabel for dette forsøg")) +
                                (written ? QStringLiteral("\n\n") + QDir::toNativeSeparators(path) : QString()));
}

void TdlDesignGuide::showLog()
{
    // Nothing made since the wizard opened: the trial's stored listing; else the library's new one.
    const QString path = TLattixCaller::defaultLogFile();
    // Before any production the old log file is deleted and replaced by the stored designLog field
    // of cdDesignLog; if that field is empty no file remains and the warning below shows without a
    // path.
    if (!newDesignLog) {
        QFile::remove(path);
        ClientDataSet* log = m_host->dataSet(QStringLiteral("cdDesignLog"));
        if (log) {
            // A dataset opened here is closed again, so cdDesignLog is left in the state it had.
            const bool wasOpen = log->active();
            if (!wasOpen) log->open();
            const QString stored =
                log->isEmpty() ? QString() : log->fieldByName(QStringLiteral("designLog")).asString();
            if (!wasOpen) log->close();
            if (!stored.isEmpty()) {
                QDir().mkpath(QFileInfo(path).absolutePath());
                QFile f(path);
                if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(stored.toLocal8Bit());
            }
        }
    }
    const bool exists = QFile::exists(path);
    if (!exists || !showFileOrText(path, sbLog->text().remove(u'&'), this))
        Services::prompt().warn(t(QStringLiteral("string.designLogFejl"),
                                  QStringLiteral("Det var ikke muligt at vise en design log for dette forsøg")) +
                                (exists ? QStringLiteral("\n\n") + QDir::toNativeSeparators(path) : QString()));
}

void TdlDesignGuide::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // start() is queued for 5 ms later so the dialog is shown and painted behind the wait window
    // first; start() itself returns at once if it has already run.
    if (!m_started)
        QTimer::singleShot(5, this, [this] {
            try {
                start();
            } catch (...) {
                processCurrentException();
            }
        });
}

int TdlDesignGuide::serverInt(const QString& method, const QVariantList& args, int fallback) const
{
    // The fallback is used only when there is no server connection; otherwise the reply's toInt()
    // is returned, which is 0 for a reply that is not a number.
    if (!dtmCommon || !dtmCommon->scCommon()) return fallback;
    return dtmCommon->scCommon()->call(method, args).toInt();
}

void TdlDesignGuide::start()
{
    if (m_started) return;
    // The scope guard ends the wait window however start() leaves, including by an exception that
    // showEvent's handler catches.
    stWait();
    const auto done = qScopeGuard([] { endWait(); });
    // The seed can be seen and typed only by national users; for others the edit is hidden but
    // still filled and read.
    const bool national = dtmCommon && dtmCommon->nationalUser();
    edtSeed->setVisible(national);
    lblSeed->setVisible(national);
    // The order matters: the type list is filled before the stored choices are loaded, the type's
    // ranges are applied, and only then do the spin boxes get their stored values. m_started is
    // set after all of these, so none of the handlers fire during loading.
    UpdateReady = false;
    pgc->setCurrentIndex(pgVelkommen);
    lblSize->clear();
    fillTypeList();
    loadProperties();
    UpdateReady = true;
    applyType(false);
    for (int i = 0; i < 4; ++i)
        spinF[i]->setValue(params.Faktor[i]);
    m_started = true;
    RandomStart = params.randomno;
    // Stored plots are loaded as they are, and FdesChanged is cleared so closing right away asks
    // nothing. A new design's refusal or design error is shown rather than aborting the start.
    if (params.fromDataset) {
        runProduction(true);
        FdesChanged = false;
    } else {
        try {
            runProduction(false);
        } catch (const EFsDesignErrorBase& e) {
            showDesignError(e);
        }
    }
    // From here on rebuildRows() replaces a count that is no divisor by the largest offered one
    // instead of appending it.
    FormShowed = true;
}

void TdlDesignGuide::fillTypeList()
{
    // Keeps the list's row-change handler from applying types while the list is refilled; the
    // guard clears the flag on every exit.
    m_fillingTypes = true;
    const auto filled = qScopeGuard([this] { m_fillingTypes = false; });
    LstFt->clear();
    ClientDataSet* n12 = m_host->dataSet(QStringLiteral("cdNorm12"));
    ClientDataSet* re = m_host->dataSet(QStringLiteral("cdNorm12re"));
    auto add = [this](const QString& text, const QString& lsnnr) {
        auto* item = new QListWidgetItem(text, LstFt);
        item->setData(Qt::UserRole, lsnnr);
    };
    // A trial with a type offers its own type first, then every type cdNorm12re lists as a
    // conversion from it (compared case-insensitively). Without a type, every cdNorm12 type marked
    // "Ja" in pcvldes is offered.
    if (!params.Forsnr.isEmpty()) {
        const TDesignType own = designType(n12, params.Forsnr);
        if (own.found) add(own.lsnbet, own.lsnnr);
        if (re && re->active())
            for (re->first(); !re->eof(); re->next())
                if (fieldText(re, QStringLiteral("fralsnnr")).compare(params.Forsnr, Qt::CaseInsensitive) == 0)
                    add(fieldText(re, QStringLiteral("tilLsnbet")), fieldText(re, QStringLiteral("tilLsnnr")));
    } else if (n12 && n12->active()) {
        for (n12->first(); !n12->eof(); n12->next())
            if (fieldText(n12, QStringLiteral("pcvldes")) == QLatin1String("Ja"))
                add(fieldText(n12, QStringLiteral("lsnbet")), fieldText(n12, QStringLiteral("lsnnr")));
    }
    // With nothing offered no type is applied and m_type keeps its previous value.
    if (LstFt->count() == 0) return;
    // The last item whose type equals the trial's is selected, else the first one.
    int sel = 0;
    for (int i = 0; i < LstFt->count(); ++i)
        if (LstFt->item(i)->data(Qt::UserRole).toString() == params.Forsnr) sel = i;
    LstFt->setCurrentRow(sel);
    applyType(false);
}

void TdlDesignGuide::applyType(bool byUser)
{
    QListWidgetItem* item = LstFt->currentItem();
    if (!item) return;
    // Cleared while the controls are refilled and set again before markStale() at the end.
    UpdateReady = false;
    stWait();
    const auto done = qScopeGuard([] { endWait(); });
    m_type = designType(m_host->dataSet(QStringLiteral("cdNorm12")), item->data(Qt::UserRole).toString());
    const int code = m_type.parcfordKode;
    // Parcford code 1 is the alpha design here; only it takes the type's latinized flag.
    m_list->setParcford(parcfordFromKode(code, m_type.splitPlot, m_list->parcford()));
    if (code == 1) m_list->setLatinized(m_type.latinized == QLatin1String("Ja"));
    // Parallel caption tables indexed by parcford code 1 to 6; codes without a key (0 and 5) or
    // outside that range leave the label's text as it was.
    static const char* keys[7] = {
        nullptr, "string.alphadesign", "string.randomiseret", "string.springertraek", "string.systematisk",
        nullptr, "string.randomiseret"};
    static const char* defs[7] = {nullptr,       "Alpha design", "Randomiseret", "Springertræk",
                                  "Systematisk", nullptr,        "Randomiseret"};
    if (code >= 1 && code <= 6 && keys[code])
        lblParcford->setText(t(QLatin1String(keys[code]), QString::fromUtf8(defs[code])));
    const TParcford pf = m_list->parcford();
    // The Alpha page is shown for randomized, fully random, alpha and strip-plot layouts; for the
    // non-alpha ones it is labelled "Randomisering" and shows only the new-randomization note.
    const bool randomPage = pf == TParcford::randomfak1 || pf == TParcford::fuldRandom || pf == TParcford::alphafak1 ||
                            pf == TParcford::StripPlot;
    pgc->setTabVisible(pgAlpha, randomPage);
    btnNyRandom->setEnabled(randomPage);
    FisAlpha = code == 1;
    pgc->setTabText(pgAlpha, FisAlpha ? t(QStringLiteral("string.alpha"), QStringLiteral("Alpha"))
                                      : t(QStringLiteral("string.randomisering"), QStringLiteral("Randomisering")));
    gbAlpha->setVisible(FisAlpha);
    lblAlphaNote->setVisible(FisAlpha);
    lblRandomNote->setVisible(!FisAlpha);
    // For a latinized alpha design the handling of empty plots cannot be chosen, and
    // runProduction() then uses choice 0.
    const bool latin = FisAlpha && m_type.latinized == QLatin1String("Ja");
    cbTommeLed->setEnabled(!latin);

    // Replicates.
    const QString prev = cbGent->currentText();
    {
        const QSignalBlocker b(cbGent);
        cbGent->clear();
        // Code 3 offers one replicate count, equal to factor 1's maximum levels; other types offer
        // minGent to maxGent. The previous count is kept when it is still offered, except for code
        // 3.
        if (code == 3) {
            cbGent->addItem(QString::number(m_type.maxF[0]));
        } else {
            for (int g = m_type.minGent; g <= m_type.maxGent; ++g)
                cbGent->addItem(QString::number(g));
        }
        const int i = cbGent->findText(prev);
        cbGent->setCurrentIndex(code != 3 && !prev.isEmpty() && i >= 0 ? i : 0);
    }
    rebuildRows();
    // Code 3 fixes the row count to the type's raekker when it is among those offered.
    if (code == 3) {
        const int i = cbRaek->findText(QString::number(m_type.raekker));
        if (i >= 0) cbRaek->setCurrentIndex(i);
    }
    cbRaek->setEnabled(m_type.fastRk != QLatin1String("Ja"));
    lblRaek->setEnabled(cbRaek->isEnabled());

    // Levels.
    ClientDataSet* g = m_host->dataSet(QStringLiteral("cdGrundopl"));
    int used = 0;
    // Signals are blocked per spin box so setting ranges and values fires no handler. planned is
    // the level count in cdGrundopl. A user's type change keeps the shown value, while loading
    // takes the stored value or else the planned one.
    for (int n = 0; n < 4; ++n) {
        const QSignalBlocker b(spinF[n]);
        const int planned = fieldInt(g, QStringLiteral("FAKTOR%1").arg(n + 1));
        const int value = byUser ? spinF[n]->value() : (params.Faktor[n] > 0 ? params.Faktor[n] : planned);
        if (code == 3 && n == 0) {
            // For code 3, factor 1 is fixed at the type's maximum: a maximum of 8 gives the range
            // 8..8, and only a maximum below 2 allows 1.
            spinF[n]->setRange(m_type.maxF[0] < 2 ? 1 : m_type.maxF[0], m_type.maxF[0]);
            spinF[n]->setValue(m_type.maxF[0]);
        } else if (m_type.maxF[n] <= 0) {
            spinF[n]->setRange(0, 0);
        } else {
            // The lower bound is the planned count when it is at least 2, else 1, capped at the
            // maximum. Planned 5 with max 10 gives 5..10, planned 0 gives 1..10, and planned 12
            // gives 10..10. setValue then clamps the value into that range.
            spinF[n]->setRange(std::min(planned >= 2 ? planned : 1, m_type.maxF[n]), m_type.maxF[n]);
            spinF[n]->setValue(value);
        }
        if (m_type.maxF[n] > 0) ++used;
    }
    // The factor count shown is the number of factors the type allows (maxF above 0), and at least
    // 1; runProduction() reads it back from this label.
    lblAntFak->setText(QString::number(std::max(used, 1)));
    // The default mini-block size is asked for the levels just set, not for what the spin edit held before.
    if (FisAlpha && params.ledprdelblok < 1)
        params.ledprdelblok = serverInt(QStringLiteral("getLedPrDelblok"), {spinF[0]->value()}, 6);
    enableLevels();
    cbVaern->setEnabled(code != 3);
    rebuildLedPrDelblok();
    // A new type chosen by the user resets the guard kind to the first entry and the random start
    // to 0.
    if (byUser) {
        cbVaern->setCurrentIndex(0);
        m_list->setRandomStart(0);
    }
    UpdateReady = true;
    markStale();
    // "Log" belongs to an alpha type from the moment it is chosen, not from its first sketch.
    updateFileButtons();
}

bool TdlDesignGuide::levelsLocked() const
{
    // Strip plots are never locked; any other type is locked when it has fewer replicates than
    // rows, for example 2 replicates in 4 rows.
    return m_type.parcfordKode != 6 && cbGent->currentText().toInt() < cbRaek->currentText().toInt();
}

void TdlDesignGuide::enableLevels()
{
    const bool locked = levelsLocked();
    for (int n = 0; n < 4; ++n) {
        const bool used = m_type.maxF[n] >= 1;
        // A spin box is enabled only when the levels are not locked, its factor is used and its
        // range allows more than one value; the caption ignores the single-value case.
        spinF[n]->setEnabled(!locked && used && spinF[n]->minimum() != spinF[n]->maximum());
        lblSpin[n]->setEnabled(!locked && used);
    }
}

void TdlDesignGuide::rebuildRows()
{
    // The count to keep is the one shown, or params.Raekker (at least 1) when the combo is empty.
    const int prev = cbRaek->currentText().isEmpty() ? std::max(params.Raekker, 1) : cbRaek->currentText().toInt();
    const int gent = std::max(cbGent->currentText().toInt(), 1);
    const QSignalBlocker b(cbRaek);
    cbRaek->clear();
    // Strip plots offer factor 2's level count and, with more than one replicate, that count times
    // the replicates: 3 levels and 4 replicates offer 3 and 12.
    if (m_type.parcfordKode == 6) {
        const int f2 = std::max(spinF[1]->value(), 1);
        cbRaek->addItem(QString::number(f2));
        if (gent > 1) cbRaek->addItem(QString::number(f2 * gent));
    } else {
        // Other types offer the divisors of the replicate count: 6 replicates offer 1, 2, 3 and 6.
        // No number above the replicate count divides it, so the larger upper bound adds none.
        for (int i = 1; i <= std::max(params.Raekker, gent); ++i)
            if (gent % i == 0) cbRaek->addItem(QString::number(i));
    }
    int i = cbRaek->findText(QString::number(prev));
    // A kept count that is not offered is appended before the window is first shown, so a stored
    // layout survives (2 replicates stored in 4 rows offer 1, 2 and 4). Afterwards the largest
    // offered count is taken instead.
    if (i < 0) {
        if (FormShowed) {
            i = cbRaek->count() - 1;
        } else {
            cbRaek->addItem(QString::number(prev));
            i = cbRaek->count() - 1;
        }
    }
    cbRaek->setCurrentIndex(i);
    enableLevels();
}

void TdlDesignGuide::rebuildLedPrDelblok()
{
    const QSignalBlocker b(cbLedPrDelblok);
    // Keeps the shown size, or params.ledprdelblok when the combo has no item.
    const int keep =
        cbLedPrDelblok->currentData().isValid() ? cbLedPrDelblok->currentData().toInt() : params.ledprdelblok;
    cbLedPrDelblok->clear();
    // Non-alpha types leave the combo empty.
    if (!FisAlpha) return;
    int mn = serverInt(QStringLiteral("minLedPrDelblok"), {}, 2);
    int mx = serverInt(QStringLiteral("maxLedPrDelblok"), {}, 15);
    const int f1 = spinF[0]->value();
    // With fewer factor-1 levels than the server's maximum, the sizes stop two below the level
    // count: 10 levels with maximum 15 offer 2 to 8, while 20 levels offer up to 15. With 3 levels
    // nothing is offered and the combo stays empty.
    if (f1 < mx) mx = f1 - 2;
    // Mini-blocks of 0 or 1 plots are no mini-blocks: never offered.
    mn = std::max(mn, 2);
    for (int k = mn; k <= mx; ++k)
        cbLedPrDelblok->addItem(QString::number(k), k);
    // A kept size below 2 is replaced by the server's default for this level count; a wanted size
    // that is not offered falls back to the first entry.
    int want = keep >= 2 ? keep : serverInt(QStringLiteral("getLedPrDelblok"), {f1}, 6);
    const int i = cbLedPrDelblok->findData(want);
    cbLedPrDelblok->setCurrentIndex(i >= 0 ? i : 0);
}

void TdlDesignGuide::loadProperties()
{
    // Only spin boxes enabled at this point take the stored values; start() and backToStandard()
    // set all four after the type's ranges are applied.
    for (int i = 0; i < 4; ++i)
        if (spinF[i]->isEnabled()) spinF[i]->setValue(params.Faktor[i]);
    m_list->setRandomStart(params.randomno);
    const int vi = cbVaern->findData(params.Vaern);
    cbVaern->setCurrentIndex(vi >= 0 ? vi : 0);
    int gi = cbGent->findText(QString::number(params.AntGent));
    cbGent->setCurrentIndex(gi >= 0 ? gi : 0);
    rebuildRows();
    // As in rebuildRows, a stored row count that is not offered is appended so it can still be
    // shown.
    int ri = cbRaek->findText(QString::number(params.Raekker));
    if (ri < 0 && params.Raekker > 0) {
        cbRaek->addItem(QString::number(params.Raekker));
        ri = cbRaek->count() - 1;
    }
    if (ri >= 0) cbRaek->setCurrentIndex(ri);
    // Sizes are shown in locale format; 0 or less shows as empty, which checkSize() reads as 0.
    edtParcLgd->setText(params.ParcLgd > 0 ? QLocale().toString(params.ParcLgd) : QString());
    edtParcBrd->setText(params.ParcBrd > 0 ? QLocale().toString(params.ParcBrd) : QString());
    rebuildLedPrDelblok();
    const int ti = params.tommeAlphaLed;
    // The stored empty-plot choice is used only when it is a valid index of the three entries,
    // else the first.
    cbTommeLed->setCurrentIndex(ti >= 0 && ti < cbTommeLed->count() ? ti : 0);
    edtSeed->setText(QString::number(params.randomno));
    enableLevels();
}

void TdlDesignGuide::markStale()
{
    // Before start() the sketch is never marked stale, so loading does not flag unproduced
    // changes.
    if (m_started) sketch->setStale(true);
}

int TdlDesignGuide::guardCode() const
{
    ClientDataSet* n34 = m_host->dataSet(QStringLiteral("cdNorm34"));
    // Returns 0 without cdNorm34 or a chosen kind; otherwise it returns vaernnr of the row whose
    // lsnnr equals the chosen item's data.
    if (!n34 || cbVaern->currentIndex() < 0) return 0;
    return n34->lookup(QStringLiteral("lsnnr"), cbVaern->currentData(), QStringLiteral("vaernnr")).toInt();
}

TNumbering TdlDesignGuide::numbering() const
{
    // rbNr[0] and a state with no button checked both give TNumbering::None.
    if (rbNr[1]->isChecked()) return TNumbering::IntNr;
    if (rbNr[2]->isChecked()) return TNumbering::RuteNr;
    if (rbNr[3]->isChecked()) return TNumbering::UdenVaernNr;
    return TNumbering::None;
}

// Returns the text of the first problem found, or an empty string when the choices can be
// produced; the checks run in this order and stop at the first failure.
QString TdlDesignGuide::checkChoices() const
{
    if (!m_type.found) return t(QStringLiteral("string.vaelgType"), QStringLiteral("Vælg en forsøgstype."));
    const int gent = cbGent->currentText().toInt(), raek = cbRaek->currentText().toInt();
    if (gent < 1 || raek < 1)
        return t(QStringLiteral("string.vaelgGentRaek"), QStringLiteral("Vælg antal gentagelser og rækker."));
    if (spinF[0]->value() < 1)
        return t(QStringLiteral("string.faktor1Mangler"), QStringLiteral("Faktor 1 skal have mindst 1 led."));
    for (QLineEdit* e : {edtParcLgd, edtParcBrd}) {
        bool ok = e->text().trimmed().isEmpty();
        // An empty size is accepted; any other text must parse in the current locale.
        if (!ok) QLocale().toDouble(e->text(), &ok);
        if (!ok) return t(QStringLiteral("string.ikkeEtTal"), QStringLiteral("\"%1\" er ikke et tal.")).arg(e->text());
    }
    if (FisAlpha) {
        const int f1 = spinF[0]->value();
        // Alpha bounds for factor 1 come from the server, with 6 and 150 when there is no
        // connection. The mini-block size must be at least 2 and below the factor-1 level count.
        const int mn = serverInt(QStringLiteral("minAlphaLed"), {}, 6),
                  mx = serverInt(QStringLiteral("maxAlphaLed"), {}, 150);
        if (f1 < mn || f1 > mx)
            return t(QStringLiteral("string.alphaLedUdenforGraenser"),
                     QStringLiteral("Et alpha design skal have mellem %1 og %2 led i faktor 1 (valgt: %3)."))
                .arg(mn)
                .arg(mx)
                .arg(f1);
        const int k = cbLedPrDelblok->currentData().toInt();
        if (k < 2 || k >= f1)
            return t(QStringLiteral("string.ledPrDelblokUgyldig"),
                     QStringLiteral("Vælg mindst 2 og færre end %1 led pr. delblok."))
                .arg(f1);
    }
    // An empty seed is allowed, and runProduction() then keeps the list's own random start.
    // Otherwise the text must be an integer within the signed 32-bit range.
    if (!edtSeed->text().trimmed().isEmpty()) {
        bool ok = false;
        const qlonglong s = edtSeed->text().trimmed().toLongLong(&ok);
        if (!ok || s < std::numeric_limits<std::int32_t>::min() || s > std::numeric_limits<std::int32_t>::max())
            return t(QStringLiteral("string.seedUgyldig"),
                     QStringLiteral("Seed nummeret skal være et helt tal fra -2147483648 til 2147483647."));
    }
    return guardRefusal();
}

QString TdlDesignGuide::guardRefusal() const
{
    // Guards before and after each replicate need every replicate in rows of its own (a strip
    // plot's rows are its blocks); asked at every production, not only when the guard kind
    // changes, as the rows may change after it and such plots cannot be numbered.
    if (guardCode() == vkFoerOgEfterBlok && levelsLocked())
        return t(QStringLiteral("string.TilfoejVaernFoerOgEfterGentIkkeMulig"),
                 QStringLiteral("Værn før og efter hver gentagelse kræver mindst lige så mange gentagelser som "
                                "rækker."));
    return QString();
}

void TdlDesignGuide::showDesignError(const EFsDesignErrorBase& e)
{
    // The error is turned into message text in this class's context and shown as a warning.
    Services::prompt().warn(designErrorText(e, QStringLiteral("TdlDesignGuide")));
}

// Returns true only when the choices passed and a design was produced and drawn. tryClose() and
// backToStandard() depend on that result, and exceptions other than design errors pass to the
// caller.
bool TdlDesignGuide::produce()
{
    const QString why = checkChoices();
    if (!why.isEmpty()) {
        Services::prompt().warn(why);
        return false;
    }
    try {
        runProduction(false);
    } catch (const EFsDesignErrorBase& e) {
        showDesignError(e);
        return false;
    }
    return true;
}

void TdlDesignGuide::runProduction(bool fromStored)
{
    // Refused before the plot list takes the new counts, so the sketch shown stays whole.
    if (const QString why = fromStored ? QString() : guardRefusal(); !why.isEmpty()) throw EFsDesignError(why);
    stWait();
    const auto done = qScopeGuard([] { endWait(); });
    // The control values are copied into the list first, since both new and stored designs are
    // drawn with these counts.
    TParcList& l = *m_list;
    l.setAntGent(cbGent->currentText().toInt());
    l.setAntRaek(cbRaek->currentText().toInt());
    l.setAntFak(lblAntFak->text().toInt());
    l.setAntLedF1(spinF[0]->value());
    l.setAntLedF2(spinF[1]->value());
    l.setAntLedF3(spinF[2]->value());
    l.setAntLedF4(spinF[3]->value());
    // The seed is passed on only when typed; toInt() on a 32-bit value is exact, as checkChoices()
    // bounds it.
    if (!edtSeed->text().trimmed().isEmpty()) l.setRandomStart(edtSeed->text().trimmed().toInt());
    if (l.parcford() == TParcford::alphafak1) l.setAntLedDelblok(cbLedPrDelblok->currentData().toInt());
    const bool logging = dtmCommon && dtmCommon->logMode();
    if (logging)
        dtmCommon->log(
            QStringLiteral("TdlDesignGuide.produce: forsnr=%1 %2 gent=%3 rk=%4 led=%5/%6/%7/%8 seed=%9")
                .arg(m_type.lsnnr, fromStored ? QStringLiteral("fra gemte parceller") : QStringLiteral("nyt"))
                .arg(l.antGent())
                .arg(l.antRaek())
                .arg(l.antLedF1())
                .arg(l.antLedF2())
                .arg(l.antLedF3())
                .arg(l.antLedF4())
                .arg(l.randomStart()));
    // Stored plots replace the list's contents in the order of cdDesign's records, each assigned
    // from the record.
    if (fromStored) {
        l.ClearItems();
        ClientDataSet* design = m_host->dataSet(QStringLiteral("cdDesign"));
        int n = 0;
        for (design->first(); !design->eof(); design->next()) {
            TClientPlotDataSet rec(*design);
            auto p = std::make_unique<TParcObj>();
            p->AssignFromDataSet(rec, true);
            l.AddItem(std::move(p));
            ++n;
        }
        (void)n;
    } else {
        // Alpha designs are searched off the user-interface thread behind a wait window; the other
        // layouts are made here.
        if (l.parcford() == TParcford::alphafak1) {
            produceAlphaOffThread();
        } else {
            l.makeDesign();
        }
        // From now on showLog() shows the library's new log file instead of the stored listing.
        newDesignLog = true;
        if (l.parcford() == TParcford::alphafak1) {
            // Empty plots of an alpha design are removed (choice 1, and with choice 2 small
            // mini-blocks are moved to the bottom) or, for choice 0, filled with guards; a
            // disabled combo counts as choice 0.
            const int choice = cbTommeLed->isEnabled() ? cbTommeLed->currentIndex() : 0;
            if (choice == 1 || choice == 2) {
                l.removeTommeLed();
                if (choice == 2) l.moveSmallBlockBottom();
            } else {
                l.addVaernTommeLed();
            }
        }
        // Guards are added after the empty plots are handled, by the same code mapping as in
        // changeGuardKind().
        const int code = guardCode();
        if (code == vkFoerOgEfterBlok || code == vkFoerBlok) l.addVaernFoer();
        if (code == vkFoerOgEfterBlok) l.addVaernEfter();
        if (code == vkFoerOgEfterRaekke || code == vkFoerRaekke) l.addVaernFoerRaekke();
        if (code == vkFoerOgEfterRaekke) l.addVaernEfterRaekke();
        // The random start the list holds after production is kept and shown in the seed edit, so
        // saving and a later production use that seed.
        RandomStart = l.randomStart();
        edtSeed->setText(QString::number(RandomStart));
    }
    // The guard index the plots were made with; changeGuardKind() puts the combo back to it on a
    // refusal.
    m_guardIndex = cbVaern->currentIndex();
    if (l.parcford() == TParcford::alphafak1) l.updateDelblokInverse();
    l.SetAllParcelsRuteNr();
    l.SetAllParcelsUdenVaernNr();
    drawSketch();
    sketch->setStale(false);
    // Set for stored designs as well; start() clears it again after loading the stored plots.
    FdesChanged = true;
    if (logging)
        dtmCommon->log(QStringLiteral("TdlDesignGuide.produce: %1 parceller, seed=%2, værn=%3")
                           .arg(l.Count())
                           .arg(l.randomStart())
                           .arg(cbVaern->currentData().toString()));
}

// The library's search runs off the user-interface thread behind the wait window.
void TdlDesignGuide::produceAlphaOffThread()
{
    runAlphaWithWait(this, *m_list,
                     t(QStringLiteral("string.waitCa"), QStringLiteral("Vent ca:")) + u' ' +
                         QString::number(alphaEstimateSeconds(*m_list)) + QStringLiteral(" s"),
                     kWizardModule);
}

void TdlDesignGuide::drawSketch()
{
    int cols = 0, rows = 0;
    // planCells fills the grid size along with the cells. writeSize() reads the size back from the
    // sketch, so it must follow setPlan().
    std::vector<TPlanCell> cells = planCells(*m_list, numbering(), &cols, &rows);
    sketch->setShowMiniBlocks(FisAlpha);
    sketch->setPlan(cols, rows, std::move(cells));
    writeSize();
    updateFileButtons();
}

void TdlDesignGuide::writeSize()
{
    // The label names the first missing size, length before width, and is cleared when either text
    // does not parse.
    const QString l = edtParcLgd->text().trimmed(), b = edtParcBrd->text().trimmed();
    if (l.isEmpty()) {
        lblSize->setText(t(QStringLiteral("string.laengdeMangler"), QStringLiteral("<længde mangler>")));
        return;
    }
    if (b.isEmpty()) {
        lblSize->setText(t(QStringLiteral("string.breddeMangler"), QStringLiteral("<bredde mangler>")));
        return;
    }
    bool ok1 = false, ok2 = false;
    const double lv = QLocale().toDouble(l, &ok1), bv = QLocale().toDouble(b, &ok2);
    if (!ok1 || !ok2) {
        lblSize->clear();
        return;
    }
    // The field size is plot length times columns by plot width times rows: 10 m by 1.5 m plots in
    // 6 columns and 4 rows give 60 by 6 m, shown with two decimals in the locale's format.
    lblSize->setText(
        QStringLiteral("%1m x %2m")
            .arg(QLocale().toString(lv * sketch->cols(), 'f', 2), QLocale().toString(bv * sketch->rows(), 'f', 2)));
}

void TdlDesignGuide::newRandomization()
{
    // National users choose: Yes resets the seed to 0, No keeps the typed seed, Cancel stops.
    // Other users always get seed 0.
    if (dtmCommon && dtmCommon->nationalUser()) {
        const PromptButton b = Services::prompt().ask(
            PromptKind::Confirmation, QString(),
            t(QStringLiteral("string.nulstilSeedNummer"), QStringLiteral("Vil du nulstille seed nummer ?")),
            {PromptButton::Yes, PromptButton::No, PromptButton::Cancel}, PromptButton::Yes);
        if (b == PromptButton::Cancel) return;
        if (b == PromptButton::Yes) edtSeed->setText(QStringLiteral("0"));
    } else {
        edtSeed->setText(QStringLiteral("0"));
    }
    // produce() rechecks the choices and runProduction() reads the seed text again, so the edit's
    // text is the seed used.
    m_list->setRandomStart(edtSeed->text().toInt());
    produce();
}

void TdlDesignGuide::backToStandard()
{
    // Refused under the same lock as the level spin boxes, before any question is asked.
    if (levelsLocked()) {
        Services::prompt().inform(t(QStringLiteral("string.BeskedTilbagetilstandardIkkeMuligPgaForMangeRaekker"),
                                    QStringLiteral("Designet kan ikke sættes tilbage til standard, når forsøget "
                                                   "ligger i flere rækker end gentagelser.")));
        return;
    }
    if (!Services::prompt().confirm(
            t(QStringLiteral("string.designTilbageLandsplan"),
              QStringLiteral("Ønsker du at ændre forsøgsdesign tilbage til trivelsksplanen ?."))))
        return;
    ClientDataSet* g = m_host->dataSet(QStringLiteral("cdGrundopl"));
    // What the controls show now, put back when the standard cannot be produced.
    const TDesignWizardParams opened = params;
    saveProperties();
    const TDesignWizardParams shown = params;
    const int shownRandomStart = RandomStart;
    const bool wasStale = sketch->stale();
    params = opened;
    UpdateReady = false;
    params.Forsnr = fieldText(g, QStringLiteral("FORSNR"));
    for (int i = 0; i < 4; ++i)
        params.Faktor[i] = fieldInt(g, QStringLiteral("FAKTOR%1").arg(i + 1));
    params.Vaern = fieldText(g, QStringLiteral("VAERN"));
    params.Raekker = fieldInt(g, QStringLiteral("RAEKKER"));
    params.AntGent = fieldInt(g, QStringLiteral("ANTGENT"));
    params.ParcLgd = fieldFloat(g, QStringLiteral("parclgd"));
    params.ParcBrd = fieldFloat(g, QStringLiteral("parcbrd"));
    // The standard's type, counts, guard kind and sizes are loaded through the same path as
    // start(): type list, then properties, then the spin values.
    fillTypeList();
    loadProperties();
    for (int i = 0; i < 4; ++i)
        spinF[i]->setValue(params.Faktor[i]);
    UpdateReady = true;
    if (!produce()) {
        // Refused after loading (the standard's counts as the type offers them): the choices and
        // the sketch stay as they were before the question.
        params = shown;
        UpdateReady = false;
        fillTypeList();
        loadProperties();
        for (int i = 0; i < 4; ++i)
            spinF[i]->setValue(params.Faktor[i]);
        edtSeed->setText(QString::number(shownRandomStart));
        RandomStart = shownRandomStart;
        UpdateReady = true;
        params = opened;
        drawSketch();
        sketch->setStale(wasStale);
    }
    enableLevels();
}

void TdlDesignGuide::addGuardRow(int parcnr, bool before)
{
    // The sketch row from the context menu arrives as parcnr; a value below 1 means no row and
    // does nothing.
    if (parcnr < 1) return;
    m_list->addVaerneRaekke(parcnr, before);
    m_list->SetAllParcelsRuteNr();
    m_list->SetAllParcelsUdenVaernNr();
    if (FisAlpha) m_list->updateDelblokInverse();
    drawSketch();
    // Guard rows are stored in params at once, so they are saved even without a new production.
    params.vaerneRaekker = m_list->vaerneListe();
    FdesChanged = true;
}

void TdlDesignGuide::deleteGuardRow(int parcnr)
{
    if (parcnr < 1) return;
    // Deleting shifts the rows after it, so mini-block inversion and both numberings are refreshed
    // before drawing.
    m_list->deleteVaerneRaekke(parcnr);
    if (FisAlpha) m_list->updateDelblokInverse();
    m_list->SetAllParcelsRuteNr();
    m_list->SetAllParcelsUdenVaernNr();
    drawSketch();
    params.vaerneRaekker = m_list->vaerneListe();
    FdesChanged = true;
}

void TdlDesignGuide::saveProperties()
{
    // The type applied to the controls and the sketch, never a selection that was not applied.
    if (m_type.found) params.Forsnr = m_type.lsnnr;
    for (int i = 0; i < 4; ++i)
        params.Faktor[i] = spinF[i]->value();
    params.randomno = RandomStart;
    // Mini-block size and empty-plot handling are stored only for alpha designs; other types keep
    // the values params had.
    if (m_list->parcford() == TParcford::alphafak1) {
        params.ledprdelblok = cbLedPrDelblok->currentData().toInt();
        params.tommeAlphaLed = std::max(cbTommeLed->currentIndex(), 0);
    }
    params.vaerneRaekker = m_list->vaerneListe();
    params.Vaern = cbVaern->currentData().toString();
    params.Raekker = cbRaek->currentText().toInt();
    params.AntGent = cbGent->currentText().toInt();
    // A size that does not parse, or an empty one, is stored as 0; tryClose() runs sizesReadable()
    // before saving.
    params.ParcLgd = QLocale().toDouble(edtParcLgd->text());
    params.ParcBrd = QLocale().toDouble(edtParcBrd->text());
}

bool TdlDesignGuide::sizesReadable()
{
    // Stops at the first unreadable size, which checkSize() has already warned about and focused.
    for (QLineEdit* e : {edtParcLgd, edtParcBrd})
        if (!checkSize(e)) return false;
    return true;
}

bool TdlDesignGuide::tryClose()
{
    // Unsaved design or size changes ask Yes, No or Cancel. Yes saves only when both sizes parse
    // and a stale sketch produces without refusal; otherwise the window stays open.
    if (FdesChanged || m_sizeEdited) {
        const PromptButton b = Services::prompt().ask(
            PromptKind::Confirmation, QString(),
            t(QStringLiteral("string.designGemAendringer"), QStringLiteral("Ønsker du at gemme ændringerne ?")),
            {PromptButton::Yes, PromptButton::No, PromptButton::Cancel}, PromptButton::Yes);
        if (b == PromptButton::Cancel) return false;
        if (b == PromptButton::Yes) {
            // A size that cannot be read keeps the window open with its text.
            if (!sizesReadable()) return false;
            // The plots saved belong to the choices saved: a change not yet drawn is produced first.
            if (sketch->stale() && !produce()) return false;
            saveProperties();
            done(QDialog::Accepted);
        } else {
            done(QDialog::Rejected);
        }
        return true;
    }
    // Every page but "Værn" asks before closing without saving; there, only changes not yet
    // produced (the sketch is stale) are asked about.
    if (btnOpdater->isEnabled() || sketch->stale()) {
        const PromptButton b =
            Services::prompt().ask(PromptKind::Confirmation, QString(),
                                   t(QStringLiteral("string.designIgnorerAendringer"),
                                     QStringLiteral("Ønsker du at lukke uden at gemme dine ændringer ?")),
                                   {PromptButton::Yes, PromptButton::Cancel}, PromptButton::Yes);
        if (b != PromptButton::Yes) return false;
    }
    done(QDialog::Rejected);
    return true;
}

void TdlDesignGuide::reject()
{
    // Escape outside drop-downs and QDialog's close handling both go through reject(), so they ask
    // the same questions as the Luk button; the result is not needed here.
    tryClose();
}

} // namespace fennaro

#include "moc_DesignWizard.cpp"
