/*
 * Builds and runs two pages of the trial-plan editor: basic data (`TframeBasis`) and design
 * (`TframeTpDesign`). Both bind their widgets to the plan record `cdPlanId` through `TFieldLinks`
 * and lookup combos. Each page builds its widgets in its constructor. `initFrame` commits any
 * typed text, reopens the plan record and refreshes every widget from it, and `validateFrame`
 * saves the page's datasets. The basic-data page edits the title and the subsidy text per language
 * in a dialog, opened by a button or by a key typed in the field. The design page changes the
 * design type, the replicates and the rows, and opens a design preview. When a type change alters
 * the factor count, it stores the change through `TpPlanOps` in one call. Helpers in the unnamed
 * namespace read plan fields as 0 or empty when there is no plan row.
 */
#include "TpBasisPages.h"

#include "DateEdit.h"
#include "KeysToDialog.h"

#include "ClientDataSet.h"
#include "Config.h"
#include "DlgEditLanguage.h"
#include "EditCommit.h"
#include "ExceptProcessor.h"
#include "FieldLinks.h"
#include "LookupCombo.h"
#include "LookupHandler.h"
#include "RemoteErrors.h"
#include "Services.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpPlanOps.h"
#include "TranslateForm.h"
#include "UtilsUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace fennaro {

using dataset::ClientDataSet;
using dataset::DataSetState;

namespace {

// Without a `dtmCommon` the default text is used.
QString trText(const QString& module, const QString& key, const QString& def)
{
    return dtmCommon ? dtmCommon->getTranslation(module, key, def) : def;
}

// Gives 0 when the plan is closed or has no row, so callers read 0 as "none".
int planInt(const char* field)
{
    ClientDataSet* p = dtmTrialPlan->cdPlanId();
    if (!p->active() || p->isEmpty()) return 0;
    return p->fieldByName(QLatin1String(field)).asInteger();
}

QString planText(const char* field)
{
    ClientDataSet* p = dtmTrialPlan->cdPlanId();
    if (!p->active() || p->isEmpty()) return QString();
    // Empty when there is no plan row; otherwise the value with surrounding spaces trimmed.
    return p->fieldByName(QLatin1String(field)).asString().trimmed();
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, QWidget* buddy)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    // The buddy lets the label's mnemonic move focus to its field.
    l->setBuddy(buddy);
    return l;
}

template <typename W> W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The combo looks up `lsnnr` in the given norm table and shows the `shown` column, `lsnbet` unless
// told otherwise.
TwwDBLookupCombo* lookup(QWidget* parent, const char* name, ClientDataSet* ds, const char* field, ClientDataSet* table,
                         const char* shown = "lsnbet")
{
    auto* c = named(new TwwDBLookupCombo(parent), name);
    c->setLookupTable(table);
    c->setLookupField(QStringLiteral("lsnnr"));
    c->setSelected({QLatin1String(shown) + QStringLiteral("\t30\t\tF")});
    c->setDataSource(ds);
    c->setDataField(QLatin1String(field));
    markShownField(c, ds, QLatin1String(field)); // a message names the field by the label beside it
    return c;
}

// Levels 1..n of a factor by their names, with "no level" first when asked.
void fillLevels(QComboBox* c, int faknr, int count, bool withNone)
{
    // The previously chosen level is kept when it is still offered; otherwise the first entry is
    // taken. Example: level 3 chosen, count now 2, so `findData` gives -1 and index 0 is used.
    const QVariant keep = c->currentData();
    c->clear();
    if (withNone) c->addItem(QString(), 0);
    for (int lednr = 1; lednr <= count; ++lednr)
        c->addItem(TdtmCommon::getLednavnFaktor(faknr, lednr), lednr);
    c->setCurrentIndex(std::max(0, c->findData(keep)));
}

// A stored number the choices do not hold is shown among them: the page never shows another value
// than the plan holds, and a change stays the person's.
void withStored(QList<int>& choices, int stored)
{
    // Numbers below 1 mean "none" and are not added. Example: choices {2, 4} with 3 stored become
    // {2, 3, 4}.
    if (stored < 1 || choices.contains(stored)) return;
    choices.append(stored);
    std::sort(choices.begin(), choices.end());
}

} // namespace

// --- page 1: basic data --------------------------------------------------------------------------

