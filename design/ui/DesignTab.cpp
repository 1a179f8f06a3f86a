/*
 * The design tab of a trial: it draws the trial's field plan from the plot rows in cdDesign, shows
 * the design parameters, sizes and instructions beside it, and runs approve, undo approval,
 * wizard, transform, CSV export and import, print, plot swapping and error marking. initframe
 * reads the flags des_godk, designop and pcvl_design from cdGrundopl, and showDesign uses them to
 * pick its path: show the stored plots, generate plots from cdfsDesign's parameters first, or show
 * type information only. showDesignFromDataset turns dataset rows into TPlanCell values for
 * TFieldPlanView, and writeFsTypeInfo fills the labels and memo from paramSource and sizeSource.
 * setCommands enables buttons and host commands from the same flags. Wizard results and approvals
 * go to the server as kept calls, after which the host is told the trial changed and initframe
 * reloads with FnewForsoeg set.
 */
#include "DesignTab.h"
#include "TextFileWindow.h"

#include "DesignTransformWiz.h"
#include "ManuelDesignHighLevel.h"

#include "ClientDataSet.h"
#include "DesignErrors.h"
#include "DesignHost.h"
#include "DesignWizard.h"
#include "ExceptProcessor.h"
#include "FieldPlanView.h"
#include "FsDesign.h"
#include "KeptCalls.h"
#include "LattixCaller.h"
#include "Paths.h"
#include "PlotDataSetAdapter.h"
#include "RemoteErrors.h"
#include "ReportsFacade.h"
#include "Services.h"
#include "TdtmCommon.h"
#include "TranslateForm.h"
#include "WaitWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextStream>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace fennaro {

using dataset::ClientDataSet;

namespace {
// Module name for every text lookup in t() and for translateNewWindow; it is also the frame's
// object name.
const QString kModule = QStringLiteral("frameDs");
// Shading colour that cellColor returns for the grey half of alternating replicates or
// mini-blocks; the other half gets the palette's Base colour.
const QColor kGrey(0xEE, 0xED, 0xEA); // $EAEDEE

// A plot's ids as the "showid" switch shows them.
QString plotIdText(const TPlanCell& c)
{
    // The first eight values come from the plot object and Id is the cdDesign row id that
    // showDesignFromDataset put into the cell.
    return QStringLiteral("Rk=%1,Parc=%2,Gent=%3,Delblok=%4,LF1=%5,LF2=%6,LF3=%7,LF4=%8,Id=%9")
        .arg(c.plot.RkNr())
        .arg(c.plot.ParcNr())
        .arg(c.plot.GentNr())
        .arg(c.plot.DelBlok())
        .arg(c.plot.LF1())
        .arg(c.plot.LF2())
        .arg(c.plot.LF3())
        .arg(c.plot.LF4())
        .arg(c.id.toString());
}

// The design parameters a wizard run sets (the parameter row's columns).
const char* const kRunFields[] = {"forsnr",   "vaern",        "raekker",       "antgent",      "faktor1",
                                  "faktor2",  "faktor3",      "faktor4",       "parcbrd",      "parclgd",
                                  "randomno", "ledprdelblok", "tommealphaled", "vaerneraekker"};

// The plots of a wizard's result as rows of values for the server, never in the page's datasets.
class TPlotRows final : public IPlotDataSet {
public:
    // Keys are lowercased on both read and write, so "LF1" and "lf1" reach the same map entry; a
    // cursor past the last row reads as an invalid QVariant.
    QVariant fieldValue(const QString& name) const override
    {
        return m_pos < rows.size() ? rows.at(m_pos).toMap().value(name.toLower()) : QVariant();
    }
    void setFieldValue(const QString& name, const QVariant& value) override
    {
        // With no current row (empty list or cursor at the end) the write is dropped instead of
        // adding a row; append() must come first for a new plot.
        if (m_pos >= rows.size()) return;
        // The list holds QVariant copies, so the row's map is taken out, changed and stored back
        // in the same slot.
        QVariantMap m = rows.at(m_pos).toMap();
        m.insert(name.toLower(), value);
        rows[m_pos] = m;
    }
    // first/next/eof give the same forward walk that saveToDataSet uses on a real dataset.
    void first() override { m_pos = 0; }
    void next() override { ++m_pos; }
    bool eof() const override { return m_pos >= rows.size(); }
    bool isEmpty() const override { return rows.isEmpty(); }
    // Like a dataset's append, the new empty row becomes the current one, so the setFieldValue
    // calls that follow fill it.
    void append() override
    {
        rows.append(QVariantMap());
        m_pos = rows.size() - 1;
    }
    // Nothing to commit: setFieldValue already writes into rows.
    void post() override {}
    void deleteRecord() override
    {
        // After removal the cursor index points at the row that followed, so a caller must not
        // call next() to move on.
        if (m_pos < rows.size()) rows.removeAt(m_pos);
    }

    // storeWizardRun sends this list as JSON text in the server call; the rows never touch
    // cdDesign.
    QVariantList rows;

private:
    qsizetype m_pos = 0;
};

QString localNumber(double v)
{
    return QLocale().toString(v, 'f', 2).remove(QRegularExpression(QStringLiteral("[.,]?0+$")));
}
} // namespace

// All widgets are built here once; data is loaded later by initframe, which the host calls when
// the page is shown.
TframeDesign::TframeDesign(IDesignHost* host, QWidget* parent) : TFrame(parent), m_host(host)
{
    setObjectName(kModule);
    buildUi();
}

TframeDesign::~TframeDesign() = default;

// Looks up a translated text under this page's module; def is the text used when the lookup has
// none.
QString TframeDesign::t(const QString& key, const QString& def) const
{
    return designText(kModule, key, def);
}

// Every dataset this page reads or writes is fetched by name from the host, so the page holds no
// dataset pointers of its own.
ClientDataSet* TframeDesign::ds(const char* name) const
{
    return m_host->dataSet(QLatin1String(name));
}

// The checks in this file treat a negative id as no trial shown; export, accept and wizard
// commands need an id above zero.
int TframeDesign::kardexId() const
{
    return m_host->currentKardexId();
}

