/*
 * Builds one terminal's files from the server's data under the working directory's ht root, and
 * returns the batch of copy commands that puts them on the terminal, with the trials refused and
 * the values sent. Builder::run sorts the terminal's trials, encodes each trial's basic-data
 * record, then for each trial either skips it (refused, held, or unchanged since the last update
 * and already on the terminal) or writes its led, parc, mp, maal and mt files. It then writes
 * Grundopl.bin and, when needed, the norm tables. Every non-empty file adds a copy command to
 * m_commands, which a failing trial rolls back. makeMaalparm must run before makeMaaltid, because
 * the measurement-time statuses are collected in m_mtStatus.
 */
#include "HtFileBuilder.h"

#include "HtCodes.h"
#include "HtFolders.h"
#include "HtReadBack.h"
#include "HtRecords.h"
#include "HtTexts.h"
#include "KvFiles.h"

#include <QCollator>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>

namespace fennaro::terminals {

// QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as it
// was. A failed open, a short write or a failed commit throws HtFileError with the native path and
// Qt's error text.
void writeFileWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw HtFileError(HtKey::KanIkkeSkrive, {QDir::toNativeSeparators(path), f.errorString()});
}

namespace {

// One parameter whose values go into a maal file: its server id, its measurement time, its number
// from the ParamNumberer, and its conversion type from konvType.
struct UdMaalID {
    qint64 maalparmId = 0;
    QString maaltid;
    int maalNr = 0;
    int konvType = 0;
};

// Lives for one run: it keeps the context by reference and gathers commands, sent values and
// per-trial status across all trials.
class Builder {
public:
    explicit Builder(HtBuildContext& ctx) : c(ctx) {}

    HtBuildResult run(QStringList commands);

private:
    QString tr(const char* key) const { return c.translate(QLatin1String(key)); }
    QString tr(const HtText& text) const { return htTranslate(text, c.translate); }
    // A value the terminal's files cannot carry, told by the key with its "%s" filled.
    static HtFileError error(const char* key, const QList<HtText>& args)
    {
        return HtFileError(HtText::keyed(QLatin1String(key), args));
    }
    // The files' notes go to the detail log in the person's language.
    HtLog detailLog() const
    {
        return [this](const HtText& l) { c.memos.Detail(tr(l)); };
    }
    // Folders use the terminal's backslashes; they become slashes under workingDir/htRootName().
    // For example, "mp\\sup\\" with name N gives <workingDir>/<root>/mp/sup/N.
    QString localPath(const QString& folder, const QString& name) const
    {
        return QDir(c.workingDir).filePath(htRootName() + u'/' + QString(folder).replace(u'\\', u'/') + name);
    }
    // Writes a per-trial file; a copy command when it is not empty.
    void put(const QString& folder, const QString& terminalFolder, const QString& name, const QByteArray& bytes)
    {
        if (c.building) c.building(folder + name);
        // The local file is written even when empty, so the local tree is complete; only the copy
        // command depends on the bytes.
        writeFileWhole(localPath(folder, name), bytes);
        if (!bytes.isEmpty()) m_commands.append(copyCommand(htPath(), folder, name, terminalFolder));
    }
    int konvType(const QString& lsnnr) const
    {
        // The lookup uses the norm 07 "formater" of the lsnnr, trimmed and lower-cased; an lsnnr
        // with no norm 07 row passes nullopt. m_formater must be filled before any trial is built.
        const auto it = m_formater.constFind(lsnnr);
        return GetKonvType(it == m_formater.cend() ? std::nullopt : std::optional<QString>(it->trimmed().toLower()));
    }

    QByteArray grundoplRecord(const HtTrialRow& t);
    void trial(const HtTrialRow& t);
    void makeLedDesign(qint64 k, const QString& name);
    void makeParcDesign(qint64 k, const QString& name);
    void makeMaalparm(qint64 k, const QString& name);
    void makeMaalData(qint64 k, int level, const QList<UdMaalID>& list, const QString& name);
    void makeMaaltid(qint64 k, const QString& name);
    void makeNorms();

