/*
 * Holds the register's fixed command table and popup menu table, and the rules read from them.
 * all() builds one static table on first use; find, readsOnly and the shortcut rules work by
 * command name against it. The key Ctrl+K is on three rows of the table, so scopedShortcuts lists
 * the keys whose command depends on the page and scopedShortcutOwner names the one command that
 * owns such a key on a given page. TRegisterMenus gives each popup menu as a list of command names
 * from the table, and maps each page to its edit menu.
 */
#include "RegisterCommands.h"

namespace fennaro {

namespace {
// kAny is an empty page list; the table gives it to general commands such as exit, print, help and
// search.
const QList<int> kAny;
// One-page lists for rows that belong to a single page. Several of them are shared by many rows;
// for example, p5 goes to every Maaltid, Maalparm and Maalinger command.
const QList<int> p0{pgList}, p1{pgGrundopl}, p2{pgGrundbeh}, p3{pgDesign}, p4{pgForsbeh}, p5{pgMaalparm}, p6{pgNotater},
    p7{pgUgeplan};
} // namespace

// Each row gives, in order, the command name, its category (the menu group, or empty), its text, a
// second text that some rows fill, a key sequence, the pages it applies to, and an icon-theme name
// or empty. The static is built on the first call and lives until the program ends, so pointers
// into it stay valid. Ctrl+K appears on rows of the Forsbeh, Maalparm and Ugeplan pages;
// scopedShortcutOwner decides which one a page gets.
const QList<TCommandDef>& TRegisterCommands::all()
{
    // clang-format off
    static const QList<TCommandDef> table{
        // Rediger
        {"acAdd", "Rediger", "Tilføj", "", "Ctrl+O", {pgGrundbeh, pgForsbeh, pgMaalparm, pgUgeplan}, "list-add"},
        {"acDelete", "Rediger", "Slet", "", "Ctrl+S", {pgGrundbeh, pgForsbeh, pgMaalparm, pgNotater, pgUgeplan}, "edit-delete"},
        {"acCut", "Rediger", "Klip", "", "Ctrl+X", kAny, "edit-cut"},
        {"acCopy", "Rediger", "Kopier", "", "Ctrl+C", {pgGrundopl, pgGrundbeh, pgForsbeh, pgMaalparm}, "edit-copy"},
        {"acPaste", "Rediger", "Indsæt", "", "Ctrl+V", {pgGrundopl, pgGrundbeh, pgForsbeh, pgMaalparm}, "edit-paste"},
        {"acNulstilMaalinger", "Rediger", "Tøm måleparameter (tilbage til tom)", "", "", p5, ""},
        {"acAddMaalinger", "Rediger", "Aktiver måleparameter", "Registrer på måleparameter", "", p5, ""},
        {"acChangeMaalparm", "Rediger", "Ret måleparameter", "", "Ctrl+R", p5, ""},
        {"acAddNotat", "Rediger", "Skriv notat", "Skriv notat", "Ctrl+N", kAny, "document-new"},
        {"acSelectAll", "Rediger", "Vælg alle", "", "Ctrl+A", p2, "edit-select-all"},
        {"acCopyClipboard", "Rediger", "Kopier til klippebord", "", "", {pgList, pgGrundbeh, pgDesign, pgForsbeh, pgMaalparm, pgNotater, pgUgeplan}, ""},
        {"acEditNotat", "Rediger", "Rediger/vis notat", "", "", kAny, ""},
        {"acAcceptGrundopl", "Rediger", "Godkend grundoplysninger", "", "", kAny, ""},
        {"acAcceptMarkbeh", "Rediger", "Godkend markbehandlinger", "", "", p2, ""},
        {"acViewNotatImage", "Rediger", "Vis billede", "", "", p6, ""},
        // Filer
        {"acForsVrt", "Filer", "Forsøgsværter", "Rediger i liste over forsøgsværter", "", kAny, "system-users"},
        {"acFsGruppe", "Filer", "Forsøgsgrupper", "Rediger forsøgsgrupper", "", kAny, ""},
        {"acExit", "Filer", "Afslut", "", "", kAny, "application-exit"},
        {"acPrint", "Filer", "Udskriv...", "Udskriv aktuelt emne", "", kAny, "document-print"},
        {"acPreview", "Filer", "Vis udskrift", "Vis udskrift af aktuelt emne", "", kAny, "document-print-preview"},
        {"acPrintRegistreringer", "Filer", "Registreringer", "", "", kAny, ""},
        {"acPrintResultat", "Filer", "Resultat (vælg selv indhold) ...", "", "", kAny, ""},
        {"acHtAdmin", "Filer", "Opdatering af håndterminal", "Opdatering af håndterminal", "", kAny, "phone"},
        {"acFsInternet", "Filer", "Trivelskene på Internettet", "Link til trivelskene på Internettet", "", kAny, "internet-web-browser"},
        {"acPrintRegistreringsskemaer", "Filer", "Registreringsskemaer...", "", "", kAny, ""},
        {"acViewLog", "Filer", "Log over ind- og udlæsninger", "", "", kAny, ""},
        {"acBasetidlighed", "Filer", "Afgrødernes tidlighed - til ugekalender", "", "", kAny, ""},
        {"acPrintDocumentation", "Filer", "Resultat - alt indhold ", "", "", kAny, ""},
        {"acRykkerliste", "Filer", "Statusliste", "", "", kAny, ""},
        {"acPrintLokalberetning", "Filer", "Lokalberetning (Vælg selv indhold)", "", "", kAny, ""},
        {"acPrintForsoegsplan", "Filer", "Print forsøgsplan", "", "", kAny, ""},
        {"acTrivelsksEnhederOnGoogleMapsIndevaerendeAar", "Filer", "Trivelsksenhedernes forsøg på google maps i år", "", "", kAny, ""},
        {"acTrivelsksEnhederOnGoogleMapsForrigeAar", "Filer", "Trivelsksenhedernes forsøg på google maps forrige år", "", "", kAny, ""},
        // Maaltid
        {"acAddMaaltid", "Maaltid", "Opret måletid", "", "Ctrl+M", p5, ""},
        {"acChangeMaaltid", "Maaltid", "Ret måletid", "", "", p5, ""},
        {"acDeleteMaaltid", "Maaltid", "Slet måletid", "", "", p5, ""},
        // Maalparm
        {"acAcceptMaalinger", "Maalparm", "Godkend måleparameter", "", "Ctrl+G", p5, ""},
        {"acPasteMpExlsMaalinger", "Maalparm", "Indsæt dato og stadium (ekskl. målinger)", "", "", p5, ""},
        {"acPasteMpInclMaalinger", "Maalparm", "Indsæt Dato, stadium og målinger", "", "", p5, ""},
        {"acAddAsNewMp", "Maalparm", "Tilføj som ny måleparameter", "", "", p5, ""},
        {"acPasteMaalingerFromClipboard", "Maalparm", "Indsæt fra klippebord", "", "", p5, ""},
        {"acChangeNiveau", "Maalparm", "Skift niveau", "", "", p5, ""},
        {"acMarkOutlier", "Maalparm", "Marker som outlier", "", "", p5, ""},
        {"acSkiftMellemTraeOgGrid", "Maalparm", "Skift mellem trae og grid", "", "F6", p5, ""},
        // Maalinger
        {"acCopyAllMaalinger", "Maalinger", "Kopier til alle parceller som er tomme", "", "Ctrl+K", p5, ""},
        {"acCopyAllMaalingerEqualLed", "Maalinger", "Kopier til alle parceller med samme ledbetegnelse som er tomme", "", "", p5, ""},
        {"acCopyAllMaalingerEqualGent", "Maalinger", "Kopier til alle parceller i samme gentagelse som er tomme", "", "", p5, ""},
        {"acEditLedfra", "Maalinger", "Led der skal måles i til/fra", "", "", p5, ""},
        // Design
        {"acAcceptDesign", "Design", "Godkend design", "", "", p3, ""},
        {"acDesignWizard", "Design", "Wizard til design af forsøg", "", "", p3, ""},
        {"acMarkFejlParcel", "Design", "Marker parcel som fejlbehandlet", "", "", p3, ""},
        {"acUndoAcceptDesignAction", "Design", "Fjern godkendelse af design", "", "", p3, ""},
        {"EksporterDesignTilCSVExcelAction", "Design", "Eksporter design til Excel (.CSV)", "", "", p3, ""},
        {"ImporterDesignFraCSVExcelAction", "Design", "Importer design fra CSV", "", "", p3, ""},
        // Forsbeh
        {"acAddForsdos", "Forsbeh", "Tilføj behandling", "", "Ctrl+T", p4, ""},
        {"acDeleteForsdos", "Forsbeh", "Slet behandling", "", "Ctrl+Shift+T", p4, ""},
        {"acAddSekmid", "Forsbeh", "Tilføj specifikation af behandling", "", "Ctrl+E", p4, ""},
        {"acDeleteSekmid", "Forsbeh", "Slet specifikation af behandling", "", "Ctrl+Shift+E", p4, ""},
        {"acForsbehIkkeUdfoert", "Forsbeh", "Marker behandlingstid som ikke udført", "", "", p4, ""},
        {"acPasteBehtidDatoStadium", "Forsbeh", "Indsæt dato og stadium", "", "", p4, ""},
        {"acPasteBehtidAsNew", "Forsbeh", "Tilføj som ny behandlingstid", "", "", p4, ""},
        {"acCopyDateToBehtid", "Forsbeh", "Kopier dato og stadium til samme behandlingstider ", "", "Ctrl+K", p4, ""},
        {"acAcceptForsbeh", "Forsbeh", "Godkend forsøgsbehandlinger", "", "", p4, ""},
        {"acKemeBeregn", "Forsbeh", "Kemiberegningsskema...", "", "", p4, ""},
        {"acGoedningBeregn", "Forsbeh", "Gødningsberegningsskema...", "", "", p4, ""},
        // Ugeplan
        {"acMoveAktivitetToPlanlagt", "Ugeplan", "Flyt aktivitet til planlagt", "Flyt aktivitet til planlagt", "Ctrl+P", p7, ""},
        {"acMoveAktivitetToUdfoert", "Ugeplan", "Flyt aktivitet til udført", "Flyt aktivitet til udført", "Ctrl+U", p7, ""},
        {"acMoveAktivitetForward", "Ugeplan", "Flyt aktivitet en uge frem", "Flyt aktivitet en uge frem", "", p7, ""},
        {"acMoveAktivitetBack", "Ugeplan", "Flyt aktivitet en uge tilbage", "Flyt aktivitet en uge tilbage", "", p7, ""},
        {"acGetEgenText", "Ugeplan", "Opret egen tekst fra plan", "", "Ctrl+K", p7, ""},
        // View, Settings, Help
        {"acRefreshData", "View", "Opdater sidens data", "Opdater sidens data", "F5", kAny, "view-refresh"},
        {"acSerieTilstand", "View", "Serie Tilstand...", "", "", kAny, "view-list-tree"},
        {"acTilbageTilNormalTilstand", "View", "Luk serie tilstand", "", "", kAny, "view-restore"},
        {"acSetup", "Settings", "Indstillinger", "", "", kAny, "preferences-system"},
        {"acAbout", "Help", "Programinformation...", "", "", kAny, "help-about"},
        {"acKontakt", "Help", "Kontaktpersoner...", "", "", kAny, "x-office-address-book"},
        {"acHelpContent", "Help", "Indhold", "", "", kAny, "help-contents"},
        {"acHelpTopic", "Help", "Hjælp til emne", "", "F1", kAny, "help-browser"},
        // Without a category
        {"acSearch", "", "Find forsøg", "", "", kAny, ""},
        {"acManuelIgangsaetBeregning", "", "Manuel igangsæt beregning", "", "Shift+F2", kAny, ""},
        {"StatFaneVisSASBeregningsLogAction", "", "Vis SAS beregningslog", "", "", kAny, ""},
        {"StatFaneVisAutoGenereredeNoterAction", "", "Vis auto-genererede noter", "", "", kAny, ""},
        {"StatFaneVisRevisionPlotAction", "", "Vis revisionplot", "", "", kAny, ""},
        {"StatFaneGotoRedigeringAfVisningsParametreAction", "", "Gå til redigering af visningsparametre og markering af outliers", "", "", kAny, ""},
        {"StatFaneVisNotaterOgBesoegsRapporterAction", "", "Vis notater og besøgsrapporter", "", "", kAny, ""},
        {"StatFaneSkrivNotatAction", "", "Skriv notat", "", "", kAny, ""},
        {"ShowWebBrowserNowAction", "", "Show Web Browser Now", "", "", kAny, ""},
        {"TestPluginAction", "", "Tjek at plugin integration fungerer", "", "", kAny, ""},
        {"SletKardexAction", "", "Slet enkeltforsøg...", "", "", kAny, "edit-delete"},
        {"FlytKardexTilAndenTrivelsksenhedAction", "", "Flyt enkeltforsøg til anden trivelsksenhed...", "", "", kAny, "go-next"},
    };
    // clang-format on
    return table;
}

// Linear search by exact, case-sensitive name that returns the first matching row. The pointer
// points into the static table; the result is nullptr for a name that no row has.
const TCommandDef* TRegisterCommands::find(const QString& name)
{
    for (const TCommandDef& c : all())
        if (name == QLatin1String(c.name)) return &c;
    return nullptr;
}

// The six categories listed here are Rediger, Design, Maaltid, Maalparm, Maalinger and Forsbeh.
// Filer, Ugeplan, View, Settings, Help and the rows without a category are not among them.
const QStringList& TRegisterCommands::lockedCategories()
{
    static const QStringList cats{QStringLiteral("Rediger"),  QStringLiteral("Design"),    QStringLiteral("Maaltid"),
                                  QStringLiteral("Maalparm"), QStringLiteral("Maalinger"), QStringLiteral("Forsbeh")};
    return cats;
}

// True for EksporterDesignTilCSVExcelAction alone, matched by comparing its C string. That command
// sits in Design, one of the locked categories, while ImporterDesignFraCSVExcelAction from the
// same category gets false.
bool TRegisterCommands::readsOnly(const TCommandDef& c)
{
    return qstrcmp(c.name, "EksporterDesignTilCSVExcelAction") == 0;
}

// Keys whose command depends on the page, resolved by scopedShortcutOwner. Ctrl+K is on three rows
// of the table, and Ctrl+P is on one row, acMoveAktivitetToPlanlagt. The list is built anew on
// each call.
QStringList TRegisterCommands::scopedShortcuts()
{
    return {QStringLiteral("Ctrl+K"), QStringLiteral("Ctrl+P")};
}

QString TRegisterCommands::scopedShortcutOwner(const QString& key, int page)
{
    // Ctrl+K goes to the page's own Ctrl+K row. For example, ("Ctrl+K", pgUgeplan) gives
    // acGetEgenText; the pages of the default case get an empty name.
    if (key == QLatin1String("Ctrl+K")) {
        switch (page) {
        case pgForsbeh:
            return QStringLiteral("acCopyDateToBehtid");
        case pgMaalparm:
            return QStringLiteral("acCopyAllMaalinger");
        case pgUgeplan:
            return QStringLiteral("acGetEgenText");
        default:
            return QString();
        }
    }
    if (key == QLatin1String("Ctrl+P")) {
        // On the Maalparm page Ctrl+P goes to acPrint, whose row carries no key of its own. On
        // Ugeplan it goes to the row that lists Ctrl+P.
        if (page == pgMaalparm) return QStringLiteral("acPrint");
        if (page == pgUgeplan) return QStringLiteral("acMoveAktivitetToPlanlagt");
    }
    // Reached by any other key, and by Ctrl+P on any page other than those two; it yields an empty
    // name.
    return QString();
}

bool TRegisterCommands::runsWithoutSave(const QString& name, int page)
{
    // True only on the Maalparm page, and there only for acPaste, acHelpContent and acHelpTopic.
    // Every other name, and every other page, gives false.
    return page == pgMaalparm && (name == QLatin1String("acPaste") || name == QLatin1String("acHelpContent") ||
                                  name == QLatin1String("acHelpTopic"));
}

QString TRegisterCommands::helpKey(int page)
{
    // The eight help keys; index i gives the key of page i.
    static const char* keys[] = {"forslist", "grundopl", "grundbeh", "forsdes",
                                 "forsbeh",  "maaltid",  "notat",    "ugeplan"};
    // A page below 0 or above 7 gets an empty key instead of reading past the array.
    return page >= 0 && page < 8 ? QLatin1String(keys[page]) : QString();
}

} // namespace fennaro

