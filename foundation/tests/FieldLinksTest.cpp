// Fields bound to a record: a text that is not a number or a real date is
// refused with a message naming the field, keeps its text and the focus, and
// never reaches the record; and a module window commits the field still being
// typed in before it asks to close.
#include "FieldLinks.h"
#include "ClientDataSet.h"
#include "DateEdit.h"
#include "FoundationWiring.h"
#include "StartMain.h"
#include "TestDoubles.h"
#include "TypedDate.h"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::dataset;

namespace {

void keys(QWidget* w, const QString& text)
{
    for (QChar ch : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &down);
    }
}

// Runs left when the focus leaves the object it watches.
class WatchLeaving final : public QObject {
public:
    WatchLeaving(QObject* parent, std::function<void()> left) : QObject(parent), m_left(std::move(left)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut) m_left();
        return false;
    }

private:
    std::function<void()> m_left;
};

class FieldLinksTest : public ::testing::Test {
protected:
    ScriptedPrompt prompt;
    ScopedServices services{&prompt};
    ClientDataSet ds;

    void SetUp() override
    {
        FieldValueError::setFormatter(fieldValueMessage);
        ds.addField(QStringLiteral("vaegt"), FieldType::Float);
        ds.addField(QStringLiteral("easting"), FieldType::Integer);
        ds.addField(QStringLiteral("saadato"), FieldType::DateTime);
        ds.createDataSet();
        ds.append();
        ds.fieldByName(QStringLiteral("vaegt")).setValue(1000.0);
        ds.fieldByName(QStringLiteral("easting")).setValue(512000);
        ds.fieldByName(QStringLiteral("saadato")).setValue(QDate(2025, 9, 20).startOfDay());
        ds.post();
    }
    void TearDown() override { FieldValueError::setFormatter(nullptr); }
};

} // namespace

TEST_F(FieldLinksTest, ATextThatIsNotANumberOrARealDateIsRefusedWhereItWasTyped)
{
    QWidget w;
    auto* form = new QFormLayout(&w);
    auto* vaegt = new QLineEdit(&w);
    auto* easting = new QLineEdit(&w);
    auto* saadato = new QLineEdit(&w);
    auto* next = new QLineEdit(&w);
    form->addRow(QStringLiteral("&Vægt:"), vaegt);
    form->addRow(QStringLiteral("Easting:"), easting);
    form->addRow(QStringLiteral("Sådato:"), saadato);
    form->addRow(QStringLiteral("Næste:"), next);
    TFieldLinks links;
    links.text(vaegt, &ds, QStringLiteral("vaegt"));
    links.text(easting, &ds, QStringLiteral("easting"));
    links.text(saadato, &ds, QStringLiteral("saadato"));
    w.show();
    QApplication::setActiveWindow(&w);

    const struct {
        QWidget* editor;
        const char* typed;
        const char* message; // empty: taken
        const char* field;
        QVariant stored;
    } cases[] = {
        {vaegt, "abc", "\"abc\" er ikke et gyldigt tal i feltet \"Vægt\".", "vaegt", 1000.0},
        {vaegt, "12x", "\"12x\" er ikke et gyldigt tal i feltet \"Vægt\".", "vaegt", 1000.0},
        {easting, "65432l", "\"65432l\" er ikke et gyldigt heltal i feltet \"Easting\".", "easting", qint64(512000)},
        {saadato, "31-02-2025", "\"31-02-2025\" er ikke en gyldig dato i feltet \"Sådato\". Dato indtastes som %1.",
         "saadato", QDate(2025, 9, 20).startOfDay()},
        {vaegt, "1100", "", "vaegt", 1100.0},
        {easting, "654321", "", "easting", qint64(654321)},
        {saadato, "28-02-2025", "", "saadato", QDate(2025, 2, 28).startOfDay()},
    };
    for (const auto& c : cases) {
        prompt.asked.clear();
        c.editor->setFocus();
        auto* e = static_cast<QLineEdit*>(c.editor);
        e->selectAll();
        keys(e, QString::fromUtf8(c.typed));
        next->setFocus(); // the person leaves the field
        EXPECT_EQ(ds.fieldByName(QString::fromLatin1(c.field)).value(), c.stored) << c.typed;
        if (*c.message) {
            ASSERT_EQ(prompt.asked.size(), 1) << c.typed;
            // A date names the pattern the fields show, with the user's separator.
            EXPECT_EQ(prompt.asked[0].text,
                      QString::fromUtf8(c.message).replace(QStringLiteral("%1"), dataset::typedDatePattern()));
            EXPECT_EQ(QApplication::focusWidget(), c.editor) << "the focus left a refused " << c.typed;
            // Leaving again without mending it is refused again.
            prompt.asked.clear();
            next->setFocus();
            EXPECT_EQ(prompt.asked.size(), 1) << c.typed;
            EXPECT_EQ(QApplication::focusWidget(), c.editor);
            links.refresh();
        } else {
            EXPECT_TRUE(prompt.asked.isEmpty()) << c.typed;
        }
        if (ds.state() != DataSetState::Browse) ds.post();
    }
}

