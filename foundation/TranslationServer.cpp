/*
 * Connects the translator to the common data module and the server. initTranslation copies the
 * module's switches and opens or closes the harvest to match harvest mode. It routes dm.translate
 * to the translator and preloads the cached language file. LoadLanguageStringsFromDatabase
 * replaces the loaded table with the server's rows and rewrites the cache; setLanguage first
 * changes the language id, then reloads. sendHarvest pushes the harvested rows through a dataset
 * bound to a server provider and clears the harvest only when no change is refused.
 */
#include "TranslationServer.h"

#include "ClientDataSet.h"
#include "Field.h"
#include "LanguageCache.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace fennaro {

using dataset::ClientDataSet;

void initTranslation(TdtmCommon& dm, TTranslator& t)
{
    t.setNoTransMode(dm.noTransMode());
    t.setAddTranslateMode(dm.addTranslateMode());
    if (dm.addTranslateMode())
        t.openHarvest();
    else
        t.closeHarvest();
    // The lambda holds t by reference, so t must outlive every later call through dm.translate;
    // the default argument is the process-lifetime instance.
    dm.translate = [&t](const QString& module, const QString& name, const QString& defName) {
        return t.getTranslation(module, name, defName);
    };
    QString error;
    // Logged only when loading failed and the file exists, so a missing cache at a first start
    // stays silent.
    if (!TLanguageCache::loadInto(t, TLanguageCache::defaultFileName(), &error) &&
        QFileInfo::exists(TLanguageCache::defaultFileName()))
        dm.log(QStringLiteral("language.xml ignored: ") + error);
}

void LoadLanguageStringsFromDatabase(TdtmCommon& dm, TTranslator& t)
{
    if (dm.DiverseTekster()) dm.DiverseTekster()->close();
    // The old table is dropped first; until setLanguageStrings below, every lookup gives the
    // caller's default.
    t.closeLanguageStrings();
    ClientDataSet strings;
    strings.setObjectName(QStringLiteral("LanguageStrings"));
    dm.SmartOpenNorm(QStringLiteral("pcvl_getLanguageStrings"), &strings, QStringLiteral("initLanguage"), QString());
    QList<TLanguageString> rows;
    rows.reserve(strings.recordCount());
    // The fields are looked up once and read through as first and next move over the records.
    const dataset::Field& module = strings.fieldByName(QStringLiteral("application_module"));
    const dataset::Field& name = strings.fieldByName(QStringLiteral("text_name"));
    const dataset::Field& text = strings.fieldByName(QStringLiteral("text"));
    for (strings.first(); !strings.eof(); strings.next())
        rows.append({module.asString(), name.asString(), text.asString()});
    t.setLanguageStrings(rows);
    QString error;
    // The cache is written after the table is set, so a failed write only logs and the new strings
    // stay in use.
    if (!TLanguageCache::save(TLanguageCache::defaultFileName(), rows, &error))
        dm.log(QStringLiteral("language.xml not written: ") + error);
}

namespace {
// The language id of the row with that image index; empty when there is none.
QString languageOfImage(TdtmCommon& dm, int imageid, bool* found)
{
    ClientDataSet* list = dm.cdLanguages();
    // Closing and reopening fetches the list afresh; the guard closes it again on every way out of
    // the function.
    list->close();
    list->open();
    const auto closer = qScopeGuard([list] { list->close(); });
    *found = list->locate(QStringLiteral("imageid"), imageid);
    // Trimmed because newLanguage compares it with the current language id.
    return *found ? list->fieldByName(QStringLiteral("languageid")).asString().trimmed() : QString();
}
} // namespace

void setLanguage(TdtmCommon& dm, int imageid, TTranslator& t)
{
    bool found = false;
    const QString id = languageOfImage(dm, imageid, &found);
    // With no row for the index, the language id stays as it was, but the strings are still
    // reloaded.
    if (found) dm.setLanguageId(id);
    LoadLanguageStringsFromDatabase(dm, t);
}

bool newLanguage(TdtmCommon& dm, int imageid)
{
    bool found = false;
    const QString id = languageOfImage(dm, imageid, &found);
    // For example, an index whose row holds "da" while the current id is "da" gives false.
    return found && id != dm.languageId();
}

int sendHarvest(TdtmCommon& dm, TTranslator& t)
{
    const QList<THarvestRow> rows = t.harvestRows();
    // A closed harvest sends nothing even when it holds rows.
    if (!t.harvestOpen() || rows.isEmpty()) return 0;
    ClientDataSet add;
    add.setObjectName(QStringLiteral("cdLanguage_strings_add"));
    add.setRemoteServer(dm.scCommon());
    add.setProviderName(QStringLiteral("prvLanguage_add"));
    add.open();
    const QString keys = QStringLiteral("application_name;application_module;text_name");
    for (const THarvestRow& r : rows) {
        // A row the provider already holds for the same application, module and name is edited in
        // place rather than added again. The case-insensitive match mirrors the translator's
        // folded keys.
        if (add.locate(keys, QVariantList{r.application, r.module, r.name}, dataset::LocateCaseInsensitive)) {
            add.edit();
        } else {
            add.append();
            add.fieldByName(QStringLiteral("application_name")).setValue(r.application);
            add.fieldByName(QStringLiteral("application_module")).setValue(r.module);
            add.fieldByName(QStringLiteral("text_name")).setValue(r.name);
        }
        add.fieldByName(QStringLiteral("text")).setValue(r.text);
        add.post();
    }
    // The returned count of refused changes decides whether the harvest is kept.
    const int refused = add.applyUpdates(0);
    add.close();
    if (refused > 0) {
        dm.log(QStringLiteral("Harvested texts refused by the server: %1").arg(refused));
        // Returning 0 with the harvest kept means the next send offers every row again.
        return 0;
    }
    t.clearHarvest();
    // The count comes from the copy taken before clearing.
    return int(rows.size());
}

} // namespace fennaro