TframeBasis::TframeBasis(TpPlanOps& ops, QWidget* parent) : TTpPageFrame(parent), m_ops(ops)
{
    setObjectName(QStringLiteral("frBasis"));
    m_links = new TFieldLinks(this);
    ClientDataSet* p = dtmTrialPlan->cdPlanId();
    ClientDataSet* list = dtmTrialPlan->cdTplist();
    auto* outer = new QVBoxLayout(this);

    auto* grpBasis = named(new QGroupBox(QStringLiteral("Basis"), this), "grpBasis");
    auto* gb = new QGridLayout(grpBasis);
    edTitel = named(new QLineEdit(grpBasis), "edTitel");
    auto* spbEditTitel = named(new QToolButton(grpBasis), "spbEditTitel");
    spbEditTitel->setText(QStringLiteral("..."));
    auto* titel = new QHBoxLayout;
    titel->addWidget(edTitel, 1);
    titel->addWidget(spbEditTitel);
    gb->addWidget(label(grpBasis, "lblTitel", QStringLiteral("Titel"), edTitel), 0, 0);
    gb->addLayout(titel, 0, 1, 1, 5);
    // Shown three per row from grid row 1: entries 0–2 fill row 1 in columns 0, 2 and 4; entries
    // 3–4 fill row 2.
    const struct {
        const char* name;
        const char* caption;
        ClientDataSet* ds;
        const char* field;
    } ro[] = {{"edPlannr", "Plannr", p, "PLANNR"},
              {"edGlobdato", "Ændret", list, "globdato"},
              {"edGodkendt", "Godkendt", list, "godkendt"},
              {"edDato_opr", "Oprettet", list, "DATO_OPR"},
              {"edUDFAAR", "Udførelsesår", p, "UDFAAR"}};
    int i = 0;
    for (const auto& r : ro) {
        auto* e = named(new QLineEdit(grpBasis), r.name);
        m_links->text(e, r.ds, QLatin1String(r.field), true);
        const int row = 1 + i / 3, col = (i % 3) * 2;
        // The label's name is the field's name with its two-letter prefix replaced by `lbl`:
        // `edPlannr` gives `lblPlannr`.
        gb->addWidget(label(grpBasis, (QByteArray("lbl") + (r.name + 2)).constData(), QString::fromUtf8(r.caption), e),
                      row, col);
        gb->addWidget(e, row, col + 1);
        ++i;
    }
    // The title as the list shows it; it is written in every language through "..." (a key typed here opens it).
    m_links->text(edTitel, list, QStringLiteral("titel"), true);
    // The filter turns typed keys into opening the title's language dialog.
    edTitel->installEventFilter(this);
    outer->addWidget(grpBasis);

    auto* tabs = named(new QTabWidget(this), "pgcBasis");
    // Tab "Basis".
    auto* tabBasis = named(new QWidget, "tabBasis");
    auto* tb = new QGridLayout(tabBasis);
    auto form = [](QGroupBox* g) {
        auto* f = new QFormLayout(g);
        f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        return f;
    };
    auto* grpFord = named(new QGroupBox(QStringLiteral("Fordeling / tilskud"), tabBasis), "grpFordeling");
    auto* ff = form(grpFord);
    auto* cbBesttype = lookup(grpFord, "cbBesttype", p, "order_type", dtmTrialPlan->cdNorm20());
    // Combos in `m_lookups` are refreshed from their fields on each `initFrame`.
    m_lookups.append(cbBesttype);
    ff->addRow(label(grpFord, "lblBesttype", QStringLiteral("Bestillingstype"), cbBesttype), cbBesttype);
    const struct {
        const char* name;
        const char* lbl;
        const char* caption;
        const char* field;
    } fordEdits[] = {{"edMaxantal", "lblMaxantal", "Maximalt antal forsøg", "MAXANTAL"},
                     {"edFsTilskud", "lblFsTilskud", "Forsøgstilskud hovedår", "FORSTSK"},
                     {"edFsTilskudEfteraar", "lblFsTilskudEfteraar", "Forsøgstilskud efterår", "FORSTSK_EFT"}};
    for (const auto& e : fordEdits) {
        auto* w = named(new QLineEdit(grpFord), e.name);
        m_links->text(w, p, QLatin1String(e.field));
        ff->addRow(label(grpFord, e.lbl, QString::fromUtf8(e.caption), w), w);
    }
    edTilskudstekst = named(new QLineEdit(grpFord), "edTilskudstekst");
    m_links->text(edTilskudstekst, list, QStringLiteral("tilskudstekst"), true);
    edTilskudstekst->installEventFilter(this);
    auto* spbEditTilskud = named(new QToolButton(grpFord), "spbEditTilskudtekst");
    spbEditTilskud->setText(QStringLiteral("..."));
    auto* tl = new QHBoxLayout;
    tl->addWidget(edTilskudstekst, 1);
    tl->addWidget(spbEditTilskud);
    // Row 3 places the subsidy text before the autumn subsidy field, after order type, maximum
    // count and main-year subsidy.
    ff->insertRow(3, label(grpFord, "lblTilskudstekst", QStringLiteral("Tilskudstekst"), edTilskudstekst), tl);
    tb->addWidget(grpFord, 0, 0);

    auto* grpBeregn = named(new QGroupBox(QStringLiteral("Beregninger"), tabBasis), "grpBeregninger");
    auto* bf = form(grpBeregn);
    auto* chkNetto = named(new QCheckBox(QStringLiteral("Nettomerudbytte/nettoudbytte"), grpBeregn), "chkNettoMerudb");
    m_links->check(chkNetto, p, QStringLiteral("NETTOMU"));
    bf->addRow(chkNetto);
    cbMubbLed = named(new QComboBox(grpBeregn), "cbMubbLed");
    m_links->mapped(cbMubbLed, p, QStringLiteral("MUDBLED"));
    bf->addRow(label(grpBeregn, "lblMubbLed", QStringLiteral("Merudbytteled i 1-faktorielle forsøg"), cbMubbLed),
               cbMubbLed);
    chkAEClassic = named(new QCheckBox(QStringLiteral("AEClassic"), grpBeregn), "chkAEClassic");
    chkAETravik = named(new QCheckBox(QStringLiteral("AETravik"), grpBeregn), "chkAETravik");
    m_links->check(chkAEClassic, p, QStringLiteral("AEClassic"));
    m_links->check(chkAETravik, p, QStringLiteral("AETravik"));
    bf->addRow(chkAEClassic);
    bf->addRow(chkAETravik);
    // Bound when the page is first shown: the list depends on the plan's design type.
    cbBeregningsModel = named(new TwwDBLookupCombo(grpBeregn), "cbBeregningsModel");
    cbBeregningsModel->setMinimumContentsLength(20);
    bf->addRow(label(grpBeregn, "lblBeregningsModel", QStringLiteral("Beregningsmodel"), cbBeregningsModel),
               cbBeregningsModel);
    tb->addWidget(grpBeregn, 1, 0);

    auto* grpProj = named(new QGroupBox(QStringLiteral("Projekt / afgrøde"), tabBasis), "grpProjekt");
    auto* pf = form(grpProj);
    auto* cbCategory = lookup(grpProj, "cbCategory", p, "category", dtmTrialPlan->cdNorm09());
    pf->addRow(label(grpProj, "lblCategory", QStringLiteral("Kategori"), cbCategory), cbCategory);
    auto* edProjnr = named(new QLineEdit(grpProj), "edProjnr");
    m_links->text(edProjnr, p, QStringLiteral("PROJNR"));
    pf->addRow(label(grpProj, "lblProjnr", QStringLiteral("Projekt nr"), edProjnr), edProjnr);
    auto* cbTypenr = lookup(grpProj, "cbTypenr", p, "typenr", dtmTrialPlan->cdNorm33());
    pf->addRow(label(grpProj, "lblTypenr", QStringLiteral("Projekt type"), cbTypenr), cbTypenr);
    auto* cbAfgroede = lookup(grpProj, "cbAfgroede", p, "AFGRNR", dtmTrialPlan->cdNorm01());
    pf->addRow(label(grpProj, "lblAfgroede", QStringLiteral("Agrøde"), cbAfgroede), cbAfgroede);
    auto* cbEAfgroede = lookup(grpProj, "cbEAfgroede", p, "EAFGRNR", dtmTrialPlan->cdNorm01());
    pf->addRow(label(grpProj, "lblEAfgroede", QStringLiteral("Efterafgrøde"), cbEAfgroede), cbEAfgroede);
    auto* edSponsor = named(new QLineEdit(grpProj), "edSponsor");
    edSponsor->setMaxLength(70);
    m_links->text(edSponsor, p, QStringLiteral("sponsor"));
    pf->addRow(label(grpProj, "lblSponsor", QStringLiteral("Sponsor"), edSponsor), edSponsor);
    cbForsoegsType = named(new TwwDBLookupCombo(grpProj), "cbForsoegsType");
    pf->addRow(label(grpProj, "lblForsoegsType", QStringLiteral("Forsøgstype"), cbForsoegsType), cbForsoegsType);
    // The filter makes Delete and Backspace blank the plan-responsible field.
    luPlanAnsvarligKonsNr = named(new TwwDBLookupCombo(grpProj), "luPlanAnsvarligKonsNr");
    luPlanAnsvarligKonsNr->installEventFilter(this);
    pf->addRow(label(grpProj, "lblPlanAnsvarligKonsNr",
                     QStringLiteral("Planansvarlig (NB, hvis blank bruges forsøgsleder)"), luPlanAnsvarligKonsNr),
               luPlanAnsvarligKonsNr);
    // The model and trial-type combos and their labels show only when the configuration turns
    // statistics on. Each label is found by the prefix swap: `cbForsoegsType` becomes
    // `lblForsoegsType`.
    m_statistik = TConfig::Instance().StatistiskBeregningerExtOn();
    for (QWidget* w : {static_cast<QWidget*>(cbBeregningsModel), static_cast<QWidget*>(cbForsoegsType)}) {
        w->setVisible(m_statistik);
        if (QWidget* l = w->parentWidget()->findChild<QWidget*>(QStringLiteral("lbl") + w->objectName().mid(2)))
            l->setVisible(m_statistik);
    }
    m_lookups << cbCategory << cbTypenr << cbAfgroede << cbEAfgroede;
    // Choosing a crop sets the data module's stage filter to its key, then re-evaluates which feed
    // switches show.
    connect(cbAfgroede, &QComboBox::activated, this, [this, cbAfgroede] {
        runGuarded([this, cbAfgroede] {
            dtmTrialPlan->setFilterStadium(cbAfgroede->currentKey().toString());
            updateVisibility();
        });
    });
    tb->addWidget(grpProj, 0, 1, 2, 1);

    auto* grpInet = named(new QGroupBox(QStringLiteral("Internet"), tabBasis), "grpInternet");
    auto* il = new QGridLayout(grpInet);
    const struct {
        const char* name;
        const char* caption;
        const char* field;
    } inet[] = {{"chkInetBest", "Må bestilles via Internet", "INETBEST"},
                {"chkInetKemi", "Skema til kemidosering", "INETKEMI"},
                {"chkInetGdn", "Skema til gødningsdosering", "INETGDN"}};
    // `i` is reused, so the public checkbox lands in column 3, after the three Internet boxes.
    i = 0;
    for (const auto& c : inet) {
        auto* w = named(new QCheckBox(QString::fromUtf8(c.caption), grpInet), c.name);
        m_links->check(w, p, QLatin1String(c.field));
        il->addWidget(w, 0, i++);
    }
    auto* chkOffentlig = named(new QCheckBox(QStringLiteral("Offentliggjort"), grpInet), "chkOffentlig");
    // This field stores the check as the texts `true` and `false`.
    m_links->check(chkOffentlig, p, QStringLiteral("offentlig"), QStringLiteral("true"), QStringLiteral("false"));
    il->addWidget(chkOffentlig, 0, i);
    tb->addWidget(grpInet, 2, 0, 1, 2);
    tb->setRowStretch(3, 1);
    tabs->addTab(tabBasis, QStringLiteral("Basis"));

    // Tab "Sortinfo / kvalitetsstyring".
    auto* tabSort = named(new QWidget, "tabSortinfo");
    auto* sl = new QHBoxLayout(tabSort);
    auto* grpSort = named(new QGroupBox(QStringLiteral("Sortinfo"), tabSort), "grpSortinfo");
    auto* sf = form(grpSort);
    auto* chkSortInfo = named(new QCheckBox(QStringLiteral("Dataleverandør til Sortinfo"), grpSort), "chkSortInfo");
    m_links->check(chkSortInfo, p, QStringLiteral("SORTINFO"));
    sf->addRow(chkSortInfo);
    const struct {
        const char* name;
        const char* lbl;
        const char* caption;
        const char* field;
    } sortEdits[] = {{"edTysfsid", "lblTysfsid", "Tystofte forsøgsid", "TYSFSID"},
                     {"edKILDEID", "lblKILDEID", "Kilde id", "KILDEID"}};
    for (const auto& e : sortEdits) {
        auto* w = named(new QLineEdit(grpSort), e.name);
        m_links->text(w, p, QLatin1String(e.field));
        sf->addRow(label(grpSort, e.lbl, QString::fromUtf8(e.caption), w), w);
    }
    auto* cbVariety = lookup(grpSort, "cbVariety_testtype", p, "variety_testtype", dtmTrialPlan->cdNorm22());
    m_lookups << cbVariety;
    sf->addRow(label(grpSort, "lblVariety_testtype", QStringLiteral("Afprøvningstype"), cbVariety), cbVariety);
    sl->addWidget(grpSort, 1);
    auto* grpKval = named(new QGroupBox(QStringLiteral("Kvalitetsstyring"), tabSort), "grpKvalitet");
    auto* kf = form(grpKval);
    const struct {
        const char* name;
        const char* lbl;
        const char* caption;
        const char* field;
    } dates[] = {{"dtpANL_DATO", "lblANL_DATO", "Anlægsdato", "ANL_DATO"},
                 {"dtpUDS_DATO", "lblUDS_DATO", "Udsendelsesdato", "UDS_DATO"},
                 {"dtpFordDato", "lblFordDato", "Deadline accpet af tildeling", "FORDDATO"}};
    for (const auto& d : dates) {
        auto* w = named(new TDateEdit(grpKval), d.name);
        m_links->date(w, p, QLatin1String(d.field));
        kf->addRow(label(grpKval, d.lbl, QString::fromUtf8(d.caption), w), w);
    }
    auto* edKopifra = named(new QLineEdit(grpKval), "edKopifra");
    m_links->text(edKopifra, p, QStringLiteral("KOPIFRA"), true);
    kf->addRow(label(grpKval, "lblKopifra", QStringLiteral("Oprindelse via kopiering fra"), edKopifra), edKopifra);
    auto* edFagkons = named(new QLineEdit(grpKval), "edFagkons");
    edFagkons->setMaxLength(8);
    m_links->text(edFagkons, p, QStringLiteral("FAGKONS"));
    kf->addRow(label(grpKval, "lblFagkons", QStringLiteral("Fagkonsulent"), edFagkons), edFagkons);
    sl->addWidget(grpKval, 1);
    tabs->addTab(tabSort, QStringLiteral("Sortinfo / kvalitetsstyring"));
    outer->addWidget(tabs, 1);

    // Both buttons open the same dialogs that a typed key opens through the event filter.
    connect(spbEditTitel, &QToolButton::clicked, this, [this] { runGuarded([this] { editTitel(); }); });
    connect(spbEditTilskud, &QToolButton::clicked, this, [this] { runGuarded([this] { editTilskudtekst(); }); });
    translateNewWindow(this);
}

