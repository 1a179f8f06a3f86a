#pragma once
// Plays the handheld terminal on the folder that stands for its drive: reads what
// the program sent (through the same format library) and writes registrations
// back in the same layouts, marking the trial's files as new for the next ReadAll.
// Every failure is an HtFileError with the reason.

#include "HtRecords.h"
#include "TerminalDrive.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace fennaro::kvserver {

struct SimTrial {
    QString name; // per-trial file name
    QList<terminals::LedRecord> led;
    QList<terminals::ParcRecord> parc;
    QList<terminals::MaaltidRecord> mt;
    QList<terminals::MaalparmRecord> mp;
    QByteArray sup;
    QList<terminals::TilladEntry> tillad;
    std::optional<terminals::MaalFile> values[3]; // by level code
};

class TerminalSimulator {
public:
    explicit TerminalSimulator(const QString& drive);

    // ---- what the program sent ----
    QList<terminals::GrundoplRecord> basicData() const;
    QList<terminals::Norm07Record> norm07() const;
    QList<terminals::Norm08Record> norm08() const;
    QList<terminals::Norm13Record> norm13() const;
    QStringList trialNames() const; // every per-trial name found in the trial folders
    SimTrial trial(const QString& name) const;
    QStringList describe() const; // a readable summary of the whole drive

    // ---- registrations ----
    // Sets one unit's value (a date value as its terminal date code). The parameter
    // must be in the trial's parameter file; its head is added when the value file lacks it.
    void setValue(const QString& name, int level, const QString& maaltid, int paramNr, int unit, float value);
    // Marks the parameter finished (head and parameter record status 1).
    void finishParameter(const QString& name, int level, const QString& maaltid, int paramNr);
    // Writes a raw date code into the parameter's record, as a terminal with a wrong calendar
    // would (a code for 31 February, say).
    void setParameterDateCode(const QString& name, int level, const QString& maaltid, int paramNr, quint16 code);
    // Stores a supplementary text for the parameter and gives it status 1.
    void setNote(const QString& name, int level, const QString& maaltid, int paramNr, const QString& text);
    // A measurement time the terminal made (or a new description of one it has).
    void addMeasurementTime(const QString& name, const QString& maaltid, const QString& description);
    // A parameter the terminal added; returns its number.
    int addParameter(const QString& name, const QString& maaltid, int level, qint32 lsnnr, QChar operation = {},
                     const QDate& date = {});

    // Registers a value for every unit of every parameter of the trial (values from
    // seed, dates for date parameters) and marks them finished; the number of values.
    int fillAllValues(const QString& name, quint32 seed);
    // The terminal offers every file it holds of the trial again, the ones the PC copied
    // there included (files it changed are offered until the PC deletes them anyway).
    void resend(const QString& name);

private:
    QByteArray readFile(const QString& terminalPath) const;
    void writeFile(const QString& terminalPath, const QByteArray& bytes);
    void markChanged(const QString& name);
    terminals::MaalFile ensureHead(const SimTrial& t, int level, const QString& maaltid, int paramNr);
    void writeValues(const QString& name, int level, const terminals::MaalFile& file);
    qsizetype findParameter(const SimTrial& t, int level, const QString& maaltid, int paramNr) const;

    TerminalDrive m_drive;
};

// Terminal path of a trial file in one of the per-trial folders ("m:\maal\led\" + name).
QString valueFolder(int level);

} // namespace fennaro::kvserver
