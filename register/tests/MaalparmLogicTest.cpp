// The measurement page's rules without a window: tree and node texts, the
// multi-selection rule, which commands a node allows, keys in the grids,
// copying to empty cells, pasting (empty middle columns, a trailing empty
// line) and outliers; and the grid fill matching rows by key.

#include "MaalparmLogic.h"
#include "NodeDataHandler.h"
#include "TypedDate.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::maalparm;
using dataset::FieldType;

namespace {

// Builds the two measurement times the parameter rows point to through maaltid_id: id 1 with code
// P01 and id 2 with code C02. Fields are added before createDataSet and records appended after it.
std::unique_ptr<ClientDataSet> maaltid()
{
    auto d = std::make_unique<ClientDataSet>(QStringLiteral("cdMaaltid"));
    d->addField(QStringLiteral("id"), FieldType::Integer);
    d->addField(QStringLiteral("MAALTID"), FieldType::String, 3);
    d->addField(QStringLiteral("mtbet"), FieldType::String, 80);
    d->createDataSet();
    d->appendRecord({1, QStringLiteral("P01"), QStringLiteral("Ved høst")});
    d->appendRecord({2, QStringLiteral("C02"), QStringLiteral("St. 59")});
    return d;
}

// Four parameter rows. Rows 10 to 12 belong to time 2 and row 13 to time 1. Row 12's level
// "Result" is the one the tree leaves out. Row 11 has null stdflad and max, which the tree test
// expects to be read as -1 and 99999.
std::unique_ptr<ClientDataSet> maalparmRows()
{
    auto d = std::make_unique<ClientDataSet>(QStringLiteral("cdMaalparm"));
    // String fields get size 60 and the rest 0. Each appendRecord below lists its values in this
    // field order, so a field added here needs a value at the same position in every record.
    for (const auto& [n, t] :
         std::initializer_list<std::pair<const char*, FieldType>>{{"id", FieldType::Integer},
                                                                  {"maaltid_id", FieldType::Integer},
                                                                  {"NIVEAU", FieldType::String},
                                                                  {"LSNNR", FieldType::String},
                                                                  {"UDFOERT", FieldType::String},
                                                                  {"MP_OK", FieldType::String},
                                                                  {"MP_STATUS", FieldType::Integer},
                                                                  {"MAAL_OPR", FieldType::String},
                                                                  {"lsnnavn", FieldType::String},
                                                                  {"BeregnTypeId", FieldType::Integer},
                                                                  {"DefaultBeregnTypeId", FieldType::Integer},
                                                                  {"ExBeregnTypeDisplayText", FieldType::String},
                                                                  {"stdflad", FieldType::Integer},
                                                                  {"max", FieldType::Integer}})
        d->addField(QLatin1String(n), t, t == FieldType::String ? 60 : 0);
    d->createDataSet();
    // Row 10 has plan origin P, level Parcel, and BeregnTypeId equal to DefaultBeregnTypeId (1 and
    // 1). No calculation text is added, and the node reads "Parc - Udbytte".
    d->appendRecord({10, 2, QStringLiteral("Parcel"), QStringLiteral("075001"), QStringLiteral("Ja"),
                     QStringLiteral("Ja"), 1, QStringLiteral("P"), QStringLiteral("Udbytte"), 1, 1, QString(), 15,
                     150});
    // Row 11 has origin C, which is not a plan origin and so gets a star. Its BeregnTypeId 2
    // differs from the default 1, so its display text "(median)" is appended to the node text.
    d->appendRecord({11, 2, QStringLiteral("L"), QStringLiteral("076004"), QStringLiteral("Nej"), QStringLiteral("Nej"),
                     0, QStringLiteral("C"), QStringLiteral("Protein"), 2, 1, QStringLiteral("(median)"), QVariant(),
                     QVariant()});
    d->appendRecord({12, 2, QStringLiteral("Result"), QStringLiteral("071001"), QStringLiteral("Ja"),
                     QStringLiteral("Nej"), 1, QStringLiteral("C"), QStringLiteral("R"), 1, 1, QString(), 0, 0});
    d->appendRecord({13, 1, QStringLiteral("Forsøg"), QStringLiteral("071002"), QStringLiteral("Ja"),
                     QStringLiteral("Nej"), 0, QStringLiteral("C"), QStringLiteral("Skridning"), 1, 1, QString(), 0,
                     0});
    return d;
}

// Only origin P and level Parcel have texts; every other lookup returns an empty string. The tree
// must fall back to the letter or the level itself, as the C02 root and the "Led*" child show.
TNodeTexts texts()
{
    TNodeTexts t;
    t.originText = [](const QString& l) { return l == u"P" ? QStringLiteral("P") : QString(); };
    t.levelShortText = [](const QString& n) { return n == u"Parcel" ? QStringLiteral("Parc") : QString(); };
    return t;
}

// A plot grid with Ledfra, Parctype, Lednavn, Gent and two value columns.
std::unique_ptr<ClientDataSet> plotGrid(int rows)
{
    auto g = std::make_unique<ClientDataSet>(QStringLiteral("cdParcMaalGrid"));
    g->addField(QStringLiteral("INTNR"), FieldType::Integer);
    g->addField(QStringLiteral("Ledfra"), FieldType::Integer);
    g->addField(QStringLiteral("Parctype"), FieldType::String, 6);
    g->addField(QStringLiteral("Lednavn"), FieldType::String, 8);
    g->addField(QStringLiteral("Gent"), FieldType::Integer);
    g->addField(QStringLiteral("A"), FieldType::Float);
    g->addField(QStringLiteral("B"), FieldType::Float);
    g->createDataSet();
    // Row i gets Lednavn (i-1)%2+1 and Gent (i-1)/2+1. For six rows Lednavn is 1,2,1,2,1,2 and
    // Gent is 1,1,2,2,3,3, and every row starts with Ledfra, A and B null.
    for (int i = 1; i <= rows; ++i)
        g->appendRecord({i, QVariant(), QStringLiteral("ALM"), QString::number((i - 1) % 2 + 1), (i - 1) / 2 + 1,
                         QVariant(), QVariant()});
    // Leaves the cursor on row 1, which the copy and paste tests use as their source or starting
    // row unless they move it.
    g->first();
    return g;
}

// Moves the grid cursor as a side effect. A caller that relies on the current row must set it
// again after reading.
QVariant at(ClientDataSet& g, int row, const char* f)
{
    g.setRecNo(row);
    return g.fieldByName(QLatin1String(f)).value();
}

} // namespace

