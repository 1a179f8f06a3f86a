/*
 * Builds and runs the register's statistics page: four reference-level combos, a calculation-model
 * lookup with a warning label, a checkable list of partial classifications, and buttons that
 * mirror window commands. The calculation work lives in a logic object that the page creates and
 * hands itself to as its UI; that object fills the classification list and the labels through the
 * page's callback methods. initFrame ties the page to the current trial, validateFrame posts and
 * applies the reference-level row and saves the classifications, and the leaving and scrolling
 * hooks release the trial. m_active records whether a trial is held, so it is released only once.
 */
#include "StatistikFrame.h"

#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "LookupCombo.h"
#include "LookupHandler.h"
#include "MainWindow.h"
#include "NotatDialog.h"
#include "RegisterCommands.h"
#include "ReportsFacade.h"
#include "Services.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "UtilsUi.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace fennaro {

namespace {
// The form name under which the page's texts are translated and its documents opened.
const QString kForm = QStringLiteral("frmStatistiskeBeregninger");

bool hasRow(const ClientDataSet* ds)
{
    // A dataset counts as having a row only when it is open and not empty.
    return ds->active() && !ds->isEmpty();
}
} // namespace

TfrmStatistiskeBeregninger::TfrmStatistiskeBeregninger(TfrmMain* host, QWidget* parent)
    : TRegisterFrame(host, pgStatistik, parent)
{
    setObjectName(kForm);
    m_logic = std::make_unique<TStatistiskeBeregningerLogic>(*host->dtm());
    // The logic is linked to the page before any widget exists; DoDestroy removes the link.
    m_logic->SetUI(this, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("pnStatistik"));
    scroll->setWidget(body);
    outer->addWidget(scroll);
    auto* cols = new QHBoxLayout(body);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);

    gbForholdstalsled = new QGroupBox(QStringLiteral("Forholdstalsled"), body);
    gbForholdstalsled->setObjectName(QStringLiteral("gbForholdstalsled"));
    auto* gf = new QGridLayout(gbForholdstalsled);
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QStringLiteral("Faktor %1").arg(i + 1), gbForholdstalsled);
        l->setObjectName(QStringLiteral("lblFaktor%1").arg(i + 1));
        cbForholdstal[i] = new QComboBox(gbForholdstalsled);
        cbForholdstal[i]->setObjectName(QStringLiteral("cbForholdstalsLedNrF%1").arg(i + 1));
        cbForholdstal[i]->setMinimumContentsLength(16);
        l->setBuddy(cbForholdstal[i]);
        gf->addWidget(l, i, 0);
        gf->addWidget(cbForholdstal[i], i, 1);
        connect(cbForholdstal[i], &QComboBox::activated, this,
                [this, i] { runGuarded([&] { referenceChosen(i + 1); }); });
    }
    gf->setColumnStretch(1, 1);
    left->addWidget(gbForholdstalsled);

    auto* gbBeregning = new QGroupBox(QStringLiteral("Beregning"), body);
    gbBeregning->setObjectName(QStringLiteral("gbBeregning"));
    auto* gb = new QVBoxLayout(gbBeregning);
    auto* lblSidst = new QLabel(QStringLiteral("Sidst beregnet:"), gbBeregning);
    lblSidst->setObjectName(QStringLiteral("lblSidstBeregnetTitel"));
    lblSidstBeregnet = new QLabel(gbBeregning);
    lblSidstBeregnet->setObjectName(QStringLiteral("lblSidstBeregnet"));
    lblSidstBeregnet->setWordWrap(true);
    QFont bold = lblSidstBeregnet->font();
    bold.setBold(true);
    lblSidstBeregnet->setFont(bold);
    gb->addWidget(lblSidst);
    gb->addWidget(lblSidstBeregnet);
    // Each button mirrors the window action of the same name, taking its caption, icon and enabled
    // state from it.
    for (const char* a :
         {"StatFaneVisSASBeregningsLogAction", "acManuelIgangsaetBeregning", "StatFaneVisAutoGenereredeNoterAction",
          "StatFaneVisRevisionPlotAction", "StatFaneGotoRedigeringAfVisningsParametreAction",
          "StatFaneVisNotaterOgBesoegsRapporterAction", "StatFaneSkrivNotatAction"})
        gb->addWidget(actionButton(a, gbBeregning));
    left->addWidget(gbBeregning);
    left->addStretch(1);

    auto* gbAndre = new QGroupBox(QStringLiteral("Andre grundoplysninger"), body);
    gbAndre->setObjectName(QStringLiteral("gbAndreGrundoplysninger"));
    auto* ga = new QGridLayout(gbAndre);
    auto* lblModel = new QLabel(QStringLiteral("Beregningsmodel"), gbAndre);
    lblModel->setObjectName(QStringLiteral("lblBeregningsModel"));
    luBeregningsModel = new TwwDBLookupCombo(gbAndre);
    luBeregningsModel->setObjectName(QStringLiteral("luBeregningsModel"));
    luBeregningsModel->setMinimumContentsLength(24);
    lblModel->setBuddy(luBeregningsModel);
    lblModelAdvarsel =
        new QLabel(QStringLiteral("Beregningsmodel er forskellig fra beregningsmodel i planen!"), gbAndre);
    lblModelAdvarsel->setObjectName(QStringLiteral("lblModelAdvarsel"));
    lblModelAdvarsel->setStyleSheet(QStringLiteral("color: #c00000;"));
    lblModelAdvarsel->setWordWrap(true);
    // Hidden, it keeps its place: the classification below does not jump when it shows.
    QSizePolicy keep = lblModelAdvarsel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    lblModelAdvarsel->setSizePolicy(keep);
    ga->addWidget(lblModel, 0, 0);
    ga->addWidget(luBeregningsModel, 0, 1);
    ga->addWidget(lblModelAdvarsel, 1, 0, 1, 2);
    ga->setColumnStretch(1, 1);
    right->addWidget(gbAndre);
    connect(luBeregningsModel, &QComboBox::activated, this, [this] { runGuarded([this] { checkModel(); }); });

    gbKlassifikation = new QGroupBox(QStringLiteral("Klassifikation"), body);
    gbKlassifikation->setObjectName(QStringLiteral("gbKlassifikation"));
    auto* gk = new QVBoxLayout(gbKlassifikation);
    auto* lblDel = new QLabel(QStringLiteral("Delklassifikationer"), gbKlassifikation);
    lblDel->setObjectName(QStringLiteral("lblDelklassifikationer"));
    clbDelKlassifikationer = new QListWidget(gbKlassifikation);
    clbDelKlassifikationer->setObjectName(QStringLiteral("clbDelKlassifikationer"));
    lblDel->setBuddy(clbDelKlassifikationer);
    auto* lblRes = new QLabel(QStringLiteral("Ovenstående resulterer i følgende slutklassifikation"), gbKlassifikation);
    lblRes->setObjectName(QStringLiteral("lblSlutKlasTitel"));
    lblRes->setWordWrap(true);
    lblSlutKlas = new QLabel(QStringLiteral("-mangler-"), gbKlassifikation);
    lblSlutKlas->setObjectName(QStringLiteral("lblSlutKlas"));
    lblSlutKlas->setFont(bold);
    gk->addWidget(lblDel);
    gk->addWidget(clbDelKlassifikationer, 1);
    gk->addWidget(lblRes);
    gk->addWidget(lblSlutKlas);
    right->addWidget(gbKlassifikation, 1);
    connect(clbDelKlassifikationer, &QListWidget::itemChanged, this, [this] {
        // Filling the list also emits itemChanged; m_filling keeps those signals from
        // recalculating the final classification.
        if (m_filling) return;
        runGuarded([this] { m_logic->KardexKlassifikationLogic().CalcSlutKlas(); });
    });
}

