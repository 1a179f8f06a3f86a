/*
 * Tests two domain types: TMpP's copy takes over all seven fields set on a source whose fresh
 * counterpart starts at zero or null, and the trial-unit list, read only through its interface,
 * returns entries in the order they were added. It also pins two TParcford enumerator values and
 * checks that two TMp members start null.
 */
#include "DomainClasses.h"

#include <gtest/gtest.h>

using namespace fennaro;

TEST(DomainClassesTest, MpPCopyTakesAllSevenFields)
{
    TMpP a;
    a.Maaltid_ID = 4;
    a.Maaltid = QStringLiteral("Ved høst");
    a.Maalparm_ID = 9;
    a.Maal_opr = QStringLiteral("P");
    a.MP_Status = 2;
    a.Niveau = QLatin1Char('L');
    a.Lsnnr = QStringLiteral("070012");
    TMpP b;
    EXPECT_EQ(b.Maaltid_ID, 0);
    EXPECT_TRUE(b.Niveau.isNull());
    b.copy(a);
    EXPECT_EQ(b.Maaltid_ID, 4);
    EXPECT_EQ(b.Maaltid, a.Maaltid);
    EXPECT_EQ(b.Maalparm_ID, 9);
    EXPECT_EQ(b.Maal_opr, a.Maal_opr);
    EXPECT_EQ(b.MP_Status, 2);
    EXPECT_EQ(b.Niveau, QLatin1Char('L'));
    EXPECT_EQ(b.Lsnnr, a.Lsnnr);

    TMp mp;
    EXPECT_TRUE(mp.MaalFlad.isNull());
    EXPECT_TRUE(mp.IndsendtDato.isNull());
    // These integer values are fixed by the test, so reordering or inserting enumerators before
    // them fails here.
    EXPECT_EQ(int(TParcford::StripPlot), 6);
    EXPECT_EQ(int(TParcford::alphafak1), 4);
}

TEST(DomainClassesTest, TrialUnitListKeepsInsertionOrder)
{
    TTrivelsksenhederAvailableToUserOrdered list;
    ITrivelsksenhederAvailableToUserOrdered& units = list;
    // Ids go in as 30, 10, 20, so a list that sorted by id would fail the checks at index 0 and 2.
    units.Add(30, QStringLiteral("Sjælland"));
    units.Add(10, QStringLiteral("Fyn"));
    units.Add(20, QStringLiteral("Jylland"));
    ASSERT_EQ(units.Count(), 3);
    EXPECT_EQ(units.Items(0).Id, 30);
    EXPECT_EQ(units.GetItem(1).Name, QStringLiteral("Fyn"));
    EXPECT_EQ(units.Items(2).Id, 20);
    // Both one past the last index and a negative index must throw std::out_of_range rather than
    // read outside the list.
    EXPECT_THROW(units.GetItem(3), std::out_of_range);
    EXPECT_THROW(units.GetItem(-1), std::out_of_range);
}
