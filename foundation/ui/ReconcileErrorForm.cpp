#include "ReconcileErrorForm.h"

#include "Field.h"
#include "Translation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace fennaro {

using dataset::DeltaKind;
using dataset::ReconcileAction;

std::function<void(TReconcileErrorForm&)> TReconcileErrorForm::beforeShow;

namespace {
const QString kModule = QStringLiteral("dlgReconcileError");

QString shown(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? QStringLiteral("<null>") : v.toString();
}
} // namespace

QString TReconcileErrorForm::txt(const char* key, const char* def) const
{
    return getTranslation(kModule, QLatin1String(key), QString::fromUtf8(def));
}

TReconcileErrorForm::TReconcileErrorForm(const dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                         const dataset::ReconcileRow& row, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(kModule);
    setWindowTitle(txt("caption", "Opdateringsfejl") + QStringLiteral(" - ") + ds.objectName());
    setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    auto* grid = new QGridLayout(this);

    auto* lblKind = new QLabel(txt("lblKind.caption", "Ændringstype:"), this);
    lblKind->setObjectName(QStringLiteral("lblKind"));
    const QString kind = e.kind == DeltaKind::Insert   ? txt("string.indsat", "Indsat")
                         : e.kind == DeltaKind::Delete ? txt("string.slettet", "Slettet")
                                                       : txt("string.aendret", "Ændret");
    auto* kindText = new QLabel(kind, this);
    kindText->setObjectName(QStringLiteral("lblKindText"));
    grid->addWidget(lblKind, 0, 0);
    grid->addWidget(kindText, 0, 1);

    auto* lblMessage = new QLabel(txt("lblMessage.caption", "Fejlmeddelelse:"), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    auto* message = new QPlainTextEdit(this);
    message->setObjectName(QStringLiteral("memMessage"));
    message->setReadOnly(true);
    QString text = e.message;
    // Another user's change or deletion: the usual explanation first.
    if (e.code == 1)
        text = txt("string.andenBruger", "En anden bruger har ændret eller slettet de data du har forsøgt at ændre.") +
               QStringLiteral("\n\n") + text;
    message->setPlainText(text);
    message->setMaximumHeight(message->fontMetrics().height() * 5);
    lblMessage->setBuddy(message);
    grid->addWidget(lblMessage, 1, 0, Qt::AlignTop);
    grid->addWidget(message, 1, 1);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grdFields"));
    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels({txt("string.felt", "Felt"), txt("string.aendretVaerdi", "Ændret værdi"),
                                       txt("string.oprindeligVaerdi", "Oprindelig værdi")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The changed fields first, in bold: they are what the person decides about.
    int changedRows = 0;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const dataset::Field& f = ds.field(i);
        if (f.fieldKind() != dataset::FieldKind::Data || !f.visible()) continue;
        const QVariant now = row.value(f.fieldName());
        const QVariant before = row.oldValue(f.fieldName());
        const bool changed = e.kind != DeltaKind::Modify || now != before;
        const int r = changed ? changedRows++ : m_grid->rowCount();
        m_grid->insertRow(r);
        auto* name = new QTableWidgetItem(f.fieldName());
        QFont bold = name->font();
        bold.setBold(changed);
        name->setFont(bold);
        m_grid->setItem(r, 0, name);
        m_grid->setItem(r, 1, new QTableWidgetItem(shown(now)));
        m_grid->setItem(r, 2, new QTableWidgetItem(e.kind == DeltaKind::Insert ? QString() : shown(before)));
    }
    m_grid->resizeColumnsToContents();
    grid->addWidget(m_grid, 2, 0, 1, 2);
    grid->setRowStretch(2, 1);

    auto* buttons = new QDialogButtonBox(this);
    const auto button = [&](const char* name, const QString& caption, ReconcileAction a,
                            QDialogButtonBox::ButtonRole role) {
        QPushButton* b = buttons->addButton(caption, role);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, a] {
            m_action = a;
            accept();
        });
        return b;
    };
    QPushButton* keep = button("btnSkip", txt("btnSkip.caption", "&Behold ændringen"), ReconcileAction::Skip,
                               QDialogButtonBox::AcceptRole);
    button("btnCancel", txt("btnCancel.caption", "&Fortryd ændringen"), ReconcileAction::Cancel,
           QDialogButtonBox::DestructiveRole);
    button("btnAbort", txt("btnAbort.caption", "&Afbryd"), ReconcileAction::Abort, QDialogButtonBox::RejectRole);
    keep->setDefault(true);
    grid->addWidget(buttons, 3, 0, 1, 2);
    resize(560, 380);
}

ReconcileAction TReconcileErrorForm::ask(dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                         dataset::ReconcileRow& row)
{
    TReconcileErrorForm form(ds, e, row, QApplication::activeWindow());
    if (beforeShow) beforeShow(form);
    // Shown unless already answered; closed without an answer, the change is kept.
    if (form.result() != QDialog::Accepted) form.exec();
    return form.action();
}

} // namespace fennaro
