/*
 * Maps terminal paths on "m:\" to real files under a root folder. It also keeps a ledger of SHA-1
 * hex digests of the bytes the PC and the terminal share, keyed by lowercase drive-relative path.
 * The ledger is read from ".kvserver-ledger" in the root when the drive is built. recordSynced and
 * forget change it in memory, and only saveLedger writes it back, as one tab-separated key and
 * digest per line.
 */
#include "TerminalDrive.h"

#include "HtFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace fennaro::kvserver {

namespace {
QString ledgerPath(const QString& root)
{
    return QDir(root).filePath(QStringLiteral(".kvserver-ledger"));
}
} // namespace

TerminalDrive::TerminalDrive(QString root) : m_root(QDir::cleanPath(QDir(root).absolutePath()))
{
    loadLedger();
}

bool TerminalDrive::exists() const
{
    return QFileInfo(m_root).isDir();
}

// Needs "m:" plus a separator, then at least one name; "m:\" alone names no file. Each part is
// matched case-insensitively against the existing entries, hidden ones included, and kept as given
// where nothing matches, so a new file is created in the caller's case. Example: "M:\MAAL\Led\x"
// with maal/led on disk gives <root>/maal/led/x.
QString TerminalDrive::resolve(const QString& terminalPath, QString* error) const
{
    const auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("%1: %2").arg(terminalPath, why);
        return QString();
    };
    QString p = terminalPath.trimmed();
    if (p.size() < 3 || p.at(0).toLower() != QLatin1Char('m') || p.at(1) != QLatin1Char(':') ||
        (p.at(2) != QLatin1Char('\\') && p.at(2) != QLatin1Char('/')))
        return fail(QStringLiteral("not on the terminal's drive M:"));
    p = p.mid(3).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return fail(QStringLiteral("names no file"));
    QString path = m_root;
    for (const QString& part : parts) {
        // ".", ".." and any ':' are refused, so the result stays under the root.
        if (part == QLatin1String("..") || part == QLatin1String(".") || part.contains(QLatin1Char(':')))
            return fail(QStringLiteral("leaves the terminal's drive"));
        QString name = part;
        const QDir dir(path);
        if (dir.exists()) {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& e : entries)
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    name = e;
                    break;
                }
        }
        path += QLatin1Char('/') + name;
    }
    return path;
}

// Example: <root>/maal/led/X gives "maal/led/x"; forgetKey lowercases its key the same way.
QString TerminalDrive::keyOf(const QString& realPath) const
{
    return QDir(m_root).relativeFilePath(realPath).toLower();
}

QStringList TerminalDrive::returnFolders() const
{
    return {QStringLiteral("Mt"),        QStringLiteral("mp"),       QStringLiteral("mp/sup"),
            QStringLiteral("maal/fors"), QStringLiteral("maal/led"), QStringLiteral("maal/parc")};
}

// A file that is missing or cannot be read gives an empty digest.
QByteArray TerminalDrive::digestOf(const QString& realPath)
{
    QFile f(realPath);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(&f);
    return h.result().toHex();
}

// A file is new when it has no entry or when its current bytes hash differently from its entry.
bool TerminalDrive::isNew(const QString& realPath) const
{
    const auto it = m_ledger.constFind(keyOf(realPath));
    return it == m_ledger.constEnd() || it.value() != digestOf(realPath);
}

void TerminalDrive::recordSynced(const QString& realPath)
{
    m_ledger.insert(keyOf(realPath), digestOf(realPath));
}
void TerminalDrive::forget(const QString& realPath)
{
    m_ledger.remove(keyOf(realPath));
}
void TerminalDrive::forgetKey(const QString& key)
{
    m_ledger.remove(key.toLower());
}

// A missing ledger file leaves the ledger empty, which makes every file new; lines without exactly
// one tab are skipped.
void TerminalDrive::loadLedger()
{
    QFile f(ledgerPath(m_root));
    if (!f.open(QIODevice::ReadOnly)) return;
    while (!f.atEnd()) {
        const QList<QByteArray> parts = f.readLine().trimmed().split('\t');
        if (parts.size() == 2) m_ledger.insert(QString::fromUtf8(parts[0]), parts[1]);
    }
}

bool TerminalDrive::saveLedger(QString* error) const
{
    QByteArray bytes;
    for (auto it = m_ledger.constBegin(); it != m_ledger.constEnd(); ++it)
        bytes += it.key().toUtf8() + '\t' + it.value() + '\n';
    return writeWhole(ledgerPath(m_root), bytes, error);
}

// Creates the folder first. QSaveFile writes to a temporary file and renames it on commit, so a
// reader sees either the old file or the whole new one. A short write or a failed commit returns
// false with the path and reason.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = QStringLiteral("Cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace fennaro::kvserver
