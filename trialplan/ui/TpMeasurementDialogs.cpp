/*
 * Runs two modal pick lists: the treatments or replicates a parameter is not measured in, and the
 * analyses of a sample. Each dialog builds its checkable list on its first show from a dataset it
 * reopens and keeps open while it is shown. Save copies the ticks back into the item list, writes
 * them into that dataset and sends it through dtmCommon->updateDataset. A refused send keeps the
 * dialog open with its ticks. done() hands the dataset to tpCloseDialogRows, so unsent changes are
 * given up on cancel.
 */
#include "TpMeasurementDialogs.h"

#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "Services.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpDialogs.h"
#include "TpFrames.h"
#include "TpMeasurementKit.h"
#include "TranslateForm.h"
#include "WindowTitle.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace fennaro {

using dataset::ClientDataSet;
using namespace tpmeasure;

namespace {
// Texts and ticks are parallel lists: ticks must be at least as long as texts, and both callers
// build them from the same items.
void fillList(QListWidget* list, const QStringList& texts, const QList<bool>& ticks)
{
    list->clear();
    for (int i = 0; i < texts.size(); ++i) {
        // Each item is created with the list as its parent, so the list owns it and the clear()
        // above deletes the previous rows.
        auto* it = new QListWidgetItem(texts.at(i), list);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(ticks.at(i) ? Qt::Checked : Qt::Unchecked);
    }
}

// Sends a dialog's rows. A refusal keeps the dialog open: the rows are dropped from the
// dataset (the ticks stay in the list, and the next OK writes them on what is stored then), and
// the user is told why.
bool sendRows(QWidget* dialog, ClientDataSet* ds)
{
    // Stays empty when updateDataset returns false without throwing; the user then sees only the
    // standard message.
    QString why;
    bool ok = false;
    try {
        ok = dtmCommon->updateDataset(ds);
    } catch (const std::exception& e) {
        // A lost connection keeps the rows for the restart; nothing is cancelled.
        if (routeLostConnection()) return false;
        why = QString::fromUtf8(e.what());
    }
    if (!ok) {
        // Drops the written rows from the change log; save() reopens the dataset and writes the
        // kept ticks again on the next OK.
        ds->cancelUpdates();
        ds->close();
        const QString msg = tpText(dialog->objectName(), QStringLiteral("string.notSaved"),
                                   QStringLiteral("Valgene kunne ikke gemmes. Vinduet forbliver åbent med dine valg, "
                                                  "så du kan prøve igen eller annullere."));
        // The server's reason, when there is one, follows the message after a blank line.
        Services::prompt().error(why.isEmpty() ? msg : msg + QStringLiteral("\n\n") + why);
        return false;
    }
    ds->close();
    return true;
}
} // namespace

void tpCloseDialogRows(ClientDataSet* ds)
{
    // At a restart the rows belong to the kept changes, which have them by now.
    if (!ds->active() || (dtmCommon && dtmCommon->RestartingPCVL())) return;
    // An edit or insert still open is cancelled first, so cancelUpdates then discards every logged
    // change.
    if (ds->state() != dataset::DataSetState::Browse) ds->cancel();
    ds->cancelUpdates();
    ds->close();
}

std::function<int(QDialog&)>& tpMeasurementExec()
{
    // A static default that simply execs the dialog; callers get a reference, so a test can assign
    // another function that answers it.
    static std::function<int(QDialog&)> fn = [](QDialog& d) { return d.exec(); };
    return fn;
}

// --- excluded treatments and replicates -----------------------------------------------------

TdlLedfrap::TdlLedfrap(TdtmTrialPlan& dtm, QWidget* parent) : QDialog(parent), m_dtm(dtm)
{
    // The object name is the key tpText and the translation use for this dialog's texts.
    setObjectName(QStringLiteral("dlLedfrap"));
    setWindowTitle(QStringLiteral("Angiv led der ikke skal måles i"));
    auto* l = new QVBoxLayout(this);
    lblMaalparmName = new QLabel(this);
    lblMaalparmName->setObjectName(QStringLiteral("lblMaalparmName"));
    QFont bold = lblMaalparmName->font();
    bold.setBold(true);
    lblMaalparmName->setFont(bold);
    l->addWidget(lblMaalparmName);
    clbListbox = new QListWidget(this);
    clbListbox->setObjectName(QStringLiteral("clbListbox"));
    l->addWidget(clbListbox, 1);
    auto* row = new QHBoxLayout;
    btnAlle = new QPushButton(QStringLiteral("Vælg alle"), this);
    btnAlle->setObjectName(QStringLiteral("btnAlle"));
    row->addWidget(btnAlle);
    row->addStretch(1);
    row->addWidget(tpOkCancel(this));
    l->addLayout(row);
    // Only ticks the rows on screen; nothing is stored until OK.
    connect(btnAlle, &QPushButton::clicked, this, [this] { selectAll(); });
    translateNewWindow(this);
    resize(360, 420);
}

