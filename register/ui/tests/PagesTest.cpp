// The register's own pages offscreen against a real stand-in server: the
// basic-data page's hooks (crop change, copy and paste, approval, the map's
// coordinates), the window's messages in each language, hosts, the design tabs,
// the classification rules and the recalculation poll of the statistics page.

#include "AppServerProcess.h"
#include "BrowserWindow.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DataGrid.h"
#include "DesignTab.h"
#include "DomainClasses.h"
#include "FieldGrid.h"
#include "FrameGrundbeh.h"
#include "Global.h"
#include "GrundoplFrame.h"
#include "LookupCombo.h"
#include "LookupHandler.h"
#include "MainWindow.h"
#include "MapPointer.h"
#include "NotatDialog.h"
#include "NotatLogic.h"
#include "NotaterFrame.h"
#include "Paths.h"
#include "Patience.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterPagesFixture.h"
#include "RegisterSteps.h"
#include "RegisterWindowFixture.h"
#include "ReportsFacade.h"
#include "SecondSession.h"
#include "SettingsStore.h"
#include "SocketConnection.h"
#include "Startup.h"
#include "StatistikFrame.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "UnitDialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;
using fennaro::testing::RegisterPages;

TEST(KlassifikationRules, TheGreatestTickedFinalCodeAsText)
{
    using Row = TKardexKlassifikationData::Row;
    const QList<Row> rows{{QVariant(), QStringLiteral("a"), 1, QStringLiteral("160001")},
                          {QVariant(), QStringLiteral("b"), 2, QStringLiteral("160003")},
                          {QVariant(), QStringLiteral("c"), 3, QStringLiteral("169001")},
                          {QVariant(), QStringLiteral("d"), 4, QStringLiteral("16002")}};
    const struct {
        QList<int> ticked;
        const char* result; // "" for null
    } cases[] = {{{}, ""}, {{1}, "160001"}, {{1, 2}, "160003"}, {{2, 3}, "169001"}, {{1, 4}, "16002"}};
    for (const auto& c : cases) {
        const QVariant r =
            TKardexKlassifikationLogic::greatestSlutKlas(rows, [&c](int t) { return c.ticked.contains(t); });
        if (!*c.result)
            EXPECT_TRUE(r.isNull());
        else
            EXPECT_EQ(r.toString(), QString::fromUtf8(c.result));
    }
}

