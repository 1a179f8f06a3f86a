/*
 * Holds the default text for each key the terminal exchange shows or logs, and turns keys into
 * finished texts. A key is resolved through a translator, then htFill puts values into its
 * placeholders: "%s" takes the values in order, "%1" to "%9" takes them by position. htTranslate
 * applies this to a text whose values may themselves be keyed texts, translating them first.
 * htIncompleteText builds the summary of refused registrations and held trials, and
 * defaultHtTranslator looks each key up under the window's name with this table's text as the
 * default.
 */
#include "HtTexts.h"

#include "Translation.h"

namespace fennaro::terminals {

// The table is a function-local static, built once on the first call and then shared by reference
// by every caller, including the htKeyName entries. Its order is the order htDefaultText searches
// in, so if a key appeared twice, only its first text would ever be found.
const QList<QPair<QString, QString>>& htDefaultTexts()
{
    // Entries use either placeholder style: "%s" fills in order of use, while "%1".."%9" picks a
    // value by number. htFill handles both, so a text may be written in either style. Texts keyed
    // by htKeyName hold the file messages, with field and file names as their own entries for use
    // as nested values.
    static const QList<QPair<QString, QString>> texts{
        // The exchange control
        {QStringLiteral("string.opretterMapper"), QStringLiteral("Opretter mapper til håndterminalfiler")},
        {QStringLiteral("string.msgStartKommunikation"), QStringLiteral("Starter kommunikation med håndterminal")},
        {QStringLiteral("string.msgForbinder"), QStringLiteral("Forbinder til håndterminal")},
        {QStringLiteral("string.msgKopiererFraHt"), QStringLiteral("Kopierer filer fra håndterminal")},
        {QStringLiteral("string.msgFortolkerFraHt"), QStringLiteral("Fortolker data fra håndterminalen")},
        {QStringLiteral("string.msgKopiererTilHt"), QStringLiteral("Kopierer filer til håndterminal")},
        {QStringLiteral("string.msgUpdateDb"),
         QStringLiteral("Opdaterer Tovelundsdatabase med håndterminalregistreringer")},
        {QStringLiteral("string.msgUpdateDbOk"), QStringLiteral("Opdatering af Tovelundsdatabase færdig")},
        {QStringLiteral("string.msgUpdateDbFejl"), QStringLiteral("Opdateringen stoppede p.g.a. fejl")},
        {QStringLiteral("string.msgKommunikationsFejl"),
         QStringLiteral("Afbrydes, fordi kommunikationsserver er stoppet")},
        {QStringLiteral("string.msgIngenNyeData"), QStringLiteral("Ingen nye data fra håndterminal")},
        {QStringLiteral("string.msgMakeFiles"), QStringLiteral("Danner filer til håndterminal")},
        {QStringLiteral("string.msgWaitKvServer"), QStringLiteral("Vent... KV-Server kopierer filer til håndterminal")},
        {QStringLiteral("string.msgForkertCom"), QStringLiteral("Afbrudt, fordi COM-porten er forkert")},
        {QStringLiteral("string.msgTimeout"),
         QStringLiteral("Afbrudt, kunne ikke forbinde til terminal. Prøv en gang til - det hjælper ofte.\rHvis det "
                        "ikke hjælper skal du checke forbindelse, COM-port etc. Vær også sikker på, at du har valgt "
                        "\"Opdater\" på håndterminalen")},
        {QStringLiteral("string.msgCancelled"), QStringLiteral("Afbrudt af bruger")},
        {QStringLiteral("string.msgForkertSti"), QStringLiteral("Afbrudt, fordi stien til filerne ikke er gyldig.")},
        {QStringLiteral("string.msgErrorNo"), QStringLiteral("Afbrudt, fordi der opstod en fejl. Fejlnummer:")},
        {QStringLiteral("string.msgForkertTerminal"),
         QStringLiteral("Afbrudt, fordi det er en forkert terminal. Den du har forbundet er nr:")},
        // The server update
        {QStringLiteral("string.logLedmaal"), QStringLiteral("Ledmålnger --> ")},
        {QStringLiteral("string.logForsmaal"), QStringLiteral("Forsøgsmålnger --> ")},
        {QStringLiteral("string.logMaalparm"), QStringLiteral("Måleparametre --> ")},
        {QStringLiteral("string.logMaaltid"), QStringLiteral("Måletider --> ")},
        {QStringLiteral("string.logOpdatererDb"), QStringLiteral("Opdaterer VL-database")},
        {QStringLiteral("string.logOpdaterer"), QStringLiteral("Opdaterer ---->")},
        {QStringLiteral("string.logOpdateringIkkeSuccesfuld"), QStringLiteral("Opdatering af %s, %s lykkedes ikke")},
        {QStringLiteral("string.logIgnored"), QStringLiteral("Følgende værdier blev ignoreret:")},
        {QStringLiteral("string.logLed"), QStringLiteral("Led")},
        {QStringLiteral("string.logIntnr"), QStringLiteral("Intnr")},
        {QStringLiteral("string.logMaaleparameter"), QStringLiteral("Måleparameter")},
        {QStringLiteral("string.logMaalparmIgnoreret"),
         QStringLiteral("Data fra håndterminal ignoreret, fordi måleparametren var godkendt i forvejen")},
        {QStringLiteral("string.msgMaalparmGodkendt"),
         QStringLiteral("Måleparametren %s er godkendt til KV på din PC.\rDet anbefales, at du beholder dataene som "
                        "ligger på din PC. Du kan senere læse de data, som håndterminalen forsøgte at aflevere i "
                        "loggen.\rVil du beholde dataene på PC ?")},
        {QStringLiteral("string.logAlleredeOverfoert"),
         QStringLiteral("Allerede overført ved en tidligere udlæsning - ikke skrevet igen")},
        {QStringLiteral("string.logIkkeSkrevet"), QStringLiteral("Værdier ikke skrevet:")},
        {QStringLiteral("string.logVaerdierGemt"), QStringLiteral("%s værdier gemt i forsøg %s, %s")},
        {QStringLiteral("string.logVaerdierGemt1"), QStringLiteral("%s værdi gemt i forsøg %s, %s")},
        {QStringLiteral("string.logNotatForkortet"),
         QStringLiteral("Notatet havde %s tegn og er gemt forkortet til 1000 tegn")},
        {QStringLiteral("string.logParcmaal"), QStringLiteral("Parcelmålnger --> ")},
        {QStringLiteral("string.logFilBeskadiget"),
         QStringLiteral("Filen %s kan ikke læses. Forsøgets filer bliver på håndterminalen og læses igen ved næste "
                        "udveksling.")},
        {QStringLiteral("string.logVaerdierUdenParameter"),
         QStringLiteral("værdierne af måletid %1, nr. %2 har ingen måleparameter i filen")},
        {QStringLiteral("string.logNiveauUgyldigt"),
         QStringLiteral("post %1: niveaukoden %2 er hverken forsøg (0), led (1) eller parcel (2)")},
        {QStringLiteral("string.logForsoegUkendt"),
         QStringLiteral("Forsøg %s, %s findes ikke blandt dine forsøg. Dets registreringer bliver på håndterminalen.")},
        {QStringLiteral("string.logVaerdiAfvist"), QStringLiteral("værdien %s %s og er ikke gemt")},
        {QStringLiteral("string.logVaerdiUdenEnhed"),
         QStringLiteral("værdien %s er ikke gemt: forsøget har ikke dette nummer")},
        {QStringLiteral("string.logVaerdierAfvist"),
         QStringLiteral("%s værdier fra håndterminalen er ikke gemt i forsøg %s, %s (se detaljerne)")},
        {QStringLiteral("string.logVaerdierAfvist1"),
         QStringLiteral("%s værdi fra håndterminalen er ikke gemt i forsøg %s, %s (se detaljerne)")},
        {QStringLiteral("string.logSpoergerIgen"), QStringLiteral("Serveren spurgte igen om godkendte måleparametre")},
        // The file builder
        {QStringLiteral("string.logIkkeAfslutF"), QStringLiteral("Ikke afsluttede måledata, forsøgsniveau")},
        {QStringLiteral("string.logIkkeAfslutL"), QStringLiteral("Ikke afsluttede måledata, ledniveau")},
        {QStringLiteral("string.logIkkeAfslutP"), QStringLiteral("Ikke afsluttede måledata, parcelniveau")},
        {QStringLiteral("string.logIngenForsoeg"), QStringLiteral("Ingen forsøg til terminal")},
        {QStringLiteral("string.logGrundoplysninger"), QStringLiteral("Grundoplysninger --> ")},
        {QStringLiteral("string.logNorm07"), QStringLiteral("Normtabeller --> Norm07")},
        {QStringLiteral("string.logNorm08"), QStringLiteral("Normtabeller --> Norm08")},
        {QStringLiteral("string.logNorm13"), QStringLiteral("Normtabeller --> Norm13")},
        {QStringLiteral("string.logForsoegIkkeSendt"), QStringLiteral("Forsøg %s, %s sendes ikke til håndterminalen:")},
        {QStringLiteral("string.logSkabelonOk"), QStringLiteral("Skabelon OK på HT for: ")},
        {QStringLiteral("string.logUdlaeserSkabelon"), QStringLiteral("Udlæser skabelon til: ")},
        {QStringLiteral("string.logLeddesign"), QStringLiteral("Leddesign")},
        {QStringLiteral("string.logParceldesign"), QStringLiteral("Parceldesign")},
        {QStringLiteral("string.logMaaleparametre"), QStringLiteral("Måleparametre")},
        {QStringLiteral("string.logMaaletider"), QStringLiteral("Måletider")},
        {QStringLiteral("string.logPlannrUgyldigt"),
         QStringLiteral("plannummeret \"%s\" kan ikke sendes til en håndterminal (højst ni cifre)")},
        {QStringLiteral("string.logLbnrUgyldigt"),
         QStringLiteral("løbenummeret \"%s\" kan ikke sendes til en håndterminal (0 til 32767)")},
        {QStringLiteral("string.logNiveauUkendt"),
         QStringLiteral("måleparameter %s ved måletid %s har niveauet \"%s\", hverken Forsøg, Led eller Parcel")},
        {QStringLiteral("string.logParameterkodeUgyldig"), QStringLiteral("parameterkoden \"%s\" er ikke et tal")},
        {QStringLiteral("string.logStadiumUgyldigt"), QStringLiteral("stadiet \"%s\" er ikke et tal")},
        {QStringLiteral("string.logFilerBeholdes"),
         QStringLiteral("Forsøg %s, %s: håndterminalens registreringer er ikke overført; forsøgets filer sendes ikke "
                        "denne gang")},
        {QStringLiteral("string.logForMangeParametre"),
         QStringLiteral("Flere end 50 måleparametre med værdier på et niveau - værdierne sendes ikke for:")},
        // The window
        {QStringLiteral("caption"), QStringLiteral("Opdaterer håndterminal")},
        {QStringLiteral("lblTerminal.caption"), QStringLiteral("&Håndterminal:")},
        {QStringLiteral("btnCancel.caption"), QStringLiteral("&Afbryd")},
        {QStringLiteral("grpStates.caption"), QStringLiteral("Forløb")},
        {QStringLiteral("lblState0.caption"), QStringLiteral("Start kommunikation")},
        {QStringLiteral("lblState1.caption"), QStringLiteral("Forbind til håndterminal")},
        {QStringLiteral("lblState2.caption"), QStringLiteral("Læs og fortolk data fra håndterminal")},
        {QStringLiteral("lblState3.caption"), QStringLiteral("Dan filer til håndterminal")},
        {QStringLiteral("lblState4.caption"), QStringLiteral("Kopier filer til håndterminal")},
        {QStringLiteral("lblCopying.caption"), QStringLiteral("Kopierer:")},
        {QStringLiteral("lblMaster.caption"), QStringLiteral("Forløb")},
        {QStringLiteral("lblDetail.caption"), QStringLiteral("Detaljer")},
        {QStringLiteral("string.msgAfbryderEfterTrin"),
         QStringLiteral("Afbryder, når det igangværende trin er færdigt")},
        {QStringLiteral("string.msgOpdateringOk"), QStringLiteral("Håndterminalen er opdateret")},
        {QStringLiteral("string.msgOpdateretIkkeAlt"),
         QStringLiteral("Håndterminalen er opdateret, men ikke alt kom med: %1, %2 - se loggen")},
        {QStringLiteral("string.msgRegistreringerAfvist"), QStringLiteral("%1 registreringer afvist")},
        {QStringLiteral("string.msgRegistreringerAfvist1"), QStringLiteral("%1 registrering afvist")},
        {QStringLiteral("string.msgForsoegHoldtTilbage"), QStringLiteral("%1 forsøg holdt tilbage")},
        {QStringLiteral("string.msgForsoegHoldtTilbage1"), QStringLiteral("%1 forsøg holdt tilbage")},
        {QStringLiteral("btnLuk.caption"), QStringLiteral("&Luk")},
        {QStringLiteral("btnVisLog.caption"), QStringLiteral("&Vis log")},
        {QStringLiteral("string.btnJa"), QStringLiteral("&Ja")},
        {QStringLiteral("string.btnNej"), QStringLiteral("&Nej")},
        {QStringLiteral("string.btnAlle"), QStringLiteral("&Alle")},
        // Texts of the exchange's own failures and notes
        {QStringLiteral("string.msgKanIkkeStarte"), QStringLiteral("Kan ikke starte \"%1\". Fejlkode %2")},
        {QStringLiteral("string.msgRegistreringerGemt"),
         QStringLiteral("Håndterminalens registreringer er gemt i databasen.")},
        {QStringLiteral("string.msgTerminalBeholderFiler"),
         QStringLiteral("Håndterminalen beholder sine filer. Opdater den igen: det, der allerede er gemt, gemmes ikke "
                        "igen.")},
        {QStringLiteral("string.msgServerForbindelseTabt"), QStringLiteral("Forbindelsen til serveren er afbrudt.")},
        {QStringLiteral("string.msgSynkroniseringsproblem"),
         QStringLiteral("Opdatering af håndterminal fejlede pga. et synkroniseringsproblem")},
        {QStringLiteral("string.logNorm07SendesIkke"), QStringLiteral("Normtabel 07: %1, %2 %3 sendes ikke")},
        {QStringLiteral("string.logNorm08SendesIkke"), QStringLiteral("Normtabel 08: %1, stadiet \"%2\" sendes ikke")},
        {QStringLiteral("string.logParameterNr"), QStringLiteral("  måletid %1, nr. %2")},
        {QStringLiteral("string.logFilFejl"), QStringLiteral("Filen %1: %2")},
        // The terminal files' refusals and notes: messages, fields in words, kinds of file
        {htKeyName(HtKey::FeltPasserIkke), QStringLiteral("%1 %2 passer ikke i %3 (%4 til %5)")},
        {htKeyName(HtKey::Post), QStringLiteral("I %1, post %2: %3")},
        {htKeyName(HtKey::RestSprunget),
         QStringLiteral("I %1 er %2 bytes efter den sidste hele post (%3 bytes) sprunget over")},
        {htKeyName(HtKey::MaaltidToCifre), QStringLiteral("måletidens nummer %1 har ikke to cifre")},
        {htKeyName(HtKey::SupFuld),
         QStringLiteral("De supplerende tekster fylder over %1 bytes; \"%2\" og teksterne efter den sendes ikke")},
        {htKeyName(HtKey::SupForbiSlut), QStringLiteral("Den supplerende tekst ved position %1 ligger efter slutningen "
                                                        "af sin fil på %2 bytes og læses som ingen tekst")},
        {htKeyName(HtKey::TilladUfaerdig),
         QStringLiteral("I filen med tilladte værdier er %1 bytes af en ufærdig linje til sidst sprunget over")},
        {htKeyName(HtKey::ForMangeParametre),
         QStringLiteral("%1 måleparametre med værdier på ét niveau kan ikke være i en værdifil (højst %2)")},
        {htKeyName(HtKey::VaerdifilKort),
         QStringLiteral("Værdifilen på %1 bytes er kortere end sit hoved på %2 bytes")},
        {htKeyName(HtKey::VaerdifilAntal),
         QStringLiteral("Værdifilen angiver %1 måleparametre; en værdifil har højst %2")},
        {htKeyName(HtKey::Hoved), QStringLiteral("I værdifilens hoved, måleparameter %1: %2")},
        {htKeyName(HtKey::IkkeHeltal), QStringLiteral("\"%1\" er ikke et gyldigt heltal")},
        {htKeyName(HtKey::FeltIkkeHeltal), QStringLiteral("%1 \"%2\": \"%3\" er ikke et gyldigt heltal")},
        {htKeyName(HtKey::PlannrForLangt),
         QStringLiteral("plannummeret %1 kan ikke sendes til en håndterminal: det må højst have ni cifre")},
        {htKeyName(HtKey::LbnrNegativt),
         QStringLiteral("løbenummeret %1 kan ikke sendes til en håndterminal: det er negativt")},
        {htKeyName(HtKey::IkkeFilnavn),
         QStringLiteral("\"%1\" er ikke navnet på en forsøgsfil fra håndterminalen (plannummer og løbenummer "
                        "hexadecimalt, adskilt af et punktum)")},
        {htKeyName(HtKey::FilnavnIntetForsoeg),
         QStringLiteral("Filen \"%1\" angiver plan %2, løbenummer %3, som intet forsøg kan have")},
        {htKeyName(HtKey::DatoUdenfor),
         QStringLiteral("Datoen %1 kan ikke sendes til håndterminalen (%2 til %3) og sendes som ingen dato")},
        {htKeyName(HtKey::MaaltidUdenKode), QStringLiteral("en måletid uden kode kan ikke sendes til en håndterminal")},
        {htKeyName(HtKey::DagIkkeDato),
         QStringLiteral("Dagnummeret %1 er ingen dato, håndterminalen kan have, og sendes som ingen værdi")},
        {htKeyName(HtKey::KanIkkeOpretteMappe), QStringLiteral("Mappen %1 kan ikke oprettes")},
        {htKeyName(HtKey::KanIkkeSlette), QStringLiteral("Filen %1 kan ikke slettes")},
        {htKeyName(HtKey::StiUdenfor), QStringLiteral("Stien \"%1\" er ikke en sti i håndterminalens mappetræ")},
        {htKeyName(HtKey::StiForlader), QStringLiteral("Stien \"%1\" fører ud af håndterminalens mappetræ")},
        {htKeyName(HtKey::KanIkkeLaese), QStringLiteral("Håndterminalens fil %1 kan ikke læses")},
        {htKeyName(HtKey::ForStor),
         QStringLiteral("Håndterminalens fil %1 er større end %2 bytes; ingen fil fra en håndterminal er så stor")},
        {htKeyName(HtKey::KanIkkeSkrive), QStringLiteral("Filen %1 kan ikke skrives: %2")},
        {htKeyName(HtKey::KanIkkeFjerneResultat), QStringLiteral("Den gamle resultatfil %1 kan ikke slettes")},
        {htKeyName(HtKey::PostAfkortet),
         QStringLiteral("I %1 er den sidste post afkortet: %2 bytes efter den sidste hele post (%3 bytes)")},
        {htKeyName(HtKey::SupAfkortet),
         QStringLiteral("Den supplerende tekst ved position %1 ligger efter slutningen af sin fil på %2 bytes: filen "
                        "er afkortet")},
        {htKeyName(HtKey::FeltLednr), QStringLiteral("lednummer")},
        {htKeyName(HtKey::FeltIntnr), QStringLiteral("internt parcelnummer")},
        {htKeyName(HtKey::FeltRaekke), QStringLiteral("række")},
        {htKeyName(HtKey::FeltParcnr), QStringLiteral("parcelnummer")},
        {htKeyName(HtKey::FeltDelblok), QStringLiteral("delblok")},
        {htKeyName(HtKey::FeltGentagelse), QStringLiteral("gentagelse")},
        {htKeyName(HtKey::FeltParctype), QStringLiteral("parceltypens kode")},
        {htKeyName(HtKey::FeltStatus), QStringLiteral("status")},
        {htKeyName(HtKey::FeltNiveau), QStringLiteral("niveaukode")},
        {htKeyName(HtKey::FeltParamnr), QStringLiteral("måleparameterens nummer")},
        {htKeyName(HtKey::FeltStadium), QStringLiteral("stadium")},
        {htKeyName(HtKey::FeltStadiekode), QStringLiteral("stadiets kode")},
        {htKeyName(HtKey::FeltTekstposition), QStringLiteral("tekstens position")},
        {htKeyName(HtKey::FeltAntalEnheder), QStringLiteral("antal enheder")},
        {htKeyName(HtKey::FeltKonvertering), QStringLiteral("konverteringskode")},
        {htKeyName(HtKey::FeltEnhed), QStringLiteral("enhedsnummer")},
        {htKeyName(HtKey::FeltGruppe), QStringLiteral("gruppekode")},
        {htKeyName(HtKey::FeltDecimaler), QStringLiteral("antal decimaler")},
        {htKeyName(HtKey::FeltMax), QStringLiteral("maksimum")},
        {htKeyName(HtKey::FeltMin), QStringLiteral("minimum")},
        {htKeyName(HtKey::FeltStdflad), QStringLiteral("standardmåleflade")},
        {htKeyName(HtKey::FeltSkala), QStringLiteral("skala")},
        {htKeyName(HtKey::FeltLbnr), QStringLiteral("løbenummer")},
        {htKeyName(HtKey::FeltStadieskala), QStringLiteral("stadieskala")},
        {htKeyName(HtKey::FeltMaaltid), QStringLiteral("måletid")},
        {htKeyName(HtKey::FilLed), QStringLiteral("filen med leddesign")},
        {htKeyName(HtKey::FilParc), QStringLiteral("filen med parceldesign")},
        {htKeyName(HtKey::FilMaaltid), QStringLiteral("filen med måletider")},
        {htKeyName(HtKey::FilMaalparm), QStringLiteral("filen med måleparametre")},
        {htKeyName(HtKey::FilTillad), QStringLiteral("filen med tilladte værdier")},
        {htKeyName(HtKey::FilMaal), QStringLiteral("værdifilen")},
        {htKeyName(HtKey::FilNorm07), QStringLiteral("normtabel 07")},
        {htKeyName(HtKey::FilNorm08), QStringLiteral("normtabel 08")},
        {htKeyName(HtKey::FilNorm13), QStringLiteral("normtabel 13")},
        {htKeyName(HtKey::FilGrundopl), QStringLiteral("filen med grundoplysninger")},
    };
    return texts;
}

// A linear scan over the whole table on every call, returning the first text whose key matches
// exactly. An unknown key gives "_", not an empty string, so a missing entry still shows as a mark
// in the output.
QString htDefaultText(const QString& key)
{
    for (const auto& [k, text] : htDefaultTexts())
        if (k == key) return text;
    return QStringLiteral("_");
}

// Copies text and replaces each placeholder with a value. For example, "Opdatering af %s, %s
// lykkedes ikke" with {"A", "B"} gives "Opdatering af A, B lykkedes ikke", and "Filen %1: %2" with
// {"x", "fejl"} gives "Filen x: fejl". A placeholder with no value left, such as a third "%s" or
// "%3" with two values, is copied unchanged. An empty args list returns the text as it stands.
QString htFill(const QString& text, const QStringList& args)
{
    QString out;
    out.reserve(text.size());
    // Only "%s" advances this counter; "%1" to "%9" leave it alone, so "%s %1" with {"a"} gives "a
    // a".
    qsizetype next = 0; // the next value for a "%s"
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The bound check means a "%" as the last character has no following character to read,
        // and is copied as it is.
        if (c == u'%' && i + 1 < text.size()) {
            const QChar d = text.at(i + 1);
            // Once every value has been used by an earlier "%s", later ones are copied literally
            // rather than read past the end of args.
            if (d == u's' && next < args.size()) {
                out += args.at(next++);
                // Skips the 's' so it is not copied after the value.
                ++i;
                continue;
            }
            // Only one digit is read, so "%12" is value 1 followed by the character "2". "%0"
            // never matches and is copied as is. A number larger than args.size() is also left in
            // the text.
            if (d >= u'1' && d <= u'9' && d.digitValue() <= args.size()) {
                // digitValue gives 1 for '1', so the value sits at index digitValue - 1.
                out += args.at(d.digitValue() - 1);
                ++i;
                continue;
            }
        }
        // Any other character is copied, including a "%" not followed by a usable "s" or digit.
        out += c;
    }
    return out;
}