    HtBuildContext& c;
    QStringList m_commands;
    QHash<QString, QString> m_formater; // lsnnr -> norm 07 "formater"
    QList<HtNorm07Row> m_norm07;
    // Per measurement time, the lowest status of its parameters, capped at 1. It is cleared at
    // each trial's start, filled by makeMaalparm and read by makeMaaltid.
    QHash<QString, int> m_mtStatus;
    int m_logId = 0;
    QJsonArray m_sent;      // the values in the files of the trials built, by trial
    QJsonArray m_sentParms; // of the trial being built
};

HtBuildResult Builder::run(QStringList commands)
{
    HtBuildResult result;
    m_commands = std::move(commands);
    // A null time means the terminal was never updated. Clearing the reference on a language
    // change makes every trial fail the unchanged test below and forces the norm tables.
    QDateTime reference = c.server.lastUpdatePc(c.terminalId);
    const bool neverUpdated = reference.isNull();
    const QString language = c.server.languageId();
    if (c.lastHtLanguageId != language) reference = QDateTime(); // everything again in the new language

    c.memos.MasterClear();
    m_logId = c.server.addMasterLog();
    result.writeLogId = m_logId;
    m_norm07 = c.server.norm07();
    for (const HtNorm07Row& n : std::as_const(m_norm07))
        m_formater.insert(n.lsnnr, n.formater);

    QList<HtTrialRow> trials = c.server.trialsOfTerminal(c.terminalId);
    // Files and log lines follow this order: hostaar, then plannr, then lbnr.
    std::sort(trials.begin(), trials.end(), [](const HtTrialRow& a, const HtTrialRow& b) {
        return std::tie(a.hostaar, a.plannr, a.lbnr) < std::tie(b.hostaar, b.plannr, b.lbnr);
    });
    // Only trials already on the terminal may be skipped as unchanged.
    const QSet<qint64> onTerminal = c.server.trialsOnTerminal(c.terminalId);
    // One trial's value that does not fit its field refuses that trial only.
    const auto refuse = [&](const HtTrialRow& t, const HtFileError& e) {
        QString line = tr("string.logForsoegIkkeSendt");
        for (const QString& part : {t.plannr, t.lbnr})
            if (const qsizetype at = line.indexOf(QLatin1String("%s")); at >= 0) line.replace(at, 2, part);
        c.memos.Master(line + u' ' + tr(e.text()));
        result.refused.append(t.kardexId);
    };
    // The basic data first: a trial whose record cannot be built gets no files either.
    QHash<qint64, QByteArray> grundRecords;
    for (const HtTrialRow& t : std::as_const(trials)) {
        try {
            grundRecords.insert(t.kardexId, grundoplRecord(t));
        } catch (const HtFileError& e) {
            refuse(t, e);
        }
    }
    // Trials whose basic data is not sent either.
    const QList<qint64> leftOut = result.refused;
    QStringList sentDeletes; // of the trials whose files are sent again
    // Five steps per trial. Skipped trials step 5 at once; built trials step after each of the
    // four design files and once more after the detail log.
    c.progress.setMaximum(5 * int(trials.size()));
    for (const HtTrialRow& t : std::as_const(trials)) {
        if (result.refused.contains(t.kardexId)) {
            c.progress.step(5);
            continue;
        }
        // A held trial gets no files this time and counts as refused. heldRefused lets HtExchange
        // subtract it from m_held, so it is counted once in trialsHeldBack.
        if (c.held.contains(htTrialKey(t.plannr, t.lbnr))) {
            QString line = tr("string.logFilerBeholdes");
            for (const QString& part : {t.plannr, t.lbnr})
                if (const qsizetype at = line.indexOf(QLatin1String("%s")); at >= 0) line.replace(at, 2, part);
            c.memos.Master(line);
            for (const QString& why : c.heldReasons.value(htTrialKey(t.plannr, t.lbnr)))
                c.memos.Master(why);
            result.refused.append(t.kardexId);
            ++result.heldRefused;
            c.progress.step(5);
            continue;
        }
        // Files the terminal gave back and that are deleted there now are always replaced.
        const auto deletes = c.deletes.constFind(htTrialKey(t.plannr, t.lbnr));
        const QDateTime changed = c.server.maxRettetHtSkabelon(t.kardexId);
        // A trial is skipped only if all of these hold: it has no pending deletes, the reference
        // is valid, its template is unchanged since then (a null change time counts as unchanged),
        // and it is already on the terminal. Otherwise its files are built again.
        if (deletes == c.deletes.cend() && reference.isValid() && (changed.isNull() || changed < reference) &&
            onTerminal.contains(t.kardexId)) {
            c.memos.Master(tr("string.logSkabelonOk") + t.plannr + QStringLiteral(", ") + t.lbnr);
            c.progress.step(5);
            continue;
        }
        // If the trial fails, m_commands is cut back to this size, so none of its partly written
        // local files are named in a copy command.
        const qsizetype commandsBefore = m_commands.size();
        try {
            // makeMaalData appends to m_sentParms. The trial's {"k","p"} entry goes into m_sent
            // only when every file was built.
            m_sentParms = QJsonArray();
            trial(t);
            m_sent.append(QJsonObject{{QStringLiteral("k"), t.kardexId}, {QStringLiteral("p"), m_sentParms}});
            ++result.trialsSent;
            // Delete commands are carried only for trials whose files are sent again.
            if (deletes != c.deletes.cend()) sentDeletes += *deletes;
        } catch (const HtFileError& e) {
            // Its files stay unsent: no copy command names them.
            m_commands.resize(commandsBefore);
            c.memos.Detail(tr(e.text()));
            refuse(t, e);
            // The failing trial's detail log, ending with the error, is stored with status "3".
            c.server.writeDetailLog(m_logId, t.kardexId, QStringLiteral("3"), c.memos.detailText());
        }
    }

    // Basic data of every trial of the terminal.
    c.progress.setMaximum(int(trials.size()));
    QByteArray grund;
    // When every trial was left out, including the case of no trials at all, Grundopl.bin is
    // written empty.
    if (trials.size() == leftOut.size()) c.memos.Master(tr("string.logIngenForsoeg"));
    for (const HtTrialRow& t : std::as_const(trials)) {
        if (leftOut.contains(t.kardexId)) continue;
        c.memos.Master(tr("string.logGrundoplysninger") + t.plannr + QStringLiteral(", ") + t.lbnr);
        // Records are concatenated in the sorted trial order.
        grund += grundRecords.value(t.kardexId);
        c.progress.step();
    }
    if (c.building) c.building(QStringLiteral("Grundopl.bin"));
    writeFileWhole(localPath(QString(), QStringLiteral("Grundopl.bin")), grund);

    const QDateTime normChanged = c.server.maxNormHtRettet();
    // Norm tables go when the terminal was never updated, when the reference was cleared (for
    // example by a language change), or when a norm changed at or after the reference.
    if (neverUpdated || !reference.isValid() || (normChanged.isValid() && normChanged >= reference)) {
        makeNorms();
        result.normsSent = true;
    }

    // The language is stored only after the build, so the next run compares against the language
    // these files were built in.
    if (c.storeLanguageId) c.storeLanguageId(language);
    c.server.writeMasterLog(m_logId, QStringLiteral("3"), c.memos.masterText(), c.terminalNr);
    // Always sent, an empty file included: the terminal then holds no trials.
    m_commands.append(QStringLiteral("Copy LOC::") + htPath() + QStringLiteral("Grundopl.bin REM::m:\\Grundopl.bin"));
    // "Stop N" follows all copies: trial files, norm tables, then Grundopl.bin.
    m_commands.append(QStringLiteral("Stop N"));
    // The delete commands follow the batch's display line, before the copies.
    for (qsizetype i = 0; i < sentDeletes.size(); ++i)
        m_commands.insert(qMin<qsizetype>(1 + i, m_commands.size()), sentDeletes.at(i));
    result.commands = m_commands;
    // A compact JSON array of {"k": kardexId, "p": parameters} objects, one for each trial built.
    result.sentValues = QJsonDocument(m_sent).toJson(QJsonDocument::Compact);
    return result;
}

// The plannr must parse within 0..999999999 and the lbnr within 0..32767. For example, "12a" or
// "40000" throws the keyed error, which refuses the trial. The skala is parsed without a check, so
// a non-number gives 0.
QByteArray Builder::grundoplRecord(const HtTrialRow& t)
{
    GrundoplRecord r;
    bool ok = false;
    // The plan number (nine digits) and the serial number (the record's 16-bit field), told
    // in the person's language before the record refuses them.
    r.plannr = t.plannr.toInt(&ok);
    if (!ok || r.plannr < 0 || r.plannr > 999'999'999) throw error("string.logPlannrUgyldigt", {t.plannr});
    r.lbnr = t.lbnr.toInt(&ok);
    if (!ok || r.lbnr < 0 || r.lbnr > 32767) throw error("string.logLbnrUgyldigt", {t.lbnr});
    r.titel = t.titel;
    r.skala = t.skala.toInt();
    r.navn = t.navn;
    r.adr1 = t.adr1;
    r.adr2 = t.adr2;
    r.postLine = makePostLine(t.postnr, c.server.postBy(t.postnr));
    r.tlfnr = t.tlfnr;
    return encodeGrundoplRecord(r);
}

void Builder::trial(const HtTrialRow& t)
{
    // One file name serves every per-trial folder; the folder tells the files apart.
    const QString name = GetHexFileName(t.plannr, t.lbnr);
    c.memos.Master(tr("string.logUdlaeserSkabelon") + t.plannr + QStringLiteral(", ") + t.lbnr);
    // Clearing here makes the detail log stored at the end hold this trial only.
    c.memos.DetailClear();
    m_mtStatus.clear();
    c.memos.Detail(tr("string.logLeddesign"));
    makeLedDesign(t.kardexId, name);
    c.progress.step();
    c.memos.Detail(tr("string.logParceldesign"));
    makeParcDesign(t.kardexId, name);
    c.progress.step();
    c.memos.Detail(tr("string.logMaaleparametre"));
    makeMaalparm(t.kardexId, name);
    c.progress.step();
    c.memos.Detail(tr("string.logMaaletider"));
    makeMaaltid(t.kardexId, name);
    c.progress.step();
    c.server.writeDetailLog(m_logId, t.kardexId, QStringLiteral("3"), c.memos.detailText());
    c.progress.step();
}

void Builder::makeLedDesign(qint64 k, const QString& name)
{
    QByteArray bytes;
    int nr = 0;
    // Led records are numbered from 1 in the server's order, and their names are cut to 6
    // characters.
    for (const HtLedRow& r : c.server.ledDesign(k))
        bytes += encodeLedRecord({++nr, MakeLedName(r.lf1, r.lf2, r.lf3, r.lf4).left(6)});
    put(QStringLiteral("led\\"), QStringLiteral("m:\\Led\\"), name, bytes);
}

void Builder::makeParcDesign(qint64 k, const QString& name)
{
    QByteArray bytes;
    for (const HtDesignRow& r : c.server.design(k))
        bytes += encodeParcRecord(
            makeParcRecord(r.intnr, r.rk, r.parcnr, r.delblok, r.gent, r.parctype, r.lf1, r.lf2, r.lf3, r.lf4));
    put(QStringLiteral("parc\\"), QStringLiteral("m:\\Parc\\"), name, bytes);
}

void Builder::makeMaalparm(qint64 k, const QString& name)
{
    // Per level, the parameters whose values go into a maal file. The level code indexes this
    // array directly.
    QList<UdMaalID> ud[3];
    QByteArray mp, tillad;
    SupTextWriter sup;
    // 1 at a change of level or time, else one more: the provider delivers each level's
    // rows of a time together, so the numbers identify the parameters.
    ParamNumberer numbers;
    for (const HtMaalparmRow& r : c.server.maalparm(k)) {
        const int level = levelCode(r.niveau);
        if (level < 0) throw error("string.logNiveauUkendt", {r.lsnnr, r.maaltid, r.niveau});
        splitMaaltid(r.maaltid, true); // refuses a code the terminal cannot carry
        const int nr = numbers.next(r.maaltid, QString::number(level));
        int status = r.htStatus;
        // mpOk "Ja" sends the parameter as status 1 whatever its htStatus.
        if (r.mpOk == u"Ja") status = 1;
        int offset = kNoOffset;
        // A supplementary text goes only with a status 0 parameter, cut to 60 characters.
        // Otherwise the offset is kNoOffset.
        if (status == 0 && !r.suptxt.isEmpty()) offset = sup.append(r.suptxt.left(60), detailLog());
        auto it = m_mtStatus.find(r.maaltid);
        // The first row of a time stores min(1, status); later rows lower it. Statuses 1 then 0
        // give 0; a single 3 gives 1.
        if (it == m_mtStatus.end())
            m_mtStatus.insert(r.maaltid, qMin(1, status));
        else
            *it = qMin(*it, status);
        const int konv = konvType(r.lsnnr);
        // Values are sent only for parameters with mpOk "Nej", mpStatus above 0 and not 4, and
        // htStatus 0.
        if (r.mpOk == u"Nej" && r.mpStatus > 0 && r.mpStatus != 4 && r.htStatus == 0)
            ud[level].append({r.id, r.maaltid, nr, konv});
        // Trial-level parameters never get a tillad entry; other levels get one only when the
        // server's list is non-empty.
        if (level != LevelForsoeg) {
            const QString list = c.server.tilladListe(r.id);
            if (!list.isEmpty()) tillad += encodeTilladEntry({r.maaltid, level, nr, list});
        }
        MaalparmRecord rec;
        rec.maaltid = r.maaltid;
        rec.level = level;
        rec.paramNr = nr;
        rec.operation = r.maalOpr.isEmpty() ? QChar() : r.maalOpr.at(0);
        bool ok = false;
        rec.lsnnr = r.lsnnr.toInt(&ok);
        if (!ok) throw error("string.logParameterkodeUgyldig", {r.lsnnr});
        rec.date = r.dato;
        const QString stadium = r.stadium.trimmed();
        // A blank stadium becomes kNoStadium; a non-numeric one refuses the trial.
        if (stadium.isEmpty()) {
            rec.stadium = kNoStadium;
        } else {
            rec.stadium = stadium.toInt(&ok);
            if (!ok) throw error("string.logStadiumUgyldigt", {stadium});
        }
        // A missing maalflad is sent as 0.
        rec.maalflad = r.maalflad ? float(*r.maalflad) : 0.0f;
        rec.supOffset = offset;
        rec.status = status;
        mp += encodeMaalparmRecord(rec, detailLog());
    }
    // All three files are written; empty ones get no copy command.
    put(QStringLiteral("mp\\"), QStringLiteral("m:\\mp\\"), name, mp);
    put(QStringLiteral("mp\\sup\\"), QStringLiteral("m:\\mp\\sup\\"), name, sup.bytes());
    put(QStringLiteral("mp\\tillad\\"), QStringLiteral("m:\\mp\\tillad\\"), name, tillad);
    for (int level : {int(LevelForsoeg), int(LevelLed), int(LevelParcel)})
        if (!ud[level].isEmpty()) makeMaalData(k, level, ud[level], name);
}

void Builder::makeMaalData(qint64 k, int level, const QList<UdMaalID>& all, const QString& name)
{
    // Both tables are indexed by the level code, in the same order as the loop in makeMaalparm.
    static const char* folders[] = {"maal\\fors\\", "maal\\led\\", "maal\\parc\\"};
    static const char* details[] = {"string.logIkkeAfslutF", "string.logIkkeAfslutL", "string.logIkkeAfslutP"};
    const QString folder = QLatin1String(folders[level]);
    c.memos.Detail(tr(details[level]));
    // The header holds 50 heads: the values of further parameters are not sent (the
    // terminal still measures them), and the log says which.
    QList<UdMaalID> list = all.mid(0, kMaxMaalHeads);
    if (all.size() > kMaxMaalHeads) {
        c.memos.Detail(tr("string.logForMangeParametre"));
        for (const UdMaalID& u : all.mid(kMaxMaalHeads))
            c.memos.Detail(
                tr(HtText::keyed(QStringLiteral("string.logParameterNr"), {u.maaltid, QString::number(u.maalNr)})));
    }
    MaalFile f;
    // Units per level: 1 for the trial, the led count for led, the design count for parcel.
    f.units = level == LevelForsoeg ? 1 : level == LevelLed ? c.server.ledCount(k) : c.server.designCount(k);
    const HtLog log = detailLog();
    for (const UdMaalID& u : std::as_const(list)) {
        f.heads.append({u.maaltid, u.maalNr, level, u.konvType, 0});
        QJsonArray sent;
        // Each value goes into the file converted by konvType. It also goes into the sent record
        // as [unit, value], with null for a missing value.
        const auto value = [&](int unit, const HtValue& v) {
            f.values.append({u.maaltid, u.maalNr, unit, htValueOut(v, u.konvType, log)});
            sent.append(QJsonArray{unit, v ? QJsonValue(*v) : QJsonValue()});
        };
        // Led units are numbered from 1 in the server's order; parcel units use the intnr.
        if (level == LevelForsoeg) {
            value(1, c.server.forsValue(u.maalparmId));
        } else if (level == LevelLed) {
            int unit = 0;
            for (const HtValue& v : c.server.ledValues(u.maalparmId))
                value(++unit, v);
        } else {
            for (const auto& [intnr, v] : c.server.parcValues(u.maalparmId, k))
                value(intnr, v);
        }
        static const char* levels[] = {"F", "L", "P"};
        // Each sent parameter records its maalparm id, its level letter and its [unit, value]
        // pairs.
        m_sentParms.append(QJsonObject{{QStringLiteral("id"), u.maalparmId},
                                       {QStringLiteral("n"), QLatin1String(levels[level])},
                                       {QStringLiteral("v"), sent}});
    }
    const QString terminalFolder = QStringLiteral("m:\\") + folder;
    put(folder, terminalFolder, name, encodeMaalFile(f));
}

void Builder::makeMaaltid(qint64 k, const QString& name)
{
    QByteArray bytes;
    // A time with no parameter row gets status 0. Descriptions are cut to 40 characters.
    for (const HtMaaltidRow& r : c.server.maaltider(k))
        bytes += encodeMaaltidRecord({r.maaltid, r.description.left(40), m_mtStatus.value(r.maaltid, 0)});
    put(QStringLiteral("mt\\"), QStringLiteral("m:\\Mt\\"), name, bytes);
}

// What a norm table leaves out goes to the master log: the norm tables have no trial's detail log.
void Builder::makeNorms()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Three steps, one per table.
    c.progress.setMaximum(3);

