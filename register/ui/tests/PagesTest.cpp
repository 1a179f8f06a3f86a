// The register's own pages offscreen against a real stand-in server: the
// basic-data page's hooks (crop change, copy and paste, approval, the map's
// coordinates), the note dialog's save and cancel paths with attachments, the
// classification rules and the recalculation poll of the statistics page.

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
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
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

namespace {

// The report commands as calls: what the browser window would show.
class RecordingReports final : public IReportsFacade {
public:
    QStringList calls;
#define REC(sig, text)                                                                                                 \
    void sig override                                                                                                  \
    {                                                                                                                  \
        calls << (text);                                                                                               \
    }
    REC(PrintSkitse(const QString& i), "Skitse " + i)
    REC(PrintNotatImage(const QString& i), "NotatImage " + i)
    REC(PrintPlan_Protected(const QString& i), "Plan " + i)
    REC(PrintRegistreringer(int k), "Registreringer " + QString::number(k))
    REC(PrintForsoegsplan_Protected(const QString& i), "Forsoegsplan " + i)
    REC(PrintLokalberetning(int k), "Lokalberetning " + QString::number(k))
    REC(PrintGoedningsBeregning_Protected(int k), "Goedning " + QString::number(k))
    REC(PrintKemiBeregning_Protected(int k), "Kemi " + QString::number(k))
    REC(PrintRykkerliste_Protected(), "Rykkerliste")
    REC(PrintBestilResultat(int k), "BestilResultat " + QString::number(k))
    REC(PrintBestilRegSkema(int k), "BestilRegSkema " + QString::number(k))
    REC(PrintDokumentation_Protected(int k), "Dokumentation " + QString::number(k))
    REC(PrintResultat(int k), "Resultat " + QString::number(k))
    REC(PrintForsoegsListe(int t, const QString& h, const QString& o, bool, const QString&),
        QStringLiteral("ForsoegsListe %1 %2 %3").arg(t).arg(h, o))
    REC(PrintGrundOplysninger(int k), "GrundOplysninger " + QString::number(k))
    REC(PrintGrundBehandlinger(int k), "GrundBehandlinger " + QString::number(k))
    REC(PrintDesign_Protected(int k, int v), QStringLiteral("Design %1 %2").arg(k).arg(v))
    REC(PrintForsoegsbehandlinger(int k), "Forsoegsbehandlinger " + QString::number(k))
    REC(PrintMaaleparameter(int k, const QString& p), QStringLiteral("Maaleparameter %1 %2").arg(k).arg(p))
    REC(PrintNotater(int k), "Notater " + QString::number(k))
    REC(PrintUgePlan(const QString& p), "UgePlan " + p)
    REC(PrintAutoGenereredeNoter(int k), "AutoNoter " + QString::number(k))
    REC(PrintNotaterOgBesoegsRapporter(int k), "NotaterOgBesoeg " + QString::number(k))
    REC(PrintForsideFraStartMenu(), "Forside")
    REC(PrintFordelingFraStartMenu(), "Fordeling")
    REC(ShowAllReports_ForTest(), "All")
#undef REC
    QString GetURLForOffentliggoerelseAfKardex(int k) override
    {
        return QStringLiteral("http://127.0.0.1/fennaro/offentlig?kardex=%1").arg(k);
    }
    QString GetURLForSetImage(const QString& i) override
    {
        return QStringLiteral("http://127.0.0.1/img/") + i;
    }
    QString CollectedURLs() const override
    {
        return QString();
    }
};

// The global registry with the report commands recorded.
class FakeGlobal final : public fennaro::testing::RecordingGlobal {
public:
    FakeGlobal() { reportsFacade = reports; }
    std::shared_ptr<RecordingReports> reports = std::make_shared<RecordingReports>();
};

class RegisterPages : public fennaro::testing::RegisterWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(writeDebugIni("StatistiskBeregningerExtOn=1\n"));
        startServices(&m_sleeper, &m_files);
        m_global = std::make_shared<FakeGlobal>();
        useGlobal(m_global);
    }

    void open(const QString& user = QStringLiteral("bent"), const QStringList& switches = {})
    {
        openIn(user, switches, QString(), fennaro::testing::kRegisterUnit11, QStringLiteral("2025"));
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    }
    // A session in the language given (its texts loaded as at start; none: the design texts), on
    // the unit and year remembered; a window already open is closed first.
    void openIn(const QString& user, const QStringList& switches, const QString& language, const QString& base,
                const QString& year)
    {
        closeWindow();
        TTranslator::instance().closeLanguageStrings();
        signIn(user, language, switches);
        openWindow(base, year, false);
    }
    void serverExec(const QString& sql)
    {
        const QString name = QStringLiteral("pages-test-write");
        {
            QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                           : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_server.dbPath());
            ASSERT_TRUE(db.isOpen() || db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
            q.finish();
            db.close();
        }
    }
    void page(int p)
    {
        m_w->pgcMain->setCurrentIndex(p);
        ASSERT_EQ(m_w->currentPage(), p);
    }
    bool asked(const QString& part) const
    {
        for (const auto& a : m_prompt.asked)
            if (a.text.contains(part)) return true;
        return false;
    }
    TframeGrundopl* grundopl() const { return static_cast<TframeGrundopl*>(m_w->frame(pgGrundopl)); }
    TfrmStatistiskeBeregninger* stat() const
    {
        return static_cast<TfrmStatistiskeBeregninger*>(m_w->frame(pgStatistik));
    }
    ClientDataSet* notes() const { return m_w->dtm()->cdNotater(); }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString p = m_dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }

    RecordingSleeper m_sleeper;
    ScriptedFileDialog m_files;
    std::shared_ptr<FakeGlobal> m_global;
    QStringList& reports() { return m_global->reports->calls; }
};

} // namespace

