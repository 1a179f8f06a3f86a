#include "ReconcileHandler.h"

#include "Services.h"
#include "Translation.h"

#include <QHash>

namespace fennaro {

namespace {
// The texts of the refused row are the reconcile dialog's.
QString text(const QString& key, const QString& danish)
{
    return getTranslation(QStringLiteral("ReconcileErrorForm"), key, danish);
}

QHash<const dataset::ClientDataSet*, RowRule>& rowRules()
{
    static QHash<const dataset::ClientDataSet*, RowRule> rules;
    return rules;
}

ReconcileDialog& dialogHook()
{
    static ReconcileDialog hook;
    return hook;
}
} // namespace

void setReconcileDialog(ReconcileDialog dialog)
{
    dialogHook() = std::move(dialog);
}

void setRowRule(dataset::ClientDataSet* ds, RowRule rule)
{
    if (!ds) return;
    if (!rowRules().contains(ds)) QObject::connect(ds, &QObject::destroyed, [ds] { rowRules().remove(ds); });
    rowRules().insert(ds, std::move(rule));
}

QString rowRuleRefusal(const dataset::ClientDataSet& ds, const RowValueOf& valueOf)
{
    const auto it = rowRules().constFind(&ds);
    return it == rowRules().constEnd() || !*it ? QString() : (*it)(valueOf);
}

bool hasReconcileDialog()
{
    return bool(dialogHook());
}

dataset::ReconcileAction standardReconcile(const dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                           dataset::ReconcileRow* row)
{
    using dataset::ReconcileAction;
    // A row another user changed but did not delete comes back with what is stored now: the dialog
    // shows both sides, so the person's typed values are not dropped under a message of deletion.
    const bool changedNotDeleted = e.code == 1 && !e.current.isEmpty() && dialogHook();
    if (e.code == 1 && !changedNotDeleted) {
        // The sentence in the session's language; the server's own words (in that language too) and
        // the code follow as the register has always shown them.
        const QString told = text(QStringLiteral("string.andenBrugerHarSlettet"),
                                  QStringLiteral("En anden bruger har slettet de data du har forsøgt at ændre. "
                                                 "Derfor går nogle/alle dine ændringer tabt."));
        Services::prompt().error(told + QStringLiteral("\r\rServermessage: ") + e.message +
                                 QStringLiteral(" Errorcode:") + QString::number(e.code));
        return ReconcileAction::Cancel;
    }
    if (dialogHook()) return dialogHook()(ds, e, row);
    // Without windows (a tool, a test of the data layer) the question stands in for the dialog.
    const QString kind =
        e.kind == remote::DeltaKind::Insert   ? text(QStringLiteral("string.indsat"), QStringLiteral("Indsat"))
        : e.kind == remote::DeltaKind::Delete ? text(QStringLiteral("string.slettet"), QStringLiteral("Slettet"))
                                              : text(QStringLiteral("string.aendret"), QStringLiteral("Ændret"));
    const PromptButton b =
        Services::prompt().ask(PromptKind::Error, text(QStringLiteral("caption"), QStringLiteral("Opdateringsfejl")),
                               QStringLiteral("%1: %2\r\r%3")
                                   .arg(kind, e.message,
                                        text(QStringLiteral("string.ignoreOrCancel"),
                                             QStringLiteral("Ignorer: behold ændringen. Annuller: fortryd den."))),
                               {PromptButton::Ignore, PromptButton::Cancel, PromptButton::Abort}, PromptButton::Ignore);
    if (b == PromptButton::Cancel) return ReconcileAction::Cancel;
    if (b == PromptButton::Abort) return ReconcileAction::Abort;
    return ReconcileAction::Skip;
}

} // namespace fennaro
