/*
 * Shows an example randomization of a plan's design in a dialog. The constructor gives the plot
 * list defaults, builds the widgets and translates them. On the first show, applyDesignType takes
 * the design type from the norm dataset, and a 5 ms timer then calls produce. produce copies the
 * plan record into the list, makes the design (the alpha search through runAlphaWithWait, the
 * others through makeDesign), adds guards, numbers the plots and calls draw. Switching numbering
 * only redraws, while "Nyt eksempel" runs produce again; errors from either go to
 * processCurrentException.
 */
#include "DesignPlanPreview.h"

#include "AlphaRun.h"
#include "ClientDataSet.h"
#include "DesignErrors.h"
#include "ExceptProcessor.h"
#include "FieldPlanView.h"
#include "LattixCaller.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TranslateForm.h"
#include "WaitWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;

namespace {
const QString kPreviewModule = QStringLiteral("dlDesignPlanId");
} // namespace

// The list starts with 4 rows, 4 replicates and one factor of 4 levels in the systema type;
// produce overwrites these from the plan record before each design.
TdlDesignPlanId::TdlDesignPlanId(DesignNormSource designNorm, QWidget* parent)
    : QDialog(parent), m_norm(std::move(designNorm)), ParcList(std::make_unique<TParcList>())
{
    setObjectName(kPreviewModule);
    setWindowTitle(QStringLiteral("Forsøgsdesign"));
    TLattixCaller::install();
    TParcList& l = *ParcList;
    l.setAntRaek(4);
    l.setAntGent(4);
    l.setAntLedDelblok(0);
    l.setAntDelblok(0);
    l.setAntFak(1);
    l.setAntLedF1(4);
    l.setAntLedF2(1);
    l.setAntLedF3(1);
    l.setAntLedF4(1);
    l.setRandomStart(0);
    l.setParcford(TParcford::systema);
    l.setLogfil(TLattixCaller::defaultLogFile());
    if (dtmCommon && dtmCommon->logMode())
        dtmCommon->log(QStringLiteral("Design preview: design library log %1").arg(l.logfil()));

    auto* outer = new QVBoxLayout(this);
    lblType = new QLabel(this);
    lblType->setObjectName(QStringLiteral("lblType"));
    outer->addWidget(lblType);

    auto* numbering = new QGroupBox(QStringLiteral("Nummerering"), this);
    numbering->setObjectName(QStringLiteral("gbNummerering"));
    auto* nl = new QHBoxLayout(numbering);
    // Each radio button is put in the numbering group box and added to its row, in the order it is
    // created.
    auto radio = [numbering, nl](const char* name, const char* text) {
        auto* r = new QRadioButton(QString::fromUtf8(text), numbering);
        r->setObjectName(QLatin1String(name));
        nl->addWidget(r);
        return r;
    };
    RadioButtonUdenRuteNr = radio("RadioButtonUdenRuteNr", "Uden rute nr.");
    RadioButtonMedInternNr = radio("RadioButtonMedInternNr", "Med intern nr.");
    RadioButtonMedRuteNr = radio("RadioButtonMedRuteNr", "Med rute nr.");
    RadioButtonMedUdenVaernNr = radio("RadioButtonMedUdenVaernNr", "Med uden værn nr.");
    nl->addStretch(1);
    // Intern nr. is checked by default; the country checks below may replace it.
    RadioButtonMedInternNr->setChecked(true);
    outer->addWidget(numbering);

    stgDesign = new TFieldPlanView(this);
    stgDesign->setObjectName(QStringLiteral("stgDesign"));
    stgDesign->setFixedCellWidth(60);
    // The plan is view only: no cell can be dragged.
    stgDesign->canDrag = [](const TPlanCell&) { return false; };
    stgDesign->setCurrentMark({QColor(0xC0, 0xC0, 0xC0), true, false, true}); // as the wizard's sketch
    // Alpha designs shade every other mini-block; others shade every other replicate,
    // shifted by one from one field row to the next.
    stgDesign->cellColor = [this](const TPlanCell& c) {
        const QColor shade(0xEE, 0xED, 0xEA), plain = palette().color(QPalette::Base);
        if (ParcList->parcford() == TParcford::alphafak1) return c.plot.DelBlokInverse() ? shade : plain;
        // Example: a plot of replicate 2 in column 1 is shaded, because both tests are true; in
        // column 2 it is plain; a plot of replicate 1 in column 2 is shaded, because both tests
        // are false.
        return (c.plot.GentNr() % 2 == 0) == ((c.col - 1) % 2 == 0) ? shade : plain;
    };
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbDesign"));
    scroll->setWidget(stgDesign);
    // Not resizable, so the plan keeps its own size and the scroll area adds scroll bars.
    scroll->setWidgetResizable(false);
    outer->addWidget(scroll, 1);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setVisible(false);
    outer->addWidget(lblMessage);
    lblWarning = new QLabel(QStringLiteral("Advarsel - denne randomisering er et eksempel. Og vil være forskellig pr. "
                                           "enkeltforsøg. Forsøg skal derfor IKKE anlægges efter ovenstående "
                                           "parcelfordeling."),
                            this);
    lblWarning->setObjectName(QStringLiteral("lblAdvarsel"));
    lblWarning->setWordWrap(true);
    lblWarning->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    lblWarning->setVisible(false);
    outer->addWidget(lblWarning);

    auto* buttons = new QHBoxLayout;
    btnNyt = new QPushButton(QIcon::fromTheme(QStringLiteral("view-refresh")), QStringLiteral("Nyt eksempel"), this);
    btnNyt->setObjectName(QStringLiteral("btnNyt"));
    btnNyt->setShortcut(QKeySequence(Qt::Key_F5));
    btnNyt->setAutoDefault(false);
    btnLuk = new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("&Luk"), this);
    btnLuk->setObjectName(QStringLiteral("btnLuk"));
    btnLuk->setDefault(true);
    buttons->addWidget(btnNyt);
    buttons->addStretch(1);
    buttons->addWidget(btnLuk);
    outer->addLayout(buttons);
    connect(btnLuk, &QPushButton::clicked, this, &QDialog::accept);
    // Exceptions are caught here so none leaves the Qt slot; processCurrentException reports them.
    connect(btnNyt, &QPushButton::clicked, this, [this] {
        try {
            produce();
        } catch (...) {
            processCurrentException();
        }
    });
    for (QRadioButton* r :
         {RadioButtonUdenRuteNr, RadioButtonMedInternNr, RadioButtonMedRuteNr, RadioButtonMedUdenVaernNr})
        connect(r, &QRadioButton::clicked, this, [this] {
            try {
                draw();
            } catch (...) {
                processCurrentException();
            }
        });

    // The window is translated first; the radio texts are then set from their own keys, with the
    // Danish text as the default.
    translateNewWindow(this, kPreviewModule);
    const QString country = dtmCommon ? dtmCommon->countryId().toUpper() : QString();
    RadioButtonUdenRuteNr->setText(t(QStringLiteral("string.radiobuttonUdenRuteNr"), QStringLiteral("Uden rute nr.")));
    RadioButtonMedInternNr->setText(
        t(QStringLiteral("string.radiobuttonMedInternNr"), QStringLiteral("Med intern nr.")));
    RadioButtonMedRuteNr->setText(t(QStringLiteral("string.radiobuttonMedRuteNr"), QStringLiteral("Med rute nr.")));
    RadioButtonMedUdenVaernNr->setText(
        t(QStringLiteral("string.radiobuttonMedUdenVaernNr"), QStringLiteral("Med uden værn nr.")));
    // DK, NO and SE each check a different numbering; any other country, or none, keeps Med intern
    // nr.
    if (country == QLatin1String("DK"))
        RadioButtonUdenRuteNr->setChecked(true);
    else if (country == QLatin1String("NO"))
        RadioButtonMedRuteNr->setChecked(true);
    else if (country == QLatin1String("SE"))
        RadioButtonMedUdenVaernNr->setChecked(true);
    // Without a primary screen a 1280 x 800 area is assumed; the size is at most 900 x 640, less a
    // margin from the screen.
    const QRect avail =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1280, 800);
    resize(std::min(900, avail.width() - 40), std::min(640, avail.height() - 60));
}