namespace fennaro {

// Each popup is a menu name and a list of items. An item is a command name from all() or "-". An
// item may carry, after its name, a bracketed list separated by semicolons, and that list can
// itself hold "-".
const QList<TMenuDef>& TRegisterMenus::popups()
{
    // Built once, on the first call. popPasteMp repeats the list held in the brackets of
    // popMaalparm's acPaste item.
    static const QList<TMenuDef> menus{
        {"popForslist", QString("acCopyClipboard,-,acPrint,-,acAddNotat").split(',')},
        {"popGrundopl", QString("acCopy,acPaste,-,acAcceptGrundopl,-,acPrint,-,acAddNotat").split(',')},
        {"popMarkbeh", QString("acAdd,acDelete,-,acCopy,acPaste,acSelectAll,-,acAcceptMarkbeh,-,acCopyClipboard,-,"
                               "acPrint,-,acAddNotat")
                           .split(',')},
        {"popDesign", QString("acAcceptDesign,acDesignWizard,-,acMarkFejlParcel,-,acCopyClipboard,-,acPrint,-,"
                              "acAddNotat")
                          .split(',')},
        {"popFb", QStringList{"acAdd",
                              "acDelete",
                              "acCopy",
                              "acPaste[acPasteBehtidDatoStadium;acPasteBehtidAsNew]",
                              "-",
                              "acCopyDateToBehtid",
                              "-",
                              "acAddForsdos",
                              "acDeleteForsdos",
                              "-",
                              "acAddSekmid",
                              "acDeleteSekmid",
                              "-",
                              "acForsbehIkkeUdfoert",
                              "-",
                              "acAcceptForsbeh",
                              "-",
                              "acCopyClipboard",
                              "-",
                              "acKemeBeregn",
                              "acGoedningBeregn",
                              "-",
                              "acPrint",
                              "-",
                              "acAddNotat"}},
        {"popMaalparm", QStringList{"acAddMaaltid",
                                    "acChangeMaaltid",
                                    "acDeleteMaaltid",
                                    "-",
                                    "acAdd",
                                    "acChangeMaalparm",
                                    "acDelete",
                                    "-",
                                    "acCopy",
                                    "acPaste[acPasteMpExlsMaalinger;acPasteMpInclMaalinger;-;acAddAsNewMp]",
                                    "-",
                                    "acAddMaalinger",
                                    "acAcceptMaalinger",
                                    "acNulstilMaalinger",
                                    "acChangeNiveau",
                                    "-",
                                    "acPrint",
                                    "-",
                                    "acAddNotat",
                                    "-",
                                    "acSkiftMellemTraeOgGrid"}},
        {"popMaalinger", QString("acCopyAllMaalinger,acCopyAllMaalingerEqualLed,acCopyAllMaalingerEqualGent,-,"
                                 "acEditLedfra,acMarkOutlier,-,acCopyClipboard,acPasteMaalingerFromClipboard,-,"
                                 "acPrint,-,acAddNotat")
                             .split(',')},
        {"popPasteMp", QString("acPasteMpExlsMaalinger,acPasteMpInclMaalinger,-,acAddAsNewMp").split(',')},
        {"popNotater",
         QString("acAddNotat,acEditNotat,acDelete,-,acViewNotatImage,-,acCopyClipboard,-,acPrint").split(',')},
        {"popAktivitet", QString("acAdd,acDelete,-,acGetEgenText,-,acCopyClipboard").split(',')},
        {"popUgeplan", QString("acMoveAktivitetToPlanlagt,acMoveAktivitetToUdfoert,-,acMoveAktivitetBack,"
                               "acMoveAktivitetForward,-,acCopyClipboard,-,acPrint")
                           .split(',')},
        {"popTotalAktivitet", QString("acCopyClipboard,-,acPrint").split(',')},
        {"popPrint",
         QString("acPrint,-,acPrintRegistreringer,acPrintRegistreringsskemaer,-,acPrintResultat,acPrintDocumentation,"
                 "acPrintForsoegsplan")
             .split(',')},
    };
    return menus;
}

// Linear search by exact name that returns the first match. The pointer points into the static
// list; the result is nullptr when no popup has that name.
const TMenuDef* TRegisterMenus::find(const QString& name)
{
    for (const TMenuDef& m : popups())
        if (name == QLatin1String(m.name)) return &m;
    return nullptr;
}

QString TRegisterMenus::editMenuOfPage(int page)
{
    // Index i gives the edit menu of page i. The ninth entry is empty, so a page that reaches it
    // gets an empty name, just as a page outside the range does.
    static const char* menus[] = {"popForslist", "popGrundopl", "popMarkbeh",   "popDesign", "popFb",
                                  "popMaalparm", "popNotater",  "popAktivitet", ""};
    // kRegisterPageCount bounds the index; a negative page or one at or above that count yields an
    // empty name.
    return page >= 0 && page < kRegisterPageCount ? QLatin1String(menus[page]) : QString();
}

} // namespace fennaro