// The left column holds parameters, memo, buttons and the numbering choice; the right holds the
// scrolling field plan and the plot-id label. Every slot wraps its work in try/catch, because an
// exception must not leave a Qt slot.
void TframeDesign::buildUi()
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    // The left column scrolls on low screens rather than making the whole window taller.
    auto* leftScroll = new QScrollArea(this);
    // The scroll area gets an object name so the translation pass and lookups by name can find it.
    leftScroll->setObjectName(QStringLiteral("sbxDesignLeft"));
    leftScroll->setWidgetResizable(true);
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Bounds keep the left column readable without letting it take space from the plan.
    leftScroll->setMaximumWidth(400);
    leftScroll->setMinimumWidth(320);
    auto* left = new QWidget(leftScroll);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);

    gbInfo = new QGroupBox(QStringLiteral("Forsøgsdesign"), left);
    gbInfo->setObjectName(QStringLiteral("gbInfo"));
    auto* form = new QFormLayout(gbInfo);
    // Value labels have no name: the translation leaves them alone.
    auto label = [this](const char*) {
        // Selectable text lets a person copy a shown value such as the design type.
        auto* l = new QLabel(this);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    auto caption = [this](const char* name, const QString& text) {
        // Captions get object names, unlike the value labels, so the translation reaches them and
        // replaces the Danish defaults.
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    lblDesType = label("lblDesType");
    lblAntFak = label("lblAntFak");
    lblParcford = label("lblParcford");
    lblVaern = label("lblVaern");
    lblLed = label("lblLed");
    lblGent = label("lblGent");
    lblRaek = label("lblRaek");
    lblSize = label("lblSize");
    // The size text holds two lengths and an area, which can be wider than the column.
    lblSize->setWordWrap(true);
    ParcLgd = new QLineEdit(this);
    ParcLgd->setObjectName(QStringLiteral("ParcLgd"));
    ParcBrd = new QLineEdit(this);
    ParcBrd->setObjectName(QStringLiteral("ParcBrd"));
    // Both size edits share one handler; the string is the column name that sizeEdited writes in
    // the record sizeSource picks.
    for (const auto& [e, field] : {std::pair{ParcLgd, "parclgd"}, std::pair{ParcBrd, "parcbrd"}}) {
        e->setMaximumWidth(90);
        // editingFinished comes on Return or when focus leaves; sizeEdited itself skips edits that
        // the person did not change.
        connect(e, &QLineEdit::editingFinished, this, [this, e, field] {
            try {
                sizeEdited(e, QLatin1String(field));
            } catch (...) {
                // Turns a failure while writing the size into the program's error handling instead
                // of letting it leave the slot.
                processCurrentException();
            }
        });
    }
    form->addRow(caption("lblDesTypeCap", QStringLiteral("Designtype:")), lblDesType);
    form->addRow(caption("lblAntFakCap", QStringLiteral("Antal faktorer:")), lblAntFak);
    form->addRow(caption("lblParcfordCap", QStringLiteral("Parcelfordeling:")), lblParcford);
    form->addRow(caption("lblVaernCap", QStringLiteral("Værn:")), lblVaern);
    form->addRow(caption("lblLedCap", QStringLiteral("Led i faktor 1-4:")), lblLed);
    form->addRow(caption("lblGentCap", QStringLiteral("Gentagelser:")), lblGent);
    form->addRow(caption("lblRaekCap", QStringLiteral("Rækker:")), lblRaek);
    form->addRow(caption("lblParcLgdCap", QStringLiteral("Parcellængde (m):")), ParcLgd);
    form->addRow(caption("lblParcBrdCap", QStringLiteral("Parcelbredde (m):")), ParcBrd);
    form->addRow(caption("lblSizeCap", QStringLiteral("Størrelse:")), lblSize);
    lv->addWidget(gbInfo);

    // The memo's text and colour are set by writeFsTypeInfo; stretch factor 1 gives it the spare
    // height of the column.
    memDesign = new QPlainTextEdit(left);
    memDesign->setObjectName(QStringLiteral("memDesign"));
    memDesign->setReadOnly(true);
    memDesign->setMinimumHeight(120);
    lv->addWidget(memDesign, 1);

    // Buttons are children of the left widget; an icon name the theme does not have gives a null
    // icon, so the button shows text only.
    auto button = [left](const char* name, const QString& text, const char* icon) {
        auto* b = new QPushButton(text, left);
        b->setObjectName(QLatin1String(name));
        if (icon) b->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        return b;
    };
    btnGodkend = button("btnGodkend", QStringLiteral("Godkend design"), "dialog-ok-apply");
    btnWizard = button("btnWizard", QStringLiteral("Wizard til forsøgsdesign"), "tools-wizard");
    UndoGodkendtDesignButton =
        button("UndoGodkendtDesignButton", QStringLiteral("Fjern godkendelse af design"), "edit-undo");
    btnOmform = button("btnOmform", QStringLiteral("Design omformninger"), "transform-move");
    btnEksporter = button("btnEksporter", QStringLiteral("Eksporter design til Excel (.CSV)"), "document-export");
    btnImporter = button("btnImporter", QStringLiteral("Importer design fra CSV"), "document-import");
    btnPrint = button("btnPrint", QStringLiteral("Udskriv design"), "document-print");
    // Layout order follows this list, not the order the buttons were created in.
    for (QPushButton* b :
         {btnGodkend, btnWizard, btnOmform, UndoGodkendtDesignButton, btnEksporter, btnImporter, btnPrint})
        lv->addWidget(b);
    // Wraps a member operation into a slot that hands any exception to processCurrentException;
    // every button and tool button below uses it.
    auto run = [this](void (TframeDesign::*op)()) {
        return [this, op] {
            try {
                (this->*op)();
            } catch (...) {
                processCurrentException();
            }
        };
    };
    connect(btnGodkend, &QPushButton::clicked, this, run(&TframeDesign::AcceptDesign));
    connect(btnWizard, &QPushButton::clicked, this, run(&TframeDesign::OpenDesignWizard));
    connect(UndoGodkendtDesignButton, &QPushButton::clicked, this, run(&TframeDesign::UndoAcceptDesign));
    connect(btnPrint, &QPushButton::clicked, this, run(&TframeDesign::printDesign));
    connect(btnOmform, &QPushButton::clicked, this, run(&TframeDesign::TransformDesign));
    connect(btnEksporter, &QPushButton::clicked, this, run(&TframeDesign::ExportDesignCsv));
    connect(btnImporter, &QPushButton::clicked, this, run(&TframeDesign::ImportDesignCsv));

    // The numbering choice decides the number drawn in each plot (numbering) and the report's
    // numbering code (printChoice).
    auto* gbNr = new QGroupBox(QStringLiteral("Nummerering"), left);
    gbNr->setObjectName(QStringLiteral("gbNummerering"));
    auto* nv = new QVBoxLayout(gbNr);
    // Each radio button is added to the group's layout as it is made, so creation order is display
    // order.
    auto radio = [gbNr, nv](const char* name, const QString& text) {
        auto* r = new QRadioButton(text, gbNr);
        r->setObjectName(QLatin1String(name));
        nv->addWidget(r);
        return r;
    };
    RadioButtonUdenRuteNr = radio("RadioButtonUdenRuteNr", QStringLiteral("Uden rute nr."));
    RadioButtonMedInternNr = radio("RadioButtonMedInternNr", QStringLiteral("Med intern nr."));
    RadioButtonMedRuteNr = radio("RadioButtonMedRuteNr", QStringLiteral("Med rute nr."));
    RadioButtonMedUdenVaernNr = radio("RadioButtonMedUdenVaernNr", QStringLiteral("Med uden værn nr."));
    // Default choice; initframe may replace it by country with signals blocked.
    RadioButtonMedInternNr->setChecked(true);
    for (QRadioButton* r :
         {RadioButtonUdenRuteNr, RadioButtonMedInternNr, RadioButtonMedRuteNr, RadioButtonMedUdenVaernNr})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // toggled comes for the button turned off as well as the one turned on; reacting only
            // to the latter redraws once per change.
            if (!on) return;
            try {
                showDesign();
            } catch (...) {
                processCurrentException();
            }
        });
    // Log and Tab stay in the numbering box; writeFsTypeInfo decides whether they are visible.
    auto* small = new QHBoxLayout;
    sbLog = new QToolButton(gbNr);
    sbLog->setObjectName(QStringLiteral("sbLog"));
    sbLog->setText(QStringLiteral("Log"));
    sbLog->setToolTip(QStringLiteral("Vis design log"));
    sbTab = new QToolButton(gbNr);
    sbTab->setObjectName(QStringLiteral("sbTab"));
    sbTab->setText(QStringLiteral("Tab"));
    sbTab->setToolTip(QStringLiteral("Vis tabel med design"));
    small->addWidget(sbLog);
    small->addWidget(sbTab);
    small->addStretch(1);
    nv->addLayout(small);
    connect(sbLog, &QToolButton::clicked, this, run(&TframeDesign::showDesignLog));
    connect(sbTab, &QToolButton::clicked, this, run(&TframeDesign::sbTabClick));
    lv->addWidget(gbNr);
    leftScroll->setWidget(left);
    outer->addWidget(leftScroll);

    // The plan view is asked for colours, drag and drop through callbacks, so all design rules
    // stay in this frame.
    auto* right = new QVBoxLayout;
    stgDesign = new TFieldPlanView(this);
    // Colour depends on FIsAlpha, antRaek and antGent, which showDesignFromDataset and
    // writeFsTypeInfo set.
    stgDesign->cellColor = [this](const TPlanCell& c) { return cellColor(c); };
    // Drag is refused when read-only, when the trial's type is not in the norm, for parcel
    // distribution code 3, and for an error-marked plot; the type is looked up anew on each drag
    // start.
    stgDesign->canDrag = [this](const TPlanCell& c) {
        if (m_host->readOnly()) return false;
        const TDesignType dt = designType(ds("cdNorm12"), fieldText(ds("cdGrundopl"), QStringLiteral("FORSNR")));
        if (!dt.found || dt.parcfordKode == 3) return false; // square (springer) trials keep their layout
        return c.plot.ParcTypeString() != ParcType::Fejl;
    };
    // The same rules are checked again in swapPlots after the drop.
    stgDesign->canDrop = [this](const TPlanCell& a, const TPlanCell& b) { return canSwap(a, b); };
    // The view reports cell indices into its cells(); swapPlots checks them before use.
    connect(stgDesign, &TFieldPlanView::dropped, this, [this](int from, int to) {
        try {
            swapPlots(from, to);
        } catch (...) {
            processCurrentException();
        }
    });
    // With the "showid" switch, Shift and a click show the plot's ids.
    connect(stgDesign, &TFieldPlanView::plotClicked, this, [this](int i, Qt::KeyboardModifiers mods) {
        // Shown only with Shift held, a common data module present and its showid switch on.
        if (!(mods & Qt::ShiftModifier) || !dtmCommon || !dtmCommon->showid()) return;
        // A click outside any plot may come with an index outside the cells, so the index is
        // checked before it is used.
        if (i < 0 || i >= int(stgDesign->cells().size())) return;
        lblParcelId->setText(plotIdText(stgDesign->cells()[size_t(i)]));
        lblParcelId->setVisible(true);
    });
    // commandsChanged is emitted only when the mark command's caption or enabled state really
    // changed.
    connect(stgDesign, &TFieldPlanView::currentChanged, this, [this](int, int) {
        if (updateMarkCommand()) emit commandsChanged();
    });
    // The menu is created empty here; the context-menu slot shows it only when it has actions.
    m_popDesign = new QMenu(this);
    m_popDesign->setObjectName(QStringLiteral("popDesign"));
    // The mark command is refreshed before the popup so its caption fits the plot under the mouse.
    connect(stgDesign, &TFieldPlanView::contextMenuAt, this, [this](const QPoint& p) {
        updateMarkCommand();
        emit commandsChanged();
        if (!m_popDesign->isEmpty()) m_popDesign->popup(p);
    });
    // widgetResizable is off so the plan view keeps the size it sets for itself and the area
    // scrolls instead of squeezing it.
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(stgDesign);
    m_scroll->setWidgetResizable(false);
    m_scroll->setBackgroundRole(QPalette::Window);
    right->addWidget(m_scroll, 1);
    // Stays hidden until a Shift-click with showid fills it.
    lblParcelId = new QLabel(this);
    lblParcelId->setObjectName(QStringLiteral("lblParcelId"));
    lblParcelId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblParcelId->setVisible(false);
    right->addWidget(lblParcelId);
    outer->addLayout(right, 1);
    // Tab moves from the plan to the approve button instead of through the scroll area.
    setTabOrder(stgDesign, btnGodkend);
}

void TframeDesign::createframe()
{
    // The plot objects of a drag live in the plan view.
}

// The memo text as writeFsTypeInfo last set it.
QString TframeDesign::memoText() const
{
    return memDesign->toPlainText();
}