TfrmStatistiskeBeregninger::~TfrmStatistiskeBeregninger() = default;

QPushButton* TfrmStatistiskeBeregninger::actionButton(const char* actionName, QWidget* parent)
{
    // A name with no action gives a plain button with no text and no connection.
    QAction* a = host()->action(QLatin1String(actionName));
    auto* b = new QPushButton(a ? a->text() : QString(), parent);
    b->setObjectName(QStringLiteral("btn") + QLatin1String(actionName));
    if (!a) return b;
    b->setIcon(a->icon());
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    // The button follows later changes of the action's text and enabled state.
    connect(a, &QAction::changed, b, [a, b] {
        b->setText(a->text());
        b->setEnabled(a->isEnabled());
    });
    return b;
}

void TfrmStatistiskeBeregninger::Initialize()
{
    // Runs only on the first entry, once the host's trial list exists for the lookup binding.
    if (m_initialized) return;
    m_initialized = true;
    luBeregningsModel->setDataSource(host()->dtm()->cdKardex());
    luBeregningsModel->setDataField(QStringLiteral("BeregningsModelId"));
    // In harvest mode the page's message keys are registered with their defaults before any is
    // shown.
    if (dtmCommon->addTranslateMode())
        for (const auto& [key, def] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"string.labelWaitingForCalculation", "Venter på at beregningen bliver færdig ..."},
                 {"string.AdvarselUdgaaetKlassifikation", "Advarsel: Forsøget får slutklassifikationen \"Udgået\"."},
                 {"string.MaalParmBeregnTypeRedigeringInfo",
                  "Visningsparametre og outliers redigeres på siden med måletider og målinger."}})
            addTransLation(kForm, QLatin1String(key), QString::fromUtf8(def));
    translateNewWindow(this, QString(), false);
    // Buttons follow their commands' captions.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (QAction* a = host()->action(b->objectName().mid(3))) b->setText(a->text());
    // The translated design caption is kept so SetSlutKlasText can fall back to it when no final
    // classification is known.
    m_slutKlasDesignText = getTranslation(kForm, QStringLiteral("lblSlutKlas.caption"), QStringLiteral("-mangler-"));
    lblSlutKlas->setText(m_slutKlasDesignText);
}

