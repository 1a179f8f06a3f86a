/*
 * A confirmation dialog for creating a norm item: a read-only memo shows the warning, and an
 * optional lookup combo offers the rows of a group table. The caller sets the table name before
 * the group table, because setGroupTable reads the variety mode that setNormTableName derives and
 * uses it to pick the display and key fields. On OK, accept refuses an empty group, stores the
 * chosen key in m_groupNo and moves the group table to that row before closing.
 */
#include "DlgAddNorm.h"

#include "ClientDataSet.h"
#include "LookupCombo.h"
#include "Services.h"
#include "TdtmCommon.h"
#include "TranslateForm.h"
#include "Translation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fennaro::normeditor {

TdlgAddNorm::TdlgAddNorm(QWidget* parent)
    : QDialog(parent), m_memo(new QPlainTextEdit(this)), m_lblGroup(new QLabel(QStringLiteral("Vælg gruppe"), this)),
      m_cbGroup(new TwwDBLookupCombo(this)), m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("dlgAddNorm"));
    setWindowTitle(QStringLiteral("Opret normemne"));
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_lblGroup->setObjectName(QStringLiteral("lblGroup"));
    m_cbGroup->setObjectName(QStringLiteral("cbGroup"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_memo->setReadOnly(true);
    m_memo->setPlainText(
        QStringLiteral("Du opretter ny norm ved at trykke på OK.\nVær opmærksom på, at du efterfølgende "
                       "ikke kan slette \nen norm."));
    // Four text lines plus 12 pixels, which is enough for the three-line warning without a scroll
    // bar.
    m_memo->setFixedHeight(m_memo->fontMetrics().lineSpacing() * 4 + 12);
    m_lblGroup->setBuddy(m_cbGroup);
    m_ok->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_memo);
    auto* group = new QHBoxLayout;
    group->addWidget(m_lblGroup);
    group->addWidget(m_cbGroup, 1);
    layout->addLayout(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TdlgAddNorm::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The text is registered only in add-translate mode; outside it, getTranslation in accept
    // falls back to the same Danish default.
    if (TTranslator::instance().addTranslateMode())
        addTransLation(objectName(), QStringLiteral("string.groupRequired"), QStringLiteral("Du skal vælge en gruppe"));
    translateNewWindow(this);
    // The caption is taken after translation, so setNormTableName appends to the translated title
    // and repeated calls do not stack suffixes, e.g. "Opret normemne" and "NORM02" give "Opret
    // normemne-NORM02".
    m_baseCaption = windowTitle();
    resize(420, sizeHint().height());
}

void TdlgAddNorm::setNormTableName(const QString& name)
{
    m_tableName = name;
    setWindowTitle(m_baseCaption + QStringLiteral("-") + name);
    // The match ignores case ("norm02" also switches); this must run before setGroupTable, which
    // reads the mode.
    m_varietyMode = name.toUpper() == u"NORM02";
}

void TdlgAddNorm::setGroupTable(dataset::ClientDataSet* table)
{
    m_groupTable = table;
    m_lblGroup->setVisible(table != nullptr);
    m_cbGroup->setVisible(table != nullptr);
    if (!table) return;
    const QString display = m_varietyMode ? QStringLiteral("crop_name") : QStringLiteral("group_name");
    m_cbGroup->setLookupTable(table);
    m_cbGroup->setLookupField(m_varietyMode ? QStringLiteral("progrbet") : QStringLiteral("grp"));
    // Spec of the shown column: the display field, a tab, then a width of 40.
    m_cbGroup->setSelected({display + QStringLiteral("\t40")});
    // The index is -1 when the table is closed or empty, which leaves the combo blank; accept then
    // refuses OK until a group is picked.
    const int i =
        table->active() && !table->isEmpty() ? m_cbGroup->findText(table->fieldByName(display).asString()) : -1;
    m_cbGroup->setCurrentIndex(i);
}

void TdlgAddNorm::accept()
{
    // isVisibleTo reflects the hiding done by setGroupTable, so without a group table no group is
    // required.
    if (m_cbGroup->isVisibleTo(this) && m_cbGroup->currentText().trimmed().isEmpty()) {
        Services::prompt().warn(getTranslation(objectName(), QStringLiteral("string.groupRequired"),
                                               QStringLiteral("Du skal vælge en gruppe")));
        return;
    }
    if (m_groupTable && m_cbGroup->isVisibleTo(this)) {
        // The stored group is the combo's key value (grp or progrbet), not its displayed name.
        const QVariant key = m_cbGroup->currentKey();
        m_groupNo = key.toString();
        // The group table follows the choice.
        m_groupTable->locate(m_varietyMode ? QStringLiteral("progrbet") : QStringLiteral("grp"), key);
    }
    QDialog::accept();
}

} // namespace fennaro::normeditor

#include "moc_DlgAddNorm.cpp"