TEST(NotatRules, SubjectCodesPicturesAndSafeExtensions)
{
    EXPECT_EQ(notat::subjectCodeOfEmne(0), QStringLiteral("320015"));
    EXPECT_EQ(notat::subjectCodeOfEmne(1), QStringLiteral("320008"));
    EXPECT_EQ(notat::subjectCodeOfEmne(6), QStringLiteral("320006"));
    EXPECT_EQ(notat::subjectCodeOfEmne(12), QStringLiteral("320012"));
    EXPECT_TRUE(notat::subjectCodeOfEmne(7).isEmpty());
    const struct {
        const char* ext;
        bool picture;
        const char* safe;
        bool opens;
    } cases[] = {{"JPG ", true, "jpg", true},  {"", true, "", false},         {"png", true, "png", true},
                 {"pdf", false, "pdf", true},  {".png", false, "png", true},  {"exe", false, "exe", false},
                 {"../x", false, "", false},   {"a\\b", false, "", false},    {"toolong", false, "", false},
                 {"bat", false, "bat", false}, {"docx", false, "docx", true}, {"j g", false, "", false}};
    for (const auto& c : cases) {
        const QString e = QString::fromUtf8(c.ext);
        EXPECT_EQ(notat::IsWebImage(e), c.picture) << c.ext;
        EXPECT_EQ(notat::safeExtension(e), QString::fromUtf8(c.safe)) << c.ext;
        EXPECT_EQ(notat::isAllowedToOpen(e), c.opens) << c.ext;
    }
    EXPECT_TRUE(
        notat::documentPath(QStringLiteral("/tmp/f"), QStringLiteral("a"), QStringLiteral("../../x")).isEmpty());
    EXPECT_EQ(notat::documentPath(QStringLiteral("/tmp/f"), QStringLiteral("a"), QStringLiteral(".PDF")),
              QStringLiteral("/tmp/f/a.pdf"));
    EXPECT_EQ(TDocumentHandling::documentFileName(1, QStringLiteral("png")), QStringLiteral("StatRevision.png"));
    EXPECT_EQ(TDocumentHandling::documentFileName(2, QStringLiteral("log")), QStringLiteral("StatResults.log"));
    EXPECT_TRUE(TDocumentHandling::documentFileName(2, QStringLiteral("l/g")).isEmpty());
}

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
    g->luAfgroede->setFocus();
    QCoreApplication::processEvents();
    QEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(g->luAfgroede, &in);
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

// Leaving the notes page posts and applies the notes; a refusal is shown and keeps the page and the edit.
TEST_F(RegisterPages, LeavingTheNotesPageSavesTheNotesOrSaysWhyNot)
{
    open();
    page(pgNotater);
    ClientDataSet* n = notes();
    ASSERT_FALSE(n->isEmpty());
    const int id = n->fieldByName(QStringLiteral("id")).asInteger();
    n->edit();
    n->fieldByName(QStringLiteral("DATO")).setValue(QDateTime(QDate(2025, 5, 2), QTime(0, 0)));
    page(pgList); // the edit is still open: the page posts it first
    EXPECT_EQ(server(QStringLiteral("select date(DATO) from notater where id = :id"), {id}).toString(),
              QStringLiteral("2025-05-02"));

    page(pgNotater);
    ASSERT_TRUE(n->locate(QStringLiteral("id"), id));
    n->edit();
    n->fieldByName(QStringLiteral("DATO")).setValue(QDateTime(QDate(2025, 5, 9), QTime(0, 0)));
    n->post();
    // Meanwhile the trial's year was closed: the server refuses, the person is told, the page stays.
    serverExec(QStringLiteral("UPDATE kardex SET HOSTAAR = '2020' WHERE id = 2"));
    const qsizetype told = m_prompt.asked.size();
    m_w->pgcMain->setCurrentIndex(pgList);
    EXPECT_EQ(m_w->currentPage(), int(pgNotater));
    ASSERT_GT(m_prompt.asked.size(), told);
    EXPECT_EQ(m_prompt.asked.last().kind, PromptKind::Error);
    EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("høstår er afsluttet")))
        << m_prompt.asked.last().text.toStdString();
    EXPECT_EQ(n->changeCount(), 1);
    EXPECT_EQ(server(QStringLiteral("select date(DATO) from notater where id = :id"), {id}).toString(),
              QStringLiteral("2025-05-02"));
}

// With the switch "testreports" against a test server the window shows every report once it is up;
// without it, none.
TEST_F(RegisterPages, TheTestReportsSwitchShowsEveryReportOnce)
{
    open(QStringLiteral("bent"), {QStringLiteral("testreports")});
    ASSERT_TRUE(m_dm->TestReports()); // the stand-in on loopback is no production server
    QCoreApplication::processEvents();
    EXPECT_EQ(reports().count(QStringLiteral("All")), 1);
    delete m_w;
    m_w = nullptr;
    reports().clear();
    open();
    QCoreApplication::processEvents();
    EXPECT_EQ(reports().count(QStringLiteral("All")), 0);
}

