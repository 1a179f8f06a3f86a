// The plan design preview, manual design export and import, and the layout
// transformations, driven offscreen against a real stand-in server: the preview
// stores nothing; every CSV case of data/csvimport gives its findings; each
// transformation reshapes a small layout; the server refuses users without rights.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "DesignHost.h"
#include "DesignPlanPreview.h"
#include "DesignTransformWiz.h"
#include "FieldPlanView.h"
#include "KardexData.h"
#include "LookupHandler.h"
#include "ManualDesign.h"
#include "ManuelDesignHighLevel.h"
#include "Paths.h"
#include "QtServices.h"
#include "RemoteErrors.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "Utils.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

// A test host that passes data sets, dataset updates and server calls to a TdtmMain. Tests steer
// the trial and the owner right through the public fields, count reloads in reloads and collect
// help topics in help.
class Host : public IDesignHost {
public:
    explicit Host(TdtmMain* m) : m_main(m) {}
    int currentKardexId() override { return kardexId; }
    bool readOnly() override { return false; }
    ClientDataSet* dataSet(const QString& name) override { return m_main->dataSet(name); }
    bool updateDataset(ClientDataSet* ds) override { return m_main->updateDataset(ds); }
    QVariant invoke(const QString& method, QVariantList& args) override
    {
        return m_main->shConTovelund()->invoke(method, args);
    }
    bool isPlanOwnerOrMore(int) override { return planOwner; }
    // The answer comes from the real stored data, so it depends on the trial; the tests rely on
    // trial 2 having measurement data.
    bool anyMeasurementData(int id) override { return TKardexData::GetKardexAnyMaalDataExist(id); }
    void undoAcceptDesign(int) override {}
    void trialChanged() override { ++reloads; }
    void setCommand(const QString&, const QString&, bool) override {}
    void progress(int, int, const QString&) override {}
    void showHelp(const QString& topic) override { help << topic; }

    // Trial 440 is the one most tests use; its layout holds 18 plots.
    int kardexId = 440;
    bool planOwner = true;
    int reloads = 0;
    QStringList help;

private:
    TdtmMain* m_main;
};

// Each test gets its own temporary folder and server process. Prompts, the shell and file dialogs
// are scripted test doubles, so no real window opens unless a test installs the real dialogs.
class DesignExchange : public ::testing::Test {
protected:
    void SetUp() override { start(QStringLiteral("bent")); }
    // Kept apart from SetUp so that subclasses can log in as other users. An ASSERT failing here
    // leaves only start, and the test goes on with what was set up so far.
    void start(const QString& user)
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, &m_shell, nullptr, nullptr, &m_files);
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->testLogin(user, QStringLiteral("demo"));
        m_main = std::make_unique<TdtmMain>();
        // The unit number is set both on the main module and on the connection's property before
        // the norm data set opens, because the preview reads cdNorm12.
        m_main->Settvknr(11);
        m_main->SetHostAar(QStringLiteral("2026"));
        m_main->shConTovelund()->open();
        m_main->shConTovelund()->setProperty(QStringLiteral("tvknr"), 11);
        m_main->setNormVersion();
        m_main->cdNorm12()->open();
        m_host = std::make_unique<Host>(m_main.get());
    }
    // The side connection is closed and removed first, and the wizard hook is cleared so that it
    // cannot reach into a later test. The host is destroyed before the main module because it
    // holds a raw pointer to it.
    void TearDown() override
    {
        if (QSqlDatabase::contains(QStringLiteral("side"))) {
            QSqlDatabase::database(QStringLiteral("side")).close();
            QSqlDatabase::removeDatabase(QStringLiteral("side"));
        }
        TDesignTransformWizController::runHook() = nullptr;
        m_host.reset();
        m_main.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }

    // A second connection, named "side", reads the server's SQLite file directly, bypassing the
    // server, to see what is actually stored. An existing connection is reused, and it is opened
    // only when it is closed.
    QSqlDatabase side()
    {
        QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("side"))
                              ? QSqlDatabase::database(QStringLiteral("side"))
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        db.setDatabaseName(m_server.dbPath());
        if (!db.isOpen()) {
            EXPECT_TRUE(db.open());
        }
        return db;
    }
    // Every table's rows, as text: what the server has stored.
    std::map<QString, QStringList> snapshot()
    {
        // Each table becomes a list of its rows, each row its values joined by '|'. Comparing two
        // snapshots therefore compares the whole database.
        std::map<QString, QStringList> out;
        QSqlDatabase db = side();
        QSqlQuery t(db);
        EXPECT_TRUE(t.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")));
        QStringList tables;
        while (t.next())
            tables << t.value(0).toString();
        for (const QString& name : tables) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(name))) << q.lastError().text().toStdString();
            QStringList rows;
            while (q.next()) {
                QStringList v;
                for (int i = 0; i < q.record().count(); ++i)
                    v << q.value(i).toString();
                rows << v.join(u'|');
            }
            out[name] = rows;
        }
        return out;
    }
    // The trial's plots: intnr -> (row, plot, lf1).
    std::map<int, std::tuple<int, int, int>> layout(int id)
    {
        // Keyed by internal number, so comparing two layouts catches a plot that moved and a
        // factor level that changed.
        std::map<int, std::tuple<int, int, int>> out;
        QSqlQuery q(side());
        EXPECT_TRUE(q.prepare(QStringLiteral("SELECT intnr, rk, parcnr, lf1 FROM design WHERE kardex_id = :id")));
        q.bindValue(QStringLiteral(":id"), id);
        EXPECT_TRUE(q.exec());
        while (q.next())
            out[q.value(0).toInt()] = {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
        return out;
    }
    // Calls ImportFromString directly, bypassing the client's checks. The tests read slot 2 as the
    // success flag and slot 4 as the server's raw findings text.
    QVariantList import(int id, const QString& text)
    {
        QVariantList args{id, text, false, QString(), QString()};
        m_main->shConTovelund()->invoke(QStringLiteral("ImportFromString"), args);
        return args;
    }
    // An empty string when no prompt has been asked, so it can be printed safely with a failed
    // expectation.
    QString lastPrompt() const { return m_prompt.asked.isEmpty() ? QString() : m_prompt.asked.last().text; }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    RecordingShell m_shell;
    ScriptedFileDialog m_files;
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<TdtmMain> m_main;
    std::unique_ptr<Host> m_host;
};

