// The register window's words and looks as a person meets them, offscreen against a real server:
// texts in the session's language (a note written in another language shows), a refused date
// names its short form, an attached file is named by its own name and kind, F1 asks for help in
// the groups and hosts windows.
#include "AppServerProcess.h"
#include "BrowserWindow.h"
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "FieldGrid.h"
#include "Global.h"
#include "LookupHandler.h"
#include "MaalparmFrame.h"
#include "MainWindow.h"
#include "NodeDataHandler.h"
#include "NotatDialog.h"
#include "NotaterFrame.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "ReportsFacade.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "UnitDialogs.h"
#include "ValueDelegate.h"
#include "ValueFormat.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <string_view>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

class TextsNoRestart final : public IRestarter {
public:
    void restart() override {}
};

// The help window as the addresses it was asked to show.
class TextsHelpViewer final : public IHelpViewer {
public:
    explicit TextsHelpViewer(QStringList* shown) : m_shown(shown) {}
    void ShowHelpUrl(const QString& aUrl) override { *m_shown << aUrl; }

private:
    QStringList* m_shown;
};

class TextsHelpFactory final : public IAbstractFactory {
public:
    QStringList helpShown;
    std::shared_ptr<IHelpViewer> ProduceHelpViewer() override { return std::make_shared<TextsHelpViewer>(&helpShown); }
    std::shared_ptr<IReportsFacade> ProduceReportsFacade() override { return nullptr; }
    std::shared_ptr<ILoginHandler> ProduceLoginHandler() override { return nullptr; }
    std::shared_ptr<IVersionAutoUpgrader> ProduceVersionAutoUpgrader() override { return nullptr; }
};

class TextsGlobal final : public IGlobal {
public:
    std::shared_ptr<TextsHelpFactory> factory = std::make_shared<TextsHelpFactory>();
    std::shared_ptr<IAbstractFactory> AbstractFactory() override { return factory; }
    IPrintBrowser* HelpPrintBrowserForm() override { return nullptr; }
    IPrintBrowser* KeepPrintBrowserForm() override { return nullptr; }
    std::shared_ptr<IReportsFacade> ReportsFacadeSingleton() override { return nullptr; }
    std::shared_ptr<ITrivelsksenhederAvailableToUserOrdered> units =
        std::make_shared<TTrivelsksenhederAvailableToUserOrdered>();
    std::shared_ptr<ITrivelsksenhederAvailableToUserOrdered> TrivelsksenhederAvailableToUserOrdered() override
    {
        return units;
    }
};

class RegisterTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QLocale::setDefault(QLocale(QLocale::Danish, QLocale::Denmark));
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        TConfig::FreeInstance();
        m_services = std::make_unique<ScopedServices>(&m_prompt, &m_shell, &m_clock, nullptr, &m_files);
        m_global = std::make_shared<TextsGlobal>();
        SetGlobalInstance(m_global);
        TValueDelegate::setRefusalHandler([](std::exception_ptr e) {
            GetExceptProcessor()->ProcessException(e);
            return true;
        });
        setDialogRunner([](QDialog*) { return int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        delete m_w.data();
        TTranslator::instance().closeLanguageStrings();
        TValueDelegate::setRefusalHandler({});
        setDialogRunner({});
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        FreeGlobalInstance();
        TConfig::FreeInstance();
        fennaro::testing::releaseClientFolders();
        QLocale::setDefault(m_locale);
    }

    // bent's register window (unit 11, 2025) in a language, on a trial.
    void open(const QString& language = QString(), int trial = 2)
    {
        delete m_w.data();
        TTranslator::instance().closeLanguageStrings();
        TLookupHandler::FreeInstance();
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->setRestarter(&m_restarter);
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        if (!language.isEmpty()) {
            m_dm->translate = [](const QString& m, const QString& n, const QString& d) {
                return getTranslation(m, n, d);
            };
            m_dm->setLanguageId(language);
            TfrmStartup::LoadLanguageStringsFromDatabase(m_dm.get());
        }
        SettingsStore& s = SettingsStore::user();
        s.writeString(QStringLiteral("FormSetup"), QStringLiteral("base"), QStringLiteral("11, Landsforsøg Sjælland"));
        s.writeString(QStringLiteral("FormSetup"), QStringLiteral("hostaar"), QStringLiteral("2025"));
        m_w = new TfrmMain;
        m_w->resize(1100, 720);
        m_w->show();
        QApplication::setActiveWindow(m_w);
        m_w->tmStartupTimer();
        EXPECT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), trial));
    }
    void page(int p)
    {
        m_w->pgcMain->setCurrentIndex(p);
        ASSERT_EQ(m_w->currentPage(), p);
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString p = m_dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }

    QTemporaryDir m_dir;
    QLocale m_locale;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    RecordingShell m_shell;
    FakeClock m_clock;
    ScriptedFileDialog m_files;
    std::unique_ptr<ScopedServices> m_services;
    std::shared_ptr<TextsGlobal> m_global;
    TextsNoRestart m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
    QPointer<TfrmMain> m_w;
};

} // namespace

