/*
 * Plays the terminal's side for trials. It reads trial files from the drive by terminal path and
 * decodes them into a SimTrial, then changes records in memory. It encodes whole files back and
 * drops the changed keys from the drive's ledger, so the next ReadAll offers them. Failures are
 * thrown as HtFileError instead of returned. Methods that change a trial first read it fresh
 * through trial, so each call sees what earlier calls wrote.
 */
#include "TerminalSimulator.h"

#include "HtCodePage.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace fennaro::kvserver {

using namespace terminals;

// Gives the value folder for a level code; any code other than the three levels throws.
QString valueFolder(int level)
{
    switch (level) {
    case LevelForsoeg:
        return QStringLiteral("m:\\maal\\fors\\");
    case LevelLed:
        return QStringLiteral("m:\\maal\\led\\");
    case LevelParcel:
        return QStringLiteral("m:\\maal\\parc\\");
    default:
        throw HtFileError(QStringLiteral("Unknown level code %1").arg(level));
    }
}

TerminalSimulator::TerminalSimulator(const QString& drive) : m_drive(drive)
{
    if (!m_drive.exists())
        throw HtFileError(QStringLiteral("The terminal drive %1 does not exist").arg(QDir::toNativeSeparators(drive)));
}

// A path off the drive throws, but a missing file gives empty bytes, which the callers decode as
// an empty file.
QByteArray TerminalSimulator::readFile(const QString& terminalPath) const
{
    QString error;
    const QString path = m_drive.resolve(terminalPath, &error);
    if (path.isEmpty()) throw HtFileError(error);
    QFile f(path);
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly)) throw HtFileError(QStringLiteral("Cannot read %1").arg(terminalPath));
    return f.readAll();
}

void TerminalSimulator::writeFile(const QString& terminalPath, const QByteArray& bytes)
{
    QString error;
    const QString path = m_drive.resolve(terminalPath, &error);
    if (path.isEmpty() || !writeWhole(path, bytes, &error)) throw HtFileError(error);
}

// forgetKey removes the entries, so these files are offered even when their bytes did not change.
// Value files are not dropped here; they are offered when their bytes differ from the ledger.
void TerminalSimulator::markChanged(const QString& name)
{
    // The terminal sends a trial's parameters and times with its values.
    for (const char* folder : {"mt/", "mp/", "mp/sup/"})
        m_drive.forgetKey(QLatin1String(folder) + name);
    QString error;
    if (!m_drive.saveLedger(&error)) throw HtFileError(error);
}

QList<GrundoplRecord> TerminalSimulator::basicData() const
{
    return decodeGrundoplFile(readFile("m:\\Grundopl.bin"));
}
QList<Norm07Record> TerminalSimulator::norm07() const
{
    return decodeNorm07File(readFile("m:\\normtab\\norm07b.bin"));
}
QList<Norm08Record> TerminalSimulator::norm08() const
{
    return decodeNorm08File(readFile("m:\\normtab\\norm08.bin"));
}
QList<Norm13Record> TerminalSimulator::norm13() const
{
    return decodeNorm13File(readFile("m:\\normtab\\norm13.bin"));
}

// Collects the file names from the trial and value folders into one sorted set, leaving out names
// that start with '.'; a folder that does not exist adds nothing.
QStringList TerminalSimulator::trialNames() const
{
    QSet<QString> names;
    for (const char* folder :
         {"m:\\Led", "m:\\Parc", "m:\\Mt", "m:\\mp", "m:\\maal\\fors", "m:\\maal\\led", "m:\\maal\\parc"}) {
        const QDir dir(m_drive.resolve(QLatin1String(folder)));
        for (const QString& n : dir.entryList(QDir::Files))
            if (!n.startsWith(QLatin1Char('.'))) names.insert(n);
    }
    QStringList out(names.begin(), names.end());
    out.sort();
    return out;
}

