#pragma once
// Refusal of a terminal file or of a value that does not fit its field, and the notes
// writers and readers leave. This library holds no person's text: each is a key with
// its values (a value may be a key itself: a field's name, a file's kind, the reason
// inside a record), which the exchange translates into the person's language.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace fennaro::terminals {

// Every key this library names: messages, then fields in words, then kinds of file.
enum class HtKey : int {
    // messages
    FeltPasserIkke,        // %1 %2 does not fit %3 (%4 to %5): field, value, file, lowest, highest
    Post,                  // in %1, record %2: %3
    RestSprunget,          // in %1, %2 bytes after the last whole record (%3 bytes) skipped
    MaaltidToCifre,        // the measurement time's number %1 is not two digits
    SupFuld,               // texts exceed %1 bytes; "%2" and the texts after it not sent
    SupForbiSlut,          // text at offset %1 past the end of its %2-byte file
    TilladUfaerdig,        // %1 bytes of an unfinished allowed-values entry skipped
    ForMangeParametre,     // %1 parameters with values at one level; at most %2
    VaerdifilKort,         // value file of %1 bytes shorter than its %2-byte header
    VaerdifilAntal,        // value file announces %1 parameters; at most %2
    Hoved,                 // in the value file's header, parameter %1: %2
    IkkeHeltal,            // "%1" is not a valid whole number
    FeltIkkeHeltal,        // %1 "%2": "%3" is not a valid whole number
    PlannrForLangt,        // plan number %1: at most nine digits
    LbnrNegativt,          // serial number %1 is negative
    IkkeFilnavn,           // "%1" is no trial file name
    FilnavnIntetForsoeg,   // "%1" names plan %2, serial number %3
    DatoUdenfor,           // date %1 outside %2 to %3; sent as no date
    MaaltidUdenKode,       // a measurement time without a code
    DagIkkeDato,           // day number %1 is no date; sent as no value
    KanIkkeOpretteMappe,   // folder %1 cannot be made
    KanIkkeSlette,         // file %1 cannot be deleted
    StiUdenfor,            // path "%1" is not inside the tree
    StiForlader,           // path "%1" leaves the tree
    KanIkkeLaese,          // terminal file %1 cannot be read
    ForStor,               // terminal file %1 larger than %2 bytes
    KanIkkeSkrive,         // file %1 cannot be written: %2
    KanIkkeFjerneResultat, // old result file %1 cannot be removed
    PostAfkortet,          // in %1 the last record is cut short: %2 bytes after the last whole record (%3 bytes)
    SupAfkortet,           // the text at offset %1 lies past the end of its %2-byte file: the file is cut short
    // fields, in words
    FeltLednr,
    FeltIntnr,
    FeltRaekke,
    FeltParcnr,
    FeltDelblok,
    FeltGentagelse,
    FeltParctype,
    FeltStatus,
    FeltNiveau,
    FeltParamnr,
    FeltStadium,
    FeltStadiekode,
    FeltTekstposition,
    FeltAntalEnheder,
    FeltKonvertering,
    FeltEnhed,
    FeltGruppe,
    FeltDecimaler,
    FeltMax,
    FeltMin,
    FeltStdflad,
    FeltSkala,
    FeltLbnr,
    FeltStadieskala,
    FeltMaaltid,
    // kinds of file
    FilLed,
    FilParc,
    FilMaaltid,
    FilMaalparm,
    FilTillad,
    FilMaal,
    FilNorm07,
    FilNorm08,
    FilNorm13,
    FilGrundopl,
    Count
};

// The translation key of k ("string.htfFeltPasserIkke").
QString htKeyName(HtKey k);

// A text for a person, not yet in words: a key and its values for %1, %2 ..., or a
// value as it stands (a number, a path, a value as read).
struct HtText {
    QString key; // empty: literal is the text
    QString literal;
    QList<HtText> args; // each translated in turn

    HtText() = default;
    HtText(HtKey k, QList<HtText> a = {}) : key(htKeyName(k)), args(std::move(a)) {}
    HtText(const QString& value) : literal(value) {}
    // A key of the exchange's own texts.
    static HtText keyed(QString key, QList<HtText> a = {});

    bool isEmpty() const { return key.isEmpty() && literal.isEmpty(); }
    // Key and values for a developer's log: string.x(a, string.y(b)).
    QString debugText() const;
    bool operator==(const HtText&) const = default;
};

class HtFileError : public std::runtime_error {
public:
    explicit HtFileError(HtText text) : std::runtime_error(text.debugText().toStdString()), m_text(std::move(text)) {}
    explicit HtFileError(HtKey key, QList<HtText> args = {}) : HtFileError(HtText(key, std::move(args))) {}
    const HtText& text() const { return m_text; }

private:
    HtText m_text;
};

// Where writers and readers note what they changed or skipped (a date that cannot
// be carried, a text past the offset limit, a partial trailing record). Empty:
// the line goes to the Qt log.
using HtLog = std::function<void(const HtText&)>;
void htLog(const HtLog& log, const HtText& line);

} // namespace fennaro::terminals
