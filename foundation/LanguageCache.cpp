/*
 * Reads and writes the language strings as an XML data packet: a DATAPACKET whose METADATA
 * declares the fields and whose ROWDATA holds one ROW per string, with module, name and text as
 * attributes. read() walks the stream once and sorts failures into two kinds. loadInto uses that
 * split to retry a file that could not be opened, but gives up at once on one that opened and is
 * malformed. save() goes through QSaveFile, so the old file is replaced only when commit succeeds.
 */
#include "LanguageCache.h"

#include "Paths.h"
#include "Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace fennaro {
namespace {

const QString kModule = QStringLiteral("application_module");
const QString kName = QStringLiteral("text_name");
const QString kText = QStringLiteral("text");

// CannotOpen and Corrupt are kept apart only so loadInto can retry the first and not the second.
enum class ReadResult { Ok, CannotOpen, Corrupt };

ReadResult read(const QString& fileName, QList<TLanguageString>* rows, QString* error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return ReadResult::CannotOpen;
    }
    QXmlStreamReader xml(&f);
    QList<TLanguageString> out;
    bool sawPacket = false, sawRowData = false, inRowData = false;
    QStringList fields;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            // The first start element must be DATAPACKET; any other root stops the walk with an
            // error, which makes the file Corrupt.
            if (!sawPacket) {
                if (name != QLatin1String("DATAPACKET")) {
                    xml.raiseError(QStringLiteral("not a data packet"));
                    break;
                }
                sawPacket = true;
            } else if (name == QLatin1String("FIELD")) {
                // Declared field names are lowercased before the check below, but the ROW
                // attributes are looked up with the exact lowercase names, so a row attribute
                // spelled in another case reads as an empty string.
                fields << xml.attributes().value(QLatin1String("attrname")).toString().toLower();
            } else if (name == QLatin1String("ROWDATA")) {
                sawRowData = inRowData = true;
            } else if (name == QLatin1String("ROW") && inRowData) {
                const QXmlStreamAttributes a = xml.attributes();
                out.append({a.value(kModule).toString(), a.value(kName).toString(), a.value(kText).toString()});
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("ROWDATA")) {
            inRowData = false;
        }
    }
    // A well-formed file without ROWDATA counts as Corrupt, while an empty ROWDATA is accepted and
    // yields zero rows.
    if (!xml.hasError() && (!sawPacket || !sawRowData)) xml.raiseError(QStringLiteral("no rows section"));
    if (!xml.hasError() && !(fields.contains(kModule) && fields.contains(kName) && fields.contains(kText)))
        xml.raiseError(QStringLiteral("not the language strings"));
    if (xml.hasError()) {
        if (error) *error = QStringLiteral("%1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber());
        return ReadResult::Corrupt;
    }
    *rows = out;
    return ReadResult::Ok;
}

} // namespace

QString TLanguageCache::defaultFileName()
{
    return Paths::roamingDataDir() + QStringLiteral("language.xml");
}

bool TLanguageCache::load(const QString& fileName, QList<TLanguageString>* rows, QString* error)
{
    return read(fileName, rows, error) == ReadResult::Ok;
}

bool TLanguageCache::save(const QString& fileName, const QList<TLanguageString>& rows, QString* error)
{
    // The folder is made first because QSaveFile will not create it; if mkpath fails, the failure
    // shows up as the open error below.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    QXmlStreamWriter xml(&f);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    for (const QString& field : {kModule, kName, kText}) {
        xml.writeEmptyElement(QStringLiteral("FIELD"));
        xml.writeAttribute(QStringLiteral("attrname"), field);
        xml.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("string.uni"));
    }
    xml.writeEndElement(); // FIELDS
    // An empty PARAMS element completes the METADATA section that read() passes over.
    xml.writeEmptyElement(QStringLiteral("PARAMS"));
    xml.writeEndElement(); // METADATA
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    for (const TLanguageString& r : rows) {
        xml.writeEmptyElement(QStringLiteral("ROW"));
        xml.writeAttribute(kModule, r.module);
        xml.writeAttribute(kName, r.name);
        xml.writeAttribute(kText, r.text);
    }
    // writeEndDocument closes the still-open ROWDATA and DATAPACKET elements.
    xml.writeEndDocument();
    // commit() replaces the target only when nothing failed; otherwise the temporary file is
    // discarded and the old file stays.
    if (xml.hasError() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

bool TLanguageCache::loadInto(TTranslator& translator, const QString& fileName, QString* error)
{
    // The strings are closed before any check, so every false return leaves the translator with
    // them closed.
    translator.closeLanguageStrings();
    if (!QFileInfo::exists(fileName)) {
        if (error) *error = QStringLiteral("no cache file");
        return false;
    }
    QList<TLanguageString> rows;
    ReadResult r = read(fileName, &rows, error);
    if (r == ReadResult::CannotOpen) {
        // One retry after 5000 ms covers a file that is briefly locked; a Corrupt result gets no
        // retry.
        Services::sleeper().sleepMs(5000);
        r = read(fileName, &rows, error);
    }
    if (r != ReadResult::Ok) return false; // ignored: the server load rewrites it
    translator.setLanguageStrings(rows);
    return true;
}

} // namespace fennaro
