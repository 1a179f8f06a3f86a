/*
 * Edits the number and name of the terminals dataset's current row, which is either a row being
 * inserted or an existing one being renamed. On OK it checks that a number is given and unused,
 * posts the row and applies it through the data module. It then refreshes and records the saved
 * id. On any failure the dialog stays open with what was typed.
 */
#include "TfrmEditTerminals.h"

#include "ClientDataSet.h"
#include "Guard.h"
#include "HtLists.h"
#include "RemoteErrors.h"
#include "Services.h"
#include "TdtmMain.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "WindowTitle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fennaro::terminals {

using dataset::ClientDataSet;

namespace {
const QString kEditWindow = QStringLiteral("frmEditTerminals");

QString defaultText(const QString& key)
{
    if (key == u"string.skalAngiveNummer") return QStringLiteral("Du skal angive et nummer på terminalen");
    if (key == u"string.nummerFindes")
        return QStringLiteral("Det terminal nummer du har angivet findes i forvejen. Du kan ikke have to terminaler "
                              "med samme nummer");
    // Any key not listed here falls back to "_".
    return QStringLiteral("_");
}
} // namespace

TfrmEditTerminals::TfrmEditTerminals(TdtmMain& dm, THtLists& lists, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_lists(lists)
{
    setObjectName(kEditWindow);
    setWindowTitle(QStringLiteral("Opret ny terminal"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_lblNr = new QLabel(QStringLiteral("&Nr"), this);
    m_lblNr->setObjectName(QStringLiteral("lblNr"));
    m_edtNr = new QLineEdit(this);
    m_edtNr->setObjectName(QStringLiteral("edtNr"));
    // Accepts only 1 to 99, but an empty field is still allowed while typing, which is why accept
    // checks for a missing number.
    m_edtNr->setValidator(new QIntValidator(1, 99, m_edtNr));
    m_edtNr->setMaximumWidth(80);
    m_lblNr->setBuddy(m_edtNr);
    m_lblNavn = new QLabel(QStringLiteral("N&avn"), this);
    m_lblNavn->setObjectName(QStringLiteral("lblNavn"));
    m_edtNavn = new QLineEdit(this);
    m_edtNavn->setObjectName(QStringLiteral("edtNavn"));
    m_edtNavn->setMaxLength(35);
    m_edtNavn->setMinimumWidth(260);
    m_lblNavn->setBuddy(m_edtNavn);
    form->addRow(m_lblNr, m_edtNr);
    form->addRow(m_lblNavn, m_edtNavn);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("Annuller"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    root->addLayout(buttons);
    // A lost connection goes through the program's one door, as from every other window.
    connect(m_btnOK, &QPushButton::clicked, this, guarded(this, &TfrmEditTerminals::accept));
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (TTranslator::instance().addTranslateMode())
        for (const char* k : {"string.skalAngiveNummer", "string.nummerFindes"})
            addTransLation(kEditWindow, QLatin1String(k), defaultText(QLatin1String(k)));
    translateNewWindow(this);

    // The current row of the terminals: a new one or the one being renamed.
    ClientDataSet* t = m_dm.cdTerminaler();
    // The fields are filled only when the dataset is open and has rows; otherwise both start
    // empty.
    if (t->active() && !t->isEmpty()) {
        const dataset::Field& nrField = t->fieldByName(QStringLiteral("nr"));
        // A null number is shown as empty, so OK refuses to save until one is typed.
        m_edtNr->setText(nrField.isNull() ? QString() : nrField.asString());
        m_edtNavn->setText(t->fieldByName(QStringLiteral("navn")).asString());
    }
}

void TfrmEditTerminals::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // Every caption change, including one from translation, refits the title.
    if (e->type() == QEvent::WindowTitleChange) fitTitle();
}

void TfrmEditTerminals::fitTitle()
{
    // The caption (new or rename, in any language) is read whole in the frame's title bar, with
    // " — Fennaro" and the frame's buttons.
    keepWholeTitle(this);
}

QString TfrmEditTerminals::txt(const char* key) const
{
    return getTranslation(kEditWindow, QLatin1String(key), defaultText(QLatin1String(key)));
}

QString TfrmEditTerminals::nr() const
{
    return m_edtNr->text().trimmed();
}

QString TfrmEditTerminals::navn() const
{
    return m_edtNavn->text().trimmed();
}

void TfrmEditTerminals::accept()
{
    // trimmed() makes a number of only spaces count as missing.
    if (nr().isEmpty()) {
        Services::prompt().warn(txt("string.skalAngiveNummer"), windowTitle());
        m_edtNr->setFocus();
        return;
    }
    ClientDataSet* t = m_dm.cdTerminaler();
    try {
        // A row being inserted has no id yet, so 0 is passed; otherwise the row's own id is passed
        // so the check can leave out the row itself.
        const qint64 own =
            t->state() == dataset::DataSetState::Insert ? 0 : t->fieldByName(QStringLiteral("id")).asLargeInt();
        if (m_lists.terminalExists(nr().toInt(), own)) {
            Services::prompt().warn(txt("string.nummerFindes"), windowTitle());
            m_edtNr->setFocus();
            return;
        }
        // A row that is only browsed is put in edit first; a row already in insert or edit keeps
        // its state.
        if (t->state() != dataset::DataSetState::Insert && t->state() != dataset::DataSetState::Edit) t->edit();
        t->fieldByName(QStringLiteral("nr")).setValue(nr().toInt());
        t->fieldByName(QStringLiteral("navn")).setValue(navn());
        t->post();
        if (!m_dm.updateDataset(t)) {
            // The reconcile handler has shown why; the dialog keeps what was typed for another try.
            t->cancelUpdates();
            if (own > 0 && t->locate(QStringLiteral("id"), own))
                t->edit();
            else
                t->append();
            return;
        }
        // Refresh reloads the rows and locate finds the saved one by its number, so the id read
        // next is the one the server holds, including for a new row.
        t->refresh();
        t->locate(QStringLiteral("nr"), nr().toInt());
        m_savedId = t->fieldByName(QStringLiteral("id")).asLargeInt();
    } catch (const remote::DatabaseError& e) {
        // The server's refusal, in its words: the dialog keeps what was typed.
        Services::prompt().error(e.message(), windowTitle());
        return;
    } catch (const remote::ServerMethodError& e) {
        Services::prompt().error(e.message(), windowTitle());
        return;
    }
    // Reached only after a successful apply, so the dialog closes as accepted only with the row
    // saved.
    QDialog::accept();
}

} // namespace fennaro::terminals

#include "moc_TfrmEditTerminals.cpp"
