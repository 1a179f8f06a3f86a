#pragma once
// The table of language strings (module + key -> text) and the harvest of new
// texts. Module and key match without regard to case (Unicode case folding, so
// "Æ", "Ø" and "Å" match "æ", "ø" and "å"). A missing key gives the caller's
// default; the default "_" gives the key itself, so an untranslated control
// shows which key it wants.

#include <QHash>
#include <QList>
#include <QString>

namespace fennaro {

struct TLanguageString {
    QString module; // application_module
    QString name;   // text_name
    QString text;
};

// One harvested text, in the field order the server's provider expects.
struct THarvestRow {
    QString application; // always "fnr_client"
    QString module;
    QString name;
    QString text;
    bool operator==(const THarvestRow&) const = default;
};

class TTranslator {
public:
    static TTranslator& instance();

    // Switches: "notrans" (windows keep their design texts) and "translate" (harvest mode).
    void setNoTransMode(bool on) { m_noTrans = on; }
    bool noTransMode() const { return m_noTrans; }
    void setAddTranslateMode(bool on) { m_addTranslate = on; }
    bool addTranslateMode() const { return m_addTranslate; }

    // The language strings: loaded (open) or not.
    void setLanguageStrings(const QList<TLanguageString>& rows);
    void closeLanguageStrings();
    bool languageStringsLoaded() const { return m_loaded; }
    QList<TLanguageString> languageStrings() const { return m_rows; }

    QString getTranslation(const QString& module, const QString& name, const QString& defName) const;
    // Whether a translation exists; false while the strings are not loaded.
    bool getAnyTranslation(const QString& module, const QString& name) const;

    // The harvest: open only in harvest mode, while connected.
    void openHarvest();
    void closeHarvest();
    bool harvestOpen() const { return m_harvestOpen; }
    // Records one text in harvest mode; does nothing outside it, while the
    // harvest is closed or the strings are not loaded, or when the key is
    // already translated. A recorded key gets the later text; an empty text
    // removes it.
    void addTransLation(const QString& module, const QString& name, const QString& text);
    QList<THarvestRow> harvestRows() const { return m_harvest; }
    void clearHarvest();

    static QString foldedKey(const QString& module, const QString& name);

private:
    void reindexHarvest();

    bool m_noTrans = false;
    bool m_addTranslate = false;
    bool m_loaded = false;
    QList<TLanguageString> m_rows;
    QHash<QString, int> m_index; // folded key -> row
    bool m_harvestOpen = false;
    QList<THarvestRow> m_harvest;
    QHash<QString, int> m_harvestIndex;
};

// Shorthands on the process's translator.
QString getTranslation(const QString& module, const QString& name, const QString& defName);
bool getAnyTranslation(const QString& module, const QString& name);
void addTransLation(const QString& module, const QString& name, const QString& text);

} // namespace fennaro
