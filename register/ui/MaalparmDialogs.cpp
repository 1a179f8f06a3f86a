/*
 * Four Qt dialogs edit the values of a single entry and return them through members that the
 * caller reads after exec(). TfrmMpData and TfrmMaaltidEdit fill their combos from the caller's
 * norm datasets through fillCombo, which stores each row's key as the item data, and set the
 * current item through selectData. Both check their input only in accept() and write their results
 * only once every check has passed. TdlChangeNiveau maps the characters F, L and P to three radio
 * buttons and back. TfrmNorm07 browses its own ClientDataSet, filtered by tab group and year and
 * searchable by prefix. It either adds entries through its opener and stays open, or, when editmp
 * is set, accepts with one chosen code and level.
 */
#include "MaalparmDialogs.h"

#include "ClientDataSetModel.h"
#include "Services.h"
#include "SettingsStore.h"
#include "TdtmCommon.h"
#include "TranslateForm.h"
#include "Translation.h"

#include "TypedDate.h"
#include "WindowTitle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace fennaro {

namespace {
// Always adds a leading blank item whose data is an empty string, then one item per view row of
// ds. The shown text is the shown fields joined by two spaces, and the data is the key field's
// text. For example, a row with STADIUM "12" and LSNBET "x" appears as "12  x". A null or inactive
// ds leaves only the blank item. Shown fields that ds lacks are skipped.
void fillCombo(QComboBox* cb, ClientDataSet* ds, const char* key, const QStringList& shown)
{
    cb->clear();
    cb->addItem(QString(), QString()); // clearable
    if (!ds || !ds->active()) return;
    for (int r = 0; r < ds->viewRowCount(); ++r) {
        QStringList parts;
        for (const QString& f : shown)
            if (const dataset::Field* fld = ds->findField(f)) parts << ds->textAt(r, fld->index(), false);
        // Without the key field every row is skipped, so the combo keeps only its blank item.
        const dataset::Field* k = ds->findField(QLatin1String(key));
        if (!k) continue;
        cb->addItem(parts.join(QStringLiteral("  ")), ds->textAt(r, k->index(), false));
    }
}
// An empty code selects the blank item at index 0. Otherwise findData picks the first item
// carrying the code. A second call with the same unknown code finds the item appended by the first
// call, so it is not added twice.
void selectData(QComboBox* cb, const QString& v)
{
    int i = v.isEmpty() ? 0 : cb->findData(v);
    // A stored code the list does not offer (another crop's scale) is shown as it is, so OK keeps it.
    if (i < 0) {
        cb->addItem(v, v);
        i = cb->count() - 1;
    }
    cb->setCurrentIndex(i);
}
} // namespace

// --- TfrmMpData ------------------------------------------------------------------------------

