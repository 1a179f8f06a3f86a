/*
 * Lays out the local "htdata" folder tree under a working folder, pairs each sub-folder with its
 * terminal-drive name, creates the tree and empties it, and converts between the command-line form
 * ".\htdata\…" and real paths. resolveHtPath is the gate for every path that comes back from
 * outside: it accepts only relative paths under the root and rejects any that climb out, including
 * through a symbolic link. readReturnedFile passes the reported path through it first. It then
 * takes the local folder and the trial from the resolved name and reads the bytes under a size
 * cap, throwing HtFileError at the first refusal.
 */
#include "HtFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fennaro::terminals {

QString htPath()
{
    // The separators are backslashes and the form ends in one, so commandPathOf can append a
    // relative path straight after it.
    return QStringLiteral(".\\htdata\\");
}
QString htRootName()
{
    return QStringLiteral("htdata");
}

const QList<HtFolder>& htFolders()
{
    // Parents come before children. The root's local part is empty, so root plus "/" cleans back
    // to the root itself.
    static const QList<HtFolder> folders = {
        {QString(), QStringLiteral("m:\\")},
        {QStringLiteral("normtab\\"), QStringLiteral("m:\\normtab\\")},
        {QStringLiteral("led\\"), QStringLiteral("m:\\Led\\")},
        {QStringLiteral("parc\\"), QStringLiteral("m:\\Parc\\")},
        {QStringLiteral("mt\\"), QStringLiteral("m:\\Mt\\")},
        {QStringLiteral("mp\\"), QStringLiteral("m:\\mp\\")},
        {QStringLiteral("mp\\sup\\"), QStringLiteral("m:\\mp\\sup\\")},
        {QStringLiteral("mp\\tillad\\"), QStringLiteral("m:\\mp\\tillad\\")},
        {QStringLiteral("maal\\parc\\"), QStringLiteral("m:\\maal\\parc\\")},
        {QStringLiteral("maal\\led\\"), QStringLiteral("m:\\maal\\led\\")},
        {QStringLiteral("maal\\fors\\"), QStringLiteral("m:\\maal\\fors\\")},
    };
    return folders;
}

namespace {
QString rootOf(const QString& workingDir)
{
    // A relative workingDir is resolved against the process's current folder. cleanPath removes
    // "." parts and doubled separators, so the string comparisons in resolveHtPath compare like
    // with like.
    return QDir::cleanPath(QDir(workingDir).absoluteFilePath(htRootName()));
}
QString toSlashes(QString s)
{
    // Qt's path functions work with '/'; both the table and the command lines use '\'.
    return s.replace(QLatin1Char('\\'), QLatin1Char('/'));
}
} // namespace

bool ensureHtTree(const QString& workingDir, HtText* error)
{
    const QString root = rootOf(workingDir);
    for (const HtFolder& f : htFolders()) {
        const QString path = QDir::cleanPath(root + QLatin1Char('/') + toSlashes(f.local));
        // mkpath also returns true for a folder that already exists. The loop stops at the first
        // failure and keeps the folders it already made.
        if (!QDir().mkpath(path)) {
            if (error) *error = HtText(HtKey::KanIkkeOpretteMappe, {QDir::toNativeSeparators(path)});
            return false;
        }
    }
    return true;
}

bool clearHtTree(const QString& workingDir, HtText* error)
{
    const QString root = rootOf(workingDir);
    for (const HtFolder& f : htFolders()) {
        QDir dir(QDir::cleanPath(root + QLatin1Char('/') + toSlashes(f.local)));
        // A missing folder has nothing to clear and is not an error.
        if (!dir.exists()) continue;
        // Hidden and system files are listed too, so they are removed as well. Sub-folders are not
        // listed, so the tree's structure stays.
        const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : files) {
            // The loop stops at the first file that cannot be removed; files deleted before it
            // stay deleted.
            if (!dir.remove(name)) {
                if (error) *error = HtText(HtKey::KanIkkeSlette, {QDir::toNativeSeparators(dir.filePath(name))});
                return false;
            }
        }
    }
    return true;
}

