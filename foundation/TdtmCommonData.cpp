// The server data operations of the common data module: statements and
// database functions through cdTmpProc, saving a dataset, norm tables, misc
// texts, and the recovery file a restart writes.

#include "TdtmCommon.h"

#include "ClientDataSet.h"
#include "KeptChanges.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "RecoveredChanges.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "ShownCaption.h"
#include "SocketConnection.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <optional>

namespace fennaro {
namespace {

// The database-wait cursor while a dataset is applied; nothing without a GUI.
class WaitCursor {
public:
    WaitCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown) QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    }
    ~WaitCursor()
    {
        if (m_shown) QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

void closeQuietly(ClientDataSet& ds) noexcept
{
    try {
        ds.close();
    } catch (...) {
        // Closing only drops the local rows; a failure here must not hide the first error.
    }
}

// Sets the command text and binds the values to its ":Name" markers in order.
void prepare(ClientDataSet& ds, const QString& commandText, const QVariantList& values)
{
    ds.setCommandText(commandText);
    dataset::Params& params = ds.params();
    if (params.count() != values.size())
        throw EAssertionFailed(QStringLiteral("%1 values for the %2 parameters of \"%3\"")
                                   .arg(values.size())
                                   .arg(params.count())
                                   .arg(commandText)
                                   .toStdString());
    for (int i = 0; i < params.count(); ++i)
        params[i].setValue(values.at(i));
}

[[noreturn]] void assertionFailed(const QString& what, const QString& commandText)
{
    throw EAssertionFailed(QStringLiteral("%1: %2").arg(what, commandText).toStdString());
}
} // namespace

QList<ClientDataSet*> TdtmCommon::ownDataSets() const
{
    return {m_cdGetNorm.get(),      m_cdLanguages.get(),   m_cdCountries.get(),   m_cdTmpProc.get(),
            m_cdNormSorttype.get(), m_cdNormNrefLed.get(), m_DiverseTekster.get()};
}

void TdtmCommon::closeOwnDataSets()
{
    for (ClientDataSet* ds : ownDataSets())
        closeQuietly(*ds);
}

// --- statements and database functions ------------------------------------------

void TdtmCommon::ExecStoredProcedure(const QString& commandText, const QVariantList& params)
{
    ClientDataSet ds;
    ds.setRemoteServer(m_scCommon);
    ds.setProviderName(m_cdTmpProc->providerName());
    prepare(ds, commandText, params);
    ds.execute();
}

std::unique_ptr<ClientDataSet> TdtmCommon::ProduceStoredProcedureWithResultset(const QString& commandText,
                                                                               const QVariantList& params)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->setRemoteServer(m_scCommon);
    ds->setProviderName(m_cdTmpProc->providerName());
    prepare(*ds, commandText, params);
    ds->open(); // on an error the dataset goes with the unique_ptr and the error passes on
    return ds;
}

QVariant TdtmCommon::singleValue(ClientDataSet* ds, bool allowNoRow)
{
    const QString text = ds->commandText();
    if (ds->isEmpty()) {
        if (allowNoRow) return QVariant();
        assertionFailed(QStringLiteral("No row returned"), text);
    }
    if (ds->fieldCount() != 1) assertionFailed(QStringLiteral("Not exactly one field returned"), text);
    const QVariant value = ds->field(0).value();
    ds->next();
    if (!ds->eof()) assertionFailed(QStringLiteral("More than one row returned"), text);
    return value;
}

QVariant TdtmCommon::GetDBFunctionValue(const QString& functionWithParameters, const QVariantList& params)
{
    ClientDataSet& ds = *m_cdTmpProc;
    ds.close();
    // Closed on every path, so the next caller of the shared dataset finds it closed.
    const auto closer = qScopeGuard([&ds] { closeQuietly(ds); });
    prepare(ds, QStringLiteral("SELECT ") + functionWithParameters, params);
    ds.open();
    return singleValue(&ds, false);
}

QVariant TdtmCommon::GetDBScalarValue(const QString& sql, const QVariantList& params)
{
    ClientDataSet& ds = *m_cdTmpProc;
    ds.close();
    const auto closer = qScopeGuard([&ds] { closeQuietly(ds); });
    prepare(ds, sql, params);
    ds.open();
    return singleValue(&ds, true);
}