// One root per measurement time, in the time dataset's order. Each root's text joins the time code
// and description, and its Maalparm_ID is -1.
TEST(MaalparmTree, RootsPerTimeChildrenInOrderWithoutResults)
{
    auto t = maaltid();
    auto p = maalparmRows();
    const auto tree = buildMpTree(*t, *p, texts());
    ASSERT_EQ(tree.size(), 2);
    EXPECT_EQ(tree[0].text, QStringLiteral("P01 Ved høst"));
    EXPECT_EQ(tree[0].mp.Maalparm_ID, -1);
    EXPECT_EQ(tree[0].mp.Maal_opr, QStringLiteral("P"));
    // An origin letter without a text shows as itself.
    EXPECT_EQ(tree[1].text, QStringLiteral("C02 St. 59"));
    // Time 2's children are rows 10 and 11 in dataset order.
    ASSERT_EQ(tree[1].children.size(), 2); // "Result" stays out
    EXPECT_EQ(tree[1].children[0].text, QStringLiteral("Parc - Udbytte"));
    EXPECT_EQ(tree[1].children[0].image, 1 + 4);
    // A letter-only level reads as its text; a non-plan origin is starred; a non-standard calculation is named.
    EXPECT_EQ(tree[1].children[1].text, QStringLiteral("Led* - Protein (median)"));
    EXPECT_EQ(tree[1].children[1].mp.Niveau, u'L');
    // A null standard area becomes -1 and a null maximum becomes 99999.
    EXPECT_EQ(tree[1].children[1].mp.StdFlad, -1);
    EXPECT_EQ(tree[1].children[1].mp.Max, 99999);
    // UDFOERT "Nej" reads as not carried out.
    EXPECT_FALSE(tree[1].children[1].mp.Udfoert);
    ASSERT_EQ(tree[0].children.size(), 1);
    // Row 13's level "Forsøg" becomes Niveau F under the first root.
    EXPECT_EQ(tree[0].children[0].mp.Niveau, u'F');
}