// The size text as writeFsSize last set it; empty when a size or the plan is missing.
QString TframeDesign::sizeText() const
{
    return lblSize->text();
}

// A design_owner value other than the one compared here makes the design editable; with that value
// a positive trial id and the host's plan-owner check are both needed.
bool TframeDesign::IsDesignEditable()
{
    if (fieldText(ds("cdGrundopl"), QStringLiteral("design_owner")) != QLatin1String("100003")) return true;
    const int id = kardexId();
    return id > 0 && m_host->isPlanOwnerOrMore(id);
}

// Close and open make the dataset fetch its rows again after a server call or save.
void TframeDesign::reopen(ClientDataSet* d)
{
    d->close();
    d->open();
}

// Called by the host each time the page is shown; it reloads data only when FnewForsoeg is set,
// otherwise it only refreshes commands.
void TframeDesign::initframe()
{
    // Translation runs once per frame; Ftranslated keeps later calls from translating again.
    if (!Ftranslated) {
        translateNewWindow(this, kModule);
        Ftranslated = true;
        // The instructions are written for the trial shown; the form has none of its own.
        memDesign->clear();
    }
    // Print is offered on this page with the host's own caption.
    m_host->setCommand(QStringLiteral("acPrint"), QString(), true);
    // The generic edit commands are not used on this page: each gets its translated caption and is
    // disabled.
    const struct {
        const char *name, *key, *def;
    } edits[] = {{"acAdd", "string.editAdd", "Tilføj"},
                 {"acDelete", "string.editDelete", "Slet"},
                 {"acCopy", "string.editCopy", "Kopier"},
                 {"acPaste", "string.editPaste", "Indsæt"}};
    for (const auto& e : edits)
        m_host->setCommand(QLatin1String(e.name), t(QLatin1String(e.key), QString::fromUtf8(e.def)), false);
    // Set by the host for a new trial and by this page after server changes; showDesign clears it
    // again.
    if (FnewForsoeg) {
        stWait();
        // The wait cursor ends on every way out, the early return and exceptions included.
        const auto done = qScopeGuard([] { endWait(); });
        // No trial: the plan is emptied and labels come from whatever the datasets hold.
        if (kardexId() < 0) {
            stgDesign->clear();
            FnewForsoeg = false;
            writeFsTypeInfo(false);
            setCommands();
            return;
        }
        // The three datasets are fetched again before any flag is read, so the flags match the
        // trial now shown.
        reopen(ds("cdfsDesign"));
        reopen(ds("cdGrundopl"));
        reopen(ds("cdDesign"));
        // Only the exact text "Ja" counts as set; any other value, null included, means not
        // approved or no design.
        des_godk = fieldText(ds("cdGrundopl"), QStringLiteral("DES_GODK")) == QLatin1String("Ja");
        designop = fieldText(ds("cdGrundopl"), QStringLiteral("DESIGNOP")) == QLatin1String("Ja");
        // pcvl_design is decided once per load; showDesign and setCommands use the stored value.
        pcvl_design = IsDesignEditable();
        // Radio captions are set anew from the translation on each load.
        RadioButtonUdenRuteNr->setText(
            t(QStringLiteral("string.radiobuttonUdenRuteNr"), QStringLiteral("Uden rute nr.")));
        RadioButtonMedInternNr->setText(
            t(QStringLiteral("string.radiobuttonMedInternNr"), QStringLiteral("Med intern nr.")));
        RadioButtonMedRuteNr->setText(t(QStringLiteral("string.radiobuttonMedRuteNr"), QStringLiteral("Med rute nr.")));
        RadioButtonMedUdenVaernNr->setText(
            t(QStringLiteral("string.radiobuttonUdenVaernNr"), QStringLiteral("Med uden værn nr.")));
        // Without a common data module the country is empty and no default choice is made.
        const QString country = dtmCommon ? dtmCommon->countryId().toUpper() : QString();
        // Blocking keeps each setChecked from starting a showDesign of its own; showDesign runs
        // once just below. Countries other than the three keep the current choice.
        const QSignalBlocker b1(RadioButtonUdenRuteNr), b2(RadioButtonMedRuteNr), b3(RadioButtonMedUdenVaernNr),
            b4(RadioButtonMedInternNr);
        if (country == QLatin1String("DK")) RadioButtonUdenRuteNr->setChecked(true);
        if (country == QLatin1String("NO")) RadioButtonMedRuteNr->setChecked(true);
        if (country == QLatin1String("SE")) RadioButtonMedUdenVaernNr->setChecked(true);
        showDesign();
    }
    setCommands();
}

// Host commands and page buttons are enabled from the same flags; the buttons add the read-only
// check, the commands do not.
void TframeDesign::setCommands()
{
    // Example: not approved, type found and editable gives approvable true; btnWizard is then
    // enabled, but btnGodkend also needs designop, so it stays disabled until plots exist.
    const bool approvable = !des_godk && pcvl_design_capable && pcvl_design;
    // Undo is offered exactly when the design is approved.
    m_host->setCommand(QStringLiteral("acUndoAcceptDesignAction"), QString(), des_godk);
    // The commands answer a person who may not change the design with why.
    m_host->setCommand(QStringLiteral("acAcceptDesign"), QString(), !des_godk && kardexId() > 0);
    // The wizard command needs a trial and a design not yet approved.
    m_host->setCommand(QStringLiteral("acDesignWizard"), QString(), !des_godk && kardexId() > 0);
    // The mark command's own rules live in updateMarkCommand.
    updateMarkCommand();
    // Export needs only a trial; import needs an existing design (designop).
    m_host->setCommand(QStringLiteral("EksporterDesignTilCSVExcelAction"), QString(), kardexId() > 0);
    m_host->setCommand(QStringLiteral("ImporterDesignFraCSVExcelAction"), QString(), designop);
    const bool ro = m_host->readOnly();
    btnGodkend->setEnabled(!ro && approvable && designop);
    btnWizard->setEnabled(!ro && approvable);
    UndoGodkendtDesignButton->setEnabled(!ro && des_godk);
    // Offered whenever the design may change; without plots its wizard says there is nothing to
    // transform, and Escape leaves it.
    btnOmform->setEnabled(!ro && approvable);
    btnEksporter->setEnabled(kardexId() > 0);
    btnImporter->setEnabled(!ro && designop);
    // Size edits are writable when a design exists, matching sizeSource, which then writes
    // cdGrundopl.
    ParcLgd->setEnabled(!ro && designop);
    ParcBrd->setEnabled(!ro && designop);
    emit commandsChanged();
}

// Returns true when caption or enabled state differs from the last call, so callers emit
// commandsChanged only then.
bool TframeDesign::updateMarkCommand()
{
    // Marking is for an approved design, never for a guard; the caption says what a click does.
    const TPlanCell* c = stgDesign->currentCell();
    // The caption turns into "remove error mark" when the current plot is already error-marked.
    const bool error = c && c->plot.ParcTypeString() == ParcType::Fejl;
    // Enabled for an approved design when no plot is current or the current plot is not a guard;
    // e.g. approved and a guard current gives false.
    const bool enabled = des_godk && !(c && !c->plot.NotVaernOrAlphaVaern());
    const QString caption = error
                                ? t(QStringLiteral("string.fjernFejlMarkering"), QStringLiteral("Fjern fejlmarkering"))
                                : t(QStringLiteral("string.fejlMarkering"), QStringLiteral("Fejlbehandlet"));
    // The remembered caption and state are what the change test compares with on the next call.
    const bool changed = caption != m_markCaption || enabled != m_markEnabled;
    m_markCaption = caption;
    m_markEnabled = enabled;
    m_host->setCommand(QStringLiteral("acMarkFejlParcel"), caption, enabled);
    return changed;
}

// Report numbering codes in radio-button order; 255 is sent when no button is checked.
int TframeDesign::printChoice() const
{
    if (RadioButtonUdenRuteNr->isChecked()) return 0;
    if (RadioButtonMedInternNr->isChecked()) return 1;
    if (RadioButtonMedRuteNr->isChecked()) return 2;
    if (RadioButtonMedUdenVaernNr->isChecked()) return 3;
    return 255;
}

// Size edits still open are written first so they are saved with the rest; the first dataset that
// fails to save stops the check and returns false.
bool TframeDesign::validateframe()
{
    if (!commitSizeEdits()) return false;
    for (const char* n : {"cdGrundopl", "cdfsDesign", "cdDesign"}) {
        ClientDataSet* d = ds(n);
        if (d && d->active() && !m_host->updateDataset(d)) return false;
    }
    return true;
}

// "Uden rute nr." and no choice both map to TNumbering::None.
TNumbering TframeDesign::numbering() const
{
    if (RadioButtonMedInternNr->isChecked()) return TNumbering::IntNr;
    if (RadioButtonMedRuteNr->isChecked()) return TNumbering::RuteNr;
    if (RadioButtonMedUdenVaernNr->isChecked()) return TNumbering::UdenVaernNr;
    return TNumbering::None;
}

// Used both for showing the sizes (writeFsTypeInfo) and writing them (sizeEdited).
ClientDataSet* TframeDesign::sizeSource() const
{
    // The two size edits show and write one record: the trial's once it has a design.
    return designop ? ds("cdGrundopl") : ds("cdfsDesign");
}

// Approved trials read parameters from cdGrundopl; a not approved trial uses cdfsDesign when it is
// open and has a row, else falls back to cdGrundopl.
ClientDataSet* TframeDesign::paramSource() const
{
    ClientDataSet* fs = ds("cdfsDesign");
    return des_godk || !fs->active() || fs->isEmpty() ? ds("cdGrundopl") : fs;
}

