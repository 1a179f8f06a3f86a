/*
 * Supplies Norwegian and Swedish texts, and a few Danish ones, for Qt's own widgets: standard
 * buttons, message box details, file dialog and its list, text field menus and the print, page
 * setup and preview dialogs. installQtTranslations throws away the translators of any earlier
 * call, installs at most one of Qt's own translation files for the language, then installs a
 * TOwnQtTexts whose translate simply asks ownQtText. Because Qt asks the translator installed last
 * first, these tables are consulted before Qt's file, and a null answer from them lets Qt's file
 * answer instead. ownQtText picks a table by the context Qt passes and searches it linearly by the
 * English source text.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace fennaro {
namespace {

// One text of Qt's own widgets: the English source as Qt asks for it, with its Norwegian and
// Swedish form; kPrintingDa puts Danish in the Norwegian column and leaves the Swedish one null,
// so it must be read with no set.
struct OwnText {
    const char* source; // Qt's own text
    const char* no;
    const char* sv;
};

// Qt's standard buttons (QPlatformTheme) with their mnemonics.
const OwnText kButtons[] = {
    {"OK", "OK", "OK"},
    {"Save", "Lagre", "Spara"},
    {"Save All", "Lagre alle", "Spara alla"},
    {"Open", "Åpne", "Öppna"},
    {"&Yes", "&Ja", "&Ja"},
    {"Yes to &All", "Ja til &alle", "Ja till &alla"},
    {"&No", "&Nei", "&Nej"},
    {"N&o to All", "N&ei til alle", "N&ej till alla"},
    {"Abort", "Avslutt", "Avsluta"}, // not "Avbryt": that is Cancel
    {"Retry", "Prøv igjen", "Försök igen"},
    {"Ignore", "Ignorer", "Ignorera"},
    {"Close", "Lukk", "Stäng"},
    {"Cancel", "Avbryt", "Avbryt"},
    {"Discard", "Forkast", "Förkasta"},
    {"Help", "Hjelp", "Hjälp"},
    {"Apply", "Bruk", "Verkställ"},
    {"Reset", "Tilbakestill", "Återställ"},
    {"Restore Defaults", "Gjenopprett standard", "Återställ standardvärden"},
    {"Don't Save", "Ikke lagre", "Spara inte"},
    {"Close without Saving", "Lukk uten å lagre", "Stäng utan att spara"},
};

// The message box's own button for its long details.
const OwnText kMessageBox[] = {
    {"Show Details...", "Vis detaljer...", "Visa detaljer..."},
    {"Hide Details...", "Skjul detaljer...", "Dölj detaljer..."},
};

// The file dialog and its list.
const OwnText kFileDialog[] = {
    {"Look in:", "Se i:", "Leta i:"},
    {"File &name:", "Fil&navn:", "Fil&namn:"},
    {"Files of type:", "Filtype:", "Filtyp:"},
    {"&Open", "&Åpne", "&Öppna"},
    {"&Save", "&Lagre", "&Spara"},
    {"All Files (*)", "Alle filer (*)", "Alla filer (*)"},
    {"Back", "Tilbake", "Tillbaka"},
    {"Forward", "Fram", "Framåt"},
    {"Parent Directory", "Overordnet mappe", "Överordnad mapp"},
    {"Create New Folder", "Lag ny mappe", "Skapa ny mapp"},
    {"Create a New Folder", "Lag en ny mappe", "Skapa en ny mapp"},
    {"List View", "Listevisning", "Listvy"},
    {"Detail View", "Detaljvisning", "Detaljvy"},
    {"Change to list view mode", "Vis som liste", "Visa som lista"},
    {"Change to detail view mode", "Vis med detaljer", "Visa med detaljer"},
    {"Go back", "Gå tilbake", "Gå tillbaka"},
    {"Go forward", "Gå fram", "Gå framåt"},
    {"Go to the parent directory", "Gå til overordnet mappe", "Gå till överordnad mapp"},
    {"List of places and bookmarks", "Steder og bokmerker", "Platser och bokmärken"},
    {"Sidebar", "Sidepanel", "Sidopanel"},
    {"Files", "Filer", "Filer"},
    {"&Rename", "&Gi nytt navn", "&Byt namn"},
    {"&Delete", "&Slett", "&Ta bort"},
    {"&New Folder", "&Ny mappe", "&Ny mapp"},
    {"New Folder", "Ny mappe", "Ny mapp"},
    {"Show &hidden files", "Vis &skjulte filer", "Visa &dolda filer"},
    {"Directory:", "Mappe:", "Mapp:"},
    {"&Choose", "&Velg", "&Välj"},
    {"Find Directory", "Finn mappe", "Hitta mapp"},
    {"Save As", "Lagre som", "Spara som"},
};
// The column headers and root name of the file dialog's list, asked in the file system model's
// context.
const OwnText kFileList[] = {
    {"Name", "Navn", "Namn"},
    {"Size", "Størrelse", "Storlek"},
    {"Type", "Type", "Typ"},
    {"Date Modified", "Endret", "Ändringsdatum"},
    {"Computer", "Datamaskin", "Dator"},
};

// The kinds of the file dialog's list, which Qt's own Danish file leaves in English too.
struct OwnKind {
    const char* source;
    const char* da;
    const char* no;
    const char* sv;
};
// Asked in the file icon provider contexts for every language; "%1 File" keeps its placeholder so
// the suffix Qt passes still fills it, giving e.g. "txt-fil".
const OwnKind kFileKinds[] = {
    {"Folder", "Mappe", "Mappe", "Mapp"},        {"File Folder", "Filmappe", "Filmappe", "Filmapp"},
    {"Drive", "Drev", "Stasjon", "Enhet"},       {"File", "Fil", "Fil", "Fil"},
    {"%1 File", "%1-fil", "%1-fil", "%1-fil"},   {"Alias", "Genvej", "Snarvei", "Genväg"},
    {"Shortcut", "Genvej", "Snarvei", "Genväg"}, {"Unknown", "Ukendt", "Ukjent", "Okänd"},
};

// The menu of a text field.
const OwnText kTextMenu[] = {
    {"&Undo", "&Angre", "&Ångra"},
    {"&Redo", "&Gjør om", "&Gör om"},
    {"Cu&t", "Klipp &ut", "Klipp &ut"},
    {"&Copy", "&Kopier", "&Kopiera"},
    {"&Paste", "&Lim inn", "K&listra in"},
    {"Delete", "Slett", "Ta bort"},
    {"Select All", "Merk alt", "Markera allt"},
};

// Qt's print, page setup and print preview dialogs (and the printer's properties), which no file
// Debian ships covers in Norwegian and only partly in Swedish.
struct OwnContextText {
    // The class whose text this is; the same source appears under several classes ("Form", "Print
    // Preview"), so an entry matches only with both context and source.
    const char* context;
    const char* source;
    const char* no;
    const char* sv;
};
// Searched only for Norwegian and Swedish, and only for contexts that none of the earlier checks
// in ownQtText claim.
const OwnContextText kPrinting[] = {
    {"QPrintDialog", "Print", "Skriv ut", "Skriv ut"},
    {"QPrintDialog", "&Print", "&Skriv ut", "&Skriv ut"},
    {"QPrintDialog", "&Options >>", "&Alternativer >>", "&Alternativ >>"},
    {"QPrintDialog", "&Options <<", "&Alternativer <<", "&Alternativ <<"},
    {"QPrintDialog", "Print to File (PDF)", "Skriv til fil (PDF)", "Skriv till fil (PDF)"},
    {"QPrintDialog", "Local file", "Lokal fil", "Lokal fil"},
    {"QPrintDialog", "Write PDF file", "Skriv PDF-fil", "Skriv PDF-fil"},
    {"QPrintDialog", "Print To File ...", "Skriv til fil ...", "Skriv till fil ..."},
    {"QPrintDialog", "All Pages", "Alle sider", "Alla sidor"},
    {"QPrintDialog", "Odd Pages", "Oddetallssider", "Udda sidor"},
    {"QPrintDialog", "Even Pages", "Partallssider", "Jämna sidor"},
    {"QPrintDialog", "Print all", "Skriv ut alt", "Skriv ut allt"},
    {"QPrintDialog", "Print selection", "Skriv ut utvalg", "Skriv ut markering"},
    {"QPrintDialog", "Print current page", "Skriv ut gjeldende side", "Skriv ut aktuell sida"},
    {"QPrintDialog", "Print range", "Utskriftsområde", "Utskriftsintervall"},
    {"QPrintDialog", "Automatic", "Automatisk", "Automatiskt"},
    {"QPrintDialog", "Left to Right, Top to Bottom", "Venstre til høyre, topp til bunn",
     "Vänster till höger, uppifrån och ned"},
    {"QPrintDialog", "Left to Right, Bottom to Top", "Venstre til høyre, bunn til topp",
     "Vänster till höger, nedifrån och upp"},
    {"QPrintDialog", "Right to Left, Bottom to Top", "Høyre til venstre, bunn til topp",
     "Höger till vänster, nedifrån och upp"},
    {"QPrintDialog", "Right to Left, Top to Bottom", "Høyre til venstre, topp til bunn",
     "Höger till vänster, uppifrån och ned"},
    {"QPrintDialog", "Bottom to Top, Left to Right", "Bunn til topp, venstre til høyre",
     "Nedifrån och upp, vänster till höger"},
    {"QPrintDialog", "Bottom to Top, Right to Left", "Bunn til topp, høyre til venstre",
     "Nedifrån och upp, höger till vänster"},
    {"QPrintDialog", "Top to Bottom, Left to Right", "Topp til bunn, venstre til høyre",
     "Uppifrån och ned, vänster till höger"},
    {"QPrintDialog", "Top to Bottom, Right to Left", "Topp til bunn, høyre til venstre",
     "Uppifrån och ned, höger till vänster"},
    {"QPrintDialog", "%1 is a directory.\nPlease choose a different file name.",
     "%1 er en mappe.\nVelg et annet filnavn.", "%1 är en mapp.\nVälj ett annat filnamn."},
    {"QPrintDialog", "File %1 is not writable.\nPlease choose a different file name.",
     "Filen %1 kan ikke skrives.\nVelg et annet filnavn.", "Filen %1 är skrivskyddad.\nVälj ett annat filnamn."},
    {"QPrintDialog", "%1 already exists.\nDo you want to overwrite it?", "%1 finnes allerede.\nVil du overskrive den?",
     "%1 finns redan.\nVill du skriva över den?"},
    {"QPrintDialog", "The 'From' value cannot be greater than the 'To' value.",
     "«Fra»-verdien kan ikke være større enn «Til»-verdien.",
     "Värdet \"Från\" kan inte vara större än värdet \"Till\"."},
    {"QPrintDialog", "Print Preview", "Forhåndsvisning", "Förhandsgranskning"},
    {"QPrintDialog", "Options", "Alternativer", "Alternativ"},
    {"QPrintDialog", "Copies", "Kopier", "Kopior"},
    {"QPrintWidget", "Form", "Skjema", "Formulär"},
    {"QPrintWidget", "Printer", "Skriver", "Skrivare"},
    {"QPrintWidget", "&Name:", "&Navn:", "&Namn:"},
    {"QPrintWidget", "P&roperties", "&Egenskaper", "&Egenskaper"},
    {"QPrintWidget", "Location:", "Plassering:", "Plats:"},
    {"QPrintWidget", "Preview", "Forhåndsvisning", "Förhandsgranskning"},
    {"QPrintWidget", "Type:", "Type:", "Typ:"},
    {"QPrintWidget", "Output &file:", "Utdata&fil:", "Utdata&fil:"},
    {"QPrintSettingsOutput", "Form", "Skjema", "Formulär"},
    {"QPrintSettingsOutput", "Print range", "Utskriftsområde", "Utskriftsintervall"},
    {"QPrintSettingsOutput", "Print all", "Skriv ut alt", "Skriv ut allt"},
    {"QPrintSettingsOutput", "Pages from", "Sider fra", "Sidor från"},
    {"QPrintSettingsOutput", "to", "til", "till"},
    {"QPrintSettingsOutput", "Pages", "Sider", "Sidor"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: "
     "3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Oppgi sider eller områder skilt med komma. Et område er to tall med bindestrek mellom. F.eks. skriver 3,5-7,9 ut "
     "sidene 3, 5, 6, 7 og 9.",
     "Ange sidor eller intervall åtskilda med kommatecken. Ett intervall är två tal med bindestreck emellan. T.ex. "
     "skriver 3,5-7,9 ut sidorna 3, 5, 6, 7 och 9."},
    {"QPrintSettingsOutput", "Current Page", "Gjeldende side", "Aktuell sida"},
    {"QPrintSettingsOutput", "Selection", "Utvalg", "Markering"},
    {"QPrintSettingsOutput", "Page Set:", "Sidesett:", "Sidor:"},
    {"QPrintSettingsOutput", "Output Settings", "Utskriftsinnstillinger", "Utskriftsinställningar"},
    {"QPrintSettingsOutput", "Copies:", "Kopier:", "Kopior:"},
    {"QPrintSettingsOutput", "Collate", "Sorter", "Sortera"},
    {"QPrintSettingsOutput", "Reverse", "Omvendt", "Omvänd"},
    {"QPrintSettingsOutput", "Copies", "Kopier", "Kopior"},
    {"QPrintSettingsOutput", "Color Mode", "Fargemodus", "Färgläge"},
    {"QPrintSettingsOutput", "Color", "Farge", "Färg"},
    {"QPrintSettingsOutput", "Grayscale", "Gråtoner", "Gråskala"},
    {"QPrintSettingsOutput", "Duplex Printing", "Tosidig utskrift", "Dubbelsidig utskrift"},
    {"QPrintSettingsOutput", "Double Sided Printing", "Tosidig utskrift", "Dubbelsidig utskrift"},
    {"QPrintSettingsOutput", "None", "Ingen", "Ingen"},
    {"QPrintSettingsOutput", "Off", "Av", "Av"},
    {"QPrintSettingsOutput", "Long side", "Langside", "Långsida"},
    {"QPrintSettingsOutput", "Short side", "Kortside", "Kortsida"},
    {"QPrintSettingsOutput", "Long side binding", "Innbinding på langsiden", "Bindning på långsidan"},
    {"QPrintSettingsOutput", "Short side binding", "Innbinding på kortsiden", "Bindning på kortsidan"},
    {"QPrintSettingsOutput", "Options", "Alternativer", "Alternativ"},
    {"QPageSetupWidget", "Form", "Skjema", "Formulär"},
    {"QPageSetupWidget", "Paper", "Papir", "Papper"},
    {"QPageSetupWidget", "Page size:", "Sidestørrelse:", "Sidstorlek:"},
    {"QPageSetupWidget", "Width:", "Bredde:", "Bredd:"},
    {"QPageSetupWidget", "Height:", "Høyde:", "Höjd:"},
    {"QPageSetupWidget", "Paper source:", "Papirkilde:", "Papperskälla:"},
    {"QPageSetupWidget", "Orientation", "Retning", "Orientering"},
    {"QPageSetupWidget", "Portrait", "Stående", "Stående"},
    {"QPageSetupWidget", "Landscape", "Liggende", "Liggande"},
    {"QPageSetupWidget", "Reverse landscape", "Omvendt liggende", "Omvänt liggande"},
    {"QPageSetupWidget", "Reverse portrait", "Omvendt stående", "Omvänt stående"},
    {"QPageSetupWidget", "Margins", "Marger", "Marginaler"},
    {"QPageSetupWidget", "top margin", "toppmarg", "övre marginal"},
    {"QPageSetupWidget", "left margin", "venstre marg", "vänster marginal"},
    {"QPageSetupWidget", "right margin", "høyre marg", "höger marginal"},
    {"QPageSetupWidget", "bottom margin", "bunnmarg", "nedre marginal"},
    {"QPageSetupWidget", "Page Layout", "Sideoppsett", "Sidlayout"},
    {"QPageSetupWidget", "Page order:", "Siderekkefølge:", "Sidordning:"},
    {"QPageSetupWidget", "Pages per sheet:", "Sider per ark:", "Sidor per ark:"},
    {"QPageSetupWidget", "Millimeters (mm)", "Millimeter (mm)", "Millimeter (mm)"},
    {"QPageSetupWidget", "Inches (in)", "Tommer (in)", "Tum (in)"},
    {"QPageSetupWidget", "Points (pt)", "Punkter (pt)", "Punkter (pt)"},
    {"QPageSetupWidget", "Custom", "Egendefinert", "Anpassad"},
    {"QPageSetupWidget", "Centimeters (cm)", "Centimeter (cm)", "Centimeter (cm)"},
    {"QPrintPreviewDialog", "Page Setup", "Sideoppsett", "Utskriftsformat"},
    {"QPrintPreviewDialog", "Next page", "Neste side", "Nästa sida"},
    {"QPrintPreviewDialog", "Previous page", "Forrige side", "Föregående sida"},
    {"QPrintPreviewDialog", "First page", "Første side", "Första sidan"},
    {"QPrintPreviewDialog", "Last page", "Siste side", "Sista sidan"},
    {"QPrintPreviewDialog", "Fit width", "Tilpass bredden", "Anpassa bredd"},
    {"QPrintPreviewDialog", "Fit page", "Tilpass siden", "Anpassa sida"},
    {"QPrintPreviewDialog", "Zoom in", "Zoom inn", "Zooma in"},
    {"QPrintPreviewDialog", "Zoom out", "Zoom ut", "Zooma ut"},
    {"QPrintPreviewDialog", "Portrait", "Stående", "Stående"},
    {"QPrintPreviewDialog", "Landscape", "Liggende", "Liggande"},
    {"QPrintPreviewDialog", "Show single page", "Vis én side", "Visa en sida"},
    {"QPrintPreviewDialog", "Show facing pages", "Vis motstående sider", "Visa motstående sidor"},
    {"QPrintPreviewDialog", "Show overview of all pages", "Vis oversikt over alle sider",
     "Visa översikt över alla sidor"},
    {"QPrintPreviewDialog", "Print", "Skriv ut", "Skriv ut"},
    {"QPrintPreviewDialog", "Page setup", "Sideoppsett", "Utskriftsformat"},
    {"QPrintPreviewDialog", "Print Preview", "Forhåndsvisning", "Förhandsgranskning"},
    {"QPrintPreviewDialog", "Export to PDF", "Eksporter til PDF", "Exportera till PDF"},
    {"QPrintPreviewDialog", "Close", "Lukk", "Stäng"},
    {"QPrintPropertiesDialog", "Printer Properties", "Skriveregenskaper", "Skrivaregenskaper"},
    {"QPrintPropertiesDialog", "Job Options", "Jobbalternativer", "Jobbalternativ"},
    {"QPrintPropertiesDialog", "Page Setup", "Sideoppsett", "Utskriftsformat"},
    {"QPrintPropertiesDialog", "Advanced", "Avansert", "Avancerat"},
    {"QPrintPropertiesWidget", "Form", "Skjema", "Formulär"},
    {"QPrintPropertiesWidget", "Page", "Side", "Sida"},
    {"QPrintPropertiesWidget", "Advanced", "Avansert", "Avancerat"},
    {"QCupsJobWidget", "Job", "Jobb", "Jobb"},
    {"QCupsJobWidget", "Job Control", "Jobbkontroll", "Jobbkontroll"},
    {"QCupsJobWidget", "Scheduled printing:", "Planlagt utskrift:", "Schemalagd utskrift:"},
    {"QCupsJobWidget", "Billing information:", "Faktureringsinformasjon:", "Faktureringsinformation:"},
    {"QCupsJobWidget", "Job priority:", "Jobbprioritet:", "Jobbprioritet:"},
    {"QCupsJobWidget", "Banner Pages", "Bannersider", "Försättsblad"},
    {"QCupsJobWidget", "End:", "Slutt:", "Slut:"},
    {"QCupsJobWidget", "Start:", "Start:", "Start:"},
    {"QCupsJobWidget", "Print Immediately", "Skriv ut straks", "Skriv ut direkt"},
    {"QCupsJobWidget", "Hold Indefinitely", "Hold tilbake", "Håll kvar"},
    {"QCupsJobWidget", "Day (06:00 to 17:59)", "Dag (06:00 til 17:59)", "Dag (06:00 till 17:59)"},
    {"QCupsJobWidget", "Night (18:00 to 05:59)", "Natt (18:00 til 05:59)", "Natt (18:00 till 05:59)"},
    {"QCupsJobWidget", "Second Shift (16:00 to 23:59)", "Andre skift (16:00 til 23:59)",
     "Andra skiftet (16:00 till 23:59)"},
    {"QCupsJobWidget", "Third Shift (00:00 to 07:59)", "Tredje skift (00:00 til 07:59)",
     "Tredje skiftet (00:00 till 07:59)"},
    {"QCupsJobWidget", "Weekend (Saturday to Sunday)", "Helg (lørdag til søndag)", "Helg (lördag till söndag)"},
    {"QCupsJobWidget", "Specific Time", "Bestemt tidspunkt", "Bestämd tid"},
    {"QCupsJobWidget", "None", "Ingen", "Ingen"},
    {"QCupsJobWidget", "Standard", "Standard", "Standard"},
    {"QCupsJobWidget", "Unclassified", "Ugradert", "Oklassificerad"},
    {"QCupsJobWidget", "Confidential", "Fortrolig", "Konfidentiell"},
    {"QCupsJobWidget", "Classified", "Gradert", "Klassificerad"},
    {"QCupsJobWidget", "Secret", "Hemmelig", "Hemlig"},
    {"QCupsJobWidget", "Top Secret", "Strengt hemmelig", "Topphemlig"},
};

// What Qt's own Danish file leaves in English in the print dialog.
const OwnText kPrintingDa[] = {
    {"Off", "Fra", nullptr},
    {"Long side binding", "Indbinding på den lange side", nullptr},
    {"Short side binding", "Indbinding på den korte side", nullptr},
    {"Double Sided Printing", "Dobbeltsidet udskrivning", nullptr},
    {"Duplex Printing", "Dobbeltsidet udskrivning", nullptr},
    {"Long side", "Lang side", nullptr},
    {"Short side", "Kort side", nullptr},
};

// The first entry whose source matches byte for byte wins; no match gives a null string, so Qt
// goes on to its own file. A true no picks the Norwegian column, false the Swedish one.
template <size_t N> QString lookUp(const OwnText (&table)[N], bool no, const char* source)
{
    for (const OwnText& t : table)
        if (qstrcmp(source, t.source) == 0) return QString::fromUtf8(no ? t.no : t.sv);
    return {};
}

// Our texts of Qt's buttons, file dialog and text menus, asked before Qt's own file.
class TOwnQtTexts final : public QTranslator {
public:
    // The id is kept as given ("no" stays "no"); ownQtText accepts both "no" and "nb".
    explicit TOwnQtTexts(const QString& languageId) : m_language(languageId) {}
    // QTranslator counts itself empty when no file is loaded, and this one loads none; its texts
    // are built in, so it reports content.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        // Disambiguation and plural count are ignored, so every variant of a source text gets the
        // same answer.
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        return ownQtText(m_language, context, sourceText);
    }

private:
    QString m_language;
};

} // namespace

// Checks run in a fixed order: file kinds for any language, then Danish print settings, then the
// context tables for Norwegian and Swedish only. Example: ("sv", "QMessageBox", "Show Details...")
// passes the language check, reaches kMessageBox and gives "Visa detaljer...".
QString ownQtText(const QString& languageId, const char* context, const char* sourceText)
{
    // Both "no" and "nb" pick the Norwegian column; any other id that gets past the language check
    // further down reads the Swedish one.
    const bool no = languageId == u"no" || languageId == u"nb";
    if (qstrcmp(context, "QAbstractFileIconProvider") == 0 || qstrcmp(context, "QFileIconProvider") == 0) {
        // For an id other than da, no, nb or sv, a listed kind comes back as its English source,
        // which is a non-null answer, so Qt's file is not asked for it.
        for (const OwnKind& k : kFileKinds)
            if (qstrcmp(sourceText, k.source) == 0)
                return QString::fromUtf8(no                    ? k.no
                                         : languageId == u"sv" ? k.sv
                                         : languageId == u"da" ? k.da
                                                               : k.source);
        // An unlisted kind stops here for every language; no other table is searched.
        return {};
    }
    // Danish needs only the print settings texts that Qt's Danish file leaves in English, e.g.
    // "Off" gives "Fra"; every other Danish text falls through to Qt's file.
    if (languageId == u"da" && qstrcmp(context, "QPrintSettingsOutput") == 0)
        return lookUp(kPrintingDa, true, sourceText);
    // From here on only Norwegian and Swedish get texts; every other language, Danish and English
    // included, gets null.
    if (!no && languageId != u"sv") return {};
    // The standard buttons are asked under either context, and both find the same table.
    if (qstrcmp(context, "QPlatformTheme") == 0 || qstrcmp(context, "QDialogButtonBox") == 0)
        return lookUp(kButtons, no, sourceText);
    if (qstrcmp(context, "QFileDialog") == 0) return lookUp(kFileDialog, no, sourceText);
    if (qstrcmp(context, "QMessageBox") == 0) return lookUp(kMessageBox, no, sourceText);
    if (qstrcmp(context, "QFileSystemModel") == 0) return lookUp(kFileList, no, sourceText);
    // The context menu of single-line fields and of rich text controls share one table.
    if (qstrcmp(context, "QLineEdit") == 0 || qstrcmp(context, "QWidgetTextControl") == 0)
        return lookUp(kTextMenu, no, sourceText);
    // Any other context, such as the print and page setup widgets, is looked up by its pair of
    // context and source.
    for (const OwnContextText& t : kPrinting)
        if (qstrcmp(context, t.context) == 0 && qstrcmp(sourceText, t.source) == 0)
            return QString::fromUtf8(no ? t.no : t.sv);
    // Null here, as in every miss above, leaves the text to Qt's own file or to the English
    // source.
    return {};
}

namespace {

// Owns every translator installed by this file so they outlive installQtTranslations; a
// function-local static so it exists before first use.
std::vector<std::unique_ptr<QTranslator>>& installed()
{
    static std::vector<std::unique_ptr<QTranslator>> t;
    return t;
}

} // namespace

// Each call replaces the whole set, so it can be called again whenever the language changes.
void installQtTranslations(const QString& languageId)
{
    // Translators from an earlier call are removed from the application before they are freed, so
    // a language switch never leaves two sets installed.
    for (auto& t : installed())
        QCoreApplication::removeTranslator(t.get());
    installed().clear();
    // Without an application nothing can be installed; the earlier set is still cleared.
    if (!QCoreApplication::instance()) return;
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Qt names its Norwegian Bokmål files "nb", so "no" tries qtbase_nb.qm and then qt_nb.qm in
    // Qt's translations folder; only the file name uses "nb", the own texts get the id unchanged.
    const QString qtName = languageId == u"no" ? QStringLiteral("nb") : languageId;
    // Qt's base file where Debian has one; else the older whole-Qt file.
    for (const QString& file : {QStringLiteral("qtbase_") + qtName, QStringLiteral("qt_") + qtName}) {
        // Each file gets a fresh translator; one that does not load is freed at the end of its
        // pass.
        auto t = std::make_unique<QTranslator>();
        // The existence check comes first, so load is only tried on a file with exactly that name.
        if (QFileInfo::exists(dir + u'/' + file + QStringLiteral(".qm")) && t->load(file, dir)) {
            QCoreApplication::installTranslator(t.get());
            installed().push_back(std::move(t));
            // The first file that loads is the only one installed; when neither loads, only the
            // own texts below are installed.
            break;
        }
    }
    // Installed after Qt's file, so Qt asks it first, and each null answer falls through to Qt's
    // file.
    auto own = std::make_unique<TOwnQtTexts>(languageId);
    QCoreApplication::installTranslator(own.get());
    installed().push_back(std::move(own));
}

} // namespace fennaro
