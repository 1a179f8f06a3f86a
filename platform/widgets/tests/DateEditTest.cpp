// The date field takes a date as a person types it as shown (day first, with or
// without separators), keeps exactly that date, and refuses anything else with a
// message naming the field; the text stays and nothing is emptied.
#include "DateEdit.h"
#include "TestDoubles.h"
#include "TypedDate.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace fennaro;

namespace {

const QDate kToday(2026, 6, 1);

struct Typed {
    const char* text;
    QDate date; // null: refused (or, with empty, the empty date)
    bool empty = false;
};

// The parser alone: every form a person types, and the texts that are no date.
TEST(TypedDate, ReadsWhatIsTypedDayFirst)
{
    const Typed cases[] = {
        {"15.04.2026", QDate(2026, 4, 15)},
        {"15042026", QDate(2026, 4, 15)},
        {"15-04-2026", QDate(2026, 4, 15)},
        {"15/04/2026", QDate(2026, 4, 15)},
        {"5.8.2026", QDate(2026, 8, 5)},
        {"05.08.2026", QDate(2026, 8, 5)},
        {"150426", QDate(2026, 4, 15)},
        {"15.04.26", QDate(2026, 4, 15)},
        {"15.04.75", QDate(1975, 4, 15)},
        {"1504", QDate(2026, 4, 15)},
        {"15.4", QDate(2026, 4, 15)},
        {"15.04.", QDate(2026, 4, 15)},
        {" 15.06.2026 ", QDate(2026, 6, 15)},
        {"2026-04-15", QDate(2026, 4, 15)},
        {"29.02.2028", QDate(2028, 2, 29)},
        {"", QDate(), true},
        {"   ", QDate(), true},
        // No date: refused as a whole, never part of it taken.
        {"31.02.2026", QDate()},
        {"29.02.2026", QDate()},
        {"15.13.2026", QDate()},
        {"00.04.2026", QDate()},
        {"15.12.0000", QDate()},
        {"15.04.2026x", QDate()},
        {"abc", QDate()},
        {"1504202", QDate()},
        {"15.04.202", QDate()},
        {"150.4.2026", QDate()},
        {"15..", QDate()},
        {"1.2.3.4", QDate()},
    };
    for (const Typed& c : cases) {
        const dataset::TypedDate t = dataset::parseTypedDate(QString::fromUtf8(c.text), kToday);
        EXPECT_EQ(t.ok, c.empty || c.date.isValid()) << c.text;
        EXPECT_EQ(t.date, c.date) << c.text;
    }
}

class DateEditTest : public ::testing::Test {
protected:
    ScriptedPrompt prompt;
    ScopedServices services{&prompt};
    QList<QDate> changes; // outlives the window: its close still takes a date typed last
    QWidget window;
    TDateEdit* date = nullptr;
    QLineEdit* other = nullptr;

    void SetUp() override
    {
        auto* form = new QFormLayout(&window);
        auto* label = new QLabel(QStringLiteral("&Planlagt dato:"), &window);
        date = new TDateEdit(&window);
        label->setBuddy(date);
        form->addRow(label, date);
        other = new QLineEdit(&window);
        form->addRow(QStringLiteral("Andet"), other);
        QObject::connect(date, &TDateEdit::dateChanged, date, [this](const QDate& d) { changes.append(d); });
        window.show();
        QApplication::setActiveWindow(&window);
        date->setDate(QDate(2025, 8, 5));
        changes.clear();
    }

    // Types into the field as a person does: everything selected first (Ctrl+A), then the keys, then Tab.
    void type(const QString& text)
    {
        date->setFocus();
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(date, Qt::Key_Delete);
        else
            QTest::keyClicks(date, text);
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
};

// What a person types, as the field shows it, is the date kept; the field shows it in its own form.
TEST_F(DateEditTest, TypedDatesAreKeptExactly)
{
    const struct {
        const char* typed;
        QDate stored;
    } cases[] = {
        {"15.04.2026", QDate(2026, 4, 15)},
        {"05.08.2026", QDate(2026, 8, 5)},
        {"15.06.2026", QDate(2026, 6, 15)},
        {"15042026", QDate(2026, 4, 15)},
        {"15-04-2026", QDate(2026, 4, 15)},
        {"1.2.2027", QDate(2027, 2, 1)},
        {"", QDate()},
    };
    for (const auto& c : cases) {
        date->setDate(QDate(2025, 8, 5));
        prompt.asked.clear();
        type(QString::fromUtf8(c.typed));
        EXPECT_TRUE(prompt.asked.isEmpty()) << c.typed;
        EXPECT_EQ(date->date(), c.stored) << c.typed;
        EXPECT_EQ(date->text(), dataset::typedDateText(c.stored)) << c.typed;
        EXPECT_EQ(QApplication::focusWidget(), other) << c.typed;
    }
}

// No date: one message naming the field and the pattern it shows, the text stays, the focus too, and the
// date before it is kept (never emptied).
TEST_F(DateEditTest, ANonDateIsRefusedByNameAndKept)
{
    for (const char* typed : {"31.02.2026", "15.13.2026", "15.04.202"}) {
        date->setDate(QDate(2025, 8, 5));
        changes.clear();
        prompt.asked.clear();
        type(QString::fromUtf8(typed));
        ASSERT_EQ(prompt.asked.size(), 1) << typed;
        EXPECT_TRUE(prompt.asked.first().text.contains(QStringLiteral("Planlagt dato"))) << typed;
        EXPECT_TRUE(prompt.asked.first().text.contains(QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(date->text(), QString::fromUtf8(typed));
        EXPECT_EQ(QApplication::focusWidget(), date) << typed;
        EXPECT_EQ(date->date(), QDate(2025, 8, 5)) << typed;
        EXPECT_TRUE(changes.isEmpty()) << typed;
        EXPECT_FALSE(date->commit());
    }
    // Enter on a non-date tells too, and keeps the field.
    prompt.asked.clear();
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(prompt.asked.size(), 1);
    // Letters never get into the field.
    date->setFocus();
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(date, QStringLiteral("1x5.04.2026"));
    EXPECT_EQ(date->text(), QStringLiteral("15.04.2026"));
}

// The calendar opens on the date shown, an empty field's on today; a pick is the date.
TEST_F(DateEditTest, TheCalendarOpensOnTheDateOrToday)
{
    date->showCalendar();
    ASSERT_NE(date->calendar(), nullptr);
    EXPECT_EQ(date->calendar()->selectedDate(), QDate(2025, 8, 5));
    date->calendar()->window()->hide();
    date->clearDate();
    date->showCalendar();
    EXPECT_EQ(date->calendar()->selectedDate(), QDate::currentDate());
    emit date->calendar()->clicked(QDate(2026, 4, 15));
    EXPECT_EQ(date->date(), QDate(2026, 4, 15));
    EXPECT_EQ(date->text(), dataset::typedDateText(QDate(2026, 4, 15)));
    EXPECT_FALSE(date->calendar()->window()->isVisible());
}

} // namespace