// --- the plan design preview ----------------------------------------------------------------

TEST_F(DesignExchange, ThePreviewShowsAnExampleAndStoresNothing)
{
    const auto before = snapshot();
    std::vector<std::vector<int>> examples;
    // Two runs, so that the two randomized examples can be compared.
    for (int run = 0; run < 2; ++run) {
        auto preview = ShowDesignForPlan([this] { return m_main->cdNorm12(); });
        TShowDesignForPlanParamRec rec;
        rec.Forsnr = QStringLiteral("BLOK");
        // These settings make 4 replicates of 8 levels, which is 4 × 8 = 32 plots besides the
        // guards, laid out in 2 field rows.
        rec.Vaern = 3; // a guard before and after every row
        rec.Raekker = 2;
        rec.AntGent = 4;
        rec.AntFak = 1;
        rec.Faktor1 = 8;
        preview->SetTShowDesignForPlanParamRec(rec);
        EXPECT_EQ(preview->GetTShowDesignForPlanParamRec().Faktor1, 8);
        // The dialog hook replaces the modal run: the test applies the type, produces the example
        // and checks the grid in place of a person.
        static_cast<TShowDesignForPlan*>(preview.get())->runDialog = [&examples](TdlDesignPlanId& dlg) {
            ASSERT_TRUE(dlg.applyDesignType());
            dlg.produce();
            const TFieldPlanView* grid = dlg.grid();
            EXPECT_EQ(grid->cols(), 2);
            EXPECT_TRUE(dlg.warningShown()); // a randomized type
            std::vector<int> lf1;
            for (int c = 1; c <= grid->cols(); ++c) {
                const TPlanCell* first = grid->cellAt(c, 1);
                const TPlanCell* last = grid->cellAt(c, grid->rows());
                // A null cell at either end would mean the column is shorter than the grid's rows.
                ASSERT_TRUE(first && last);
                EXPECT_TRUE(first->plot.isVaern());
                EXPECT_TRUE(last->plot.isVaern());
            }
            for (const TPlanCell& cell : grid->cells())
                lf1.push_back(cell.plot.LF1());
            EXPECT_EQ(std::count_if(grid->cells().begin(), grid->cells().end(),
                                    [](const TPlanCell& c) { return !c.plot.isVaern(); }),
                      32);
            examples.push_back(lf1);
        };
        preview->ExecuteShowDesignForPlan();
    }
    ASSERT_EQ(examples.size(), 2u);
    EXPECT_NE(examples[0], examples[1]) << "every preview draws a new example";
    // Neither run may change any table.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DesignExchange, APreviewOfASystematicTypeShowsNoWarningAndAnUnknownTypeSaysSo)
{
    TdlDesignPlanId dlg([this] { return m_main->cdNorm12(); });
    TShowDesignForPlanParamRec rec{QStringLiteral("SYST"), 0, 1, 2, 1, 5, 0, 0, 0};
    dlg.setParams(rec);
    // The expectation on the warning applies only when the type is known to the norm data.
    if (dlg.applyDesignType()) {
        dlg.produce();
        EXPECT_FALSE(dlg.warningShown());
    }
    rec.Forsnr = QStringLiteral("NIX");
    dlg.setParams(rec);
    // An unknown type is refused, and the message names the type.
    EXPECT_FALSE(dlg.applyDesignType());
    EXPECT_TRUE(dlg.message().contains(QStringLiteral("NIX")));
}

// --- CSV export and import ------------------------------------------------------------------

TEST_F(DesignExchange, ExportWritesTheServersTextAndItImportsBackUnchanged)
{
    const auto before = layout(440);
    const QString file = m_dir.filePath(QStringLiteral("0102226010001.csv"));
    // The scripted file dialog hands out this name as the chosen file.
    m_files.names.enqueue(file);
    TManuelDesignHighLevel::EksporterDesignTilCSVExcelActionExecute(m_host.get(), QStringLiteral("010222601"),
                                                                    QStringLiteral("001"));
    ASSERT_TRUE(QFile::exists(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("Plannr;Lbnr;IntNr;"));
    // Trial 440 has 18 plots, so the file holds 18 + 1 = 19 lines, each ended by CR LF.
    EXPECT_EQ(bytes.count("\r\n"), 19); // header and 18 plots
    f.close();

    m_files.names.enqueue(file);
    // The Yes answers the import's confirmation.
    m_prompt.answers.enqueue(PromptButton::Yes);
    TManuelDesignHighLevel::ImporterDesignFraCSVExcelActionExecute(m_host.get(), QStringLiteral("Importer"));
    // Exactly one reload means the import succeeded. The last prompt is printed when it did not.
    EXPECT_EQ(m_host->reloads, 1) << lastPrompt().toStdString();
    EXPECT_EQ(layout(440), before);
}

// A person in the real file dialog: types into its file-name field and presses Enter, step by
// step (a folder, then the name); a message box the dialog raises over it is read and answered
// No, after which the dialog is cancelled with Escape. Bounded: whatever is still open after the
// bound is closed.
struct ExchangeFileDialogPerson {
    // The steps are typed in order. A step that is an existing folder is entered before the next
    // step is typed.
    explicit ExchangeFileDialogPerson(QStringList steps) : typed(std::move(steps)) {}
    QStringList typed;
    QString folder;    // typed, not yet entered
    QStringList boxes; // the texts of the message boxes the dialog raised
    bool typedIn = false;
    int enters = 0;

    void start()
    {
        // The clock is shared, so that the timer's lambda keeps it alive for as long as it runs.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        QTimer* timer = &m_timer;
        timer->setInterval(20);
        // Each step runs after the tick: a message box it opens runs its own loop, and the
        // ticks go on in it.
        const auto later = [](std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); };
        QObject::connect(timer, &QTimer::timeout, [this, timer, clock, later] {
            QWidget* modal = QApplication::activeModalWidget();
            const auto finish = [timer] { timer->stop(); };
            // After 15 s, any window still modal is closed and the ticking stops, so a stuck
            // dialog cannot hang the test.
            if (clock->elapsed() > 15000) {
                if (modal) modal->close();
                finish();
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // The property marks a box as answered, so a box that stays open over several
                // ticks is recorded and answered only once.
                if (box->property("answered").toBool()) return;
                box->setProperty("answered", true);
                boxes << box->text();
                // Guarded pointers, because the box may already be gone when the queued click
                // runs.
                QPointer<QAbstractButton> no = box->button(QMessageBox::No);
                QPointer<QMessageBox> b = box;
                later([no, b] {
                    if (no)
                        QTest::mouseClick(no, Qt::LeftButton);
                    else if (b)
                        b->close();
                });
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // Before typing, the person waits for the dialog to appear. After typing, a missing
            // dialog means it has closed, and the person stops.
            if (!dialog || !dialog->isVisible()) {
                if (typedIn) finish(); // the dialog has closed
                return;
            }
            QPointer<QLineEdit> name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QPointer<QFileDialog> d = dialog;
            if (!name) return;
            // A folder typed is entered before the name is typed (Enter again where the first
            // only closed the completion list).
            if (!folder.isEmpty()) {
                // Comparing absolute paths makes the check independent of how the folder was
                // written. Once the dialog shows the folder, the name can be typed.
                if (QDir(dialog->directory()).absolutePath() == QDir(folder).absolutePath()) {
                    folder.clear();
                } else {
                    later([name] {
                        if (name) QTest::keyClick(name, Qt::Key_Return);
                    });
                    return;
                }
            }
            if (!typed.isEmpty()) {
                typedIn = true;
                const QString text = typed.takeFirst();
                // An existing folder is remembered, so the following ticks press Enter until the
                // dialog shows it.
                if (QFileInfo(text).isDir()) folder = text;
                later([name, text] {
                    if (!name) return;
                    // Ctrl+A selects whatever the field already holds, so the typed text replaces
                    // it.
                    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(name, text);
                    QTest::keyClick(name, Qt::Key_Return);
                });
                return;
            }
            if (typedIn) {
                // Enter again where the first only closed the name's completion list; after a
                // question answered No, Escape.
                const bool again = boxes.isEmpty() && ++enters < 3;
                later([name, d, again] {
                    if (again && name)
                        QTest::keyClick(name, Qt::Key_Return);
                    else if (d)
                        QTest::keyClick(d, Qt::Key_Escape);
                });
                return;
            }
        });
        timer->start();
    }
    void stop() { m_timer.stop(); }

private:
    // Being a member, the timer is destroyed with the person, and its connection with it.
    QTimer m_timer; // stops with the person
};

// A name typed without ".csv" in the real dialogs: the export's dialog asks before it replaces
// the file the name means, and the import's dialog opens that file.
TEST_F(DesignExchange, ANameTypedWithoutItsExtensionMeansTheCsvFile)
{
    // The real Qt dialogs replace the scripted file dialog for this test.
    QtFileDialogService dialogs;
    ScopedServices realDialogs(nullptr, nullptr, nullptr, nullptr, &dialogs);
    const QString file = m_dir.filePath(QStringLiteral("t5.csv"));
    {
        // The design exported once, as "t5.csv" typed whole.
        ExchangeFileDialogPerson person{{m_dir.path(), QStringLiteral("t5.csv")}};
        person.start();
        TManuelDesignHighLevel::EksporterDesignTilCSVExcelActionExecute(m_host.get(), QStringLiteral("010222601"),
                                                                        QStringLiteral("001"));
        // The export has finished only when no modal window remains.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 5000));
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_TRUE(person.boxes.isEmpty());
    }
    QFile f(file);
    // Known content replaces the export, so a replacement would show in the file's bytes.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("kept\r\n");
    f.close();
    // A finished export adds its closing message, so an unchanged count shows that nothing was
    // exported.
    const int promptsBefore = int(m_prompt.asked.size());

    // "t5" is typed without an extension. The test expects the dialog to mean t5.csv and to ask
    // before replacing it, which the person answers No.
    ExchangeFileDialogPerson exporting{{m_dir.path(), QStringLiteral("t5")}};
    exporting.start();
    TManuelDesignHighLevel::EksporterDesignTilCSVExcelActionExecute(m_host.get(), QStringLiteral("010222601"),
                                                                    QStringLiteral("001"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    exporting.stop();
    ASSERT_EQ(exporting.boxes.size(), 1) << "the dialog did not ask before replacing t5.csv";
    EXPECT_TRUE(exporting.boxes.first().contains(QStringLiteral("t5.csv"))) << exporting.boxes.first().toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("kept\r\n")) << "No keeps the file";
    f.close();
    // No file named without the extension may appear.
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("t5"))));
    EXPECT_EQ(m_prompt.asked.size(), promptsBefore) << "nothing was exported";

    ExchangeFileDialogPerson importing{{m_dir.path(), QStringLiteral("t5")}};
    importing.start();
    // The No answers the import's confirmation, so the import stops without a reload.
    m_prompt.answers.enqueue(PromptButton::No);
    TManuelDesignHighLevel::ImporterDesignFraCSVExcelActionExecute(m_host.get(), QStringLiteral("Importer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    EXPECT_TRUE(importing.boxes.isEmpty()) << importing.boxes.value(0).toStdString();
    // The single new prompt is the confirmation, which the import reaches only after the dialog
    // has returned t5.csv.
    ASSERT_EQ(m_prompt.asked.size(), promptsBefore + 1) << "t5.csv was not taken";
    EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("Importer"))) << lastPrompt().toStdString();
    EXPECT_EQ(m_host->reloads, 0);
}

