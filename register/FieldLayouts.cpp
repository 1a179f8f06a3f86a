// The persistent fields of the register's datasets: the columns each provider
// delivers, with their types, sizes and flags, and the lookup and calculated
// fields the client adds. Fields are declared in the order grids show them.

#include "TdtmMain.h"
#include "Translation.h"

namespace fennaro {

namespace {
using dataset::Field;
using remote::FieldType;

FieldType typeOf(QChar c)
{
    switch (c.toLatin1()) {
    case 'S':
        return FieldType::String;
    case 'M':
        return FieldType::Memo;
    case 'F':
        return FieldType::Float;
    case 'B':
        return FieldType::Boolean;
    case 'D':
        return FieldType::DateTime;
    case 'Y':
        return FieldType::Blob;
    default:
        return FieldType::Integer; // I, A (server key)
    }
}

// "name T[size] [ro] [key] [nw]; ..." with T: S string, M memo, I integer, A server key, F float,
// B Boolean, D date-time, Y blob; ro read only, key the provider's key, nw written but not compared.
void decl(ClientDataSet* ds, const char* list)
{
    // Items are split on ';' with empty ones dropped, so a trailing or doubled ';' declares
    // nothing extra.
    for (const QString& item : QString::fromUtf8(list).split(u';', Qt::SkipEmptyParts)) {
        // simplified collapses runs of whitespace, so the parts are the name, the type token and
        // then the options in order.
        const QStringList parts = item.simplified().split(u' ');
        // An item with no type token declares no field.
        if (parts.size() < 2) continue;
        const QString& t = parts.at(1);
        const FieldType type = typeOf(t.at(0));
        // The digits after the letter give the size: "S9" gives 9, while "I", "F" or "D" give 0.
        int size = t.mid(1).toInt();
        // A bare S gets size 20.
        if (type == FieldType::String && size == 0) size = 20;
        Field& f = ds->addField(parts.at(0), type, size);
        // Each field starts with both the where and the update flag; A adds the auto-key flag.
        int flags = remote::FlagInWhere | remote::FlagInUpdate;
        if (t.at(0) == u'A') flags |= remote::FlagAutoKey;
        // Options apply left to right: key adds the key flag, while nw replaces all flags gathered
        // so far with update-only, so a key or auto-key flag given before nw is dropped.
        for (int i = 2; i < parts.size(); ++i) {
            if (parts.at(i) == u"ro")
                f.setReadOnly(true);
            else if (parts.at(i) == u"key")
                flags |= remote::FlagKey;
            else if (parts.at(i) == u"nw")
                flags = remote::FlagInUpdate;
        }
        f.setProviderFlags(flags | (f.readOnly() ? remote::FlagReadOnly : 0));
    }
}

// Converts the C strings and passes the lookup on unchanged; in may be null, as for the group
// lookup of m_cdMarkbeh.
void lk(ClientDataSet* ds, const char* name, FieldType type, int size, const char* keys, ClientDataSet* in,
        const char* inKeys, const char* result)
{
    ds->addLookupField(QLatin1String(name), type, size, QLatin1String(keys), in, QLatin1String(inKeys),
                       QLatin1String(result));
}

void calc(ClientDataSet* ds, const char* name, FieldType type, int size = 0)
{
    // Every calculated field is made read-only; size defaults to 0 for non-string types.
    ds->addCalculatedField(QLatin1String(name), type, size).setReadOnly(true);
}

void title(ClientDataSet* ds, std::initializer_list<std::pair<const char*, const char*>> titles)
{
    // fieldByName needs the field to exist, so each title call must follow the decl, lk or calc
    // that adds its field.
    for (const auto& [field, text] : titles)
        ds->fieldByName(QLatin1String(field)).setDisplayLabel(QString::fromUtf8(text));
}

// Fields declared at one place in order: f() adds data fields, l() lookups, c() calculated fields.
} // namespace

// Within a dataset the call order is the field order, so a decl split around lk or calc calls
// places those fields between its data columns.
void TdtmMain::declareFields()
{
    // Short names for the types passed to lk and calc.
    const FieldType S = FieldType::String, I = FieldType::Integer, D = FieldType::DateTime, F = FieldType::Float;

    ClientDataSet* k = m_cdKardex;
    // egetnr and the title fields come first; the three lookups and the four icon fields then sit
    // ahead of the remaining kardex fields.
    decl(k, "egetnr I; PLANNR S9 ro; LBNR S3 ro; TITEL S400 ro");
    lk(k, "ForsVrt", S, 35, "forsvrt_id", m_cdForsvrt, "id", "NAVN");
    lk(k, "FsGruppe", S, 35, "forsoegsgruppe_id", m_cdFsGrupper, "id", "NAVN");
    lk(k, "AdrsNavn", S, 20, "ADRSNR", m_cdAdrNumre, "KONSNR", "KONSNAVN");
    // Four integer calculated fields, one per check icon, titled below.
    for (const char* n : {"GrundoplOKIcon", "MarkbehOKIcon", "fsDesignOKIcon", "ForsbehOKIcon"})
        calc(k, n, I);
    // Only id carries the key flag in this dataset; egetForsoeg and maaleparametreOK are
    // read-only.
    decl(k, "maaleparametreOK I ro; id A ro key; HOSTAAR S4; forsvrt_id I; forsoegsgruppe_id I; ADRSNR S4; "
            "AFGRNR S6; DESIGNOP S3; DES_GODK S3; FAKTOR1 I; FAKTOR2 I; FAKTOR3 I; FAKTOR4 I; grundoplOK S3; "
            "markbehOK S3; forsbehOK S3; egetForsoeg I ro; klasnr S6");
    lk(k, "Klassifikation", S, 20, "klasnr", m_cdNorm16, "lsnnr", "lsnbet");
    // After the classification: the series-mode list shows the unit as its last column.
    decl(k, "Tvk_Nr I");
    decl(k, "inetkemi S3; inetgdn S3; AEClassic S3; AETravik S3; PlanID I; BeregningsModelId I");
    // Every titled field exists by now, the lookups and icon fields included.
    title(k, {{"egetnr", "Nr."},
              {"PLANNR", "Plannr."},
              {"LBNR", "Lbnr."},
              {"TITEL", "Titel"},
              {"ForsVrt", "Forsøgsvært"},
              {"FsGruppe", "Forsøgsgruppe"},
              {"AdrsNavn", "Forsøgsansvarlig"},
              {"GrundoplOKIcon", "Grundop-~lysninger"},
              {"MarkbehOKIcon", "Grundbe-~handlinger"},
              {"fsDesignOKIcon", "Forsøgs-~design"},
              {"ForsbehOKIcon", "Forsøgsbe-~handlinger"},
              {"maaleparametreOK", "Målepa-~rametre"}});

    // This id has the auto-key flag but neither the key flag nor ro, so it is writable.
    decl(m_cdForsvrt, "id A; tvk_nr I; NAVN S35; ADR1 S35; ADR2 S35; POSTNR S10; TLFNR S11; mobiltlf S11; email S50");
    // Postby sits between the address fields and aktiv.
    lk(m_cdForsvrt, "Postby", S, 20, "POSTNR", m_cdNormPostnr, "POSTNR", "POSTBY");
    decl(m_cdForsvrt, "aktiv S3; EkstraInformation M");
    decl(m_cdFsGrupper, "id A key; Tvk_nr I; NAVN S35");

    ClientDataSet* g = m_cdGrundopl;
    // Tvk_Nr and the three lookups come before id, so they lead the field order.
    decl(g, "Tvk_Nr I");
    lk(g, "AfgrProgrbet", S, 20, "AFGRNR", m_cdNorm01, "LSNNR", "PROGRBET");
    lk(g, "EAfgrProgrbet", S, 20, "EAFGRNR", m_cdNorm01, "LSNNR", "PROGRBET");
    lk(g, "Sort", S, 20, "SORTNR", m_cdNorm02, "LSNNR", "LSNBET");
    // id is read-only without the key flag; the F fields are floats, RETTET is a date-time and
    // offentlig a Boolean.
    decl(g,
         "id A ro; HOSTAAR S4; PLANNR S9; LBNR S3; TITEL S65; AFGRNR S6; SORTNR S6; EAFGRNR S6; ESORTNR S6; FORF S6; "
         "UTMZONE S3; EASTING F; NORTHING F; RAEKKER I; ANTGENT I; BYTLED S3; BYTPARC S3; DESIGNOP S3; DATAREG S3; "
         "FORSNR S6; FAKTOR1 I; FAKTOR2 I; FAKTOR3 I; FAKTOR4 I; egetnr I; parclgd F; parcbrd F; randomno F; RETTET D; "
         "RETTETAF S2; geox I; geoy I; GeovalideringId I; DES_GODK S3; kommunenr I; kommunenavn S40; ledprdelblok I; "
         "tommealphaled I; offentlig B; VAERN S6; design_owner S6; AndenNoegle S16; ForsoegspladsKode S20; "
         "GPSAltitudeMeter F; BarometicAltitudeMeter F; OmraadeId I; FSTSKKR F; forstsk F; TilskudstekstId I; "
         "TilskudstekstLanguageId I; tilskudstekst S600; FORSTSK_EFT F; FSTSKKR_EFT F");
    // The only field added after the data fields, so it comes last.
    calc(g, "forstskIalt", F);

    decl(m_cdParcmaalTemplate, "id A ro key; maalparm_id I; INTNR I; VAERDI F; outlayer I; UdenVaernNr I");
    title(m_cdParcmaalTemplate, {{"UdenVaernNr", "Uden værn nr"}});

    // Most parameter fields are nw, so only id and the fields of the last decl without nw keep the
    // where flag.
    ClientDataSet* mp = m_cdMaalparm;
    decl(mp, "id A ro key; maaltid_id I nw; NIVEAU S6 nw; LSNNR S6 nw; DATO D nw; UDFOERT S3 nw; STADIUM S5 nw; "
             "MAALFLAD F nw; MP_OK S3 nw; MP_STATUS I ro nw");
    // This and the four integer lookups below read lsnnavn, DEC, MAX, MIN and STDFLAD of the same
    // table through LSNNR.
    lk(mp, "lsnnavn", S, 46, "LSNNR", m_cdNorm07_Lu, "LSNNR", "LSNNAVN");
    // The time a parameter belongs to, as the tree names it (a kept change names its parameter and time).
    lk(mp, "maaltid_navn", S, 3, "maaltid_id", m_cdMaaltid, "id", "MAALTID");
    lk(mp, "dec", I, 0, "LSNNR", m_cdNorm07_Lu, "LSNNR", "DEC");
    lk(mp, "max", I, 0, "LSNNR", m_cdNorm07_Lu, "LSNNR", "MAX");
    lk(mp, "min", I, 0, "LSNNR", m_cdNorm07_Lu, "LSNNR", "MIN");
    lk(mp, "stdflad", I, 0, "LSNNR", m_cdNorm07_Lu, "LSNNR", "STDFLAD");
    decl(mp, "MAAL_OPR S1 nw; RETTETAF S2 nw; HT_STATUS I nw");
    // formater and brgntype look up in m_cdNorm07, not in the _Lu table used above.
    lk(mp, "formater", S, 20, "LSNNR", m_cdNorm07, "lsnnr", "formater");
    lk(mp, "brgntype", I, 0, "LSNNR", m_cdNorm07, "LSNNR", "brgntype");
    // Apart from IndsendtDato these fields omit nw and so keep the where flag.
    decl(mp, "IndsendtDato D nw; BeregnTypeId I; DefaultBeregnTypeId I; ExBeregnTypeDisplayText S54; IndsendtDatoOn B");

    decl(m_cdMaaltid, "id A ro; kardex_id I; MAALTID S3; stadium1 S5; stadium2 S5; dato1 D; mtbetnr S6");
    lk(m_cdMaaltid, "mtbetlu", S, 60, "mtbetnr", m_cdNorm13, "lsnnr", "lsnbet");
    // mtbet is an 80-wide calculated string beside the 60-wide lookup mtbetlu.
    calc(m_cdMaaltid, "mtbet", S, 80);

    // id carries the key flag without ro, so it stays writable.
    decl(m_cdDesign, "id A key; kardex_id I; RK I; PARCNR I; GENT I; INTNR I; RUTENR I; LF1 I; LF2 I; LF3 I; LF4 I; "
                     "PARCTYPE S6");
    // Lednavn is a calculated design field that the parcel-measurement grid later reads through a
    // lookup on INTNR.
    calc(m_cdDesign, "Lednavn", S, 8);
    decl(m_cdDesign, "DELBLOK I; UdenVaernNr I");

    decl(m_cdLedmaalTemplate, "id A ro; maalparm_id I; VAERDI F; LF1 I; LF2 I; LF3 I; LF4 I");
    decl(m_cdLedfraParcmaal, "intnr I");
    decl(m_cdLedfraLedmaal, "lf4 I; lf3 I; lf2 I; lf1 I");
    decl(m_cdForsmaalTemplate, "id A ro; maalparm_id I; VAERDI F");
    decl(m_cdfsDesign,
         "id A ro; kardex_id I; raekker I; antgent I; forsnr S6; faktor1 I; faktor2 I; faktor3 I; faktor4 I; "
         "randomno I; parclgd F; parcbrd F; ledprdelblok I; vaerneraekker S500; tommealphaled I; vaern S6");

    // The note's date and time lead, then the Vedr lookup, then the text and keys.
    decl(m_cdNotater, "DATO D; TID S60");
    lk(m_cdNotater, "Vedr", S, 80, "lsnnr", m_cdNorm32, "lsnnr", "lsnbet");
    decl(m_cdNotater,
         "NOTAT S1000; fotoExists I ro; id A key; kardex_id I; languageid S8; lsnnr S6; konsnr S4; FileExt S5");
    title(m_cdNotater, {{"DATO", "Dato"}});

    decl(m_cdMarkbeh, "DATO D; STADIUM S5");
    lk(m_cdMarkbeh, "lsnnavn", S, 50, "LSNNR", m_cdNorm03_06_lu, "LSNNR", "lsnnavn");
    decl(m_cdMarkbeh, "MGD F");
    lk(m_cdMarkbeh, "enhed", S, 5, "LSNNR", m_cdNorm03_06_lu, "LSNNR", "ENHED");
    // LSNNR, the key of both lookups, is declared after them.
    decl(m_cdMarkbeh, "id A; kardex_id I; LSNNR S6; OMFANG S6");
    lk(m_cdMarkbeh, "OmfangLsnbet", S, 20, "OMFANG", m_cdNorm35, "lsnnr", "lsnbet");
    // Bound to the group list when the basic-treatment page starts.
    lk(m_cdMarkbeh, "GroupDisplayTextLookup", S, 100, "LSNNR", nullptr, "LSNNR", "");
    title(m_cdMarkbeh, {{"DATO", "Dato"}, {"lsnnavn", "Middel"}, {"MGD", "Mængde/ha"}, {"enhed", "Enhed"}});

    // The four lookups below read LSNBET from one table, each through its own *_lsnnr field.
    decl(m_cdorg50notater, "id A; kardex_id I; Aar_lsnnr S6; Saedskifte_lsnnr S6; Halm S3; OrgTilf_lsnnr S6; "
                           "Sikkerhed_lsnnr S6");
    lk(m_cdorg50notater, "Aar", S, 72, "Aar_lsnnr", m_cdNorm27_Lu, "LSNNR", "LSNBET");
    lk(m_cdorg50notater, "Saedskifte", S, 72, "Saedskifte_lsnnr", m_cdNorm27_Lu, "LSNNR", "LSNBET");
    lk(m_cdorg50notater, "OrgTilf", S, 72, "OrgTilf_lsnnr", m_cdNorm27_Lu, "LSNNR", "LSNBET");
    lk(m_cdorg50notater, "Sikkerhed", S, 72, "Sikkerhed_lsnnr", m_cdNorm27_Lu, "LSNNR", "LSNBET");

    // AAR is read-only.
    decl(m_cdOrg_stof, "id A; kardex_id I; AAR S4 ro; AFGRNR S6; E_AFGR S6; PLOVTID S3; PLOVAAR S4; H_NEDM S3");
    lk(m_cdOrg_stof, "Afgroede", S, 20, "AFGRNR", m_cdNorm01, "LSNNR", "LSNBET");
    lk(m_cdOrg_stof, "EAfgroede", S, 20, "E_AFGR", m_cdNorm01, "LSNNR", "LSNBET");
    title(m_cdOrg_stof, {{"AAR", "År"}});
    decl(m_cdOrg_st1, "id A; org_stof_id I; UDB_AAR S4; LSNNR S6; MGD F; UDB_TID S3");
    // The years worked out from a month show in no column: named as the server names them, in the
    // session's language (a kept change lists them).
    m_cdOrg_stof->fieldByName(QStringLiteral("PLOVAAR"))
        .setDisplayLabel(
            getTranslation(QStringLiteral("AppServer"), QStringLiteral("field.plovaar"), QStringLiteral("Pløjeår")));
    // Unlike the title calls, these labels are fetched through getTranslation under AppServer
    // keys.
    m_cdOrg_st1->fieldByName(QStringLiteral("UDB_AAR"))
        .setDisplayLabel(getTranslation(QStringLiteral("AppServer"), QStringLiteral("field.udb_aar"),
                                        QStringLiteral("Udbringningsår")));
    lk(m_cdOrg_st1, "lsnbet", S, 25, "LSNNR", m_cdNorm04, "LSNNR", "LSNBET");
    lk(m_cdOrg_st1, "Enhed", S, 2, "LSNNR", m_cdNorm04, "LSNNR", "ENHED");

    decl(m_cdFakbet, "id A ro; kardex_id I; FAKNR I; FAKBET S60; STATUS S1");

    // These are the fields TFbRows reads: forsbeh_id, forsdos_id and sekmid_id decide hasTime,
    // hasDose and hasSpec; UDFOERT gives marked, forsbeh_status gives lockedPlan and the presence
    // of ledtxt_id enables add.
    ClientDataSet* fb = m_cdFb;
    // sekmid_id is this dataset's auto key; forsbeh_id and forsdos_id are plain read-only
    // integers, and none of the three has the key flag.
    decl(fb, "kardex_id I; ledtxt_id I ro; LEDNR I ro; FAKNR I; ledtxt_status S1; forsbeh_id I ro; BEH_NR I ro; "
             "forsbeh_status S1; UDFOERT S3 ro; DATO D; STADIUM S5; fb_ok S3 ro; forsdos_id I ro; forsdos_lsnnr S6; "
             "forsdos_status S1; forsdos_mgd F; sekmid_id A ro; sekmid_lsnnr S6; sekmid_status S1; sekmid_mgd F");
    calc(fb, "forsdos_lsnnavn", S, 40);
    // A dose's and a specification's product by name, whatever the code (a kept change tells names, not codes).
    lk(fb, "forsdos_produkt", S, 40, "forsdos_lsnnr", m_cdNorm03_06_lu, "LSNNR", "lsnnavn");
    lk(fb, "sekmid_produkt", S, 40, "sekmid_lsnnr", m_cdNorm03_06_lu, "LSNNR", "lsnnavn");
    calc(fb, "forsdos_enhed", S, 3);
    calc(fb, "sekmid_lsnnavn", S, 40);
    calc(fb, "sekmid_enhed", S, 3);
    // Read-only integers; TFbRows treats a row as the first of its level, dose or specification
    // run when the flag is 1.
    decl(fb, "isFirstforsbeh_id I ro; isFirstforsdos_id I ro; isFirstsekmid_id I ro");
    calc(fb, "ikkeudfoertindex", I);
    calc(fb, "behandlingstid", S, 100);
    // lednavn, behtid and ledAttr are calculated columns that TFbRows tests by name; calc makes
    // them read-only.
    calc(fb, "lednavn", S, 3);
    decl(fb, "behtidnr S6; supbeh S110");
    calc(fb, "behtid", S, 160);
    decl(fb, "stadium1 S5; stadium2 S5; dato1 D");
    // Lookup on behtidnr, declared just before.
    lk(fb, "behtidlu", S, 60, "behtidnr", m_cdNorm13, "lsnnr", "lsnbet");
    decl(fb, "AfgrNr S6; EAfgrNr S6");
    calc(fb, "ledAttr", S, 10);
    decl(fb, "OPTMARK S8; AFPRSTAT S16");

    decl(m_cdTerminaler, "id A ro; tvk_nr I; nr I; navn S35; lastupdatepc D; lastupdateht D");
    decl(m_cdHlpUrls, "hlpItem S20; hlpUrl S100");
    decl(m_cdDesignLog, "id A ro; kardex_id I; designLog M");
    decl(m_cdAdrNumre, "tvk_nr I; KONSNR S4; KONSNAVN S25");

    ClientDataSet* a = m_cdAktivitet;
    // Type is nw; Stadium1Dato, ugenr and aar are read-only and are paired with the calculated
    // Stadium1DatoCal, ugeCal and aarCal below.
    decl(a, "id A ro key; kardex_id I; Maaltid S3 ro; MtBet S110; Status S20; Stadium1 S5; Dato1 D; PlanStadium S5; "
            "PlanDato D; Type S1 nw; Tekst S100; UgeFlyt I; Stadium1Dato D ro; ugenr I ro; aar I ro");
    calc(a, "Stadium1DatoCal", D);
    calc(a, "ugeCal", I);
    calc(a, "aarCal", I);
    // The move list repeats part of the activity fields, mostly read-only, with UgeFlyt and Status
    // writable.
    decl(m_cdAktivitetFlyt,
         "id A ro key; kardex_id I ro; Maaltid S3 ro; MtBet S110 ro; Tekst S100 ro; UgeFlyt I; Status S20");
    // A status as the session's language names it (a kept change tells it so).
    for (ClientDataSet* ds : {m_cdAktivitet, m_cdAktivitetFlyt})
        lk(ds, "StatusTekst", S, 40, "Status", m_cdStatusTekster, "kode", "tekst");

    decl(m_cdMaalparmAktivitet, "lsnnr S6; maaltid_id I; DATO D; STADIUM S5; MP_OK S3; UDFOERT S3");
    lk(m_cdMaalparmAktivitet, "lsnnavn", S, 20, "lsnnr", m_cdNorm07, "lsnnr", "lsnnavn");
    title(m_cdMaalparmAktivitet, {{"DATO", "Dato"}, {"STADIUM", "Stadium"}, {"MP_OK", "OK"}, {"UDFOERT", "Udført"}});
    // Only kardex_id, BEH_NR, DATO and UDFOERT are writable.
    decl(m_cdForsbehAktivitet,
         "kardex_id I; ledbet S6 ro; behtid S110 ro; BEH_NR I; DATO D; tekst S200 ro; UDFOERT S3");
    title(m_cdForsbehAktivitet, {{"ledbet", "Led"},
                                 {"BEH_NR", "Beh. nr."},
                                 {"DATO", "Dato"},
                                 {"tekst", "Behandlinger"},
                                 {"UDFOERT", "Udført"}});
    decl(m_cdAktivitetTekster, "Tekst S100");
    // The weekly plan's auto key is aktivitet_id; it has no field named id.
    decl(m_cdUgeplan, "aktivitet_id A ro; kardex_id I ro; UgeFlyt I ro; tvk_nr I; egetnr I; PLANNR S9; LBNR S3; TITEL "
                      "S65; Maaltid S3; MtBet S40; "
                      "Tekst S100; Status S20; Stadium1Dato D ro; ugenr I ro; aar I ro; navn S35; adr1 S35; adr2 S35; "
                      "postnr S4; tlfnr S11; mobiltlf S11; postby S25; forsoegsgruppe_id I; adrsNr S4");
    decl(m_cdForsbeh_language, "id A ro; forsbeh_id I; supbeh S110; languageid S8");
    decl(m_cdNotater_language, "id A ro; languageid S8; notater_id I; tid S60; notat S1000");
    decl(m_cdNotaterFoto, "id I; foto Y; FileExt S5; FileName S255"); // a note's first attachment row takes its id

    ClientDataSet* pg = m_cdParcMaalGrid;
    decl(pg, "id A ro key; maalparm_id I");
    // A lookup of a lookup: it reads lsnnavn, which m_cdMaalparm itself gets through its own
    // lookup.
    lk(pg, "maalparm_navn", S, 46, "maalparm_id", m_cdMaalparm, "id", "lsnnavn");
    decl(pg, "INTNR I");
    // Seven lookups on INTNR read design fields, the calculated Lednavn included.
    lk(pg, "Lednavn", S, 8, "INTNR", m_cdDesign, "INTNR", "Lednavn");
    lk(pg, "Rk", I, 0, "INTNR", m_cdDesign, "INTNR", "RK");
    lk(pg, "Parcnr", I, 0, "INTNR", m_cdDesign, "INTNR", "PARCNR");
    lk(pg, "Gent", I, 0, "INTNR", m_cdDesign, "INTNR", "GENT");
    lk(pg, "Ledfra", I, 0, "INTNR", m_cdLedfraParcmaal, "INTNR", "INTNR");
    lk(pg, "Parctype", S, 6, "INTNR", m_cdDesign, "INTNR", "PARCTYPE");
    decl(pg, "outlayer I");
    // ParcnrRuteNr sits between outlayer and the RuteNr lookup.
    calc(pg, "ParcnrRuteNr", S, 20);
    lk(pg, "RuteNr", I, 0, "INTNR", m_cdDesign, "INTNR", "RUTENR");
    lk(pg, "UdenVaernNr", I, 0, "INTNR", m_cdDesign, "INTNR", "UdenVaernNr");
    title(pg, {{"Rk", "Række"}, {"Parcnr", "Parcel"}, {"UdenVaernNr", "Uden værn nr"}});

    // Unlike the parcel grid, this id has no key flag.
    ClientDataSet* lg = m_cdLedmaalGrid;
    decl(lg, "id A ro; maalparm_id I");
    lk(lg, "maalparm_navn", S, 46, "maalparm_id", m_cdMaalparm, "id", "lsnnavn");
    decl(lg, "LF1 I; LF2 I; LF3 I; LF4 I");
    calc(lg, "Lednavn", S, 8);
    // Ledfra matches on all four LF fields at once, passed as one semicolon-separated list on both
    // sides, and returns lf1.
    lk(lg, "Ledfra", I, 0, "LF1;LF2;LF3;LF4", m_cdLedfraLedmaal, "LF1;LF2;LF3;LF4", "lf1");
    // Parctype is calculated here, while the parcel grid looks it up from the design.
    calc(lg, "Parctype", S, 6);

    decl(m_cdForsmaalGrid, "id A ro; maalparm_id I");
    lk(m_cdForsmaalGrid, "maalparm_navn", S, 46, "maalparm_id", m_cdMaalparm, "id", "lsnnavn");
    // No id or key flag, just kardex_id and four integers.
    decl(m_cdKardex_Forholdstalsled,
         "kardex_id I; ForholdstalsLedNrF1 I; ForholdstalsLedNrF2 I; ForholdstalsLedNrF3 I; "
         "ForholdstalsLedNrF4 I");
}

} // namespace fennaro