// Names with a separator or a leading '.' are refused, so every path stays in its folder. Each
// file is decoded from its bytes, which are empty when the file is missing. A level's values are
// set only when its value file has bytes.
SimTrial TerminalSimulator::trial(const QString& name) const
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
        throw HtFileError(QStringLiteral("'%1' is not a trial file name").arg(name));
    SimTrial t;
    t.name = name;
    t.led = decodeLedFile(readFile("m:\\Led\\" + name));
    t.parc = decodeParcFile(readFile("m:\\Parc\\" + name));
    t.mt = decodeMaaltidFile(readFile("m:\\Mt\\" + name));
    t.mp = decodeMaalparmFile(readFile("m:\\mp\\" + name));
    t.sup = readFile("m:\\mp\\sup\\" + name);
    t.tillad = decodeTilladFile(readFile("m:\\mp\\tillad\\" + name));
    for (int level = 0; level < 3; ++level) {
        const QByteArray bytes = readFile(valueFolder(level) + name);
        if (!bytes.isEmpty()) t.values[level] = decodeMaalFile(bytes);
    }
    return t;
}

// Gives one line per basic-data record and one for the norm table sizes. Then, for each trial, it
// lists the counts, the times, the parameters (with a note when there is one) and the value-file
// sizes per level.
QStringList TerminalSimulator::describe() const
{
    QStringList out;
    for (const GrundoplRecord& g : basicData())
        out << QStringLiteral("trial %1-%2 %3 (%4) %5, %6")
                   .arg(g.plannr)
                   .arg(g.lbnr)
                   .arg(g.titel)
                   .arg(g.skala)
                   .arg(g.navn, g.postLine);
    out << QStringLiteral("norm07: %1, norm08: %2, norm13: %3 rows")
               .arg(norm07().size())
               .arg(norm08().size())
               .arg(norm13().size());
    for (const QString& name : trialNames()) {
        const SimTrial t = trial(name);
        out << QStringLiteral("%1: %2 treatments, %3 plots").arg(name).arg(t.led.size()).arg(t.parc.size());
        for (const MaaltidRecord& m : t.mt)
            out << QStringLiteral("  time %1 \"%2\" status %3").arg(m.maaltid, m.description).arg(m.status);
        for (const MaalparmRecord& p : t.mp)
            out << QStringLiteral("  parameter %1 %2 #%3 %4 %5 date %6 status %7%8")
                       .arg(p.maaltid, levelName(quint8(p.level)))
                       .arg(p.paramNr)
                       .arg(QString(p.operation), formatLsnnr(p.lsnnr))
                       .arg(p.date.toString(Qt::ISODate))
                       .arg(p.status)
                       .arg(p.supOffset >= 0 ? QStringLiteral(" \"%1\"").arg(readSupText(t.sup, p.supOffset))
                                             : QString());
        for (int level = 0; level < 3; ++level) {
            if (!t.values[level]) continue;
            const MaalFile& f = *t.values[level];
            out << QStringLiteral("  %1 values: %2 heads, %3 units, %4 values")
                       .arg(levelName(quint8(level)))
                       .arg(f.heads.size())
                       .arg(f.units)
                       .arg(f.values.size());
        }
    }
    return out;
}

// Returns the first index of the parameter with this level, time code and number, and throws when
// there is none.
qsizetype TerminalSimulator::findParameter(const SimTrial& t, int level, const QString& maaltid, int paramNr) const
{
    for (qsizetype i = 0; i < t.mp.size(); ++i)
        if (t.mp[i].level == level && t.mp[i].maaltid == maaltid && t.mp[i].paramNr == paramNr) return i;
    throw HtFileError(QStringLiteral("Trial %1 has no %2 parameter %3 #%4")
                          .arg(t.name, levelName(quint8(level)), maaltid)
                          .arg(paramNr));
}

// Returns the level's value file with a head for this parameter. If the head is missing, it adds
// one with status 0 and kNoValue for every unit; nothing is written to disk. Units are 1 at trial
// level, 1 up to the number of treatments at treatment level, and the sorted plot numbers
// otherwise. The conversion type comes from the last norm07 row with the parameter's lsnnr, or 0
// when none matches.
MaalFile TerminalSimulator::ensureHead(const SimTrial& t, int level, const QString& maaltid, int paramNr)
{
    const MaalparmRecord& p = t.mp.at(findParameter(t, level, maaltid, paramNr));
    QList<int> units;
    if (level == LevelForsoeg) {
        units = {1};
    } else if (level == LevelLed) {
        for (int i = 1; i <= t.led.size(); ++i)
            units << i;
    } else {
        for (const ParcRecord& r : t.parc)
            units << r.intnr;
        std::sort(units.begin(), units.end());
    }
    // An existing file keeps its own unit count; a new one counts the units built above.
    MaalFile f = t.values[level].value_or(MaalFile{int(units.size()), {}, {}});
    if (f.findHead(maaltid, paramNr)) return f;
    quint8 konv = 0;
    for (const Norm07Record& n : norm07())
        if (n.lsnnr == p.lsnnr) konv = quint8(n.konvType);
    f.heads.append({maaltid, paramNr, level, konv, 0});
    for (int u : units)
        f.values.append({maaltid, paramNr, u, kNoValue});
    return f;
}