// F, L and P map to 1, 2 and 3, and any other letter to -1. For a letter it does not know,
// relatedType throws unless its second argument is true; then it returns RelatedType_Unknown.
TEST(MaalparmLevels, LettersNumbersAndTypes)
{
    EXPECT_EQ(levelNumber(u'F'), 1);
    EXPECT_EQ(levelNumber(u'L'), 2);
    EXPECT_EQ(levelNumber(u'P'), 3);
    EXPECT_EQ(levelNumber(u'R'), -1);
    EXPECT_EQ(relatedType(u'R', false), RelatedType_ResMaal);
    EXPECT_EQ(relatedType(u'X', true), RelatedType_Unknown);
    EXPECT_ANY_THROW(relatedType(u'X', false));
}

// The other selected parameter, and whether the multi-selection keeps it beside the focused one.
struct MultiCase {
    const char* what;
    TMp other;
    bool keeps;
};

class MultiSelection : public ::testing::TestWithParam<MultiCase> {};

// Builds a parameter with id 5, level P and standard area 15 by default. Each case changes only
// the values it passes.
TMp parm(int status, QVariant area, bool done, bool ok, QVariant ind, int std = 15, QChar lvl = u'P')
{
    TMp m;
    m.Maalparm_ID = 5;
    m.Niveau = lvl;
    m.MP_Status = status;
    m.MaalFlad = area;
    m.Udfoert = done;
    m.MpOK = ok;
    m.IndsendtDato = ind;
    m.StdFlad = std;
    return m;
}

// The focused parameter and the shown state agree on status 1, area 15, carried out, not approved,
// no submission date and standard area 15. Each case changes one of these in the other parameter,
// and only the unchanged "same" case keeps the selection.
TEST_P(MultiSelection, SameStateStaysDifferentDrops)
{
    const MultiCase c = GetParam();
    const TMp focused = parm(1, 15.0, true, false, QVariant());
    TShownParm shown{1, 15.0, true, false, QVariant(), 15};
    EXPECT_EQ(multiSelectionKeeps({&c.other, &focused}, u'P', shown, false), c.keeps) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultiSelection,
    ::testing::Values(MultiCase{"same", parm(1, 15.0, true, false, QVariant()), true},
                      MultiCase{"status", parm(0, 15.0, true, false, QVariant()), false},
                      MultiCase{"area", parm(1, 12.0, true, false, QVariant()), false},
                      MultiCase{"not carried out", parm(1, 15.0, false, false, QVariant()), false},
                      MultiCase{"approved", parm(1, 15.0, true, true, QVariant()), false},
                      MultiCase{"submission date", parm(1, 15.0, true, false, QDate(2025, 5, 1)), false},
                      MultiCase{"level", parm(1, 15.0, true, false, QVariant(), 15, u'L'), false}));

// a and b differ only in StdFlad (15 against -1). With the last argument false the difference is
// ignored; with it true the selection drops.
TEST(MultiSelection, ActivationAlsoComparesTheStandardArea)
{
    const TMp a = parm(0, QVariant(), true, false, QVariant(), 15),
              b = parm(0, QVariant(), true, false, QVariant(), -1);
    TShownParm shown{0, QVariant(), true, false, QVariant(), 15};
    EXPECT_TRUE(multiSelectionKeeps({&b, &a}, u'P', shown, false));
    EXPECT_FALSE(multiSelectionKeeps({&b, &a}, u'P', shown, true));
}

TEST(MpActions, NoNodeOnlyAddTime)
{
    const auto a = enableMpActions(nullptr, {});
    EXPECT_TRUE(a.value(QStringLiteral("acAddMaaltid")));
    for (const char* n : {"acChangeMaaltid", "acDeleteMaaltid", "acAdd", "acDelete", "acCopy", "acPaste"})
        EXPECT_FALSE(a.value(QLatin1String(n))) << n;
}