    c.memos.Master(tr("string.logNorm07"));
    c.progress.step();
    QList<HtNorm07Row> n07 = m_norm07;
    // The sort is stable and ignores case, so rows with equal names keep the server's order.
    std::stable_sort(n07.begin(), n07.end(), [&](const HtNorm07Row& a, const HtNorm07Row& b) {
        return collator.compare(a.lsnnavn, b.lsnnavn) < 0;
    });
    QByteArray b07;
    for (const HtNorm07Row& r : std::as_const(n07)) {
        // Group 9 parameters are not sent.
        if (r.grp == 9) continue;
        bool ok = false;
        const qint32 code = r.lsnnr.toInt(&ok);
        if (!ok) throw error("string.logParameterkodeUgyldig", {r.lsnnr});
        // A limit the 16-bit field cannot hold (a date parameter's day number) is sent as none.
        const auto limit = [&](const std::optional<int>& v, HtKey field) {
            // A missing limit is sent as -1, and so is an out-of-range one, such as 45000, which
            // is also logged.
            if (!v) return -1;
            if (*v >= -32768 && *v <= 32767) return *v;
            c.memos.Master(
                tr(HtText::keyed(QStringLiteral("string.logNorm07SendesIkke"), {r.lsnnr, field, QString::number(*v)})));
            return -1;
        };
        b07 += encodeNorm07Record({code, r.lsnnavn, norm07GroupCode(r.grp), r.dec.value_or(0),
                                   limit(r.max, HtKey::FeltMax), limit(r.min, HtKey::FeltMin),
                                   limit(r.stdflad, HtKey::FeltStdflad), konvType(r.lsnnr)});
    }
    if (c.building) c.building(QStringLiteral("normtab\\norm07b.bin"));
    writeFileWhole(localPath(QStringLiteral("normtab\\"), QStringLiteral("norm07b.bin")), b07);

