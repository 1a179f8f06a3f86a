// A harvest run (switch "translate") over the launcher, the about box and the
// browser window records every text a person can see in them, each under the
// window's name and the key the translation looks up, with its Danish design
// text, and every message the window shows.

#include "PrintBrowser.h"
#include "StartMain.h"
#include "TestDoubles.h"
#include "TestSupport.h"
#include "Translation.h"
#include "WebTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::testing;

namespace {

class HarvestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.pages[QStringLiteral("/signin")] = "<html><body><form name='hiddenform'>Log ind</form></body></html>";
        program.writeIni("[Settings]\nADFSLoginURL=" + server.url(QStringLiteral("/signin")).toUtf8() + "\n");
        TTranslator& t = TTranslator::instance();
        t.setLanguageStrings({}); // loaded, nothing translated yet
        t.setAddTranslateMode(true);
        t.openHarvest();
    }
    void TearDown() override
    {
        TTranslator& t = TTranslator::instance();
        t.closeHarvest();
        t.clearHarvest();
        t.setAddTranslateMode(false);
        t.closeLanguageStrings();
        frmStartMain = nullptr;
    }

    static QHash<QString, QString> harvested(const QString& module)
    {
        QHash<QString, QString> out;
        for (const THarvestRow& r : TTranslator::instance().harvestRows()) {
            EXPECT_EQ(r.application, QStringLiteral("fnr_client"));
            if (r.module == module) out.insert(r.name, r.text);
        }
        return out;
    }

    // Every named text of the window as a person sees it (values written after the
    // translation, listed in `values`, are data, not texts).
    static void expectEveryTextRecorded(QWidget* w, const QSet<QString>& values, const QStringList& messages)
    {
        const QString module = w->objectName();
        const QHash<QString, QString> rows = harvested(module);
        // Nothing is translated yet, so a control shows its key (or, where the rule keeps
        // it, its design text); either way the key must have been recorded with a text.
        auto expectRow = [&](const QString& key, const QString& shown) {
            EXPECT_TRUE(rows.contains(key)) << module.toStdString() << ": " << key.toStdString() << " not recorded";
            EXPECT_FALSE(rows.value(key).isEmpty()) << module.toStdString() << ": " << key.toStdString();
            EXPECT_NE(rows.value(key), key) << module.toStdString() << ": " << key.toStdString();
            EXPECT_TRUE(shown == key || shown == rows.value(key))
                << module.toStdString() << ": " << key.toStdString() << " shows " << shown.toStdString();
        };
        expectRow(QStringLiteral("caption"), w->windowTitle());
        int texts = 0;
        for (QAction* a : w->findChildren<QAction*>()) {
            if (a->objectName().isEmpty() || a->isSeparator() || a->menu() || a->text().isEmpty()) continue;
            // Only an action in a menu, bar or button shows its caption (a shortcut-only one never does).
            bool shown = false;
            for (QObject* o : a->associatedObjects())
                shown = shown || qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o) || qobject_cast<QToolBar*>(o) ||
                        qobject_cast<QAbstractButton*>(o);
            if (!shown) continue;
            expectRow(a->objectName() + QStringLiteral(".caption"), a->text());
            ++texts;
        }
        for (QLabel* l : w->findChildren<QLabel*>()) {
            if (l->objectName().isEmpty() || values.contains(l->objectName()) || l->text().isEmpty()) continue;
            if (l->objectName().contains(QLatin1String("label"), Qt::CaseInsensitive)) continue; // never harvested
            expectRow(l->objectName() + QStringLiteral(".caption"), l->text());
            ++texts;
        }
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (b->objectName().isEmpty() || b->text().isEmpty()) continue;
            expectRow(b->objectName() + QStringLiteral(".caption"), b->text());
            ++texts;
        }
        for (QMenu* m : w->findChildren<QMenu*>()) {
            // A pop-up menu that no bar or menu holds never shows its title.
            if (m->objectName().isEmpty() || m->title().isEmpty() || m->menuAction()->associatedObjects().isEmpty())
                continue;
            expectRow(m->objectName() + QStringLiteral(".caption"), m->title());
            ++texts;
        }
        EXPECT_GT(texts, 0) << module.toStdString();
        for (const QString& key : messages) {
            EXPECT_TRUE(rows.contains(key)) << module.toStdString() << ": message " << key.toStdString();
            EXPECT_FALSE(rows.value(key).isEmpty());
            EXPECT_NE(rows.value(key), key);
        }
    }

    TempProgram program;
    PageServer server;
    ScriptedPrompt prompt;
    ScopedServices services{&prompt};
};

} // namespace

TEST_F(HarvestTest, TheLauncherRecordsEveryTextAndItsMessages)
{
    TfrmStartMain launcher(nullptr);
    expectEveryTextRecorded(&launcher, {QStringLiteral("pnUser"), QStringLiteral("pnTvk")},
                            {QStringLiteral("string.messageStartPcvl"), QStringLiteral("string.messageStartPcqv"),
                             QStringLiteral("string.messageNormEdit")});
    const auto rows = harvested(QStringLiteral("frmStartMain"));
    EXPECT_EQ(rows.value(QStringLiteral("acStartPcQv.caption")), QStringLiteral("Forsøgsplanlægning"));
    EXPECT_EQ(rows.value(QStringLiteral("lblModul.caption")), QStringLiteral("Vælg modul..."));
    EXPECT_EQ(rows.value(QStringLiteral("string.messageStartPcvl")), QStringLiteral("Åbner PC-Tovelund..."));
}

TEST_F(HarvestTest, TheAboutBoxRecordsEveryTextAndItsMessage)
{
    TfrmAbout about(nullptr);
    expectEveryTextRecorded(&about,
                            {QStringLiteral("lblVersion"), QStringLiteral("lblCompagny"),
                             QStringLiteral("lblLoginName"), QStringLiteral("lblLoginRole"),
                             QStringLiteral("lblWindows"), QStringLiteral("ProgramIcon")},
                            {QStringLiteral("string.version")});
    EXPECT_EQ(harvested(QStringLiteral("frmAbout")).value(QStringLiteral("lbUser.caption")), QStringLiteral("Bruger"));
}

TEST_F(HarvestTest, TheBrowserWindowRecordsEveryTextAndItsMessagesWhenFirstShownForReports)
{
    TfrmPrintBrowser browser;
    ASSERT_TRUE(waitUntil([&] { return !browser.isSplashShown(); }));
    browser.show(); // the first show outside sign-in harvests and translates
    expectEveryTextRecorded(&browser, {},
                            {QStringLiteral("string.unreachableTitle"), QStringLiteral("string.unreachableText"),
                             QStringLiteral("string.printingFailed"), QStringLiteral("string.printingSystemError"),
                             QStringLiteral("string.browseToUrl"), QStringLiteral("string.enterNewUrl")});
    const auto rows = harvested(QStringLiteral("frmPrintBrowser"));
    EXPECT_EQ(rows.value(QStringLiteral("spPrint.caption")), QStringLiteral("Udskriv"));
    EXPECT_EQ(rows.value(QStringLiteral("caption")), QStringLiteral("PC-Tovelund udskriftsbrowser"));
    browser.hide();
}
