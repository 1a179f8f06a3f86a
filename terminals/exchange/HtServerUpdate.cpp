/*
 * Sends the trials read back from the terminal to the server one at a time, and logs what the
 * server did with each. updateServerFromTerminal holds back damaged trials, finds each remaining
 * trial's kardex id and posts a JSON payload built by makeTrialPayload. When the server answers
 * with "ask", it puts each question to the user through the prompts and posts the trial again with
 * the answers. parmKey is the one key that matches terminal parameters, server rows, server
 * questions and the user's answers. The result collects held trials with their reasons, the
 * counts, and the delete commands of trials taken over without a bad date.
 */
#include "HtServerUpdate.h"
#include "TypedDate.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

namespace fennaro::terminals {

// Only the level's first letter, upper-cased, counts, so "Forsøg" and "F" give the same key. For
// example, time "M1", lsnnr "012345" and niveau "Forsøg" give "M1|012345|F".
QString parmKey(const QString& maaltid, const QString& lsnnr, const QString& niveau)
{
    return maaltid + u'|' + lsnnr + u'|' + niveau.left(1).toUpper();
}

namespace {

QJsonValue json(const std::optional<double>& v)
{
    // An absent value goes as JSON null, so the server sees no value rather than 0.
    return v ? QJsonValue(*v) : QJsonValue();
}

// A parameter's date as sent: a day the terminal's code could not name goes as the terminal
// meant it, for the server to refuse by name; it never travels as "no date".
QJsonValue dateJson(const HtTmpParm& p)
{
    // The bad text takes precedence over dato, which is null in that case anyway.
    if (!p.badDato.isEmpty()) return p.badDato;
    return p.dato.isValid() ? QJsonValue(p.dato.toString(Qt::ISODate)) : QJsonValue();
}

QString valueText(const std::optional<double>& v)
{
    // Seven significant digits with the default locale's decimal sign. An absent value gives an
    // empty text.
    return v ? QLocale().toString(*v, 'g', 7) : QString();
}

QString valueText(const HtTmpValue& v)
{
    // A value that was no number is shown exactly as the terminal sent it.
    return v.bad.isEmpty() ? valueText(v.value) : v.bad;
}

// A value as the server answers it back: as the terminal sent it.
QString valueText(const QJsonValue& v)
{
    // A number echoed back is formatted as valueText formats it; a string (a bad value) is shown
    // unchanged.
    return v.isDouble() ? QLocale().toString(v.toDouble(), 'g', 7) : v.toString();
}

// "Opdatering af %s, %s lykkedes ikke" with plan and serial.
// A count's text: one value takes the singular ("1 värde"), any other count the plural.
QString counted(const QString& key, int n)
{
    // counted("string.logVaerdierGemt", 1) gives "string.logVaerdierGemt1", while 0 or 2 give the
    // key unchanged, so the translation table needs both keys.
    return n == 1 ? key + u'1' : key;
}

// Each argument fills the next "%s" from the left. Surplus arguments are dropped and surplus
// placeholders stay: "%s, %s" with {"1"} gives "1, %s".
QString fillS(QString text, const QStringList& args)
{
    for (const QString& a : args) {
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at < 0) break;
        text.replace(at, 2, a);
    }
    return text;
}

} // namespace

