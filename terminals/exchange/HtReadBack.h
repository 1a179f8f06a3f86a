#pragma once
// Reads what the communication program brought back from the terminal into
// temporary data, in three passes by kind (values, then parameters, then
// measurement times), each taking exactly its own folder. A parameter record
// is matched with its values by key (measurement time, level, parameter
// number), never by position.

#include "HtCodes.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace fennaro::terminals {

struct HtTmpValue {
    int unit = 0;
    std::optional<double> value; // none: the terminal has no value for the unit
    QString bad;                 // a value that is no number (or no date) as the terminal sent it
};

struct HtTmpParm {
    QString maaltid;
    int level = 0;  // LevelCode
    QString niveau; // "Forsøg", "Led", "Parcel"
    int maalNr = 0;
    QString maalOpr;
    QString lsnnr; // six digits
    QDate dato;
    QString badDato; // a date code that names no day ("31.02.2026"); dato is then null
    QString stadium;
    std::optional<double> maalflad;
    QString suptxt;
    int status = 0;
    int pcStatus = 0; // 1: the terminal sent values
    QString mpOk;
    int units = 0; // of its value file
    int konvType = 0;
    QList<HtTmpValue> values;
};

struct HtTmpTime {
    QString maaltid;
    QString mtbet;
};

struct HtTmpTrial {
    QString plannr; // nine digits
    QString lbnr;   // three digits
    QList<HtTmpTime> times;
    QList<HtTmpParm> params;
    QStringList deleteCommands; // "DEL M:\..." for its value and supplementary-text files
    bool damaged = false;       // a file of it could not be read: left whole for the next exchange
    QStringList reasons;        // why, as the log says it
    QString key() const { return plannr + u',' + lbnr; }
};

struct HtTmpData {
    QMap<QString, HtTmpTrial> trials; // by plan "," serial: in plan and serial order
    int parameterCount() const;
    // Trials with a measurement time read: the ones the update takes.
    QList<const HtTmpTrial*> trialsToUpdate() const;
};

struct HtReadHooks {
    std::function<void(const QString&)> master; // a master log line
    std::function<void()> fileRead;             // after each file (progress)
    HtLog log;                                  // what was skipped or changed, and why
};

// The key of a trial by plan and serial number, however many leading zeros they are written with.
QString htTrialKey(const QString& plannr, const QString& lbnr);

// inFiles: the paths of the "Read" lines (".\htdata\maal\led\0001E240.001").
// saetMpOk: "Ja" or "Nej", the approval a finished parameter gets.
// translate: the master lines' texts by key. Refuses (HtFileError) a path outside the tree.
HtTmpData readTerminalData(const QString& workingDir, const QStringList& inFiles, const QString& saetMpOk,
                           const std::function<QString(const QString&)>& translate, const HtReadHooks& hooks = {});

} // namespace fennaro::terminals
