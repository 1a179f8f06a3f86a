/*
 * Helpers shared by the register pages: a save-error report, null-tolerant field reads, a fixed
 * month list and read-only filtered copies of a dataset, plus a translated text lookup.
 */
#include "PageSupport.h"

#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "Exceptions.h"
#include "Services.h"
#include "TdtmCommon.h"
#include "Translation.h"

namespace fennaro {

using dataset::ClientDataSet;

// Must run inside a catch handler, because the bare throw rethrows the exception being handled;
// outside a handler it calls std::terminate. A lost connection is routed first and shows nothing
// here.
void showSaveError()
{
    // The connection's error is the one handler's, which keeps the changes and restarts.
    if (routeLostConnection()) return;
    QString msg;
    try {
        throw;
    } catch (const ENonFatalError& e) {
        msg = e.message();
    } catch (const std::exception& e) {
        msg = QString::fromUtf8(e.what());
    } catch (...) {
        msg = QStringLiteral("?");
    }
    Services::prompt().error(msg, QApplication::applicationName());
}

QString fieldText(const ClientDataSet* ds, const char* field)
{
    // A null, closed or empty dataset gives an empty string; fieldInt gives 0 in the same cases.
    if (!ds || !ds->active() || ds->isEmpty()) return QString();
    return ds->fieldByName(QLatin1String(field)).asString();
}

int fieldInt(const ClientDataSet* ds, const char* field)
{
    if (!ds || !ds->active() || ds->isEmpty()) return 0;
    return ds->fieldByName(QLatin1String(field)).asInteger();
}

bool hasRows(const ClientDataSet* ds)
{
    return ds && ds->active() && !ds->isEmpty();
}

std::unique_ptr<ClientDataSet> makeMonthList(const QString& autumn, const QString& spring, const QString& summer)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->addField(QStringLiteral("kode"), remote::FieldType::String, 3);
    ds->addField(QStringLiteral("tekst"), remote::FieldType::String, 30);
    ds->createDataSet();
    // Months run from August to July. 9 becomes "09-" plus the autumn text, 1 gets the spring text
    // and 6 the summer text.
    for (int m : {8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7}) {
        const QString code = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        const QString season = m >= 8 ? autumn : m <= 5 ? spring : summer;
        ds->appendRecord({code, code + QStringLiteral("-") + season});
    }
    ds->setReadOnly(true);
    return ds;
}

std::unique_ptr<ClientDataSet> makeGroupCopy(ClientDataSet* source, int grp)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->copyDataFrom(*source);
    // The copy shows only the rows of group grp and is read-only, so the source is never changed
    // through it.
    ds->setFilter(QStringLiteral("grp=%1").arg(grp));
    ds->setFiltered(true);
    ds->setReadOnly(true);
    return ds;
}

QString pageText(const QString& module, const QString& key, const QString& def)
{
    // In add-translate mode the key and its default are recorded before the lookup.
    if (dtmCommon && dtmCommon->addTranslateMode()) addTransLation(module, key, def);
    return getTranslation(module, key, def);
}

} // namespace fennaro
