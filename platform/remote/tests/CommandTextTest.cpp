// The one rule for ":name" markers: the client's parameters come from it.

#include "CommandText.h"
#include "MarkerCases.h"
#include "Params.h"

#include <gtest/gtest.h>

namespace remote = fennaro::remote;
namespace dataset = fennaro::dataset;

TEST(CommandText, MarkersOutsideCommentsAndQuotes)
{
    for (const auto& c : fennaro::testing::kMarkerCases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(remote::sqlMarkerNames(text), c.names) << c.text;
        EXPECT_EQ(dataset::Params::markerNames(text), c.names) << c.text;
    }
    // An unclosed comment or quote holds no markers.
    EXPECT_EQ(remote::sqlMarkerNames(u"exec p :a /* :b"), QStringList{"a"});
    EXPECT_EQ(remote::sqlMarkerNames(u"exec p :a, ':b"), QStringList{"a"});
    EXPECT_EQ(remote::sqlSkipLength(u"x /* y", 2), -1);
    EXPECT_EQ(remote::sqlSkipLength(u"'it''s' x", 0), 7);
}