// Rebuilds the plan and all labels for the current trial; which path runs depends on designop,
// des_godk and pcvl_design as initframe read them.
void TframeDesign::showDesign()
{
    stWait();
    const auto done = qScopeGuard([] { endWait(); });
    // Whatever fails below, the page tells the trial's state and its commands follow it.
    bool shown = false;
    // On the early return and on exceptions the labels and commands are still brought in line with
    // the trial; on success shown is set and setCommands runs at the end instead.
    const auto finish = qScopeGuard([this, &shown] {
        if (!shown) {
            writeFsTypeInfo(false);
            setCommands();
        }
    });
    // Cleared here so initframe does not load again until someone sets it.
    FnewForsoeg = false;
    // Plan and capability start empty; the branches below set capability only when they find the
    // design type.
    stgDesign->clear();
    pcvl_design_capable = false;
    // No trial: only the labels are written, and the guard then runs writeFsTypeInfo and
    // setCommands.
    if (kardexId() < 0) {
        writeFsTypeInfo(false);
        return;
    }
    ClientDataSet* norm = ds("cdNorm12");
    if (designop) {
        // An approved design is never capable of being approved again; for a not approved one
        // capability follows cdfsDesign's type.
        if (!des_godk)
            pcvl_design_capable = designType(norm, fieldText(ds("cdfsDesign"), QStringLiteral("forsnr"))).found;
        // A design exists: it is shown as stored, whether approved or not.
        showDesignFromDataset();
    } else if (pcvl_design) {
        // No plots yet: the type comes from cdGrundopl's FORSNR.
        const TDesignType dt = designType(norm, fieldText(ds("cdGrundopl"), QStringLiteral("FORSNR")));
        pcvl_design_capable = dt.found;
        // Code 1, which writeFsTypeInfo labels "Alpha design" by default, is not generated here; a
        // read-only page generates nothing either.
        if (dt.found && dt.parcfordKode != 1 && !m_host->readOnly()) {
            initDesign();
            try {
                // Plots are built from cdfsDesign's parameters; design errors become a warning and
                // the page shows whatever cdDesign holds.
                generateDesign(nullptr);
            } catch (const EFsDesignErrorBase& e) {
                Services::prompt().warn(designErrorText(e, QStringLiteral("TframeDesign")));
            }
            showDesignFromDataset();
        } else {
            // Only type information; the alpha flag makes the memo point to the wizard.
            writeFsTypeInfo(dt.isAlpha());
        }
    } else {
        writeFsTypeInfo(false);
    }
    shown = true;
    setCommands();
}

// Makes sure cdfsDesign has a parameter row: when empty the server creates one for the trial and
// the dataset is fetched again.
void TframeDesign::initDesign()
{
    if (m_host->readOnly()) return;
    ClientDataSet* fs = ds("cdfsDesign");
    if (fs->isEmpty()) {
        QVariantList args{kardexId()};
        m_host->invoke(QStringLiteral("initFsDesign"), args);
        reopen(fs);
    }
}

// Writes the plots of given, or of a list built from cdfsDesign's parameters when given is null,
// into cdDesign, then marks the trial as having a design and saves all three datasets.
void TframeDesign::generateDesign(TParcList* given)
{
    if (m_host->readOnly()) return;
    ClientDataSet* fs = ds("cdfsDesign");
    const TDesignType dt = designType(ds("cdNorm12"), fieldText(fs, QStringLiteral("forsnr")));
    // A type missing from the norm leaves everything untouched.
    if (!dt.found) return;
    std::unique_ptr<TParcList> own;
    TParcList* list = given;
    if (!list) {
        own = std::make_unique<TParcList>();
        list = own.get();
        // The stored parameters come from cdfsDesign and the type's norm row.
        TStoredDesign s;
        s.antGent = fieldInt(fs, QStringLiteral("antgent"));
        for (int i = 0; i < 4; ++i)
            s.antLedF[i] = fieldInt(fs, QStringLiteral("faktor%1").arg(i + 1));
        s.antRaek = fieldInt(fs, QStringLiteral("raekker"));
        s.randomStart = fieldInt(fs, QStringLiteral("randomno"));
        s.antFak = dt.antfak;
        s.parcfordKode = dt.parcfordKode;
        s.splitPlot = dt.splitPlot;
        s.latinized = dt.latinized;
        // The guard code is looked up in norm 34: the row whose lsnnr equals cdfsDesign's vaern
        // gives vaernnr.
        ClientDataSet* n34 = ds("cdNorm34");
        s.vaernKode =
            n34->lookup(QStringLiteral("lsnnr"), fieldText(fs, QStringLiteral("vaern")), QStringLiteral("vaernnr"))
                .toInt();
        // Fills the list from the parameters; the list owned here lives only for this call.
        makeStoredDesign(*list, s);
    }
    ClientDataSet* design = ds("cdDesign");
    // The adapter lets the plot list write straight into cdDesign with the trial id.
    TClientPlotDataSet plots(*design);
    list->saveToDataSet(plots, kardexId());
    ClientDataSet* g = ds("cdGrundopl");
    g->edit();
    // Marks the trial as having a design; designop follows so later calls take the stored-design
    // path.
    g->fieldByName(QStringLiteral("DESIGNOP")).setValue(QStringLiteral("Ja"));
    g->post();
    designop = true;
    fs->edit();
    // The list's random start is written back to the parameters.
    fs->fieldByName(QStringLiteral("randomno")).setValue(list->randomStart());
    fs->post();
    // Saved in this order; the first failing save ends the call through Abort() and the later ones
    // are not tried.
    if (!m_host->updateDataset(design) || !m_host->updateDataset(g) || !m_host->updateDataset(fs)) Abort();
    // Fetched again so the plan is built from the rows as stored.
    reopen(design);
}

// Builds plan cells from cdDesign, sets mini-block shading, hands the cells to the view and
// refreshes the labels.
void TframeDesign::showDesignFromDataset()
{
    ClientDataSet* design = ds("cdDesign");
    TParcList list;
    std::vector<TPlanCell> cells;
    int cols = 0, rows = 0;
    const TNumbering nr = numbering();
    // With no numbering button checked, cells get no label; their number is still made with
    // TNumbering::None.
    const bool noChoice = !RadioButtonUdenRuteNr->isChecked() && !RadioButtonMedInternNr->isChecked() &&
                          !RadioButtonMedRuteNr->isChecked() && !RadioButtonMedUdenVaernNr->isChecked();
    // A closed dataset gives an empty plan of 0 by 0.
    if (design->active())
        for (design->first(); !design->eof(); design->next()) {
            TClientPlotDataSet rec(*design);
            TPlanCell c;
            c.plot.AssignFromDataSet(rec, false);
            if (c.plot.RkNr() < 1 || c.plot.ParcNr() < 1) continue; // not placed in the field
            c.id = design->fieldByName(QStringLiteral("id")).value();
            // Column is the row number in the field and row is the plot number within it; the
            // largest of each gives the plan's size.
            c.col = c.plot.RkNr();
            c.row = c.plot.ParcNr();
            c.label = noChoice ? QString() : plotLabel(c.plot);
            c.number = plotNumber(c.plot, nr);
            cols = std::max(cols, c.col);
            rows = std::max(rows, c.row);
            cells.push_back(std::move(c));
        }
    // Mini-block shading: the plots of a column alternate where their mini-block changes.
    std::stable_sort(cells.begin(), cells.end(), [](const TPlanCell& a, const TPlanCell& b) {
        // Column then row order makes each column's plots contiguous and top to bottom for the
        // shading pass.
        return std::tie(a.col, a.row) < std::tie(b.col, b.row);
    });
    // For each column k counts mini-block changes down it; the flag alternates with k and is
    // flipped on odd columns. Column 1 with mini-blocks 1,1,2,2,3 gives off,off,on,on,off; column
    // 2 with the same gives on,on,off,off,on.
    for (size_t i = 0; i < cells.size();) {
        size_t j = i;
        int k = 0;
        int prev = cells[i].plot.DelBlok();
        for (; j < cells.size() && cells[j].col == cells[i].col; ++j) {
            if (cells[j].plot.DelBlok() != prev) ++k;
            prev = cells[j].plot.DelBlok();
            cells[j].plot.setDelBlokInverse(cells[i].col % 2 != 0 ? k % 2 != 0 : k % 2 == 0);
        }
        i = j;
    }
    // FIsAlpha set here decides shading and the mini-block swap rule in canSwap.
    const TDesignType dt = designType(ds("cdNorm12"), fieldText(paramSource(), QStringLiteral("forsnr")));
    FIsAlpha = dt.isAlpha();
    stgDesign->setShowMiniBlocks(FIsAlpha);
    // The cells are moved into the view; from here on the view's cells() are the ones edited by
    // swaps and marks.
    stgDesign->setPlan(cols, rows, std::move(cells));
    writeFsTypeInfo(false);
}

// Alpha designs shade by the mini-block flag. Other designs shade by replicate parity, and when
// the replicates divide evenly over more than one row, by replicate parity against column parity.
QColor TframeDesign::cellColor(const TPlanCell& c) const
{
    const QColor window = palette().color(QPalette::Base);
    // The flag was set in showDesignFromDataset's shading pass.
    if (FIsAlpha) return c.plot.DelBlokInverse() ? window : kGrey;
    const int gent = c.plot.GentNr();
    // Fallback: odd replicates light. E.g. 4 rows and 4 replicates fail the first test, so
    // replicate 1 is light and 2 grey.
    if (antRaek >= antGent || antRaek <= 0 || antGent % antRaek != 0) return gent % 2 != 0 ? window : kGrey;
    // Example: 4 replicates over 2 rows, replicate 1 in column 1 is light, in column 2 grey, so
    // neighbouring rows alternate.
    return (gent % 2) == (c.col % 2) ? window : kGrey;
}

