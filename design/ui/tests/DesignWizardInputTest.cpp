// The design wizard driven by keys and clicks as a person works it: a type
// chosen with the arrow keys is applied before it can be saved, and the plot
// sizes take only numbers, refused in words, checked when left and at saving.

#include "DesignTabFixture.h"
#include "PersonTyping.h"

#include <QSpinBox>
#include <QTabBar>
#include <QTest>

namespace {

// Opens the wizard of the trial as the design tab does and lets `act` work it while it is shown.
class DesignWizardInput : public DesignTab {
protected:
    int runShown(int trial, const std::function<void(TdlDesignGuide&)>& act)
    {
        openTrial(trial);
        m_tab->runWizard = [&](TdlDesignGuide& wiz) {
            wiz.show();
            wiz.start();
            QApplication::setActiveWindow(&wiz);
            act(wiz);
            const int result = wiz.isVisible() ? -1 : wiz.result();
            wiz.hide();
            return result;
        };
        m_tab->OpenDesignWizard();
        m_tab->runWizard = nullptr;
        return 0;
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    static void clickItem(QListWidget* list, const QString& text)
    {
        const auto found = list->findItems(text, Qt::MatchStartsWith);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }
    static void openPage(TdlDesignGuide& w, int page)
    {
        QTabBar* bar = w.pgc->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    }
    QString fsText(const char* field, int trial)
    {
        return server(QStringLiteral("select %1 from fsdesign where kardex_id = :id").arg(QLatin1String(field)),
                      {trial})
            .toString();
    }
};

TEST_F(DesignWizardInput, ATypeChosenWithTheArrowKeysIsAppliedAndStoredWithItsDesign)
{
    // Trial 421: randomized blocks, which may change to an alpha design.
    QString label, tab;
    bool alphaTab = false;
    runShown(421, [&](TdlDesignGuide& wiz) {
        openPage(wiz, 1);
        clickItem(wiz.LstFt, QStringLiteral("Blok"));
        QTest::keyClick(wiz.LstFt, Qt::Key_Down);
        ASSERT_EQ(wiz.LstFt->currentRow(), 1);
        label = wiz.findChild<QLabel*>(QStringLiteral("lblParcfordValue"))->text();
        alphaTab = wiz.pgc->isTabVisible(4);
        tab = wiz.pgc->tabText(4);
        EXPECT_TRUE(wiz.isAlpha());
        click(wiz.btnOpdater);
        m_prompt.asked.clear();
        m_prompt.answers.enqueue(PromptButton::Yes); // "Ønsker du at gemme ændringerne ?"
        click(wiz.btnLuk);
        ASSERT_EQ(m_prompt.asked.size(), 1);
        EXPECT_EQ(m_prompt.asked.first().text, QStringLiteral("Ønsker du at gemme ændringerne ?"));
    });
    EXPECT_EQ(label, QStringLiteral("Alpha design"));
    EXPECT_TRUE(alphaTab);
    EXPECT_EQ(tab, QStringLiteral("Alpha"));
    EXPECT_EQ(fsText("forsnr", 421), QStringLiteral("ALPHA"));
    // The stored plots are the alpha design's: they lie in mini-blocks.
    EXPECT_GT(server(QStringLiteral("select count(distinct delblok) from design where kardex_id = :id"), {421}).toInt(),
              1);
}

// "Led i faktor 1" is stepped, never typed: a number typed there changes nothing (no count below the
// factor's least is ever shown to be put back without a word), and the arrow keys step it by 1.
TEST_F(DesignWizardInput, TheLevelCountsAreSteppedNotTyped)
{
    using namespace fennaro::testing;
    int before = -1, afterTyping = -1, afterUp = -1, most = -1;
    QString shownBefore, shownAfterTyping;
    bool enabled = false;
    runShown(421, [&](TdlDesignGuide& wiz) {
        openPage(wiz, 2);
        QSpinBox* spin = wiz.spinF[0];
        enabled = spin->isEnabled();
        if (!enabled) return;
        before = spin->value();
        most = spin->maximum();
        shownBefore = spin->text();
        click(spin);
        ASSERT_TRUE(typeAsPerson(
            {press(Qt::Key_End), press(Qt::Key_Backspace), press(Qt::Key_Backspace), typed(QStringLiteral("5"))}));
        afterTyping = spin->value();
        shownAfterTyping = spin->text();
        ASSERT_TRUE(typeAsPerson({press(Qt::Key_Up)}));
        afterUp = spin->value();
    });
    ASSERT_TRUE(enabled) << "the levels of factor 1 are locked in this trial";
    EXPECT_EQ(shownAfterTyping, shownBefore);
    EXPECT_EQ(afterTyping, before);
    EXPECT_EQ(afterUp, std::min(before + 1, most)); // stepped by one, within the factor's bound
}

TEST_F(DesignWizardInput, PlotSizesTakeOnlyNumbersAndAreCheckedWhenLeftAndAtSaving)
{
    QString before;
    const QString sep = QLocale().decimalPoint();
    QString lengthShown;
    int openAfterSave = -1;
    runShown(421, [&](TdlDesignGuide& wiz) {
        before = fsText("parclgd", 421); // as the design tab set the trial up for the wizard
        openPage(wiz, 3);
        // Letters and a minus are refused in words; the digits after them are taken.
        QTest::mouseDClick(wiz.edtParcLgd, Qt::LeftButton, {}, wiz.edtParcLgd->rect().center());
        wiz.edtParcLgd->selectAll();
        m_prompt.asked.clear();
        QTest::keyClicks(wiz.edtParcLgd, QStringLiteral("-5a"));
        ASSERT_EQ(m_prompt.asked.size(), 2);
        EXPECT_TRUE(m_prompt.asked[0].text.contains(QStringLiteral("\"-\""))) << m_prompt.asked[0].text.toStdString();
        // The field is named as the window shows it.
        const QString caption = wiz.findChild<QLabel*>(QStringLiteral("lblParcLgd"))->text().remove(u':').trimmed();
        EXPECT_TRUE(m_prompt.asked[0].text.contains(u'"' + caption + u'"')) << m_prompt.asked[0].text.toStdString();
        EXPECT_TRUE(m_prompt.asked[1].text.contains(QStringLiteral("\"a\"")));
        EXPECT_EQ(wiz.edtParcLgd->text(), QStringLiteral("5"));
        // A lone decimal separator is no number: refused when the edit is left, and kept as typed.
        QTest::keyClick(wiz.edtParcLgd, Qt::Key_Backspace);
        QTest::keyClicks(wiz.edtParcLgd, sep);
        m_prompt.asked.clear();
        QTest::keyClick(wiz.edtParcLgd, Qt::Key_Tab);
        ASSERT_EQ(m_prompt.asked.size(), 1);
        EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("er ikke et tal")))
            << m_prompt.asked.first().text.toStdString();
        EXPECT_EQ(wiz.edtParcLgd->text(), sep);
        // Saving checks again and keeps the window open.
        m_prompt.asked.clear();
        m_prompt.answers.enqueue(PromptButton::Yes); // "Ønsker du at gemme ændringerne ?"
        click(wiz.btnLuk);
        ASSERT_EQ(m_prompt.asked.size(), 2);
        EXPECT_EQ(m_prompt.asked.first().text, QStringLiteral("Ønsker du at gemme ændringerne ?"));
        EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("er ikke et tal")));
        openAfterSave = wiz.isVisible();
        lengthShown = wiz.edtParcLgd->text();
        // Closed without saving in the end.
        m_prompt.answers.enqueue(PromptButton::No);
        click(wiz.btnLuk);
    });
    EXPECT_EQ(openAfterSave, 1);
    EXPECT_EQ(lengthShown, sep);
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(fsText("parclgd", 421), before) << "nothing stored";
}

