#include "HtTexts.h"

#include "Translation.h"

namespace fennaro::terminals {

const QList<QPair<QString, QString>>& htDefaultTexts()
{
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
        {QStringLiteral("string.logNotatForkortet"),
         QStringLiteral("Notatet havde %s tegn og er gemt forkortet til 1000 tegn")},
        {QStringLiteral("string.logParcmaal"), QStringLiteral("Parcelmålnger --> ")},
        {QStringLiteral("string.logFilBeskadiget"),
         QStringLiteral("Filen %s kan ikke læses. Forsøgets filer bliver på håndterminalen og læses igen ved næste "
                        "udveksling.")},
        {QStringLiteral("string.logUkendtNiveau"),
         QStringLiteral("Filen %s: en måleparameter med et ukendt niveau er sprunget over.")},
        {QStringLiteral("string.logForsoegUkendt"),
         QStringLiteral("Forsøg %s, %s findes ikke blandt dine forsøg. Dets registreringer bliver på håndterminalen.")},
        {QStringLiteral("string.logVaerdiAfvist"), QStringLiteral("værdien %s %s og er ikke gemt")},
        {QStringLiteral("string.logVaerdiAfrundet"), QStringLiteral("værdien %s er gemt afrundet til %s")},
        {QStringLiteral("string.logVaerdierAfvist"),
         QStringLiteral("%s værdier fra håndterminalen er ikke gemt i forsøg %s, %s (se detaljerne)")},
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
        {QStringLiteral("string.btnJa"), QStringLiteral("&Ja")},
        {QStringLiteral("string.btnNej"), QStringLiteral("&Nej")},
        {QStringLiteral("string.btnAlle"), QStringLiteral("&Alle")},
    };
    return texts;
}

QString htDefaultText(const QString& key)
{
    for (const auto& [k, text] : htDefaultTexts())
        if (k == key) return text;
    return QStringLiteral("_");
}

HtTranslator defaultHtTranslator()
{
    return [](const QString& key) { return getTranslation(kHtWindowName, key, htDefaultText(key)); };
}

} // namespace fennaro::terminals