// A note written only in Danish shows its text in an English session's notes list.
TEST_F(RegisterTexts, ANoteWrittenInAnotherLanguageShowsItsText)
{
    open(QStringLiteral("en"), 3);
    page(pgNotater);
    ClientDataSet* n = m_w->dtm()->cdNotater();
    ASSERT_TRUE(n->locate(QStringLiteral("id"), 3));
    TwwDBGrid* grid = static_cast<TframeNotater*>(m_w->frame(pgNotater))->grNotater;
    auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
    const QModelIndex cell = grid->model()->index(n->recNo() - 1, shown->columnOf(QStringLiteral("NOTAT")));
    EXPECT_EQ(cell.data().toString(), QStringLiteral("Gylle udbragt med slæbeslanger."));
    // A note with its own English text keeps it.
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    page(pgList);
    page(pgNotater);
    ASSERT_TRUE(n->locate(QStringLiteral("id"), 1));
    EXPECT_EQ(n->fieldByName(QStringLiteral("NOTAT")).asString(), QStringLiteral("Even emergence across the trial."));
}

// The trial treatments' last column is titled in the session's language.
TEST_F(RegisterTexts, TheTreatmentsInfoColumnSpeaksTheSessionsLanguage)
{
    const struct {
        const char* language;
        const char* title;
    } cases[] = {{"da", "Suppl. info"}, {"en", "Extra info"}, {"no", "Tilleggsinfo"}, {"sv", "Övrig info"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        open(QString::fromLatin1(c.language));
        page(pgForsbeh);
        QStringList titles;
        for (QTableView* g : m_w->frame(pgForsbeh)->findChildren<QTableView*>())
            for (int col = 0; col < g->model()->columnCount(); ++col)
                titles << g->model()->headerData(col, Qt::Horizontal).toString();
        EXPECT_TRUE(titles.contains(QString::fromUtf8(c.title))) << titles.join(u'|').toStdString();
    }
}

// A date typed into a date parameter that is no date is refused naming its column and the short form
// the field also takes; the short form is stored.
TEST_F(RegisterTexts, ARefusedMeasuringDateNamesItsShortForm)
{
    const struct {
        const char* language;
        const char* shortForm;
    } cases[] = {{"da", "Evt. forkortet: dd.mm."}, {"en", "Or shortened: dd.mm."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        open(QString::fromLatin1(c.language));
        page(pgMaalparm);
        auto* mp = static_cast<TframeMaalparm*>(m_w->frame(pgMaalparm));
        mp->selectItems({mp->itemOfParm(3)}); // a date at trial level
        mp->flushGridLoad();
        TDBGrid* grid = mp->grForsmaal;
        auto* shown = static_cast<dataset::ClientDataSetModel*>(grid->sourceModel());
        const QModelIndex cell =
            grid->model()->index(0, shown->columnOf(mp->registry()->Items(0).ValueField->fieldName()));
        auto type = [&](const QString& text) {
            grid->setFocus();
            grid->setCurrentIndex(cell);
            QTest::keyClicks(grid, text.left(1));
            QLineEdit* editor = nullptr;
            for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible()) editor = e;
            EXPECT_TRUE(editor);
            if (!editor) return;
            QTest::keyClicks(editor, text.mid(1));
            QTest::keyClick(editor, Qt::Key_Return);
            if (editor->isVisible()) QTest::keyClick(editor, Qt::Key_Escape);
        };
        m_prompt.asked.clear();
        type(QStringLiteral("32.13.2025"));
        ASSERT_EQ(m_prompt.asked.size(), 1);
        EXPECT_TRUE(m_prompt.asked[0].text.trimmed().endsWith(QString::fromUtf8(c.shortForm)))
            << m_prompt.asked[0].text.toStdString();
        if (c.language != std::string_view("en")) continue;
        // The short form is taken, in the last session.
        m_prompt.asked.clear();
        type(QStringLiteral("12.08"));
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
        mp->selectItems({mp->itemOfParm(1)}); // leaving the parameter saves it
        const QDate expected(QDate::currentDate().year(), 8, 12);
        EXPECT_EQ(m_server.storedValue(QStringLiteral("select VAERDI from forsmaal where maalparm_id = 3")).toInt(),
                  dayNumberFromDate(expected));
    }
}

// A text file attached to a note is named by the buttons as a file, not a picture, and its viewer is
// titled with the file's own name.
TEST_F(RegisterTexts, AnAttachedFileIsNamedAsWhatItIs)
{
    open();
    page(pgNotater);
    ASSERT_TRUE(m_w->dtm()->cdNotater()->locate(QStringLiteral("id"), 1));
    const QString txt = file(QStringLiteral("notes.txt"), QByteArrayLiteral("Besøg 12. juni"));
    QString showCaption, deleteCaption, viewerTitle;
    setDialogRunner([&](QDialog* d) {
        auto* n = static_cast<TdlNotat*>(d);
        n->prepare();
        n->show();
        EXPECT_TRUE(n->attachFile(txt));
        showCaption = n->btnShowFoto->text();
        deleteCaption = n->btnFoto->text();
        m_shell.openResult = false; // no desktop program: the program's own window
        QTest::mouseClick(n->btnShowFoto, Qt::LeftButton);
        m_shell.openResult = true;
        if (auto* viewer = n->findChild<QDialog*>(QStringLiteral("frmTextFile"))) {
            viewerTitle = viewer->windowTitle();
            viewer->close();
        }
        n->reject();
        return int(QDialog::Rejected);
    });
    m_w->action(QStringLiteral("acEditNotat"))->trigger();
    setDialogRunner({});
    EXPECT_EQ(showCaption, QStringLiteral("Vis fil"));
    EXPECT_EQ(deleteCaption, QStringLiteral("Slet fil"));
    EXPECT_TRUE(viewerTitle.contains(QStringLiteral("notes.txt"))) << viewerTitle.toStdString();
}

// F1 in the trial groups' and the hosts' windows does what their help buttons do: the topic's help (or,
// where the table holds no web address for it, the message that there is none).
TEST_F(RegisterTexts, FOneAsksForHelpInTheGroupsAndHostsWindows)
{
    open();
    auto outcome = [this] {
        QStringList o = m_global->factory->helpShown;
        for (const auto& a : m_prompt.asked)
            o << a.text;
        m_global->factory->helpShown.clear();
        m_prompt.asked.clear();
        return o;
    };
    for (const char* command : {"acFsGruppe", "acForsVrt"}) {
        SCOPED_TRACE(command);
        outcome();
        QStringList byButton, byKey;
        setDialogRunner([&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            QCoreApplication::processEvents();
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnHjaelp")), Qt::LeftButton);
            byButton = outcome();
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F1);
            byKey = outcome();
            return int(QDialog::Accepted);
        });
        m_w->action(QLatin1String(command))->trigger();
        setDialogRunner({});
        ASSERT_EQ(byButton.size(), 1);
        EXPECT_EQ(byKey, byButton);
    }
}

// The measurement help says when values are saved: when the parameter or the page is left.
TEST_F(RegisterTexts, TheMeasurementHelpSaysWhenValuesAreSaved)
{
    const struct {
        const char* language;
        const char* says;
    } cases[] = {{"da", "måleparameteren"}, {"en", "parameter"}, {"no", "måleparameteren"}, {"sv", "mätparametern"}};
    for (const auto& c : cases)
        EXPECT_TRUE(m_server
                        .storedValue(QStringLiteral("select body from help_pages where topic = 'maaltid' and "
                                                    "languageId = '%1'")
                                         .arg(QLatin1String(c.language)))
                        .toString()
                        .contains(QString::fromUtf8(c.says)))
            << c.language;
}