QVariant TdtmCommon::LSNNrToDesignTypeId(const QString& forsnr)
{
    return GetDBFunctionValue(QStringLiteral("dbo.fnDesignLSNNrToDesignTypeId(:Forsnr)"), {forsnr});
}

QVariant TdtmCommon::GetPlanidBeregningsModelId(int planId)
{
    return GetDBFunctionValue(QStringLiteral("dbo.fnGetPlanidBeregningsModelId(:PlanId)"), {planId});
}

bool TdtmCommon::IsAllowedBeregningsModel(const QVariant& DesignTypeId, const QVariant& BeregningsModelId)
{
    if (BeregningsModelId.isNull()) return false;
    QString key, display, search;
    ClientDataSet* models =
        TLookupHandler::Instance().GetBeregningsModelLookupDataSet(key, display, search, DesignTypeId);
    return models && models->locate(key, BeregningsModelId);
}

QString TdtmCommon::countryIdFromTvk(int tvkNr)
{
    return GetDBScalarValue(QStringLiteral("select rtrim(countryId) from trivelsksenheder where tvk_nr=:tvk_nr"),
                            {tvkNr})
        .toString();
}

QString TdtmCommon::tvk_name()
{
    return GetDBScalarValue(QStringLiteral("select rtrim(tvk_navn) from trivelsksenheder where tvk_nr=:tvk_nr"),
                            {m_loginTvknr})
        .toString();
}

bool TdtmCommon::IsAfgroedeNorm01FeedCodeDefined(const QVariant& afgroedeId)
{
    return m_scCommon->call(QStringLiteral("IsAfgroedeNorm01FeedCodeDefined"), {m_countryId, afgroedeId}).toBool();
}

// --- saving ---------------------------------------------------------------------

bool TdtmCommon::updateDataset(ClientDataSet* ds)
{
    if (!ds || !ds->active()) return true;
    const bool editing = ds->state() == dataset::DataSetState::Edit || ds->state() == dataset::DataSetState::Insert;
    if (!editing && ds->changeCount() == 0) return true;
    WaitCursor wait;
    if (editing) ds->post();
    return ds->applyUpdates(0) == 0;
}

// --- norm tables ----------------------------------------------------------------

QString TdtmCommon::fnrFolder() const
{
    return Paths::roamingDataDir();
}

void TdtmCommon::openNormtable(int source, const QString& procName, const QString& fname, ClientDataSet* target,
                               bool dontClose)
{
    // A cache file name is a bare name inside the cache folder.
    if (!fname.isEmpty() && (QFileInfo(fname).fileName() != fname || fname == u".." || fname == u"."))
        throw EAssertionFailed(QStringLiteral("Invalid norm cache file name \"%1\"").arg(fname).toStdString());
    const QString folder = fnrFolder();
    QDir().mkpath(folder);
    // A cached table holds the texts of the language it was loaded in, so it stands for the
    // table only while that is still the user's language (a language switch loads it again).
    const QString cacheLanguages = QStringLiteral("NormCacheLanguage");
    SettingsStore& store = SettingsStore::user();
    if (source == 0 && !fname.isEmpty() && QFileInfo::exists(folder + fname) &&
        store.readString(cacheLanguages, fname) == m_languageId)
        return;

    ClientDataSet& src = *m_cdGetNorm;
    src.close();
    src.setCommandText(procName);
    src.params().clear();
    src.open();
    auto closer = qScopeGuard([&src] { closeQuietly(src); });
    if (target) target->copyDataFrom(src, ClientDataSet::CopyRows::All);
    if (!fname.isEmpty()) {
        src.saveToFile(folder + fname);
        store.writeString(cacheLanguages, fname, m_languageId);
    }
    if (dontClose) closer.dismiss();
}

void TdtmCommon::SmartOpenNorm(const QString& procName, ClientDataSet* target, const QString&, const QString& fileName)
{
    openNormtable(1, procName, fileName, target, false);
}

void TdtmCommon::CloseCurrentNormTableRetreiverProc()
{
    if (m_cdGetNorm->active()) m_cdGetNorm->close();
}

namespace {
void applyFilter(ClientDataSet* ds, const QString& filter)
{
    // An empty text means no harvest year: the filter is left as it is.
    if (!ds || filter.isEmpty()) return;
    ds->setFilter(filter);
    ds->setFiltered(true);
}
} // namespace