// A time node is marked by Maalparm_ID -1. It may be deleted only while it has no children, and a
// time with origin P may not be changed here.
TEST(MpActions, TableOfNodes)
{
    TMp time;
    time.Maalparm_ID = -1;
    time.Maal_opr = QStringLiteral("C");
    TMpActionContext ctx;
    auto a = enableMpActions(&time, ctx);
    EXPECT_TRUE(a[QStringLiteral("acChangeMaaltid")]);
    EXPECT_TRUE(a[QStringLiteral("acDeleteMaaltid")]);
    ctx.nodeHasChildren = true;
    EXPECT_FALSE(enableMpActions(&time, ctx)[QStringLiteral("acDeleteMaaltid")]);
    time.Maal_opr = QStringLiteral("P"); // a plan's time is changed only in the plan
    EXPECT_FALSE(enableMpActions(&time, ctx)[QStringLiteral("acChangeMaaltid")]);

    TMp p = parm(1, 15.0, true, false, QVariant());
    p.Maal_opr = QStringLiteral("P");
    p.Lsnnr = QStringLiteral("075001");
    p.Min = 0;
    p.Max = 150;
    // Resets the context to a local user with no copied parameter and no codes in the time.
    ctx = {};
    a = enableMpActions(&p, ctx);
    EXPECT_FALSE(a[QStringLiteral("acChangeMaalparm")]); // plan origin, local user
    EXPECT_TRUE(a[QStringLiteral("acAcceptMaalinger")]);
    EXPECT_TRUE(a[QStringLiteral("acNulstilMaalinger")]);
    EXPECT_FALSE(a[QStringLiteral("acAddMaalinger")]);
    EXPECT_FALSE(a[QStringLiteral("acPaste")]);
    // A national user may change a parameter of plan origin. Approval (MpOK) below then blocks
    // changing, accepting and resetting alike.
    ctx.nationalUser = true;
    EXPECT_TRUE(enableMpActions(&p, ctx)[QStringLiteral("acChangeMaalparm")]);
    p.MpOK = true;
    a = enableMpActions(&p, ctx);
    EXPECT_FALSE(a[QStringLiteral("acChangeMaalparm")]);
    EXPECT_FALSE(a[QStringLiteral("acAcceptMaalinger")]);
    EXPECT_FALSE(a[QStringLiteral("acNulstilMaalinger")]);

    // Paste: a narrower copy of the same kind onto another parameter; not onto itself; as new only when free.
    p.MpOK = false;
    // The copy has another id (9) and code, and Max 100 within p's 0..150. It is therefore a
    // narrower copy and may be pasted; with Max 200 it exceeds 150 and is refused.
    TMp copy = p;
    copy.Maalparm_ID = 9;
    copy.Lsnnr = QStringLiteral("076004");
    copy.Max = 100;
    ctx.copy = &copy;
    ctx.codesInTime = {QStringLiteral("075001")};
    a = enableMpActions(&p, ctx);
    EXPECT_TRUE(a[QStringLiteral("acPasteMpInclMaalinger")]);
    EXPECT_TRUE(a[QStringLiteral("acPasteMpExlsMaalinger")]);
    EXPECT_TRUE(a[QStringLiteral("acAddAsNewMp")]);
    copy.Max = 200;
    EXPECT_FALSE(enableMpActions(&p, ctx)[QStringLiteral("acPasteMpInclMaalinger")]);
    // Adding as new is allowed only while the copy's code 076004 is not yet among the time's
    // codes.
    ctx.codesInTime << QStringLiteral("076004");
    EXPECT_FALSE(enableMpActions(&p, ctx)[QStringLiteral("acAddAsNewMp")]);
    // self aliases copy, so assigning p makes the copy identical to the target, id 5 included.
    // Pasting a parameter onto itself is refused.
    TMp& self = copy;
    self = p;
    EXPECT_FALSE(enableMpActions(&p, ctx)[QStringLiteral("acPasteMpExlsMaalinger")]);
}

