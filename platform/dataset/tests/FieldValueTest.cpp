// Typed text a field cannot hold is refused with the field's name and kind, and
// the record keeps its value; what it can hold is taken.
#include "ClientDataSet.h"
#include "DataSetError.h"

#include <gtest/gtest.h>

using namespace fennaro::dataset;

// Every case edits the same single record, so a value taken by one case is the value that the next
// case on that field must keep when refused.
TEST(FieldValue, TypedTextIsTakenOrRefusedNamingTheField)
{
    ClientDataSet ds;
    // Refused cases expect the display label where one is set, and the field name otherwise, as
    // for antal, tid, aktiv and stort.
    ds.addField(QStringLiteral("vaegt"), FieldType::Float).setDisplayLabel(QStringLiteral("Vægt"));
    ds.addField(QStringLiteral("antal"), FieldType::Integer);
    ds.addField(QStringLiteral("stort"), FieldType::LargeInt);
    ds.addField(QStringLiteral("dato"), FieldType::Date).setDisplayLabel(QStringLiteral("Dato"));
    ds.addField(QStringLiteral("tid"), FieldType::Time);
    ds.addField(QStringLiteral("aktiv"), FieldType::Boolean);
    // An amount, as the server declares a dose.
    Field& dosis = ds.addField(QStringLiteral("dosis"), FieldType::Float);
    dosis.setDisplayLabel(QStringLiteral("Mængde"));
    // With FlagNotNegative, -30 and -0.5 are refused as Negative while 0 is taken.
    dosis.setProviderFlags(fennaro::remote::FlagInUpdate | fennaro::remote::FlagInWhere |
                           fennaro::remote::FlagNotNegative);
    Field& planter = ds.addField(QStringLiteral("planter"), FieldType::Integer);
    planter.setDisplayLabel(QStringLiteral("Planter"));
    planter.setProviderFlags(fennaro::remote::FlagInUpdate | fennaro::remote::FlagNotNegative);
    // The first record is posted with starting values; stort, dosis and planter stay null until a
    // case sets them.
    ds.createDataSet();
    ds.append();
    ds.fieldByName(QStringLiteral("vaegt")).setValue(1000.0);
    ds.fieldByName(QStringLiteral("antal")).setValue(7);
    ds.fieldByName(QStringLiteral("dato")).setValue(QDate(2025, 8, 5).startOfDay());
    ds.fieldByName(QStringLiteral("tid")).setValue(QTime(8, 30));
    ds.fieldByName(QStringLiteral("aktiv")).setValue(true);
    ds.post();

    using Kind = FieldValueError::Kind;
    // kind is checked only for refused cases; on taken cases it goes unread.
    const struct {
        const char* field;
        const char* typed;
        bool taken;
        QVariant stored;   // when taken
        const char* label; // when refused
        Kind kind;
    } cases[] = {
        {"vaegt", "abc", false, {}, "Vægt", Kind::Number},
        {"vaegt", "1e", false, {}, "Vægt", Kind::Number},
        {"vaegt", "12.5.1", false, {}, "Vægt", Kind::Number},
        {"vaegt", "1100", true, 1100.0, "", Kind::Number},
        {"vaegt", "12.25", true, 12.25, "", Kind::Number},
        {"antal", "abc", false, {}, "antal", Kind::WholeNumber},
        {"antal", "2.5", false, {}, "antal", Kind::WholeNumber},
        {"antal", "42", true, qint64(42), "", Kind::WholeNumber},
        {"dato", "31-02-2025", false, {}, "Dato", Kind::Date},
        {"dato", "2025-13-45", false, {}, "Dato", Kind::Date},
        {"dato", "i går", false, {}, "Dato", Kind::Date},
        {"dato", "28-02-2025", true, QDate(2025, 2, 28).startOfDay(), "", Kind::Date},
        {"dato", "29.02.2024", true, QDate(2024, 2, 29).startOfDay(), "", Kind::Date},
        {"tid", "25:61", false, {}, "tid", Kind::Time},
        {"tid", "07:15", true, QTime(7, 15), "", Kind::Time},
        {"aktiv", "kanske", false, {}, "aktiv", Kind::Boolean},
        {"aktiv", "Nej", true, false, "", Kind::Boolean},
        // Never cut, rounded or shown as 1E+20: a number the field cannot keep as typed is refused.
        {"vaegt", "99999999999999999999", false, {}, "Vægt", Kind::TooLarge},
        {"vaegt", "1e20", false, {}, "Vægt", Kind::TooLarge},
        {"vaegt", "-90071992547409930", false, {}, "Vægt", Kind::TooLarge},
        {"vaegt", "9007199254740992", true, 9007199254740992.0, "", Kind::Number},
        {"vaegt", "-3", true, -3.0, "", Kind::Number},
        {"antal", "99999999999999999999", false, {}, "antal", Kind::TooLarge},
        {"antal", "-99999999999999999999", false, {}, "antal", Kind::TooLarge},
        // An integer field holds 32 bits, a large-int field 64.
        {"antal", "2147483647", true, qint64(2147483647), "", Kind::WholeNumber},
        {"antal", "-2147483648", true, qint64(-2147483648LL), "", Kind::WholeNumber},
        {"antal", "99999999999", false, {}, "antal", Kind::TooLarge},
        {"antal", "2147483648", false, {}, "antal", Kind::TooLarge},
        {"antal", "-2147483649", false, {}, "antal", Kind::TooLarge},
        {"stort", "99999999999", true, qint64(99999999999LL), "", Kind::WholeNumber},
        {"stort", "9223372036854775807", true, qint64(9223372036854775807LL), "", Kind::WholeNumber},
        {"stort", "99999999999999999999", false, {}, "stort", Kind::TooLarge},
        {"dosis", "-30", false, {}, "Mængde", Kind::Negative},
        {"dosis", "-0.5", false, {}, "Mængde", Kind::Negative},
        {"dosis", "1e20", false, {}, "Mængde", Kind::TooLarge},
        {"dosis", "0", true, 0.0, "", Kind::Number},
        {"dosis", "30", true, 30.0, "", Kind::Number},
        {"planter", "-1", false, {}, "Planter", Kind::Negative},
        {"planter", "12", true, qint64(12), "", Kind::WholeNumber},
    };
    // before is read first so a refusal can be checked to leave the stored value unchanged.
    for (const auto& c : cases) {
        Field& f = ds.fieldByName(QString::fromLatin1(c.field));
        const QVariant before = f.value();
        ds.edit();
        try {
            // A refusal throws from setText, so post is reached only for taken text.
            f.setText(QString::fromUtf8(c.typed));
            ds.post();
            EXPECT_TRUE(c.taken) << c.field << " took " << c.typed;
            EXPECT_EQ(f.value(), c.stored) << c.field << " " << c.typed;
        } catch (const FieldValueError& e) {
            // cancel ends the edit so the next case's edit starts from the stored record.
            ds.cancel();
            EXPECT_FALSE(c.taken) << c.field << " refused " << c.typed;
            EXPECT_EQ(e.fieldLabel(), QString::fromUtf8(c.label)) << c.typed;
            // text() holds the typed text exactly, not a normalised form.
            EXPECT_EQ(e.text(), QString::fromUtf8(c.typed));
            EXPECT_EQ(e.kind(), c.kind) << c.typed;
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.label))) << e.message().toStdString();
            EXPECT_EQ(f.value(), before) << "refused text changed " << c.field;
        }
    }
}