// Fills every label, the size edits and the memo from paramSource, sizeSource and the norms; alpha
// only chooses the not approved memo text.
void TframeDesign::writeFsTypeInfo(bool alpha)
{
    ClientDataSet* src = paramSource();
    QStringList levels;
    // Levels of all four factors, e.g. "3 / 2 / 0 / 0".
    for (int i = 1; i <= 4; ++i)
        levels << QString::number(fieldInt(src, QStringLiteral("faktor%1").arg(i)));
    lblLed->setText(levels.join(QStringLiteral(" / ")));
    // Cached for cellColor, which runs during painting and reads no datasets.
    antRaek = fieldInt(src, QStringLiteral("raekker"));
    antGent = fieldInt(src, QStringLiteral("antgent"));
    lblRaek->setText(QString::number(antRaek));
    lblGent->setText(QString::number(antGent));
    {
        // setText also resets the edits' modified flag, so a shown stored value is never written
        // back by sizeEdited or commitSizeEdits.
        const QSignalBlocker b1(ParcLgd), b2(ParcBrd);
        ClientDataSet* size = sizeSource();
        const double lgd = fieldFloat(size, QStringLiteral("parclgd")),
                     brd = fieldFloat(size, QStringLiteral("parcbrd"));
        // Zero or negative sizes show as empty edits.
        ParcLgd->setText(lgd > 0 ? localNumber(lgd) : QString());
        ParcBrd->setText(brd > 0 ? localNumber(brd) : QString());
    }
    const TDesignType dt = designType(ds("cdNorm12"), fieldText(src, QStringLiteral("forsnr")));
    // The norm's description when the type is found, else the raw type number.
    lblDesType->setText(dt.found ? dt.lsnbet : fieldText(src, QStringLiteral("forsnr")));
    lblAntFak->setText(dt.found ? QString::number(dt.antfak) : QString());
    // Default caption for each parcel distribution code 0 to 6, translated by "string.parcford"
    // with the code; codes outside that range give an empty label.
    static const char* kford[] = {"", "Alpha design", "Randomiseret", "Springertræk", "Systematisk", "", "Strip plot"};
    lblParcford->setText(
        dt.found && dt.parcfordKode >= 0 && dt.parcfordKode <= 6
            ? t(QStringLiteral("string.parcford%1").arg(dt.parcfordKode), QString::fromUtf8(kford[dt.parcfordKode]))
            : QString());
    // An unknown type keeps the last FIsAlpha value.
    if (dt.found) FIsAlpha = dt.isAlpha();
    // Guard text is looked up in norm 34 by lsnnr.
    const QVariant vaern =
        ds("cdNorm34")
            ->lookup(QStringLiteral("lsnnr"), fieldText(src, QStringLiteral("vaern")), QStringLiteral("lsnbet"));
    lblVaern->setText(vaern.toString());
    // Runs after the edits got their text, because writeFsSize reads them together with the plan's
    // size.
    writeFsSize();

    // Log and table tools are shown only to national users and only when a design exists; Log also
    // needs an alpha design.
    const bool national = dtmCommon && dtmCommon->nationalUser();
    sbLog->setVisible(designop && FIsAlpha && national);
    sbTab->setVisible(designop && national);

    QStringList lines;
    // Text colour is reset to the frame's each time, so red only stays for the last branch below.
    QPalette pal = memDesign->palette();
    pal.setColor(QPalette::Text, palette().color(QPalette::Text));
    // Approved: five fixed instruction paragraphs, each translated under its own numbered key.
    if (des_godk) {
        static const char* defs[] = {
            "DESIGN ER GODKENDT",
            "Hvis du ved en fejl har byttet om på forsøgsbehandlinger til enkelte parceller skal du bytte om på "
            "forsøgsledene i disse parceller.",
            "Det gør du ved at flytte parcellen med musen til dens nye placering (i \"tegningen\" til højre). Derved "
            "byttes de to parcellers forsøgsled om.",
            "Du kan kun bytte led indenfor samme blok/delblok. Hvis dette ikke opfylder dit behov bedes du kontakte "
            "hedeskov.",
            "Hvis du har lavet en fejlbehandling i en parcel skal dette angives. Det gør du ved at markere parcellen "
            "(i "
            "\"tegningen\" til højre), trykke højre musetast, og der vælge \"Fejlbehandlet\". "};
        for (int i = 0; i < 5; ++i)
            lines << t(QStringLiteral("string.designGodkendtLine%1").arg(i + 1), QString::fromUtf8(defs[i]));
    } else if (pcvl_design_capable && pcvl_design) {
        lines << t(QStringLiteral("string.designIkkeGodkendtLine1"), QStringLiteral("DESIGN ER IKKE GODKENDT"));
        if (alpha) {
            lines << t(QStringLiteral("string.designIkkeGodkendtAlpha"),
                       QStringLiteral("Forsøget følger et Alpha design. For at oprette design skal du klikke på "
                                      "knappen <Wizzard til design af forsøg>, som vil guide dig gennem oprettelsen."));
        } else {
            lines << t(QStringLiteral("string.designIkkeGodkendtLine2"),
                       QStringLiteral("Til højre kan du se, hvordan parcellerne forventes placeret i marken ud fra "
                                      "forsøgsdesign-parametrene angivet nedenfor."))
                  << t(QStringLiteral("string.designIkkeGodkendtLine3"),
                       QStringLiteral("Hvis du vil følge trivelsksplanens forslag til parcelplaceringer, skal du blot "
                                      "godkende forsøgsdesign på knappen herunder. Når du har godkendt forsøgsdesignet "
                                      "kan du begynde registreringer i forsøget."))
                  << t(QStringLiteral("string.designIkkeGodkendtLine4"),
                       QStringLiteral("Hvis du vil lave ekstra forsøgsled eller ønsker at placerere parcellerne på "
                                      "anden måde - fx i flere rækker - skal du klikke på knappen <Wizzard til design "
                                      "af forsøg>, som vil guide dig gennem ændringerne"));
        }
    } else {
        // The design cannot be made here; the text differs by whether plots exist.
        pal.setColor(QPalette::Text, Qt::red);
        lines << (designop ? t(QStringLiteral("string.designIkkeMuligt1"),
                               QStringLiteral("PC-Tovelund kan ikke oprette/godkende design for denne forsøgstype. "
                                              "Hedeskov sikrer oprettelse og godkendelse af design."))
                           : t(QStringLiteral("string.designIkkeMuligt2"),
                               QStringLiteral("PC-Tovelund kan ikke oprette design for denne forsøgstype. Kontakt "
                                              "hedeskov, og bed dem om at oprette forsøgets design.")));
    }
    memDesign->setPalette(pal);
    // Paragraphs are separated by a blank line.
    memDesign->setPlainText(lines.join(QStringLiteral("\n\n")));
}

// Field size from the edits and the plan's size: length times columns by width times rows. E.g. 10
// and 1.5 m with 12 columns and 4 rows gives "120 x 6 m. i alt: 720 m²"; a missing or non-positive
// part clears the label.
void TframeDesign::writeFsSize()
{
    bool ok1 = false, ok2 = false;
    // Parsed in the same locale that localNumber formats with, so shown values read back
    // unchanged.
    const double lgd = QLocale().toDouble(ParcLgd->text(), &ok1), brd = QLocale().toDouble(ParcBrd->text(), &ok2);
    const double l = (ok1 ? lgd : 0) * stgDesign->cols(), w = (ok2 ? brd : 0) * stgDesign->rows();
    if (l <= 0 || w <= 0) {
        lblSize->clear();
        return;
    }
    lblSize->setText(QStringLiteral("%1 x %2 m. %3: %4 m².")
                         .arg(localNumber(l), localNumber(w), t(QStringLiteral("string.iAlt"), QStringLiteral("i alt")),
                              localNumber(l * w)));
}

// Writes the value of one size edit to the record sizeSource picks and, for a not approved design,
// to cdfsDesign too; then refreshes the size label.
void TframeDesign::sizeEdited(QLineEdit* edit, const QString& field)
{
    // Only the edit the person typed in is written; leaving an untouched one writes nothing.
    if (!edit->isModified()) return;
    // Target chosen by designop, as writeFsTypeInfo read it.
    ClientDataSet* src = sizeSource();
    if (!src->active() || src->isEmpty() || m_host->readOnly()) {
        // Clearing the flag keeps commitSizeEdits from treating the untouched value as pending.
        edit->setModified(false); // nowhere to write it: the page shows what is stored when read again
        return;
    }
    const QString text = edit->text().trimmed();
    // Empty text is valid and stores null; anything else must parse as a number in the current
    // locale.
    bool ok = text.isEmpty();
    const double v = ok ? 0 : QLocale().toDouble(text, &ok);
    // Text that is not a number keeps the edit's modified flag, so commitSizeEdits reports failure
    // and the save stops.
    if (!ok) {
        Services::prompt().warn(
            t(QStringLiteral("string.ikkeEtTal"), QStringLiteral("\"%1\" er ikke et tal.")).arg(text));
        edit->setFocus();
        return;
    }
    edit->setModified(false);
    const QVariant nv = text.isEmpty() ? QVariant() : QVariant(v);
    // Writes only when the value differs (null-ness, or numbers not fuzzily equal), so an
    // unchanged value leaves the dataset unedited.
    auto write = [&nv, &field, v](ClientDataSet* to) {
        dataset::Field& f = to->fieldByName(field);
        if (f.isNull() != nv.isNull() || (!nv.isNull() && !qFuzzyCompare(f.asFloat(), v))) {
            to->edit();
            f.setValue(nv);
            to->post();
        }
    };
    write(src);
    // A design not approved yet carries its own sizes, and the approval makes them the trial's: the
    // size typed here is the design's too, so the approval keeps it.
    ClientDataSet* fs = ds("cdfsDesign");
    if (src != fs && !des_godk && fs->active() && !fs->isEmpty()) write(fs);
    // Label follows the new value at once.
    writeFsSize();
}