TEST(MpActions, GridPopupByLevel)
{
    TMp p = parm(1, 15.0, true, false, QVariant());
    // With two parameters selected, copying all is off but pasting from the clipboard is on.
    auto s = enableDisableActionMaalinger(p, 2, true, false, false);
    EXPECT_FALSE(s.enabled[QStringLiteral("acCopyAllMaalinger")]); // several parameters: copy only one
    EXPECT_TRUE(s.enabled[QStringLiteral("acPasteMaalingerFromClipboard")]);
    // With one selected and these flags, copy-all is enabled, clipboard paste is off, and the
    // mark-outlier action carries the undo caption key.
    s = enableDisableActionMaalinger(p, 1, false, true, true);
    EXPECT_TRUE(s.enabled[QStringLiteral("acCopyAllMaalinger")]);
    EXPECT_FALSE(s.enabled[QStringLiteral("acPasteMaalingerFromClipboard")]);
    EXPECT_EQ(s.captionKeys[QStringLiteral("acMarkOutlier")], QStringLiteral("string.undoMarkOutlayer"));
    // Every grid action is disabled on a trial-level (F) parameter.
    p.Niveau = u'F';
    s = enableDisableActionMaalinger(p, 1, true, true, false);
    for (auto it = s.enabled.cbegin(); it != s.enabled.cend(); ++it)
        EXPECT_FALSE(it.value()) << it.key().toStdString();
    p.Niveau = u'L';
    p.MpOK = true;
    s = enableDisableActionMaalinger(p, 1, true, true, false);
    EXPECT_FALSE(s.enabled[QStringLiteral("acCopyAllMaalinger")]);
    // Outliers: one plot parameter of calculation type 3 or another type than 1.
    TMp q = parm(1, 15.0, true, false, QVariant());
    q.brgntype = 1;
    // Calculation type 1 allows outliers only when the third argument is not 1. Type 3 allows them
    // whatever that argument is, but never with two parameters selected.
    EXPECT_FALSE(canMarkOutlayer(1, q, 1));
    EXPECT_TRUE(canMarkOutlayer(1, q, 2));
    q.brgntype = 3;
    EXPECT_TRUE(canMarkOutlayer(1, q, 1));
    EXPECT_FALSE(canMarkOutlayer(2, q, 1));
    // Why it is not offered: the first reason that holds.
    EXPECT_EQ(outlierBlock(1, q, 1), TOutlierBlock::None);
    EXPECT_EQ(outlierBlock(2, q, 1), TOutlierBlock::NotOneSelected);
    q.MpOK = true;
    EXPECT_EQ(outlierBlock(1, q, 1), TOutlierBlock::Approved);
    q.MpOK = false;
    q.brgntype = 1;
    EXPECT_EQ(outlierBlock(1, q, 1), TOutlierBlock::Mean);
    q.Niveau = u'L';
    // Level L with two selected reports NotPlotLevel, not NotOneSelected, so the level is checked
    // before the selection count.
    EXPECT_EQ(outlierBlock(2, q, 1), TOutlierBlock::NotPlotLevel);
}

TEST(MaalGridKeys, TypingAndEnterRules)
{
    // A digit passes only when all three flags are true. A false first flag swallows it, and a
    // false second or third flag swallows it as a row not to be measured.
    EXPECT_EQ(gridKeyAction(Qt::Key_5, true, true, true), TKeyAction::Pass);
    EXPECT_EQ(gridKeyAction(Qt::Key_5, false, true, true), TKeyAction::Swallow);
    EXPECT_EQ(gridKeyAction(Qt::Key_5, true, false, true), TKeyAction::SwallowNoMeasurement);
    EXPECT_EQ(gridKeyAction(Qt::Key_5, true, true, false), TKeyAction::SwallowNoMeasurement);
    // Delete is swallowed even when everything else would allow typing.
    EXPECT_EQ(gridKeyAction(Qt::Key_Delete, true, true, true), TKeyAction::Swallow);
    // Return moves to the next row and Tab passes, whatever the flags.
    EXPECT_EQ(gridKeyAction(Qt::Key_Return, false, false, false), TKeyAction::MoveOn);
    EXPECT_EQ(gridKeyAction(Qt::Key_Tab, false, false, false), TKeyAction::Pass);
    // A modifier alone is no typing, in an approved parameter or a row not to be measured.
    for (const int modifier : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_AltGr, Qt::Key_Meta})
        for (const bool canEdit : {false, true})
            EXPECT_EQ(gridKeyAction(modifier, canEdit, canEdit, true), TKeyAction::Pass) << modifier;

    // Row 2 gets Ledfra 2, which excludes it, and row 3 becomes the guard type VÆRN. From row 1
    // the next measurable row is therefore 4, or 2 when excluded rows count.
    auto g = plotGrid(6);
    g->setRecNo(2);
    g->edit();
    g->fieldByName(QStringLiteral("Ledfra")).setValue(2);
    g->post();
    g->setRecNo(3);
    g->edit();
    g->fieldByName(QStringLiteral("Parctype")).setValue(QStringLiteral("VÆRN"));
    g->post();
    EXPECT_EQ(nextMeasurableRow(*g, 1, false), 4); // skips the excluded row and the guard
    EXPECT_EQ(nextMeasurableRow(*g, 1, true), 2);  // "Led der skal måles i" on: excluded rows count
    // From the last row there is no next row, and 0 is returned.
    EXPECT_EQ(nextMeasurableRow(*g, 6, false), 0);
}