TEST_F(DesignExchange, TheProposedFileNameJoinsPlanAndSerialNumber)
{
    // The plan number and the serial number are joined with nothing between them: "123" and "4"
    // give "1234.csv".
    EXPECT_EQ(manualDesignFileName(QStringLiteral("123"), QStringLiteral("4")), QStringLiteral("1234.csv"));
}

TEST_F(DesignExchange, EveryCsvCaseGivesItsFindings)
{
    // Each subfolder of the test data is one case, holding an input.csv and a findings.txt.
    const QDir root(qEnvironmentVariable("FENNARO_TEST_DATA") + QStringLiteral("/csvimport"));
    const QStringList cases = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_GE(cases.size(), 10);
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        const auto original = layout(440);
        const QString dir = root.filePath(name);
        QFile expectFile(dir + QStringLiteral("/findings.txt"));
        ASSERT_TRUE(expectFile.open(QIODevice::ReadOnly));
        // The first line is "ok", "locked", or a finding. For findings, the test reads the second
        // space-separated word of each line as an error code.
        const QStringList expected = QString::fromUtf8(expectFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
        const QString input = dir + QStringLiteral("/input.csv");
        m_prompt.asked.clear();
        // The queued Yes answers the confirmation, so the file reaches the server unless a check
        // stops it first.
        m_files.names.enqueue(input);
        m_prompt.answers.enqueue(PromptButton::Yes);
        const int reloads = m_host->reloads;
        TManuelDesignHighLevel::ImporterDesignFraCSVExcelActionExecute(m_host.get(), QStringLiteral("Importer"));
        const QString shown = lastPrompt();
        // An accepted file reloads the trial once and leaves 18 plots.
        if (expected.first() == QLatin1String("ok")) {
            EXPECT_EQ(m_host->reloads, reloads + 1) << shown.toStdString();
            EXPECT_EQ(layout(440).size(), 18u);
            continue;
        }
        EXPECT_EQ(m_host->reloads, reloads);
        EXPECT_EQ(layout(440), original) << "a refused file leaves the design as it was";
        // A locked case stops at the lock check with its message and leaves the design unchanged.
        if (expected.first() == QLatin1String("locked")) {
            EXPECT_TRUE(shown.contains(QStringLiteral("åben i et andet program"))) << shown.toStdString();
            continue;
        }
        // The translated findings are shown; the server's raw text names each code.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Designet blev ikke importeret"))) << shown.toStdString();
        // No raw code line may be left in the shown text.
        EXPECT_FALSE(shown.contains(QStringLiteral("Errorcode: "))) << shown.toStdString();
        QFile in(input);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // The same file is sent again directly, decoded from Windows-1252, to get the server's
        // untranslated findings.
        const QVariantList r = import(440, fromWindows1252(in.readAll()));
        EXPECT_FALSE(r.value(2).toBool());
        const QString raw = r.value(4).toString();
        std::set<int> codes;
        // The marker "Errorcode: " is 11 characters long, so the code starts at at + 11. Three
        // characters are read and trimmed: "Errorcode: 11\r\n" gives "11\r", which becomes 11.
        for (qsizetype at = raw.indexOf(QStringLiteral("Errorcode: ")); at >= 0;
             at = raw.indexOf(QStringLiteral("Errorcode: "), at + 1))
            codes.insert(raw.mid(at + 11, 3).trimmed().toInt());
        std::set<int> want;
        for (const QString& e : expected)
            want.insert(e.section(u' ', 1).toInt());
        EXPECT_EQ(codes, want) << raw.toStdString();
    }
}

