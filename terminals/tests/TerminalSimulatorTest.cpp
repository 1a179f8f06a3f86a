// The terminal simulator on a drive folder filled by hand.

#include "TerminalSimulator.h"
#include "HtRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fennaro::terminals;
using fennaro::kvserver::TerminalSimulator;

namespace {

// The same trial file name is used in each of the Led, Parc, Mt and mp folders, so all four files
// describe one trial.
const QString kSimTrial = QStringLiteral("0001E240.001");

// The parent folders are made first because QFile cannot open a path whose folder does not exist.
// A failed ASSERT here returns only from put, not from the test.
void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class Simulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_drive = m_dir.path();
        put(m_drive + "/Led/" + kSimTrial,
            encodeLedRecord({1, "A1"}) + encodeLedRecord({2, "A2"}) + encodeLedRecord({3, "A3"}));
        // The plots are written as 12 then 11. This lets the test show that the simulator orders
        // plot-level units by number, not by file position.
        put(m_drive + "/Parc/" + kSimTrial, encodeParcRecord(makeParcRecord(12, 1, 2, 0, 1, "ALM", 2, 0, 0, 0)) +
                                                encodeParcRecord(makeParcRecord(11, 1, 1, 0, 1, "ALM", 1, 0, 0, 0)));
        put(m_drive + "/Mt/" + kSimTrial, encodeMaaltidRecord({"A01", "Før høst", 0}));
        put(m_drive + "/mp/" + kSimTrial,
            encodeMaalparmRecord({"A01", LevelLed, 1, QLatin1Char('C'), 70123, {}, kNoStadium, 0, kNoOffset, 0}));
        // The norm number 70123 matches parameter A01's. The value file's head takes its
        // conversion code from this entry.
        put(m_drive + "/normtab/norm07b.bin", encodeNorm07Record({70123, "Skadedato", 5, 0, -1, -1, -1, 2}));
    }
    // The folder and everything put into it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_drive;
};

} // namespace

TEST_F(Simulator, RegistrationsKeepTheLayouts)
{
    TerminalSimulator sim(m_drive);
    // A value of a parameter without values yet: a head (with the norm's conversion code) and one record per unit.
    sim.setValue(kSimTrial, LevelLed, "A01", 1, 2, 44036.0f);
    // Unit 2 is the second of the three led records. The new value file has one value per unit, so
    // unit 1 stays kNoValue and unit 2 holds the value.
    auto t = sim.trial(kSimTrial);
    ASSERT_TRUE(t.values[LevelLed]);
    const MaalFile& led = *t.values[LevelLed];
    EXPECT_EQ(led.units, 3);
    ASSERT_EQ(led.heads.size(), 1);
    EXPECT_EQ(led.heads.first().konvType, kKonvDate);
    ASSERT_EQ(led.values.size(), 3);
    EXPECT_EQ(led.values.at(0).value, kNoValue);
    EXPECT_EQ(led.values.at(1).value, 44036.0f);

    // A parameter and a time the terminal made, a text and the finish mark.
    const int nr = sim.addParameter(kSimTrial, "A01", LevelParcel, 71000, QLatin1Char('T'), QDate(2019, 6, 3));
    // Numbers count per level. No parcel-level parameter exists yet, so this one gets 1; led level
    // already has 1, so the next gets 2.
    EXPECT_EQ(nr, 1);
    EXPECT_EQ(sim.addParameter(kSimTrial, "A01", LevelLed, 71001), 2);
    sim.addMeasurementTime(kSimTrial, "B02", "Efter høst");
    // Unit 11 is an internal plot number, not a position in the list.
    sim.setValue(kSimTrial, LevelParcel, "A01", 1, 11, 7.0f);
    sim.setNote(kSimTrial, LevelParcel, "A01", 1, "Læs også note ved indgang");
    sim.finishParameter(kSimTrial, LevelParcel, "A01", 1);
    t = sim.trial(kSimTrial);
    EXPECT_EQ(t.mt.size(), 2);
    EXPECT_EQ(t.mt.at(1).description, QStringLiteral("Efter høst"));
    // One parameter from the fixture plus the two added here; index 1 is the parcel-level one.
    ASSERT_EQ(t.mp.size(), 3);
    EXPECT_EQ(t.mp.at(1).status, 1);
    EXPECT_EQ(t.mp.at(1).date, QDate(2019, 6, 3));
    EXPECT_EQ(readSupText(t.sup, t.mp.at(1).supOffset), QStringLiteral("Læs også note ved indgang"));
    ASSERT_TRUE(t.values[LevelParcel]);
    EXPECT_EQ(t.values[LevelParcel]->heads.first().status, 1);
    // Plot-level units are the internal plot numbers in ascending order.
    EXPECT_EQ(t.values[LevelParcel]->values.at(0).unit, 11);
    EXPECT_EQ(t.values[LevelParcel]->values.at(0).value, 7.0f);
    EXPECT_EQ(t.values[LevelParcel]->values.at(1).unit, 12);
    EXPECT_FALSE(sim.describe().isEmpty());
}

TEST_F(Simulator, WhatTheTerminalCannotDoIsRefused)
{
    TerminalSimulator sim(m_drive);
    EXPECT_THROW(sim.setValue(kSimTrial, LevelLed, "A01", 9, 1, 1.0f), HtFileError);    // no such parameter
    EXPECT_THROW(sim.setValue(kSimTrial, LevelLed, "A01", 1, 4, 1.0f), HtFileError);    // no such unit
    // A01's parameter 1 exists only at led level.
    EXPECT_THROW(sim.setValue(kSimTrial, LevelParcel, "A01", 1, 1, 1.0f), HtFileError); // wrong level
    EXPECT_THROW(sim.trial("../secret"), HtFileError);
    EXPECT_THROW(sim.addMeasurementTime(kSimTrial, "Bxx", "x"), HtFileError);
    EXPECT_THROW(TerminalSimulator(m_drive + "/missing"), HtFileError);
}