TfrmMpData::TfrmMpData(ClientDataSet* norm08, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMpData"));
    setWindowTitle(QStringLiteral("Data for måleparameter"));
    auto* v = new QVBoxLayout(this);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));
    v->addWidget(lblName);
    ChkNotDone = new QCheckBox(QStringLiteral("Måleparameteren er ikke udført."), this);
    ChkNotDone->setObjectName(QStringLiteral("ChkNotDone"));
    v->addWidget(ChkNotDone);
    auto* f = new QFormLayout;
    dpRegDate = new TClearableDateEdit(this);
    dpRegDate->setObjectName(QStringLiteral("dpRegDate"));
    auto* l1 = new QLabel(QStringLiteral("&Registreringsdato"), this);
    l1->setObjectName(QStringLiteral("lblRegDate"));
    l1->setBuddy(dpRegDate);
    f->addRow(l1, dpRegDate);
    CbxStadium = new QComboBox(this);
    CbxStadium->setObjectName(QStringLiteral("CbxStadium"));
    CbxStadium->setMaxVisibleItems(12);
    auto* l2 = new QLabel(QStringLiteral("&Stadium"), this);
    l2->setObjectName(QStringLiteral("lblStadium"));
    l2->setBuddy(CbxStadium);
    f->addRow(l2, CbxStadium);
    edtMaalflad = new QLineEdit(this);
    edtMaalflad->setObjectName(QStringLiteral("edtMaalflad"));
    m_lblMaalflad = new QLabel(QStringLiteral("&Måleflade (m²)"), this);
    m_lblMaalflad->setObjectName(QStringLiteral("lblMaalflad"));
    m_lblMaalflad->setBuddy(edtMaalflad);
    f->addRow(m_lblMaalflad, edtMaalflad);
    dpIndDate = new TClearableDateEdit(this);
    dpIndDate->setObjectName(QStringLiteral("dpIndDate"));
    m_lblIndDate = new QLabel(QStringLiteral("&Indsendelsesdato"), this);
    m_lblIndDate->setObjectName(QStringLiteral("lblIndDate"));
    m_lblIndDate->setBuddy(dpIndDate);
    f->addRow(m_lblIndDate, dpIndDate);
    v->addLayout(f);
    auto* bb = new QDialogButtonBox(this);
    auto* ok = bb->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = bb->addButton(QStringLiteral("&Annuller"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnAnnuller"));
    connect(bb, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(bb);
    // Each input is watched so that eventFilter can turn Enter into a focus move before the widget
    // or the default button sees it.
    for (QWidget* w :
         {static_cast<QWidget*>(ChkNotDone), static_cast<QWidget*>(dpRegDate), static_cast<QWidget*>(CbxStadium),
          static_cast<QWidget*>(edtMaalflad), static_cast<QWidget*>(dpIndDate)})
        w->installEventFilter(this);
    // Looks up the three warning texts under the same keys and defaults that accept() uses. The
    // returned strings are not kept here.
    msg(QStringLiteral("string.kravDato"), QStringLiteral("Du skal angive en dato"));
    msg(QStringLiteral("string.kravEksisterendeDato"), QStringLiteral("Dato kan ikke være nyere end dags dato"));
    msg(QStringLiteral("string.kravMaalflad"), QStringLiteral("Du skal angive et korrekt tal for målefladen"));
    translateNewWindow(this);
    // The stages are data, not texts of the form: filled after the translation.
    fillCombo(CbxStadium, norm08, "STADIUM", {QStringLiteral("STADIUM"), QStringLiteral("LSNBET")});
}

// Looks the key up under this dialog's object name and returns def when no translation is found.
QString TfrmMpData::msg(const QString& key, const QString& def) const
{
    return getTranslation(objectName(), key, def);
}

// Only stores the flag. The next showEvent shows or hides the date field, and accept() commits and
// reads that date only while the flag is on.
void TfrmMpData::setIndsendtDatoVisible(bool on)
{
    m_indVisible = on;
}

int TfrmMpData::exec()
{
    return QDialog::exec();
}

// The fields are reset on every showing from mpname, getmaalflad, regdato, regstadiumShown and
// maalfladShown, so the caller sets these before exec().
void TfrmMpData::showEvent(QShowEvent* e)
{
    dpIndDate->clearDate();
    lblName->setText(mpname);
    m_lblMaalflad->setVisible(getmaalflad);
    edtMaalflad->setVisible(getmaalflad);
    m_lblIndDate->setVisible(m_indVisible);
    dpIndDate->setVisible(m_indVisible);
    ChkNotDone->setChecked(false);
    dpRegDate->setValue(regdato);
    // What the parameter already holds is shown, so OK keeps it unless the person changed it.
    selectData(CbxStadium, regstadiumShown);
    // The number is written in the user's locale so that accept() reads it back with the same
    // locale. For example, 12.5 shows as "12,5" where the comma is the decimal mark.
    if (getmaalflad && maalfladShown.isValid() && !maalfladShown.isNull())
        edtMaalflad->setText(QLocale().toString(maalfladShown.toDouble()));
    // Its whole title, " — Fennaro" and the frame's buttons included, in every language.
    keepWholeTitle(this);
    QDialog::showEvent(e);
}

bool TfrmMpData::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter moves on, in a date as well: the stage after the date is not passed over, and only
            // OK closes the dialog.
            focusNextChild();
            return true;
        }
    }
    // Keys other than Enter and Return, and all other events, take the normal path.
    return QDialog::eventFilter(o, e);
}

