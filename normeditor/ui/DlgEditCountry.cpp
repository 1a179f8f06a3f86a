#include "DlgEditCountry.h"

#include "ClientDataSet.h"
#include "DbControls.h"
#include "NormPanel.h"
#include "Services.h"
#include "TdtmCommon.h"
#include "TdtmNormer.h"
#include "TranslateForm.h"

#include <QCloseEvent>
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
    m_edit->installEventFilter(this);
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
    cdCountry->checkBrowseMode();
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
    m_shownCountry.clear();
    tabChanged(own);
    // The person's first keys go to the value, not to the tabs.
    m_edit->setFocus();
    m_edit->selectAll();
}

// The stored value of the field in the country's row; empty when the item is not active there.
QString TdlgEditCountry::storedText(const QString& country) const
{
    if (!cdCountry || !cdCountry->active()) return QString();
    if (!cdCountry->locate(QStringLiteral("countryId"), country, dataset::LocateCaseInsensitive)) return QString();
    const dataset::Field* f = cdCountry->findField(countryFieldName);
    return f ? f->text() : QString();
}

// What is in the edit belongs to the tab shown until now.
void TdlgEditCountry::keepTyped()
{
    if (m_shownCountry.isEmpty() || m_edit->isReadOnly()) return;
    const QString text = m_edit->text();
    if (m_typed.contains(m_shownCountry) || text != storedText(m_shownCountry)) m_typed.insert(m_shownCountry, text);
}

void TdlgEditCountry::tabChanged(int index)
{
    if (!cdCountry || index < 0 || !cdCountry->active()) return;
    keepTyped();
    const QString country = m_tabs->tabText(index);
    // A country the item is not active in has no row: its tab is empty and takes no typing, so
    // nothing typed makes the item active there behind the person's back.
    const bool active = cdCountry->locate(QStringLiteral("countryId"), country, dataset::LocateCaseInsensitive);
    const bool allowed = active && (!editOnlyOwnCountry || mayEditCountryValue(owner, dtmCommon->countryId(), country));
    m_shownCountry = country;
    m_edit->setText(m_typed.contains(country) ? m_typed.value(country) : storedText(country));
    m_edit->setCursorPosition(0);
    m_edit->setDataReadOnly(!allowed);
}

bool TdlgEditCountry::eventFilter(QObject* watched, QEvent* event)
{
    // Left, the edit's value reaches its row as a data-aware field's does: a lost connection or a
    // timed save then finds it there. A value the row refuses waits for OK, which tells it.
    if (watched == m_edit && event->type() == QEvent::FocusOut && m_prepared && !m_closing && cdCountry &&
        cdCountry->active()) {
        keepTyped();
        writeTyped(false);
    }
    return QDialog::eventFilter(watched, event);
}

// Every tab's typed value into its own country's row (a country the item is not active in has
// none and took no typing); false, with the reason shown and that tab selected, when a value is refused.
bool TdlgEditCountry::writeTyped(bool tell)
{
    for (auto it = m_typed.cbegin(); it != m_typed.cend(); ++it) {
        const QString& country = it.key();
        if (it.value() == storedText(country)) continue;
        if (!cdCountry->locate(QStringLiteral("countryId"), country, dataset::LocateCaseInsensitive)) continue;
        try {
            cdCountry->edit();
            cdCountry->fieldByName(countryFieldName).setText(it.value());
            cdCountry->post();
        } catch (const std::exception& e) {
            cdCountry->cancel();
            if (!tell) return false;
            for (int i = 0; i < m_tabs->count(); ++i)
                if (m_tabs->tabText(i) == country) m_tabs->setCurrentIndex(i);
            Services::prompt().error(QString::fromUtf8(e.what()));
            m_edit->setFocus();
            m_edit->selectAll();
            return false;
        }
    }
    m_typed.clear();
    return true;
}

void TdlgEditCountry::closeEvent(QCloseEvent* e)
{
    // The window's close button keeps what was typed, as OK does.
    e->ignore();
    accept();
}

void TdlgEditCountry::reject()
{
    // Escape keeps what was typed too: the dialog has no way out that drops it.
    accept();
}

void TdlgEditCountry::done(int r)
{
    if (m_closing) return;
    if (cdCountry && cdCountry->active()) {
        if (r == QDialog::Accepted) {
            keepTyped();
            if (!writeTyped()) return;
            cdCountry->checkBrowseMode();
            const bool ok = dtmCommon->updateDataset(cdCountry);
            if (!ok) {
                // The reconcile dialog told why; the edit now shows what the person's choice there
                // left (kept or taken from the server), so a second OK sends only that.
                m_shownCountry.clear();
                tabChanged(m_tabs->currentIndex());
                return;
            }
        }
        cdCountry->setFiltered(false);
        cdCountry->setFilterPredicate({});
    }
    m_closing = true;
    QDialog::done(r);
}

} // namespace fennaro::normeditor

#include "moc_DlgEditCountry.cpp"
