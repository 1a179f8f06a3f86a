#include "WebPages.h"

#include "AccessPolicy.h"
#include "ModuleKit.h"
#include "Registry.h"
#include "WebPart.h"

#include <QHttpServerRequest>
#include <QSqlQuery>
#include <QUrlQuery>

namespace fennaro::appserver::web {
namespace {

// Only these four codes are known; any other tag makes known() return an empty string.
const QStringList kLanguages{QStringLiteral("da"), QStringLiteral("en"), QStringLiteral("no"), QStringLiteral("sv")};

// A language tag as the program knows it: "en-GB" is English, Bokmål and Nynorsk are Norwegian.
QString known(QString tag)
{
    // For example " en-GB" becomes "en-gb" and then "en", "nb-NO" becomes "nb" and then "no", and
    // "fr" is not listed and gives ""; a tag with no "-" is kept whole.
    tag = tag.trimmed().toLower();
    tag = tag.left(tag.indexOf(QLatin1Char('-')) < 0 ? tag.size() : tag.indexOf(QLatin1Char('-')));
    if (tag == u"nb" || tag == u"nn") tag = QStringLiteral("no");
    return kLanguages.contains(tag) ? tag : QString();
}

// Names match case-insensitively and the first match wins; a missing name gives an empty string,
// which callers treat as not asked.
QString queryValue(const QUrlQuery& q, const char* name)
{
    for (const auto& item : q.queryItems(QUrl::FullyDecoded))
        if (item.first.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return item.second;
    return QString();
}

// The pages the program asks for, by file (or by folder for the start menu's sites).
struct PageName {
    // The name as it appears in the address, matched case-insensitively.
    const char* page;
    const char* key;
    // UTF-8 Danish text, used when the key has no text in the page language.
    const char* danish;
};
// Matched against pageKey, so entries are lowercase file names or, for addresses ending in "/",
// the last folder.
const PageName kPages[] = {
    {"visplan.aspx", "web.page.plan", "Forsøgsplan"},
    {"godnberegn.aspx", "web.page.fertiliser", "Gødningsberegning"},
    {"kemiberegn.aspx", "web.page.chemicals", "Kemiberegning"},
    {"dokumentation.aspx", "web.page.documentation", "Dokumentation"},
    {"design.aspx", "web.page.design", "Forsøgsdesign"},
    {"beregningsnoter.aspx", "web.page.calculationNotes", "Beregningsnoter"},
    {"resultat.aspx", "web.page.result", "Resultat"},
    {"bestilstatusliste.aspx", "web.page.reminders", "Rykkerliste"},
    {"trivelsk", "web.page.trivelsk", "Trivelskene"},
    {"forsoegsadmin", "web.page.trialAdministration", "Forsøgsadministration"},
};

// The report manager's reports and sections, by the name in the address.
const PageName kReports[] = {
    {"registreringer", "web.report.registrations", "Registreringer"},
    {"bestilresultat", "web.report.orderResult", "Bestil resultat"},
    {"bestilregskema", "web.report.orderForm", "Registreringsskema"},
    {"forsoegsliste", "web.report.trialList", "Forsøgsliste"},
    {"ugeplan", "web.report.weeklyPlan", "Ugeplan"},
    {"grundoplysninger", "web.report.basicData", "Grundoplysninger"},
    {"grundbehandlinger", "web.report.basicTreatments", "Grundbehandlinger"},
    {"forsoegsbehandlinger", "web.report.trialTreatments", "Forsøgsbehandlinger"},
    {"maaleparametre", "web.report.measurementParameters", "Måleparametre"},
    {"notater", "web.report.notes", "Notater"},
    {"totalaktivitetoversigt", "web.report.activityOverview", "Aktivitetsoversigt"},
};

// The values an address carries, by name, under the caption a person reads.
const PageName kValues[] = {
    {"planid", "web.value.plan", "Plan"},
    {"kardexid", "web.value.trial", "Forsøg"},
    {"kardex_id", "web.value.trialId", "Forsøgs-id"},
    {"rapportnavn", "web.value.report", "Rapport"},
    {"rapportafsnit", "web.value.section", "Afsnit"},
    {"tvknr", "web.value.unit", "Trivelsksenhed"},
    {"hostaar", "web.value.year", "Høstår"},
    {"orderby", "web.value.order", "Sorteret efter"},
    {"uge", "web.value.week", "Uge"},
    {"ugenr", "web.value.week", "Uge"},
    {"aar", "web.value.calendarYear", "År"},
    {"ugefra", "web.value.fromWeek", "Fra uge"},
    {"aarfra", "web.value.fromYear", "Fra år"},
    {"ugetil", "web.value.toWeek", "Til uge"},
    {"aartil", "web.value.toYear", "Til år"},
    {"aktivitetstatus", "web.value.status", "Status"},
    {"forsoegsgruppe_id", "web.value.group", "Forsøgsgruppe"},
    {"adrsnr", "web.value.person", "Forsøgsansvarlig"},
    {"type", "web.value.view", "Visning"},
    {"bestilresultattype", "web.value.resultType", "Resultattype"},
    {"maalt", "web.value.measured", "Målt"},
    {"maalparm_id", "web.value.parameterId", "Måleparameter-id"},
    {"maaltid_id", "web.value.timeId", "Måletid-id"},
    {"id", "web.value.number", "Nummer"},
    {"showmaaltid", "web.value.showActivityNo", "Vis aktivitet nr"},
    {"showmtbet", "web.value.showTime", "Vis tidspunkt"},
    {"showtekst", "web.value.showOwnText", "Vis egen tekst"},
    {"showcolor", "web.value.showColours", "Vis aktivitetsstatus med farver"},
    {"shownr", "web.value.showNo", "Vis nr"},
    {"showplannr", "web.value.showPlanNo", "Vis plannr"},
    {"showlbnr", "web.value.showSerialNo", "Vis løbenr"},
    {"showtitel", "web.value.showTitle", "Vis titel"},
};

// Values that steer the report server and mean nothing to a reader: keys,
// links, languages and picture sizes.
const QStringList kHidden{QStringLiteral("guid"),   QStringLiteral("frompcvl"),   QStringLiteral("pcvl_userloginid"),
                          QStringLiteral("pcvl"),   QStringLiteral("appllangid"), QStringLiteral("countryid"),
                          QStringLiteral("width"),  QStringLiteral("height"),     QStringLiteral("table"),
                          QStringLiteral("userid"), QStringLiteral("userpwd"),    QStringLiteral("redirecturl"),
                          QStringLiteral("pm")};

// A linear, case-insensitive search that returns a pointer into the static table, or null when no
// entry has the name.
template <std::size_t N> const PageName* find(const PageName (&table)[N], const QString& name)
{
    for (const PageName& p : table)
        if (name.compare(QLatin1String(p.page), Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

QString named(const PageTexts& texts, const PageName* p)
{
    return texts.text(QString::fromLatin1(p->key), QString::fromUtf8(p->danish));
}

// A report's or section's name in words; the name as asked when the program does not know it.
QString reportName(const PageTexts& texts, const QString& name)
{
    const PageName* p = find(kReports, name);
    return p ? named(texts, p) : name;
}

// For example "/x/ReportManager.asp" gives "reportmanager.asp", "/fennaro/trivelsk/" has no file
// name and gives its last folder "trivelsk", and "/" gives "".
QString pageKey(const QUrl& url)
{
    const QString file = url.fileName(QUrl::FullyDecoded);
    if (!file.isEmpty()) return file.toLower();
    const QStringList folders = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return folders.isEmpty() ? QString() : folders.last().toLower();
}

// Both language fields take the page language, and the connection name ties the lookups to this
// page's database.
SessionInfo textSession(const PageTexts& texts)
{
    SessionInfo s;
    s.textLanguageId = texts.language();
    s.languageId = texts.language();
    s.dbConnection = texts.db().connectionName();
    return s;
}

// The trial or plan a checked key opened, as a person knows it.
QString subject(const PageTexts& texts, const QString& name, const QString& id)
{
    bool ok = false;
    const qlonglong n = id.toLongLong(&ok);
    // A value that is not a whole number is shown as given, without any query.
    if (!ok) return id;
    const bool plan = name.compare(QLatin1String("planid"), Qt::CaseInsensitive) == 0;
    QSqlQuery q(texts.db());
    if (plan) {
        // The plan title is taken in the page language, then in Danish, then as empty; the
        // language is bound before the id to follow the placeholder order.
        q.prepare(QStringLiteral("SELECT t.PLANNR, coalesce(tl.TITEL, td.TITEL, '') FROM planid t "
                                 "LEFT JOIN planid_language tl ON tl.planid_id = t.id AND tl.languageid = ? "
                                 "LEFT JOIN planid_language td ON td.planid_id = t.id AND td.languageid = 'da' "
                                 "WHERE t.id = ?"));
        q.addBindValue(texts.language());
    } else {
        q.prepare(QStringLiteral("SELECT '', coalesce(TITEL, '') FROM kardex WHERE id = ?"));
    }
    q.addBindValue(n);
    // If the query fails or no row has that id, the id is shown as given.
    if (!q.exec() || !q.next()) return id;
    // A plan's number comes from its own row and a trial's from AccessPolicy::trialNumber, so the
    // trial query's first column is never read.
    const QString number = plan ? q.value(0).toString() : AccessPolicy::trialNumber(texts.db(), textSession(texts), n);
    const QString title = q.value(1).toString().trimmed();
    // For example number "17" with title "Hvede" gives "17 Hvede", and an empty title gives just
    // "17".
    return title.isEmpty() ? number : QStringLiteral("%1 %2").arg(number, title);
}

// A trial group or responsible person of the unit asked for, by its name; the value as asked
// when the unit holds none by that number. A person's number is the stored four-digit text.
QString unitMember(const PageTexts& texts, const QString& name, QString value, const QString& unit)
{
    // One pair of surrounding single quotes is removed, so "'0042'" is looked up as "0042"; a lone
    // "'" stays because the size must be at least 2.
    if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\'')) value = value.mid(1, value.size() - 2);
    QSqlQuery q(texts.db());
    // Only adrsnr names a person; any other name is looked up as a trial group, whose id is
    // compared as text.
    if (name == u"adrsnr")
        q.prepare(QStringLiteral("SELECT KONSNAVN FROM adrnumre WHERE KONSNR = ? AND tvk_nr = ?"));
    else
        q.prepare(QStringLiteral("SELECT NAVN FROM forsoegsgrupper WHERE CAST(id AS TEXT) = ? AND Tvk_nr = ?"));
    q.addBindValue(value);
    // A unit that is not a number is bound as 0.
    q.addBindValue(unit.toInt());
    // A failed query, no row or a blank name shows the value as given; otherwise the result reads
    // like "Name (0042)".
    if (!q.exec() || !q.next() || q.value(0).toString().trimmed().isEmpty()) return value;
    return QStringLiteral("%1 (%2)").arg(q.value(0).toString().trimmed(), value);
}

} // namespace

QString pageLanguage(const QUrl& url, const QByteArray& acceptLanguage)
{
    // The address value beats the header, so an address with appllangid=no is answered in
    // Norwegian whatever the browser asks for.
    const QString asked = known(queryValue(QUrlQuery(url), "appllangid"));
    if (!asked.isEmpty()) return asked;
    // Parts are tried in header order and only the text before ";" is read, so weights play no
    // part: "sv-SE,sv;q=0.9" stops at "sv-SE" and gives "sv", while "fr-FR,fr" has no known part
    // and falls through to Danish.
    for (const QByteArray& part : acceptLanguage.split(',')) {
        const QString tag =
            known(QString::fromLatin1(part.left(part.indexOf(';') < 0 ? part.size() : part.indexOf(';'))));
        if (!tag.isEmpty()) return tag;
    }
    return QStringLiteral("da");
}

QString pageLanguage(const QHttpServerRequest& request)
{
    return pageLanguage(request.url(), request.value(QByteArrayLiteral("Accept-Language")));
}

PageTexts::PageTexts(QSqlDatabase db, const QString& language) : m_db(db), m_language(language) {}

QString PageTexts::text(const QString& key, const QString& fallback, const QStringList& args) const
{
    return kit::text(textSession(*this), key, fallback, args);
}

QString reportTitle(const PageTexts& texts, const QUrl& url)
{
    const QString page = pageKey(url);
    const QUrlQuery q(url);
    // With no report the title is the generic "Rapport"; with a report and a section it reads
    // "report – section", for example registreringer and maaleparametre give "Registreringer –
    // Måleparametre", and an unknown name is shown as asked.
    if (page == u"reportmanager.asp") {
        const QString report = queryValue(q, "rapportnavn"), section = queryValue(q, "rapportafsnit");
        if (report.isEmpty()) return texts.text(QStringLiteral("web.page.report"), QStringLiteral("Rapport"));
        if (section.isEmpty()) return reportName(texts, report);
        return QStringLiteral("%1 – %2").arg(reportName(texts, report), reportName(texts, section));
    }
    // Only table=1 names a sketch; any other or missing table value names a picture.
    if (page == u"getimage.aspx" || page == u"getimage.asp")
        return queryValue(q, "table") == u"1"
                   ? texts.text(QStringLiteral("web.page.sketch"), QStringLiteral("Skitse"))
                   : texts.text(QStringLiteral("web.page.picture"), QStringLiteral("Billede"));
    if (const PageName* p = find(kPages, page)) return named(texts, p);
    // An unknown page is named by its file name as written in the address, not lowercased.
    return texts.text(QStringLiteral("web.page.named"), QStringLiteral("Siden \"%1\""), {url.fileName()});
}

QString reportBody(const PageTexts& texts, const QUrl& url, bool keyChecked)
{
    QString rows;
    // An address with no query gives no rows instead of parsing an empty query.
    const auto items =
        url.query().isEmpty() ? QList<QPair<QString, QString>>() : QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& [name, value] : items) {
        const QString lower = name.toLower();
        // Names are matched in lowercase; empty names and the steering values in kHidden are
        // dropped.
        if (lower.isEmpty() || kHidden.contains(lower)) continue;
        const PageName* caption = find(kValues, lower);
        // Later rules overwrite earlier ones, so for planid and kardexid the looked-up subject
        // wins whenever keyChecked is set.
        QString shown = value;
        if (lower == u"rapportnavn" || lower == u"rapportafsnit") shown = reportName(texts, value);
        // The sort column by its title, as the list shows it.
        if (lower == u"orderby") {
            // An orderby value with no caption keeps its raw text.
            const QString title = kit::caption(textSession(texts), value.trimmed());
            if (!title.isEmpty()) shown = title;
        }
        // A choice the report was asked with reads as yes or no.
        if (lower.startsWith(u"show") && (value == u"true" || value == u"false"))
            shown = value == u"true" ? texts.text(QStringLiteral("web.value.yes"), QStringLiteral("Ja"))
                                     : texts.text(QStringLiteral("web.value.no"), QStringLiteral("Nej"));
        if (lower == u"adrsnr" || lower == u"forsoegsgruppe_id")
            shown = unitMember(texts, lower, value, queryValue(QUrlQuery(url), "tvknr"));
        // The design's numbering, as the design page's choice names it.
        QString captionText = caption ? named(texts, caption) : name;
        // Only on the design page, type is the numbering choice: "2" shows "Med rute nr." unless a
        // translation exists, and non-numbers or values outside 0 to 3 stay as given.
        if (lower == u"type" && pageKey(url) == u"design.aspx") {
            captionText = texts.text(QStringLiteral("web.value.numbering"), QStringLiteral("Nummerering"));
            static const char* const kNumbering[] = {"Uden rute nr.", "Med intern nr.", "Med rute nr.",
                                                     "Med uden værn nr."};
            bool ok = false;
            const int choice = value.toInt(&ok);
            if (ok && choice >= 0 && choice < 4)
                shown = texts.text(QStringLiteral("web.value.numbering%1").arg(choice),
                                   QString::fromUtf8(kNumbering[choice]));
        }
        // The database is consulted for plan and trial only when the caller has checked the key.
        if (keyChecked && (lower == u"planid" || lower == u"kardexid")) shown = subject(texts, lower, value);
        // Caption and value are both HTML-escaped, so address text such as "<script>" reaches the
        // page as "&lt;script&gt;".
        rows += QStringLiteral("<tr><th style=\"text-align:left\">%1</th><td>%2</td></tr>")
                    .arg(WebPart::htmlEscape(captionText), WebPart::htmlEscape(shown));
    }
    QString body;
    if (!rows.isEmpty()) body = QStringLiteral("<table id=\"queryValues\" cellpadding=\"4\">%1</table>").arg(rows);
    body += QStringLiteral("<p id=\"standIn\" style=\"color:#555;font-size:small\">%1</p>")
                .arg(WebPart::htmlEscape(
                    texts.text(QStringLiteral("web.standIn"),
                               QStringLiteral("Siden dannes af et andet system, som ikke hører til denne installation. "
                                              "Her vises, hvad der blev bedt om."))));
    return body;
}

} // namespace fennaro::appserver::web