TEST_F(RegisterPages, BasicDataPageCropChangeCopyPasteApprovalAndMap)
{
    open();
    page(pgGrundopl);
    TframeGrundopl* g = grundopl();
    EXPECT_EQ(g->edWebLink->text(), QStringLiteral("http://127.0.0.1/fennaro/offentlig?kardex=2"));
    m_w->action(QStringLiteral("acPrint"))->trigger();
    EXPECT_EQ(reports().value(0), QStringLiteral("GrundOplysninger 2"));
    ClientDataSet* gd = m_w->dtm()->cdGrundopl();
    EXPECT_TRUE(m_w->action(QStringLiteral("acCopy"))->isEnabled());
    EXPECT_EQ(m_w->action(QStringLiteral("acCopy"))->text(),
              QStringLiteral("Kopier grundoplysninger (ekls. afgrøde og sort)"));
    EXPECT_FALSE(m_w->action(QStringLiteral("acPaste"))->isEnabled());
    EXPECT_FALSE(m_w->action(QStringLiteral("acAdd"))->isEnabled());
    // The map handler exists and the coordinates of the stored position are shown.
    EXPECT_TRUE(TMapPointerHandler::HasInstance());
    EXPECT_TRUE(g->CoordLabel->text().contains(QStringLiteral("55,")) ||
                g->CoordLabel->text().contains(QStringLiteral("55.")))
        << g->CoordLabel->text().toStdString();
    // Subsidy needs role 4 or 5; Swedish fields are hidden for a Danish login.
    EXPECT_FALSE(g->edTilskud->isEnabled());
    EXPECT_FALSE(g->edAndenNoegle->isVisibleTo(g));

    // Crop change: No restores the crop and keeps the variety; Yes keeps the crop and empties the variety.
    const QString crop = gd->fieldByName(QStringLiteral("AFGRNR")).asString();
    gd->edit();
    gd->fieldByName(QStringLiteral("SORTNR")).setValue(QStringLiteral("020001"));
    gd->post();
    const QString sort = gd->fieldByName(QStringLiteral("SORTNR")).asString();
    // The person, at work in the window (offscreen no window manager makes it the active one),
    // enters the crop with a click (its list opens) and leaves the list with Esc.
    QApplication::setActiveWindow(m_w);
    QTest::mouseClick(g->luAfgroede, Qt::LeftButton);
    ASSERT_TRUE(g->luAfgroede->view()->isVisible()) << "the crop's list did not open";
    QTest::keyClick(g->luAfgroede->view(), Qt::Key_Escape);
    ASSERT_FALSE(g->luAfgroede->view()->isVisible());
    ASSERT_TRUE(g->luAfgroede->hasFocus());
    const int other = g->luAfgroede->findText(QStringLiteral("Vårbyg"));
    ASSERT_GE(other, 0);
    m_prompt.answers.enqueue(PromptButton::No);
    g->luAfgroede->setCurrentIndex(other);
    emit g->luAfgroede->activated(other);
    EXPECT_EQ(gd->fieldByName(QStringLiteral("AFGRNR")).asString(), crop);
    EXPECT_EQ(gd->fieldByName(QStringLiteral("SORTNR")).asString(), sort);
    m_prompt.answers.enqueue(PromptButton::Yes);
    g->luAfgroede->setCurrentIndex(other);
    emit g->luAfgroede->activated(other);
    EXPECT_NE(gd->fieldByName(QStringLiteral("AFGRNR")).asString(), crop);
    EXPECT_TRUE(gd->fieldByName(QStringLiteral("SORTNR")).isNull());
    gd->cancel();
    EXPECT_TRUE(asked(QStringLiteral("Du prøver at ændre på afgrøden. En ændring af afgrøden kan have et par "
                                     "alvorlige følger:\n- principper for forsøgets beregning ændres.")));

    // Copy on trial 2, paste on trial 3: position and subsidy follow, crop stays.
    m_w->action(QStringLiteral("acCopy"))->trigger();
    EXPECT_TRUE(m_w->action(QStringLiteral("acPaste"))->isEnabled());
    page(pgList);
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 3));
    page(pgGrundopl);
    const QString crop3 = gd->fieldByName(QStringLiteral("AFGRNR")).asString();
    m_prompt.answers.enqueue(PromptButton::Yes);
    m_w->action(QStringLiteral("acPaste"))->trigger();
    EXPECT_EQ(gd->fieldByName(QStringLiteral("forstsk")).value().toDouble(), 4500.0);
    EXPECT_EQ(gd->fieldByName(QStringLiteral("EASTING")).value().toDouble(), 690100.0);
    EXPECT_EQ(gd->fieldByName(QStringLiteral("AFGRNR")).asString(), crop3);
    EXPECT_TRUE(asked(QStringLiteral("Indsættelse overskriver nuværende data - ekskl. afgrøde og sort. Fortsæt?")));

    // Approval (here: withdrawing the demo trial's approval) goes to the server with the list.
    m_prompt.answers.enqueue(PromptButton::Yes);
    ASSERT_TRUE(m_w->action(QStringLiteral("acAcceptGrundopl"))->isEnabled());
    ASSERT_TRUE(m_w->action(QStringLiteral("acAcceptGrundopl"))->isVisible());
    m_w->action(QStringLiteral("acAcceptGrundopl"))->trigger();

    EXPECT_EQ(server(QStringLiteral("select grundoplOK from kardex where id = :id"), {3}).toString(),
              QStringLiteral("Nej"));
    EXPECT_TRUE(asked(QStringLiteral("Vil du ophæve godkendelsen af grundoplysningerne ?")));
    EXPECT_EQ(m_w->action(QStringLiteral("acAcceptGrundopl"))->text(), QStringLiteral("Godkend grundoplysninger"));
}

// A No to a crop change restores the stored crop also when the list was opened without the combo taking
// the focus first (a click on its arrow).
TEST_F(RegisterPages, ANoToACropChangeKeepsTheStoredCropHoweverTheListWasOpened)
{
    open();
    page(pgGrundopl);
    TframeGrundopl* g = grundopl();
    ClientDataSet* gd = m_w->dtm()->cdGrundopl();
    const QString crop = gd->fieldByName(QStringLiteral("AFGRNR")).asString();
    ASSERT_FALSE(crop.isEmpty());
    const QString shown = g->luAfgroede->currentText();
    const int other = g->luAfgroede->findText(QStringLiteral("Vårbyg"));
    ASSERT_GE(other, 0);
    m_prompt.answers.enqueue(PromptButton::No);
    g->luAfgroede->setCurrentIndex(other);
    emit g->luAfgroede->activated(other);
    EXPECT_EQ(gd->fieldByName(QStringLiteral("AFGRNR")).asString(), crop);
    EXPECT_EQ(g->luAfgroede->currentText(), shown);
}

