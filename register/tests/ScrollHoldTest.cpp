// The measurement parameters' scroll handlers are held aside while a row posts
// and saves, and are the page's own again afterwards, also after a failed post.

#include "ScrollHold.h"
#include "ClientDataSet.h"
#include "DataSetError.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {
struct Fixture {
    ClientDataSet ds{QStringLiteral("cdMaalparm")};
    int scrolls = 0, saves = 0, scrollsDuringSave = 0;

    Fixture()
    {
        ds.addField(QStringLiteral("id"), remote::FieldType::Integer);
        ds.addField(QStringLiteral("MAALFLAD"), remote::FieldType::Float).setRequired(true);
        ds.createDataSet();
        for (int i = 1; i <= 3; ++i) {
            ds.append();
            ds.fieldByName(QStringLiteral("id")).setValue(i);
            ds.fieldByName(QStringLiteral("MAALFLAD")).setValue(10 * i);
            ds.post();
        }
        ds.first();
        ds.afterScroll = [this](ClientDataSet&) { ++scrolls; };
        ds.beforeScroll = [](ClientDataSet&) {};
        holdScrollWhilePosting(ds, [this](ClientDataSet& d) {
            ++saves;
            const int before = scrolls;
            d.next(); // a save that re-reads moves the cursor
            scrollsDuringSave += scrolls - before;
        });
    }
};
} // namespace

TEST(ScrollHold, ThePagesHandlersAreBackAfterAPostAndNotRunDuringIt)
{
    Fixture f;
    f.ds.edit();
    f.ds.fieldByName(QStringLiteral("MAALFLAD")).setValue(55);
    f.ds.post();
    EXPECT_EQ(f.saves, 1);
    EXPECT_EQ(f.scrollsDuringSave, 0);
    EXPECT_EQ(f.scrolls, 0);
    ASSERT_TRUE(f.ds.afterScroll);
    ASSERT_TRUE(f.ds.beforeScroll);
    f.ds.next();
    EXPECT_EQ(f.scrolls, 1);
    // A second post holds and restores the same handlers again.
    f.ds.edit();
    f.ds.fieldByName(QStringLiteral("MAALFLAD")).setValue(56);
    f.ds.post();
    EXPECT_EQ(f.saves, 2);
    f.ds.first();
    EXPECT_EQ(f.scrolls, 2);
}

TEST(ScrollHold, AFailedPostOrSaveLosesNoHandler)
{
    Fixture f;
    // The post is refused after the handlers were held (a required field empty) and the edit cancelled.
    f.ds.edit();
    f.ds.fieldByName(QStringLiteral("MAALFLAD")).clear();
    EXPECT_THROW(f.ds.post(), dataset::DataSetError);
    f.ds.cancel();
    ASSERT_TRUE(f.ds.afterScroll);
    f.ds.next();
    EXPECT_EQ(f.scrolls, 1);

    // A refused post followed by a good one: the real handlers come back, not the held-aside empties.
    f.ds.edit();
    f.ds.fieldByName(QStringLiteral("MAALFLAD")).clear();
    EXPECT_THROW(f.ds.post(), dataset::DataSetError);
    f.ds.fieldByName(QStringLiteral("MAALFLAD")).setValue(7);
    f.ds.post();
    ASSERT_TRUE(f.ds.afterScroll);
    f.ds.first();
    EXPECT_EQ(f.scrolls, 2);

    // A save that throws puts them back too.
    holdScrollWhilePosting(f.ds, [](ClientDataSet&) { throw std::runtime_error("refused"); });
    f.ds.edit();
    f.ds.fieldByName(QStringLiteral("MAALFLAD")).setValue(8);
    EXPECT_THROW(f.ds.post(), std::runtime_error);
    EXPECT_TRUE(f.ds.afterScroll);
}
