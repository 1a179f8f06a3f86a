#pragma once
// The folder that stands for the terminal's drive ("m:\"), and the ledger of
// the files the PC copied there. A file whose bytes differ from what the PC
// copied (or that the PC never copied) is new on the terminal and is offered at
// every ReadAll until the PC deletes it or copies its own over it, as the
// terminal's own file system keeps a registration until it is deleted; the
// terminal marks a trial's files as new by dropping them from the ledger.

#include <QHash>
#include <QString>
#include <QStringList>

namespace fennaro::kvserver {

class TerminalDrive {
public:
    explicit TerminalDrive(QString root);
    const QString& root() const { return m_root; }
    bool exists() const;

    // The real path of a terminal path "m:\Led\X" (drive letter M in either case).
    // Names match without regard to case, as on the terminal's drive. Empty, with
    // error filled, for another drive or a path that leaves the drive.
    QString resolve(const QString& terminalPath, QString* error = nullptr) const;
    // Relative path on the drive with '/' ("maal/led/X"), lower-case: the ledger's key.
    QString keyOf(const QString& realPath) const;

    // The folders the terminal sends back, relative to the drive, as they appear on it.
    QStringList returnFolders() const;

    // ---- ledger ----
    bool isNew(const QString& realPath) const;
    void recordSynced(const QString& realPath);
    void forget(const QString& realPath);
    void forgetKey(const QString& key);
    bool saveLedger(QString* error = nullptr) const;

private:
    void loadLedger();
    static QByteArray digestOf(const QString& realPath);

    QString m_root;
    QHash<QString, QByteArray> m_ledger; // key -> SHA-1 of the bytes both sides have
};

// Writes bytes to path whole (temporary file renamed into place); creates the folder.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace fennaro::kvserver
