#pragma once
// The one owner of QSettings. Two kinds of store:
//  - the user's store, standing for the registry key Software\KV\Fennaro: sections
//    with text values; integers as decimal text, Booleans as "1"/"0"; a missing
//    value reads as the caller's default;
//  - .ini files beside the program (the program's .ini, connection.ini).
// Nothing else in the code base includes <QSettings>.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSettings;

namespace fennaro {

class SettingsStore {
public:
    // The user's store. Its file lives in the roaming data folder unless a test set another.
    static SettingsStore& user();
    static void setUserStoreFile(const QString& path); // tests; empty restores the default
    static QString userStoreFile();

    // An .ini file read (and written) in place.
    explicit SettingsStore(const QString& iniPath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);
    void sync();
    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace fennaro
