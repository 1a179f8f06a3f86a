#include "DlgEditLanguage.h"

#include "Guard.h"
#include "KeysToDialog.h"

#include "ClientDataSet.h"
#include "Field.h"
#include "Services.h"
#include "TdtmCommon.h"
#include "TranslateForm.h"
#include "Translation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;
using dataset::DataSetState;

TdlgEditLanguage::TdlgEditLanguage(QWidget* parent)
    : QDialog(parent), m_tabs(new QTabBar(this)), m_edit(new QPlainTextEdit(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)), m_cancel(new QPushButton(QStringLiteral("Annuller"), this))
{
    setObjectName(QStringLiteral("dlgEditLanguage"));
    setWindowTitle(QStringLiteral("Edit language"));
    m_tabs->setObjectName(QStringLiteral("tcLanguages"));
    m_edit->setObjectName(QStringLiteral("EdtComment"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_ok->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);

    connect(m_tabs, &QTabBar::currentChanged, this, guarded(this, &TdlgEditLanguage::onTabChanged));
    connect(m_edit, &QPlainTextEdit::textChanged, this, guarded(this, &TdlgEditLanguage::onTextChanged));
    connect(m_ok, &QPushButton::clicked, this, guarded(this, &TdlgEditLanguage::onOK));
    connect(m_cancel, &QPushButton::clicked, this, guarded(this, &TdlgEditLanguage::reject));
    translateNewWindow(this);
}

void TdlgEditLanguage::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_prepared) {
        m_prepared = true;
        prepare();
    }
}

bool TdlgEditLanguage::locateLanguage(const QString& languageId)
{
    return cdLanguage->locate(QStringLiteral("languageId"), languageId, dataset::LocateCaseInsensitive);
}

void TdlgEditLanguage::prepare()
{
    if (!cdLanguage || !dtmCommon) return;
    m_ownLanguage = editOnlyOwnLanguage ? dtmCommon->countryDefaultLanguageId().trimmed() : QString();
    cdLanguage->close();
    cdLanguage->open();

    m_loading = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    int userTab = 0;
    const QString user = dtmCommon->languageId().trimmed();
    for (cdLanguage->first(); !cdLanguage->eof(); cdLanguage->next()) {
        const QString id = cdLanguage->fieldByName(QStringLiteral("languageId")).asString().trimmed();
        const int i = m_tabs->addTab(id);
        if (id.compare(user, Qt::CaseInsensitive) == 0) userTab = i;
    }
    m_tabs->setCurrentIndex(userTab);
    m_loading = false;
    if (m_tabs->count() > 0) locateLanguage(m_tabs->tabText(userTab));
    loadText();
    m_edit->setFocus();
    // A reader sees every language's text and changes none.
    // Without rows (their record deleted by another person meanwhile) there is nothing to write to:
    // editing would make a row of no record.
    m_readOnly = !cdLanguage->canModify() || cdLanguage->isEmpty();
    m_edit->setReadOnly(m_readOnly);
    applyTabRule(userTab);
    if (!m_readOnly) cdLanguage->edit();

    // The key typed in the grid cell that opened the dialog is its first character.
    const QChar first = dtmCommon->firstLanguageKey();
    dtmCommon->setFirstLanguageKey(QChar());
    if (!first.isNull() && !m_readOnly) m_edit->setPlainText(m_edit->toPlainText() + first);
    m_edit->moveCursor(QTextCursor::End);
    // The keys typed in the field that opened the dialog, from the first until the text has the
    // focus, go on in the text in their order; a reader's text takes none.
    if (TKeysToDialog* keys = TKeysToDialog::opening()) keys->handTo(m_readOnly ? nullptr : m_edit);
}

void TdlgEditLanguage::loadText()
{
    m_loading = true;
    m_edit->setPlainText(cdLanguage->fieldByName(languageFieldName).asString());
    m_accepted = m_edit->toPlainText();
    m_loading = false;
}

void TdlgEditLanguage::onTextChanged()
{
    if (m_loading || !cdLanguage || !cdLanguage->active()) return;
    dataset::Field& f = cdLanguage->fieldByName(languageFieldName);
    const QString text = m_edit->toPlainText();
    // A text longer than the field holds is refused as it is typed, not when the tab changes.
    if (f.dataType() == remote::FieldType::String && f.size() > 0 && text.size() > f.size() &&
        text.size() > m_accepted.size()) {
        const int at = qMax(0, m_edit->textCursor().position() - int(text.size() - m_accepted.size()));
        m_loading = true;
        m_edit->setPlainText(m_accepted);
        QTextCursor c = m_edit->textCursor();
        c.setPosition(qMin(at, int(m_accepted.size())));
        m_edit->setTextCursor(c);
        m_loading = false;
        Services::prompt().error(getTranslation(objectName(), QStringLiteral("string.textTooLong"),
                                                QStringLiteral("\"%1\" kan højst rumme %2 tegn."))
                                     .arg(fieldCaption.isEmpty() ? f.displayLabel() : fieldCaption)
                                     .arg(f.size()));
        return;
    }
    m_accepted = text;
    if (cdLanguage->state() != DataSetState::Edit && cdLanguage->state() != DataSetState::Insert) cdLanguage->edit();
    f.setValue(text);
}

void TdlgEditLanguage::onTabChanged(int index)
{
    if (m_loading || !cdLanguage || !cdLanguage->active() || index < 0) return;
    cdLanguage->checkBrowseMode(); // the text of the tab left stays in the change log
    locateLanguage(m_tabs->tabText(index));
    loadText();
    applyTabRule(index);
}

void TdlgEditLanguage::applyTabRule(int index)
{
    if (!editOnlyOwnLanguage) return;
    const bool own = m_tabs->tabText(index).compare(m_ownLanguage, Qt::CaseInsensitive) == 0;
    m_edit->setReadOnly(!own || m_readOnly);
    QPalette p = m_edit->palette();
    p.setColor(QPalette::Base, palette().color(own ? QPalette::Base : QPalette::Button));
    m_edit->setPalette(p);
}

void TdlgEditLanguage::onOK()
{
    if (cdLanguage && cdLanguage->active()) {
        if (beforeSave) {
            cdLanguage->checkBrowseMode();
            beforeSave(*cdLanguage);
        }
        // Refused rows went through the reconcile handler; the dialog stays open with the changes
        // rather than dropping them, and shows what the row holds now: the person's text where its
        // change waits, the stored text where the person gave it up.
        if (!dtmCommon || !dtmCommon->updateDataset(cdLanguage)) {
            if (cdLanguage->active() && m_tabs->currentIndex() >= 0 &&
                locateLanguage(m_tabs->tabText(m_tabs->currentIndex())))
                loadText();
            return;
        }
        cdLanguage->close();
    }
    accept();
}

void TdlgEditLanguage::reject()
{
    if (cdLanguage && cdLanguage->active()) {
        cdLanguage->cancel();
        cdLanguage->cancelUpdates();
        cdLanguage->close();
    }
    QDialog::reject();
}

} // namespace fennaro

#include "moc_DlgEditLanguage.cpp"
