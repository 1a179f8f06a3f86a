/*
 * Builds, once, the static list of thirteen norm table definitions and answers lookups on them.
 * Each entry is made by table(), which copies the list name, language fields, country query and
 * list columns and runs the compact field spec through parseFields. That yields NormFieldDefs in
 * dataset order. normTables keeps the entries in table-number order, so normTable(nr) reads index
 * nr-1. isLanguageField and groupDataSet answer per-table questions from nr and the language field
 * list.
 */
#include "NormTables.h"

#include <stdexcept>

namespace fennaro::normeditor {
namespace {

using remote::FieldType;

// "name T[size] [ro] [h] [wN] [lk=dataset:keyField:lookupKey:result]; ..." with T one of
// A (auto-increment), S (string), I (integer), F (float), B (Boolean), D (date-time),
// L (lookup string), C (calculated Boolean).
QList<NormFieldDef> parseFields(const char* list)
{
    QList<NormFieldDef> out;
    // Items are ';'-separated. simplified() trims and collapses runs of spaces so that a
    // single-space split gives clean tokens, and an item with no type token is dropped.
    for (const QString& item : QString::fromUtf8(list).split(u';', Qt::SkipEmptyParts)) {
        const QStringList p = item.simplified().split(u' ');
        if (p.size() < 2) continue;
        NormFieldDef f;
        f.name = p.at(0);
        const QString& t = p.at(1);
        // The size is the number after the type letter: "S40" gives 40, while "A", "I" or "C"
        // without digits give 0.
        f.size = t.mid(1).toInt();
        // Types not set here keep the default String, so "S", "L" and any unknown letter give
        // strings. "A" and "I" both give Integer, and nothing else distinguishes them.
        switch (t.at(0).toLatin1()) {
        case 'A':
            f.type = FieldType::Integer;
            break;
        case 'I':
            f.type = FieldType::Integer;
            break;
        case 'F':
            f.type = FieldType::Float;
            break;
        case 'B':
            f.type = FieldType::Boolean;
            break;
        case 'D':
            f.type = FieldType::DateTime;
            break;
        case 'L':
            f.kind = NormFieldDef::Kind::Lookup;
            // A lookup without its own size gets 20; table 1's "group L ro w30" ends with size 20
            // and display width 30.
            if (f.size == 0) f.size = 20;
            break;
        case 'C':
            f.kind = NormFieldDef::Kind::Calculated;
            f.type = FieldType::Boolean;
            break;
        default:
            break;
        }
        // Flags after the type may come in any order, and unknown flags are ignored.
        for (int i = 2; i < p.size(); ++i) {
            const QString& flag = p.at(i);
            if (flag == u"ro")
                f.readOnly = true;
            else if (flag == u"h")
                f.visible = false;
            else if (flag.startsWith(u'w'))
                f.displayWidth = flag.mid(1).toInt();
            else if (flag.startsWith(QStringLiteral("lk="))) {
                // Worked example: "lk=cdNorm01Groups:GRP:grp:group_name" sets lookupDataSet
                // cdNorm01Groups, keyField GRP, lookupKeyField grp and lookupResultField
                // group_name. A spec without exactly four parts leaves all four empty.
                const QStringList l = flag.mid(3).split(u':');
                if (l.size() == 4) {
                    f.lookupDataSet = l.at(0);
                    f.keyField = l.at(1);
                    f.lookupKeyField = l.at(2);
                    f.lookupResultField = l.at(3);
                }
            }
        }
        // Only a field named exactly "id", in lower case, is marked as key.
        f.key = f.name == u"id";
        out.append(f);
    }
    return out;
}

// Builds one definition from raw C strings, decoding them as UTF-8 so list names keep their
// non-ASCII letters.
NormTableDef table(int nr, const char* entry, const char* language, const char* country, const char* columns,
                   const char* fields)
{
    NormTableDef t;
    t.nr = nr;
    t.listEntry = QString::fromUtf8(entry);
    t.languageFields = QString::fromUtf8(language);
    t.countryQuery = QString::fromUtf8(country);
    t.listColumns = QString::fromUtf8(columns);
    t.fields = parseFields(fields);
    return t;
}

} // namespace

bool NormTableDef::isLanguageField(const QString& fieldName) const
{
    // Matching is a substring search in the upper-cased list, so "BESKRIV1" matches "lsnbet,
    // beskriv1" whatever the separators are.
    return languageFields.toUpper().contains(fieldName.toUpper());
}

QString NormTableDef::groupDataSet() const
{
    // Tables 1 and 2 have fixed names, while 3, 5, 6 and 7 follow the zero-padded pattern (nr 5
    // gives "cdNorm05Groups"). Every other table returns an empty string, meaning no group.
    switch (nr) {
    case 1:
        return QStringLiteral("cdNorm01Groups");
    case 2:
        return QStringLiteral("cdSortsgrupper");
    case 3:
    case 5:
    case 6:
    case 7:
        return QStringLiteral("cdNorm%1Groups").arg(number());
    default:
        return {};
    }
}

const QList<NormTableDef>& normTables()
{
    // The list is built on the first call only and kept for the program's lifetime, so the
    // references handed out stay valid.
    static const QList<NormTableDef> tables = [] {
        QList<NormTableDef> t;
        // Table 1's group lookup uses cdNorm01Groups, the same name groupDataSet returns for table
        // 1.
        t.append(table(
            1, "Norm01 - Afgrøder", "lsnbet, beskriv1",
            "select id, countryId, lsnnr, normpct, bgrp, stadiumnormalid, UdbytteParameter, FeedGroup, FeedCode from "
            "norm01_country",
            "lsnnr,lsnbet,beskriv1,group,ownerLsnbet",
            "id A ro h; owner S10 ro; languageid S10 ro h; LSNNR S6 ro; group L ro w30 "
            "lk=cdNorm01Groups:GRP:grp:group_name; "
            "ownerLsnbet S40 ro; LSNBET S40 w30; BESKRIV1 S30 ro; ownerBeskriv1 S30; ENHED S5; "
            "progrbet_text L lk=cdSortsgrupper:PROGRBET:progrbet:crop_name; PROGRBET S16 h; VAEGT S16; GRP I h; "
            "TFICropID I; Skala L lk=cdCropScale:scale_id:scale_id:skala; bayerkode S11; scale_id I h; latin S46; "
            "CREATED D ro; UDGAAET S3; RETTET D ro; STARTAAR I; SLUTAAR I; norm01_languageId A ro h; aktive C"));
        // Table 2 is built into a local first because it alone gets countryQueryOneGroup before
        // being appended.
        NormTableDef n2 = table(
            2, "Norm02 - Sorter", "lsnbet, sorttype, sorttyp2, tidl_hed, afstam",
            "select norm02_country.id, countryId, norm02_country.lsnnr, ANMLDNR, FORADBET, ANMNAVN, AFPROV, SORTSLST "
            "from norm02_country left join norm02_common on norm02_country.lsnnr=norm02_common.lsnnr",
            "lsnnr,lsnbet,ownerLsnbet",
            "id A ro h; LSNNR S6 ro; owner S10 ro; PROGRBET S16 h; "
            "progrbet_text L ro lk=cdSortsgrupper:PROGRBET:progrbet:crop_name; ownerLsnbet S30 ro; LSNBET S30; ENHED "
            "S5; "
            "FORADLER S16; SORTTYPE S30; SORTTYP2 S30; TIDL_HED S30; AFSTAM S55; UDGAAET S3 ro; CREATED D ro; "
            "RETTET D ro; STARTAAR I; SLUTAAR I; norm02_languageId A ro h; languageid S10 h; aktive C");
        // Appends a where clause with the :pProgrbet parameter to the joined country query, so the
        // country rows of one group can be fetched.
        n2.countryQueryOneGroup = n2.countryQuery + QStringLiteral(" where progrbet=:pProgrbet");
        t.append(n2);
        // The language fields feed languageQuery; table 3 gives "select id, languageId, lsnbet,
        // beskriv1 from norm03_language where norm03_common_id=:pCommon_id".
        t.append(table(3, "Norm03 - Handelsgødninger", "lsnbet, beskriv1",
                       "select id, countryId, lsnnr, FIRMA from norm03_country",
                       "group,lsnnr,lsnbet,beskriv1,ownerLsnbet",
                       "id A ro h; LSNNR S6 ro; owner S10 ro; group L ro lk=cdNorm03Groups:GRP:grp:group_name; "
                       "ownerLsnbet S25 ro; LSNBET S25; ownerBeskriv1 S25 ro; BESKRIV1 S25; ENHED S2; NPCT F; PPCT F; "
                       "KPCT F; MGPCT F; CUPCT F; SPCT F; NAPCT F; BPCT F; MNPCT F; PPCTV F; MGPCTTOT F; SPCTTOT F; "
                       "CACO3 F; SEPCT F; GRP I h; UDGAAET S3; CREATED D ro; RETTET D ro; STARTAAR I; SLUTAAR I; "
                       "nom03_languageId A ro h; languageid S10 h; aktive C"));
        // Table 4 has no group field, matching groupDataSet's empty answer for 4.
        t.append(table(4, "Norm04 - Organiske gødninger", "lsnbet", "select id, countryId, lsnnr from norm04_country",
                       "lsnnr,lsnbet,ownerLsnbet",
                       "id A ro h; LSNNR S6 ro; owner S10 ro; ownerLsnbet S30 ro; LSNBET S30; NKGT F; PKGT F; KKGT F; "
                       "MGKGT F; CUGT F; SKGT F; NAKGT F; BGT F; MNGT F; CACO3KGT F; ENHED S3; ORGNKGT F; UDGAAET S3; "
                       "CREATED D ro; RETTET D ro; STARTAAR I; SLUTAAR I; norm04_languageId A ro h; languageid S10 h; "
                       "aktive C"));
        t.append(
            table(5, "Norm05 - Pesticider", "lsnbet",
                  "select id, countryId, lsnnr, productid, pris from norm05_country", "group,lsnnr,lsnbet,ownerLsnbet",
                  "id A ro h; GRP I h; LSNNR S6 ro; owner S10 ro; group L ro lk=cdNorm05Groups:GRP:grp:group_name; "
                  "ownerLsnbet S60 ro; LSNBET S60; ENHED S30; ENHED_1000 S30; FAREKL S100; FIRMA S50; "
                  "norm05_languageId A ro h; languageid S10 h; UDGAAET S3; CREATED D ro; RETTET D ro; STARTAAR I; "
                  "SLUTAAR I; aktive C; Basismiddel B"));
        t.append(
            table(6, "Norm06 - Maskiner", "lsnbet,beskriv1,enhed",
                  "select id, countryId, lsnnr, firma from norm06_country", "group,lsnnr,lsnbet,beskriv1,ownerLsnbet",
                  "id A ro h; GRP I h; LSNNR S6 ro; owner S10 ro; group L ro lk=cdNorm06Groups:GRP:grp:group_name; "
                  "ownerLsnbet S30; LSNBET S30; BESKRIV1 S30; ENHED S5; UDGAAET S3; CREATED D ro; RETTET D ro; "
                  "STARTAAR F; SLUTAAR F; norm06_languageId A ro h; aktive C; languageid S10 h"));
        // GANA here is the field the edit panel turns into its own combo; level_name looks up
        // cdNorm07_levels through NIVEAU.
        t.append(
            table(7, "Norm07 - Måleparametre", "lsnbet,beskriv1,beskriv2,beskriv3,beskriv4,beskriv5",
                  "select id, countryId, lsnnr, sortinfo, labnr, pose, varcode from norm07_country",
                  "group,lsnnr,lsnbet,beskriv1,ownerLsnbet",
                  "id A ro h; GRP I h; LSNNR S6 ro; owner S10 ro; group L ro lk=cdNorm07Groups:GRP:grp:group_name; "
                  "NIVEAU S6 h; level_name L lk=cdNorm07_levels:NIVEAU:niveau:level_name; ownerLsnbet S30 ro; "
                  "LSNBET S30; ownerBeskriv1 S30 ro; BESKRIV1 S30; BESKRIV2 S40; BESKRIV3 S13; BESKRIV4 S50; "
                  "BESKRIV5 S64; BEREGN S3; STDFLAD I; MIN I; MAX I; DEC I; SORT I; FRAKTION S30; GANA S1 w3; "
                  "LSDVALG S3; VGTVAR S1 w3; FORMATER S5; latin S46; bayerkode S11; steins I; vbredde F; "
                  "BRGNTYPE S1 w3; UDGAAET S3; CREATED D ro; RETTET D ro; SLUTAAR I; STARTAAR I; scale_id I; "
                  "aktive C; languageid S10 ro h; norm07_languageId A ro h"));
        // Tables 8, 10 and 12 are listed, but canAdd() is false for them.
        t.append(table(8, "Norm08 - Udviklingsstadier", "lsnbet,decbet,bbch",
                       "select id, countryId, lsnnr from norm08_country", "skala,lsnnr,lsnbet",
                       "id A ro h; owner S10 ro; languageid S10 ro h; LSNNR S6 ro; scale_id I ro h; "
                       "Skala L lk=cdCropScale:scale_id:scale_id:skala; STADIUM S5; lsnbet S120 w60; decbet S40; "
                       "bbch S215 w60; UDGAAET S3; RETTET D ro; norm08_languageId A ro h; aktive C"));
        // Like every table here, its field list includes "aktive C", a calculated Boolean that the
        // edit panel leaves out of its rows.
        t.append(table(9, "Norm09 - Kategorier", "lsnbet", "select id, countryId, lsnnr from norm09_country",
                       "lsnnr,lsnbet",
                       "id A ro h; LSNNR S6 ro; owner S10 ro; lsnbet S40; SLUTAAR I; STARTAAR I; UDGAAET S3; "
                       "RETTET D ro; CREATED D ro; norm09_languageId A ro h; languageid S10 ro h; aktive C"));
        t.append(table(10, "Norm10 - Designejer", "lsnbet", "select id, countryId, lsnnr from norm10_country",
                       "lsnnr,lsnbet",
                       "id A ro h; LSNNR S6 ro; owner S10 ro; lsnbet S30; STARTAAR I; SLUTAAR I; UDGAAET S3; "
                       "CREATED D ro; RETTET D ro; norm10_languageId A ro h; languageid S10 ro h; aktive C"));
        // TEKST has size 1830 but w60 as its display width.
        t.append(table(11, "Norm11 - Tekstafsnit", "lsnbet,afsnits_navn,tekst",
                       "select id, countryId, lsnnr from norm11_country", "lsnnr,lsnbet",
                       "id A ro; LSNNR S6 ro; owner S10 ro; LSNBET S30; afsnits_navn S50; TEKST S1830 w60; "
                       "CREATED D ro; RETTET D ro; norm11_languageId A ro h; languageid S10 ro h; aktive C"));
        t.append(table(12, "Norm12 - Forsøgstyper (designtyper)", "lsnbet,parcford",
                       "select id, countryId, lsnnr from norm12_country", "lsnnr,lsnbet",
                       "id A ro h; lsnnr S6 ro; owner S10 ro; LSNBET S52; parcford_kode I; PARCFORD S12; "
                       "SplitPlot S3; latinized S3; antgent I; raekker I; maxf1 I; maxf2 I; maxf3 I; maxf4 I h; "
                       "ANTFAK I; MINGENT I; MAXGENT I; FASTRK S3; PCVLDES S3; udgaaet S3; created D ro; RETTET D ro; "
                       "norm12_languageId A ro h; languageid S10 ro h; aktive C"));
        t.append(table(13, "Norm13 - Tidsbeskrivelser (behandlingstider, måletider)", "lsnbet",
                       "select id, countryId, lsnnr from norm13_country", "lsnnr,lsnbet,ownerLsnbet",
                       "id A ro h; lsnnr S6 ro; owner S10 ro; ownerLsnbet S60 ro; LSNBET S60; udgaaet S3; "
                       "RETTET D ro; created D ro; norm13_languageId A ro h; languageid S10 h; aktive C"));
        // Tables are appended in number order 1 to 13, which normTable relies on when it reads
        // index nr-1.
        return t;
    }();
    return tables;
}

const NormTableDef& normTable(int nr)
{
    // nr must lie between 1 and the list size of 13; 0 or 14 throws std::out_of_range naming the
    // number.
    if (nr < 1 || nr > normTables().size()) throw std::out_of_range("no norm table " + std::to_string(nr));
    return normTables().at(nr - 1);
}

} // namespace fennaro::normeditor