// The payload is {"times":[{maaltid, mtbetnr, params:[...]}]}. A parameter is sent only under a
// time in trial.times with the same maaltid, so a parameter without such a time is left out.
QByteArray makeTrialPayload(const HtTmpTrial& trial, const QHash<QString, bool>& keepPc,
                            const std::function<QString(const QString&)>& mtBetNr,
                            const std::function<QString(const HtTmpParm&)>& noteTitle)
{
    QJsonArray times;
    for (const HtTmpTime& t : trial.times) {
        QJsonArray params;
        for (const HtTmpParm& p : trial.params) {
            if (p.maaltid != t.maaltid) continue;
            QJsonObject o{{QStringLiteral("niveau"), p.niveau},
                          {QStringLiteral("lsnnr"), p.lsnnr},
                          {QStringLiteral("hasValues"), p.pcStatus > 0},
                          {QStringLiteral("units"), p.units}};
            // On the first send keep is empty, so no parameter carries keepPc. The server then
            // answers "ask" for the parameters it needs a decision on.
            const auto answered = keepPc.constFind(parmKey(p.maaltid, p.lsnnr, p.niveau));
            if (answered != keepPc.cend()) o.insert(QStringLiteral("keepPc"), *answered);
            o.insert(QStringLiteral("fields"),
                     QJsonObject{{QStringLiteral("maal_nr"), p.maalNr},
                                 {QStringLiteral("maal_opr"), p.maalOpr.isEmpty() ? QJsonValue() : p.maalOpr},
                                 {QStringLiteral("dato"), dateJson(p)},
                                 {QStringLiteral("stadium"), p.stadium},
                                 {QStringLiteral("maalflad"), json(p.maalflad)},
                                 {QStringLiteral("suptxt"), p.suptxt},
                                 {QStringLiteral("ht_status"), p.status},
                                 {QStringLiteral("mp_ok"), p.mpOk}});
            // Values go only when the terminal sent some (pcStatus 1). Each is [unit, value],
            // where the value is a number, null, or the bad text.
            if (p.pcStatus > 0) {
                QJsonArray values;
                for (const HtTmpValue& v : p.values)
                    values.append(QJsonArray{v.unit, v.bad.isEmpty() ? json(v.value) : QJsonValue(v.bad)});
                o.insert(QStringLiteral("values"), values);
            }
            // The terminal's text, finished or not: the server keeps it as a note unless it is
            // the plan's own text coming back (the plan's text itself is never replaced).
            if (!p.suptxt.isEmpty())
                o.insert(QStringLiteral("note"), QJsonObject{{QStringLiteral("date"), dateJson(p)},
                                                             {QStringLiteral("title"), noteTitle(p)},
                                                             {QStringLiteral("text"), p.suptxt}});
            params.append(o);
        }
        times.append(QJsonObject{{QStringLiteral("maaltid"), t.maaltid},
                                 {QStringLiteral("mtbetnr"), mtBetNr(t.mtbet)},
                                 {QStringLiteral("params"), params}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("times"), times}}).toJson(QJsonDocument::Compact);
}