// "Design omformninger" on a trial without plots: offered, its wizard says there is nothing to
// transform, and Escape leaves it with the trial as it was.
TEST_F(DesignWizardInput, TheTransformationsOfATrialWithoutPlotsOpenAndEscapeLeavesThem)
{
    openTrial(420); // alpha, no plots yet
    ASSERT_TRUE(m_tab->plan()->cells().empty());
    ASSERT_TRUE(m_tab->btnOmform->isEnabled());
    bool shown = false, told = false;
    int result = -1;
    TDesignTransformWizController::runHook() = [&](TDesignTransformWizForm& form) {
        form.show();
        shown = true;
        told = form.findChild<QLabel*>(QStringLiteral("lblIngen")) != nullptr;
        QTest::keyClick(&form, Qt::Key_Escape);
        result = form.isVisible() ? -1 : form.result();
        return result;
    };
    QTest::mouseClick(m_tab->btnOmform, Qt::LeftButton);
    TDesignTransformWizController::runHook() = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(told);
    EXPECT_EQ(result, int(QDialog::Rejected));
    EXPECT_EQ(plotCount(420), 0);
}

} // namespace

// Trial 420: an alpha design without plots, which may change to randomized blocks. The other type is
// chosen with a key and saved at closing without "Opdater skitse": the plots stored are that type's.
TEST_F(DesignWizardInput, ATypeChangeSavedWithoutUpdatingTheSketchStoresThatTypesPlots)
{
    runShown(420, [&](TdlDesignGuide& wiz) {
        openPage(wiz, 1);
        clickItem(wiz.LstFt, QStringLiteral("Alpha"));
        QTest::keyClick(wiz.LstFt, Qt::Key_Down);
        ASSERT_EQ(wiz.LstFt->currentItem()->text(), QStringLiteral("Blokforsøg"));
        m_prompt.asked.clear();
        m_prompt.answers.enqueue(PromptButton::Yes); // "Ønsker du at gemme ændringerne ?"
        click(wiz.btnLuk);
        ASSERT_EQ(m_prompt.asked.size(), 1);
        EXPECT_FALSE(wiz.isVisible());
    });
    EXPECT_EQ(fsText("forsnr", 420), QStringLiteral("BLOK"));
    // Randomized blocks have no mini-blocks.
    EXPECT_EQ(server(QStringLiteral("select count(distinct delblok) from design where kardex_id = :id"), {420}).toInt(),
              1);
}