// The formatter is process-wide: it receives the label, the text and the kind, and its string
// becomes message().
TEST(FieldValue, TheProgramsFormatterWritesTheMessage)
{
    FieldValueError::setFormatter([](const QString& label, const QString& text, FieldValueError::Kind) {
        // %1 takes the label and %2 the text, so the text is shown first in the message.
        return QStringLiteral("\"%2\" er ikke et gyldigt tal i feltet \"%1\".").arg(label, text);
    });
    ClientDataSet ds;
    ds.addField(QStringLiteral("vaegt"), FieldType::Float).setDisplayLabel(QStringLiteral("Vægt"));
    ds.createDataSet();
    ds.append();
    try {
        // No post is needed: setText on the appended record throws directly.
        ds.fieldByName(QStringLiteral("vaegt")).setText(QStringLiteral("abc"));
        ADD_FAILURE() << "abc taken";
    } catch (const FieldValueError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"abc\" er ikke et gyldigt tal i feltet \"Vægt\"."));
    }
    // Reset so later tests get the default message; EXPECT does not abort the test, so this line
    // is always reached.
    FieldValueError::setFormatter(nullptr);
}

// A number an editor hands over already converted is named in full in the refusal, as a
// person types it, never in exponent form.
TEST(FieldValue, ARefusedNumberIsShownInFull)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("vaegt"), FieldType::Float).setDisplayLabel(QStringLiteral("Vægt"));
    ds.createDataSet();
    ds.append();
    try {
        ds.fieldByName(QStringLiteral("vaegt")).setValue(1e20);
        ADD_FAILURE() << "1e20 taken";
    } catch (const FieldValueError& e) {
        // 1e20 is given as a double, and text() spells it as all 21 digits.
        EXPECT_EQ(e.text(), QStringLiteral("100000000000000000000"));
    }
}