void TdlLedfrap::setWinCaption(const QString& c)
{
    setWindowTitle(c);
    // The whole title, " — Fennaro" and the frame's buttons included, in every language.
    keepWholeTitle(this);
}

void TdlLedfrap::setLsnNavn(const QString& n)
{
    lblMaalparmName->setText(n);
}

void TdlLedfrap::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The list is built on the first show only, so hiding and showing again keeps the person's
    // ticks.
    if (!m_built) runGuarded([this] { buildList(); });
}

void TdlLedfrap::buildList()
{
    // Set before any dataset work, so a build that throws is not retried on the next show.
    m_built = true;
    // fraType and the counts must be set before the dialog is shown; they choose the dataset and
    // the rows offered.
    const bool treatments = fraType == led;
    ClientDataSet* ds = treatments ? m_dtm.cdLedfrap() : m_dtm.cdGentagelsefrap();
    // Closing before opening makes the dialog read the stored rows afresh.
    ds->close();
    // Open while the dialog is: the person's ticks go into this reading's change log, so a row
    // another person changed meanwhile meets the reconcile, and a lost connection keeps them.
    ds->open();
    // Treatments come from the four treatment counts, replicates from antGent alone.
    m_items = treatments ? tpTreatments(antlf1, antlf2, antlf3, antlf4) : tpReplicates(antGent);
    tpMarkStored(m_items, *ds, treatments);
    QStringList texts;
    QList<bool> ticks;
    for (const TpExcludeItem& it : std::as_const(m_items)) {
        texts.append(it.text);
        ticks.append(it.ticked);
    }
    fillList(clbListbox, texts, ticks);
}

void TdlLedfrap::selectAll()
{
    for (int i = 0; i < clbListbox->count(); ++i)
        clbListbox->item(i)->setCheckState(Qt::Checked);
}

void TdlLedfrap::readTicks()
{
    // Bounded by both lengths, so a list and item list of different sizes cannot index past
    // either.
    for (int i = 0; i < clbListbox->count() && i < m_items.size(); ++i)
        m_items[i].ticked = clbListbox->item(i)->checkState() == Qt::Checked;
}

bool TdlLedfrap::save()
{
    // Before the list is built there are no ticks to store, which counts as success so OK still
    // closes.
    if (!m_built) return true;
    readTicks();
    const bool treatments = fraType == led;
    ClientDataSet* ds = treatments ? m_dtm.cdLedfrap() : m_dtm.cdGentagelsefrap();
    if (!ds->active()) ds->open(); // again after a refused save
    tpWriteExcluded(m_items, *ds, treatments);
    return sendRows(this, ds);
}

void TdlLedfrap::accept()
{
    bool ok = false;
    // A save that throws leaves ok false, so the dialog stays open just as on a refusal.
    runGuarded([this, &ok] { ok = save(); });
    if (ok) QDialog::accept();
}

void TdlLedfrap::done(int r)
{
    // Runs on OK too, since QDialog::accept ends in done; after a successful send the dataset is
    // already closed and is left alone.
    tpCloseDialogRows(fraType == led ? m_dtm.cdLedfrap() : m_dtm.cdGentagelsefrap());
    QDialog::done(r);
}

// --- analyses of a sample -----------------------------------------------------------------------

TdlAnalyserp::TdlAnalyserp(TdtmTrialPlan& dtm, QWidget* parent) : QDialog(parent), m_dtm(dtm)
{
    setObjectName(QStringLiteral("dlAnalyserp"));
    setWindowTitle(QStringLiteral("Valg analyser i prøven"));
    auto* l = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    lblMaalparmName = new QLabel(this);
    lblMaalparmName->setObjectName(QStringLiteral("lblMaalparmName"));
    QFont bold = lblMaalparmName->font();
    bold.setBold(true);
    lblMaalparmName->setFont(bold);
    head->addWidget(lblMaalparmName, 1);
    lblFraktion = new QLabel(this);
    lblFraktion->setObjectName(QStringLiteral("lblFraktion"));
    lblFraktion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Shown by buildList only when dtmCommon->showid() is on.
    lblFraktion->hide();
    head->addWidget(lblFraktion);
    l->addLayout(head);
    auto* search = new QHBoxLayout;
    auto* lblSoeg = new QLabel(QStringLiteral("Søg"), this);
    lblSoeg->setObjectName(QStringLiteral("lblSoeg"));
    edtSoeg = new QLineEdit(this);
    edtSoeg->setObjectName(QStringLiteral("edtSoeg"));
    lblSoeg->setBuddy(edtSoeg);
    search->addWidget(lblSoeg);
    search->addWidget(edtSoeg, 1);
    chbVisAlleFraktioner = new QCheckBox(QStringLiteral("Alle fraktioner"), this);
    chbVisAlleFraktioner->setObjectName(QStringLiteral("chbVisAlleFraktioner"));
    search->addWidget(chbVisAlleFraktioner);
    l->addLayout(search);
    clbAnalyserP = new QListWidget(this);
    clbAnalyserP->setObjectName(QStringLiteral("clbAnalyserP"));
    l->addWidget(clbAnalyserP, 1);
    l->addWidget(tpOkCancel(this));
    // Lets the search field pass Up and Down to the list (see eventFilter).
    edtSoeg->installEventFilter(this);
    connect(edtSoeg, &QLineEdit::textChanged, this, [this](const QString& t) {
        // m_filling keeps the two handlers from reacting to each other: the clear below and the
        // list fill emit signals that must not move or clear anything.
        if (m_filling) return;
        // A negative result leaves the current row where it is; the search never changes ticks.
        const int i = tpFindAnalyse(m_items, t);
        if (i >= 0) clbAnalyserP->setCurrentRow(i);
    });
    connect(clbAnalyserP, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (m_filling) return;
        m_filling = true;
        // Ticking or unticking a row empties the search field.
        edtSoeg->clear();
        m_filling = false;
    });
    connect(chbVisAlleFraktioner, &QCheckBox::clicked, this,
            [this](bool on) { runGuarded([this, on] { toggleAllFractions(on); }); });
    translateNewWindow(this);
    resize(460, 480);
}

