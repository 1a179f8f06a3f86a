/*
 * Finds a product's name in one of the plan's two norm copies, chosen by the code's prefix, and
 * keeps a replaceable hook that opens the register's product picker for a treatment page. The hook
 * reuses the one picker kept in the shared picker slot while the same opener, norm type and owner
 * ask again; otherwise it deletes that picker and makes a new one.
 */
#include "TpProductPicker.h"

#include "ClientDataSet.h"
#include "TdtmTrialPlan.h"
#include "TpFrames.h"
#include "TreatmentPicker.h"

#include <QDialog>
#include <QPointer>

namespace fennaro {

using dataset::ClientDataSet;

QString tpProductName(TdtmTrialPlan& dtm, const QString& lsnnr)
{
    if (lsnnr.isEmpty()) return {};
    // A code starting with "02" is looked up by its lsnbet in the norm 02 copy, and any other code
    // by its lsnnavn in the 03-06 copy. A missing or closed copy, or no matching row, answers the
    // code itself.
    ClientDataSet* lu = lsnnr.startsWith(u"02") ? dtm.cdNorm02() : dtm.cdNorm03_06_lu();
    if (!lu || !lu->active()) return lsnnr;
    const char* field = lsnnr.startsWith(u"02") ? "lsnbet" : "lsnnavn";
    const QVariant v = lu->lookup(QStringLiteral("lsnnr"), lsnnr, QLatin1String(field));
    return v.isNull() ? lsnnr : v.toString();
}

std::function<QString(const TpPickerRequest&)>& tpProductPicker()
{
    // The register's product picker, kept in the window: open beside the page while products are
    // added (each add calls the page back), modal while one product is changed.
    static std::function<QString(const TpPickerRequest&)> hook = [](const TpPickerRequest& r) {
        QPointer<QDialog>& slot = tpPickerSlot(TpPicker::Norm03_06);
        QObject* opener = dynamic_cast<QObject*>(r.opener);
        auto* p = qobject_cast<TfrmNorm03_06*>(slot.data());
        // A picker made for another opener, norm type or owner window is not reused.
        if (p && (p->openedBy != opener || p->normType() != r.normType || p->parent() != r.owner)) {
            delete p; // another page's
            p = nullptr;
        }
        if (!p) {
            p = new TfrmNorm03_06(r.owner);
            p->setDtm(const_cast<IPickerNorms*>(r.norms));
            p->setNormType(r.normType);
            if (!r.sortsgruppe.isEmpty()) p->setSortsgruppe(r.sortsgruppe);
            p->openedBy = opener;
            slot = p;
        } else if (r.editMode) {
            p->hide();
        }
        if (!r.caption.isEmpty()) p->setWindowTitle(r.caption);
        p->editmp = r.editMode;
        p->selectedlsnnr = r.lsnnr;
        // The picker stays on top only while it is modeless. The flag is changed only when it
        // differs, because changing window flags hides a shown window.
        if (p->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == r.editMode)
            p->setWindowFlag(Qt::WindowStaysOnTopHint, !r.editMode);
        if (r.editMode) {
            // If the picker is deleted while exec runs, the guard reads null and the answer is
            // empty.
            const QPointer<TfrmNorm03_06> guard(p);
            const int result = p->exec();
            return result == QDialog::Accepted && guard ? guard->selectedlsnnr : QString();
        }
        p->show();
        p->raise();
        p->activateWindow();
        return QString();
    };
    return hook;
}

} // namespace fennaro
