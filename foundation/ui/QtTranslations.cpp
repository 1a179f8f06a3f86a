#include "QtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace fennaro {
namespace {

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
    {"Abort", "Avbryt", "Avbryt"},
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

template <size_t N> QString lookUp(const OwnText (&table)[N], bool no, const char* source)
{
    for (const OwnText& t : table)
        if (qstrcmp(source, t.source) == 0) return QString::fromUtf8(no ? t.no : t.sv);
    return {};
}

// Our texts of Qt's buttons, file dialog and text menus, asked before Qt's own file.
class TOwnQtTexts final : public QTranslator {
public:
    explicit TOwnQtTexts(const QString& languageId) : m_language(languageId) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        return ownQtText(m_language, context, sourceText);
    }

private:
    QString m_language;
};

} // namespace

QString ownQtText(const QString& languageId, const char* context, const char* sourceText)
{
    const bool no = languageId == u"no" || languageId == u"nb";
    if (qstrcmp(context, "QAbstractFileIconProvider") == 0 || qstrcmp(context, "QFileIconProvider") == 0) {
        for (const OwnKind& k : kFileKinds)
            if (qstrcmp(sourceText, k.source) == 0)
                return QString::fromUtf8(no                    ? k.no
                                         : languageId == u"sv" ? k.sv
                                         : languageId == u"da" ? k.da
                                                               : k.source);
        return {};
    }
    if (!no && languageId != u"sv") return {};
    if (qstrcmp(context, "QPlatformTheme") == 0 || qstrcmp(context, "QDialogButtonBox") == 0)
        return lookUp(kButtons, no, sourceText);
    if (qstrcmp(context, "QFileDialog") == 0) return lookUp(kFileDialog, no, sourceText);
    if (qstrcmp(context, "QMessageBox") == 0) return lookUp(kMessageBox, no, sourceText);
    if (qstrcmp(context, "QFileSystemModel") == 0) return lookUp(kFileList, no, sourceText);
    if (qstrcmp(context, "QLineEdit") == 0 || qstrcmp(context, "QWidgetTextControl") == 0)
        return lookUp(kTextMenu, no, sourceText);
    return {};
}

namespace {

std::vector<std::unique_ptr<QTranslator>>& installed()
{
    static std::vector<std::unique_ptr<QTranslator>> t;
    return t;
}

} // namespace

void installQtTranslations(const QString& languageId)
{
    for (auto& t : installed())
        QCoreApplication::removeTranslator(t.get());
    installed().clear();
    if (!QCoreApplication::instance()) return;
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString qtName = languageId == u"no" ? QStringLiteral("nb") : languageId;
    // Qt's base file where Debian has one; else the older whole-Qt file.
    for (const QString& file : {QStringLiteral("qtbase_") + qtName, QStringLiteral("qt_") + qtName}) {
        auto t = std::make_unique<QTranslator>();
        if (QFileInfo::exists(dir + u'/' + file + QStringLiteral(".qm")) && t->load(file, dir)) {
            QCoreApplication::installTranslator(t.get());
            installed().push_back(std::move(t));
            break;
        }
    }
    auto own = std::make_unique<TOwnQtTexts>(languageId);
    QCoreApplication::installTranslator(own.get());
    installed().push_back(std::move(own));
}

} // namespace fennaro
