/*
 * Builds the small modal dialogs of the trial-plan window: entering the number of a new or copied
 * plan, approving a plan with an optional order-accept deadline, warning that a plan is locked,
 * and extending a plan into a plan for the next year. Texts go through the common module's
 * translation when it exists and otherwise keep their Danish defaults, and each dialog is
 * translated once its widgets are built and named. The two dialogs that take a plan number check
 * it in accept(): a blank or existing number gives a warning and leaves the dialog open. A caller
 * therefore reads the number only after the dialog was accepted. The new-plan dialog fills its
 * list of numbers only after it is first shown.
 */
#include "TpDialogs.h"
#include "DateEdit.h"
#include "Guard.h"

#include "Services.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpPlanOps.h"
#include "TranslateForm.h"
#include "WaitWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace fennaro {

namespace {
// Falls back to def when dtmCommon is null, so the dialogs still show their Danish texts without
// the common module.
QString dialogText(const QString& module, const QString& key, const QString& def)
{
    return dtmCommon ? dtmCommon->getTranslation(module, key, def) : def;
}

} // namespace

// Ok is the default button, so Enter accepts. The box's accepted and rejected signals call d's
// accept and reject, so a dialog's own accept() override with its checks is the one that runs.
QDialogButtonBox* tpOkCancel(QDialog* d, bool withCancel)
{
    auto* box =
        new QDialogButtonBox(withCancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok, d);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    if (withCancel) {
        box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
        box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Annuller"));
    }
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

// --- new plan number ----------------------------------------------------------------------------

TdlAddPlanid::TdlAddPlanid(TpPlanOps& ops, QWidget* parent) : QDialog(parent), m_ops(ops)
{
    setObjectName(QStringLiteral("dlAddPlanid"));
    setWindowTitle(QStringLiteral("Opret forsøgsplan"));
    auto* layout = new QVBoxLayout(this);
    // The "copy from" panel stays hidden unless Init turns the dialog into a copy dialog.
    m_copyPanel = new QWidget(this);
    auto* cl = new QFormLayout(m_copyPanel);
    cl->setContentsMargins(0, 0, 0, 0);
    auto* lblCopy = new QLabel(QStringLiteral("Kopier fra:"), m_copyPanel);
    lblCopy->setObjectName(QStringLiteral("lblCopy"));
    lblCopyFrom = new QLabel(m_copyPanel);
    lblCopyFrom->setObjectName(QStringLiteral("lblCopyFrom"));
    lblCopyFrom->setWordWrap(true);
    cl->addRow(lblCopy, lblCopyFrom);
    m_copyPanel->hide();
    layout->addWidget(m_copyPanel);

    auto* form = new QFormLayout;
    auto* lbl = new QLabel(QStringLiteral("Plannr"), this);
    lbl->setObjectName(QStringLiteral("lblPlannr"));
    auto* entry = new QWidget(this);
    auto* el = new QVBoxLayout(entry);
    el->setContentsMargins(0, 0, 0, 0);
    // The line edit and the combo share one place in the form and only one of them is visible;
    // prepareEntry swaps them for a Danish unit.
    edPlannr = new QLineEdit(entry);
    edPlannr->setObjectName(QStringLiteral("edPlannr"));
    edPlannr->setMaxLength(40);
    cbPlannr = new QComboBox(entry);
    cbPlannr->setObjectName(QStringLiteral("cbPlannr"));
    cbPlannr->hide();
    // Lets eventFilter open the combo's list when the combo is entered.
    cbPlannr->installEventFilter(this);
    el->addWidget(edPlannr);
    el->addWidget(cbPlannr);
    lbl->setBuddy(edPlannr);
    form->addRow(lbl, entry);
    layout->addLayout(form);
    layout->addWidget(tpOkCancel(this));
    setMinimumWidth(380);
    // Runs once every widget exists with its object name, so the translation can reach each one.
    translateNewWindow(this);
}

QString TdlAddPlanid::text(const QString& key, const QString& def) const
{
    return dialogText(objectName(), key, def);
}

// Puts the dialog in copy mode by retitling it, retranslating the label and showing the panel with
// the source plan's display text.
void TdlAddPlanid::Init(const QString& copyFromDisplayText)
{
    setWindowTitle(text(QStringLiteral("string.copyCaption"), QStringLiteral("Kopier forsøgsplan")));
    findChild<QLabel*>(QStringLiteral("lblCopy"))
        ->setText(text(QStringLiteral("string.copyFromPlan"), QStringLiteral("Kopier fra:")));
    lblCopyFrom->setText(copyFromDisplayText);
    m_copyPanel->show();
}

void TdlAddPlanid::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // showEvent comes again each time the window is shown, for example after it was minimized; the
    // reports and the entry are prepared only the first time.
    if (m_started) return;
    m_started = true;
    // A nonzero source plan id means a copy, so the deviation reports of that plan are offered
    // before the number is entered.
    if (CopyFromPlanid_Id != 0) showDeviationReports();
    // The short delay lets the window appear before the server is asked for plan numbers.
    QTimer::singleShot(5, this, guarded([this] { prepareEntry(); }));
}

