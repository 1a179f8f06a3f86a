/*
 * Builds the register's two modal dialogs and the hook that runs them. runDialog goes through one
 * static runner that setDialogRunner replaces, so every dialog started through it can be answered
 * without exec(). The unit picker fills its combo from two parallel lists, unit numbers and
 * display texts, and keeps OK and Cancel enabled only while closing is allowed; its accept and
 * reject overrides refuse to close on the same terms. The series form lists harvest years and
 * subject areas once, rebuilds the series combo whenever either of them changes, and keeps one
 * plan number per series row in step with that combo.
 */
#include "RegisterDialogs.h"

#include "Services.h"
#include "TdtmCommon.h"
#include "TranslateForm.h"
#include "TrialList.h"
#include "WindowTitle.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fennaro {

namespace {
// A function-local static, so the runner exists on first use whatever the order of static
// initialisation; runDialog and setDialogRunner share this one object.
std::function<int(QDialog*)>& runner()
{
    static std::function<int(QDialog*)> r;
    return r;
}
} // namespace

int runDialog(QDialog* d)
{
    // An empty std::function tests false, so with no runner set, or after setDialogRunner was
    // given an empty one, the dialog runs through its own exec().
    return runner() ? runner()(d) : d->exec();
}

void setDialogRunner(std::function<int(QDialog*)> r)
{
    runner() = std::move(r);
}

// --- select unit --------------------------------------------------------------------

TdlgSelectTvk::TdlgSelectTvk(QWidget* owner, int aCurrentTvk_Nr, const QList<TTrialUnit>& units) : QDialog(owner)
{
    setObjectName(QStringLiteral("dlgSelectTvk"));
    setWindowTitle(QStringLiteral("Flyt til en anden trivelsksenhed"));
    auto* l = new QVBoxLayout(this);
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("meVejledning"));
    memo->setReadOnly(true);
    memo->setPlainText(QStringLiteral("Når du flytter enkeltforsøg til en anden \ntrivelsksenhed skal du være "
                                      "opmærksom på ...."));
    memo->setMaximumHeight(70);
    l->addWidget(memo);
    auto* lbl = new QLabel(QStringLiteral("Vælg trivelsksenhed"), this);
    lbl->setObjectName(QStringLiteral("lblGroup"));
    l->addWidget(lbl);
    cbTrivelsksEnheder = new QComboBox(this);
    cbTrivelsksEnheder->setObjectName(QStringLiteral("cbTrivelsksEnheder"));
    cbTrivelsksEnheder->setMinimumWidth(320);
    lbl->setBuddy(cbTrivelsksEnheder);
    l->addWidget(cbTrivelsksEnheder);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(buttons);
    // Both lists are appended in the same order, so a combo index is the index of the same unit in
    // m_numbers; SelectedTvk_Nr relies on that.
    for (const TTrialUnit& u : units) {
        m_numbers.append(u.number);
        m_texts.append(QStringLiteral("%1 - %2").arg(u.number).arg(u.name));
    }
    translateNewWindow(this);
    // Its whole title, " — Fennaro" and the frame's buttons included, in every language.
    keepWholeTitle(this);
    // The change signal is connected only after this first fill, so the fill reaches updateOk
    // through the explicit call inside PopulateAndSetSelectedIndex.
    PopulateAndSetSelectedIndex(aCurrentTvk_Nr);
    connect(cbTrivelsksEnheder, &QComboBox::currentIndexChanged, this, [this] { updateOk(); });
}

void TdlgSelectTvk::PopulateAndSetSelectedIndex(int aCurrentTvk_Nr)
{
    cbTrivelsksEnheder->clear();
    cbTrivelsksEnheder->addItems(m_texts);
    // indexOf gives -1 for a unit not in the list, and index -1 leaves the combo with no
    // selection. Example: units 4, 7, 9 with current 7 select row 1; current 5 selects nothing, so
    // OK is disabled and Cancel too, since the list is not empty.
    cbTrivelsksEnheder->setCurrentIndex(int(m_numbers.indexOf(aCurrentTvk_Nr)));
    updateOk();
}

bool TdlgSelectTvk::AnySelected() const
{
    return cbTrivelsksEnheder->currentIndex() >= 0;
}

int TdlgSelectTvk::SelectedTvk_Nr() const
{
    const int i = cbTrivelsksEnheder->currentIndex();
    // Guards both -1, no selection, and an index past the list, which at() may not be given.
    if (i < 0 || i >= m_numbers.size()) throw EAssertionFailed("SelectedTvk_Nr without a selection");
    return m_numbers.at(i);
}

bool TdlgSelectTvk::mayClose() const
{
    // With no unit to choose from, there is nothing to wait for.
    return AnySelected() || m_numbers.isEmpty();
}

void TdlgSelectTvk::updateOk()
{
    buttons->button(QDialogButtonBox::Ok)->setEnabled(AnySelected());
    buttons->button(QDialogButtonBox::Cancel)->setEnabled(mayClose());
}

void TdlgSelectTvk::accept()
{
    // Returning without calling the base keeps the dialog open and exec() running.
    if (!AnySelected()) return;
    QDialog::accept();
}

void TdlgSelectTvk::reject()
{
    // Neither button (nor Esc or the title bar) closes it until a unit is chosen.
    if (!mayClose()) return;
    QDialog::reject();
}