void TdtmCommon::setFilterNorm07(ClientDataSet* cdNorm, const QString& hostaar, int grp)
{
    applyFilter(cdNorm, normfilters::norm07(hostaar, grp));
}

void TdtmCommon::clearFilterNorm07(ClientDataSet* cdNorm, const QString& hostaar)
{
    applyFilter(cdNorm, normfilters::yearFilter(hostaar));
}

void TdtmCommon::setFilterNorm03_06(ClientDataSet* cdNorm, const QString& hostaar, const QString& norm, int grp)
{
    applyFilter(cdNorm, normfilters::norm03_06(hostaar, norm, grp));
}

void TdtmCommon::clearFilterNorm03_06(ClientDataSet* cdNorm, const QString& hostaar)
{
    applyFilter(cdNorm, normfilters::yearFilter(hostaar));
}

void TdtmCommon::setFilterAfgrSort(ClientDataSet* cdNorm, const QString& hostaar, const QString& progrbet)
{
    applyFilter(cdNorm, normfilters::afgrSort(hostaar, progrbet));
}

void TdtmCommon::clearFilterAfgrSort(ClientDataSet* cdNorm, const QString& hostaar)
{
    applyFilter(cdNorm, normfilters::yearFilter(hostaar));
}

// --- misc texts -------------------------------------------------------------------

namespace {
// lsnbet of the row whose lsnnr equals the code exactly; nullopt when there is none.
std::optional<QString> lookupText(ClientDataSet& ds, const QString& lsnnr)
{
    if (!ds.active() || !ds.locate(QStringLiteral("lsnnr"), lsnnr)) return std::nullopt;
    return ds.fieldByName(QStringLiteral("lsnbet")).asString();
}
} // namespace

void TdtmCommon::EnsureOpen_DiverseTekster()
{
    if (!m_DiverseTekster->active())
        SmartOpenNorm(QStringLiteral("pcvl_getNorm_Diverse_Tekster"), m_DiverseTekster.get(),
                      QStringLiteral("initnorm_Diverse_Tekster"), QString());
}

QString TdtmCommon::DiverseTeksterByLSNNR(const QString& lsnnr)
{
    EnsureOpen_DiverseTekster();
    return lookupText(*m_DiverseTekster, lsnnr).value_or(QStringLiteral("<TEXT NOT FOUND>"));
}

void TdtmCommon::AssignDiverseTeksterDataTo(ClientDataSet* target)
{
    EnsureOpen_DiverseTekster();
    if (target) target->copyDataFrom(*m_DiverseTekster, ClientDataSet::CopyRows::All);
}

void TdtmCommon::InitCommonNormer()
{
    EnsureOpen_DiverseTekster();
    ClientDataSet& src = *m_DiverseTekster;
    const auto restore = qScopeGuard([&src] {
        src.setFiltered(false);
        src.setFilter(QString());
    });
    const std::pair<ClientDataSet*, const char*> copies[] = {
        {m_cdNormSorttype.get(), "text_group='SortInfo ledmarkering'"},
        {m_cdNormNrefLed.get(), "text_group='OptimalN ledmarkering'"}};
    for (const auto& [target, filter] : copies) {
        src.setFilter(QString::fromLatin1(filter));
        src.setFiltered(true);
        target->copyDataFrom(src, ClientDataSet::CopyRows::Visible);
    }
}

QString TdtmCommon::getAfprStat(const QString& lsnnr)
{
    if (lsnnr.isEmpty()) return QString();
    return lookupText(*m_cdNormSorttype, lsnnr).value_or(QString());
}

QString TdtmCommon::getOptMark(const QString& lsnnr)
{
    if (lsnnr.isEmpty()) return QString();
    return lookupText(*m_cdNormNrefLed, lsnnr).value_or(QString());
}

QString TdtmCommon::getAfgrDisplayText(const QString& afgrId)
{
    if (afgrId.isEmpty()) return QString();
    ClientDataSet* crops = cropNormTable ? cropNormTable() : nullptr;
    if (crops && crops->active()) {
        // lookup, not locate: the register's cursor stays where its user left it.
        const QVariant v = crops->lookup(QStringLiteral("lsnnr"), afgrId, QStringLiteral("LSNBET"));
        if (!v.isNull()) return v.toString();
    }
    return getTranslation(QStringLiteral("dtmCommon"), QStringLiteral("string.afgroedeIkkeFundet"),
                          QStringLiteral("Afgrøde ikke fundet: %1"))
        .arg(afgrId);
}