TEST_F(DesignExchange, FindingsAreTranslatedMarkerByWholeMarker)
{
    // Each key is wrapped in angle brackets, so the output shows exactly which key each marker was
    // translated to.
    const auto text = [](const QString& key) { return QLatin1Char('<') + key + QLatin1Char('>'); };
    const QString out = translateImportFindings(
        QStringLiteral("Error number 1\r\nErrorcode: 11\r\nOther errors (possible follow/consequential errors)\r\n"
                       "Error number 2\r\nErrorcode: 1\r\nplain"),
        text);
    EXPECT_TRUE(out.contains(QStringLiteral("<string.ErrorCode11_LF1NotNon0WhenALM>")));
    EXPECT_TRUE(out.contains(QStringLiteral("<string.ErrorCode1_ExtectedIntegerValueNotAnIntegerValue>\r\nplain")));
    // Code 1 must be matched as a whole marker. Translating "Errorcode: 1" as a prefix of a longer
    // code would leave a digit after the key.
    EXPECT_FALSE(out.contains(QStringLiteral("ExtectedIntegerValueNotAnIntegerValue>1")));
    // Each "Error number" heading becomes the same key, so both are counted.
    EXPECT_EQ(out.count(QStringLiteral("<string.ImportFromCSVErrorNumber>")), 2);
}