// Rebuilds all three value files from scratch, with one head (status 1) per parameter and a
// pseudo-random value per unit. It marks each such parameter finished and returns how many values
// were made. Value files for levels with no parameters are not written, so any older file there
// stays.
int TerminalSimulator::fillAllValues(const QString& name, quint32 seed)
{
    SimTrial t = trial(name);
    QHash<qint32, int> konvOf;
    for (const Norm07Record& n : norm07())
        konvOf.insert(n.lsnnr, n.konvType);
    QList<int> plots;
    for (const ParcRecord& r : t.parc)
        plots << r.intnr;
    std::sort(plots.begin(), plots.end());
    MaalFile files[3];
    for (int level = 0; level < 3; ++level)
        files[level].units = level == LevelForsoeg ? 1 : level == LevelLed ? int(t.led.size()) : int(plots.size());
    quint32 state = seed;
    int count = 0;
    for (MaalparmRecord& p : t.mp) {
        if (p.level < 0 || p.level > 2) continue;
        MaalFile& f = files[p.level];
        // Parameters past kMaxMaalHeads on a level get no head and keep their status.
        if (f.heads.size() >= kMaxMaalHeads) continue;
        const int konv = konvOf.value(p.lsnnr, 0);
        f.heads.append({p.maaltid, p.paramNr, p.level, konv, 1});
        p.status = 1;
        QList<int> units;
        if (p.level == LevelForsoeg)
            units = {1};
        else if (p.level == LevelLed)
            for (int i = 1; i <= t.led.size(); ++i)
                units << i;
        else
            units = plots;
        for (int u : units) {
            // A 32-bit linear congruential step, so the same seed always gives the same values,
            // ranging from 0.0 to 99.9. Example: seed 0 gives state 1 and the value 0.0. The next
            // state is 134775814, whose bits from 16 up are 2056, giving 5.6.
            state = state * 134775813u + 1u;
            float v = float(int(state >> 16) % 1000) / 10.0f;
            // Date parameters instead get a date code 0 to 59 days after a fixed start day.
            if (konv == kKonvDate) v = float(HtGetDate(QDate(2025, 6, 1).addDays(int(state >> 24) % 60)));
            f.values.append({p.maaltid, p.paramNr, u, v});
            ++count;
        }
    }
    QByteArray mp;
    for (const MaalparmRecord& r : t.mp)
        mp += encodeMaalparmRecord(r);
    writeFile("m:\\mp\\" + name, mp);
    for (int level = 0; level < 3; ++level)
        if (!files[level].heads.isEmpty()) writeFile(valueFolder(level) + name, encodeMaalFile(files[level]));
    markChanged(name);
    return count;
}

// Drops each sent folder's entry for the trial, with the name lowercased, so the whole trial is
// offered again even unchanged; Led and Parc are not sent back and are left alone.
void TerminalSimulator::resend(const QString& name)
{
    for (const char* folder : {"mt/", "mp/", "mp/sup/", "maal/fors/", "maal/led/", "maal/parc/"})
        m_drive.forgetKey(QLatin1String(folder) + name.toLower());
    QString error;
    if (!m_drive.saveLedger(&error)) throw HtFileError(error);
}

void TerminalSimulator::writeValues(const QString& name, int level, const MaalFile& file)
{
    writeFile(valueFolder(level) + name, encodeMaalFile(file));
    markChanged(name);
}

// Changes every value of this parameter and unit in the level's file, adding the head first when
// it is missing. An absent unit throws before anything is written.
void TerminalSimulator::setValue(const QString& name, int level, const QString& maaltid, int paramNr, int unit,
                                 float value)
{
    const SimTrial t = trial(name);
    MaalFile f = ensureHead(t, level, maaltid, paramNr);
    bool found = false;
    for (MaalValue& v : f.values)
        if (v.maaltid == maaltid && v.paramNr == paramNr && v.unit == unit) {
            v.value = value;
            found = true;
        }
    if (!found)
        throw HtFileError(
            QStringLiteral("Trial %1 has no unit %2 for %3 #%4").arg(name).arg(unit).arg(maaltid).arg(paramNr));
    writeValues(name, level, f);
}