TEST(MaalGridCopy, FillsOnlyEmptyMeasuredCellsOfTheKind)
{
    // Source row 1 has Lednavn 1 and Gent 1, with A 4.5; row 5 already holds 9.0. All fills the
    // empty rows 2, 3, 4 and 6. Led fills only rows with Lednavn 1, and of rows 3 and 5 only 3 is
    // empty. Gent fills only row 2, the other Gent 1 row.
    for (auto [type, expected] : std::initializer_list<std::pair<TCopyType, QList<int>>>{
             {TCopyType::All, {2, 3, 4, 6}}, {TCopyType::Led, {3}}, {TCopyType::Gent, {2}}}) {
        auto g = plotGrid(6);
        auto set = [&](int r, const char* f, const QVariant& v) {
            g->setRecNo(r);
            g->edit();
            g->fieldByName(QLatin1String(f)).setValue(v);
            g->post();
        };
        set(5, "A", 9.0);             // a value is never overwritten
        set(1, "A", 4.5);             // the source row
        set(6, "Ledfra", QVariant()); // measured
        g->setRecNo(1);
        // The copy's source is the current row, so the cursor is put on row 1 first.
        copyMaalingerInGrid(*g, QStringLiteral("A"), type, false);
        QList<int> filled;
        for (int r = 2; r <= 6; ++r)
            if (at(*g, r, "A").toDouble() == 4.5) filled << r;
        EXPECT_EQ(filled, expected);
        EXPECT_EQ(at(*g, 5, "A").toDouble(), 9.0);
    }
    auto g = plotGrid(2);
    // A fresh grid has A empty on its current row 1, so there is nothing to copy and -1 is
    // returned.
    EXPECT_EQ(copyMaalingerInGrid(*g, QStringLiteral("A"), TCopyType::All, false), -1); // empty current value
}

TEST(MaalGridPaste, KeepsEmptyMiddleColumnsAndIgnoresTheTrailingLine)
{
    // Splitting on CRLF drops the empty line after the final line break, leaving two lines.
    const QStringList lines = clipboardLines(QStringLiteral("1,5\t\t2\r\n\t3\t4\r\n"));
    ASSERT_EQ(lines.size(), 2);
    // Empty columns between values count, giving 3. Trailing empty columns do not, so "7\t\t"
    // counts as 1.
    EXPECT_EQ(pasteColumnCount(QStringLiteral("1,5\t\t2")), 3);
    EXPECT_EQ(pasteColumnCount(QStringLiteral("7\t\t")), 1);
    auto g = plotGrid(4);
    // Three columns onto two targets plus one: the middle one empty keeps the second target empty.
    QList<TPasteTarget> t{{QStringLiteral("A"), 0, 100}, {QStringLiteral("B"), 0, 100}, {QStringLiteral("B"), 0, 100}};
    // The Danish locale reads "1,5" as 1.5.
    const auto r = pasteIntoGrid(*g, {QStringLiteral("1,5\t\t2")}, 2, 0, t, false, QLocale(QLocale::Danish), {});
    EXPECT_FALSE(r.failed);
    EXPECT_DOUBLE_EQ(at(*g, 1, "A").toDouble(), 1.5);
    EXPECT_TRUE(at(*g, 1, "B").isNull()); // the 2 did not slide into B
}