TEST_F(DesignExchange, TheServerBoundsTheTextItReads)
{
    // 3 × 1024 × 1024 characters go over the server's bound and are refused with code 2.
    const QVariantList huge = import(440, QString(3 * 1024 * 1024, u'1'));
    EXPECT_FALSE(huge.value(2).toBool());
    EXPECT_TRUE(huge.value(4).toString().contains(QStringLiteral("Errorcode: 2")));
    // A single line of 100 empty columns is refused as well.
    const QString wide = QStringLiteral("a;").repeated(100) + QStringLiteral("\r\n");
    EXPECT_FALSE(import(440, wide).value(2).toBool());
    // Text that looks like SQL is a value like any other.
    const QVariantList sql = import(440, QStringLiteral("Plannr;x'); DROP TABLE design; --\r\n"));
    EXPECT_FALSE(sql.value(2).toBool());
    // None of the refused texts changed the 18 stored plots.
    EXPECT_EQ(layout(440).size(), 18u);
}

TEST_F(DesignExchange, ImportWithoutRightsOrWithMeasurementDataStopsBeforeTheFileDialog)
{
    // Without the owner right, the import stops with the rights message.
    m_host->planOwner = false;
    TManuelDesignHighLevel::ImporterDesignFraCSVExcelActionExecute(m_host.get(), QStringLiteral("Importer"));
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("rettighed"))) << lastPrompt().toStdString();
    m_host->planOwner = true;
    // Trial 2 has measurement data. The queued file name is still unread afterwards, which shows
    // that the file dialog never opened.
    m_host->kardexId = 2; // has measurement data
    m_files.names.enqueue(QStringLiteral("/nonexistent.csv"));
    TManuelDesignHighLevel::ImporterDesignFraCSVExcelActionExecute(m_host.get(), QStringLiteral("Importer"));
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("måledata"))) << lastPrompt().toStdString();
    EXPECT_EQ(m_prompt.asked.last().buttons, QList<PromptButton>{PromptButton::Close});
    EXPECT_EQ(m_files.names.size(), 1) << "the file dialog was not opened";
}