void TdlAddPlanid::prepareEntry()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The scope guard restores the cursor on every exit, including the early return for a unit
    // outside Denmark.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    const QString country = dtmCommon->countryIdFromTvk(dtmTrialPlan->tvknr()).trimmed();
    // Any unit outside Denmark types its number freely in the line edit.
    if (country != QLatin1String("DK")) {
        edPlannr->setFocus();
        return;
    }
    // A Danish unit picks one of the numbers the server offers.
    cbPlannr->clear();
    cbPlannr->addItems(m_ops.plannumre(hostaar, fagomraade, dtmTrialPlan->tvknr()));
    // Selects the first offered number, or nothing when the server offered none.
    cbPlannr->setCurrentIndex(cbPlannr->count() > 0 ? 0 : -1);
    edPlannr->hide();
    cbPlannr->show();
    // The flag is consumed by the combo's next FocusIn, so this first entry opens the list
    // whatever the focus reason.
    m_dropDownPending = true;
    cbPlannr->setFocus();
}

bool TdlAddPlanid::eventFilter(QObject* o, QEvent* e)
{
    if (o == cbPlannr && e->type() == QEvent::FocusIn) {
        // Entered: when the entry is made ready (the window may be activated only then), by Tab or a
        // shortcut; not when its own list closes or the window comes back. A mouse press opens the
        // list itself.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        const bool entered = why == Qt::TabFocusReason || why == Qt::BacktabFocusReason ||
                             why == Qt::ShortcutFocusReason || why == Qt::OtherFocusReason;
        // std::exchange clears the pending flag in every case. The popup waits for the next
        // event-loop turn so that focus handling finishes first, and it checks focus, visibility
        // and count again because they may have changed by then.
        if (std::exchange(m_dropDownPending, false) || entered)
            QTimer::singleShot(0, cbPlannr, [cb = cbPlannr] {
                if (cb->hasFocus() && cb->isVisible() && cb->count() > 0) cb->showPopup();
            });
    }
    // The event is passed on and never consumed here.
    return QDialog::eventFilter(o, e);
}

void TdlAddPlanid::showDeviationReports()
{
    // The callback supplies each label text, from the translation when there is one, otherwise
    // from the defaults table, and otherwise the key itself.
    const QString all = m_ops.deviationReports(CopyFromPlanid_Id, [this](const QString& key) {
        static const QHash<QString, QString> defaults{
            {QStringLiteral("string.SketLabelText"), QStringLiteral("Hvad skete der")},
            {QStringLiteral("string.AarsagLabelText"), QStringLiteral("Årsag")},
            {QStringLiteral("string.LoesningLabelText"), QStringLiteral("Løsning")},
            {QStringLiteral("string.InitialerLabelText"), QStringLiteral("Initialer")},
            {QStringLiteral("string.InfoDialogTitle"),
             QStringLiteral("Afvigerrapporter fra forsøg efter den plan, der kopieres:")}};
        return text(key, defaults.value(key, key));
    });
    // An empty text means the source plan has no reports, so neither message is shown.
    if (all.isEmpty()) return;
    Services::prompt().inform(all, windowTitle());
    if (Services::prompt().confirm(text(QStringLiteral("string.askCopyToClipboard"),
                                        QStringLiteral("Vil du kopiere teksten til udklipsholderen?")),
                                   windowTitle()))
        QGuiApplication::clipboard()->setText(all);
}