bool TframeBasis::eventFilter(QObject* o, QEvent* e)
{
    // Del or Backspace in the plan-responsible list blanks it: the trial leader is responsible then.
    if (e->type() == QEvent::KeyPress && o == luPlanAnsvarligKonsNr) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            runGuarded([this] {
                ClientDataSet* p = dtmTrialPlan->cdPlanId();
                // Writes only when a value is set, so an already blank field is not marked
                // changed.
                if (!p->fieldByName(QStringLiteral("PlanAnsvarligKonsNr")).isNull())
                    TFieldLinks::write(p, QStringLiteral("PlanAnsvarligKonsNr"), QVariant());
                luPlanAnsvarligKonsNr->refreshFromField();
            });
            // Consuming the key keeps the combo from handling it itself.
            return true;
        }
    }
    // A key typed in the title or the subsidy text opens its language dialog as the button does; what was
    // typed, and every key typed while the page is saved first, reaches the dialog's text in order.
    if (e->type() == QEvent::KeyPress && (o == edTilskudstekst || o == edTitel)) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString typed = k->text();
        // A printable character counts with Shift but not with Ctrl or Alt, so shortcuts still
        // reach the editor.
        const bool character =
            !typed.isEmpty() && typed.at(0).isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const bool erase = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (character || erase || enter) {
            // A read-only plan swallows the key, so the field cannot be changed by typing.
            if (dtmTrialPlan->readOnlyState()) return true; // a reader's key changes nothing
            // Only a character key is passed on; erase and Enter just open the dialog.
            const TKeysToDialog keys(character ? k : nullptr);
            runGuarded([this, o] { o == edTitel ? editTitel() : editTilskudtekst(); });
            return true;
        }
    }
    // All other events go to the base frame's filter.
    return TTpPageFrame::eventFilter(o, e);
}