// Returns false when an edit still holds text that is not a number; otherwise every pending size
// is written.
bool TframeDesign::commitSizeEdits()
{
    // A size still in its edit goes with the save (a command chosen from a menu leaves the focus there).
    for (const auto& [e, field] : {std::pair{ParcLgd, "parclgd"}, std::pair{ParcBrd, "parcbrd"}}) {
        if (!e->isModified()) continue;
        sizeEdited(e, QLatin1String(field));
        if (e->isModified()) return false; // not a number: the person was told and the edit keeps it
    }
    return true;
}

// Two distinct plots may swap only when neither is error-marked, both are in the same replicate,
// and, in alpha designs, the same mini-block. E.g. replicate 2 with replicate 2 passes, replicate
// 2 with 3 fails.
bool TframeDesign::canSwap(const TPlanCell& a, const TPlanCell& b) const
{
    if (&a == &b) return false;
    if (b.plot.ParcTypeString() == ParcType::Fejl || a.plot.ParcTypeString() == ParcType::Fejl) return false;
    if (a.plot.GentNr() != b.plot.GentNr()) return false;
    if (FIsAlpha && a.plot.DelBlok() != b.plot.DelBlok()) return false;
    return true;
}

// Swaps treatment, replicate, mini-block and plot type between two plots after the person
// confirms, saves, runs the server procedure and redraws with the current cell restored.
void TframeDesign::swapPlots(int from, int to)
{
    auto& cells = stgDesign->cells();
    // Indices come from the view; out of range or equal indices do nothing.
    if (from < 0 || to < 0 || from == to || from >= int(cells.size()) || to >= int(cells.size())) return;
    if (m_host->readOnly()) return;
    // The drop rules are checked again here.
    if (!canSwap(cells[size_t(from)], cells[size_t(to)])) return;
    // Remembered so the cell is current again after showDesign rebuilds the plan.
    const int curCol = stgDesign->currentCol(), curRow = stgDesign->currentRow();
    // Marks the target while the person is asked; it is unmarked when the swap is refused.
    stgDesign->setSwapPartner(to);
    const int id = kardexId();
    TPlanCell& a = cells[size_t(from)];
    TPlanCell& b = cells[size_t(to)];
    // A swap that involves a guard plot is refused once the trial has measurement data.
    if (!a.plot.NotVaernOrAlphaVaern() || !b.plot.NotVaernOrAlphaVaern()) {
        if (m_host->anyMeasurementData(id)) {
            Services::prompt().ask(PromptKind::Information, QString(),
                                   t(QStringLiteral("string.msgSwapMedVaernDerFindesData"),
                                     QStringLiteral("Der findes målinger i forsøget: værnparceller kan ikke byttes.")),
                                   {PromptButton::Ok}, PromptButton::Ok);
            stgDesign->setSwapPartner(-1);
            return;
        }
    }
    // The question defaults to No.
    const bool yes =
        Services::prompt().ask(PromptKind::Confirmation, QString(),
                               t(QStringLiteral("string.bytParceller"),
                                 QStringLiteral("Ønsker du at bytte om på de 2 markerede parceller ?")),
                               {PromptButton::Yes, PromptButton::No}, PromptButton::No) == PromptButton::Yes;
    if (yes) {
        // Treatment, replicate, mini-block and plot type go with the plot; position and numbers stay.
        TParcObj pa = a.plot, pb = b.plot;
        // Only these fields move; each side takes the copy of the other's values made before
        // either changed.
        auto take = [](TParcObj& dst, const TParcObj& src) {
            dst.setGentNr(src.GentNr());
            dst.setDelBlok(src.DelBlok());
            dst.setLevels(src.LF1(), src.LF2(), src.LF3(), src.LF4());
            dst.setParcTypeString(src.ParcTypeString());
        };
        take(a.plot, pb);
        take(b.plot, pa);
        ClientDataSet* design = ds("cdDesign");
        // Each plot is found in cdDesign by its row id; a row not found is skipped.
        for (TPlanCell* c : {&a, &b}) {
            if (!design->locate(QStringLiteral("id"), c->id)) continue;
            design->edit();
            design->fieldByName(QStringLiteral("GENT")).setValue(c->plot.GentNr());
            design->fieldByName(QStringLiteral("DELBLOK")).setValue(c->plot.DelBlok());
            design->fieldByName(QStringLiteral("LF1")).setValue(c->plot.LF1());
            design->fieldByName(QStringLiteral("LF2")).setValue(c->plot.LF2());
            design->fieldByName(QStringLiteral("LF3")).setValue(c->plot.LF3());
            design->fieldByName(QStringLiteral("LF4")).setValue(c->plot.LF4());
            design->fieldByName(QStringLiteral("PARCTYPE")).setValue(c->plot.ParcTypeString());
            design->fieldByName(QStringLiteral("RUTENR")).setValue(c->plot.RuteNr());
            // A plot without a number keeps none (not 0).
            design->fieldByName(QStringLiteral("UdenVaernNr"))
                .setValue(c->plot.UdenVaernNrDefined() ? QVariant(c->plot.UdenVaernNr()) : QVariant());
            // Posted locally; validateframe below sends the rows to the server.
            design->post();
        }
        // BYTPARC records on the trial that plots were swapped.
        ClientDataSet* g = ds("cdGrundopl");
        g->edit();
        g->fieldByName(QStringLiteral("BYTPARC")).setValue(QStringLiteral("Ja"));
        g->post();
    }
    // Runs whether or not the swap was confirmed; a failed save ends the call through Abort().
    if (!validateframe()) Abort();
    if (dtmCommon)
        dtmCommon->ExecStoredProcedure(QStringLiteral("exec Design_OpdaterUdenVaernNr_Proc :kardexId"), {id});
    reopen(ds("cdDesign"));
    showDesign();
    stgDesign->setCurrent(curCol, curRow);
}

// Toggles the current plot between error-marked and ordinary in the plan and in cdDesign; guards
// are refused.
void TframeDesign::MarkPacelFejl()
{
    const TPlanCell* c = stgDesign->currentCell();
    if (!c) {
        Services::prompt().inform(
            t(QStringLiteral("string.markerFoerstParcel"), QStringLiteral("Du skal først markere en parcel")));
        return;
    }
    // The plot's type decides, not the text shown in its cell.
    if (!c->plot.NotVaernOrAlphaVaern()) {
        Services::prompt().inform(t(QStringLiteral("string.vaernKanIkkeFejlmarkeres"),
                                    QStringLiteral("En værnparcel kan ikke markeres som fejlbehandlet.")));
        return;
    }
    // currentCell is read-only, so the cell is fetched again by position to change it.
    const int i = stgDesign->indexAt(c->col, c->row);
    TPlanCell& cell = stgDesign->cells()[size_t(i)];
    const bool wasError = cell.plot.ParcTypeString() == ParcType::Fejl;
    // Error-marked goes back to ordinary, anything else becomes error-marked.
    cell.plot.setParcTypeString(wasError ? ParcType::Alm : ParcType::Fejl);
    cell.label = plotLabel(cell.plot);
    ClientDataSet* design = ds("cdDesign");
    // Posted locally; the change goes to the server with the next validateframe.
    if (design->locate(QStringLiteral("id"), cell.id)) {
        design->edit();
        design->fieldByName(QStringLiteral("PARCTYPE")).setValue(cell.plot.ParcTypeString());
        design->post();
    }
    // Repaint for the new label and colour; the mark caption follows the new state.
    stgDesign->update();
    if (updateMarkCommand()) emit commandsChanged();
}

void TframeDesign::CopyToClipboard()
{
    // The view's text form of the grid goes to the system clipboard.
    QGuiApplication::clipboard()->setText(stgDesign->gridText());
}