// Every message of the register window has its text in each of the four languages, so no run shows a raw
// key; the basic-data page's questions read as designed in Danish.
TEST_F(RegisterPages, EveryMessageOfTheWindowHasItsTextInEachLanguage)
{
    for (const char* language : {"da", "en", "no", "sv"})
        for (const auto& [key, danish] : TfrmMain::messageTexts()) {
            const QString text = server(QStringLiteral("select text from language_strings where languageid = ? and "
                                                       "application_module = 'frmMain' and text_name = ?"),
                                        {QLatin1String(language), key})
                                     .toString();
            EXPECT_FALSE(text.isEmpty()) << language << " " << key.toStdString();
            const bool basicData = key == u"string.skiftAfgroede" || key == u"string.copyGrundopl" ||
                                   key == u"string.msgOverskrivGrundopl";
            if (basicData && qstrcmp(language, "da") == 0) {
                EXPECT_EQ(text, danish) << key.toStdString();
            }
        }
}

// In harvest mode the window records each of its message keys with its Danish design text.
TEST_F(RegisterPages, HarvestModeRecordsEveryMessageKeyOfTheWindow)
{
    m_dm = std::make_unique<TdtmCommon>(QStringList{QStringLiteral("translate")});
    m_dm->setRestarter(&m_restarter);
    m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    ASSERT_TRUE(m_dm->addTranslateMode());
    TTranslator& t = TTranslator::instance();
    t.setAddTranslateMode(true);
    t.setLanguageStrings({}); // nothing translated yet: every key is new
    t.openHarvest();
    m_w = new TfrmMain;
    QHash<QString, QString> recorded;
    for (const THarvestRow& r : t.harvestRows())
        if (r.module == u"frmMain") recorded.insert(r.name, r.text);
    for (const auto& [key, danish] : TfrmMain::messageTexts())
        EXPECT_EQ(recorded.value(key), danish) << key.toStdString();
    t.closeHarvest();
    t.clearHarvest();
    t.setAddTranslateMode(false);
    t.closeLanguageStrings();
}

TEST_F(RegisterPages, EmptyingBothCoordinatesClearsThePlaceFoundFromThem)
{
    const struct {
        bool emptyEasting, emptyNorthing, cleared;
    } cases[] = {{true, true, true}, {true, false, false}, {false, false, false}};
    for (const auto& c : cases) {
        serverExec(QStringLiteral("UPDATE kardex SET UTMZONE = '32', EASTING = 686500, NORTHING = 6163200, "
                                  "kommunenr = 101, kommunenavn = 'København', geox = 12, geoy = 55, "
                                  "GeovalideringId = 3 WHERE id = 2"));
        open();
        page(pgGrundopl);
        TframeGrundopl* g = grundopl();
        // The zones offered are the server's.
        QStringList zones;
        for (int i = 0; i < g->cbZone->count(); ++i)
            zones << g->cbZone->itemText(i);
        EXPECT_EQ(zones.join(u','), QStringLiteral("32,33,34,35"));
        for (auto [empty, edit] : {std::pair{c.emptyEasting, g->edEasting}, std::pair{c.emptyNorthing, g->edNorthing}})
            if (empty) {
                edit->clear();
                emit edit->editingFinished();
            }
        page(pgList);
        auto read = [this](const char* f) {
            return server(QStringLiteral("select %1 from kardex where id = 2").arg(QLatin1String(f)));
        };
        for (const char* f : {"UTMZONE", "kommunenr", "kommunenavn", "geox", "geoy"})
            EXPECT_EQ(read(f).isNull(), c.cleared) << f << " case " << c.emptyEasting << c.emptyNorthing;
        EXPECT_EQ(read("GeovalideringId").toInt(), c.cleared ? 0 : 3);
        delete m_w;
        m_w = nullptr;
        TLookupHandler::FreeInstance();
        m_dm.reset();
    }
}