TEST_F(RegisterPages, ANewNoteIsSavedOrRemovedAndItsSubjectFollowsThePage)
{
    open();
    page(pgNotater);
    auto count = [this] {
        return server(QStringLiteral("select count(*) from notater where kardex_id = :k"), {2}).toInt();
    };
    const int before = count();
    EXPECT_EQ(m_w->action(QStringLiteral("acDelete"))->text(), QStringLiteral("Slet notat"));
    // Every column is at least as wide as its title, whatever was stored before.
    {
        auto* notater = static_cast<TframeNotater*>(m_w->frame(pgNotater));
        TwwDBGrid* g = notater->grNotater;
        const QFontMetrics fm(g->horizontalHeader()->font());
        for (int c = 0; c < g->columnCount(); ++c)
            EXPECT_GE(g->columnWidth(c), fm.horizontalAdvance(g->column(c).title)) << c;
    }
    EXPECT_TRUE(m_w->action(QStringLiteral("acDelete"))->isEnabled());

    // OK: the texts of the shown language and the subject of the notes page are saved.
    setDialogRunner([](QDialog* d) {
        auto* n = static_cast<TdlNotat*>(d);
        n->prepare();
        n->meNotat->setPlainText(QStringLiteral("Ny note fra test"));
        n->edTid->setText(QStringLiteral("Formiddag"));
        n->accept();
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acAddNotat"))->trigger();
    EXPECT_EQ(count(), before + 1);
    const int id = server(QStringLiteral("select max(id) from notater where kardex_id = :k"), {2}).toInt();
    EXPECT_EQ(server(QStringLiteral("select lsnnr from notater where id = :id"), {id}).toString(),
              QStringLiteral("320006"));
    EXPECT_EQ(
        server(QStringLiteral("select notat from notater_language where notater_id = :id and languageid = 'da'"), {id})
            .toString(),
        QStringLiteral("Ny note fra test"));

    // Annuller: the note the server made is gone again, also from the grid.
    setDialogRunner([](QDialog* d) {
        auto* n = static_cast<TdlNotat*>(d);
        n->prepare();
        n->meNotat->setPlainText(QStringLiteral("skal ikke gemmes"));
        n->reject();
        return int(QDialog::Rejected);
    });
    m_w->action(QStringLiteral("acAddNotat"))->trigger();
    EXPECT_EQ(count(), before + 1);
    EXPECT_EQ(notes()->recordCount(), before + 1);

    // From the statistics page a note gets the statistics subject.
    setDialogRunner([](QDialog* d) {
        static_cast<TdlNotat*>(d)->prepare();
        static_cast<TdlNotat*>(d)->accept();
        return int(QDialog::Accepted);
    });
    page(pgStatistik);
    m_w->action(QStringLiteral("acAddNotat"))->trigger();
    const int last = server(QStringLiteral("select max(id) from notater where kardex_id = :k"), {2}).toInt();
    EXPECT_EQ(server(QStringLiteral("select lsnnr from notater where id = :id"), {last}).toString(),
              QStringLiteral("320012"));
}

TEST_F(RegisterPages, ANoteFromATreatmentPageCarriesItsSubjectAndTime)
{
    open();
    setDialogRunner([](QDialog* d) {
        auto* n = static_cast<TdlNotat*>(d);
        n->prepare();
        n->meNotat->setPlainText(QStringLiteral("Note fra behandlingssiden"));
        n->accept();
        return int(QDialog::Accepted);
    });
    const struct {
        int page;
        const char* subject;
    } cases[] = {{pgGrundbeh, "320007"}, {pgForsbeh, "320003"}, {pgMaalparm, "320011"}};
    for (const auto& c : cases) {
        page(c.page);
        QString tid;
        if (c.page == pgGrundbeh) {
            auto* gb = static_cast<TframeGrundbeh*>(m_w->frame(pgGrundbeh));
            tid = gb->pgcGrundbeh->tabText(gb->pgcGrundbeh->currentIndex()).remove(u'&');
            ASSERT_FALSE(tid.isEmpty());
        } else if (c.page == pgForsbeh) {
            ClientDataSet* fb = m_w->dtm()->cdFb();
            ASSERT_FALSE(fb->isEmpty());
            auto f = [fb](const char* n) { return fb->fieldByName(QLatin1String(n)).asString(); };
            tid = f("lednavn") + QStringLiteral(" Beh ") + f("beh_nr") + u' ' + f("behtid");
        }
        m_w->action(QStringLiteral("acAddNotat"))->trigger();
        const int id = server(QStringLiteral("select max(id) from notater where kardex_id = :k"), {2}).toInt();
        EXPECT_EQ(server(QStringLiteral("select lsnnr from notater where id = :id"), {id}).toString(),
                  QLatin1String(c.subject))
            << c.page;
        if (!tid.isEmpty()) {
            EXPECT_EQ(
                server(QStringLiteral("select tid from notater_language where notater_id = :id and languageid = 'da'"),
                       {id})
                    .toString(),
                tid)
                << c.page;
        }
    }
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
        while (!done() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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

TEST_F(RegisterPages, PrintHelpAndTheBrowserCommandGoToTheProgramsOwnWindows)
{
    // An address the help table holds whole stands as stored (the served pages are tested
    // in the language walk); a topic without a row has no help.
    serverExec(QStringLiteral("UPDATE hlpurls SET hlpUrl = 'https://fennaro.example/help/forslist.html' "
                              "WHERE hlpItem = 'forslist'"));
    serverExec(QStringLiteral("DELETE FROM hlpurls WHERE hlpItem = 'notat'"));
    open();
    // Printing the measurement page asks for the parameter report of the selected node.
    page(pgMaalparm);
    m_prompt.asked.clear();
    m_w->action(QStringLiteral("acPrint"))->trigger();
    ASSERT_FALSE(reports().isEmpty());
    EXPECT_TRUE(reports().last().startsWith(QStringLiteral("Maaleparameter 2"))) << reports().last().toStdString();
    // Help opens in the program's own help window, never in an outside browser.
    const struct {
        int page;
        const char* shown; // empty: no help for the topic
    } cases[] = {{pgList, "https://fennaro.example/help/forslist.html"}, {pgNotater, ""}};
    for (const auto& c : cases) {
        page(c.page);
        m_global->factory->helpShown.clear();
        m_prompt.asked.clear();
        m_w->action(QStringLiteral("acHelpTopic"))->trigger();
        EXPECT_EQ(m_global->factory->helpShown.value(0), QLatin1String(c.shown)) << c.page;
        EXPECT_EQ(asked(QStringLiteral("ingen hjælp")), !*c.shown) << c.page;
    }
    EXPECT_TRUE(m_shell.opened.isEmpty());
    // No command of the register answers "later version".
    m_w->action(QStringLiteral("ShowWebBrowserNowAction"))->trigger();
    EXPECT_TRUE(asked(QStringLiteral("No webbrowser instance!")));
    EXPECT_FALSE(asked(QStringLiteral("senere version")));
}

namespace {
// The item a person clicks in the menu that is open, found by its text; the menu's own command.
QAction* clickOpenMenuItem(const QString& text)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NE(menu, nullptr) << "no menu open";
    if (!menu) return nullptr;
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text) item = a;
    EXPECT_NE(item, nullptr) << text.toStdString() << " is not in " << menu->objectName().toStdString();
    if (item) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QCoreApplication::processEvents();
    // Whatever the click opened instead (a sub-menu) is closed again.
    while (QWidget* open = QApplication::activePopupWidget())
        open->close();
    return item;
}
} // namespace

// "Skriv ut..." is a plain item wherever it shows: chosen from a page's context menu or first in
// the print button's drop-down, it prints the shown page.
TEST_F(RegisterPages, PrintFromAPagesContextMenuOrThePrintButtonsDropDownPrintsTheShownPage)
{
    openIn(QStringLiteral("ola"), {}, QStringLiteral("no"), QStringLiteral("21, Forsøksring Hedmark"),
           QStringLiteral("2026"));
    ASSERT_FALSE(m_w->dtm()->cdKardex()->isEmpty());
    const QString trial = QString::number(m_w->dtm()->CurrentKardexId());
    QAction* print = m_w->action(QStringLiteral("acPrint"));
    const QString caption = QStringLiteral("Skriv ut...");
    const struct {
        int page;
        std::function<QWidget*()> clicked; // where the right mouse button is pressed
        QString printed;
    } cases[] = {
        {pgList, [this] { return m_w->grForslist->viewport(); }, QStringLiteral("ForsoegsListe 21 2026")},
        {pgGrundopl, [this] { return static_cast<QWidget*>(grundopl()); }, QStringLiteral("GrundOplysninger ") + trial},
        {pgNotater, [this] { return static_cast<TframeNotater*>(m_w->frame(pgNotater))->grNotater->viewport(); },
         QStringLiteral("Notater ") + trial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        page(c.page);
        QWidget* w = c.clicked();
        const QPoint at(w->width() / 3, 8);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &menu);
        reports().clear();
        QAction* item = clickOpenMenuItem(caption);
        EXPECT_EQ(item, print);
        ASSERT_EQ(reports().size(), 1);
        EXPECT_TRUE(reports().first().startsWith(c.printed)) << reports().first().toStdString();
    }

    // The print button opens its drop-down; its first item prints the shown page too.
    page(pgList);
    auto* tob = m_w->findChild<QToolBar*>(QStringLiteral("tobMain"));
    ASSERT_NE(tob, nullptr);
    auto* button = qobject_cast<QToolButton*>(tob->widgetForAction(print));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->menu()->objectName(), QStringLiteral("popPrint"));
    EXPECT_EQ(button->menu()->title(), QStringLiteral("Skriv ut"));
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    reports().clear();
    QAction* first = nullptr;
    QTimer::singleShot(0, m_w, [&] {
        auto* dropDown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        first = dropDown && !dropDown->actions().isEmpty() ? dropDown->actions().first() : nullptr;
        clickOpenMenuItem(caption);
    });
    button->showMenu();
    EXPECT_EQ(first, print);
    ASSERT_EQ(reports().size(), 1);
    EXPECT_TRUE(reports().first().startsWith(QStringLiteral("ForsoegsListe 21 2026")))
        << reports().first().toStdString();
    // The button itself prints at once.
    reports().clear();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    EXPECT_EQ(reports().size(), 1);
}

// A document the desktop cannot show is kept; the message names where, in the session's words.
TEST_F(RegisterPages, ADocumentTheDesktopCannotShowNamesWhereItIsSavedInTheSessionsLanguage)
{
    const struct {
        const char* language;
        const char* said;
    } cases[] = {{"da", "Dokumentet kunne ikke vises. Det er gemt som %1."},
                 {"en", "The document could not be shown. It was saved as %1."}};
    m_shell.openResult = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        openIn(QStringLiteral("eva"), {}, QLatin1String(c.language), QStringLiteral("11, Landsforsøg Sjælland"),
               QStringLiteral("2025"));
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
        page(pgStatistik);
        for (const char* button : {"btnStatFaneVisRevisionPlotAction", "btnStatFaneVisSASBeregningsLogAction"}) {
            auto* b = stat()->findChild<QPushButton*>(QLatin1String(button));
            ASSERT_NE(b, nullptr) << button;
            m_prompt.asked.clear();
            m_shell.opened.clear();
            QTest::mouseClick(b, Qt::LeftButton);
            ASSERT_EQ(m_shell.opened.size(), 1) << button;
            const QString saved = m_shell.opened.first().toLocalFile();
            EXPECT_TRUE(QFileInfo::exists(saved)) << saved.toStdString();
            ASSERT_EQ(m_prompt.asked.size(), 1) << button;
            EXPECT_EQ(m_prompt.asked.first().text.toStdString(),
                      QString::fromUtf8(c.said).arg(QDir::toNativeSeparators(saved)).toStdString())
                << button;
        }
    }
}