// Saves pending edits, ensures a parameter row, fills the wizard from cdfsDesign and, on
// acceptance, stores its result through storeWizardRun.
void TframeDesign::OpenDesignWizard()
{
    // Pending edits are saved first; a failed save stops the wizard from opening.
    if (!validateframe()) return;
    if (!pcvl_design) {
        Services::prompt().inform(t(QStringLiteral("string.designKanIkkeAendres"),
                                    QStringLiteral("PC-Tovelund kan ikke ændre i dette forsøgs design - kun "
                                                   "forsøgssektionen på hedeskov kan ændre forsøgets design.")));
        return;
    }
    const int id = kardexId();
    if (id < 0) return;
    ClientDataSet* fs = ds("cdfsDesign");
    // As in initDesign, but without its read-only check.
    if (fs->isEmpty()) {
        QVariantList args{id};
        m_host->invoke(QStringLiteral("initFsDesign"), args);
        reopen(fs);
    }
    // An old listing is removed so one found after the run can only come from this run.
    const QString logFile = TLattixCaller::defaultLogFile();
    if (QFile::exists(logFile)) QFile::remove(logFile);

    // What the person sees as the wizard opens: the stored run is refused when it is no longer so.
    QVariantMap seen;
    // Snapshot of the parameters as they are when the wizard opens; storeWizardRun sends it so the
    // server can refuse a run whose basis changed meanwhile.
    for (const char* name : kRunFields)
        seen.insert(QLatin1String(name), fs->fieldByName(QLatin1String(name)).value());
    // Stamp of the layout shown, sent with the run for the same reason.
    const QString seenLayout = shownLayoutStamp(ds("cdDesign"));

    // Every wizard parameter comes from cdfsDesign's current row.
    TdlDesignGuide wiz(m_host, window());
    TDesignWizardParams& p = wiz.params;
    p.Forsnr = fieldText(fs, QStringLiteral("forsnr"));
    p.Vaern = fieldText(fs, QStringLiteral("vaern"));
    p.Raekker = fieldInt(fs, QStringLiteral("raekker"));
    p.AntGent = fieldInt(fs, QStringLiteral("antgent"));
    for (int i = 0; i < 4; ++i)
        p.Faktor[i] = fieldInt(fs, QStringLiteral("faktor%1").arg(i + 1));
    p.ParcBrd = fieldFloat(fs, QStringLiteral("parcbrd"));
    p.ParcLgd = fieldFloat(fs, QStringLiteral("parclgd"));
    p.ledprdelblok = fieldInt(fs, QStringLiteral("ledprdelblok"));
    p.tommeAlphaLed = fieldInt(fs, QStringLiteral("tommealphaled"));
    p.randomno = fieldInt(fs, QStringLiteral("randomno"));
    p.vaerneRaekker = fieldText(fs, QStringLiteral("vaerneraekker"));
    // Tells the wizard whether plots already exist.
    p.fromDataset = !ds("cdDesign")->isEmpty();
    // Cleared before the run; storeWizardRun reads it afterwards to decide about the listing.
    wiz.newDesignLog = false;
    // A set runWizard hook runs instead of exec().
    const int result = runWizard ? runWizard(wiz) : wiz.exec();
    if (result != QDialog::Accepted) return;

    stWait();
    const auto done = qScopeGuard([] { endWait(); });
    // Stored under a wait cursor that ends even if the store throws.
    storeWizardRun(wiz, seen, seenLayout, logFile);
}

// The wizard's result goes to the server in one call: its parameters, every plot and the
// library's listing are stored together or not at all, and only on the design the person saw.
// Nothing of it waits in the page's datasets, so a refusal or a lost connection leaves no half
// of it behind.
void TframeDesign::storeWizardRun(TdlDesignGuide& wiz, const QVariantMap& seen, const QString& seenLayout,
                                  const QString& logFile)
{
    // Parameters the person set in the wizard.
    const TDesignWizardParams& p = wiz.params;
    const int id = kardexId();
    // Starting from the snapshot keeps any column the code below does not overwrite at its seen
    // value.
    QVariantMap settings = seen;
    settings[QStringLiteral("forsnr")] = p.Forsnr;
    settings[QStringLiteral("vaern")] = p.Vaern;
    settings[QStringLiteral("raekker")] = p.Raekker;
    settings[QStringLiteral("antgent")] = p.AntGent;
    for (int i = 0; i < 4; ++i) {
        // A factor the type does not use shows 0 levels; a stored 1 says the same (one level is no
        // factor), and what the person could not change is kept as stored.
        const QString name = QStringLiteral("faktor%1").arg(i + 1);
        // Example: factor 2 shown as 0 levels with a stored 1 stays 1; factor 1 is written as the
        // wizard has it in every case.
        const bool unusedAsStored = i > 0 && p.Faktor[i] == 0 && seen.value(name).toInt() == 1;
        if (!unusedAsStored) settings[name] = p.Faktor[i];
    }
    settings[QStringLiteral("parcbrd")] = p.ParcBrd;
    settings[QStringLiteral("parclgd")] = p.ParcLgd;
    settings[QStringLiteral("randomno")] = p.randomno;
    settings[QStringLiteral("ledprdelblok")] = p.ledprdelblok;
    settings[QStringLiteral("tommealphaled")] = p.tommeAlphaLed;
    settings[QStringLiteral("vaerneraekker")] = p.vaerneRaekker;
    QVariant plots;
    // Plots are sent only when the wizard produced some; the random start then comes from that
    // list.
    if (wiz.parcList().Count() > 0) {
        TPlotRows rows;
        wiz.parcList().saveToDataSet(rows, id);
        // plots stays null when there are none, and the call then carries a null.
        plots = rows.rows;
        settings[QStringLiteral("randomno")] = wiz.parcList().randomStart();
    }
    // The library's listing of a new alpha design is kept with the trial; a new design of
    // another kind removes the old listing.
    QVariant log;
    // log stays null unless the wizard made a new listing and the file exists; then it holds the
    // file's text for an alpha type, and no text for other types.
    if (wiz.newDesignLog && QFile::exists(logFile)) {
        log = QString();
        if (designType(ds("cdNorm12"), p.Forsnr).isAlpha()) {
            QFile f(logFile);
            if (f.open(QIODevice::ReadOnly)) log = QString::fromLocal8Bit(f.readAll());
        }
    }
    // Calls carry plain values: the parameters and plots go as JSON text.
    auto json = [](const QVariant& v) {
        // Compact JSON of any map or list.
        return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact));
    };
    // Argument order is trial, new parameters, seen parameters, layout stamp, plots, listing.
    const QVariantList args{id, json(settings), json(seen), seenLayout, plots.isNull() ? QVariant() : json(plots), log};
    // How a kept line names the run: its type, rows and plots.
    const TDesignType dt = designType(ds("cdNorm12"), p.Forsnr);
    // Describes the run for the kept call, e.g. "alpha, 3 rækker, 48 parceller".
    const QString words = t(QStringLiteral("string.keptDesignRunWords"), QStringLiteral("%1, %2 rækker, %3 parceller"))
                              .arg(dt.found ? dt.lsnbet : p.Forsnr)
                              .arg(p.Raekker)
                              .arg(wiz.parcList().Count());
    try {
        // A kept call survives a lost connection and is offered again at the next login.
        sendKeptCall([this](const QString& method, QVariantList& a) { return m_host->invoke(method, a); },
                     designRunCall(), args, id, words);
    } catch (const remote::SocketError&) {
        // The person is told the run is kept, then the error goes on to the program's handling.
        Services::prompt().warn(
            t(QStringLiteral("string.wizardForbindelseBevaret"),
              QStringLiteral("Forbindelsen til serveren blev afbrudt, mens designet fra wizarden blev gemt. Designet "
                             "er bevaret og tilbydes dig igen, når du logger på; det gemmes kun én gang.")));
        throw;
    } catch (const remote::RemoteError& e) {
        // When the lost-connection handling takes the error nothing more is done here.
        if (routeLostConnection()) return;
        // The server refused: nothing was stored, and the server's message is appended.
        Services::prompt().warn(t(QStringLiteral("string.wizardIkkeGemt"),
                                  QStringLiteral("Intet af designet fra wizarden er gemt. Siden viser nu forsøgets "
                                                 "gemte design.")) +
                                QStringLiteral("\n\n") + e.message());
    }
    // Stored or refused, the page shows what the server holds now.
    m_host->trialChanged();
    // The page reloads from the server whether the store succeeded or was refused.
    FnewForsoeg = true;
    initframe();
}

