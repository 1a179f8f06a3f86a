// The plot object of the design tab.

#include "Parcel.h"
#include "DesignTestUtil.h"

#include <gtest/gtest.h>

using namespace fennaro;
using fennaro::test::MemoryRecord;

TEST(Parcel, ToStringListsTheNumbers)
{
    TParcel p;
    p.Rk = 1;
    p.Parc = 7;
    p.Gent = 2;
    p.Delblok = 0;
    p.Lf1 = 3;
    p.Lf2 = 1;
    p.Id = 55;
    // The test expects LF3 and LF4, never set, to print as 0, and the fields to appear in this
    // fixed order.
    EXPECT_EQ(p.ToString(), QStringLiteral("Rk=1,Parc=7,Gent=2,Delblok=0,LF1=3,LF2=1,LF3=0,LF4=0,Id=55"));
}

TEST(Parcel, ErrorAndGuardPlotsByTheirDisplayNames)
{
    TParcel p;
    p.Text = QStringLiteral("A1");
    // Plain text with no provider set is neither an error plot nor a guard.
    EXPECT_FALSE(p.IsFejl());
    // No misc text yet: the missing-text marker is looked for.
    p.Text = QStringLiteral("x <TEXT NOT FOUND>");
    // With no display names yet, text holding the missing-text marker counts as both an error plot
    // and a guard.
    EXPECT_TRUE(p.IsFejl());
    EXPECT_TRUE(p.IsVaern());

    // The provider is static and maps a type code to its display name; once it is set, Text is
    // compared with those names.
    TParcel::setPartypeNameProvider([](const QString& code) {
        if (code == QStringLiteral("FEJL")) return QStringLiteral("Fejl");
        if (code == QStringLiteral("VÆRN")) return QStringLiteral("Værn");
        return QString();
    });
    p.Text = QStringLiteral("Fejl");
    EXPECT_TRUE(p.IsFejl());
    // "Fejl" matches only the error code's name, so the plot is no guard.
    EXPECT_FALSE(p.IsVaern());
    p.Text = QStringLiteral("Værn");
    EXPECT_TRUE(p.IsVaern());
    // An empty display name marks nothing.
    TParcel::setPartypeNameProvider([](const QString&) { return QString(); });
    // With an empty name for every code, the guard text "Værn" no longer marks a guard.
    EXPECT_FALSE(p.IsVaern());
    // Resets the static provider so tests run later fall back to the marker rule.
    TParcel::setPartypeNameProvider({});
}

TEST(Parcel, ReadsAndWritesTheCurrentRecord)
{
    MemoryRecord row;
    // MemoryRecord lowercases names, so the mixed case used here finds the same fields
    // AssignFromDataSet reads.
    row.setFieldValue(QStringLiteral("RK"), 2);
    row.setFieldValue(QStringLiteral("PARCNR"), 4);
    row.setFieldValue(QStringLiteral("Lednavn"), QStringLiteral("B3"));
    row.setFieldValue(QStringLiteral("id"), 99);
    row.setFieldValue(QStringLiteral("GENT"), 3);
    row.setFieldValue(QStringLiteral("DELBLOK"), 2);
    row.setFieldValue(QStringLiteral("LF1"), 3);
    row.setFieldValue(QStringLiteral("LF2"), 2);
    // A null level is expected to load as 0, as LF3=0 in the string below shows.
    row.setFieldValue(QStringLiteral("LF3"), QVariant());
    row.setFieldValue(QStringLiteral("RUTENR"), 104);
    row.setFieldValue(QStringLiteral("INTNR"), 12);
    row.setFieldValue(QStringLiteral("UdenVaernNr"), QVariant()); // a guard: null reads as 0
    row.setFieldValue(QStringLiteral("PARCTYPE"), QStringLiteral("VÆRN"));
    TParcel p;
    // Set beforehand to see what the load touches: Selected is kept, UdenVaernNr is overwritten
    // with 0 from the null field.
    p.Selected = true;
    p.UdenVaernNr = 5;
    p.AssignFromDataSet(row);
    EXPECT_EQ(p.ToString(), QStringLiteral("Rk=2,Parc=4,Gent=3,Delblok=2,LF1=3,LF2=2,LF3=0,LF4=0,Id=99"));
    EXPECT_EQ(p.Text, QStringLiteral("B3"));
    EXPECT_EQ(p.RuteNr, 104);
    EXPECT_EQ(p.IntNr, 12);
    EXPECT_EQ(p.UdenVaernNr, 0);
    EXPECT_EQ(p.ParcelType, QStringLiteral("VÆRN"));
    EXPECT_TRUE(p.Selected);

    MemoryRecord out;
    // A value put there first, to see whether AssignToDataSet writes the mini-block.
    out.setFieldValue(QStringLiteral("delblok"), 9);
    p.Delblok = 4;
    // With true, gent and route number are written, while delblok keeps 9 and parctype stays
    // unset.
    p.AssignToDataSet(out, true);
    EXPECT_EQ(out.fieldValue(QStringLiteral("DELBLOK")).toInt(), 9); // left alone
    EXPECT_EQ(out.fieldValue(QStringLiteral("GENT")).toInt(), 3);
    EXPECT_EQ(out.fieldValue(QStringLiteral("RUTENR")).toInt(), 104);
    EXPECT_FALSE(out.fieldValue(QStringLiteral("parctype")).isValid());
    // AssignToDataSet2 with false writes the fields the call above left alone: delblok becomes 4
    // and parctype "VÆRN".
    p.AssignToDataSet2(out, false);
    EXPECT_EQ(out.fieldValue(QStringLiteral("DELBLOK")).toInt(), 4);
    EXPECT_EQ(out.fieldValue(QStringLiteral("PARCTYPE")).toString(), QStringLiteral("VÆRN"));
}