void TframeBasis::bindLookups()
{
    // Binds only once per page; later inits reuse the binding.
    if (m_lookupsBound) return;
    m_lookupsBound = true;
    ClientDataSet* p = dtmTrialPlan->cdPlanId();
    QString key, shown, search;
    // Consultants the user may make responsible for a plan.
    ClientDataSet* kons =
        TLookupHandler::Instance().GetPlanAnsvarligKonsNrLookupDataSet(dtmCommon->konsNr(), key, shown);
    TUtilsUi::InitializewwDBLookupCombo(luPlanAnsvarligKonsNr, kons, key, shown);
    luPlanAnsvarligKonsNr->setDataSource(p);
    luPlanAnsvarligKonsNr->setDataField(QStringLiteral("PlanAnsvarligKonsNr"));
    // Without statistics the trial-type and model combos stay unbound.
    if (!m_statistik) return;
    ClientDataSet* types = TLookupHandler::Instance().GetForsoegsTypeLookupDataSet(key, shown, search);
    TUtilsUi::InitializewwDBLookupCombo(cbForsoegsType, types, key, shown);
    cbForsoegsType->setDataSource(p);
    cbForsoegsType->setDataField(QStringLiteral("ForsoegsTypeId"));
    cbBeregningsModel->setDataSource(p);
    cbBeregningsModel->setDataField(QStringLiteral("BeregningsModelId"));
}

void TframeBasis::ReInitBeregningsModelComboBox()
{
    if (!m_statistik) return;
    // The model list depends on the design type id of `FORSNR`; an empty type asks with a null id.
    const QString forsnr = planText("FORSNR");
    const QVariant typeId = forsnr.isEmpty() ? QVariant() : dtmCommon->LSNNrToDesignTypeId(forsnr);
    QString key, shown, search;
    ClientDataSet* models = TLookupHandler::Instance().GetBeregningsModelLookupDataSet(key, shown, search, typeId);
    // The combo is rebuilt only when the handler gives a different table; otherwise only its shown
    // value is refreshed.
    if (cbBeregningsModel->lookupTable() != models)
        TUtilsUi::InitializewwDBLookupCombo(cbBeregningsModel, models, key, shown);
    cbBeregningsModel->refreshFromField();
}

void TframeBasis::initFrame(bool)
{
    // What the person is typing in a field (the page taken up again while the keys come) is written to
    // the record it was typed for first; the plan as stored is then read again (another page or another
    // person may have changed it: its level counts), unless the typed text still waits to be mended.
    const bool typedKept = commitFocusedEditorQuietly(window());
    dtmTrialPlan->openPlanRecord();
    if (typedKept) dtmTrialPlan->rereadPlanRecord();
    bindLookups();
    ReInitBeregningsModelComboBox();
    luPlanAnsvarligKonsNr->refreshFromField();
    cbForsoegsType->refreshFromField();
    // F1 and F2 are the plan's level counts of factors 1 and 2.
    const int f1 = planInt("F1"), f2 = planInt("F2");
    cbMubbLed->clear();
    // Only a one-factor plan gets choices: with F1 = 3 and F2 = 0 they are blank, 1, 2, 3.
    // Otherwise the list stays empty and disabled.
    if (f2 < 1) {
        cbMubbLed->addItem(QString(), 0);
        for (int lednr = 1; lednr <= f1; ++lednr)
            cbMubbLed->addItem(TdtmCommon::getLednavnFaktor(1, lednr), lednr);
    }
    cbMubbLed->setEnabled(f2 < 1);
    for (TwwDBLookupCombo* c : std::as_const(m_lookups))
        c->refreshFromField();
    m_links->refresh();
    updateVisibility();
    // In read-only state checkboxes, combos, date edits and tool buttons are disabled, and line
    // edits become read-only, except those with click-only focus.
    const bool ro = dtmTrialPlan->readOnlyState();
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<TDateEdit*>(w) ||
            qobject_cast<QToolButton*>(w))
            w->setEnabled(!ro);
        else if (auto* e = qobject_cast<QLineEdit*>(w); e && e->focusPolicy() != Qt::ClickFocus)
            e->setReadOnly(ro);
    }
    // Applied again because the loop above enabled `cbMubbLed` even for a plan with two or more
    // factors.
    if (!ro) cbMubbLed->setEnabled(f2 < 1);
}

void TframeBasis::updateVisibility()
{
    ClientDataSet* p = dtmTrialPlan->cdPlanId();
    const bool row = p->active() && !p->isEmpty();
    // The label follows the list itself, not whether the inner tab that holds them is in front.
    const bool oneFactor = row && planInt("F2") == 0;
    cbMubbLed->setVisible(oneFactor);
    if (QWidget* l = findChild<QWidget*>(QStringLiteral("lblMubbLed"))) l->setVisible(oneFactor);
    bool feed = false;
    if (row && !planText("AFGRNR").isEmpty()) {
        try {
            feed = dtmCommon->IsAfgroedeNorm01FeedCodeDefined(planText("AFGRNR"));
        } catch (...) {
            feed = false; // the switches stay hidden when the server cannot tell
        }
    }
    // The feed switches show only for a crop whose norm has a feed code.
    chkAEClassic->setVisible(feed);
    chkAETravik->setVisible(feed);
}