// Approves the design in one server call after checks and confirmation, then reloads the page.
void TframeDesign::AcceptDesign()
{
    if (!pcvl_design) {
        Services::prompt().inform(t(QStringLiteral("string.designKanIkkeAendres"),
                                    QStringLiteral("PC-Tovelund kan ikke ændre i dette forsøgs design - kun "
                                                   "forsøgssektionen på hedeskov kan ændre forsøgets design.")));
        return;
    }
    ClientDataSet* fs = ds("cdfsDesign");
    // Without a parameter row there is nothing to approve.
    if (!fs->active() || fs->isEmpty()) return;
    // Factor 1 with 0 levels means the design has no treatments yet.
    if (fieldInt(fs, QStringLiteral("faktor1")) == 0) {
        Services::prompt().inform(t(QStringLiteral("string.forsoegsLedMangler1"),
                                    QStringLiteral("Du kan ikke godkende et forsøgsdesign uden forsøgsled.")) +
                                  QStringLiteral("\n\n") +
                                  t(QStringLiteral("string.forsoegsLedMangler2"),
                                    QStringLiteral("Forsøgsledene oprettes via knappen Wizard til forsøgsdesign.")));
        return;
    }
    // A design without plots is no design to approve.
    if (!designop || stgDesign->cells().empty()) {
        // Checked against the plan as shown: no plots, no approval.
        Services::prompt().inform(t(QStringLiteral("string.designTomt"),
                                    QStringLiteral("Forsøget har ingen parceller endnu. Opret designet, før du "
                                                   "godkender det.")));
        return;
    }
    const QString q = t(QStringLiteral("string.confirmGodkendDesign1"),
                        QStringLiteral("Nu er du ved at godkende forsøgets design - d.v.s. hvordan parcellerne er "
                                       "placeret i marken.")) +
                      u'\n' +
                      t(QStringLiteral("string.confirmGodkendDesign2"),
                        QStringLiteral("Når du har godkendt forsøgets design, kan du ikke længere tilføje forsøgsled "
                                       "eller ændre på, hvor mange rækker forsøget ligger i.")) +
                      QStringLiteral("\n\n") +
                      t(QStringLiteral("string.confirmGodkendDesign3"),
                        QStringLiteral("Når du har godkendt forsøgets design, kan du stadigt bytte om på "
                                       "enkeltparceller, hvis du har forbyttet dem i forhold til forsøgsdesignet.")) +
                      QStringLiteral("\n\n") +
                      t(QStringLiteral("string.confirmGodkendDesign4"),
                        QStringLiteral("Er du sikker på, at du vil godkende designet nu ?"));
    // Pending edits are saved only after the person agreed.
    if (!Services::prompt().confirm(q)) return;
    if (!validateframe()) return;
    // One server transaction: treatments, the trial's design fields, the approval. It carries the
    // layout the page shows, so a design another person stored meanwhile is never approved unseen,
    // and it is kept for its person when the connection goes.
    const int id = kardexId();
    // The layout stamp lets the server refuse an approval of a design it no longer holds.
    const QVariantList args{id, shownLayoutStamp(ds("cdDesign"))};
    const QString words = t(QStringLiteral("string.keptDesignApprovalWords"), QStringLiteral("%1 parceller"))
                              .arg(ds("cdDesign")->recordCount());
    const QString notApproved =
        t(QStringLiteral("string.godkendFejlede"), QStringLiteral("Designet blev ikke godkendt."));
    try {
        const QVariant r =
            sendKeptCall([this](const QString& method, QVariantList& a) { return m_host->invoke(method, a); },
                         designApprovalCall(), args, id, words);
        // Any result other than 1 counts as not approved.
        if (r.toInt() != 1) Services::prompt().warn(notApproved);
    } catch (const remote::SocketError&) {
        // The approval is kept for the next login; the error then goes on to the program's
        // handling.
        Services::prompt().warn(
            t(QStringLiteral("string.godkendForbindelseBevaret"),
              QStringLiteral("Forbindelsen til serveren blev afbrudt, mens designet blev godkendt. Godkendelsen er "
                             "bevaret og tilbydes dig igen, når du logger på; den gemmes kun én gang.")));
        throw;
    } catch (const remote::RemoteError& e) {
        // Lost-connection handling may take the error; otherwise the server's message is shown.
        if (routeLostConnection()) return;
        Services::prompt().warn(notApproved + QStringLiteral("\n\n") + e.message());
    }
    // Approved or refused, the page shows what the server holds now.
    m_host->trialChanged();
    // Reload after both outcomes.
    FnewForsoeg = true;
    initframe();
}

// Saves pending edits, then starts the transform wizard with the button's caption.
void TframeDesign::TransformDesign()
{
    if (!validateframe()) return;
    TDesignTransformWizController::ExecuteDesignTransformWiz(m_host, btnOmform->text());
}

// Saves first; the trial's plan number and LBNR name the export.
void TframeDesign::ExportDesignCsv()
{
    if (!validateframe()) return;
    TManuelDesignHighLevel::EksporterDesignTilCSVExcelActionExecute(
        m_host, fieldText(ds("cdGrundopl"), QStringLiteral("PLANNR")),
        fieldText(ds("cdGrundopl"), QStringLiteral("LBNR")));
}

// Saves first; the button's caption without its mnemonic "&" is passed on.
void TframeDesign::ImportDesignCsv()
{
    if (!validateframe()) return;
    TManuelDesignHighLevel::ImporterDesignFraCSVExcelActionExecute(m_host, btnImporter->text().remove(u'&'));
}

// Removes the approval after the permission, data and confirmation checks, asks the server to
// recreate the parameter row, and reloads the page.
void TframeDesign::UndoAcceptDesign()
{
    const int id = kardexId();
    // No trial: only a beep.
    if (id < 0) {
        QApplication::beep();
        return;
    }
    const QString country = dtmCommon ? dtmCommon->countryId().toUpper() : QString();
    // For country SE the plan-owner check is skipped.
    if (country != QLatin1String("SE") && !m_host->isPlanOwnerOrMore(id)) {
        Services::prompt().inform(t(QStringLiteral("string.MsgUndoGodkendtDesignIkkeRettighed"),
                                    QStringLiteral("Kun forsøgets planejer kan fjerne godkendelsen af designet.")));
        return;
    }
    // Measurement data blocks the undo entirely.
    if (m_host->anyMeasurementData(id)) {
        Services::prompt().ask(PromptKind::Information, QString(),
                               t(QStringLiteral("string.msgUndoGodkendtDesignDerFindesData"),
                                 QStringLiteral("Der findes målinger i forsøget. Godkendelsen af designet kan ikke "
                                                "fjernes.")),
                               {PromptButton::Ok}, PromptButton::Ok);
        return;
    }
    // The button's own caption, mnemonic removed, is put into the question.
    const QString q = t(QStringLiteral("string.msgUndoGodkendtDesignErDuSikker"),
                        QStringLiteral("Er du sikker på, at du vil bruge funktionen \"%FunktionsNavn%\" ?"))
                          .replace(QStringLiteral("%FunktionsNavn%"), UndoGodkendtDesignButton->text().remove(u'&'));
    if (!Services::prompt().confirm(q)) return;
    // Undo, then a fresh parameter row from the server, then the host is told the trial changed.
    m_host->undoAcceptDesign(id);
    QVariantList args{id};
    m_host->invoke(QStringLiteral("initFsDesign"), args);
    m_host->trialChanged();
    FnewForsoeg = true;
    initframe();
}

// Writes all plots of cdDesign, sorted by internal number, as a tab-separated table with CRLF line
// ends to design.txt in the local data folder and shows it.
void TframeDesign::sbTabClick()
{
    ClientDataSet* design = ds("cdDesign");
    std::vector<TParcObj> plots;
    // Every row is listed, unplaced plots included.
    for (design->first(); !design->eof(); design->next()) {
        TClientPlotDataSet rec(*design);
        TParcObj p;
        p.AssignFromDataSet(rec, false);
        plots.push_back(p);
    }
    // A stable sort keeps the dataset order of plots with the same internal number.
    std::stable_sort(plots.begin(), plots.end(),
                     [](const TParcObj& a, const TParcObj& b) { return a.IntNr() < b.IntNr(); });
    const QString path = Paths::localDataDir() + QStringLiteral("design.txt");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A file that cannot be written stops here with a warning.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Services::prompt().warn(t(QStringLiteral("string.parcelListeFejl"),
                                  QStringLiteral("Det var ikke muligt at vise en parcel tabel for dette forsøg")));
        return;
    }
    QTextStream out(&f);
    // Column order of the header matches the values written per plot, lf2 before lf1 included.
    out << "intnr\tudenvaernnr\trknr\tparcnr\tblok\tdelblok\tlf2\tlf1\tled\trutenr\r\n";
    // Ordinary plots get their treatment name from the levels in order LF4 to LF1; other plots get
    // the first four characters of their type.
    for (const TParcObj& p : plots)
        out << p.IntNr() << '\t' << p.UdenVaernNrString() << '\t' << p.RkNr() << '\t' << p.ParcNr() << '\t'
            << p.GentNr() << '\t' << p.DelBlok() << '\t' << p.LF2() << '\t' << p.LF1() << '\t'
            << (p.ParcTypeString() == ParcType::Alm ? getLednavn(p.LF4(), p.LF3(), p.LF2(), p.LF1())
                                                    : p.ParcTypeString().left(4))
            << '\t' << p.RuteNr() << "\r\n";
    // Closed before showing so the viewer reads the whole file.
    f.close();
    // Without a desktop program for it the table shows in the program's own window.
    if (!showFileOrText(path, sbTab->text().remove(u'&'), this))
        Services::prompt().warn(t(QStringLiteral("string.parcelListeFejl"),
                                  QStringLiteral("Det var ikke muligt at vise en parcel tabel for dette forsøg")) +
                                QStringLiteral("\n\n") + QDir::toNativeSeparators(path));
}

void TframeDesign::showDesignLog()
{
    // Only the current trial's stored listing: the file on disk may be another trial's.
    const QString path = TLattixCaller::defaultLogFile();
    // The listing is read from the host's cdDesignLog and written to the library's default log
    // file before it is shown.
    ClientDataSet* log = ds("cdDesignLog");
    // The dataset is left open or closed as it was found.
    const bool wasOpen = log->active();
    if (!wasOpen) log->open();
    QString text;
    // Only the first row is read, and only when it belongs to the current trial.
    if (!log->isEmpty() && log->fieldByName(QStringLiteral("kardex_id")).asInteger() == kardexId())
        text = log->fieldByName(QStringLiteral("designLog")).asString();
    if (!wasOpen) log->close();
    bool written = false;
    if (!text.isEmpty()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed open or write leaves written false and the warning follows.
        written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toLocal8Bit()) >= 0;
    }
    // The file path is added to the warning only when the file was written.
    if (!written || !showFileOrText(path, sbLog->text().remove(u'&'), this))
        Services::prompt().warn(t(QStringLiteral("string.designLogFejl"),
                                  QStringLiteral("Det var ikke muligt at vise en design log for dette forsøg")) +
                                (written ? QStringLiteral("\n\n") + QDir::toNativeSeparators(path) : QString()));
}

// Needs a trial; the report server gets the trial id and the printChoice code.
void TframeDesign::printDesign()
{
    const int id = kardexId();
    if (id < 0) {
        QApplication::beep();
        return;
    }
    // The report server draws the design with the numbering chosen here.
    ReportsFacade()->PrintDesign_Protected(id, printChoice());
}

} // namespace fennaro

#include "moc_DesignTab.cpp"
