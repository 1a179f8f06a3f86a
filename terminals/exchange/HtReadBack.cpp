#include "HtReadBack.h"

#include "HtCodePage.h"
#include "HtFolders.h"
#include "HtRecords.h"
#include "HtTexts.h"
#include "KvFiles.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <map>

namespace fennaro::terminals {

QString htTrialKey(const QString& plannr, const QString& lbnr)
{
    return QString::number(plannr.trimmed().toLongLong()) + u',' + QString::number(lbnr.trimmed().toLongLong());
}

int HtTmpData::parameterCount() const
{
    int n = 0;
    for (const HtTmpTrial& t : trials)
        n += int(t.params.size());
    return n;
}

QList<const HtTmpTrial*> HtTmpData::trialsToUpdate() const
{
    QList<const HtTmpTrial*> out;
    for (const HtTmpTrial& t : trials)
        if (!t.times.isEmpty()) out.append(&t);
    return out;
}

namespace {

// A value as the register stores it: a date value as the server's day number, others
// with the terminal's seven significant digits (not the float's binary tail). A value
// that is no number, or for a date no date code, comes back in *bad as the terminal
// sent it, so that the server refuses it by name instead of it being dropped unseen.
std::optional<double> valueOf(float raw, int konvType, QString* bad = nullptr)
{
    if (raw == kNoValue) return std::nullopt;
    const auto refuse = [&] {
        if (bad) *bad = std::isfinite(raw) ? QLocale().toString(double(raw), 'g', 9) : QString::number(raw);
        return std::nullopt;
    };
    if (!std::isfinite(raw)) return refuse();
    QString text;
    if (konvType == kKonvDate) {
        // A date code is 16 bits; 0 is no date. A number outside them names no date.
        const double code = std::round(double(raw));
        if (code == 0) return std::nullopt;
        if (code < 0 || code > 65535) return refuse();
        text = FormatDateHT(raw);
    } else {
        text = FormatFloatHT(raw);
    }
    if (text.isEmpty()) return refuse();
    bool ok = false;
    const double v = QString(text).replace(u',', u'.').toDouble(&ok);
    if (!ok) return refuse();
    return v;
}

int levelOfFolder(const QString& folder)
{
    if (folder == u"maal\\fors\\") return LevelForsoeg;
    if (folder == u"maal\\led\\") return LevelLed;
    if (folder == u"maal\\parc\\") return LevelParcel;
    return -1;
}

struct TrialFiles {
    MaalFile values[3];
    bool hasValues[3] = {false, false, false};
    bool damaged = false;
    QStringList reasons; // why it is held back, as the log says it
};

} // namespace

HtTmpData readTerminalData(const QString& workingDir, const QStringList& inFiles, const QString& saetMpOk,
                           const std::function<QString(const QString&)>& translate, const HtReadHooks& hooks)
{
    HtTmpData data;
    QHash<QString, TrialFiles> files;
    const auto master = [&](const QString& line) {
        if (hooks.master) hooks.master(line);
    };
    // A file that cannot be read: the log says so in the person's language; its trial's
    // files stay on the terminal, which offers them again at the next exchange.
    const auto fileLine = [&](const char* key, const QString& path) {
        QString line = translate(QLatin1String(key));
        if (const qsizetype at = line.indexOf(QLatin1String("%s")); at >= 0) line.replace(at, 2, path);
        master(line);
    };
    const auto damaged = [&](const QString& path, const HtFileError& e) -> QStringList {
        fileLine("string.logFilBeskadiget", path);
        // And why, for whoever mends the file.
        const QString why =
            htTranslate(HtText::keyed(QStringLiteral("string.logFilFejl"), {path, e.text()}), translate);
        master(why);
        return {why};
    };
    // A file of a trial that cannot be taken whole holds the whole trial back.
    const auto holdBack = [&](const QString& key, const QString& path, const HtFileError& e) {
        TrialFiles& tf = files[key];
        tf.damaged = true;
        tf.reasons += damaged(path, e);
    };
    const auto trialOf = [&](const PlanLbNr& p) -> HtTmpTrial& {
        HtTmpTrial& t = data.trials[p.plannr + u',' + p.lbnr];
        t.plannr = p.plannr;
        t.lbnr = p.lbnr;
        return t;
    };
    // Reads one reported file; a file that cannot be read or is not the tree's is
    // noted and leaves its trial out of the update, so nothing of it is lost.
    const auto read = [&](const QString& path) -> std::optional<ReturnedFile> {
        try {
            return readReturnedFile(workingDir, path);
        } catch (const HtFileError& e) {
            const QString name = QFileInfo(QString(path).replace(u'\\', u'/')).fileName();
            try {
                const PlanLbNr p = GetPlanLbNrFromHex(name);
                holdBack(p.plannr + u',' + p.lbnr, path, e);
            } catch (const HtFileError&) {
                // no trial's file: nothing to keep back
                damaged(path, e);
            }
            return std::nullopt;
        }
    };

    // Each reported file is read once; a map keeps references stable while it grows.
    std::map<QString, std::optional<ReturnedFile>> cache;
    const auto get = [&](const QString& path) -> const std::optional<ReturnedFile>& {
        auto it = cache.find(path);
        if (it == cache.end()) it = cache.emplace(path, read(path)).first;
        return it->second;
    };

    // 1. Values, each level from its own folder.
    for (const QString& path : inFiles) {
        const auto& f = get(path);
        if (!f) continue;
        const int level = levelOfFolder(f->folder);
        if (level < 0) continue;
        HtTmpTrial& t = trialOf(f->trial);
        const char* key = level == LevelForsoeg ? "string.logForsmaal" : "string.logLedmaal";
        const QString title = level == LevelParcel ? translate(QStringLiteral("string.logParcmaal"))
                                                   : translate(QLatin1String(key)) + u' ';
        master(title + t.plannr + QStringLiteral(", ") + t.lbnr);
        TrialFiles& tf = files[t.key()];
        try {
            requireWholeRecords(f->bytes, kMaalHeaderSize, kMaalValueSize, HtKey::FilMaal);
            tf.values[level] = decodeMaalFile(f->bytes, hooks.log);
            tf.hasValues[level] = true;
        } catch (const HtFileError& e) {
            holdBack(t.key(), path, e);
        }
        t.deleteCommands.append(delCommand(path, htPath()));
        if (hooks.fileRead) hooks.fileRead();
    }

    // 2. Parameters with their supplementary texts.
    QSet<QString> mtWithData;
    for (const QString& path : inFiles) {
        const auto& f = get(path);
        if (!f || f->folder != u"mp\\") continue;
        HtTmpTrial& t = trialOf(f->trial);
        master(translate(QStringLiteral("string.logMaalparm")) + u' ' + t.plannr + QStringLiteral(", ") + t.lbnr);
        TrialFiles& tf = files[t.key()];
        const QString name = QFileInfo(f->realPath).fileName();
        const QString supPath = htPath() + QStringLiteral("mp\\sup\\") + name;
        QByteArray sup;
        bool haveSup = false;
        if (QFileInfo::exists(QFileInfo(f->realPath).absolutePath() + QStringLiteral("/sup/") + name)) {
            if (const auto& s = get(supPath)) {
                sup = s->bytes;
                haveSup = true;
                t.deleteCommands.append(delCommand(supPath, htPath()));
            }
        }
        QList<MaalparmRecord> records;
        try {
            requireWholeRecords(f->bytes, 0, kMaalparmRecordSize, HtKey::FilMaalparm);
            records = decodeMaalparmFile(f->bytes, hooks.log);
            // Every record is taken, or the trial waits: a level or a text it cannot point at
            // would otherwise drop the record's readings without a word.
            for (qsizetype i = 0; i < records.size(); ++i) {
                const MaalparmRecord& r = records.at(i);
                if (r.level < 0 || r.level > 2)
                    throw HtFileError(HtText::keyed(QStringLiteral("string.logNiveauUgyldigt"),
                                                    {QString::number(i + 1), QString::number(r.level)}));
                if (r.supOffset >= 0 && haveSup && r.supOffset >= sup.size())
                    throw HtFileError(HtKey::SupAfkortet, {QString::number(r.supOffset), QString::number(sup.size())});
            }
            // Readings whose parameter the file does not name cannot be taken either.
            for (int level = 0; level < 3; ++level) {
                if (!tf.hasValues[level]) continue;
                for (const MaalHead& h : tf.values[level].heads) {
                    const auto named = [&](const MaalparmRecord& r) {
                        return r.level == level && r.maaltid == h.maaltid && r.paramNr == h.paramNr;
                    };
                    const auto hasReading = [&](const MaalValue& v) {
                        return v.maaltid == h.maaltid && v.paramNr == h.paramNr && v.value != kNoValue;
                    };
                    const auto& values = tf.values[level].values;
                    if (std::none_of(records.cbegin(), records.cend(), named) &&
                        std::any_of(values.cbegin(), values.cend(), hasReading))
                        throw HtFileError(HtText::keyed(QStringLiteral("string.logVaerdierUdenParameter"),
                                                        {h.maaltid, QString::number(h.paramNr)}));
                }
            }
        } catch (const HtFileError& e) {
            holdBack(t.key(), path, e);
            records.clear();
        }
        for (const MaalparmRecord& r : records) {
            HtTmpParm p;
            p.maaltid = r.maaltid;
            p.level = r.level;
            p.niveau = levelName(quint8(r.level));
            p.maalNr = r.paramNr;
            p.maalOpr = r.operation.isNull() ? QString() : QString(r.operation);
            p.lsnnr = formatLsnnr(r.lsnnr);
            p.dato = r.date;
            p.badDato = r.badDate;
            p.stadium = r.stadium == kNoStadium ? QString() : QString::number(r.stadium);
            if (r.maalflad != 0.0f) p.maalflad = valueOf(r.maalflad, 0);
            const bool hasSup = r.supOffset >= 0;
            if (haveSup && hasSup) p.suptxt = readSupText(sup, r.supOffset, 60, hooks.log);
            const MaalHead* head = tf.hasValues[r.level] ? tf.values[r.level].findHead(r.maaltid, r.paramNr) : nullptr;
            p.mpOk = QStringLiteral("Nej");
            if (head) {
                p.status = head->status;
                if (head->status == 1) p.mpOk = saetMpOk;
                p.pcStatus = 1;
                p.konvType = head->konvType;
                p.units = tf.values[r.level].units;
                for (const MaalValue& v : tf.values[r.level].values)
                    if (v.maaltid == r.maaltid && v.paramNr == r.paramNr) {
                        HtTmpValue tv{v.unit, std::nullopt, QString()};
                        tv.value = valueOf(v.value, head->konvType, &tv.bad);
                        p.values.append(tv);
                    }
            } else if (hasSup) {
                p.status = 1;
                p.mpOk = saetMpOk;
                p.pcStatus = 0;
            } else {
                continue; // neither values nor a note: nothing to take over
            }
            t.params.append(p);
            mtWithData.insert(t.plannr + t.lbnr + p.maaltid);
        }
        if (hooks.fileRead) hooks.fileRead();
    }

    // 3. Measurement times: they decide which trials and times are updated.
    for (const QString& path : inFiles) {
        const auto& f = get(path);
        if (!f || f->folder != u"mt\\") continue;
        HtTmpTrial& t = trialOf(f->trial);
        master(translate(QStringLiteral("string.logMaaltid")) + u' ' + t.plannr + QStringLiteral(", ") + t.lbnr);
        try {
            requireWholeRecords(f->bytes, 0, kMaaltidRecordSize, HtKey::FilMaaltid);
            for (const MaaltidRecord& r : decodeMaaltidFile(f->bytes, hooks.log))
                if (mtWithData.contains(t.plannr + t.lbnr + r.maaltid)) t.times.append({r.maaltid, r.description});
        } catch (const HtFileError& e) {
            holdBack(t.key(), path, e);
        }
        if (hooks.fileRead) hooks.fileRead();
    }

    // A trial with a damaged file is left whole for the next exchange: the terminal offers
    // its files again until they are deleted.
    for (auto it = data.trials.begin(); it != data.trials.end(); ++it) {
        if (files.value(it.key()).damaged) {
            it->times.clear();
            it->deleteCommands.clear();
            it->damaged = true;
            it->reasons = files.value(it.key()).reasons;
        }
    }
    // A damaged file whose trial nothing else named.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!it->damaged || data.trials.contains(it.key())) continue;
        HtTmpTrial& t = data.trials[it.key()];
        t.plannr = it.key().section(u',', 0, 0);
        t.lbnr = it.key().section(u',', 1, 1);
        t.damaged = true;
        t.reasons = it->reasons;
    }
    return data;
}

} // namespace fennaro::terminals