void TfrmStatistiskeBeregninger::initFrame()
{
    TfrmMain* h = host();
    Initialize();
    // The shared print, add, delete, copy and paste commands are disabled while this page is
    // shown.
    h->setPageCommand(QStringLiteral("acPrint"), QString(), false);
    for (const char* n : {"acAdd", "acDelete", "acCopy", "acPaste"})
        h->setPageCommand(QLatin1String(n), QString(), false);
    h->SetEditMenu(nullptr);
    // Another trial or a refresh: the page lets go of what it showed first.
    if (m_active) FinishCurrentKardex();
    // The logic gets -1 when the trial list is closed or empty.
    const int id = hasRow(h->dtm()->cdKardex()) ? h->dtm()->CurrentKardexId() : -1;
    m_logic->InitForKardex(id);
    m_active = true;
    AdaptToCurrentData();
    // Marks the page as loaded for the current trial.
    FnewForsoeg = false;
    h->updateActions();
}

void TfrmStatistiskeBeregninger::AdaptToCurrentData()
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* k = d->cdKardex();
    ClientDataSet* f = d->cdKardex_Forholdstalsled();
    // The reference-level dataset is reopened for each trial and left closed without one, so it
    // follows the current trial row.
    if (f->active()) f->close();
    if (hasRow(k)) f->open();
    fillReferenceLevels();
    if (hasRow(k)) {
        QString key, display, search;
        // Fills key, display and search by reference; the models offered depend on the trial's
        // design type.
        ClientDataSet* models = TLookupHandler::Instance().GetBeregningsModelLookupDataSet(
            key, display, search, d->GetKardexDesignTypeId(d->CurrentKardexId()));
        TUtilsUi::InitializewwDBLookupCombo(luBeregningsModel, models, key, display);
        luBeregningsModel->refreshFromField();
    }
    checkModel();
    // In read-only state every editor on the page is disabled; the buttons follow their actions
    // instead.
    const bool ro = d->readOnlyState();
    clbDelKlassifikationer->setEnabled(!ro);
    TUtilsUi::EnableControlWithChildren(gbForholdstalsled, !ro);
    gbForholdstalsled->setEnabled(!ro);
    luBeregningsModel->setEnabled(!ro);
}