    c.memos.Master(tr("string.logNorm08"));
    c.progress.step();
    QList<HtNorm08Row> n08 = c.server.norm08();
    QByteArray b08;
    QList<Norm08Record> recs;
    for (const HtNorm08Row& r : std::as_const(n08)) {
        bool ok = false;
        const int stadium = r.stadium.trimmed().toInt(&ok);
        // A stage the terminal's byte cannot carry (blank, or a code such as "R1") is left out.
        if (!ok || stadium < 0 || stadium > 255) {
            c.memos.Master(tr(HtText::keyed(QStringLiteral("string.logNorm08SendesIkke"), {r.lsnnr, r.stadium})));
            continue;
        }
        recs.append({stadium, norm08Scale(r.lsnnr), r.lsnbet});
    }
    // Records are ordered by scale, then stage; equal keys keep their order.
    std::stable_sort(recs.begin(), recs.end(), [](const Norm08Record& a, const Norm08Record& b) {
        return std::tie(a.skala, a.stadium) < std::tie(b.skala, b.stadium);
    });
    for (const Norm08Record& r : std::as_const(recs))
        b08 += encodeNorm08Record(r);
    if (c.building) c.building(QStringLiteral("normtab\\norm08.bin"));
    writeFileWhole(localPath(QStringLiteral("normtab\\"), QStringLiteral("norm08.bin")), b08);

    c.memos.Master(tr("string.logNorm13"));
    c.progress.step();
    QStringList n13 = c.server.norm13();
    std::stable_sort(n13.begin(), n13.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    QByteArray b13;
    for (const QString& t : std::as_const(n13))
        b13 += encodeNorm13Record({t});
    if (c.building) c.building(QStringLiteral("normtab\\norm13.bin"));
    writeFileWhole(localPath(QStringLiteral("normtab\\"), QStringLiteral("norm13.bin")), b13);

    // These copies follow the trials' copies and come before Grundopl.bin's, because run appends
    // that one later.
    for (const char* file : {"norm07b.bin", "norm08.bin", "norm13.bin"})
        m_commands.append(QStringLiteral("Copy LOC::") + htPath() + QStringLiteral("normtab\\") + QLatin1String(file) +
                          QStringLiteral(" REM::m:\\normtab\\") + QLatin1String(file));
}

} // namespace

// Each call uses a fresh Builder, so no commands, sent values or statuses carry over between
// exchanges.
HtBuildResult CopyFilesToTerminal(HtBuildContext& ctx, QStringList commandList)
{
    return Builder(ctx).run(std::move(commandList));
}

} // namespace fennaro::terminals
