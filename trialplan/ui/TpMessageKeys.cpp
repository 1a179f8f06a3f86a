/*
 * Keeps one fixed table of the plan window's messages and serves it in two ways. Each row holds a
 * module, a key and a Danish text. tpMessageKeys returns the module and key of every row.
 * registerTpMessageKeys passes whole rows to addTransLation, but only when the translator is in
 * its translate mode. Both functions walk the same array in declaration order, so a row added to
 * the table shows up in both. Module names match the object names that the pages and dialogs give
 * themselves, such as "dlgPlanret" in TpPlanret.cpp, which looks its texts up under objectName().
 */
#include "TpMessageKeys.h"

#include "Translation.h"

namespace fennaro {

namespace {

// One row of the table. Its three pointers refer to string literals with static storage, so the
// table owns nothing and needs no cleanup. The same key may appear under more than one module, as
// "string.msgPlannrExists" does under dlAddPlanid and dlgForlaengPlan, or "string.textCut" under
// dlgPlanret and frValgtxt. It is the pair of module and key that tells rows apart.
struct TpMessageKey {
    // The object name of the window, page or dialog that shows the message. It is read as Latin-1
    // below, so it must stay plain ASCII.
    const char* module;
    // The key within the module. Like the module, it is read as Latin-1 and is plain ASCII in
    // every row.
    const char* key;
    // Some texts carry placeholders. A caller that uses QString::arg fills "%1" and "%2", as the
    // change-note dialog does with "string.textCut" and the length 200. A "%d" marker is not
    // replaced by QString::arg, so each caller must fill a text in the style its markers use.
    const char* text; // the Danish text
};

// The message keys of the plan window, its pages and dialogs, each under the module that shows it.
const TpMessageKey kKeys[] = {
    {"frmTpMain", "string.addPlanid", "Opret forsøgsplan"},
    {"frmTpMain", "string.deletePlanid", "Slet forsøgsplan"},
    {"frmTpMain", "string.copyPlanid", "Kopier forsøgsplan"},
    {"frmTpMain", "string.pastePlanid", "Indsæt forsøgsplan"},
    {"frmTpMain", "string.forsogExists", "Enkeltforsøg oprettet"},
    {"frmTpMain", "string.fleraarigPlan", "Flerårig plan"},
    {"frmTpMain", "string.godkendtPlan", "Forsøgsplan godkendt"},
    {"frmTpMain", "string.onlyReadAccess", "Du har kun læseadgang"},
    {"frmTpMain", "string.alleGemtKl", "Alle ikke gemte ændringer sendt til server kl: %1"},
    {"frmTpMain", "string.closeUnsaved", "Ændringerne kunne ikke gemmes. Vil du lukke alligevel og kassere dem?"},
    {"frmTpMain", "string.askDeletePlanid", "Vil du slette forsøgsplanen"},
    {"frmTpMain", "string.askSureDeletePlanid", "Er du nu helt sikker på du vil slette forsøgsplanen"},
    {"frmTpMain", "string.cannotDeletePlanId",
     "Du kan ikke slette forsøgsplanen, fordi der er oprettet enkeltforsøg efter planen"},
    {"frmTpMain", "string.cannotDeleteEjSidsteUdfAaar",
     "Du kan ikke slette forsøgsplanen, fordi det er en flerårig plan, og der findes forsøgsplaner i årene efter det "
     "aktuelle år"},
    {"frmTpMain", "string.messageDeltetingPlanid", "Sletter forsøgsplan"},
    {"frmTpMain", "string.messageCopyingPlanid", "Indsætter/kopierer forsøgsplan"},
    {"frmTpMain", "string.messageForlaengerPlanid", "Forlænger forsøgsplan"},
    {"frmTpMain", "string.messageForlaengPlanidIkkeMulig",
     "Du kan ikke forlænge en forsøgsplan, som ingen forsøgsled har."},
    {"frmTpMain", "string.messageGodkendPlanidIkkeMulig",
     "Du kan ikke godkende en forsøgsplan, som ingen forsøgsled har."},
    {"frmTpMain", "string.messageGodkendPlanidIkkeMuligPgaAlpha",
     "Du kan ikke godkende en forsøgsplanen, fordi et alphadesign skal have mellem %d og %d led i faktor 1."},
    {"frmTpMain", "string.messageWarning", "Advarsel"},
    {"frmTpMain", "string.messageShowAgain", "Vis ikke denne meddelelse igen"},
    {"frmTpMain", "string.messageForsoegOprettet",
     "Der er oprettet enkeltforsøg efter forsøgsplanen. Derfor kan du ikke ændre i forsøgsdesign, antal forsøgsled "
     "eller fjerne og indsætte måletider"},
    {"frmTpMain", "string.messageFleraarig",
     "Forsøgsplanen er flerårig. Derfor kan du ikke ændre i forsøgsdesign og i antal forsøgsled."},
    {"frmTpMain", "string.messageGodkendt",
     "Forsøgsplanen er godkendt. Tænk dig derfor om inden du ændrer i forsøgsdesign eller antal forsøgsled."},
    {"frmTpMain", "string.keptForsoegstype", "Forsøgstype"},
    {"frmTpMain", "string.keptForsoegstypeWords", "Plan %1: %2 → %3"},
    {"frmTpMain", "string.messageDeleteFaktorer",
     "Den forsøgstype du skifter til har kun %d faktorer i forhold til den gamle forsøgstyper der har %d faktorer. "
     "Hvis du alligevel skifter forsøgstype slettes de led du har oprettet i faktor %d og opefter."},
    {"frmTpMain", "string.messageDesignNotComplete", "Du skal sætte alle designparametre før design kan vises"},
    {"frmTpMain", "string.messageFaktorsNotComplete",
     "Du skal oprette led i alle forsøgstypens faktorer, før design kan vises"},
    {"frmTpMain", "string.messageAlphaLedantalForkert", "Alphadesign kræver der er mellem %d og %d led"},
    {"frmTpMain", "string.messageDesignUnderstoetterIkkeBeregningsModel",
     "Den valgte forsøgstype understøtter ikke planens beregningsmodel. Vil du skifte til standardmodellen?"},
    {"frmTpMain", "string.planCopied", "Kopieret: %1"},
    {"frmTpMain", "string.addPlanret", "Opret ændringsnotat"},
    {"frmTpMain", "string.deletePlanret", "Slet ændringsnotat"},
    {"frPlanret", "string.askDeletePlanret", "Vil du slette ændringsnotater"},
    {"dlAddPlanid", "string.copyCaption", "Kopier forsøgsplan"},
    {"dlAddPlanid", "string.copyFromPlan", "Kopier fra:"},
    {"dlAddPlanid", "string.msgPlannrExists",
     "Det indtastede plannummer eksisterer i forvejen. Angiv venligst et andet"},
    {"dlAddPlanid", "string.msgPlannrBlank", "Et plannummer kan ikke være blank"},
    {"dlAddPlanid", "string.SketLabelText", "Hvad skete der"},
    {"dlAddPlanid", "string.AarsagLabelText", "Årsag"},
    {"dlAddPlanid", "string.LoesningLabelText", "Løsning"},
    {"dlAddPlanid", "string.InitialerLabelText", "Initialer"},
    {"dlAddPlanid", "string.InfoDialogTitle", "Afvigerrapporter fra forsøg efter den plan, der kopieres:"},
    {"dlAddPlanid", "string.askCopyToClipboard", "Vil du kopiere teksten til udklipsholderen?"},
    {"dlgForlaengPlan", "string.msgPlannrExists",
     "Det indtastede plannummer eksisterer i forvejen. Angiv venligst et andet"},
    {"dlgForlaengPlan", "string.msgPlannrBlank", "Et plannummer kan ikke være blank"},
    {"dlgPlanret", "string.noteGodkendtPlan", "Du skal angive en ændringsnotat, fordi planen er godkendt."},
    {"dlgPlanret", "string.noteIkkeGodkendtPlan", "Angiv ændringsnotat."},
    {"dlgPlanret", "string.textCut", "Teksten er afkortet til %1 tegn."},
    {"dlgPlanret", "string.noteMadeAgain",
     "En anden bruger har slettet ændringsnotatet, mens du skrev det. Det er oprettet igen med din tekst."},
    {"frmTpMain", "string.planGone", "Forsøgsplanen findes ikke længere. En anden bruger har slettet den."},
    {"frmTpMain", "string.planApprovedMeanwhile",
     "Forsøgsplanen er allerede godkendt (%1). Godkendelsen og dens deadline står uændret."},
    {"frGrundbehp", "string.editAdd", "Tilføj grundbehandling"},
    {"frGrundbehp", "string.editDelete", "Slet grundbehandlinger"},
    {"frGrundbehp", "string.editCopy", "Kopier grundbehandlinger"},
    {"frGrundbehp", "string.editPaste", "Indsæt grundbehandlinger"},
    {"frGrundbehp", "string.askDelete", "Slet grundbehandling(er) ?."},
    {"frGrundbehp", "string.addGrundbehCaption", "Tilføj grundbehandlinger"},
    {"frForsbehp", "string.faktor", "Faktor"},
    {"frForsbehp", "string.addLedtxtp", "Opret forsøgsled"},
    {"frForsbehp", "string.addForsbehp", "Opret behandlingstid"},
    {"frForsbehp", "string.askDeleteLednr", "Slet forsøgsled"},
    {"frForsbehp", "string.afgrMangler",
     "Du kan ikke udføre import fra sortssamarbejdet, når forsøgsplanen mangler afgrøde"},
    {"frMaalparmP", "string.deleteMaaltidP", "Slet måletid (inkl. måleparametre)"},
    {"frMaalparmP", "string.ledfraCaption", "Afkryds de led, som der ikke skal måles i"},
    {"frMaalparmP", "string.gentagelsefraCaption", "Afkryds de gentagelser, som der ikke skal måles i"},
    {"frMaalparmP", "string.askDeleteMaaltid", "Vil du slette måletiden"},
    {"frMaalparmP", "string.askDeleteMaalparm", "Vil du slette måleparameteren"},
    {"frMaalparmP", "string.addMaalparmP", "Tilføj måleparameter"},
    {"frMaalparmP", "string.deleteMaalparmP", "Slet måleparameter"},
    {"frMaalparmP", "string.cutMaalparmP", "Klip måleparameter"},
    {"frMaalparmP", "string.copyMaalparmP", "Kopier måleparameter"},
    {"frMaalparmP", "string.pasteMaalparmP", "Indsæt måleparameter"},
    {"frMaalparmP", "string.stadiumPrefix", "St"},
    {"frMaalparmP", "string.datoPrefix", "Dato"},
    {"frMaalparmP", "string.addMaalparmCaption", "Tilføje måleparametre"},
    {"frMaalparmP", "string.editMaalparmCaption", "Ret måleparameter"},
    {"frMaalparmP", "string.kanIkkeSammeMpToGange",
     "Du kan ikke oprette samme måleparameter to gange i samme måletid."},
    {"frMaalparmP", "string.kanIkkeAndreSammeMpToGange",
     "Du kan ikke ændre til en måleparameter, som findes i forvejen i samme måletid."},
    {"frMaalparmP", "string.maaltidSlettet",
     "Måletiden %1 findes ikke længere: en anden bruger har slettet den. Træet viser nu de måletider, der er gemt."},
    {"frMaalparmP", "string.maalparmSlettet",
     "Måleparameteren findes ikke længere i måletiden %1: en anden bruger har slettet den. Træet viser nu de "
     "måleparametre, der er gemt."},
    {"dlLedfrap", "string.notSaved",
     "Valgene kunne ikke gemmes. Vinduet forbliver åbent med dine valg, så du kan prøve igen eller annullere."},
    {"dlAnalyserp", "string.notSaved",
     "Analyserne kunne ikke gemmes. Vinduet forbliver åbent med dine valg, så du kan prøve igen eller annullere."},
    {"frValgtxt", "string.foerBehandlinger", "Før behandlinger"},
    {"frValgtxt", "string.forsoegsBetingelser", "Forsøgsbetingelser"},
    {"frValgtxt", "string.foerMaaleparametre", "Før måleparametre"},
    {"frValgtxt", "string.efterMaaleparametre", "Efter måleparametre"},
    {"frValgtxt", "string.addValgtxt", "Tilføj tekstafsnit"},
    {"frValgtxt", "string.deleteValgtxt", "Slet tekstafsnit"},
    {"frValgtxt", "string.copyValgtxt", "Kopier tekstafsnit"},
    {"frValgtxt", "string.pasteValgtxt", "Indsæt tekstafsnit"},
    {"frValgtxt", "string.cutValgtxt", "Klip tekstafsnit"},
    {"frValgtxt", "string.pasteButtomValgtxt", "Indsæt tekstafsnit nederst"},
    {"frValgtxt", "string.askDeleteValgtxt", "Ønsker du at slette tekstafsnittet"},
    {"frValgtxt", "string.dropOnItself", "Et tekstafsnit kan ikke flyttes hen på sig selv."},
    {"frValgtxt", "string.dragPlacement", "En placering kan ikke flyttes. Træk et tekstafsnit i stedet."},
    {"frValgtxt", "string.textCut", "Teksten er afkortet til %1 tegn."},
    {"frSkitse", "string.addSkitse", "Tilføj skitse"},
    {"frSkitse", "string.deleteSkitse", "Slet skitse"},
    {"frSkitse", "string.askDeleteSkitse", "Vil du slette skitsen"},
    {"frSkitse", "string.viewSkitse", "Vis skitse"},
    {"frSkitse", "string.openCaption", "Vælg en skitse"},
    {"frSkitse", "string.notPicture",
     "Filen \"%1\" er ikke et billede (GIF, JPEG eller PNG) og kan ikke gemmes som skitse."},
    {"frSkitse", "string.fileTooBig", "Filen \"%1\" er større end 20 MB og kan ikke gemmes som skitse."},
    {"frSkitse", "string.fileUnreadable", "Filen \"%1\" kan ikke læses: %2"},
    {"frSkitse", "string.fileNameTooLong", "Filnavnet \"%1\" er for langt; en skitses filnavn må højst have 50 tegn."},
    {"frSkitse", "string.fileNameNotPlain",
     "Filnavnet \"%1\" indeholder et tegn, som en skitses filnavn ikke må have (/, \\, : eller et styretegn)."},
    {"frSkitse", "string.noPreview", "Planen har ingen skitser"},
    {"frSkitse", "string.previewFailed", "Skitsen kan ikke vises"},
    {"frSkitse", "string.pictureFiles", "Billeder"},
    {"frForsbehp", "string.deleteLedtxtp", "Slet forsøgsled"},
    {"frForsbehp", "string.copyLedtxtp", "Kopier forsøgsled"},
    {"frForsbehp", "string.pasteLedtxtp", "Indsæt kopieret forsøgsled"},
    {"frForsbehp", "string.cutLedtxtp", "Klip forsøgsled"},
    {"frForsbehp", "string.pasteButtomLedtxtp", "Indsæt kopieret forsøgsled nederst"},
    {"frForsbehp", "string.deleteForsbehp", "Slet behandlingstid"},
    {"frForsbehp", "string.copyForsbehp", "Kopier behandlingstid"},
    {"frForsbehp", "string.pasteForsbehp", "Indsæt kopieret behandlingstid"},
    {"frForsbehp", "string.cutForsbehp", "Klip behandlingstid"},
    {"frForsbehp", "string.pasteButtomForsbehp", "Indsæt kopieret behandlingstid nederst"},
    {"frForsbehp", "string.askDeleteBehtid", "Slet behandlingstid"},
    {"frForsbehp", "string.askDeleteBehandling", "Slet behandling"},
    {"frForsbehp", "string.askDeleteSpecifikation", "Slet specifikation af behandling"},
    {"frForsbehp", "string.noForstype",
     "Du kan ikke oprette forsøgsled før du har valgt en forsøgtype på forsøgsdesign fanebladet"},
    {"frForsbehp", "string.addForsdosCaption", "Tilføj behandlinger"},
    {"frForsbehp", "string.editForsdosCaption", "Rediger behandling"},
    {"frForsbehp", "string.addSekmidCaption", "Tilføj specifikationer"},
    {"frForsbehp", "string.editSekmidCaption", "Rediger specifikation"},
    {"frForsbehp", "string.cellDialog", "Klik på ..., dobbeltklik eller tryk Enter for at vælge"},
    {"frmGproverp", "string.askDeleteProve", "Slet gødningsprøve"},
    {"frmTpMain", "string.msgNextYearPlanExists",
     "Næste års forsøgsplan %1 findes allerede. Vælg høstår %2 i listen over forsøgsplaner for at se den."},
    {"frmTpMain", "string.msgPlanForlaenget", "Forsøgsplanen er forlænget. Næste års plan er %1 (høstår %2)."},
    {"frmTpMain", "string.afgrIkkeFundet", "Afgrøde ikke fundet: %1"},
    {"frMaalparmP", "string.vaelgMaaltid", "Vælg den måletid i den aktuelle plan, som måleparameteren skal tilføjes."},
    {"frSkitse", "string.sketchNotFoundAfterSave", "Skitsen \"%1\" blev ikke fundet, efter den blev gemt."},
    {"frSkitse", "string.sketchContentNotOpened", "Indholdet af skitsen \"%1\" kunne ikke åbnes."},
};

} // namespace

// Builds a fresh list on every call, with one module/key pair per table row in table order. The
// list therefore has exactly as many entries as the table has rows. Rows for the same module are
// not grouped: "frmTpMain" rows appear both near the start and near the end. The Danish texts are
// left out, so a caller gets only the keys it must look up.
QList<std::pair<QString, QString>> tpMessageKeys()
{
    // The list is local and returned by value. A caller may change its copy without touching the
    // table.
    QList<std::pair<QString, QString>> keys;
    // Each row is read in place through a const reference; nothing in the table is copied or
    // changed.
    for (const TpMessageKey& k : kKeys)
        keys.append({QLatin1String(k.module), QLatin1String(k.key)});
    return keys;
}

// Registration happens only in the translate mode, so that a harvest of keys finds the messages as
// well as the captions. In any other mode this function leaves the translator alone. The Danish
// texts then reach the screen only as the defaults that each call site passes, as planretText does
// in TpPlanret.cpp.
void registerTpMessageKeys()
{
    // This early return is the only guard. Calling the function outside the translate mode does
    // nothing, and calling it twice repeats every addTransLation call.
    if (!TTranslator::instance().addTranslateMode()) return;
    // fromUtf8 is needed because the texts contain æ, ø, å and the "→" arrow, which QLatin1String
    // would turn into wrong characters. Module and key are ASCII, so the cheaper Latin-1 view is
    // exact for them.
    for (const TpMessageKey& k : kKeys)
        addTransLation(QLatin1String(k.module), QLatin1String(k.key), QString::fromUtf8(k.text));
}

} // namespace fennaro