TdlDesignPlanId::~TdlDesignPlanId() = default;

QString TdlDesignPlanId::t(const QString& key, const QString& def) const
{
    return designText(kPreviewModule, key, def);
}

QString TdlDesignPlanId::message() const
{
    // Empty while the message label is hidden.
    return lblMessage->isHidden() ? QString() : lblMessage->text();
}

bool TdlDesignPlanId::warningShown() const
{
    return !lblWarning->isHidden();
}

TNumbering TdlDesignPlanId::numbering() const
{
    if (RadioButtonMedInternNr->isChecked()) return TNumbering::IntNr;
    if (RadioButtonMedRuteNr->isChecked()) return TNumbering::RuteNr;
    if (RadioButtonMedUdenVaernNr->isChecked()) return TNumbering::UdenVaernNr;
    // Reached when Uden rute nr. is checked, or when no button is checked.
    return TNumbering::None;
}

void TdlDesignPlanId::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show sets up the type and starts a design; later shows keep the drawn
    // example.
    if (m_started) return;
    m_started = true;
    applyDesignType();
    // The short delay lets the dialog paint before produce, which may block in a long search.
    QTimer::singleShot(5, this, [this] {
        try {
            produce();
        } catch (...) {
            processCurrentException();
        }
    });
}

bool TdlDesignPlanId::applyDesignType()
{
    // An empty norm source passes a null dataset to designType.
    ClientDataSet* norm = m_norm ? m_norm() : nullptr;
    const TDesignType type = designType(norm, m_rec.Forsnr);
    // m_typeOk stops produce from drawing while the type is unknown, so the message stays.
    m_typeOk = type.found;
    if (!type.found) {
        // Without its type the plan's design cannot be told; say so instead of drawing another type's.
        lblMessage->setText(t(QStringLiteral("string.typeUkendt"),
                              QStringLiteral("Forsøgstypen \"%1\" findes ikke i designtabellen; designet kan ikke "
                                             "vises."))
                                .arg(m_rec.Forsnr));
        lblMessage->setVisible(true);
        lblType->clear();
        return false;
    }
    lblMessage->setVisible(false);
    lblType->setText(type.lsnbet.isEmpty() ? type.lsnnr : type.lsnbet);
    TParcList& l = *ParcList;
    l.setParcford(parcfordFromKode(type.parcfordKode, type.splitPlot, TParcford::systema));
    // Latinized applies only to type codes 1 and 6, and is true only when the norm's text is
    // exactly "Ja".
    if (type.parcfordKode == 1 || type.parcfordKode == 6) l.setLatinized(type.latinized == QLatin1String("Ja"));
    return true;
}