// --- transformations ----------------------------------------------------------------------------

// Runs the wizard on the trial: picks the type, the size (0: the first offered), returns the offered types.
// The trial's page shows its plots as the design tab reads them.
void showTrial(Host& host, TdtmMain& main, int trial)
{
    // The design data set is reopened with the trial as its parameter, so code that reads cdDesign
    // sees that trial's plots.
    host.kardexId = trial;
    ClientDataSet* d = main.cdDesign();
    d->close();
    d->paramByName(QStringLiteral("pKardexid")).setValue(trial);
    d->open();
}

QList<int> runWizard(Host& host, TdtmMain& main, int trial, int type, const QString& size,
                     QStringList* offeredSizes = nullptr)
{
    showTrial(host, main, trial);
    QList<int> offered;
    // The hook records the type ids in the order the list offers them, taken from each item's
    // UserRole data. It selects the wanted type, collects the offered sizes, sets the given size
    // and runs.
    TDesignTransformWizController::runHook() = [&](TDesignTransformWizForm& form) {
        for (int i = 0; i < form.lstTypes->count(); ++i)
            offered << form.lstTypes->item(i)->data(Qt::UserRole).toInt();
        const int row = int(offered.indexOf(type));
        // A type that is not offered rejects the wizard, so nothing is changed.
        if (row < 0) return int(QDialog::Rejected);
        form.lstTypes->setCurrentRow(row);
        form.next();
        if (QComboBox* c = form.sizeChoice(TDesignOmformningType(type))) {
            if (offeredSizes)
                for (int i = 0; i < c->count(); ++i)
                    *offeredSizes << c->itemText(i);
            if (!size.isEmpty()) c->setCurrentText(size);
        }
        form.run();
        return form.result();
    };
    TDesignTransformWizController::ExecuteDesignTransformWiz(&host, QStringLiteral("Design omformninger"));
    return offered;
}

int rowCount(const std::map<int, std::tuple<int, int, int>>& l)
{
    // The layout's row count is the number of distinct row numbers.
    std::set<int> rows;
    for (const auto& [i, p] : l)
        rows.insert(std::get<0>(p));
    return int(rows.size());
}