// A date field takes the date as typed, shown or not with separators; it is in the record before the
// window's own handling of the focus change (a page that saves on leaving its panel), and a text
// that is no date is refused by the field's caption, never emptying the stored date.
TEST_F(FieldLinksTest, ADateFieldKeepsTheDateTypedAndRefusesWhatIsNone)
{
    QWidget w;
    auto* form = new QFormLayout(&w);
    auto* saadato = new TDateEdit(&w);
    auto* next = new QLineEdit(&w);
    form->addRow(QStringLiteral("Planlagt dato:"), saadato);
    form->addRow(QStringLiteral("Næste:"), next);
    // Installed before the links, as a page does: it sees the focus leave first.
    QVariant seenOnLeaving;
    auto* page = new WatchLeaving(&w, [&] { seenOnLeaving = ds.fieldByName(QStringLiteral("saadato")).value(); });
    saadato->installEventFilter(page);
    TFieldLinks links;
    links.date(saadato, &ds, QStringLiteral("saadato"));
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_EQ(saadato->text(), dataset::typedDateText(QDate(2025, 9, 20)));

    const struct {
        const char* typed;
        bool refused;
        QDate stored;
    } cases[] = {
        {"15.04.2026", false, QDate(2026, 4, 15)}, {"05082026", false, QDate(2026, 8, 5)},
        {"31.02.2026", true, QDate(2026, 8, 5)},   {"15.06.2026", false, QDate(2026, 6, 15)},
        {"15.13.2026", true, QDate(2026, 6, 15)},
    };
    for (const auto& c : cases) {
        prompt.asked.clear();
        seenOnLeaving.clear();
        saadato->setFocus();
        saadato->selectAll();
        keys(saadato, QString::fromUtf8(c.typed));
        next->setFocus(Qt::MouseFocusReason); // a click elsewhere (the tree)
        EXPECT_EQ(ds.fieldByName(QStringLiteral("saadato")).value(), c.stored.startOfDay()) << c.typed;
        if (c.refused) {
            ASSERT_EQ(prompt.asked.size(), 1) << c.typed;
            EXPECT_EQ(prompt.asked[0].text, QStringLiteral("\"%1\" er ikke en gyldig dato i feltet \"Planlagt "
                                                           "dato\". Dato indtastes som %2.")
                                                .arg(QString::fromUtf8(c.typed), dataset::typedDatePattern()));
            EXPECT_EQ(saadato->text(), QString::fromUtf8(c.typed));
            EXPECT_EQ(QApplication::focusWidget(), saadato);
        } else {
            EXPECT_TRUE(prompt.asked.isEmpty()) << c.typed;
            EXPECT_EQ(seenOnLeaving, c.stored.startOfDay()) << "the page saw the record without " << c.typed;
            EXPECT_EQ(saadato->text(), dataset::typedDateText(c.stored));
        }
        if (ds.state() != DataSetState::Browse) ds.post();
    }
}

TEST_F(FieldLinksTest, AModuleWindowCommitsTheFieldStillBeingTypedInBeforeItCloses)
{
    auto* w = new TModuleWindow(QStringLiteral("frmMain"));
    auto* central = new QWidget(w);
    auto* form = new QFormLayout(central);
    auto* easting = new QLineEdit(central);
    form->addRow(QStringLiteral("Easting:"), easting);
    w->setCentralWidget(central);
    TFieldLinks links;
    links.text(easting, &ds, QStringLiteral("easting"));
    QVariant seenBySave;
    int asked = 0;
    w->closeQuery = [&] {
        ++asked;
        if (ds.state() != DataSetState::Browse) ds.post();
        seenBySave = ds.fieldByName(QStringLiteral("easting")).value();
        return true;
    };
    QPointer<TModuleWindow> open(w);
    w->show();
    QApplication::setActiveWindow(w);

    // A refused value keeps the window open with the text where it was.
    easting->setFocus();
    easting->selectAll();
    keys(easting, QStringLiteral("65432l"));
    EXPECT_FALSE(w->close());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(easting->text(), QStringLiteral("65432l"));
    ASSERT_EQ(prompt.asked.size(), 1);

    easting->selectAll();
    keys(easting, QStringLiteral("654321"));
    EXPECT_TRUE(w->close());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seenBySave, QVariant(qint64(654321)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
}