// --- series mode --------------------------------------------------------------------

TAvanceretSoegningForm::TAvanceretSoegningForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AvanceretSoegningForm"));
    setWindowTitle(QStringLiteral("Serie tilstand"));
    auto* form = new QFormLayout;
    cbFagomraade = new QComboBox(this);
    cbFagomraade->setObjectName(QStringLiteral("cbFagomraade"));
    cbHoestaar = new QComboBox(this);
    cbHoestaar->setObjectName(QStringLiteral("cbHoestaar"));
    cbSerie = new QComboBox(this);
    cbSerie->setObjectName(QStringLiteral("cbSerie"));
    cbSerie->setMinimumWidth(360);
    auto label = [this](const char* name, const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label("lblFagomraade", "&Fagområde:", cbFagomraade), cbFagomraade);
    form->addRow(label("lblHoestaar", "&Høstår:", cbHoestaar), cbHoestaar);
    form->addRow(label("lblSerie", "&Serie:", cbSerie), cbSerie);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(buttons);
    translateNewWindow(this, QString(), false);

    // With Y as the clock's current year, the list runs from 1992 through Y+1 and Y is chosen;
    // findText returns -1, leaving no year chosen, if Y lies outside that range.
    const int thisYear = Services::clock().now().date().year();
    for (int y = 1992; y <= thisYear + 1; ++y)
        cbHoestaar->addItem(QString::number(y));
    cbHoestaar->setCurrentIndex(cbHoestaar->findText(QString::number(thisYear)));
    // Each subject area keeps its id as item data; selectedArea reads it back with toInt.
    for (const TChoice& c : TTrialList::subjectAreas(*dtmCommon))
        cbFagomraade->addItem(c.text, c.id);
    if (cbFagomraade->count() > 0) cbFagomraade->setCurrentIndex(0);
    // Connected after the defaults are set, so setting them does not already query the series;
    // Execute builds the first series list instead.
    connect(cbFagomraade, &QComboBox::currentIndexChanged, this, [this] { InvokeInitSerieList(); });
    connect(cbHoestaar, &QComboBox::currentIndexChanged, this, [this] { InvokeInitSerieList(); });
}

QString TAvanceretSoegningForm::msg(const QString& key, const QString& def) const
{
    // Without the common data module the Danish default is used as it stands.
    return dtmCommon ? dtmCommon->getTranslation(objectName(), key, def) : def;
}

bool TAvanceretSoegningForm::Execute()
{
    // Rebuilt at every run, so a reused form shows the series as they are for the year and area
    // chosen now.
    InvokeInitSerieList();
    return runDialog(this) == QDialog::Accepted;
}

void TAvanceretSoegningForm::InvokeInitSerieList()
{
    cbSerie->clear();
    // With no subject area chosen the series combo stays empty.
    if (cbFagomraade->currentIndex() >= 0) InitSerieList(cbHoestaar->currentText(), selectedArea());
    // Makes sure a filled list never ends with no series chosen.
    if (cbSerie->count() > 0 && cbSerie->currentIndex() < 0) cbSerie->setCurrentIndex(0);
}

void TAvanceretSoegningForm::InitSerieList(const QString& HoestAar, int FagomraadeID)
{
    // Both are cleared and filled together, keeping PlanIDTilNummerList index-aligned with
    // cbSerie's rows.
    cbSerie->clear();
    PlanIDTilNummerList.clear();
    for (const TChoice& c : TTrialList::series(*dtmCommon, HoestAar, FagomraadeID)) {
        cbSerie->addItem(c.text, c.id);
        PlanIDTilNummerList.append(c.planNr);
    }
}

int TAvanceretSoegningForm::selectedArea() const
{
    return cbFagomraade->currentData().toInt();
}
QString TAvanceretSoegningForm::selectedYear() const
{
    return cbHoestaar->currentText().trimmed();
}
QString TAvanceretSoegningForm::selectedPlanNr() const
{
    const int i = cbSerie->currentIndex();
    // An index past the list would mean cbSerie and PlanIDTilNummerList have gone out of step.
    if (i < 0 || i >= PlanIDTilNummerList.size()) throw EAssertionFailed("The chosen series has no plan number");
    return PlanIDTilNummerList.at(i);
}

void TAvanceretSoegningForm::accept()
{
    // The checks run in field order and stop at the first empty field, warning and moving focus
    // there; the dialog stays open. Messages are looked up under this form's object name.
    if (cbFagomraade->currentText().trimmed().isEmpty()) {
        Services::prompt().warn(
            msg(QStringLiteral("string.FagomraadeForventet"), QStringLiteral("Vælg et fagområde.")));
        cbFagomraade->setFocus();
        return;
    }
    if (cbHoestaar->currentText().trimmed().isEmpty()) {
        Services::prompt().warn(msg(QStringLiteral("string.HoestaarForventet"), QStringLiteral("Vælg et høstår.")));
        cbHoestaar->setFocus();
        return;
    }
    if (cbSerie->currentText().trimmed().isEmpty()) {
        Services::prompt().warn(msg(QStringLiteral("string.SerieForventet"), QStringLiteral("Vælg en serie.")));
        cbSerie->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace fennaro

#include "moc_RegisterDialogs.cpp"