// Asks the server's getLedPrDelblok for the levels per sub-block of an alpha design; it throws
// when there is no session or no connection.
int TdlDesignPlanId::ledPrDelblok(int levels) const
{
    if (!dtmCommon || !dtmCommon->scCommon())
        throw EFsDesignError(t(QStringLiteral("string.ingenServerforbindelse"),
                               QStringLiteral("Ingen forbindelse til serveren: alpha designet kan ikke vises.")));
    return dtmCommon->scCommon()->call(QStringLiteral("getLedPrDelblok"), {levels}).toInt();
}

QString TdlDesignPlanId::waitTitle() const
{
    QString title = t(QStringLiteral("string.waitCa"), QStringLiteral("Vent ca: %d"));
    // A translated title may put %d anywhere; for example, an estimate of 90 gives "Vent ca: 90".
    return title.replace(QStringLiteral("%d"), QString::number(alphaEstimateSeconds(*ParcList)));
}

void TdlDesignPlanId::produce()
{
    if (!m_typeOk) return;
    stgDesign->clear();
    lblWarning->setVisible(false);
    TParcList& l = *ParcList;
    l.setAntGent(m_rec.AntGent);
    l.setAntFak(m_rec.AntFak);
    l.setAntLedF1(m_rec.Faktor1);
    l.setAntLedF2(m_rec.Faktor2);
    l.setAntLedF3(m_rec.Faktor3);
    l.setAntLedF4(m_rec.Faktor4);
    l.setAntRaek(m_rec.Raekker);
    l.setRandomStart(0); // every example draws a new seed
    // Each stWait is matched by endWait on both paths, and the plots are numbered even when an
    // error is rethrown.
    stWait();
    try {
        if (l.parcford() == TParcford::alphafak1) {
            l.setAntLedDelblok(ledPrDelblok(m_rec.Faktor1));
            runAlphaWithWait(this, l, waitTitle(), kPreviewModule);
            l.addVaernTommeLed(); // the preview always shows empty plots as guard plots
        } else {
            l.makeDesign();
        }
        // Guards follow the plan's Vaern kind; any other kind adds none.
        switch (m_rec.Vaern) {
        case vkFoerOgEfterBlok:
            l.addVaernFoer();
            l.addVaernEfter();
            break;
        case vkFoerBlok:
            l.addVaernFoer();
            break;
        case vkFoerOgEfterRaekke:
            l.addVaernFoerRaekke();
            l.addVaernEfterRaekke();
            break;
        case vkFoerRaekke:
            l.addVaernFoerRaekke();
            break;
        default:
            break;
        }
    } catch (...) {
        l.SetAllParcelsRuteNr();
        l.SetAllParcelsUdenVaernNr();
        endWait();
        throw;
    }
    l.SetAllParcelsRuteNr();
    l.SetAllParcelsUdenVaernNr();
    endWait();
    // Run after numbering; cellColor reads DelBlokInverse to shade alternate mini-blocks.
    if (l.parcford() == TParcford::alphafak1) l.updateDelblokInverse();
    draw();
}