bool TframeBasis::validateFrame()
{
    ClientDataSet* p = dtmTrialPlan->cdPlanId();
    ClientDataSet* lang = dtmTrialPlan->cdPlanId_language();
    // Taken before the save, since saving leaves no pending change to detect afterwards.
    const bool titleTyped = lang->active() && (lang->changeCount() > 0 || lang->state() != DataSetState::Browse);
    // The title languages are saved only after the plan saves; either refusal fails the page.
    if (!dtmCommon->updateDataset(p) || !dtmCommon->updateDataset(lang)) return false;
    if (titleTyped) {
        // The list and the name panel show the new title.
        dtmTrialPlan->refreshList();
        if (afterTitleChanged) afterTitleChanged();
    }
    return true;
}

// Returned by reference to one function-local static, so assigning it changes every later dialog
// of this page; by default it shows the dialog modally.
std::function<int(QDialog&)>& TframeBasis::execDialog()
{
    static std::function<int(QDialog&)> fn = [](QDialog& d) { return d.exec(); };
    return fn;
}

void TframeBasis::editTitel()
{
    // The page is validated through the caller's hook first; a refusal opens no dialog.
    if (validatePageData && !validatePageData()) return;
    TdlgEditLanguage dlg(this);
    dlg.cdLanguage = dtmTrialPlan->cdPlanId_language();
    dlg.languageFieldName = QStringLiteral("titel");
    // The dialog's result is not checked; the refresh below runs after cancel too.
    execDialog()(dlg);
    // The field, the list and the name panel show the title as stored, at once.
    dtmTrialPlan->refreshList();
    dtmTrialPlan->openPlanRecord();
    m_links->refresh();
    if (afterTitleChanged) afterTitleChanged();
}

namespace {
// A language without a subsidy text gets its row in the dialog only: it is stored with a text, in the
// same save as the others, or not at all.
void addMissingTilskudLanguages(ClientDataSet& d, int planid)
{
    ClientDataSet* languages = dtmCommon ? dtmCommon->cdLanguages() : nullptr;
    // Nothing is added without a language table or when the dataset cannot be modified.
    if (!languages || !d.canModify()) return;
    // The table is opened only if it was closed, and the guard closes it again on every exit, a
    // throw included.
    const bool wasOpen = languages->active();
    if (!wasOpen) languages->open();
    const auto close = qScopeGuard([&] {
        if (!wasOpen) languages->close();
    });
    QStringList ids;
    // The ids are collected first, so appending rows does not disturb the scan of the language
    // table.
    for (languages->first(); !languages->eof(); languages->next())
        ids << languages->fieldByName(QStringLiteral("languageid")).asString().trimmed();
    for (const QString& id : ids) {
        // A language already present in any letter case keeps its row.
        if (d.locate(QStringLiteral("languageid"), id, dataset::LocateCaseInsensitive)) continue;
        d.append();
        d.fieldByName(QStringLiteral("planid_id")).setValue(planid);
        d.fieldByName(QStringLiteral("languageid")).setValue(id);
        d.fieldByName(QStringLiteral("tilskudstekst")).setValue(QString());
        d.post();
    }
}

// A language whose subsidy text is empty keeps no row: a new one is not made, a stored one goes.
void dropEmptyTilskudTexts(ClientDataSet& d)
{
    // Runs from the last record down to the first, so each deletion leaves the records still to
    // check where they were; `recNo` is 1-based.
    for (int r = d.recordCount(); r >= 1; --r) {
        d.setRecNo(r);
        if (d.fieldByName(QStringLiteral("tilskudstekst")).asString().trimmed().isEmpty()) d.deleteRecord();
    }
}
} // namespace

void TframeBasis::editTilskudtekst()
{
    if (validatePageData && !validatePageData()) return;
    ClientDataSet* lang = dtmTrialPlan->cdPlanid_tilskudstekstp_language();
    // Pending texts are saved first; closing the dataset lets the dialog's open run the
    // `afterOpen` hook set below.
    if (!dtmCommon->updateDataset(lang)) return;
    lang->close();
    const int planid = dtmTrialPlan->planid_id();
    TdlgEditLanguage dlg(this);
    dlg.cdLanguage = lang;
    dlg.languageFieldName = QStringLiteral("tilskudstekst");
    // The dataset's own `afterOpen` is kept and restored by the guard on every exit, so the extra
    // rows are added only for this dialog.
    const auto opened = lang->afterOpen;
    const auto restore = qScopeGuard([lang, opened] { lang->afterOpen = opened; });
    // Only an editable plan gets the missing languages added and empty texts dropped before
    // saving; a reader sees the stored rows.
    if (!dtmTrialPlan->readOnlyState()) {
        lang->afterOpen = [opened, planid](ClientDataSet& d) {
            addMissingTilskudLanguages(d, planid);
            if (opened) opened(d);
        };
        dlg.beforeSave = dropEmptyTilskudTexts;
    }
    execDialog()(dlg);
    dtmTrialPlan->refreshList();
}

// --- page 2: design -----------------------------------------------------------------------------------