void TfrmMpData::accept()
{
    // "Not done" ends the dialog at once and leaves regdato, m_maalflad, m_indDato and
    // m_regstadium as they were.
    if (ChkNotDone->isChecked()) {
        m_udfoert = QStringLiteral("Nej");
        QDialog::accept();
        return;
    }
    // Set before the checks, so a rejected OK leaves m_udfoert at "Ja" while the dialog stays
    // open.
    m_udfoert = QStringLiteral("Ja");
    // A date typed but not yet taken is taken now; one that is no date is told and stays.
    if (!dpRegDate->commit() || (m_indVisible && !dpIndDate->commit())) return;
    const QDate d = dpRegDate->value();
    if (!d.isValid()) {
        Services::prompt().warn(msg(QStringLiteral("string.kravDato"), QStringLiteral("Du skal angive en dato")));
        dpRegDate->setFocus();
        return;
    }
    // Only a date after today's date from the service clock is refused; today itself passes.
    if (d > Services::clock().now().date()) {
        Services::prompt().warn(msg(QStringLiteral("string.kravEksisterendeDato"),
                                    QStringLiteral("Dato kan ikke være nyere end dags dato")));
        dpRegDate->setFocus();
        return;
    }
    if (getmaalflad) {
        bool ok = false;
        // The text is trimmed and read with the current locale. Empty text does not parse, so an
        // empty number is refused whenever getmaalflad is set.
        const double a = QLocale().toDouble(edtMaalflad->text().trimmed(), &ok);
        if (!ok) {
            Services::prompt().warn(msg(QStringLiteral("string.kravMaalflad"),
                                        QStringLiteral("Du skal angive et korrekt tal for målefladen")));
            edtMaalflad->setFocus();
            return;
        }
        m_maalflad = a;
    }
    // Results are written only after every check has passed, so a refused OK changes none of them.
    regdato = d;
    // When the date field is hidden, the result is a null QDate rather than any old value.
    m_indDato = m_indVisible ? dpIndDate->value() : QDate();
    // The blank item gives an empty string.
    m_regstadium = CbxStadium->currentData().toString();
    QDialog::accept();
}

// --- TdlChangeNiveau ---------------------------------------------------------------------------