TEST_F(DesignExchange, SplittingUnsegmentedRowsCutsEveryRowIntoPortions)
{
    QStringList sizes;
    const QList<int> offered = runWizard(*m_host, *m_main, 440, 2, QStringLiteral("3"), &sizes);
    EXPECT_EQ(offered, (QList<int>{2, 3, 4}));
    // For trial 440 the offered sizes are 3, 2 and 1; the test picks 3.
    EXPECT_EQ(sizes, (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    const auto l = layout(440);
    // 18 plots in portions of 3 make 6 rows.
    EXPECT_EQ(rowCount(l), 6);
    EXPECT_EQ(l.at(4), std::make_tuple(2, 1, std::get<2>(l.at(4)))); // plot 4 of row 1 starts row 2
    EXPECT_EQ(m_host->reloads, 1);
}

TEST_F(DesignExchange, TurningReplicatesMakesRowsOfPlotPositions)
{
    const auto before = layout(440);
    runWizard(*m_host, *m_main, 440, 3, QString());
    const auto l = layout(440);
    EXPECT_EQ(rowCount(l), 6);
    for (const auto& [intnr, p] : before)
        EXPECT_EQ(l.at(intnr), std::make_tuple(std::get<1>(p), std::get<0>(p), std::get<2>(p))) << intnr;
}

TEST_F(DesignExchange, MergingRowsPutsThemSideBySideToTheLeft)
{
    QStringList sizes;
    runWizard(*m_host, *m_main, 440, 4, QString(), &sizes);
    // Only 3 is offered for merging, and all 18 plots end up side by side in one row.
    EXPECT_EQ(sizes, (QStringList{QStringLiteral("3")}));
    const auto l = layout(440);
    EXPECT_EQ(rowCount(l), 1);
    EXPECT_EQ(std::get<1>(l.at(18)), 18);
}

TEST_F(DesignExchange, SplittingRowsOfSeveralBlocksCutsBetweenTheBlocks)
{
    QStringList sizes;
    const QList<int> offered = runWizard(*m_host, *m_main, 5, 1, QString(), &sizes);
    // Trial 5, which has several blocks per row, is offered only types 1 and 4.
    EXPECT_EQ(offered, (QList<int>{1, 4}));
    // Each block with its guard before and after it: 10 cells.
    EXPECT_EQ(sizes, (QStringList{QStringLiteral("10")}));
    const auto l = layout(5);
    EXPECT_EQ(rowCount(l), 4);
    // No cell of the new rows lies beyond position 10.
    for (const auto& [intnr, p] : l)
        EXPECT_LE(std::get<1>(p), 10);
}

TEST_F(DesignExchange, ASizeThatIsNotAWholeNumberKeepsTheDialogOpenAndTheLayout)
{
    const auto before = layout(440);
    m_host->kardexId = 440;
    bool stayed = false;
    TDesignTransformWizController::runHook() = [&](TDesignTransformWizForm& form) {
        form.lstTypes->setCurrentRow(0);
        form.next();
        // Row 0 is type 2, the first type offered for trial 440.
        form.sizeChoice(DesignOmformningType_2)->setCurrentText(QStringLiteral("zz"));
        form.run();
        // A size that cannot be read sets the error label and does not accept the dialog.
        stayed = !form.lblSizeError->text().isEmpty() && form.result() != QDialog::Accepted;
        return int(QDialog::Rejected);
    };
    TDesignTransformWizController::ExecuteDesignTransformWiz(m_host.get(), QStringLiteral("x"));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(layout(440), before);
    EXPECT_EQ(m_host->reloads, 0);
}

// 0 is a whole number: the refusal says the size must be at least 1, and the dialog stays open.
TEST_F(DesignExchange, ASizeOfZeroIsRefusedSayingWhy)
{
    m_host->kardexId = 440;
    QStringList said;
    TDesignTransformWizController::runHook() = [&](TDesignTransformWizForm& form) {
        form.lstTypes->setCurrentRow(0);
        form.next();
        // The two inputs are compared, so each message can be told apart.
        for (const char* typed : {"0", "zz"}) {
            form.sizeChoice(DesignOmformningType_2)->setCurrentText(QString::fromLatin1(typed));
            form.run();
            said << form.lblSizeError->text();
        }
        return int(QDialog::Rejected);
    };
    TDesignTransformWizController::ExecuteDesignTransformWiz(m_host.get(), QStringLiteral("x"));
    EXPECT_EQ(said,
              (QStringList{QStringLiteral("Angiv et helt tal på mindst 1."), QStringLiteral("Angiv et helt tal.")}));
    EXPECT_EQ(m_host->reloads, 0);
}

TEST_F(DesignExchange, TheServerRefusesATransformationOfAnApprovedDesignOrAnUnofferedSize)
{
    // The stored procedures are called directly, bypassing the wizard, so the server's own checks
    // are what is tested.
    EXPECT_THROW(m_dm->ExecStoredProcedure(QStringLiteral("exec TransformKardexDesign_SamlRaekker_Proc 440, 2;")),
                 std::exception); // 3 rows do not merge two by two
    EXPECT_THROW(m_dm->ExecStoredProcedure(QStringLiteral("exec TransformKardexDesign_VendGentagelse_Proc 1;")),
                 std::exception); // approved, and of a closed year
}

// What the program exports, it imports again unchanged: every demo trial with plots.
class DesignExchangeAdmin : public DesignExchange {
protected:
    void SetUp() override { start(QStringLiteral("finn")); } // role 5: every unit
    // Every stored column of the trial's plots but the row id, in internal-number order.
    QStringList plots(int id)
    {
        // The 12 columns are joined in internal-number order, with NULL written as "null" so that
        // it differs from an empty or zero value.
        QStringList out;
        QSqlQuery q(side());
        EXPECT_TRUE(
            q.prepare(QStringLiteral("SELECT intnr, rutenr, rk, parcnr, gent, delblok, parctype, lf1, lf2, "
                                     "lf3, lf4, udenvaernnr FROM design WHERE kardex_id = :id ORDER BY intnr")));
        q.bindValue(QStringLiteral(":id"), id);
        EXPECT_TRUE(q.exec());
        while (q.next()) {
            QStringList v;
            for (int i = 0; i < 12; ++i)
                v << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
            out << v.join(u'|');
        }
        return out;
    }
};

TEST_F(DesignExchangeAdmin, EveryDemoDesignImportsBackAsItWasExported)
{
    // What refuses an import whatever the text (closed years, approvals, measurements) is lifted:
    // the text the export wrote is what is under test.
    {
        QSqlQuery q(side());
        // The first year open for editing is set to 2000, every approval is removed and every
        // measurement value is emptied. After this, only the exported text decides whether the
        // import succeeds.
        for (const char* sql : {"UPDATE server_settings SET value = '2000' WHERE name = 'editFromyear'",
                                "UPDATE kardex SET DES_GODK = 'Nej'", "UPDATE parcmaal SET VAERDI = NULL",
                                "UPDATE ledmaal SET VAERDI = NULL", "UPDATE forsmaal SET VAERDI = NULL"})
            ASSERT_TRUE(q.exec(QLatin1String(sql))) << sql << q.lastError().text().toStdString();
    }
    QList<int> trials;
    {
        QSqlQuery q(side());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT DISTINCT kardex_id FROM design ORDER BY kardex_id")));
        while (q.next())
            trials << q.value(0).toInt();
    }
    // Stored designs of at least 8 trials must exist, so the round trip covers several design
    // kinds.
    ASSERT_GE(trials.size(), 8);
    for (int id : std::as_const(trials)) {
        SCOPED_TRACE("trial " + std::to_string(id));
        const QStringList before = plots(id);
        QVariantList args{id, QString()};
        m_main->shConTovelund()->invoke(QStringLiteral("getExportToCsv"), args);
        const QString text = args.value(1).toString();
        // The export holds one header line and one line per stored plot.
        EXPECT_EQ(text.count(QStringLiteral("\r\n")), before.size() + 1);
        const QVariantList r = import(id, text);
        // Slot 2 is the success flag, and the findings are printed when it is false.
        EXPECT_TRUE(r.value(2).toBool()) << r.value(4).toString().toStdString();
        EXPECT_EQ(plots(id), before);
    }
}

class DesignExchangeReader : public DesignExchange {
protected:
    void SetUp() override { start(QStringLiteral("anna")); } // role 1: reads her unit
};

TEST_F(DesignExchangeReader, TheServerChecksRightsWhateverTheClientAsks)
{
    const auto before = layout(440);
    // The reader is offered no transformation type at all.
    const QList<int> offered = runWizard(*m_host, *m_main, 440, 4, QString());
    EXPECT_TRUE(offered.isEmpty()) << "nothing is offered to a reader";
    EXPECT_THROW(m_dm->ExecStoredProcedure(QStringLiteral("exec TransformKardexDesign_SamlRaekker_Proc 440, 3;")),
                 std::exception);
    QFile in(qEnvironmentVariable("FENNARO_TEST_DATA") + QStringLiteral("/csvimport/good/input.csv"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The server refuses the reader's import even of the good case's file, and the layout stays as
    // it was.
    EXPECT_THROW(import(440, fromWindows1252(in.readAll())), std::exception);
    EXPECT_EQ(layout(440), before);
    // Reading is allowed: the export answers.
    QVariantList args{440, QString()};
    m_main->shConTovelund()->invoke(QStringLiteral("getExportToCsv"), args);
    EXPECT_TRUE(args.value(1).toString().startsWith(QStringLiteral("Plannr;")));
}

} // namespace