void TfrmStatistiskeBeregninger::fillReferenceLevels()
{
    ClientDataSet* k = host()->dtm()->cdKardex();
    ClientDataSet* f = host()->dtm()->cdKardex_Forholdstalsled();
    for (int n = 1; n <= 4; ++n) {
        QComboBox* c = cbForholdstal[n - 1];
        c->clear();
        // Row 0, with data 0, stands for no level chosen.
        c->addItem(QString(), 0);
        // The trial's FAKTORn field gives the number of levels of factor n. Example: FAKTOR2 = 3
        // fills combo 2 with the blank row and levels 1, 2 and 3.
        const int levels = hasRow(k) ? k->fieldByName(QStringLiteral("FAKTOR%1").arg(n)).asInteger() : 0;
        for (int level = 1; level <= levels; ++level)
            c->addItem(TdtmCommon::getLednavnFaktor(n, level), level);
        const int stored = hasRow(f) ? f->fieldByName(QStringLiteral("ForholdstalsLedNrF%1").arg(n)).asInteger() : 0;
        // A stored level not in the list makes findData return -1, which shows the blank row.
        c->setCurrentIndex(std::max(0, c->findData(stored)));
        // A factor with no levels cannot be chosen.
        c->setEnabled(levels > 0);
    }
}

void TfrmStatistiskeBeregninger::referenceChosen(int factor)
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* f = d->cdKardex_Forholdstalsled();
    // Nothing is written without an open, modifiable dataset and writable data.
    if (!f->active() || !f->canModify() || d->readOnlyState()) return;
    if (f->isEmpty()) {
        // The trial's row comes with its first reference level; the other factors have none (0).
        f->append();
        for (int n = 1; n <= 4; ++n)
            f->fieldByName(QStringLiteral("ForholdstalsLedNrF%1").arg(n)).setValue(0);
    } else if (f->state() == dataset::DataSetState::Browse) {
        f->edit();
    }
    // The chosen combo's data, 0 for the blank row, goes into its factor's field and is posted at
    // once; it reaches the server only when validateFrame applies the dataset.
    f->fieldByName(QStringLiteral("ForholdstalsLedNrF%1").arg(factor))
        .setValue(cbForholdstal[factor - 1]->currentData());
    f->post();
}

void TfrmStatistiskeBeregninger::checkModel()
{
    ClientDataSet* k = host()->dtm()->cdKardex();
    if (!hasRow(k)) {
        lblModelAdvarsel->setVisible(false);
        return;
    }
    const dataset::Field& own = k->fieldByName(QStringLiteral("BeregningsModelId"));
    // A null model on either side counts as -1, so two nulls show no warning while a single null
    // does.
    const int trialModel = own.isNull() ? -1 : own.asInteger();
    const QVariant plan = dtmCommon->GetPlanidBeregningsModelId(k->fieldByName(QStringLiteral("PlanID")).asInteger());
    const int planModel = plan.isNull() ? -1 : plan.toInt();
    lblModelAdvarsel->setVisible(trialModel != planModel);
}

bool TfrmStatistiskeBeregninger::validateFrame()
{
    TdtmMain* d = host()->dtm();
    ClientDataSet* f = d->cdKardex_Forholdstalsled();
    // A pending edit is posted first so that it is part of what gets applied.
    if (f->active() && f->state() != dataset::DataSetState::Browse) f->post();
    if (f->active() && !d->updateDataset(f)) {
        // The page stays. A change given up in the reconcile dialog (undone, re-read) leaves the page
        // showing what is stored now; a kept one stays on it.
        if (f->changeCount() == 0) f->refresh();
        fillReferenceLevels();
        return false;
    }
    // The classifications are saved only while a trial is held; a failed save keeps the page, as a
    // failed apply does.
    if (m_active && !m_logic->KardexKlassifikationLogic().Save(*d)) return false;
    return true;
}

void TfrmStatistiskeBeregninger::FinishCurrentKardex()
{
    // Cleared before the logic is told, so a second leaving call does nothing.
    m_active = false;
    m_logic->FinishCurrentKardex();
}

void TfrmStatistiskeBeregninger::DoOnChangeTabLeaving()
{
    if (m_active) FinishCurrentKardex();
}

void TfrmStatistiskeBeregninger::DoOnScrolledToNewKardex_LetGo()
{
    if (m_active) FinishCurrentKardex();
}

