/*
 * Serves the register's trial list: it reads the units and host years the user may see, points the
 * server connection and the trial-list dataset at a unit, year and optional series, builds the
 * group tabs and their filters, and decides whether delete and statistics controls apply.
 * Catalogue reads share one temporary-procedure dataset (cdTmpProc) of the main or common module,
 * and each read closes it again on the way out, even when it throws, so the dataset is free for
 * the next statement. Role rights choose both the units statement and its bound values, so
 * unitsStatement and readUnits must agree on the order of the markers.
 */
#include "TrialList.h"

#include "ClientDataSet.h"
#include "Roles.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"

#include <QScopeGuard>

namespace fennaro {

using dataset::ClientDataSet;

namespace {
// Swallows any error from close, because the scope guards below call it while an exception may
// already be unwinding, and a throw out of this noexcept function would terminate.
void closeQuietly(ClientDataSet& ds) noexcept
{
    try {
        ds.close();
    } catch (...) {
    }
}

// Runs a catalogue statement with its values bound to the ":name" markers in order.
void runQuery(ClientDataSet& ds, const QString& text, const QVariantList& values)
{
    // Closing first lets the new command text and parameters take effect. Values bind by position,
    // and the shorter of the two lists limits the loop: one marker with values {countryId} binds
    // only params()[0].
    ds.close();
    ds.setCommandText(text);
    for (int i = 0; i < ds.params().count() && i < values.size(); ++i)
        ds.params()[i].setValue(values.at(i));
    ds.open();
}

// An empty string counts as digits only, so an empty search tries PLANNR first.
bool digitsOnly(const QString& s)
{
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return true;
}
} // namespace

QString TTrialUnit::text() const
{
    // Trimming drops the trailing space when the name is empty: number 12 with no name gives
    // "12,".
    return (QString::number(number) + QStringLiteral(", ") + name).trimmed();
}

QString TTrialList::unitsStatement(int role)
{
    // The arguments name the list wanted; the server takes user, country and unit from the login.
    const remote::RoleRights& rights = remote::roleRights(role);
    // The checks run in this order, so a role that chooses any country gets every unit and binds
    // nothing, even when it also has the national view.
    if (rights.choosesAnyCountry) return QStringLiteral("exec pcvl_getTrivelsksEnhederV2 null, null, 0, 1");
    if (rights.nationalView) return QStringLiteral("exec pcvl_getTrivelsksEnhederV2 null, :countryId, 1, 0");
    return QStringLiteral("exec pcvl_getTrivelsksEnhederV2 :userId, null, 0, 0");
}

QList<TTrialUnit> TTrialList::readUnits()
{
    const int role = m_dm.userrole();
    const remote::RoleRights& rights = remote::roleRights(role);
    // A unit without the national view is pinned to the login unit before the list is read.
    if (!rights.nationalView) m_dm.Settvknr(dtmCommon->loginTvknr());
    ClientDataSet& ds = *m_dm.cdTmpProc();
    const auto closer = qScopeGuard([&ds] { closeQuietly(ds); });
    QVariantList values;
    // These branches mirror unitsStatement: the any-country statement has no markers, so its value
    // list stays empty.
    if (rights.nationalView && !rights.choosesAnyCountry)
        values = {dtmCommon->countryId()};
    else if (!rights.choosesAnyCountry)
        values = {dtmCommon->userId()};
    runQuery(ds, unitsStatement(role), values);
    QList<TTrialUnit> out;
    for (ds.first(); !ds.eof(); ds.next())
        out.append({ds.field(0).asString().trimmed().toInt(), ds.field(1).asString().trimmed()});
    return out;
}

QStringList TTrialList::hostYears(int tvk)
{
    ClientDataSet& ds = *m_dm.cdTmpProc();
    const auto closer = qScopeGuard([&ds] { closeQuietly(ds); });
    runQuery(ds, QStringLiteral("exec pcvl_getHostAar :tvk_nr"), {tvk});
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out.append(ds.field(0).asString());
    return out;
}

QString TTrialList::chooseYear(const QStringList& years, const QString& wanted, int currentYear)
{
    // With years {"2022","2023"} and wanted "2024", the result is "2023", the last entry; with no
    // years, the result is the current year as text.
    if (years.isEmpty()) return QString::number(currentYear);
    return years.contains(wanted) ? wanted : years.last();
}

void TTrialList::setServerUnit(int tvk, bool nationalUser, int loginTvk)
{
    m_dm.Settvknr(tvk);
    remote::SharedConnection* con = m_dm.shConTovelund();
    // The connection is opened when needed before the unit properties are set on it. National
    // users plan for the shown unit, and everyone else keeps the login unit.
    if (!con->connected()) con->open();
    con->setProperty(QStringLiteral("tvknr"), tvk);
    con->setProperty(QStringLiteral("Planidtvknr"), nationalUser ? tvk : loginTvk);
}

void TTrialList::openList(const QString& hostaar, const QString& fagOmr, const QString& planNr)
{
    ClientDataSet* k = m_dm.cdKardex();
    k->close();
    // A tvknr of -1 marks series mode; only then do the subject area and plan number pass through.
    // Otherwise both pairs, each parameter and its _2 twin, get "1".
    const bool series = m_dm.tvknr() == -1;
    k->paramByName(QStringLiteral("pHostaar")).setValue(hostaar);
    for (const char* n : {"FagOmr", "FagOmr_2"})
        k->paramByName(QLatin1String(n)).setValue(series ? fagOmr : QStringLiteral("1"));
    for (const char* n : {"PlanNr", "PlanNr_2"})
        k->paramByName(QLatin1String(n)).setValue(series ? planNr : QStringLiteral("1"));
    k->open();
}

QList<TGroupTab> TTrialList::groupTabs(TGrouping g, const QString& hostaar, const QString& noneCaption)
{
    QList<TGroupTab> out;
    if (g == TGrouping::None) return out;
    remote::SharedConnection* con = m_dm.shConTovelund();
    ClientDataSet* src = g == TGrouping::Groups ? m_dm.cdFsGrupper() : m_dm.cdAdrNumre();
    if (!src->active()) src->open();
    for (src->first(); !src->eof(); src->next()) {
        const QVariant key = g == TGrouping::Groups ? src->fieldByName(QStringLiteral("id")).value()
                                                    : src->fieldByName(QStringLiteral("KONSNR")).value();
        // The third argument is an out slot: the call fills args[2] with the trial count, and a
        // group with a count of zero or less gets no tab.
        QVariantList args{key, hostaar, 0};
        con->invoke(g == TGrouping::Groups ? QStringLiteral("getAntalForsoegForsoegsgruppe")
                                           : QStringLiteral("getAntalForsoegAdrsnr"),
                    args);
        if (args.value(2).toInt() <= 0) continue;
        const QString caption =
            src->fieldByName(g == TGrouping::Groups ? QStringLiteral("navn") : QStringLiteral("konsnavn")).asString();
        // The tag is the key trimmed and read as an int. The closing "none" tab gets -1, which
        // groupFilter turns into a null test.
        out.append({caption, key.toString().trimmed().toInt()});
    }
    out.append({noneCaption, -1});
    return out;
}

QString TTrialList::groupFilter(TGrouping g, int tag)
{
    if (g == TGrouping::Groups)
        return tag < 0 ? QStringLiteral("forsoegsgruppe_id=null") : QStringLiteral("forsoegsgruppe_id=%1").arg(tag);
    if (g == TGrouping::Persons)
        return tag < 0 ? QStringLiteral("adrsNr=null")
                       : QStringLiteral("adrsNr='%1'").arg(tag, 4, 10, QLatin1Char('0'));
    return QString();
}

QString TTrialList::sortIndex(const QString& field)
{
    const QString u = field.toUpper();
    // Plan number and title (matched in any case) get Lbnr as a second key, so rows that share
    // them still sort in a fixed order.
    return u == QLatin1String("PLANNR") || u == QLatin1String("TITEL") ? field + QStringLiteral(";Lbnr") : field;
}

bool TTrialList::quickSearch(ClientDataSet& list, const QString& text)
{
    const int opts = dataset::LocateCaseInsensitive | dataset::LocatePartialKey;
    // Digits-only text first tries a partial, case-insensitive match on the plan number; when that
    // finds nothing, or the text has other characters, the title is searched.
    if (digitsOnly(text) && list.locate(QStringLiteral("PLANNR"), text, opts)) return true;
    return list.locate(QStringLiteral("TITEL"), text, opts);
}

QString TTrialList::headerText(ClientDataSet& list)
{
    if (!list.active() || list.isEmpty()) return QString();
    auto s = [&list](const char* f) { return list.fieldByName(QLatin1String(f)).asString(); };
    QString h;
    // With egetnr "A1", plannr 120, lbnr 3 and titel "X" the header is "A1: 120-3. X"; without
    // egetnr it is "120-3. X".
    if (!list.fieldByName(QStringLiteral("egetnr")).isNull()) h = s("egetnr") + QStringLiteral(": ");
    return h + s("plannr") + QLatin1Char('-') + s("lbnr") + QStringLiteral(". ") + s("titel");
}

QList<TChoice> TTrialList::subjectAreas(TdtmCommon& common)
{
    ClientDataSet& ds = *common.cdTmpProc();
    const auto closer = qScopeGuard([&ds] { closeQuietly(ds); });
    runQuery(ds, QStringLiteral("exec pcvl_getFagomraader :languageId, :countryId"),
             {common.languageId(), common.countryId()});
    QList<TChoice> out;
    for (ds.first(); !ds.eof(); ds.next())
        out.append({ds.fieldByName(QStringLiteral("fagomraade")).asString(),
                    ds.fieldByName(QStringLiteral("fagomr")).asInteger(), QString()});
    return out;
}

QList<TChoice> TTrialList::series(TdtmCommon& common, const QString& year, int area)
{
    ClientDataSet& ds = *common.cdTmpProc();
    const auto closer = qScopeGuard([&ds] { closeQuietly(ds); });
    runQuery(ds, QStringLiteral("exec Pcvl_GetTpListTilSerieModeLookup :languageId, :countryId, :hostaar, :fagomr"),
             {common.languageId(), common.countryId(), year, area});
    QList<TChoice> out;
    for (ds.first(); !ds.eof(); ds.next())
        out.append({ds.fieldByName(QStringLiteral("DisplayText")).asString(),
                    ds.fieldByName(QStringLiteral("ID")).asInteger(),
                    ds.fieldByName(QStringLiteral("PlanNr")).asString()});
    return out;
}

bool TTrialList::sletKardexVisible(int shownTvk, int loginTvk, int role)
{
    // Delete is offered on the login unit, or on any unit for roles that write all units.
    return shownTvk == loginTvk || remote::roleRights(role).writesAllUnits;
}

TTrialList::TDeleteRefusal TTrialList::sletKardexRefusal(int role, int loginTvk, int trialTvk, bool yearLocked,
                                                         bool serverReadOnly)
{
    const remote::RoleRights& r = remote::roleRights(role);
    // The first matching refusal wins, so a known role with neither write right gets ReadsOnly
    // even when the year is also locked.
    if (remote::isRole(role) && !r.writesOwnUnit && !r.writesAllUnits) return TDeleteRefusal::ReadsOnly;
    if (remote::readsOnlyShowing(role, loginTvk, trialTvk)) return TDeleteRefusal::OtherUnit;
    if (yearLocked) return TDeleteRefusal::YearLocked;
    // The server's word for the unit and year shown, when the client sees no reason of its own.
    if (serverReadOnly) return TDeleteRefusal::OtherUnit;
    return TDeleteRefusal::None;
}

bool TTrialList::statistikTabVisible(bool settingOn, TdtmCommon& common)
{
    // The server is asked only when the setting allows the tab at all.
    if (!settingOn) return false;
    const QVariant v =
        common.GetDBFunctionValue(QStringLiteral("dbo.fnIsAdgangTilStatfane(:userId)"), {common.userId()});
    // A null answer counts as no access.
    return !v.isNull() && v.toBool();
}

} // namespace fennaro