TEST(MaalGridPaste, SkipsExcludedRowsReportsRangeAndLeftovers)
{
    auto g = plotGrid(3);
    // Lednavn Værn makes row 2 a guard row, which the paste skips without using a line for it.
    g->setRecNo(2);
    g->edit();
    g->fieldByName(QStringLiteral("Lednavn")).setValue(QStringLiteral("Værn"));
    g->post();
    g->setRecNo(1);
    QList<TPasteTarget> t{{QStringLiteral("A"), 0, 10}};
    // Values must lie in 0..10. 4 goes to row 1 and 12 is refused for row 3, then the grid ends
    // and "x" is never read. The formatter receives the maximum first and the minimum second.
    const auto r = pasteIntoGrid(*g, {QStringLiteral("4"), QStringLiteral("12"), QStringLiteral("x")}, 1, 0, t, false,
                                 QLocale(QLocale::C),
                                 [](double mx, double mn) { return QStringLiteral("max %1 min %2").arg(mx).arg(mn); });
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(at(*g, 1, "A").toDouble(), 4.0);
    EXPECT_TRUE(at(*g, 2, "A").isNull()); // the guard took no line
    EXPECT_TRUE(at(*g, 3, "A").isNull()); // 12 is above the limit
    // Each range error is the formatter's text followed by "\r".
    EXPECT_EQ(r.rangeErrors, QStringLiteral("max 10 min 0\r"));
    EXPECT_EQ(r.linesUsed, 2); // "x" was left over
}

TEST(NodeRegistry, ValueFieldsAndCleanUp)
{
    ClientDataSet grid(QStringLiteral("g"));
    grid.addField(QStringLiteral("Lednavn"), FieldType::String, 8);
    dataset::Field& v = grid.addField(QStringLiteral("V"), FieldType::Float);
    TNodeDataHandler h;
    TMp mp;
    mp.Niveau = u'P';
    int cleaned = 0;
    // Called once per registered item during CleanUp. Here it removes the item's value field from
    // its grid, which the last check confirms.
    h.onCleanUpItem = [&](TNodeDataInfo& e) {
        ++cleaned;
        e.ValueField->dataSet()->removeField(e.ValueField->fieldName());
    };
    // Registers V as the value field of a plot-level (P) parameter, which gives
    // RelatedType_ParcMaal.
    h.AddItemForTreeNode(&mp, &mp, std::make_unique<ClientDataSet>(), &v, 0);
    EXPECT_TRUE(h.IsValueField(&v));
    EXPECT_FALSE(h.IsValueField(&grid.fieldByName(QStringLiteral("Lednavn"))));
    // A field that was never registered has no source dataset, and nullptr is returned.
    EXPECT_EQ(h.GetNodeSourceDataDataSetForValueField(&grid.fieldByName(QStringLiteral("Lednavn")), true), nullptr);
    EXPECT_EQ(h.Items(0).RelatedType(), RelatedType_ParcMaal);
    // After CleanUp and Init no item remains.
    h.CleanUp();
    h.Init();
    EXPECT_EQ(cleaned, 1);
    EXPECT_FALSE(h.IsAny());
    EXPECT_EQ(grid.findField(QStringLiteral("V")), nullptr);
}

TEST(MaalCells, ClosedCellTextShowsTheValueAsTheParameterDoes)
{
    TMp mp;
    // One decimal is shown with the current locale's decimal point, so the expected strings are
    // built from it rather than from a fixed '.' or ','.
    mp.Dec = 1;
    const QString dec = QLocale().decimalPoint();
    // A flagged outlier shows as the caption with the value in parentheses. A null value gives
    // empty text even when flagged.
    EXPECT_EQ(closedCellText(mp, 12.5, true, QStringLiteral("Outlayer")),
              QStringLiteral("Outlayer(12") + dec + QStringLiteral("5)"));
    EXPECT_EQ(closedCellText(mp, 12.5, false, QStringLiteral("Outlayer")), QStringLiteral("12") + dec + u'5');
    EXPECT_TRUE(closedCellText(mp, QVariant(), true, QStringLiteral("Outlayer")).isEmpty());
    mp.DateField = true; // day numbers from 1960-01-01
    // Day 1 is 2 January 1960. It is compared with typedDateText so the format matches other date
    // fields.
    EXPECT_EQ(closedCellText(mp, 1, false, QString()), dataset::typedDateText(QDate(1960, 1, 2)));
}
