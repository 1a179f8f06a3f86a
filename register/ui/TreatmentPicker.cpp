/*
 * Shows one tab per norm group and, per tab, one grid: crops, varieties, or the picker's own
 * product dataset, which is filtered by norm and by pesticide group. setDtm fills the datasets and
 * combos, setNormType builds the tabs and fixes the offset from tab index to group, and activate
 * runs on every show and reactivation to set the captions, select the tab and reposition the
 * lists. The search box, the arrow keys and typing into a grid all move the current row of the
 * shown list. add either closes the dialog or passes the row's lsnnr to the opener, and done
 * clears the product filter again.
 */
#include "TreatmentPicker.h"

#include "ClientDataSet.h"
#include "FieldGrid.h"
#include "TdtmCommon.h"
#include "TranslateForm.h"
#include "Translation.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;

// The dialog owns m_products from construction, so products() is never null, even before setDtm.
TfrmNorm03_06::TfrmNorm03_06(QWidget* parent) : QDialog(parent), m_products(std::make_unique<ClientDataSet>())
{
    setObjectName(QStringLiteral("frmNorm03_06"));
    setWindowTitle(QStringLiteral("Tilføj middel"));
    m_products->setObjectName(QStringLiteral("cdNorm03_06"));
    auto* v = new QVBoxLayout(this);
    auto* find = new QHBoxLayout;
    auto* lblFind = new QLabel(QStringLiteral("Søg:"), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    lblFind->setBuddy(edtFind);
    find->addWidget(lblFind);
    find->addWidget(edtFind, 1);
    v->addLayout(find);
    tabGroup = new QTabBar(this);
    tabGroup->setObjectName(QStringLiteral("tabGroup"));
    tabGroup->setExpanding(false);
    v->addWidget(tabGroup);
    auto* grp = new QHBoxLayout;
    lblGruppenavn = new QLabel(QStringLiteral("Afgrøde:"), this);
    lblGruppenavn->setObjectName(QStringLiteral("lblGruppenavn"));
    cbSortsgruppe = new QComboBox(this);
    cbSortsgruppe->setObjectName(QStringLiteral("cbSortsgruppe"));
    cbMiddelGruppe = new QComboBox(this);
    cbMiddelGruppe->setObjectName(QStringLiteral("cbMiddelGruppe"));
    grp->addWidget(lblGruppenavn);
    grp->addWidget(cbSortsgruppe, 1);
    grp->addWidget(cbMiddelGruppe, 1);
    v->addLayout(grp);
    m_products->setReadOnly(true);
    BtnOK = new QPushButton(QStringLiteral("Tilføj"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnOK->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
    BtnCancel = new QPushButton(QStringLiteral("&Luk"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    v->addLayout(buttons, 0);
    connect(BtnOK, &QPushButton::clicked, this, [this] { add(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtFind, &QLineEdit::textEdited, this, [this](const QString& s) { search(s); });
    connect(tabGroup, &QTabBar::currentChanged, this, [this] { tabChanged(); });
    connect(cbSortsgruppe, &QComboBox::currentIndexChanged, this, [this] { varietyFilter(); });
    connect(cbMiddelGruppe, &QComboBox::currentIndexChanged, this, [this] { pesticideFilter(); });
    // Lets eventFilter turn Up and Down in the search box into row moves.
    edtFind->installEventFilter(this);
    // A default size, which loadFormPos receives as the fallback geometry under the object name.
    resize(480, 520);
    translateNewWindow(this);
    setGeometry(TdtmCommon::loadFormPos(objectName(), geometry()));
}

TfrmNorm03_06::~TfrmNorm03_06()
{
    TdtmCommon::saveFormPos(objectName(), geometry());
}

QString TfrmNorm03_06::text(const QString& key, const QString& def) const
{
    // In add-translate mode the key and its default are registered before they are looked up.
    if (dtmCommon && dtmCommon->addTranslateMode()) addTransLation(objectName(), key, def);
    return getTranslation(objectName(), key, def);
}

void TfrmNorm03_06::setDtm(IPickerNorms* norms)
{
    m_norms = norms;
    m_hostaar = norms->hostaar();
    // Later filtering acts on this dataset, not on the norms' own table.
    m_products->copyDataFrom(*norms->cdNorm03_06());
    m_products->setReadOnly(true);
    if (dtmCommon) dtmCommon->clearFilterNorm03_06(m_products.get(), m_hostaar);
    m_products->setIndexFieldNames(QStringLiteral("lsnnavn"));
    auto makeGrid = [this](ClientDataSet* ds, const char* name, const QString& field, const QString& title) {
        auto* g =
            new TFieldGrid(ds,
                           {fieldCol(field, title, 36, TFieldColumn::Text, true),
                            fieldCol(QStringLiteral("ENHED"), QStringLiteral("Enhed"), 6, TFieldColumn::Text, true)},
                           this);
        g->setObjectName(QLatin1String(name));
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(g, &QAbstractItemView::doubleClicked, this, [this] { add(); });
        g->installEventFilter(this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(4, g, 1);
        return g;
    };
    // Crops and varieties have no unit; the column stays empty.
    grNorm01 = makeGrid(norms->cdNorm01(), "grNorm01_02", QStringLiteral("lsnbet"), QStringLiteral("Afgrøde"));
    grNorm02 = makeGrid(norms->cdNorm02Afgr(), "grNorm02", QStringLiteral("lsnbet"), QStringLiteral("Sorter"));
    grNorm03_06 = makeGrid(m_products.get(), "grNorm03_06", QStringLiteral("lsnnavn"), QStringLiteral("Middel"));
    translateWWGrids(this);
    // Signals stay blocked while the combos are filled, so no filter runs on half-built lists; the
    // sort then orders the group names alphabetically.
    cbSortsgruppe->blockSignals(true);
    cbSortsgruppe->clear();
    ClientDataSet* groups = norms->cdNormsortsgrupper();
    const int pg = groups->fieldByName(QStringLiteral("progrbet")).index();
    for (int r = 0; r < groups->viewRowCount(); ++r)
        cbSortsgruppe->addItem(groups->textAt(r, pg, false));
    cbSortsgruppe->model()->sort(0);
    // No variety group is chosen at first, so varietyFilter gets empty text until setSortsgruppe
    // or the user picks one.
    cbSortsgruppe->setCurrentIndex(-1);
    cbSortsgruppe->blockSignals(false);
    cbMiddelGruppe->blockSignals(true);
    cbMiddelGruppe->clear();
    // Entry 0 is "<Alle>" with data -1; pesticideFilter reads any index up to 0 as "all groups".
    cbMiddelGruppe->addItem(text(QStringLiteral("string.<All>"), QStringLiteral("<Alle>")), -1);
    ClientDataSet* pgroups = norms->cdNorm05_groups();
    const int gname = pgroups->fieldByName(QStringLiteral("lsnbet")).index(),
              ggrp = pgroups->fieldByName(QStringLiteral("grp")).index();
    for (int r = 0; r < pgroups->viewRowCount(); ++r)
        cbMiddelGruppe->addItem(pgroups->textAt(r, gname, false), pgroups->valueAt(r, ggrp));
    cbMiddelGruppe->setCurrentIndex(0);
    cbMiddelGruppe->blockSignals(false);
}

void TfrmNorm03_06::setNormType(TNormType t)
{
    m_normType = t;
    tabGroup->blockSignals(true);
    while (tabGroup->count() > 0)
        tabGroup->removeTab(0);
    // The tab set depends on the type: no01_06 gives all six tabs from group 0; no03 gives only
    // commercial fertiliser; any other type gives the four tabs from group 2. m_tabAdd turns a tab
    // index into a group, e.g. for no03 tab 0 is group 2.
    if (t == TNormType::no01_06) {
        tabGroup->addTab(text(QStringLiteral("string.tabAfgroeder"), QStringLiteral("Afgrøder")));
        tabGroup->addTab(text(QStringLiteral("string.tabSorter"), QStringLiteral("Sorter")));
    }
    tabGroup->addTab(text(QStringLiteral("string.tabHandelsgoedning"), QStringLiteral("Handelsgødning")));
    if (t != TNormType::no03) {
        tabGroup->addTab(text(QStringLiteral("string.tabOrganiskgoedning"), QStringLiteral("Organisk gødning")));
        tabGroup->addTab(text(QStringLiteral("string.tabPesticider"), QStringLiteral("Plantebeskyttelse")));
        tabGroup->addTab(text(QStringLiteral("string.tabAndet"), QStringLiteral("Andre løsninger")));
    }
    m_tabAdd = t == TNormType::no01_06 ? 0 : 2;
    // Signals stay blocked across this, so tabChanged does not run here; activate calls it when
    // the dialog is shown.
    tabGroup->setCurrentIndex(0);
    tabGroup->blockSignals(false);
    // Every tab in sight: no group hides behind the tab bar's scroll arrows.
    const QMargins m = layout()->contentsMargins();
    setMinimumWidth(tabGroup->sizeHint().width() + m.left() + m.right());
}

void TfrmNorm03_06::setSortsgruppe(const QString& progrbet)
{
    m_sortsgruppe = progrbet;
    cbSortsgruppe->blockSignals(true);
    cbSortsgruppe->setCurrentIndex(cbSortsgruppe->findText(progrbet));
    cbSortsgruppe->blockSignals(false);
    varietyFilter();
}

int TfrmNorm03_06::group() const
{
    // For example, with m_tabAdd 2 the third tab (index 2) is group 4, pesticides.
    return tabGroup->currentIndex() + m_tabAdd;
}

ClientDataSet* TfrmNorm03_06::shownList() const
{
    const int g = group();
    // Groups 2 to 5 all share the product dataset and are told apart only by its filter.
    return g == 0 ? m_norms->cdNorm01() : g == 1 ? m_norms->cdNorm02Afgr() : m_products.get();
}

TFieldGrid* TfrmNorm03_06::shownGrid() const
{
    const int g = group();
    return g == 0 ? grNorm01 : g == 1 ? grNorm02 : grNorm03_06;
}

void TfrmNorm03_06::enableAdd()
{
    // Before setDtm there is no list, and the button stays disabled.
    ClientDataSet* l = m_norms ? shownList() : nullptr;
    BtnOK->setEnabled(l && l->active() && !l->isEmpty());
}

void TfrmNorm03_06::varietyFilter()
{
    if (!m_norms || !dtmCommon) return;
    dtmCommon->setFilterAfgrSort(m_norms->cdNorm02Afgr(), m_hostaar, cbSortsgruppe->currentText());
    enableAdd();
}

void TfrmNorm03_06::pesticideFilter()
{
    if (!m_norms || !dtmCommon) return;
    // Index 0 ("<Alle>") and no selection (-1) both mean no group restriction.
    const int grp = cbMiddelGruppe->currentIndex() <= 0 ? -1 : cbMiddelGruppe->currentData().toInt();
    dtmCommon->setFilterNorm03_06(m_products.get(), m_hostaar, QStringLiteral("05"), grp);
    enableAdd();
}

void TfrmNorm03_06::tabChanged()
{
    if (!m_norms) return;
    const int g = group();
    // Only indexes 2 to 5 are read, by the branch for groups 2, 3 and 5; group 4 goes through
    // pesticideFilter with "05" and the chosen group.
    static const char* const norms[] = {"", "", "03", "04", "05", "06"};
    // Group 0 has no branch: the crop list is shown unfiltered.
    if (g == 4) {
        lblGruppenavn->setText(text(QStringLiteral("string.gruppe"), QStringLiteral("Gruppe")));
        pesticideFilter();
    } else if (g >= 2) {
        dtmCommon->setFilterNorm03_06(m_products.get(), m_hostaar, QLatin1String(norms[g]), -1);
    } else if (g == 1) {
        lblGruppenavn->setText(QStringLiteral("Afgrøde"));
        varietyFilter();
    }
    grNorm01->setVisible(g == 0);
    grNorm02->setVisible(g == 1);
    grNorm03_06->setVisible(g > 1);
    cbSortsgruppe->setVisible(g == 1);
    cbMiddelGruppe->setVisible(g == 4);
    lblGruppenavn->setVisible(g == 1 || g == 4);
    // The search text is cleared on every tab change, because it searched the previous tab's list.
    edtFind->clear();
    enableAdd();
    showCurrentRow();
}

void TfrmNorm03_06::showCurrentRow()
{
    if (!m_norms) return;
    ClientDataSet* l = shownList();
    if (l && l->active() && !l->isEmpty()) shownGrid()->showDataRow();
}

void TfrmNorm03_06::activate()
{
    if (!m_norms) return;
    // In edit mode the tab is taken from the second character of selectedlsnnr read as a digit,
    // which names the group plus one. Example: digit 4 with m_tabAdd 2 gives tab 1, which is group
    // 3. A non-digit yields -1, and a tab out of range is skipped, so the current tab stays.
    if (editmp) {
        if (selectedlsnnr.size() > 2) {
            const int tab = selectedlsnnr.at(1).digitValue() - m_tabAdd - 1;
            if (tab >= 0 && tab < tabGroup->count()) tabGroup->setCurrentIndex(tab);
        }
        BtnOK->setText(text(QStringLiteral("string.btnOk1"), QStringLiteral("OK")));
        if (m_norms->isRegister())
            setWindowTitle(text(QStringLiteral("string.captionEdit"), QStringLiteral("Ret behandling")));
    } else {
        BtnOK->setText(text(QStringLiteral("string.btnOk2"), QStringLiteral("Tilføj")));
        if (m_norms->isRegister())
            setWindowTitle(text(QStringLiteral("string.captionAdd"), QStringLiteral("Tilføj behandling")));
    }
    // Applies the chosen tab's filters and visibility before the current row is located.
    tabChanged();
    m_products->setIndexFieldNames(QStringLiteral("lsnnavn"));
    if (editmp && !selectedlsnnr.isEmpty()) {
        const int g = group();
        if (g > 1) {
            m_products->locate(QStringLiteral("lsnnr"), selectedlsnnr);
            // Selecting the product's group in the combo fires pesticideFilter, which refilters
            // the products, so the product is located a second time afterwards. i > 0 skips both
            // "<Alle>" and a group that is not in the combo.
            if (g == 4 && !m_products->isEmpty()) {
                const int grp = m_products->fieldByName(QStringLiteral("grp")).asInteger();
                const int i = cbMiddelGruppe->findData(grp);
                if (i > 0) cbMiddelGruppe->setCurrentIndex(i);
                m_products->locate(QStringLiteral("lsnnr"), selectedlsnnr);
            }
        } else if (g == 0) {
            m_norms->cdNorm01()->locate(QStringLiteral("lsnnr"), selectedlsnnr);
        } else {
            // The variety filter is cleared first so that the lookup can find any variety;
            // setSortsgruppe then filters to that variety's group before the row is located.
            if (dtmCommon) dtmCommon->clearFilterAfgrSort(m_norms->cdNorm02Afgr(), m_hostaar);
            const QVariant pg =
                m_norms->cdNorm02Afgr()->lookup(QStringLiteral("lsnnr"), selectedlsnnr, QStringLiteral("progrbet"));
            if (!pg.isNull()) setSortsgruppe(pg.toString());
            m_norms->cdNorm02Afgr()->locate(QStringLiteral("lsnnr"), selectedlsnnr);
        }
    }
    showCurrentRow();
    edtFind->setFocus();
}

void TfrmNorm03_06::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activate();
    // Showing always runs activate, and m_activation is told about the show afterwards.
    m_activation.shown();
}

bool TfrmNorm03_06::event(QEvent* e)
{
    // A picker kept open beside its page starts afresh each time the person comes back to it.
    if (m_activation.activates(e, this)) activate();
    return QDialog::event(e);
}

void TfrmNorm03_06::search(const QString& s)
{
    // An empty text leaves the current row where it is.
    if (s.isEmpty() || !m_norms) return;
    ClientDataSet* l = shownList();
    const QString field = group() > 1 ? QStringLiteral("lsnnavn") : QStringLiteral("lsnbet");
    const int f = l->fieldByName(field).index();
    // Moves to the first row, in view order, whose name starts with the text, ignoring case;
    // setRecNo counts from 1, hence r + 1. With no match the row does not move.
    for (int r = 0; r < l->viewRowCount(); ++r) {
        if (l->textAt(r, f, false).startsWith(s, Qt::CaseInsensitive)) {
            l->setRecNo(r + 1);
            return;
        }
    }
}

void TfrmNorm03_06::add()
{
    // The check of the button's state makes a double click or Enter obey the same rule as the
    // button.
    if (!BtnOK->isEnabled() || !m_norms) return;
    ClientDataSet* l = shownList();
    if (!l->active() || l->isEmpty()) return;
    selectedlsnnr = l->fieldByName(QStringLiteral("lsnnr")).asString();
    // In edit mode the choice is read from selectedlsnnr after accept; in add mode the dialog
    // stays open for further adds.
    if (editmp) {
        accept();
        return;
    }
    // Only an opener that implements the add operation is handed the code.
    if (auto* opener = dynamic_cast<IProductPickerOpener*>(openedBy.data())) opener->addToBehandling(selectedlsnnr);
    edtFind->clear();
}

void TfrmNorm03_06::done(int r)
{
    // Runs on both accept and reject, so each close clears the product filter.
    if (m_norms && dtmCommon) dtmCommon->clearFilterNorm03_06(m_products.get(), m_hostaar);
    QDialog::done(r);
}

bool TfrmNorm03_06::eventFilter(QObject* o, QEvent* e)
{
    // The filter watches the search box and the three grids; key presses pass through untouched
    // until setDtm has been called.
    if (e->type() != QEvent::KeyPress || !m_norms) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Up and Down in the search box move the shown list one row and put focus on its grid.
    if (o == edtFind && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
        ClientDataSet* l = shownList();
        shownGrid()->setFocus();
        k->key() == Qt::Key_Up ? l->prior() : l->next();
        return true;
    }
    // A printable key typed in a grid restarts the search with just that character, with the
    // cursor after it.
    if (o != edtFind && !k->text().isEmpty() && k->text().at(0).isPrint()) {
        edtFind->setFocus();
        edtFind->setText(k->text());
        edtFind->setCursorPosition(1);
        search(edtFind->text());
        return true;
    }
    // Enter in a grid adds the current row; in the search box Enter is left to the dialog, where
    // the default button, BtnOK, handles it.
    if (o != edtFind && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
        add();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace fennaro

#include "moc_TreatmentPicker.cpp"