HtUpdateResult updateServerFromTerminal(HtUpdateContext& ctx, const HtTmpData& data)
{
    HtUpdateResult result;
    HtMemos& memos = ctx.memos;
    const auto tr = ctx.translate;
    // The master log row is created first so that every detail log of this run can carry its id.
    const int logId = ctx.server.addMasterLog();
    // The bar counts parameters: one step per parameter logged, or all of a refused trial's
    // parameters at once.
    ctx.progress.setMaximum(data.parameterCount());
    memos.Master(tr(QStringLiteral("string.logOpdatererDb")));

    // An lsnnr missing from norm 07 gets an empty name, which noteTitle and the log lines handle.
    QHash<QString, QString> names; // lsnnr -> name in norm 07
    for (const HtNorm07Row& n : ctx.server.norm07())
        names.insert(n.lsnnr, n.lsnnavn);
    const auto nameOf = [&](const QString& lsnnr) { return names.value(lsnnr); };

    // Damaged trials are never sent; they are only held, together with the reasons read from their
    // files.
    for (const HtTmpTrial& t : data.trials)
        if (t.damaged) {
            result.held.insert(htTrialKey(t.plannr, t.lbnr));
            result.heldReasons[htTrialKey(t.plannr, t.lbnr)] += t.reasons;
        }
    for (const HtTmpTrial* trial : data.trialsToUpdate()) {
        const qint64 kardexId = ctx.server.kardexId(trial->plannr, trial->lbnr);
        // An unknown trial is held so its files stay on the terminal, and nothing is sent for it.
        if (kardexId < 0) {
            memos.Master(fillS(tr(QStringLiteral("string.logForsoegUkendt")), {trial->plannr, trial->lbnr}));
            result.held.insert(htTrialKey(trial->plannr, trial->lbnr));
        }
        if (kardexId >= 0) {
            // Cleared per trial so that each detail log holds only its own trial's lines.
            memos.DetailClear();
            memos.Master(tr(QStringLiteral("string.logOpdaterer")) + QStringLiteral("> ") + trial->plannr +
                         QStringLiteral(", ") + trial->lbnr);
            try {
                // The server's rows by key. noteTitle takes the server's date from them when the
                // user keeps the server's data.
                QHash<QString, HtMaalparmRow> onServer;
                for (const HtMaalparmRow& r : ctx.server.maalparm(kardexId))
                    onServer.insert(parmKey(r.maaltid, r.lsnnr, r.niveau), r);
                QHash<QString, bool> keep;
                const auto mtBetNr = [&](const QString& mtbet) { return ctx.server.mtBetNr(mtbet); };
                const auto noteTitle = [&](const HtTmpParm& p) {
                    const QString key = parmKey(p.maaltid, p.lsnnr, p.niveau);
                    const auto s = onServer.constFind(key);
                    // keep true means the server's data stays, so the note is dated as the
                    // server's row is; otherwise the terminal's date is used.
                    const QDate d = keep.value(key) && s != onServer.cend() ? s->dato : p.dato;
                    // Without a date the title is the parameter's name alone.
                    const QString name = nameOf(p.lsnnr);
                    if (!d.isValid()) return name;
                    const QString date = dataset::typedDateText(d);
                    // With both parts the title reads "<date>, <name>"; without a name it is the
                    // date alone.
                    return name.isEmpty() ? date : date + QStringLiteral(", ") + name;
                };
                QByteArray reply = ctx.server.updateTrial(ctx.terminalId, kardexId,
                                                          makeTrialPayload(*trial, keep, mtBetNr, noteTitle));
                QJsonObject answer = QJsonDocument::fromJson(reply).object();
                // Because of the continue, the detail log is written here, as the common write
                // below is skipped.
                if (answer.contains(QLatin1String("refused"))) {
                    // Nothing of the trial was written: its files stay on the terminal.
                    const QString why = answer.value(QLatin1String("refused")).toString();
                    memos.Master(why);
                    memos.Detail(why);
                    result.held.insert(htTrialKey(trial->plannr, trial->lbnr));
                    // All of the trial's parameters are counted at once, so the bar still advances
                    // past it.
                    ctx.progress.step(int(trial->params.size()));
                    ctx.server.writeDetailLog(logId, kardexId, QStringLiteral("2"), memos.detailText());
                    continue;
                }
                if (answer.contains(QLatin1String("ask"))) {
                    // The server names the approved parameters whose data is new; the answer
                    // All holds for the rest of one measurement time.
                    QSet<QString> ask;
                    // The key is rebuilt with parmKey from the server's fields, so the server's
                    // level letter matches the terminal's level name.
                    for (const QJsonValue& v : answer.value(QLatin1String("ask")).toArray()) {
                        const QJsonObject o = v.toObject();
                        ask.insert(parmKey(o.value(QLatin1String("maaltid")).toString(),
                                           o.value(QLatin1String("lsnnr")).toString(),
                                           o.value(QLatin1String("niveau")).toString()));
                    }
                    for (const HtTmpTime& t : trial->times) {
                        // last starts at Yes, so the first asked parameter of each time always
                        // prompts. After All, the rest of that time are kept without prompts, and
                        // the next time starts over. For example, answering All on the first of
                        // three gives keep true for all three.
                        IHtPrompts::Keep last = IHtPrompts::Keep::Yes;
                        for (const HtTmpParm& p : trial->params) {
                            const QString key = parmKey(p.maaltid, p.lsnnr, p.niveau);
                            if (p.maaltid != t.maaltid || !ask.contains(key)) continue;
                            if (last != IHtPrompts::Keep::All) {
                                ctx.prompts.beep();
                                QString text = tr(QStringLiteral("string.msgMaalparmGodkendt"));
                                text.replace(QLatin1String("%s"), nameOf(p.lsnnr));
                                last = ctx.prompts.askKeepPcData(text);
                            }
                            // Only No lets the terminal's data replace the server's.
                            keep.insert(key, last != IHtPrompts::Keep::No);
                        }
                    }
                    // The second send carries every answer. If the server asks again, the throw
                    // reaches the catch below, which logs the failure and stops the whole run.
                    reply = ctx.server.updateTrial(ctx.terminalId, kardexId,
                                                   makeTrialPayload(*trial, keep, mtBetNr, noteTitle));
                    answer = QJsonDocument::fromJson(reply).object();
                    if (answer.contains(QLatin1String("ask")))
                        throw HtFileError(HtText(tr(QStringLiteral("string.logSpoergerIgen"))));
                }
                // One detail line per sent parameter, in time order. A parameter whose server data
                // was kept also lists the terminal values that were ignored.
                for (const HtTmpTime& t : trial->times) {
                    for (const HtTmpParm& p : trial->params) {
                        if (p.maaltid != t.maaltid) continue;
                        ctx.progress.step();
                        memos.Detail(tr(QStringLiteral("string.logMaaleparameter")) + QStringLiteral(": ") +
                                     nameOf(p.lsnnr) + QStringLiteral(", ") +
                                     (p.badDato.isEmpty() ? dataset::typedDateText(p.dato) : p.badDato));
                        // Parameters that were never asked default to false, so they get no
                        // ignored lines.
                        if (!keep.value(parmKey(p.maaltid, p.lsnnr, p.niveau))) continue;
                        memos.Detail(tr(QStringLiteral("string.logMaalparmIgnoreret")));
                        if (p.pcStatus > 0) {
                            memos.Detail(tr(QStringLiteral("string.logIgnored")));
                            for (const HtTmpValue& v : p.values) {
                                // Trial-level values have no unit; led and parcel values are
                                // prefixed with their unit number.
                                if (p.level == LevelForsoeg)
                                    memos.Detail(valueText(v));
                                else
                                    memos.Detail(tr(p.level == LevelLed ? QStringLiteral("string.logLed")
                                                                        : QStringLiteral("string.logIntnr")) +
                                                 QStringLiteral(": ") + QString::number(v.unit) + QStringLiteral(", ") +
                                                 valueText(v));
                            }
                        }
                    }
                }
                // What came back and where it went: trial, time, parameter and how many values.
                int trialValues = 0;
                int trialRefused = 0;
                // Each entry reports one parameter: its state, the number of values written, and
                // any problem, refused values, dropped values or note cut.
                for (const QJsonValue& v : answer.value(QLatin1String("params")).toArray()) {
                    const QJsonObject o = v.toObject();
                    const QString lsnnr = o.value(QLatin1String("lsnnr")).toString();
                    const QString label = (lsnnr.isEmpty() ? QStringLiteral("?") : lsnnr + u' ' + nameOf(lsnnr)) +
                                          QStringLiteral(" (") + o.value(QLatin1String("maaltid")).toString() +
                                          QStringLiteral("): ");
                    const int written = o.value(QLatin1String("written")).toInt();
                    // "unchanged" reports that the data was already transferred; otherwise a count
                    // appears only when something was written.
                    if (o.value(QLatin1String("state")).toString() == u"unchanged")
                        memos.Detail(label + tr(QStringLiteral("string.logAlleredeOverfoert")));
                    else if (written > 0)
                        memos.Detail(label + fillS(tr(counted(QStringLiteral("string.logVaerdierGemt"), written)),
                                                   {QString::number(written), trial->plannr, trial->lbnr}));
                    // Any problem counts as a refused registration. A parameter refused whole is
                    // also added to the trial's held reasons, though the trial itself is not held
                    // by this.
                    if (o.contains(QLatin1String("problem"))) {
                        const QString line = label + tr(QStringLiteral("string.logIkkeSkrevet")) + u' ' +
                                             o.value(QLatin1String("problem")).toString();
                        memos.Detail(line);
                        ++result.refusedRegistrations;
                        // A parameter refused whole is said where the person looks, not only in the log.
                        if (o.value(QLatin1String("state")).toString() == u"refused") {
                            memos.Master(line);
                            result.heldReasons[htTrialKey(trial->plannr, trial->lbnr)].append(line);
                        }
                    }
                    // Values that failed their parameter's checks, by unit; the rest was taken over.
                    const auto unitText = [&](const QJsonValue& unit) -> QString {
                        // Trial-level ("F") values get no unit prefix.
                        if (o.value(QLatin1String("niveau")).toString() == u"F") return QString();
                        return tr(o.value(QLatin1String("niveau")).toString() == u"L"
                                      ? QStringLiteral("string.logLed")
                                      : QStringLiteral("string.logIntnr")) +
                               QStringLiteral(": ") + QString::number(unit.toInt()) + QStringLiteral(", ");
                    };
                    // Each value not stored as sent is named where the person looks, under its trial's line.
                    const auto notStored = [&](const QString& line) {
                        memos.Detail(label + line);
                        memos.Master(label + line);
                        ++trialRefused;
                    };
                    // Entries are [unit, value, reason]; dropped values below are [unit, value]
                    // with no reason.
                    for (const QJsonValue& r : o.value(QLatin1String("refusedValues")).toArray()) {
                        const QJsonArray a = r.toArray();
                        notStored(unitText(a.at(0)) + fillS(tr(QStringLiteral("string.logVaerdiAfvist")),
                                                            {valueText(a.at(1)), a.at(2).toString()}));
                    }
                    for (const QJsonValue& r : o.value(QLatin1String("droppedValues")).toArray()) {
                        const QJsonArray a = r.toArray();
                        notStored(unitText(a.at(0)) +
                                  fillS(tr(QStringLiteral("string.logVaerdiUdenEnhed")), {valueText(a.at(1))}));
                    }
                    // The server's number is filled into the text as it comes.
                    if (o.contains(QLatin1String("noteCut")))
                        memos.Detail(label + fillS(tr(QStringLiteral("string.logNotatForkortet")),
                                                   {QString::number(o.value(QLatin1String("noteCut")).toInt())}));
                    trialValues += written;
                }
                // The trial's summary always appears in the master log, even when 0 values were
                // written.
                memos.Master(fillS(tr(counted(QStringLiteral("string.logVaerdierGemt"), trialValues)),
                                   {QString::number(trialValues), trial->plannr, trial->lbnr}));
                if (trialRefused > 0)
                    memos.Master(fillS(tr(counted(QStringLiteral("string.logVaerdierAfvist"), trialRefused)),
                                       {QString::number(trialRefused), trial->plannr, trial->lbnr}));
                result.valuesWritten += trialValues;
                // This adds the refused and dropped values on top of the problems already counted
                // per parameter.
                result.refusedRegistrations += trialRefused;
                ++result.trialsUpdated;
                // A day the terminal could not name refuses its parameter: the trial's files stay on
                // the terminal, so its values are not lost while the date is mended there.
                bool badDate = false;
                for (const HtTmpParm& p : trial->params)
                    badDate = badDate || !p.badDato.isEmpty();
                // Only a trial with no bad date gets its delete commands, keyed by trial, so its
                // files are removed from the terminal.
                if (badDate)
                    result.held.insert(htTrialKey(trial->plannr, trial->lbnr));
                else
                    result.deleteCommands.insert(htTrialKey(trial->plannr, trial->lbnr), trial->deleteCommands);
            } catch (...) {
                // The failure goes to the detail log, and a log write that fails is swallowed. The
                // rethrow then skips the master log at the end.
                memos.Detail(
                    fillS(tr(QStringLiteral("string.logOpdateringIkkeSuccesfuld")), {trial->plannr, trial->lbnr}));
                try {
                    ctx.server.writeDetailLog(logId, kardexId, QStringLiteral("2"), memos.detailText());
                } catch (...) {
                    // the log is secondary to the error that stopped the update
                }
                throw;
            }
        }
        // Also reached for an unknown trial, whose id is then negative.
        ctx.server.writeDetailLog(logId, kardexId, QStringLiteral("2"), memos.detailText());
    }
    // The master log is written once, and only when no trial threw.
    ctx.server.writeMasterLog(logId, QStringLiteral("2"), memos.masterText(), ctx.terminalNr);
    return result;
}

} // namespace fennaro::terminals