// A position typed for a trial without one shows on the map as the last of zone, easting and northing is
// left, without leaving the page first.
// A person who may only read the trial clicks its map (roles 1 and 3, role 6 outside its own unit):
// nothing is asked, nothing is stored, and the marker goes back to the trial's position.
TEST_F(RegisterPages, AReadOnlyPersonsClickOnTheMapAsksNothingAndMovesNothing)
{
    const auto until = [](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < fennaro::testing::patientMs(20000))
            fennaro::testing::restForEvents();
        return done();
    };
    for (const char* user : {"anna", "dan", "gitte"}) {
        SCOPED_TRACE(user);
        open(QLatin1String(user));
        ASSERT_TRUE(m_w->dtm()->readOnlyState());
        page(pgGrundopl);
        auto* view = qobject_cast<QWebEngineView*>(grundopl()->WebBrowser);
        ASSERT_TRUE(view);
        const auto js = [&until, view](const QString& script) {
            QVariant result;
            bool answered = false;
            view->page()->runJavaScript(script, [&](const QVariant& v) {
                result = v;
                answered = true;
            });
            until([&] { return answered; });
            return result;
        };
        const QString lat = QStringLiteral("document.getElementById('LatValue').value");
        ASSERT_TRUE(until([&] { return js(QStringLiteral("document.getElementById('LngValue') !== null")).toBool(); }))
            << "the map page did not come up";
        ASSERT_TRUE(TMapPointerHandler::HasInstance());
        const double stored = TMapPointerHandler::ExistingInstance().controller().MarkerLatitude();
        ASSERT_NE(stored, 0.0) << "trial 2 has a position";
        ClientDataSet* gd = m_w->dtm()->cdGrundopl();
        const QVariantList before{gd->fieldByName(QStringLiteral("UTMZONE")).value(),
                                  gd->fieldByName(QStringLiteral("EASTING")).value(),
                                  gd->fieldByName(QStringLiteral("NORTHING")).value()};
        m_prompt.asked.clear();
        m_prompt.answers.enqueue(PromptButton::Yes); // were it asked, the person would move the trial
        // What the page's own click handler does with a click: the point into its two hidden fields.
        js(QStringLiteral("document.getElementById('LatValue').value = '55.61'; "
                          "document.getElementById('LngValue').value = '11.83'; true"));
        ASSERT_TRUE(until([&] { return js(lat).toString() != QLatin1String("55.61"); })) << "the click was never read";
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
        EXPECT_NEAR(js(lat).toDouble(), stored, 1e-9); // the marker back on the trial's position
        EXPECT_EQ(gd->state(), dataset::DataSetState::Browse);
        EXPECT_EQ(gd->changeCount(), 0);
        const QVariantList after{gd->fieldByName(QStringLiteral("UTMZONE")).value(),
                                 gd->fieldByName(QStringLiteral("EASTING")).value(),
                                 gd->fieldByName(QStringLiteral("NORTHING")).value()};
        EXPECT_EQ(after, before);
        m_prompt.answers.clear();
        delete m_w;
        m_w = nullptr;
        TLookupHandler::FreeInstance();
        m_dm.reset();
    }
}

TEST_F(RegisterPages, ATypedPositionShowsOnTheMapAtOnce)
{
    serverExec(QStringLiteral("UPDATE kardex SET UTMZONE = NULL, EASTING = NULL, NORTHING = NULL WHERE id = 2"));
    open();
    QApplication::setActiveWindow(m_w);
    page(pgGrundopl);
    TframeGrundopl* g = grundopl();
    ASSERT_TRUE(TMapPointerHandler::HasInstance());
    EXPECT_TRUE(g->CoordLabel->text().isEmpty()) << g->CoordLabel->text().toStdString();
    auto type = [](QWidget* w, const QString& text) {
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QTest::keyClicks(w, text);
    };
    type(g->cbZone, QStringLiteral("32"));
    type(g->edEasting, QStringLiteral("536836"));
    type(g->edNorthing, QStringLiteral("6236072"));
    EXPECT_TRUE(g->CoordLabel->text().isEmpty()) << "shown before the northing was left";
    g->edEasting->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(g->CoordLabel->text().startsWith(QStringLiteral("56,268")) ||
                g->CoordLabel->text().startsWith(QStringLiteral("56.268")))
        << g->CoordLabel->text().toStdString();
}

// The model warning comes and goes without moving the classification list under the person's hand.
TEST_F(RegisterPages, TheModelWarningMovesNothingWhenItComesAndGoes)
{
    open();
    page(pgStatistik);
    TfrmStatistiskeBeregninger* s = stat();
    auto* model = s->findChild<QComboBox*>(QStringLiteral("luBeregningsModel"));
    ASSERT_NE(model, nullptr);
    ASSERT_GE(model->count(), 2);
    auto listTop = [&] {
        QCoreApplication::processEvents();
        return s->clbDelKlassifikationer->mapTo(s, QPoint(0, 0)).y();
    };
    QSet<bool> seen;
    QSet<int> tops;
    for (int i = 0; i < model->count() + 1; ++i) {
        seen << s->lblModelAdvarsel->isVisible();
        tops << listTop();
        model->setFocus();
        QTest::keyClick(model, i < model->count() ? Qt::Key_Down : Qt::Key_Home);
    }
    EXPECT_EQ(seen.size(), 2) << "the walk through the models never showed and hid the warning";
    EXPECT_EQ(tops.size(), 1);
}