void TfrmStatistiskeBeregninger::DoDestroy()
{
    // The timer is stopped and the UI link cleared so the logic no longer calls into this page
    // once it goes.
    m_logic->GenberegnLogic().StopTimer();
    m_logic->SetUI(nullptr, nullptr);
}

void TfrmStatistiskeBeregninger::StartWaitingForReCalc(int KardexId)
{
    m_logic->StartWaitingForReCalc(KardexId);
}

bool TfrmStatistiskeBeregninger::runCommand(const QString& name)
{
    TfrmMain* h = host();
    auto is = [&name](const char* n) { return name == QLatin1String(n); };
    if (is("StatFaneVisSASBeregningsLogAction")) {
        TDocumentHandling::OpenOneTrialDocumentInStdExternalViewer(2, h->CurrentKardexIdWithSmartAbort(), false, true,
                                                                   kForm);
    } else if (is("StatFaneVisRevisionPlotAction")) {
        TDocumentHandling::OpenOneTrialDocumentInStdExternalViewer(1, h->CurrentKardexIdWithSmartAbort(), true, false,
                                                                   kForm);
    } else if (is("StatFaneVisAutoGenereredeNoterAction")) {
        ReportsFacade()->PrintAutoGenereredeNoter(h->CurrentKardexIdWithSmartAbort());
    } else if (is("StatFaneVisNotaterOgBesoegsRapporterAction")) {
        ReportsFacade()->PrintNotaterOgBesoegsRapporter(h->CurrentKardexIdWithSmartAbort());
    } else if (is("StatFaneGotoRedigeringAfVisningsParametreAction")) {
        Services::prompt().inform(getTranslation(kForm, QStringLiteral("string.MaalParmBeregnTypeRedigeringInfo"),
                                                 QStringLiteral("Visningsparametre og outliers redigeres på siden "
                                                                "med måletider og målinger.")));
        h->GotoMaalparmTab();
    } else if (is("StatFaneSkrivNotatAction")) {
        addNotat();
    } else if (is("acPrint")) {
        // The statistics page has no report of its own.
    } else {
        // Other names return false so the window can look for the command elsewhere.
        return false;
    }
    return true;
}

bool TfrmStatistiskeBeregninger::addNotat()
{
    // Uses subject 12, the same subject the window uses for notes from the statistics page.
    return TNotatCreator::addNotat(host(), 12);
}

// --- the classification list and the labels ---------------------------------------------------

void TfrmStatistiskeBeregninger::ClearKlasList()
{
    // m_filling is set around the change so the itemChanged handler ignores it.
    m_filling = true;
    clbDelKlassifikationer->clear();
    m_filling = false;
}

void TfrmStatistiskeBeregninger::AddKlasItem(int KardexDelKlasId, int TypeId, const QString& DisplayText)
{
    m_filling = true;
    auto* item = new QListWidgetItem(DisplayText, clbDelKlassifikationer);
    item->setData(Qt::UserRole, TypeId);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An id of -1 shows the item unchecked; any other id shows it checked.
    item->setCheckState(KardexDelKlasId != -1 ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

bool TfrmStatistiskeBeregninger::KlasTypeIdSelected(int TypeId)
{
    for (int i = 0; i < clbDelKlassifikationer->count(); ++i) {
        QListWidgetItem* item = clbDelKlassifikationer->item(i);
        // The first item with this type answers; a type with no item in the list throws.
        if (item->data(Qt::UserRole).toInt() == TypeId) return item->checkState() == Qt::Checked;
    }
    throw EAssertionFailed("A partial classification type without a list item");
}

void TfrmStatistiskeBeregninger::SetSlutKlasText(const QVariant& Value)
{
    // A null or empty value shows the translated design caption, or "-mangler-" when that caption
    // is empty too.
    lblSlutKlas->setText(Value.isNull() || Value.toString().isEmpty()
                             ? (m_slutKlasDesignText.isEmpty() ? QStringLiteral("-mangler-") : m_slutKlasDesignText)
                             : Value.toString());
}

void TfrmStatistiskeBeregninger::SetSidstBeregnetLabelText(const QString& Value)
{
    lblSidstBeregnet->setText(Value);
}

} // namespace fennaro

#include "moc_StatistikFrame.cpp"
