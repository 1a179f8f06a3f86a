/*
 * Maps each HtKey to its translation key through a table kept in enum order, builds HtText values
 * whose arguments may themselves be keyed texts, renders them as nested key(argument, …) strings
 * for developers, and sends notes either to a caller's callback or to the Qt log. htLog is where
 * the readers and writers send their notes.
 */
#include "HtError.h"

#include <QLoggingCategory>

// The category "fennaro.terminals" receives every note that htLog gets with an empty callback.
Q_LOGGING_CATEGORY(lcHtFiles, "fennaro.terminals")

namespace fennaro::terminals {

// The key is found by the enum's integer value, so the table below must stay in the same order as
// HtKey, entry for entry.
QString htKeyName(HtKey k)
{
    // In the order of HtKey.
    static const char* const names[] = {
        "string.htfFeltPasserIkke",
        "string.htfPost",
        "string.htfRestSprunget",
        "string.htfMaaltidToCifre",
        "string.htfSupFuld",
        "string.htfSupForbiSlut",
        "string.htfTilladUfaerdig",
        "string.htfForMangeParametre",
        "string.htfVaerdifilKort",
        "string.htfVaerdifilAntal",
        "string.htfHoved",
        "string.htfIkkeHeltal",
        "string.htfFeltIkkeHeltal",
        "string.htfPlannrForLangt",
        "string.htfLbnrNegativt",
        "string.htfIkkeFilnavn",
        "string.htfFilnavnIntetForsoeg",
        "string.htfDatoUdenfor",
        "string.htfMaaltidUdenKode",
        "string.htfDagIkkeDato",
        "string.htfKanIkkeOpretteMappe",
        "string.htfKanIkkeSlette",
        "string.htfStiUdenfor",
        "string.htfStiForlader",
        "string.htfKanIkkeLaese",
        "string.htfForStor",
        "string.htfKanIkkeSkrive",
        "string.htfKanIkkeFjerneResultat",
        "string.htfPostAfkortet",
        "string.htfSupAfkortet",
        "string.htfFeltLednr",
        "string.htfFeltIntnr",
        "string.htfFeltRaekke",
        "string.htfFeltParcnr",
        "string.htfFeltDelblok",
        "string.htfFeltGentagelse",
        "string.htfFeltParctype",
        "string.htfFeltStatus",
        "string.htfFeltNiveau",
        "string.htfFeltParamnr",
        "string.htfFeltStadium",
        "string.htfFeltStadiekode",
        "string.htfFeltTekstposition",
        "string.htfFeltAntalEnheder",
        "string.htfFeltKonvertering",
        "string.htfFeltEnhed",
        "string.htfFeltGruppe",
        "string.htfFeltDecimaler",
        "string.htfFeltMax",
        "string.htfFeltMin",
        "string.htfFeltStdflad",
        "string.htfFeltSkala",
        "string.htfFeltLbnr",
        "string.htfFeltStadieskala",
        "string.htfFeltMaaltid",
        "string.htfFilLed",
        "string.htfFilParc",
        "string.htfFilMaaltid",
        "string.htfFilMaalparm",
        "string.htfFilTillad",
        "string.htfFilMaal",
        "string.htfFilNorm07",
        "string.htfFilNorm08",
        "string.htfFilNorm13",
        "string.htfFilGrundopl",
    };
    // A name added or removed without a matching enum value fails to compile here, but a swap of
    // two entries would still compile and would give each key the other's name.
    static_assert(std::size(names) == size_t(HtKey::Count));
    const int i = int(k);
    // A value outside the table, such as HtKey::Count itself, gives an empty key. An HtText built
    // from it then reads as an empty literal.
    return i >= 0 && i < int(HtKey::Count) ? QLatin1String(names[i]) : QString();
}

// Unlike the HtKey constructor, the key is taken as given, so texts that HtKey does not list can
// still carry values; literal stays empty.
HtText HtText::keyed(QString key, QList<HtText> a)
{
    HtText t;
    t.key = std::move(key);
    t.args = std::move(a);
    return t;
}

// Recurses through args. For example, Post with arguments (FilLed, "3", IkkeHeltal("x")) renders
// as string.htfPost(string.htfFilLed, 3, string.htfIkkeHeltal(x)). A key with no arguments renders
// bare, with no parentheses.
QString HtText::debugText() const
{
    if (key.isEmpty()) return literal;
    QStringList parts;
    for (const HtText& a : args)
        parts << a.debugText();
    return parts.isEmpty() ? key : key + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

void htLog(const HtLog& log, const HtText& line)
{
    // An empty std::function tests false. noquote keeps QDebug from wrapping the text in quotes.
    if (log)
        log(line);
    else
        qCWarning(lcHtFiles).noquote() << line.debugText();
}

} // namespace fennaro::terminals