// Turns an HtText into its final string. A text with an empty key is a literal and is returned
// unchanged. Otherwise each value is translated first, by the same rule, so values can nest. For
// example, a FeltPasserIkke text can carry the FeltLednr key as its first value and gets that
// key's translated name. The key's own text is then filled with those strings.
QString htTranslate(const HtText& text, const HtTranslator& translate)
{
    // A literal's args are ignored; only a keyed text is passed to htFill.
    if (text.key.isEmpty()) return text.literal;
    QStringList args;
    args.reserve(text.args.size());
    // Recursion goes only as deep as the values are nested, since a literal ends it.
    for (const HtText& a : text.args)
        args << htTranslate(a, translate);
    // The translator decides the template, so a translated text must keep the same placeholders
    // for the values to land.
    return htFill(translate(text.key), args);
}

// Builds the summary shown when an update left something behind. With refused = 1 and heldBack = 3
// the default texts give "Håndterminalen er opdateret, men ikke alt kom med: 1 registrering
// afvist, 3 forsøg holdt tilbage - se loggen". The singular is chosen only for exactly 1; zero and
// every other count use the plural key.
QString htIncompleteText(const HtTranslator& translate, int refused, int heldBack)
{
    // One of a kind is told in the singular.
    const auto count = [&](const QString& key, int n) {
        // The singular text's key is the plural key with "1" appended, so each such pair needs
        // both entries in the table. Otherwise htDefaultText returns "_" for the missing one. The
        // count goes into the template's "%1".
        return htFill(translate(n == 1 ? key + u'1' : key), {QString::number(n)});
    };
    // The two finished counts fill "%1" and "%2" of the summary, refused first, then held back.
    return htFill(translate(QStringLiteral("string.msgOpdateretIkkeAlt")),
                  {count(QStringLiteral("string.msgRegistreringerAfvist"), refused),
                   count(QStringLiteral("string.msgForsoegHoldtTilbage"), heldBack)});
}

// Each call of the returned translator hands getTranslation the window name, the key, and this
// table's default text for that key. That repeats the linear search of htDefaultText on every
// lookup.
HtTranslator defaultHtTranslator()
{
    return [](const QString& key) { return getTranslation(kHtWindowName, key, htDefaultText(key)); };
}

} // namespace fennaro::terminals
