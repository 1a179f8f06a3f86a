// The plan grid as a person sees it: every plot, guards and error plots too, on
// its plot colour; the current cell marked whether or not the grid has the focus
// (or, for the wizard's sketch, its whole row while it has the focus); cells at
// least 66 pixels wide and 18 high.

#include "FieldPlanView.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace fennaro;

namespace {

TPlanCell cell(int col, int row, int gent, const QString& type)
{
    TPlanCell c;
    c.col = col;
    c.row = row;
    c.plot.setRkNr(col);
    c.plot.setParcNr(row);
    c.plot.setGentNr(gent);
    c.plot.setParcTypeString(type);
    return c; // no label: the colour at the cell's middle is the background
}

QColor at(const TFieldPlanView& v, int col, int row)
{
    return v.toImage().pixelColor(v.cellRectAt(col, row).center());
}

const QColor kRep1(0xd0, 0x30, 0x30), kRep2(0x30, 0x30, 0xd0);

} // namespace

TEST(FieldPlanView, GuardsAndErrorPlotsTakeTheirPlotsColourAndTheCurrentCellIsMarkedWithoutFocus)
{
    TFieldPlanView v;
    v.cellColor = [](const TPlanCell& c) { return c.plot.GentNr() == 1 ? kRep1 : kRep2; };
    v.setPlan(2, 2,
              {cell(1, 1, 1, ParcType::Alm), cell(1, 2, 1, ParcType::Fejl), cell(2, 1, 2, ParcType::Vaern),
               cell(2, 2, 2, ParcType::VaernA)});
    ASSERT_FALSE(v.hasFocus());
    struct Case {
        int col, row;
        QColor colour;
    };
    const Case plain[] = {{1, 1, kRep1}, {1, 2, kRep1}, {2, 1, kRep2}, {2, 2, kRep2}};
    for (const Case& c : plain)
        EXPECT_EQ(at(v, c.col, c.row), c.colour) << c.col << "," << c.row;
    // The design page: the current cell in lime, focus or not.
    v.setCurrent(1, 2);
    EXPECT_EQ(at(v, 1, 2), QColor(0x00, 0xff, 0x00));
    EXPECT_EQ(at(v, 2, 2), kRep2);
    // A swap partner chosen: both plots in aqua, framed in blue.
    v.setSwapPartner(2);
    for (const auto& [col, row] : {std::pair{1, 2}, std::pair{2, 1}}) {
        EXPECT_EQ(at(v, col, row), QColor(0x00, 0xff, 0xff));
        EXPECT_EQ(v.toImage().pixelColor(v.cellRectAt(col, row).topLeft() + QPoint(2, 2)), QColor(Qt::blue));
    }
    v.setSwapPartner(-1);
    // The wizard's sketch: its row in silver, only while the sketch has the focus.
    v.setCurrentMark({QColor(0xc0, 0xc0, 0xc0), true, false, true});
    EXPECT_EQ(at(v, 1, 2), kRep1);
    EXPECT_EQ(at(v, 2, 2), kRep2);
    // A stale plan is silver throughout.
    v.setStale(true);
    EXPECT_EQ(at(v, 2, 1), QColor(0xc0, 0xc0, 0xc0));
}

TEST(FieldPlanView, CellsAreAtLeast66By18AndGrowOnlyForTheirTexts)
{
    TFieldPlanView v;
    TPlanCell c = cell(1, 1, 1, ParcType::Alm);
    c.label = QStringLiteral("1");
    v.setPlan(1, 1, {c});
    const QRect r = v.cellRectAt(1, 1);
    EXPECT_EQ(r.width(), 66);
    EXPECT_GE(r.height(), 18);
    EXPECT_LE(r.height(), std::max(18, v.fontMetrics().height() + 4));
    c.label = QString(40, u'W');
    v.setPlan(1, 1, {c});
    EXPECT_GT(v.cellRectAt(1, 1).width(), v.fontMetrics().horizontalAdvance(c.label));
}

// A guard's label is its plot type's name, the same in every column ("Alpha-værn" is the longest):
// the columns stay 66 pixels wide for it, and its name is drawn inside its own cell.
TEST(FieldPlanView, AGuardsNameKeepsTheColumnsAt66Pixels)
{
    TFieldPlanView v;
    TPlanCell plot = cell(1, 1, 1, ParcType::Alm);
    plot.label = QStringLiteral("1");
    TPlanCell alphaGuard = cell(1, 2, 1, ParcType::VaernA);
    alphaGuard.label = QStringLiteral("Alpha-værn");
    TPlanCell guard = cell(2, 2, 1, ParcType::Vaern);
    guard.label = QStringLiteral("Værn");
    v.cellColor = [](const TPlanCell&) { return QColor(Qt::white); };
    v.setPlan(2, 2, {plot, alphaGuard, guard});
    EXPECT_EQ(v.cellRectAt(1, 1).width(), 66);
    EXPECT_EQ(v.cellRectAt(2, 2).width(), 66);
    // Nothing of the name crosses into the next column: its first pixel column is the grid line's.
    const QImage img = v.toImage();
    const QRect next = v.cellRectAt(2, 2);
    for (int y = next.top() + 2; y < next.bottom() - 1; ++y)
        for (int x = next.left() + 2; x < next.left() + 4; ++x)
            EXPECT_EQ(img.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

// The plan preview's columns are 60 pixels wide also when numbers are shown; a name that does
// not fit (an alpha guard's) is read whole on hover, with its number.
TEST(FieldPlanView, FixedColumnsKeepTheirWidthAndAShortenedNameShowsWholeOnHover)
{
    TFieldPlanView v;
    TPlanCell guard = cell(1, 1, 1, ParcType::VaernA);
    guard.label = QStringLiteral("Alpha-værn");
    guard.number = QStringLiteral("101");
    TPlanCell plot = cell(2, 1, 1, ParcType::Alm);
    plot.label = QStringLiteral("Ubehandlet kontrol");
    plot.number = QStringLiteral("102");
    v.setFixedCellWidth(60);
    v.setPlan(2, 1, {guard, plot});
    v.resize(v.sizeHint());
    v.show();
    EXPECT_EQ(v.cellRectAt(1, 1).width(), 60);
    EXPECT_EQ(v.cellRectAt(2, 1).width(), 60);
    const QPoint at = v.cellRectAt(1, 1).center();
    QHelpEvent help(QEvent::ToolTip, at, v.mapToGlobal(at));
    QCoreApplication::sendEvent(&v, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Alpha-værn (101)"));
    QToolTip::hideText();
}