TdlChangeNiveau::TdlChangeNiveau(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlChangeNiveau"));
    setWindowTitle(QStringLiteral("Skift niveau"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGroupBox(QStringLiteral("Niveau"), this);
    g->setObjectName(QStringLiteral("rgNiveau"));
    auto* gl = new QVBoxLayout(g);
    // Parallel arrays: index 0, 1 and 2 are the buttons that setNiveau and accept() tie to F, L
    // and P.
    const char* names[3] = {"rbForsoeg", "rbLed", "rbParcel"};
    const char* texts[3] = {"Forsøg", "Led", "Parcel"};
    for (int i = 0; i < 3; ++i) {
        rb[i] = new QRadioButton(QString::fromUtf8(texts[i]), g);
        rb[i]->setObjectName(QLatin1String(names[i]));
        gl->addWidget(rb[i]);
    }
    v->addWidget(g);
    auto* bb = new QDialogButtonBox(this);
    bb->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
    bb->addButton(QStringLiteral("Annuller"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnAnnuller"));
    connect(bb, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(bb);
    translateNewWindow(this);
}

void TdlChangeNiveau::setNiveau(QChar n)
{
    m_niveau = n;
    // Any character other than F, L or P gives -1, which unchecks all three buttons.
    const int i = n == u'F' ? 0 : n == u'L' ? 1 : n == u'P' ? 2 : -1;
    for (int k = 0; k < 3; ++k) {
        // Auto-exclusivity is switched off around setChecked. Otherwise a checked radio button in
        // an exclusive group cannot be unchecked, and the -1 case could not clear the group.
        rb[k]->setAutoExclusive(false);
        rb[k]->setChecked(k == i);
        rb[k]->setAutoExclusive(true);
    }
}

void TdlChangeNiveau::accept()
{
    // If no button is checked, m_niveau keeps the character given to setNiveau, even an unknown
    // one.
    if (rb[0]->isChecked()) m_niveau = u'F';
    if (rb[1]->isChecked()) m_niveau = u'L';
    if (rb[2]->isChecked()) m_niveau = u'P';
    QDialog::accept();
}

// --- TfrmMaaltidEdit -----------------------------------------------------------------------------

TfrmMaaltidEdit::TfrmMaaltidEdit(ClientDataSet* norm13Cd, ClientDataSet* norm08Cd, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMaaltidEdit"));
    setWindowTitle(QStringLiteral("Planlagt tidspunkt"));
    auto* v = new QVBoxLayout(this);
    auto* guide = new QLabel(QStringLiteral("Du kan angive et planlagt tidpunkt enten ved vælge et beskrivende "
                                            "tidpunkt,  ud fra planlagte stadier eller ved at angive en ca. dato."),
                             this);
    guide->setObjectName(QStringLiteral("lblVejledning"));
    guide->setWordWrap(true);
    v->addWidget(guide);
    auto* f = new QFormLayout;
    cbBehtid = new QComboBox(this);
    cbBehtid->setObjectName(QStringLiteral("cbBehtid"));
    // The order is set on the caller's dataset object before filling, so fillCombo reads its rows
    // in lsnbet order. The dataset keeps that order afterwards.
    if (norm13Cd && norm13Cd->active()) norm13Cd->setIndexFieldNames(QStringLiteral("lsnbet"));
    fillCombo(cbBehtid, norm13Cd, "lsnnr", {QStringLiteral("lsnbet")});
    auto* l1 = new QLabel(QStringLiteral("Beskrivende tidspunkt"), this);
    l1->setObjectName(QStringLiteral("lblBehtid"));
    f->addRow(l1, cbBehtid);
    auto* st = new QHBoxLayout;
    luStadium1 = new QComboBox(this);
    luStadium1->setObjectName(QStringLiteral("luStadium1"));
    luStadium2 = new QComboBox(this);
    luStadium2->setObjectName(QStringLiteral("luStadium2"));
    // Both stage combos get the same items, laid out like the stage combo of TfrmMpData.
    for (QComboBox* c : {luStadium1, luStadium2}) {
        fillCombo(c, norm08Cd, "STADIUM", {QStringLiteral("STADIUM"), QStringLiteral("LSNBET")});
        c->setMinimumWidth(220);
    }
    auto* til = new QLabel(QStringLiteral("til"), this);
    til->setObjectName(QStringLiteral("lblTil"));
    st->addWidget(luStadium1);
    st->addWidget(til);
    st->addWidget(luStadium2);
    auto* l2 = new QLabel(QStringLiteral("Stadium fra"), this);
    l2->setObjectName(QStringLiteral("lblStadium1"));
    f->addRow(l2, st);
    dtpDato1 = new TClearableDateEdit(this);
    dtpDato1->setObjectName(QStringLiteral("dtpDato1"));
    auto* l3 = new QLabel(QStringLiteral("Planlagt dato"), this);
    l3->setObjectName(QStringLiteral("lblDato1"));
    f->addRow(l3, dtpDato1);
    v->addLayout(f);
    auto* bb = new QDialogButtonBox(this);
    bb->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
    bb->addButton(QStringLiteral("Annuller"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnAnnuller"));
    connect(bb, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(bb);
    translateNewWindow(this, QString(), false); // the combos hold norm items, not captions
}

// The setters work on combos that the constructor has already filled. A code the list lacks is
// appended by selectData, so accept() returns it unchanged. m_lsnnr is kept as given here, but
// accept() trims it.
void TfrmMaaltidEdit::setLsnnr(const QString& v)
{
    m_lsnnr = v;
    selectData(cbBehtid, v);
}
void TfrmMaaltidEdit::setStadium1(const QString& v)
{
    m_stadium1 = v;
    selectData(luStadium1, v);
}
void TfrmMaaltidEdit::setStadium2(const QString& v)
{
    m_stadium2 = v;
    selectData(luStadium2, v);
}
namespace {
// The dialog's date as text: the fields' own form, or the user's short date of older callers.
QDate dateOfText(const QString& v)
{
    // Blank text gives a null date.
    if (v.trimmed().isEmpty()) return {};
    // The dataset's own date text is tried first. The user's short locale format is only the
    // fallback.
    const dataset::TypedDate typed = dataset::parseTypedDate(v);
    if (typed.ok) return typed.date;
    QDate d = QLocale().toDate(v, QLocale::ShortFormat);
    // A parsed year below 100 is moved into a century: year 24 becomes 2024, and year 75 becomes
    // 1975.
    if (d.isValid() && d.year() < 100) d = d.addYears(d.year() < 50 ? 2000 : 1900);
    return d;
}
} // namespace

void TfrmMaaltidEdit::setDato1(const QString& v)
{
    // The raw text is kept. Before accept(), dato1Date() re-parses the caller's text; after it,
    // dato1Date() re-parses the text written from the edit's value.
    m_dato1 = v;
    dtpDato1->setValue(dateOfText(v));
}

QDate TfrmMaaltidEdit::dato1Date() const
{
    return dateOfText(m_dato1);
}

void TfrmMaaltidEdit::accept()
{
    // A typed date is taken as typed; one that is no date is told and the dialog stays.
    if (!dtpDato1->commit()) return;
    m_stadium1 = luStadium1->currentData().toString();
    m_stadium2 = luStadium2->currentData().toString();
    // A cleared field is no date (not the old one).
    const QDate d = dtpDato1->value();
    m_dato1 = dataset::typedDateText(d);
    // Trimmed, unlike the stage codes above.
    m_lsnnr = cbBehtid->currentData().toString().trimmed();
    QDialog::accept();
}

// --- TfrmNorm07 -----------------------------------------------------------------------------------

TfrmNorm07::TfrmNorm07(const TNorm07Source& dtm, IMaalparmPickerOpener* openedBy, QWidget* parent)
    : QDialog(parent), m_openedBy(openedBy), m_hostaar(dtm.hostaar), m_trialPlan(dtm.trialPlan)
{
    setObjectName(QStringLiteral("frmNorm07"));
    setWindowTitle(QStringLiteral("Tilføj måleparameter"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // m_cd is a dataset owned by this dialog, so its filter, order and current row are set on it
    // alone. It gets rows only when dtm.norm07 is present and active.
    m_cd = std::make_unique<ClientDataSet>(QStringLiteral("cdNorm07"));
    if (dtm.norm07 && dtm.norm07->active()) m_cd->copyDataFrom(*dtm.norm07);
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    auto* lf = new QLabel(QStringLiteral("Søg:"), this);
    lf->setObjectName(QStringLiteral("lblSoeg"));
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    lf->setBuddy(edtFind);
    h->addWidget(lf);
    h->addWidget(edtFind, 1);
    v->addLayout(h);
    tabGroup = new QTabBar(this);
    tabGroup->setObjectName(QStringLiteral("tabGroup"));
    struct Tab {
        const char* key;
        const char* def;
        char grp;
    };
    // Tab order is not group order, since group '9' comes fifth. m_tabGroups records each tab's
    // group at the same index, and applyFilter and activated() map between the two through it.
    const Tab tabs[] = {
        {"string.tabAfgroede", "Afgrødebedømmelse", '1'},  {"string.tabUkrudt", "Ukrudt", '2'},
        {"string.tabSkadedyr", "Skadedyr", '3'},           {"string.tabSygdomme", "Sygdomme", '4'},
        {"string.tabProever", "Jord-/afgrødeprøver", '9'}, {"string.tabAfgroedeanalyser", "Afgrødeanalyser", '6'},
        {"string.tabJordanalyser", "Jordanalyser", '7'},   {"string.tabUdbytte", "Udbytte", '5'},
        {"string.tabDiverse", "Andet/diverse", '8'}};
    for (const Tab& t : tabs) {
        // Without a plan the '9' tab is left out and the later tabs shift down by one. Index 4 is
        // then group '6'.
        if (t.grp == '9' && !dtm.trialPlan) continue;
        tabGroup->addTab(msg(QLatin1String(t.key), QString::fromUtf8(t.def)));
        m_tabGroups << QChar(QLatin1Char(t.grp));
    }
    // Every group in sight: the window is as wide as its tabs, none hidden behind scroll arrows.
    tabGroup->setUsesScrollButtons(false);
    tabGroup->setElideMode(Qt::ElideNone);
    v->addWidget(tabGroup);
    grNorm07 = new QTableView(this);
    grNorm07->setObjectName(QStringLiteral("grNorm07"));
    grNorm07->setSelectionBehavior(QAbstractItemView::SelectRows);
    grNorm07->setSelectionMode(QAbstractItemView::SingleSelection);
    grNorm07->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only lsnnr, lsnnavn and level_name are shown, matched case-insensitively. The other fields
    // stay in the data for filtering and lookups.
    for (int i = 0; i < m_cd->fieldCount(); ++i) {
        dataset::Field& f = m_cd->field(i);
        const QString n = f.fieldName().toLower();
        f.setVisible(n == u"lsnnr" || n == u"lsnnavn" || n == u"level_name");
        if (n == u"lsnnr") f.setDisplayLabel(msg(QStringLiteral("string.colKode"), QStringLiteral("Kode")));
        if (n == u"lsnnavn")
            f.setDisplayLabel(msg(QStringLiteral("string.colMaaleparameter"), QStringLiteral("Måleparameter")));
        if (n == u"level_name")
            f.setDisplayLabel(msg(QStringLiteral("string.colStdNiveau"), QStringLiteral("Std. niveau")));
    }
    auto* model = new dataset::ClientDataSetModel(m_cd.get(), this);
    grNorm07->setModel(model);
    grNorm07->horizontalHeader()->setStretchLastSection(true);
    // The names get their room (356 wide), the standard level what is left.
    auto nameWidth = [this, model] {
        for (int c = 0; c < model->columnCount(); ++c)
            if (const dataset::Field* f = model->fieldAt(c); f && f->fieldName().toLower() == u"lsnnavn")
                grNorm07->setColumnWidth(c, 356);
    };
    nameWidth();
    // The width is set again after each model reset.
    connect(model, &QAbstractItemModel::modelReset, grNorm07, nameWidth);
    grNorm07->setMinimumSize(520, 300);
    v->addWidget(grNorm07, 1);
    auto* g = new QGroupBox(QStringLiteral("Niveau for måleparameter:"), this);
    g->setObjectName(QStringLiteral("gbNiveau"));
    auto* gl = new QHBoxLayout(g);
    rbForsoeg = new QRadioButton(QStringLiteral("Forsøg"), g);
    rbForsoeg->setObjectName(QStringLiteral("rbForsoeg"));
    rbLed = new QRadioButton(QStringLiteral("Led"), g);
    rbLed->setObjectName(QStringLiteral("rbLed"));
    rbParcel = new QRadioButton(QStringLiteral("Parcel"), g);
    rbParcel->setObjectName(QStringLiteral("rbParcel"));
    rbParcel->setChecked(true);
    for (QRadioButton* r : {rbForsoeg, rbLed, rbParcel})
        gl->addWidget(r);
    v->addWidget(g);
    auto* bb = new QDialogButtonBox(this);
    // With ActionRole the box emits neither accepted nor rejected, so a click runs only choose().
    // In add mode the dialog then stays open for more entries.
    BtnOK = bb->addButton(QStringLiteral("Tilføj"), QDialogButtonBox::ActionRole);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    auto* close = bb->addButton(QStringLiteral("&Luk"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOK, &QPushButton::clicked, this, &TfrmNorm07::choose);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(bb);
    connect(grNorm07, &QTableView::doubleClicked, this, &TfrmNorm07::choose);
    // A new tab filters again and empties the search box, whose text was meant for the old list.
    connect(tabGroup, &QTabBar::currentChanged, this, [this] {
        applyFilter();
        edtFind->clear();
    });
    connect(edtFind, &QLineEdit::textChanged, this, &TfrmNorm07::search);
    connect(grNorm07->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, model](int c) {
        // The row the person had stays current and highlighted in the new order, so "Tilføj" adds it.
        const QString keep = m_cd->isEmpty() ? selectedlsnnr : m_cd->fieldByName(QStringLiteral("lsnnr")).asString();
        // m_orderField also chooses the column that search() matches against.
        if (dataset::Field* f = model->fieldAt(c)) m_orderField = f->fieldName();
        m_cd->setIndexFieldNames(m_orderField);
        edtFind->clear();
        if (!keep.isEmpty()) locateCode(keep);
    });
    // A move of the dataset's current row updates the level buttons and the grid selection.
    connect(m_cd.get(), &ClientDataSet::currentChanged, this, [this](int) {
        onRowChanged();
        showCurrentRow();
    });
    connect(grNorm07->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        // Grid rows are 0-based and recNo is 1-based, so row 0 is record 1.
        if (i.isValid() && i.row() < m_cd->recordCount()) m_cd->setRecNo(i.row() + 1);
    });
    edtFind->installEventFilter(this);
    grNorm07->installEventFilter(this);
    translateNewWindow(this);
    // The list starts ordered by name, with the first tab's filter applied.
    m_cd->setIndexFieldNames(QStringLiteral("lsnnavn"));
    applyFilter();
}

TfrmNorm07::~TfrmNorm07()
{
    // The position is saved only after place() has run, which happens on the first showing.
    if (m_placed) TdtmCommon::saveFormPos(objectName(), geometry());
}

void TfrmNorm07::place()
{
    // Where the user left it; the first time centred on the window that opened it.
    m_placed = true;
    // Starts from the current geometry, which is replaced by the stored one when it exists.
    QRect g = geometry();
    if (SettingsStore::user().valueExists(objectName(), QStringLiteral("left"))) {
        g = TdtmCommon::loadFormPos(objectName(), g);
    } else if (QWidget* w = parentWidget() ? parentWidget()->window() : nullptr) {
        g.moveCenter(w->frameGeometry().center());
    }
    // A stored place on a screen that is no longer there comes back onto this one.
    if (const QScreen* sc = screen()) {
        const QRect a = sc->availableGeometry();
        // The size is capped to the screen's available area and then raised to minimumSizeHint.
        g.setSize(g.size().boundedTo(a.size()).expandedTo(minimumSizeHint()));
        // The top-left corner is clamped so that the window lies inside the available area. On a
        // screen 1920 wide from x 0, a window 800 wide stored at x 1500 moves to x 1119 (1919 -
        // 800).
        g.moveLeft(qBound(a.left(), g.left(), std::max(a.left(), a.right() - g.width())));
        g.moveTop(qBound(a.top(), g.top(), std::max(a.top(), a.bottom() - g.height())));
    }
    setGeometry(g);
}

QString TfrmNorm07::msg(const QString& key, const QString& def) const
{
    return getTranslation(objectName(), key, def);
}

void TfrmNorm07::setMaaltid(const QString& name)
{
    // The register's picker names the time, to add to or to change in; the plan sets its own caption.
    if (!m_trialPlan)
        setWindowTitle(msg(QStringLiteral("string.addMaalparm"), QStringLiteral("Tilføj måleparameter til måletid")) +
                       u' ' + name);
}

// Plain accessors over the tab bar and m_cd.
int TfrmNorm07::tabCount() const
{
    return tabGroup->count();
}

void TfrmNorm07::selectTab(int i)
{
    tabGroup->setCurrentIndex(i);
}

int TfrmNorm07::rowCount() const
{
    return m_cd->recordCount();
}

void TfrmNorm07::applyFilter()
{
    // No current tab gives a null group, and the filter then keeps every group.
    const int t = tabGroup->currentIndex();
    const QChar grp = t >= 0 && t < m_tabGroups.size() ? m_tabGroups.at(t) : QChar();
    // A host year that is not a number gives 0, which turns the year check off.
    const int year = m_hostaar.toInt();
    const bool hasYears = m_cd->findField(QStringLiteral("startaar")) && m_cd->findField(QStringLiteral("slutaar"));
    const bool hasGrp = m_cd->findField(QStringLiteral("grp"));
    // The group and year are captured by value when the predicate is built, so it has to be
    // rebuilt after a tab change. Tab changes, activation and construction do this.
    m_cd->setFilterPredicate([=](const dataset::FilterRow& r) {
        if (hasYears && year > 0) {
            const QVariant s = r.value(QStringLiteral("startaar")), e = r.value(QStringLiteral("slutaar"));
            // With year 2024, a row starting in 2025 or ending in 2023 is dropped. A null start,
            // or a null or 0 end, counts as open.
            if ((!s.isNull() && s.toInt() > year) || (!e.isNull() && e.toInt() > 0 && e.toInt() < year)) return false;
        }
        if (grp.isNull()) return true;
        // The group is the code's third character, or the norm's group column where it has one.
        const QString code = r.value(QStringLiteral("lsnnr")).toString();
        if (hasGrp) {
            const QVariant g = r.value(QStringLiteral("grp"));
            // A non-null grp column decides alone. Only rows without one fall back to the code's
            // third character, so "AB3…" belongs to tab group '3'.
            if (!g.isNull()) return g.toString() == QString(grp);
        }
        return code.size() > 2 && code.at(2) == grp;
    });
    m_cd->setFiltered(true);
    // After refiltering, the first row becomes current, and the buttons and selection are synced
    // by hand.
    m_cd->first();
    onRowChanged();
    showCurrentRow();
}

void TfrmNorm07::showCurrentRow()
{
    // The row "Tilføj" takes is the one the list shows highlighted.
    if (m_cd->isEmpty()) return;
    // recNo is 1-based, while grid rows are 0-based.
    const int r = m_cd->recNo() - 1;
    if (r < 0 || r >= grNorm07->model()->rowCount()) return;
    // The row is selected only when it is not already the current selected row, which keeps this
    // call from feeding back through the selection signal.
    if (grNorm07->currentIndex().row() != r || !grNorm07->selectionModel()->isRowSelected(r, QModelIndex()))
        grNorm07->selectRow(r);
}

void TfrmNorm07::onRowChanged()
{
    // In edit mode activated() sets the buttons from selectedniveau, so rows do not change them.
    if (m_cd->isEmpty() || editmp) return;
    const dataset::Field* n = m_cd->findField(QStringLiteral("niveau"));
    // Only the first letter of niveau counts, in upper case. Any letter other than F, L or P
    // leaves the buttons as they were.
    const QString t = n ? n->asString().left(1).toUpper() : QString();
    const QChar l = t.isEmpty() ? QChar() : t.at(0);
    if (l == u'F') rbForsoeg->setChecked(true);
    if (l == u'L') rbLed->setChecked(true);
    if (l == u'P') rbParcel->setChecked(true);
}

void TfrmNorm07::search(const QString& text)
{
    if (text.isEmpty() || m_cd->isEmpty()) return;
    const dataset::Field* f = m_cd->findField(m_orderField);
    if (!f) return;
    // Scans the filtered view from the top and takes the first value that starts with the typed
    // text, ignoring case. When nothing matches, the current row stays.
    for (int r = 0; r < m_cd->viewRowCount(); ++r)
        if (m_cd->textAt(r, f->index(), false).startsWith(text, Qt::CaseInsensitive)) {
            m_cd->setRecNo(r + 1);
            grNorm07->selectRow(r);
            return;
        }
}

bool TfrmNorm07::locateCode(const QString& lsnnr)
{
    const dataset::Field* f = m_cd->findField(QStringLiteral("lsnnr"));
    if (!f) return false;
    // The match is exact, and only the filtered view is searched. A code hidden by the tab or the
    // year filter returns false.
    for (int r = 0; r < m_cd->viewRowCount(); ++r)
        if (m_cd->textAt(r, f->index(), false) == lsnnr) {
            m_cd->setRecNo(r + 1);
            grNorm07->selectRow(r);
            return true;
        }
    return false;
}

void TfrmNorm07::showEvent(QShowEvent* e)
{
    // Placed only on the first showing; later showings keep wherever the user moved the window.
    if (!m_placed) place();
    QDialog::showEvent(e);
    activated();
    m_activation.shown();
}

bool TfrmNorm07::event(QEvent* e)
{
    // Besides the showing, activated() also runs for the events that m_activation.activates
    // accepts, so the mode and list are refreshed on those too.
    if (m_activation.activates(e, this)) activated();
    return QDialog::event(e);
}

void TfrmNorm07::activated()
{
    if (editmp) {
        // The first letter of selectedniveau, in upper case, checks one button. For example, "Led"
        // checks rbLed. All buttons are then disabled, so the level cannot change in edit mode.
        const QChar l = selectedniveau.left(1).toUpper().isEmpty() ? QChar() : selectedniveau.left(1).toUpper().at(0);
        rbForsoeg->setChecked(l == u'F');
        rbLed->setChecked(l == u'L');
        rbParcel->setChecked(l == u'P');
        for (QRadioButton* r : {rbForsoeg, rbLed, rbParcel})
            r->setEnabled(false);
        // The tab of the code's group (the code's third character, or its group column).
        QChar grp = selectedlsnnr.size() > 2 ? selectedlsnnr.at(2) : QChar();
        if (m_cd->findField(QStringLiteral("grp"))) {
            const QVariant g = m_cd->lookup(QStringLiteral("lsnnr"), selectedlsnnr, QStringLiteral("grp"));
            // The grp column, looked up by code, overrides the code's third character.
            if (!g.isNull()) grp = g.toString().at(0);
        }
        // A group without a tab, such as '9' without a plan, leaves the current tab. Changing the
        // tab also runs applyFilter and clears the search box through currentChanged.
        const int t = m_tabGroups.indexOf(grp);
        if (t >= 0) tabGroup->setCurrentIndex(t);
        BtnOK->setText(msg(QStringLiteral("string.btnOk1"), QStringLiteral("OK")));
    } else {
        for (QRadioButton* r : {rbForsoeg, rbLed, rbParcel})
            r->setEnabled(true);
        BtnOK->setText(msg(QStringLiteral("string.btnOk2"), QStringLiteral("Tilføj")));
    }
    // Listed by name again each time; the search keeps the column last chosen by a title click.
    m_cd->setIndexFieldNames(QStringLiteral("lsnnavn"));
    applyFilter();
    if (editmp) locateCode(selectedlsnnr);
    edtFind->setFocus();
}

bool TfrmNorm07::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == edtFind && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            grNorm07->setFocus();
            // Up and Down in the search box move the current row by one, clamped to the list. Up
            // from the first row stays on row 0.
            const int r = std::clamp(m_cd->recNo() - 1 + (k->key() == Qt::Key_Down ? 1 : -1), 0,
                                     std::max(0, m_cd->recordCount() - 1));
            if (m_cd->recordCount() > 0) {
                m_cd->setRecNo(r + 1);
                grNorm07->selectRow(r);
            }
            return true;
        }
        // A printable key in the grid moves to the search box and replaces its text with that
        // character, which starts a new search.
        if (o == grNorm07 && !k->text().isEmpty() && k->text().at(0).isPrint()) {
            edtFind->setFocus();
            edtFind->setText(k->text());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmNorm07::choose()
{
    if (m_cd->isEmpty()) return;
    // The code comes from the dataset's current row, which the grid selection keeps in step. The
    // level is the checked button's text, whose first letter activated() reads back.
    selectedlsnnr = m_cd->fieldByName(QStringLiteral("lsnnr")).asString();
    selectedniveau = rbForsoeg->isChecked() ? QStringLiteral("Forsøg")
                     : rbLed->isChecked()   ? QStringLiteral("Led")
                                            : QStringLiteral("Parcel");
    if (editmp) {
        accept();
        return;
    }
    // In add mode the opener gets each choice at once and the dialog stays open. The cleared
    // search box is ready for the next entry.
    if (m_openedBy) m_openedBy->addMaalparmNode(selectedlsnnr, selectedniveau);
    edtFind->clear();
}

} // namespace fennaro

#include "moc_MaalparmDialogs.cpp"