TframeTpDesign::TframeTpDesign(TpPlanOps& ops, QWidget* parent) : TTpPageFrame(parent), m_ops(ops)
{
    setObjectName(QStringLiteral("frDesign"));
    m_links = new TFieldLinks(this);
    ClientDataSet* p = dtmTrialPlan->cdPlanId();
    auto* outer = new QGridLayout(this);

    auto* grpDesign = named(new QGroupBox(QStringLiteral("Forsøgsdesign"), this), "grpForsoegsdesign");
    auto* df = new QFormLayout(grpDesign);
    cbParcelFordeling = named(new QComboBox(grpDesign), "cbParcelFordeling");
    cbParcelFordeling->setMinimumContentsLength(30);
    df->addRow(label(grpDesign, "lblParcelFordeling", QStringLiteral("Parcelfordeling"), cbParcelFordeling),
               cbParcelFordeling);
    cbDesignOwner = lookup(grpDesign, "cbDesignOwner", p, "design_owner", dtmTrialPlan->cdNorm10());
    df->addRow(label(grpDesign, "lblDesignOwner", QStringLiteral("Designejer"), cbDesignOwner), cbDesignOwner);
    cbVaern = lookup(grpDesign, "cbVaern", p, "vaern", dtmTrialPlan->cdNorm34());
    df->addRow(label(grpDesign, "lblVaern", QStringLiteral("Værn"), cbVaern), cbVaern);
    cbAntGent = named(new QComboBox(grpDesign), "cbAntGent");
    df->addRow(label(grpDesign, "lblAntGent", QStringLiteral("Gentagelser"), cbAntGent), cbAntGent);
    cbRaekker = named(new QComboBox(grpDesign), "cbRaekker");
    df->addRow(label(grpDesign, "lblRaekker", QStringLiteral("Rækker"), cbRaekker), cbRaekker);
    btnShowDesign = named(new QPushButton(QStringLiteral("Vis design..."), grpDesign), "btnShowDesign");
    df->addRow(QString(), btnShowDesign);
    outer->addWidget(grpDesign, 0, 0);

    auto* grpParcel = named(new QGroupBox(QStringLiteral("Parcelkrav"), this), "grpParcelkrav");
    auto* pf = new QFormLayout(grpParcel);
    const struct {
        const char* name;
        const char* lbl;
        const char* caption;
        const char* field;
    } sizes[] = {{"edAnlaegsParcel", "lblAnlaegsParcel", "Anlægsparcel min. m²", "PARCMIN"},
                 {"edHostParcel", "lblHostParcel", "Høstparcel min. m²", "HPARCEL"}};
    for (const auto& s : sizes) {
        auto* w = named(new QLineEdit(grpParcel), s.name);
        m_links->text(w, p, QLatin1String(s.field));
        pf->addRow(label(grpParcel, s.lbl, QString::fromUtf8(s.caption), w), w);
    }
    outer->addWidget(grpParcel, 1, 0);

    auto* grpAntal = named(new QGroupBox(QStringLiteral("Antal forsøgsled "), this), "grpAntalLed");
    auto* af = new QFormLayout(grpAntal);
    auto* grpStd =
        named(new QGroupBox(QStringLiteral("Standardforsøgsled (til høstprognose m.m.)"), this), "grpStandardLed");
    auto* sf = new QFormLayout(grpStd);
    auto* grpForhold = named(new QGroupBox(QStringLiteral("Forholdstalsled"), this), "grpForholdstalsled");
    auto* ff = new QFormLayout(grpForhold);
    // For each of four factors: its level count as a label, a standard-level combo on the plan's
    // `STDLFn`, and a ratio-level combo on `ForholdstalsLedNrFn` of the separate ratio dataset.
    for (int n = 0; n < 4; ++n) {
        const QString caption = QStringLiteral("Faktor %1").arg(n + 1);
        dbtF[n] = named(new QLabel(grpAntal), QByteArray("dbtF" + QByteArray::number(n + 1)).constData());
        dbtF[n]->setProperty(kDataLabel, true); // the plan's count of levels, no text of the window
        af->addRow(label(grpAntal, QByteArray("lblF" + QByteArray::number(n + 1)).constData(), caption, dbtF[n]),
                   dbtF[n]);
        cbStdF[n] = named(new QComboBox(grpStd), QByteArray("cbStdF" + QByteArray::number(n + 1)).constData());
        m_links->mapped(cbStdF[n], p, QStringLiteral("STDLF%1").arg(n + 1));
        sf->addRow(label(grpStd, QByteArray("lblStdF" + QByteArray::number(n + 1)).constData(), caption, cbStdF[n]),
                   cbStdF[n]);
        cbForholdF[n] =
            named(new QComboBox(grpForhold), QByteArray("cbForholdstalsLedF" + QByteArray::number(n + 1)).constData());
        m_links->mapped(cbForholdF[n], dtmTrialPlan->cdPlanId_ForholdstalsLed(),
                        QStringLiteral("ForholdstalsLedNrF%1").arg(n + 1));
        ff->addRow(label(grpForhold, QByteArray("lblForholdF" + QByteArray::number(n + 1)).constData(), caption,
                         cbForholdF[n]),
                   cbForholdF[n]);
    }
    outer->addWidget(grpAntal, 0, 1);
    outer->addWidget(grpStd, 1, 1);
    outer->addWidget(grpForhold, 0, 2);
    outer->setRowStretch(2, 1);
    outer->setColumnStretch(3, 1);
    // These groups are switched on and off together; the level-count group is not among them.
    m_designGroups = {grpDesign, grpParcel, grpStd, grpForhold};

    connect(cbParcelFordeling, &QComboBox::activated, this,
            [this] { runGuarded([this] { changeDesignType(cbParcelFordeling->currentData().toString()); }); });
    connect(cbAntGent, &QComboBox::activated, this, [this] { runGuarded([this] { userChoseReplicates(); }); });
    connect(cbRaekker, &QComboBox::activated, this, [this] { runGuarded([this] { userChoseRows(); }); });
    connect(btnShowDesign, &QPushButton::clicked, this, [this] { runGuarded([this] { showDesign(); }); });
    translateNewWindow(this);
}

QString TframeTpDesign::text(const QString& key, const QString& def) const
{
    return trText(QStringLiteral("frmTpMain"), key, def);
}

void TframeTpDesign::fillDesignTypes()
{
    // Filled only once. While the norm table is closed the list stays empty and is tried again on
    // the next init.
    if (cbParcelFordeling->count() > 0) return;
    ClientDataSet* n = dtmTrialPlan->cdNorm12();
    if (!n->active()) return;
    for (n->first(); !n->eof(); n->next())
        cbParcelFordeling->addItem(n->fieldByName(QStringLiteral("lsnbet")).asString(),
                                   n->fieldByName(QStringLiteral("lsnnr")).asString());
}

void TframeTpDesign::initFrame(bool)
{
    // Entering the page only shows the plan: nothing is written here but what the person is typing in
    // a field, which goes to the record it was typed for before the plan is read again.
    const bool typedKept = commitFocusedEditorQuietly(window());
    dtmTrialPlan->openPlanRecord();
    if (typedKept) dtmTrialPlan->rereadPlanRecord();
    fillDesignTypes();
    // While `m_filling` is set, `changeDesignType` returns at once, so setting the shown type
    // never changes the plan.
    m_filling = true;
    // A type the list does not hold gives index -1, and no type is shown.
    cbParcelFordeling->setCurrentIndex(cbParcelFordeling->findData(planText("FORSNR")));
    m_filling = false;
    cbAntGent->clear(); // this plan's stored replicates, not the choice shown for the plan before
    saetcbAntGent(false);
    InitComboBoxesPossibilites();
    cbDesignOwner->refreshFromField();
    cbVaern->refreshFromField();
    m_links->refresh();
    const bool ro = dtmTrialPlan->readOnlyState();
    // Multi-year plans keep their design, and readers cannot change it.
    enableDesignPage(!dtmTrialPlan->fleraarigPlan && !ro);
    btnShowDesign->setEnabled(!dtmTrialPlan->fleraarigPlan); // looking is allowed in read-only mode
}

bool TframeTpDesign::validateFrame()
{
    // The ratio levels are saved before the plan; if that save is refused, the plan is not saved.
    return dtmCommon->updateDataset(dtmTrialPlan->cdPlanId_ForholdstalsLed()) &&
           dtmCommon->updateDataset(dtmTrialPlan->cdPlanId());
}