void TdlAddPlanid::accept()
{
    QLineEdit* shown = edPlannr;
    QString nr = edPlannr->text().trimmed();
    // The combo's text is used whenever the combo is the entry, also while the dialog is not
    // visible and isVisible is therefore false for both widgets.
    if (cbPlannr->isVisible() || edPlannr->isHidden()) nr = cbPlannr->currentText().trimmed();
    // After a warning, focus goes back to whichever entry widget is in use.
    QWidget* focus = edPlannr->isHidden() ? static_cast<QWidget*>(cbPlannr) : shown;
    if (nr.isEmpty()) {
        Services::prompt().warn(
            text(QStringLiteral("string.msgPlannrBlank"), QStringLiteral("Et plannummer kan ikke være blank")),
            windowTitle());
        focus->setFocus();
        return;
    }
    // A number already in use is refused and the dialog stays open.
    if (m_ops.plannrExists(nr)) {
        Services::prompt().warn(text(QStringLiteral("string.msgPlannrExists"),
                                     QStringLiteral("Det indtastede plannummer eksisterer i forvejen. Angiv venligst "
                                                    "et andet")),
                                windowTitle());
        focus->setFocus();
        return;
    }
    // m_plannr is set only when both checks pass, right before the dialog closes as accepted.
    m_plannr = nr;
    QDialog::accept();
}

// --- approval ---------------------------------------------------------------------------------------