QString resolveHtPath(const QString& workingDir, const QString& commandPath, HtText* error)
{
    // The error carries commandPath as given, before trimming, so the message names the path the
    // way the caller wrote it.
    const auto fail = [&](HtKey why) {
        if (error) *error = HtText(why, {commandPath});
        return QString();
    };
    // Example: " .\htdata\led\X" becomes "./htdata/led/X" and then "htdata/led/X".
    QString rel = toSlashes(commandPath.trimmed());
    if (rel.startsWith(QLatin1String("./"))) rel.remove(0, 2);
    // Only the tree's own relative form is taken: no drive, no absolute path, no "..".
    if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) || rel.contains(QLatin1Char(':')))
        return fail(HtKey::StiUdenfor);
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The first part must name the root, in any letter case; "HTDATA/led/X" passes, "led/X" fails.
    if (parts.isEmpty() || parts.first().compare(htRootName(), Qt::CaseInsensitive) != 0)
        return fail(HtKey::StiUdenfor);
    for (const QString& part : parts)
        if (part == QLatin1String("..") || part == QLatin1String(".")) return fail(HtKey::StiForlader);
    const QString root = rootOf(workingDir);
    QString path = root;
    // The first part is skipped because root already ends in it. For "htdata/led/X", path becomes
    // root + "/led/X".
    for (qsizetype i = 1; i < parts.size(); ++i)
        path += QLatin1Char('/') + parts.at(i);
    path = QDir::cleanPath(path);
    // This is a second check on the cleaned result: it must equal the root or lie below it.
    if (path != root && !path.startsWith(root + QLatin1Char('/'))) return fail(HtKey::StiForlader);
    // A symbolic link inside the tree must not lead out of it either.
    const QFileInfo info(path);
    // canonicalFilePath resolves links, and it only works for something that exists, so a path
    // that does not exist yet is judged by the string checks above alone.
    if (info.exists()) {
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        const QString canonical = info.canonicalFilePath();
        if (canonical != canonicalRoot && !canonical.startsWith(canonicalRoot + QLatin1Char('/')))
            return fail(HtKey::StiForlader);
    }
    return path;
}

QString commandPathOf(const QString& workingDir, const QString& realPath)
{
    // Example: realPath "<root>/maal/led/X" gives "maal/led/X", returned as ".\htdata\maal\led\X".
    const QString rel = QDir(rootOf(workingDir)).relativeFilePath(realPath);
    return htPath() + QString(rel).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

ReturnedFile readReturnedFile(const QString& workingDir, const QString& reportedPath, qint64 maxBytes)
{
    HtText error;
    ReturnedFile f;
    f.commandPath = reportedPath;
    f.realPath = resolveHtPath(workingDir, reportedPath, &error);
    if (f.realPath.isEmpty()) throw HtFileError(error);
    const QFileInfo info(f.realPath);
    // The parent folder is taken relative to the root and lower-cased. "<root>/Maal/Led" gives
    // "maal\led\", and a file directly in the root gives "." and so an empty folder.
    const QString rel = QDir(rootOf(workingDir)).relativeFilePath(info.absolutePath()).toLower();
    f.folder = rel == QLatin1String(".")
                   ? QString()
                   : QString(rel).replace(QLatin1Char('/'), QLatin1Char('\\')) + QLatin1Char('\\');
    // The trial is taken from the file name before the file is opened.
    f.trial = GetPlanLbNrFromHex(info.fileName());
    QFile file(f.realPath);
    // A folder or another non-file at the path is refused the same way as an unreadable file,
    // naming the reported path.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) throw HtFileError(HtKey::KanIkkeLaese, {reportedPath});
    const HtText tooLarge(HtKey::ForStor, {reportedPath, QString::number(maxBytes)});
    // This first check uses the size on disk.
    if (file.size() > maxBytes) throw HtFileError(tooLarge);
    // One byte beyond the cap is read, so a file that grew after the size check still shows as too
    // large below instead of being silently cut.
    f.bytes = file.read(maxBytes + 1);
    if (f.bytes.size() > maxBytes) throw HtFileError(tooLarge);
    return f;
}

} // namespace fennaro::terminals
