#include "DlgEditCountry.h"

#include "ClientDataSet.h"
#include "DbControls.h"
#include "NormPanel.h"
#include "TdtmCommon.h"
#include "TdtmNormer.h"
#include "TranslateForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace fennaro::normeditor {

using dataset::ClientDataSet;
using dataset::FilterRow;

TdlgEditCountry::TdlgEditCountry(TdtmNormer* dm, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_tabs(new QTabBar(this)), m_edit(new TDBEdit(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("dlgEditCountry"));
    setWindowTitle(QStringLiteral("Editer contry parameter"));
    m_tabs->setObjectName(QStringLiteral("tabCountries"));
    m_edit->setObjectName(QStringLiteral("edCountryField"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_edit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_tabs, &QTabBar::currentChanged, this, &TdlgEditCountry::tabChanged);
    connect(m_edit, &QLineEdit::editingFinished, this, &TdlgEditCountry::typedOnMissingRow);
    translateNewWindow(this);
    resize(360, sizeHint().height());
}

void TdlgEditCountry::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_prepared) {
        m_prepared = true;
        prepare();
    }
}

void TdlgEditCountry::prepare()
{
    if (!cdCountry || !dtmCommon) return;
    // The item's rows only, by predicate.
    const QString code = lsnnr;
    cdCountry->setFilter(QString());
    cdCountry->setFilterPredicate(
        [code](const FilterRow& row) { return row.value(QStringLiteral("lsnnr")).toString() == code; });
    cdCountry->setFiltered(true);

    ClientDataSet* countries = dtmCommon->cdCountries();
    if (!countries->active()) {
        countries->open();
        countries->detachFromProvider(); // the rows stay in memory
    }
    int own = 0;
    QSignalBlocker quiet(m_tabs); // the tabs change only once they are all there
    for (countries->first(); !countries->eof(); countries->next()) {
        const QString id = countries->fieldByName(QStringLiteral("CountryId")).asString().trimmed();
        const int i = m_tabs->addTab(id);
        if (id.compare(dtmCommon->countryId(), Qt::CaseInsensitive) == 0) own = i;
    }
    m_tabs->setCurrentIndex(own);
    quiet.unblock();
    // The edit is bound by the tab change, to the tab's own row only.
    m_missingCountry.clear();
    tabChanged(own);
}

void TdlgEditCountry::tabChanged(int index)
{
    if (!cdCountry || index < 0 || !cdCountry->active()) return;
    // A value typed on the tab left belongs to that tab's row: it goes there before moving.
    typedOnMissingRow();
    cdCountry->checkBrowseMode();
    const QString country = m_tabs->tabText(index);
    const bool allowed = !editOnlyOwnCountry || mayEditCountryValue(owner, dtmCommon->countryId(), country);
    const bool found = cdCountry->locate(QStringLiteral("countryId"), country, dataset::LocateCaseInsensitive);
    // The item may not be active in that country yet: the edit then shows nothing, and
    // a value typed there first makes that country's row (never another's).
    m_missingCountry = found ? QString() : country;
    m_edit->link()->bind(found ? cdCountry : nullptr, countryFieldName);
    m_edit->setDataReadOnly(!allowed);
}

void TdlgEditCountry::typedOnMissingRow()
{
    if (m_missingCountry.isEmpty() || m_edit->isReadOnly() || m_edit->text().isEmpty()) return;
    const QString text = m_edit->text();
    const QString country = m_missingCountry;
    m_missingCountry.clear();
    m_dm->ensureCountryRow(lsnnr, country);
    if (!cdCountry->locate(QStringLiteral("countryId"), country, dataset::LocateCaseInsensitive)) return;
    m_edit->link()->bind(cdCountry, countryFieldName);
    m_edit->link()->write(text, true);
    m_edit->link()->bind(cdCountry, countryFieldName);
}

void TdlgEditCountry::done(int r)
{
    if (m_closing) return;
    if (cdCountry && cdCountry->active()) {
        typedOnMissingRow();
        cdCountry->checkBrowseMode();
        const bool ok = dtmCommon->updateDataset(cdCountry);
        if (!ok) return; // the changes stay; the reconcile message told why
        cdCountry->setFiltered(false);
        cdCountry->setFilterPredicate({});
    }
    m_closing = true;
    QDialog::done(r);
}

} // namespace fennaro::normeditor