// --- recovery file ------------------------------------------------------------------

QString TdtmCommon::writeRecoveryFile() noexcept
{
    // Each dataset with unsent changes is written as a data packet with its change
    // log, so the changes can be loaded and applied again after the restart.
    try {
        QList<ClientDataSet*> all = ownDataSets();
        for (ClientDataSet* ds : keptDataSets())
            if (!all.contains(ds)) all.append(ds);
        const QString folder =
            Paths::localDataDir() + QStringLiteral("recovery/unsent-%1/")
                                        .arg(Services::clock().now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
        int written = 0;
        QStringList readable;
        // Whose they are: only the person signed in now is offered them again, in their session's language.
        KeptFolder kept;
        kept.folder = folder;
        kept.login = m_theKey.isEmpty() ? m_zqaUserName : m_theKey;
        kept.userId = m_userId;
        kept.language = m_languageId;
        for (ClientDataSet* ds : all) {
            // Only what has a server to be stored on again is kept (an in-memory list has none).
            if (!ds->active() || ds->providerName().isEmpty()) continue;
            if (ds->state() == dataset::DataSetState::Edit || ds->state() == dataset::DataSetState::Insert) {
                try {
                    ds->post();
                } catch (...) {
                    // A record that does not validate is kept as the change log has it.
                    try {
                        ds->cancel();
                    } catch (...) {
                    }
                }
            }
            if (ds->changeCount() == 0) continue;
            try {
                QDir().mkpath(folder);
                QString name = ds->objectName().isEmpty() ? QStringLiteral("dataset") : ds->objectName();
                name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
                QString file = folder + name + QStringLiteral(".xml");
                for (int n = 2; QFileInfo::exists(file); ++n)
                    file = folder + name + QStringLiteral("-%1.xml").arg(n);
                // Only the rows already here: the connection is given up by now.
                ds->saveToFile(file, ClientDataSet::SaveRows::Fetched);
                ++written;
                // How it is stored again: the same provider, command and parameters, through the module
                // its connection reaches.
                KeptPacket packet;
                packet.file = QFileInfo(file).fileName();
                packet.dataSet = ds->objectName();
                if (auto* child = dynamic_cast<remote::SharedConnection*>(ds->remoteServer()))
                    packet.module = child->childName();
                else
                    packet.module = ds->property(kRecoveryModuleProperty).toString();
                packet.provider = ds->providerName();
                packet.commandText = ds->commandText();
                packet.params = ds->params().toValues();
                packet.trialId = ds->property(kRecoveryTrialProperty);
                packet.planId = ds->property(kRecoveryPlanProperty);
                for (int i = 0; i < ds->fieldCount(); ++i) {
                    const dataset::Field& f = ds->field(i);
                    const QString caption = dataset::shownCaption(f);
                    if (caption.compare(f.fieldName(), Qt::CaseInsensitive) != 0)
                        packet.captions.insert(f.fieldName(), caption);
                }
                // Beside the packets, the changes in words a person reads (captions, trial numbers).
                try {
                    packet.lines = readableChanges(file, *ds, &packet.rows, &packet.names, &packet.heads);
                    readable << packet.lines;
                } catch (...) {
                }
                kept.packets << packet;
            } catch (const std::exception& e) {
                log(QStringLiteral("Unsent changes of %1 could not be written: %2")
                        .arg(ds->objectName(), QString::fromUtf8(e.what())));
                m_notKept << ds->objectName();
            }
        }
        if (written == 0) return QString();
        QFile words(folder + QLatin1String(kReadableChangesFile));
        if (!readable.isEmpty() && words.open(QIODevice::WriteOnly | QIODevice::Text))
            words.write((readable.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        if (!kept.write()) log(QStringLiteral("Whose the unsent changes are could not be written to %1").arg(folder));
        log(QStringLiteral("Unsent changes written to %1").arg(folder));
        return folder;
    } catch (...) {
        return QString();
    }
}

} // namespace fennaro