// Marks both the value head and the parameter record finished, writing the parameter file before
// the values.
void TerminalSimulator::finishParameter(const QString& name, int level, const QString& maaltid, int paramNr)
{
    SimTrial t = trial(name);
    MaalFile f = ensureHead(t, level, maaltid, paramNr);
    for (MaalHead& h : f.heads)
        if (h.maaltid == maaltid && h.paramNr == paramNr) h.status = 1;
    t.mp[findParameter(t, level, maaltid, paramNr)].status = 1;
    QByteArray mp;
    for (const MaalparmRecord& r : t.mp)
        mp += encodeMaalparmRecord(r);
    writeFile("m:\\mp\\" + name, mp);
    writeValues(name, level, f);
}

void TerminalSimulator::setParameterDateCode(const QString& name, int level, const QString& maaltid, int paramNr,
                                             quint16 code)
{
    const SimTrial t = trial(name);
    const qsizetype target = findParameter(t, level, maaltid, paramNr);
    // The file's own bytes: the other records keep whatever codes they hold.
    QByteArray mp = readFile("m:\\mp\\" + name);
    // The index comes from the decoded records and is used on the raw bytes; for example, code
    // 0x1234 writes 0x34 and then 0x12.
    const qsizetype at = target * kMaalparmRecordSize + 9; // the date's two bytes, low byte first
    mp[at] = char(code & 0xff);
    mp[at + 1] = char(code >> 8);
    writeFile("m:\\mp\\" + name, mp);
    markChanged(name);
}

// Rebuilds the note file from the start, appending each record's text in record order with the new
// text for the target. Every offset is therefore rewritten along with the parameter file, and the
// target is marked finished.
void TerminalSimulator::setNote(const QString& name, int level, const QString& maaltid, int paramNr,
                                const QString& text)
{
    SimTrial t = trial(name);
    const qsizetype target = findParameter(t, level, maaltid, paramNr);
    SupTextWriter sup;
    QByteArray mp;
    for (qsizetype i = 0; i < t.mp.size(); ++i) {
        MaalparmRecord& r = t.mp[i];
        const QString existing = r.supOffset >= 0 ? readSupText(t.sup, r.supOffset) : QString();
        r.supOffset = sup.append(i == target ? text : existing);
        if (i == target) r.status = 1;
        mp += encodeMaalparmRecord(r);
    }
    writeFile("m:\\mp\\sup\\" + name, sup.bytes());
    writeFile("m:\\mp\\" + name, mp);
    markChanged(name);
}

// An existing time code gets the new description; a new one is appended with status 0.
void TerminalSimulator::addMeasurementTime(const QString& name, const QString& maaltid, const QString& description)
{
    SimTrial t = trial(name);
    splitMaaltid(maaltid, true); // the terminal makes only well-formed codes
    bool found = false;
    for (MaaltidRecord& m : t.mt)
        if (m.maaltid == maaltid) {
            m.description = description;
            found = true;
        }
    if (!found) t.mt.append({maaltid, description, 0});
    QByteArray bytes;
    for (const MaaltidRecord& m : t.mt)
        bytes += encodeMaaltidRecord(m);
    writeFile("m:\\Mt\\" + name, bytes);
    markChanged(name);
}

// The new number is one more than the highest for this time and level; with 1 and 3 taken it gives
// 4, and with none it gives 1. The record gets no stadium, no note offset and status 0.
int TerminalSimulator::addParameter(const QString& name, const QString& maaltid, int level, qint32 lsnnr,
                                    QChar operation, const QDate& date)
{
    SimTrial t = trial(name);
    int nr = 0;
    for (const MaalparmRecord& r : t.mp)
        if (r.maaltid == maaltid && r.level == level) nr = std::max(nr, r.paramNr);
    ++nr;
    t.mp.append({maaltid, level, nr, operation, lsnnr, date, kNoStadium, 0.0f, kNoOffset, 0});
    QByteArray bytes;
    for (const MaalparmRecord& r : t.mp)
        bytes += encodeMaalparmRecord(r);
    writeFile("m:\\mp\\" + name, bytes);
    markChanged(name);
    return nr;
}

} // namespace fennaro::kvserver