void TdlDesignPlanId::draw()
{
    const TParcList& l = *ParcList;
    // A plot without a row or plot number of at least 1 stops the drawing with an error that
    // carries its index.
    for (int i = 0; i < l.Count(); ++i)
        if (l.ParcObj(i).RkNr() < 1 || l.ParcObj(i).ParcNr() < 1)
            throw EFsDesignError(
                t(QStringLiteral("string.failedOnIteration"), QStringLiteral("Failed on iteration %1")).arg(i));
    int cols = 0, rows = 0;
    std::vector<TPlanCell> cells = planCells(l, numbering(), &cols, &rows);
    stgDesign->setShowMiniBlocks(l.parcford() == TParcford::alphafak1);
    stgDesign->setPlan(cols, rows, std::move(cells));
    const TParcford p = l.parcford();
    // The warning shows only for the randomized types, whose example differs from trial to trial.
    lblWarning->setVisible(p == TParcford::randomfak1 || p == TParcford::fuldRandom || p == TParcford::alphafak1 ||
                           p == TParcford::rowcolfak1);
}

void TShowDesignForPlan::ExecuteShowDesignForPlan()
{
    // The dialog lives on the stack; a runDialog hook, when set, runs it in place of the modal
    // exec.
    TdlDesignPlanId dlg(m_norm);
    dlg.setParams(FShowDesignForPlanParamRec);
    if (runDialog)
        runDialog(dlg);
    else
        dlg.exec();
}

std::unique_ptr<IShowDesignForPlan> ShowDesignForPlan(DesignNormSource designNorm)
{
    return std::make_unique<TShowDesignForPlan>(std::move(designNorm));
}

} // namespace fennaro

#include "moc_DesignPlanPreview.cpp"