TdlgAcceptPlan::TdlgAcceptPlan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgAcceptPlan"));
    setWindowTitle(QStringLiteral("Godkend forsøgsplan?"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* lbl = new QLabel(QStringLiteral("Dead line for bestillingsaccept"), this);
    lbl->setObjectName(QStringLiteral("lblAcceptDate"));
    dtpAcceptDate = new TDateEdit(this);
    dtpAcceptDate->setObjectName(QStringLiteral("dtpAcceptDate"));
    lbl->setBuddy(dtpAcceptDate);
    form->addRow(lbl, dtpAcceptDate);
    chkNoDate = new QCheckBox(QStringLiteral("Ingen deadline"), this);
    chkNoDate->setObjectName(QStringLiteral("chkNoDate"));
    // Checking "Ingen deadline" disables the date editor, and unchecking it enables the editor
    // again.
    connect(chkNoDate, &QCheckBox::toggled, dtpAcceptDate, &QWidget::setDisabled);
    form->addRow(QString(), chkNoDate);
    layout->addLayout(form);
    layout->addWidget(tpOkCancel(this));
    translateNewWindow(this);
}

void TdlgAcceptPlan::setAcceptDate(const QDate& d)
{
    // An invalid date means no deadline and checks the box; the editor then keeps the date it
    // already had.
    chkNoDate->setChecked(!d.isValid());
    if (d.isValid()) dtpAcceptDate->setDate(d);
}

QDate TdlgAcceptPlan::acceptDate() const
{
    // Returns an invalid QDate for no deadline, the same form setAcceptDate takes.
    return chkNoDate->isChecked() ? QDate() : dtpAcceptDate->date();
}

// --- locked-plan warning -----------------------------------------------------------------------

TdlgAdvarPlanlaast::TdlgAdvarPlanlaast(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgAdvarPlanlaast"));
    setWindowTitle(QStringLiteral("Advarsel"));
    auto* layout = new QVBoxLayout(this);
    memMsg = new QPlainTextEdit(this);
    memMsg->setObjectName(QStringLiteral("memMsg"));
    memMsg->setReadOnly(true);
    memMsg->setMinimumSize(460, 120);
    layout->addWidget(memMsg);
    chbShowAgain = new QCheckBox(QStringLiteral("Vis ikke denne meddelse igen"), this);
    chbShowAgain->setObjectName(QStringLiteral("chbShowAgain"));
    layout->addWidget(chbShowAgain);
    // Only an Ok button: the warning is acknowledged, not declined.
    layout->addWidget(tpOkCancel(this, false));
    translateNewWindow(this);
}

void TdlgAdvarPlanlaast::setMsg(const QString& m)
{
    memMsg->setPlainText(m);
}

void TdlgAdvarPlanlaast::setMsgShowAgain(const QString& m)
{
    chbShowAgain->setText(m);
}

void TdlgAdvarPlanlaast::accept()
{
    // The checkbox asks not to show the message again, so its value is inverted. showAgain is set
    // only on Ok; closing by any other way leaves it as it was.
    showAgain = !chbShowAgain->isChecked();
    QDialog::accept();
}

// --- extension --------------------------------------------------------------------------------------

TdlgForlaengPlan::TdlgForlaengPlan(TpPlanOps& ops, int planId, QWidget* parent) : QDialog(parent), m_ops(ops)
{
    setObjectName(QStringLiteral("dlgForlaengPlan"));
    setWindowTitle(QStringLiteral("Forlæng forsøgsplan"));
    auto* layout = new QVBoxLayout(this);
    auto* memDescription = new QPlainTextEdit(this);
    memDescription->setObjectName(QStringLiteral("memDescription"));
    memDescription->setReadOnly(true);
    memDescription->setPlainText(QStringLiteral(
        "Vil du forlænge forsøgsplanen som en flerårig plan gældende også for næste år?\n"
        "Når forsøgsplanen forlænges kopieres forsøgsled og måleparametre til forsøgsplanen næste år.\n"
        "Du vil ikke længere kunne slette eller tilføje forsøgsled - hverken på den plan du forlænger fra eller i "
        "den plan du forlænger til."));
    memDescription->setMinimumSize(460, 110);
    memDescription->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(memDescription);
    auto* form = new QFormLayout;
    auto* lbl = new QLabel(QStringLiteral("Nyt plannr:"), this);
    lbl->setObjectName(QStringLiteral("lblNytPlannr"));
    edNytPlannr = new QLineEdit(this);
    edNytPlannr->setObjectName(QStringLiteral("edNytPlannr"));
    edNytPlannr->setMaxLength(40);
    lbl->setBuddy(edNytPlannr);
    form->addRow(lbl, edNytPlannr);
    layout->addLayout(form);
    layout->addWidget(tpOkCancel(this));
    // The proposed number comes from TpPlanOps for the plan that is extended.
    edNytPlannr->setText(m_ops.ForlaengetPlanNrFromPivotPlanId(planId));
    translateNewWindow(this);
    // A Danish user keeps the proposed number.
    if (dtmCommon && dtmCommon->countryId().trimmed() == QLatin1String("DK")) {
        edNytPlannr->setReadOnly(true);
        edNytPlannr->setBackgroundRole(QPalette::Button);
    }
}

bool TdlgForlaengPlan::numberFixed() const
{
    // Reads the read-only state set in the constructor, so it is true only for a Danish user.
    return edNytPlannr->isReadOnly();
}

QString TdlgForlaengPlan::proposedPlannr() const
{
    return edNytPlannr->text().trimmed();
}

void TdlgForlaengPlan::accept()
{
    // Same blank and duplicate checks as the new-plan dialog, without moving the focus; newPlannr
    // is set only when both pass.
    const QString nr = edNytPlannr->text().trimmed();
    if (nr.isEmpty()) {
        Services::prompt().warn(dialogText(objectName(), QStringLiteral("string.msgPlannrBlank"),
                                           QStringLiteral("Et plannummer kan ikke være blank")),
                                windowTitle());
        return;
    }
    if (m_ops.plannrExists(nr)) {
        Services::prompt().warn(
            dialogText(objectName(), QStringLiteral("string.msgPlannrExists"),
                       QStringLiteral("Det indtastede plannummer eksisterer i forvejen. Angiv venligst "
                                      "et andet")),
            windowTitle());
        return;
    }
    newPlannr = nr;
    QDialog::accept();
}

} // namespace fennaro

#include "moc_TpDialogs.cpp"