void TframeTpDesign::enableDesignPage(bool isEnabled)
{
    for (QGroupBox* g : std::as_const(m_designGroups))
        for (QWidget* w : g->findChildren<QWidget*>())
            w->setEnabled(isEnabled);
}

void TframeTpDesign::saetcbAntGent(bool update)
{
    // The shown text is kept; when it is empty, the plan's stored replicates are used.
    QString keep = cbAntGent->currentText();
    if (keep.isEmpty()) keep = QString::number(planInt("ANTGENT"));
    cbAntGent->clear();
    const TpDesignType t = m_ops.designType(planText("FORSNR"));
    // An unknown design type offers neither replicates nor rows.
    if (!t.found) {
        cbRaekker->clear();
        return;
    }
    QList<int> choices = replicateChoices(t);
    // Only when showing the plan is its stored number added; after a change only the type's own
    // choices are offered.
    if (!update) withStored(choices, planInt("ANTGENT"));
    for (int g : std::as_const(choices))
        cbAntGent->addItem(QString::number(g));
    cbAntGent->setCurrentIndex(cbAntGent->findText(keep));
    // A kept number that is not offered gives no selection and counts as 0 replicates.
    const int antGent = cbAntGent->currentIndex() >= 0 ? cbAntGent->currentText().toInt() : 0;
    // Plans without rows are treated as one row for the choice.
    const int rows = planInt("RAEKKER") > 0 ? planInt("RAEKKER") : 1;
    saetcbAntRaek(rows, antGent, update);
}

void TframeTpDesign::saetcbAntRaek(int rowCount, int antGent, bool update)
{
    cbRaekker->clear();
    // The row choices depend on the type, the second factor's level count and the replicates.
    QList<int> choices = rowChoices(planText("FORSNR"), planInt("F2"), antGent);
    if (!update) withStored(choices, planInt("RAEKKER"));
    for (int r : std::as_const(choices))
        cbRaekker->addItem(QString::number(r));
    const int at = cbRaekker->findText(QString::number(rowCount));
    if (!update) {
        // Shown, not written: the plan's own rows, or none when it holds none.
        cbRaekker->setCurrentIndex(planInt("RAEKKER") > 0 ? at : -1);
        return;
    }
    // After a change the same row count stays chosen when offered, otherwise the first choice: 3
    // rows with choices {1, 2} gives 1.
    cbRaekker->setCurrentIndex(at >= 0 ? at : (cbRaekker->count() > 0 ? 0 : -1));
    const int chosen = cbRaekker->currentIndex() >= 0 ? cbRaekker->currentText().toInt() : 0;
    // The plan is written and saved only when the chosen rows differ from the stored ones and the
    // write succeeds.
    if (chosen != planInt("RAEKKER") && TFieldLinks::write(dtmTrialPlan->cdPlanId(), QStringLiteral("RAEKKER"), chosen))
        dtmCommon->updateDataset(dtmTrialPlan->cdPlanId());
}

void TframeTpDesign::userChoseReplicates()
{
    const QString t = cbAntGent->currentText().trimmed();
    // An empty choice or a read-only plan changes nothing.
    if (t.isEmpty() || dtmTrialPlan->readOnlyState()) return;
    const int antGent = t.toInt();
    // A failed write stops here, so the row list is not rebuilt for replicates that were not
    // stored.
    if (antGent != planInt("ANTGENT") &&
        !TFieldLinks::write(dtmTrialPlan->cdPlanId(), QStringLiteral("ANTGENT"), antGent))
        return;
    // The rows shown so far are kept as the wish; without any, one row is asked for.
    const int rows = cbRaekker->currentIndex() >= 0 ? cbRaekker->currentText().toInt() : 1;
    saetcbAntRaek(rows, antGent, true);
}

void TframeTpDesign::userChoseRows()
{
    // A read-only plan or an empty choice changes nothing; the rows are saved at once when
    // written.
    if (dtmTrialPlan->readOnlyState() || cbRaekker->currentIndex() < 0) return;
    if (TFieldLinks::write(dtmTrialPlan->cdPlanId(), QStringLiteral("RAEKKER"), cbRaekker->currentText().toInt()))
        dtmCommon->updateDataset(dtmTrialPlan->cdPlanId());
}

void TframeTpDesign::InitComboBoxesPossibilites()
{
    for (int n = 0; n < 4; ++n) {
        // Reads the level counts `F1` to `F4` and shows each one; both level lists offer levels 1
        // up to that count after a blank "none".
        const int count = planInt(QByteArray("F" + QByteArray::number(n + 1)).constData());
        dbtF[n]->setText(QString::number(count));
        fillLevels(cbStdF[n], n + 1, count, true);
        fillLevels(cbForholdF[n], n + 1, count, true);
    }
    // The refresh shows the bound values again in the rebuilt lists.
    m_links->refresh();
}

bool TframeTpDesign::changeDesignType(const QString& newForsnr)
{
    const QString oldForsnr = planText("FORSNR");
    // Puts the combo back on the stored type, without it counting as a change, and reports the
    // change as not made.
    auto setBack = [&] {
        m_filling = true;
        cbParcelFordeling->setCurrentIndex(cbParcelFordeling->findData(oldForsnr));
        m_filling = false;
        return false;
    };
    // The shown type being set, or the same type chosen again, needs nothing.
    if (m_filling || newForsnr == oldForsnr) return true;
    if (dtmTrialPlan->readOnlyState() || dtmTrialPlan->fleraarigPlan) return setBack();
    const int oldFak = dtmTrialPlan->getNoOfFaktor(oldForsnr), newFak = dtmTrialPlan->getNoOfFaktor(newForsnr);
    // A chosen calculation model must suit the new type; the standard model (1) suits every type.
    // A plan without a model has nothing to ask about: its list follows the new type. What the server
    // knows of it is read before the person is asked, so that the answers are what is stored.
    const QVariant typeId = dtmCommon->LSNNrToDesignTypeId(newForsnr);
    const dataset::Field& modelField = dtmTrialPlan->cdPlanId()->fieldByName(QStringLiteral("BeregningsModelId"));
    const QVariant model = modelField.isNull() ? QVariant() : modelField.value();
    const bool modelSuits = model.isNull() || dtmCommon->IsAllowedBeregningsModel(typeId, model);
    // With fewer factors the person confirms first. From 3 factors to 2, the message gets 2, 3 and
    // 3: the levels from factor 3 up are deleted.
    if (newFak < oldFak) {
        const QString msg =
            fillNumbers(text(QStringLiteral("string.messageDeleteFaktorer"),
                             QStringLiteral("Den forsøgstype du skifter til har kun %d faktorer i forhold til den "
                                            "gamle forsøgstyper der har %d faktorer. Hvis du alligevel skifter "
                                            "forsøgstype slettes de led du har oprettet i faktor %d og opefter.")),
                        {newFak, oldFak, newFak + 1});
        if (Services::prompt().ask(PromptKind::Confirmation, window()->windowTitle(), msg,
                                   {PromptButton::Ok, PromptButton::Cancel}, PromptButton::Cancel) != PromptButton::Ok)
            return setBack();
    }
    bool resetModel = false;
    // Model id 1 takes the place of an unsuited model only when the person agrees; cancelling
    // keeps the old type.
    if (!modelSuits) {
        if (Services::prompt().ask(PromptKind::Confirmation, window()->windowTitle(),
                                   text(QStringLiteral("string.messageDesignUnderstoetterIkkeBeregningsModel"),
                                        QStringLiteral("string.messageDesignUnderstoetterIkkeBeregningsModel")),
                                   {PromptButton::Ok, PromptButton::Cancel}, PromptButton::Cancel) != PromptButton::Ok)
            return setBack();
        resetModel = true;
    }
    if (newFak == oldFak) {
        // The factors stay: the type is a value of the plan like any other, stored with the page.
        if (!TFieldLinks::write(dtmTrialPlan->cdPlanId(), QStringLiteral("FORSNR"), newForsnr)) return setBack();
        // The write of the standard model is not checked; the type is already written.
        if (resetModel) TFieldLinks::write(dtmTrialPlan->cdPlanId(), QStringLiteral("BeregningsModelId"), 1);
        if (reInitBeregningsModel) reInitBeregningsModel();
    } else if (!storeTypeWithFactors(oldForsnr, newForsnr, newFak, resetModel)) {
        return setBack();
    }
    cbAntGent->clear(); // the new type's replicates; the plan's number is kept when it is offered
    saetcbAntGent(true);
    return true;
}