// The design page: "Skriv notat" stores a design note; printing asks the report
// server for the design with the numbering chosen on the page (255 with none).
TEST_F(RegisterPages, TheDesignPageNotesAndPrintsThroughTheReports)
{
    open();
    page(3);
    setDialogRunner([](QDialog* d) {
        static_cast<TdlNotat*>(d)->prepare();
        static_cast<TdlNotat*>(d)->accept();
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acAddNotat"))->trigger();
    const int id = server(QStringLiteral("select max(id) from notater where kardex_id = :k"), {2}).toInt();
    EXPECT_EQ(server(QStringLiteral("select lsnnr from notater where id = :id"), {id}).toString(),
              QStringLiteral("320004"));

    auto* tab = m_w->findChild<TframeDesign*>();
    ASSERT_TRUE(tab);
    const struct {
        QRadioButton* choice;
        int numbering;
    } cases[] = {{tab->RadioButtonUdenRuteNr, 0},
                 {tab->RadioButtonMedInternNr, 1},
                 {tab->RadioButtonMedRuteNr, 2},
                 {tab->RadioButtonMedUdenVaernNr, 3},
                 {nullptr, 255}};
    for (const auto& c : cases) {
        for (QRadioButton* r : {tab->RadioButtonUdenRuteNr, tab->RadioButtonMedInternNr, tab->RadioButtonMedRuteNr,
                                tab->RadioButtonMedUdenVaernNr}) {
            r->setAutoExclusive(false);
            r->setChecked(r == c.choice);
            r->setAutoExclusive(true);
        }
        reports().clear();
        m_w->action(QStringLiteral("acPrint"))->trigger();
        EXPECT_EQ(reports(), QStringList{QStringLiteral("Design 2 %1").arg(c.numbering)});
    }
}

TEST_F(RegisterPages, CancellingANoteUndoesItsAttachmentBytesAndExtensionTogether)
{
    open();
    page(pgNotater);
    ASSERT_TRUE(notes()->locate(QStringLiteral("id"), 2));
    const QByteArray png = server(QStringLiteral("select foto from notaterfoto where id = 2")).toByteArray();
    ASSERT_FALSE(png.isEmpty());
    const QString pdf = file(QStringLiteral("rapport.pdf"), QByteArrayLiteral("%PDF-1.4 test"));
    // Replace the picture by a PDF, then cancel: the server has the picture and "png" again.
    setDialogRunner([this, pdf](QDialog* d) {
        auto* n = static_cast<TdlNotat*>(d);
        n->prepare();
        EXPECT_TRUE(n->FFotoExists);
        EXPECT_EQ(n->btnFoto->text(), QStringLiteral("Slet billede"));
        EXPECT_FALSE(n->btnFile->isVisibleTo(n));
        n->btnFotoClick(); // deletes the picture
        EXPECT_FALSE(n->FFotoExists);
        EXPECT_EQ(n->btnFoto->text(), QStringLiteral("Vedlæg billede"));
        m_files.names.enqueue(pdf);
        n->btnFileClick();
        EXPECT_TRUE(n->FFotoExists);
        EXPECT_EQ(n->lblExt->text(), QStringLiteral("PDF"));
        n->reject();
        return int(QDialog::Rejected);
    });
    m_w->action(QStringLiteral("acEditNotat"))->trigger();
    EXPECT_EQ(server(QStringLiteral("select foto from notaterfoto where id = 2")).toByteArray(), png);
    EXPECT_EQ(server(QStringLiteral("select FileExt from notaterfoto where id = 2")).toString(), QStringLiteral("png"));
    EXPECT_EQ(server(QStringLiteral("select FileExt from notater where id = 2")).toString(), QStringLiteral("png"));
    EXPECT_TRUE(server(QStringLiteral("select FileName from notaterfoto where id = 2")).isNull());

    // A type outside the list is refused; an accepted PDF is saved with its extension on OK and opens.
    const QString exe = file(QStringLiteral("virus.exe"), QByteArrayLiteral("MZ"));
    ASSERT_TRUE(notes()->locate(QStringLiteral("id"), 1));
    setDialogRunner([this, exe, pdf](QDialog* d) {
        auto* n = static_cast<TdlNotat*>(d);
        n->prepare();
        EXPECT_FALSE(n->attachFile(exe));
        EXPECT_FALSE(n->FFotoExists);
        EXPECT_TRUE(n->attachFile(pdf));
        n->btnShowFotoClick();
        n->accept();
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acEditNotat"))->trigger();
    EXPECT_TRUE(asked(QStringLiteral("exe")));
    EXPECT_EQ(server(QStringLiteral("select FileExt from notater where id = 1")).toString(), QStringLiteral("pdf"));
    EXPECT_EQ(server(QStringLiteral("select foto from notaterfoto where id = 1")).toByteArray(),
              QByteArrayLiteral("%PDF-1.4 test"));
    ASSERT_FALSE(m_shell.opened.isEmpty());
    // Shown under the name of the file it was attached from.
    EXPECT_TRUE(m_shell.opened.last().toLocalFile().endsWith(QStringLiteral("/rapport.pdf")));
}

// A text attachment without a desktop program shows in a window of the note dialog itself,
// so the modal dialog does not block it and it closes with its own button.
TEST_F(RegisterPages, ATextAttachmentShownFromTheNoteDialogBelongsToTheDialog)
{
    open();
    page(pgNotater);
    ASSERT_TRUE(notes()->locate(QStringLiteral("id"), 1));
    const QString txt = file(QStringLiteral("besoeg.txt"), QByteArrayLiteral("Besøg 12. juni"));
    bool shown = false;
    setDialogRunner([&](QDialog* d) {
        auto* n = static_cast<TdlNotat*>(d);
        n->prepare();
        n->show();
        EXPECT_TRUE(n->attachFile(txt));
        m_shell.openResult = false;
        QTest::mouseClick(n->btnShowFoto, Qt::LeftButton);
        m_shell.openResult = true;
        auto* viewer = n->findChild<QDialog*>(QStringLiteral("frmTextFile"));
        EXPECT_NE(viewer, nullptr);
        if (viewer) {
            shown = viewer->isVisible();
            EXPECT_TRUE(viewer->findChild<QPlainTextEdit*>()->toPlainText().contains(QStringLiteral("juni")));
            viewer->close();
        }
        n->reject();
        return int(QDialog::Rejected);
    });
    m_w->action(QStringLiteral("acEditNotat"))->trigger();
    setDialogRunner({});
    EXPECT_TRUE(shown);
}

// "Vis billede" on the notes page: a picture goes to the picture page; any other
// attachment is written to a fresh folder of its own under the temporary folder (never the
// settings folder) and opened by the desktop, or a message says it could not be and where it is.
TEST_F(RegisterPages, ViewingANotesAttachmentShowsThePictureOrOpensTheFileFromATemporaryFolder)
{
    open();
    page(pgNotater);
    QAction* view = m_w->action(QStringLiteral("acViewNotatImage"));
    TwwDBGrid* grid = static_cast<TframeNotater*>(m_w->frame(pgNotater))->grNotater;
    auto click = [&](int id) { // the person clicks the note's row
        ASSERT_TRUE(notes()->locate(QStringLiteral("id"), id));
        const int row = notes()->recNo() - 1;
        notes()->first();
        grid->setCurrentIndex(grid->model()->index(row, 1));
        ASSERT_EQ(notes()->fieldByName(QStringLiteral("id")).asInteger(), id);
    };
    click(2);
    ASSERT_TRUE(view->isEnabled());
    view->trigger();
    EXPECT_EQ(reports(), QStringList{QStringLiteral("NotatImage 2")});
    EXPECT_TRUE(m_shell.opened.isEmpty());

    click(5); // the PDF visit report
    const QByteArray pdf = server(QStringLiteral("select foto from notaterfoto where id = 5")).toByteArray();
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    QStringList folders;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(view->isEnabled());
        view->trigger();
        ASSERT_EQ(m_shell.opened.size(), i + 1);
        const QString path = m_shell.opened.last().toLocalFile();
        const QFileInfo fi(path);
        EXPECT_EQ(fi.fileName(), QStringLiteral("a.pdf"));
        EXPECT_TRUE(fi.absolutePath().startsWith(QDir(QDir::tempPath()).absolutePath())) << path.toStdString();
        EXPECT_FALSE(path.startsWith(dtmCommon->fnrFolder())) << path.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), pdf);
        folders << fi.absolutePath();
    }
    EXPECT_NE(folders.value(0), folders.value(1)); // a viewer may still hold the first one
    EXPECT_EQ(reports().size(), 1);

    // No program on the desktop for it: a message that names where the file is.
    m_shell.openResult = false;
    view->trigger();
    m_shell.openResult = true;
    EXPECT_TRUE(asked(QStringLiteral("kunne ikke vises")));
    EXPECT_TRUE(asked(QDir::toNativeSeparators(m_shell.opened.last().toLocalFile())));
}

// The note dialog opens on the session's language: choosing that tab writes nothing into
// another language's row, and OK leaves every other language's text as it was.
TEST_F(RegisterPages, OpeningANoteInAnotherLanguageLeavesTheOtherLanguagesTextsAlone)
{
    open();
    page(pgNotater);
    auto texts = [this] {
        QStringList t;
        for (const char* l : {"da", "en", "no", "sv"})
            t << server(QStringLiteral("select notat from notater_language where notater_id = 1 and languageid = :l"),
                        {QString::fromLatin1(l)})
                     .toString();
        return t;
    };
    const QStringList before = texts();
    ASSERT_EQ(before.value(3), QStringLiteral("Jämn uppkomst i hela försöket."));
    for (const char* language : {"en", "no", "sv", "da"}) {
        SCOPED_TRACE(language);
        dtmCommon->setLanguageId(QString::fromLatin1(language));
        ASSERT_TRUE(notes()->locate(QStringLiteral("id"), 1));
        QString shown;
        setDialogRunner([&shown](QDialog* d) {
            auto* n = static_cast<TdlNotat*>(d);
            n->prepare();
            shown = n->meNotat->toPlainText();
            n->accept();
            return int(QDialog::Accepted);
        });
        m_w->action(QStringLiteral("acEditNotat"))->trigger();
        const int i = QStringList{"da", "en", "no", "sv"}.indexOf(QString::fromLatin1(language));
        EXPECT_EQ(shown, before.value(i));
        EXPECT_EQ(texts(), before);
    }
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
    while (g.polling() && t.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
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

TEST_F(RegisterPages, DocumentsOpenOnlyAsKnownTypesInTheDataFolder)
{
    open();
    page(pgStatistik);
    m_w->action(QStringLiteral("StatFaneVisRevisionPlotAction"))->trigger();
    m_w->action(QStringLiteral("StatFaneVisSASBeregningsLogAction"))->trigger();
    ASSERT_EQ(m_shell.opened.size(), 2);
    // The stored ".png" gives one dot; the log is written as it came.
    EXPECT_EQ(QFileInfo(m_shell.opened.at(0).toLocalFile()).fileName(), QStringLiteral("StatRevision.png"));
    EXPECT_EQ(QFileInfo(m_shell.opened.at(1).toLocalFile()).fileName(), QStringLiteral("StatResults.log"));
    QFile log(m_shell.opened.at(1).toLocalFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("PROC MIXED"));
    // Trial 3 has a log but no revision plot.
    page(pgList);
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 3));
    page(pgStatistik);
    m_w->action(QStringLiteral("StatFaneVisRevisionPlotAction"))->trigger();
    EXPECT_TRUE(asked(QStringLiteral("ingen revisionsplot")));
    EXPECT_EQ(m_shell.opened.size(), 2);
    // A document that cannot be written says where, in the session's words, and opens nothing.
    const QString plot = QFileInfo(m_shell.opened.at(0).toLocalFile()).absoluteFilePath();
    QFile::remove(plot);
    ASSERT_TRUE(QDir().mkpath(plot));
    page(pgList);
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    page(pgStatistik);
    m_w->action(QStringLiteral("StatFaneVisRevisionPlotAction"))->trigger();
    EXPECT_TRUE(asked(QStringLiteral("Dokumentet kunne ikke gemmes som ") + QDir::toNativeSeparators(plot)));
    EXPECT_EQ(m_shell.opened.size(), 2);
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

// A reader opens a note to read it: nothing in it looks editable, and OK closes it without a word.
TEST_F(RegisterPages, AReaderOpensANoteToReadItAndOkSavesNothing)
{
    open(QStringLiteral("anna"));
    ASSERT_TRUE(m_w->dtm()->readOnlyState());
    page(pgNotater);
    ASSERT_TRUE(notes()->locate(QStringLiteral("id"), 1));
    const QVariant before = server(QStringLiteral("select notat from notater_language where notater_id = 1 and "
                                                  "languageid = 'da'"));
    setDialogRunner([](QDialog* d) {
        auto* n = static_cast<TdlNotat*>(d);
        n->prepare();
        EXPECT_TRUE(n->meNotat->isReadOnly());
        EXPECT_TRUE(n->edTid->isReadOnly());
        EXPECT_FALSE(n->btnFoto->isEnabled());
        // The subject shows what the note is about and does not drop down.
        const QString subject = n->luVedr->currentText();
        EXPECT_FALSE(subject.isEmpty());
        n->show();
        n->luVedr->setFocus();
        QTest::keyClick(n->luVedr, Qt::Key_Down, Qt::AltModifier);
        EXPECT_FALSE(n->luVedr->view()->isVisible());
        EXPECT_EQ(n->luVedr->currentText(), subject);
        n->meNotat->setPlainText(QStringLiteral("typed by a reader"));
        QTest::mouseClick(n->btnOK, Qt::LeftButton);
        return d->result();
    });
    TNotatCreator::editNotat(m_w);
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    EXPECT_EQ(server(QStringLiteral("select notat from notater_language where notater_id = 1 and languageid = 'da'")),
              before);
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

// Two people each add a line to one note: eva saves first, then bent's OK meets her save. The
// reconcile dialog shows both texts whole, its correction takes several lines; skipped, the note
// dialog stays open with bent's text; "Flet" on the next OK offers both texts joined and stores
// that: neither person's line is lost.
TEST_F(RegisterPages, ANoteSavedOverAnotherPersonsChangeKeepsBothTexts)
{
    open();
    page(pgNotater);
    const QVariant daRow =
        server(QStringLiteral("select id from notater_language where notater_id = 1 and languageid = 'da'"));
    ASSERT_TRUE(daRow.isValid());
    const QString before =
        server(QStringLiteral("select notat from notater_language where id = :id"), {daRow}).toString();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(notes()->locate(QStringLiteral("id"), 1));
    fennaro::testing::SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    fennaro::testing::ReconcileRecorder reconcile; // installs the dialog
    const QString mine = before + QStringLiteral("\nBent: jævn fremspiring i hele forsøget, også i de parceller langs "
                                                 "vejen hvor jorden var tør ved såningen i september.");
    const QString hers = before + QStringLiteral("\nEva: ujævn fremspiring i blok 3.");
    // What the dialog showed of the note's text, per showing.
    struct Showing {
        QString typed, stored, offered;
        bool whole = false;     // every line of both texts in rows high enough to read them
        bool manyLines = false; // the correction editor takes a line break
    };
    QList<Showing> showings;
    QString answer = QStringLiteral("rbSkip");
    TReconcileErrorForm::setRunner([&](QDialog* d) {
        auto& f = static_cast<TReconcileErrorForm&>(*d);
        f.show();
        QCoreApplication::processEvents();
        Showing s;
        for (int r = 0; r < f.grValues->rowCount(); ++r) {
            if (f.grValues->item(r, 0)->data(Qt::UserRole).toString().compare(u"notat", Qt::CaseInsensitive) != 0)
                continue;
            s.typed = f.grValues->item(r, 1)->text();
            s.stored = f.grValues->item(r, 3)->text();
            s.whole = true;
            for (int c : {1, 3}) {
                const QRect cell = f.grValues->visualItemRect(f.grValues->item(r, c));
                const QRect needed = f.grValues->fontMetrics().boundingRect(
                    QRect(0, 0, cell.width() - 8, 100000), Qt::TextWordWrap, f.grValues->item(r, c)->text());
                s.whole = s.whole && cell.height() >= needed.height();
            }
            // "Ret": the editor of the typed text takes a line break.
            f.findChild<QRadioButton*>(QStringLiteral("rbCorrect"))->setChecked(true);
            f.grValues->setCurrentCell(r, 1);
            f.grValues->editItem(f.grValues->item(r, 1));
            QCoreApplication::processEvents();
            if (auto* e = f.grValues->findChild<QPlainTextEdit*>(QStringLiteral("meCorrection"))) {
                e->moveCursor(QTextCursor::End);
                QTest::keyClick(e, Qt::Key_Return);
                QTest::keyClicks(e, QStringLiteral("x"));
                s.manyLines = e->isVisible() && e->toPlainText().endsWith(QStringLiteral("\nx"));
                e->setPlainText(s.typed); // not corrected after all
            }
            f.grValues->setCurrentCell(r, 0); // the editor closes
            f.findChild<QRadioButton*>(answer)->setChecked(true);
            s.offered = f.grValues->item(r, 1)->text();
        }
        if (qEnvironmentVariableIsSet("FENNARO_SCREENSHOT_RECONCILE"))
            f.grab().save(qEnvironmentVariable("FENNARO_SCREENSHOT_RECONCILE"));
        showings.append(s);
        f.accept();
        return f.result();
    });
    setDialogRunner([&](QDialog* d) {
        auto* n = static_cast<TdlNotat*>(d);
        n->prepare();
        EXPECT_EQ(eva.change(QStringLiteral("rdmMidasServer"), QStringLiteral("prvNotager_language"),
                             {{QStringLiteral("pNotaterId"), 1}, {QStringLiteral("pUserId"), 0}}, QStringLiteral("id"),
                             daRow, QStringLiteral("notat"), hers),
                  QString());
        n->meNotat->setPlainText(mine);
        n->accept();
        EXPECT_NE(n->result(), int(QDialog::Accepted)) << "the note dialog closed over the person's text";
        EXPECT_EQ(n->meNotat->toPlainText(), mine);
        EXPECT_EQ(server(QStringLiteral("select notat from notater_language where id = :id"), {daRow}).toString(),
                  hers);
        answer = QStringLiteral("rbMerge");
        n->accept();
        EXPECT_EQ(n->result(), int(QDialog::Accepted));
        return n->result();
    });
    m_w->action(QStringLiteral("acEditNotat"))->trigger();
    setDialogRunner({});
    TReconcileErrorForm::setRunner({});
    ASSERT_EQ(showings.size(), 2);
    for (const Showing& s : showings) {
        EXPECT_EQ(s.typed, mine);
        EXPECT_EQ(s.stored, hers);
        EXPECT_TRUE(s.whole) << "a text cut in the dialog";
        EXPECT_TRUE(s.manyLines) << "the correction editor took no line break";
    }
    const QString both = hers + QStringLiteral("\n") + mine.section(u'\n', 1);
    EXPECT_EQ(showings.at(1).offered, both) << "Flet offers both texts joined";
    EXPECT_EQ(server(QStringLiteral("select notat from notater_language where id = :id"), {daRow}).toString(), both);
}