TEST_F(RegisterPages, TheFinalClassificationIsAppliedWhenThePageIsLeft)
{
    open();
    page(pgStatistik);
    TfrmStatistiskeBeregninger* s = stat();
    ASSERT_EQ(s->clbDelKlassifikationer->count(), 4);
    EXPECT_EQ(s->clbDelKlassifikationer->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(s->lblSlutKlas->text(), QStringLiteral("Landsforsøg"));
    // Ticking the discarded trial warns and gives "Udgået"; unticking all shows the design text.
    s->clbDelKlassifikationer->item(3)->setCheckState(Qt::Checked);
    EXPECT_EQ(s->lblSlutKlas->text(), QStringLiteral("Udgået"));
    EXPECT_TRUE(asked(QStringLiteral("Udgået")));
    for (int i = 0; i < 4; ++i)
        s->clbDelKlassifikationer->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(s->lblSlutKlas->text().toStdString(), std::string("-mangler-"));
    s->clbDelKlassifikationer->item(1)->setCheckState(Qt::Checked);
    s->clbDelKlassifikationer->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(s->lblSlutKlas->text(), QStringLiteral("Forsøg med forbehold"));
    // Leaving the page saves the ticks and the final classification at once, not with a later list save.
    page(pgList);
    EXPECT_EQ(server(QStringLiteral("select klasnr from kardex where id = 2")).toString(), QStringLiteral("160003"));
    EXPECT_EQ(server(QStringLiteral("select group_concat(type_id) from (select type_id from kardex_delklas where "
                                    "kardex_id = 2 order by type_id)"))
                  .toString(),
              QStringLiteral("2,3"));
    EXPECT_EQ(m_w->dtm()->cdKardex()->changeCount(), 0);
}

TEST_F(RegisterPages, TheRecalculationIsFollowedAcrossLeavingThePageAndStopsAfterTheLimit)
{
    open();
    page(pgStatistik);
    TfrmStatistiskeBeregninger* s = stat();
    EXPECT_FALSE(s->lblSidstBeregnet->text().isEmpty()); // the demo trial was calculated
    // The local short date and long time, without a time zone.
    EXPECT_TRUE(s->lblSidstBeregnet->text().startsWith(QLocale().toString(QDate(2025, 8, 20), QLocale::ShortFormat)))
        << s->lblSidstBeregnet->text().toStdString();
    for (const QString& zone : {QStringLiteral("UTC"), QDateTime::currentDateTime().timeZoneAbbreviation()})
        EXPECT_FALSE(s->lblSidstBeregnet->text().contains(zone)) << s->lblSidstBeregnet->text().toStdString();
    m_w->action(QStringLiteral("acManuelIgangsaetBeregning"))->trigger();
    TGenberegnLogic& g = s->logic().GenberegnLogic();
    ASSERT_TRUE(g.polling());
    EXPECT_EQ(g.pollTimer()->interval(), 500);
    EXPECT_TRUE(s->lblSidstBeregnet->text().startsWith(QStringLiteral("Venter")));
    // Leaving stops the timer; coming back before the server is done resumes the wait.
    page(pgList);
    EXPECT_FALSE(g.polling());
    page(pgStatistik);
    EXPECT_TRUE(g.polling());
    EXPECT_TRUE(s->lblSidstBeregnet->text().startsWith(QStringLiteral("Venter")));
    // The server finishes a few seconds later; the page's own 500 ms poll sees it.
    QElapsedTimer t;
    t.start();
    while (g.polling() && t.elapsed() < fennaro::testing::patientMs(15000))
        fennaro::testing::restForEvents();
    EXPECT_FALSE(g.polling());
    EXPECT_FALSE(s->lblSidstBeregnet->text().startsWith(QStringLiteral("Venter")));
    EXPECT_FALSE(g.startedList().Exists(2));

    // A server that never answers: after the limit the poll stops with a message.
    m_w->action(QStringLiteral("acManuelIgangsaetBeregning"))->trigger();
    ASSERT_TRUE(g.polling());
    g.tick();
    EXPECT_TRUE(g.polling());
    m_clock.advance(TGenberegnLogic::kMaxWaitMs + 1);
    g.tick();
    EXPECT_FALSE(g.polling());
    EXPECT_TRUE(asked(QStringLiteral("15 minutter")));
}

TEST_F(RegisterPages, HostsGroupsContactsAndEarliness)
{
    open();
    // Contact persons of the session's country, one row each.
    setDialogRunner([](QDialog* d) {
        auto* k = static_cast<TFKontakt*>(d);
        k->fill();
        EXPECT_EQ(k->personCount(), 3);
        k->mailTo(0);
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acKontakt"))->trigger();
    ASSERT_FALSE(m_shell.opened.isEmpty());
    EXPECT_EQ(m_shell.opened.last().toString(), QStringLiteral("mailto:jeo@fennaro.example"));

    // Earliness: one row per crop of the unit's trials; OK saves, cancel drops.
    setDialogRunner([](QDialog* d) {
        ClientDataSet* b = frmMain->dtm()->cdBasetidlighed();
        EXPECT_GE(b->recordCount(), 2);
        b->first();
        b->edit();
        b->fieldByName(QStringLiteral("tidlighed")).setValue(5);
        b->post();
        static_cast<TdlSetBasetidlighed*>(d)->accept();
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acBasetidlighed"))->trigger();
    EXPECT_EQ(server(QStringLiteral("select count(*) from basetidlighed where tvk_nr = 11 and hostaar = '2025' and "
                                    "tidlighed = 5"))
                  .toInt(),
              1);
    EXPECT_EQ(TdlSetBasetidlighed::tidlighedText(1), QStringLiteral("Meget tidlig"));

    // Deleting a host in use asks twice; No to the second keeps it.
    setDialogRunner([this](QDialog* d) {
        auto* h = static_cast<TfrmForsVrt*>(d);
        ClientDataSet* v = frmMain->dtm()->cdForsvrt();
        EXPECT_TRUE(v->locate(QStringLiteral("id"), 1));
        m_prompt.answers.enqueue(PromptButton::Yes);
        m_prompt.answers.enqueue(PromptButton::No);
        h->Slet();
        h->Search(QStringLiteral("zzz"));
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acForsVrt"))->trigger();
    EXPECT_EQ(server(QStringLiteral("select count(*) from forsvrt where id = 1")).toInt(), 1);
    EXPECT_TRUE(asked(QStringLiteral("er i brug")));
}

// The hosts' grid: its columns in the window's order, "aktiv" a check box, the town chosen among the post
// codes; each change is on the server at once.
TEST_F(RegisterPages, TheHostsGridTicksActiveAndPicksTheTownByItsPostCode)
{
    open();
    setDialogRunner([this](QDialog* d) -> int {
        auto* h = static_cast<TfrmForsVrt*>(d);
        TFieldGridModel* m = h->grid->fieldModel();
        QStringList order;
        for (const TFieldColumn& c : m->columns())
            order << c.field;
        EXPECT_EQ(order,
                  QStringList({"aktiv", "NAVN", "ADR1", "ADR2", "POSTNR", "Postby", "TLFNR", "mobiltlf", "email"}));
        ClientDataSet* v = frmMain->dtm()->cdForsvrt();
        EXPECT_TRUE(v->locate(QStringLiteral("id"), 2));
        const int row = v->recNo() - 1;
        const QModelIndex aktiv = m->index(row, m->columnOf(QStringLiteral("aktiv")));
        EXPECT_EQ(aktiv.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        EXPECT_TRUE(aktiv.flags() & Qt::ItemIsUserCheckable);
        EXPECT_TRUE(aktiv.data(Qt::DisplayRole).toString().isEmpty()); // a box, not the word
        EXPECT_TRUE(m->setData(aktiv, int(Qt::Unchecked), Qt::CheckStateRole));
        EXPECT_EQ(server(QStringLiteral("select aktiv from forsvrt where id = 2")).toString(), QStringLiteral("Nej"));

        // The town column offers the towns; choosing Odense C writes its post code.
        EXPECT_TRUE(v->locate(QStringLiteral("id"), 2));
        const QModelIndex town = h->grid->model()->index(v->recNo() - 1, m->columnOf(QStringLiteral("Postby")));
        EXPECT_EQ(town.data().toString(), QStringLiteral("Ringsted"));
        QStyleOptionViewItem opt;
        std::unique_ptr<QWidget> editor(h->grid->itemDelegate()->createEditor(h->grid->viewport(), opt, town));
        auto* cb = qobject_cast<QComboBox*>(editor.get());
        EXPECT_NE(cb, nullptr);
        if (!cb) return int(QDialog::Accepted);
        h->grid->itemDelegate()->setEditorData(cb, town);
        EXPECT_EQ(cb->currentText(), QStringLiteral("Ringsted"));
        const int odense = cb->findText(QStringLiteral("Odense C"));
        EXPECT_GE(odense, 0);
        cb->setCurrentIndex(odense);
        h->grid->itemDelegate()->setModelData(cb, h->grid->model(), town);
        EXPECT_EQ(server(QStringLiteral("select POSTNR from forsvrt where id = 2")).toString(), QStringLiteral("5000"));
        EXPECT_TRUE(v->locate(QStringLiteral("id"), 2));
        EXPECT_EQ(v->fieldByName(QStringLiteral("Postby")).asString(), QStringLiteral("Odense C"));
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acForsVrt"))->trigger();
}

// The hosts' column titles: a click on a looked-up column ("By") only beeps and the sort mark stays where
// the list is sorted; "Kopier til klippebord" copies a title line and the stored values, a TAB after every
// cell, as every grid of the register copies.
TEST_F(RegisterPages, TheHostsTitlesAndCopyFollowTheList)
{
    open();
    setDialogRunner([this](QDialog* d) -> int {
        auto* h = static_cast<TfrmForsVrt*>(d);
        h->show();
        TFieldGridModel* m = h->grid->fieldModel();
        QHeaderView* header = h->grid->horizontalHeader();
        const auto clickTitle = [header](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                     header->height() / 2));
        };
        const int navn = m->columnOf(QStringLiteral("NAVN"));
        const int town = m->columnOf(QStringLiteral("Postby"));
        const int adr = m->columnOf(QStringLiteral("ADR1"));
        EXPECT_EQ(header->sortIndicatorSection(), navn);
        const int beeps = m_shell.beeps;
        clickTitle(town);
        EXPECT_EQ(m_shell.beeps, beeps + 1);
        EXPECT_EQ(header->sortIndicatorSection(), navn) << "the list is still sorted by name";
        clickTitle(adr);
        EXPECT_EQ(header->sortIndicatorSection(), adr);
        clickTitle(town);
        EXPECT_EQ(m_shell.beeps, beeps + 2);
        EXPECT_EQ(header->sortIndicatorSection(), adr);

        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(h->findChild<QPushButton*>(QStringLiteral("btnKopier")), Qt::LeftButton);
        const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        ClientDataSet* v = frmMain->dtm()->cdForsvrt();
        EXPECT_EQ(lines.size(), v->viewRowCount() + 1);
        const QStringList titles = lines.value(0).split(u'\t');
        EXPECT_EQ(titles.size(), m->columnCount() + 1) << lines.value(0).toStdString();
        EXPECT_EQ(titles.value(header->visualIndex(navn)), QStringLiteral("Navn"));
        EXPECT_EQ(titles.value(header->visualIndex(town)), QStringLiteral("By"));
        EXPECT_TRUE(titles.last().isEmpty());
        EXPECT_TRUE(v->locate(QStringLiteral("id"), 2));
        const QStringList row = lines.value(v->recNo()).split(u'\t');
        EXPECT_EQ(row.size(), m->columnCount() + 1);
        EXPECT_EQ(row.value(header->visualIndex(m->columnOf(QStringLiteral("aktiv")))), QStringLiteral("Ja"));
        EXPECT_EQ(row.value(header->visualIndex(town)), QStringLiteral("Ringsted"));
        EXPECT_TRUE(row.last().isEmpty());
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acForsVrt"))->trigger();
    setDialogRunner({});
}

// "Tilføj" in the hosts' window adds a row that the name typed next goes into; the host that was
// selected keeps its name. A unit with no host gets its first one the same way.
TEST_F(RegisterPages, AddingAHostMakesANewRowAndLeavesTheSelectedHostAlone)
{
    open();
    const QString hansBefore = server(QStringLiteral("select NAVN from forsvrt where id = 1")).toString();
    auto addAndType = [this](const QString& name) { fennaro::testing::addHost(m_w, name); };
    addAndType(QStringLiteral("Ny vaert"));
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    EXPECT_EQ(server(QStringLiteral("select NAVN from forsvrt where id = 1")).toString(), hansBefore);
    EXPECT_EQ(server(QStringLiteral("select count(*) from forsvrt where NAVN = 'Ny vaert' and tvk_nr = 11")).toInt(),
              1);

    // A unit without hosts.
    serverExec(QStringLiteral("update kardex set forsvrt_id = null where tvk_nr = 11"));
    serverExec(QStringLiteral("delete from forsvrt where tvk_nr = 11"));
    frmMain->dtm()->cdForsvrt()->close();
    addAndType(QStringLiteral("Foerste vaert"));
    EXPECT_EQ(
        server(QStringLiteral("select count(*) from forsvrt where NAVN = 'Foerste vaert' and tvk_nr = 11")).toInt(), 1);
}

// A reader (anna) exports the design: the button is enabled as its command is, the file dialog
// opens and the file is written. The buttons of the commands a reader may not use are disabled
// as their commands are.
TEST_F(RegisterPages, AReaderExportsTheDesignAndSeesTheOtherCommandsDisabled)
{
    open(QStringLiteral("anna"));
    ASSERT_TRUE(m_w->dtm()->readOnlyState());
    page(pgDesign);
    struct Bound {
        const char* button;
        const char* action;
        bool enabled;
    };
    for (const Bound& b : {Bound{"btnEksporter", "EksporterDesignTilCSVExcelAction", true},
                           Bound{"btnImporter", "ImporterDesignFraCSVExcelAction", false},
                           Bound{"UndoGodkendtDesignButton", "acUndoAcceptDesignAction", false}}) {
        SCOPED_TRACE(b.button);
        auto* button = m_w->findChild<QPushButton*>(QLatin1String(b.button));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->isEnabled(), b.enabled);
        EXPECT_EQ(m_w->action(QLatin1String(b.action))->isEnabled(), b.enabled);
    }
    const QString path = m_dir.filePath(QStringLiteral("annas-design.csv"));
    m_files.names.enqueue(path);
    m_prompt.asked.clear();
    auto* exportButton = m_w->findChild<QPushButton*>(QStringLiteral("btnEksporter"));
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_TRUE(m_files.names.isEmpty()) << "the file dialog was opened";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no file written";
    EXPECT_GT(f.size(), 0);
    EXPECT_TRUE(asked(QStringLiteral("eksporteret")))
        << (m_prompt.asked.isEmpty() ? "" : m_prompt.asked.last().text.toStdString());
}

// An import into an approved trial with measurement data, clicked on the design page: the
// measurement-data message with one Close button; no file dialog.
TEST_F(RegisterPages, AnImportIntoAnApprovedTrialWithMeasurementsIsRefusedForTheMeasurements)
{
    open();
    page(pgDesign);
    ASSERT_EQ(m_w->dtm()->cdGrundopl()->fieldByName(QStringLiteral("DES_GODK")).asString(), QStringLiteral("Ja"));
    auto* importButton = m_w->findChild<QPushButton*>(QStringLiteral("btnImporter"));
    ASSERT_TRUE(importButton && importButton->isEnabled());
    m_files.names.enqueue(m_dir.filePath(QStringLiteral("never.csv")));
    m_prompt.asked.clear();
    QTest::mouseClick(importButton, Qt::LeftButton);
    ASSERT_EQ(m_prompt.asked.size(), 1);
    const auto& a = m_prompt.asked.first();
    EXPECT_EQ(a.kind, PromptKind::Confirmation);
    EXPECT_TRUE(a.text.contains(QStringLiteral("msgImporterManuelDesignDerFindesData")) ||
                a.text.contains(QStringLiteral("måledata")))
        << a.text.toStdString();
    EXPECT_EQ(a.buttons, QList<PromptButton>{PromptButton::Close});
    EXPECT_EQ(m_files.names.size(), 1) << "no file dialog";
}

TEST_F(RegisterPages, TheDesignTabsCommandButtonsSaveThePageFirst)
{
    open();
    page(pgDesign);
    auto* undo = m_w->findChild<QPushButton*>(QStringLiteral("UndoGodkendtDesignButton"));
    ASSERT_TRUE(undo && undo->isEnabled());
    ClientDataSet* g = m_w->dtm()->cdGrundopl();
    g->edit();
    g->fieldByName(QStringLiteral("TITEL")).setValue(QStringLiteral("Gemt før kommandoen"));
    g->post();
    // The approval is kept (No), but the typed title reached the server before the question.
    m_prompt.answers.enqueue(PromptButton::No);
    undo->click();
    EXPECT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_EQ(g->changeCount(), 0);
    EXPECT_EQ(server(QStringLiteral("select TITEL from kardex where id = 2")).toString(),
              QStringLiteral("Gemt før kommandoen"));
    EXPECT_EQ(g->fieldByName(QStringLiteral("DES_GODK")).asString(), QStringLiteral("Ja"));
}