bool TframeTpDesign::storeTypeWithFactors(const QString& oldForsnr, const QString& newForsnr, int newFak,
                                          bool resetModel)
{
    ClientDataSet* plan = dtmTrialPlan->cdPlanId();
    // What else the person changed in the plan is stored first; the type goes only with its factors, in one
    // call, on the type the person changed from. A connection lost meanwhile keeps both.
    std::exception_ptr lost;
    // A lost connection while saving does not stop the type call; it is kept in `lost` and thrown
    // after that call.
    try {
        if (!dtmCommon->updateDataset(plan)) return false;
    } catch (const remote::SocketError&) {
        lost = std::current_exception();
    }
    // The type's text from the list, or its number when the list lacks it.
    const auto name = [this](const QString& forsnr) {
        const int i = cbParcelFordeling->findData(forsnr);
        return i >= 0 ? cbParcelFordeling->itemText(i) : forsnr;
    };
    // Fills the plan number and the old and new type names into the words passed to
    // `changeDesignType`.
    const QString words = text(QStringLiteral("string.keptForsoegstypeWords"), QStringLiteral("Plan %1: %2 → %3"))
                              .arg(planText("PLANNR"), name(oldForsnr), name(newForsnr));
    try {
        m_ops.changeDesignType(dtmTrialPlan->planid_id(), oldForsnr, newForsnr, newFak, resetModel, words);
        if (lost) std::rethrow_exception(lost);
    } catch (const remote::SocketError&) {
        throw; // kept for its person: the one door restarts
    } catch (const remote::RemoteError&) {
        // Refused: the page shows the plan as it is stored, and the refusal is told through the one door.
        plan->refresh();
        // The combo follows the stored type again without counting as a change.
        m_filling = true;
        cbParcelFordeling->setCurrentIndex(cbParcelFordeling->findData(planText("FORSNR")));
        m_filling = false;
        if (reInitBeregningsModel) reInitBeregningsModel();
        InitComboBoxesPossibilites();
        throw;
    }
    // The caller is told the plan changed before the plan is read again and the model list and
    // level lists are rebuilt.
    if (planidChanged) planidChanged();
    plan->refresh();
    if (reInitBeregningsModel) reInitBeregningsModel();
    InitComboBoxesPossibilites();
    return true;
}

void TframeTpDesign::showDesign()
{
    if (validatePageData && !validatePageData()) return;
    const QString forsnr = planText("FORSNR");
    const int antFak = dtmTrialPlan->getNoOfFaktor(forsnr);
    const int f[4] = {planInt("F1"), planInt("F2"), planInt("F3"), planInt("F4")};
    // Every factor the type has needs levels before a design can be drawn.
    if (!factorsComplete(antFak, f)) {
        Services::prompt().inform(text(QStringLiteral("string.messageFaktorsNotComplete"),
                                       QStringLiteral("Du skal oprette led i alle forsøgstypens faktorer, før design "
                                                      "kan vises")));
        return;
    }
    // For parcel distribution 1, factor 1's level count must lie within the bounds `TpPlanOps`
    // gives, both ends included.
    if (dtmTrialPlan->parcFord(forsnr) == 1) {
        const int lo = m_ops.minAlphaLed(), hi = m_ops.maxAlphaLed();
        if (f[0] < lo || f[0] > hi) {
            Services::prompt().inform(fillNumbers(text(QStringLiteral("string.messageAlphaLedantalForkert"),
                                                       QStringLiteral("Alphadesign kræver der er mellem %d og %d led")),
                                                  {lo, hi}));
            return;
        }
    }
    if (forsnr.isEmpty() || planText("vaern").isEmpty() || planInt("RAEKKER") < 1 || planInt("ANTGENT") < 1) {
        Services::prompt().inform(text(QStringLiteral("string.messageDesignNotComplete"),
                                       QStringLiteral("Du skal sætte alle designparametre før design kan vises")));
        // A plan without a guard kind is shown without guards; no design is drawn without rows or replicates.
        if (forsnr.isEmpty() || planInt("RAEKKER") < 1 || planInt("ANTGENT") < 1) return;
    }
    TShowDesignForPlanParamRec rec;
    rec.Forsnr = forsnr;
    rec.Vaern = dtmTrialPlan->getVaernNr(planText("vaern"));
    rec.Raekker = planInt("RAEKKER");
    rec.AntGent = planInt("ANTGENT");
    rec.AntFak = antFak;
    rec.Faktor1 = f[0];
    rec.Faktor2 = f[1];
    rec.Faktor3 = f[2];
    rec.Faktor4 = f[3];
    if (!showDesignForPlanFactory()) return; // the program always sets the preview
    // The preview is owned here and destroyed when the method returns.
    std::unique_ptr<IShowDesignForPlan> preview = showDesignForPlanFactory()();
    preview->SetTShowDesignForPlanParamRec(rec);
    preview->ExecuteShowDesignForPlan();
}

} // namespace fennaro

#include "moc_TpBasisPages.cpp"