void TdlAnalyserp::setLsnNavn(const QString& n)
{
    lblMaalparmName->setText(n);
}

void TdlAnalyserp::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_built) runGuarded([this] { buildList(); });
}

void TdlAnalyserp::buildList()
{
    m_built = true;
    ClientDataSet* ds = m_dtm.cdAnalyserP();
    ds->close();
    ds->open(); // open while the dialog is, as the exclusions' dataset
    // The LSNNR values already stored, from which the offered items get their ticks.
    QSet<QString> chosen;
    for (int r = 0; r < ds->recordCount(); ++r)
        chosen.insert(at(ds, r, "LSNNR").toString());
    QString fraction;
    // Offers the analyses for the current parameter's LSNNR, every fraction when the box is
    // checked, and returns the fraction shown in lblFraktion.
    m_items = tpOfferedAnalyses(*m_dtm.cdNorm07(), str(m_dtm.cdMaalparmp(), "LSNNR"), chosen,
                                chbVisAlleFraktioner->isChecked(), &fraction);
    if (dtmCommon && dtmCommon->showid()) {
        lblFraktion->setText(QStringLiteral("Fraktion=") + fraction);
        lblFraktion->show();
    }
    QStringList texts;
    QList<bool> ticks;
    for (const TpAnalyseItem& it : std::as_const(m_items)) {
        texts.append(it.text());
        ticks.append(it.ticked);
    }
    // Filling emits itemChanged for each new row; the flag keeps that from clearing the search
    // text.
    m_filling = true;
    fillList(clbAnalyserP, texts, ticks);
    m_filling = false;
}

void TdlAnalyserp::readTicks()
{
    for (int i = 0; i < clbAnalyserP->count() && i < m_items.size(); ++i)
        m_items[i].ticked = clbAnalyserP->item(i)->checkState() == Qt::Checked;
}

void TdlAnalyserp::setTicked(int index, bool on)
{
    if (QListWidgetItem* it = clbAnalyserP->item(index)) it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool TdlAnalyserp::save()
{
    if (!m_built) return true;
    readTicks();
    ClientDataSet* ds = m_dtm.cdAnalyserP();
    if (!ds->active()) ds->open(); // again after a refused save
    tpWriteAnalyses(m_items, *ds);
    return sendRows(this, ds);
}

void TdlAnalyserp::done(int r)
{
    tpCloseDialogRows(m_dtm.cdAnalyserP());
    QDialog::done(r);
}

void TdlAnalyserp::toggleAllFractions(bool on)
{
    // The ticks under the current offer are stored before the list changes; the click has already
    // toggled the box, so a refusal puts it back.
    if (!save()) {
        chbVisAlleFraktioner->setChecked(!on); // the list still shows what it did
        return;
    }
    chbVisAlleFraktioner->setChecked(on);
    // Rereads the stored rows, so the ticks just saved show in the new offer.
    buildList();
}

void TdlAnalyserp::accept()
{
    bool ok = false;
    runGuarded([this, &ok] { ok = save(); });
    if (ok) QDialog::accept();
}

bool TdlAnalyserp::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtSoeg && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // The row before the list takes the focus (which makes its first row current by itself).
            int row = clbAnalyserP->selectedItems().isEmpty() ? -1 : clbAnalyserP->currentRow();
            clbAnalyserP->setFocus();
            const int n = clbAnalyserP->count();
            if (n > 0) {
                if (key == Qt::Key_Up)
                    row = row < 0 ? row : std::max(0, row - 1);
                else
                    row = row < 0 ? 0 : std::min(n - 1, row + 1);
                if (row >= 0) clbAnalyserP->setCurrentRow(row);
            }
            // Consumed, so the arrow keys never move the cursor in the search field.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace fennaro

#include "moc_TpMeasurementDialogs.cpp"
