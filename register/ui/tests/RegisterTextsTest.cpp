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
#include "NotatLogic.h"
#include "NotaterFrame.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterWindowFixture.h"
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
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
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

class RegisterTexts : public fennaro::testing::RegisterWindowFixture {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Danish, QLocale::Denmark));
        ASSERT_NO_FATAL_FAILURE(startServer());
        TConfig::FreeInstance();
        startServices(nullptr, &m_files);
        m_global = std::make_shared<fennaro::testing::RecordingGlobal>();
        useGlobal(m_global);
        refuseValuesAsTheProgramDoes();
        cancelEveryDialog();
    }

    // bent's register window (unit 11, 2025) in a language, on a trial.
    void open(const QString& language = QString(), int trial = 2)
    {
        closeWindow();
        TTranslator::instance().closeLanguageStrings();
        TLookupHandler::FreeInstance();
        signIn(QStringLiteral("bent"), language);
        openWindow(fennaro::testing::kRegisterUnit11, QStringLiteral("2025"), true, QSize(1100, 720));
        EXPECT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), trial));
    }
    ScriptedFileDialog m_files;
    std::shared_ptr<fennaro::testing::RecordingGlobal> m_global;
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

// An amount is titled per hectare, the unit it is stored in, in every language: the basic treatments'
// amount and the trial treatments' amounts per hectare.
TEST_F(RegisterTexts, AmountsAreTitledInTheUnitTheyAreStoredIn)
{
    const struct {
        const char* language;
        const char* basic;
        const char* trial;
    } cases[] = {{"da", "Mængde/ha", "Pr. ha."},
                 {"en", "Amount/ha", "Per ha"},
                 {"no", "Mengde/ha", "Pr. ha."},
                 {"sv", "Mängd/ha", "Per ha"}};
    const auto titlesOf = [this](int p) {
        page(p);
        QStringList titles;
        for (QTableView* g : m_w->frame(p)->findChildren<QTableView*>())
            for (int col = 0; col < g->model()->columnCount(); ++col)
                titles << g->model()->headerData(col, Qt::Horizontal).toString().replace(u'\n', u' ');
        return titles;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        open(QString::fromLatin1(c.language));
        const QStringList basic = titlesOf(pgGrundbeh);
        EXPECT_TRUE(basic.contains(QString::fromUtf8(c.basic))) << basic.join(u'|').toStdString();
        const QStringList trial = titlesOf(pgForsbeh);
        EXPECT_TRUE(trial.contains(QString::fromUtf8(c.trial))) << trial.join(u'|').toStdString();
        for (const QStringList& titles : {basic, trial})
            for (const QString& t : titles)
                EXPECT_FALSE(t.contains(QStringLiteral("/da")) || t.contains(QStringLiteral(" da.")))
                    << t.toStdString();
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

// An attached file keeps its own name, and only its name: a person who reopens the note in another
// session and shows the file sees it titled with that name, and the desktop's program is handed a file
// of that name inside a fresh temporary folder. A name given with folders (of either desktop's kind,
// or "..") is kept without them.
TEST_F(RegisterTexts, AReopenedAttachmentIsShownUnderItsOwnName)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
    const struct {
        const char* picked; // the path the file dialog gives, under the test's folder
        const char* onDisk; // the file there
        const char* name;   // the name kept and shown
    } cases[] = {{"notes.txt", "notes.txt", "notes.txt"},
                 {"sub/../besoeg.txt", "besoeg.txt", "besoeg.txt"},
                 {"..\\..\\windows\\juni.txt", "..\\..\\windows\\juni.txt", "juni.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked);
        file(QString::fromUtf8(c.onDisk), QByteArrayLiteral("Besøg 12. juni"));
        const QString picked = m_dir.filePath(QString::fromUtf8(c.picked));
        open();
        page(pgNotater);
        ASSERT_TRUE(m_w->dtm()->cdNotater()->locate(QStringLiteral("id"), 1));
        // Attach the file and save the note with OK.
        setDialogRunner([&](QDialog* d) {
            auto* n = static_cast<TdlNotat*>(d);
            n->show();
            QApplication::setActiveWindow(n);
            if (n->FFotoExists) QTest::mouseClick(n->btnFoto, Qt::LeftButton); // the file of the case before goes first
            m_files.names.enqueue(picked);
            QTest::mouseClick(n->btnFile, Qt::LeftButton);
            EXPECT_TRUE(n->FFotoExists);
            QTest::mouseClick(n->btnOK, Qt::LeftButton);
            return n->result();
        });
        m_w->action(QStringLiteral("acEditNotat"))->trigger();
        setDialogRunner({});
        EXPECT_EQ(m_server.storedValue(QStringLiteral("select FileName from notaterfoto where id = 1")).toString(),
                  QLatin1String(c.name));

        // Another session, a fresh window: the note's file is shown under its name.
        open();
        page(pgNotater);
        ASSERT_TRUE(m_w->dtm()->cdNotater()->locate(QStringLiteral("id"), 1));
        QString title;
        m_shell.opened.clear();
        setDialogRunner([&](QDialog* d) {
            auto* n = static_cast<TdlNotat*>(d);
            n->show();
            QApplication::setActiveWindow(n);
            EXPECT_EQ(n->btnShowFoto->text(), QStringLiteral("Vis fil"));
            QTest::mouseClick(n->btnShowFoto, Qt::LeftButton); // the desktop's program
            m_shell.openResult = false;                        // none: the program's own window
            QTest::mouseClick(n->btnShowFoto, Qt::LeftButton);
            m_shell.openResult = true;
            if (auto* viewer = n->findChild<QDialog*>(QStringLiteral("frmTextFile"))) {
                title = viewer->windowTitle();
                viewer->close();
            }
            QTest::mouseClick(n->btnAnnuller, Qt::LeftButton);
            return n->result();
        });
        m_w->action(QStringLiteral("acEditNotat"))->trigger();
        setDialogRunner({});
        EXPECT_EQ(title, QLatin1String(c.name));
        ASSERT_EQ(m_shell.opened.size(), 2);
        for (const QUrl& opened : std::as_const(m_shell.opened)) {
            const QFileInfo shown(opened.toLocalFile());
            EXPECT_EQ(shown.fileName(), QLatin1String(c.name));
            EXPECT_EQ(shown.absoluteDir().absolutePath().section(u'/', 0, -2), QDir(QDir::tempPath()).absolutePath());
            EXPECT_TRUE(shown.exists());
        }
    }
}

// The file a viewer is handed lies in its own folder whatever the kept name says: a name that is
// not one plain file name on every desktop is written as "a" with the attachment's extension.
TEST(AttachmentNames, ANameIsKeptBareAndWrittenOnlyWhereItIsOneFileOfItsFolder)
{
    const struct {
        const char* path;
        const char* kept;    // the name the attachment keeps
        const char* written; // the file written for the viewer of a "txt" attachment so named
    } cases[] = {{"/home/bent/notes.txt", "notes.txt", "notes.txt"},
                 {"C:\\Users\\bent\\Besøg juni.TXT", "Besøg juni.TXT", "Besøg juni.TXT"},
                 {"/tmp/../..", "", "a.txt"},
                 {"/tmp/x/", "", "a.txt"},
                 {"/tmp/a\nb.txt", "", "a.txt"},
                 {"/tmp/\u202Etxt.exe", "", "a.txt"},
                 {"/tmp/C:notes.txt", "C:notes.txt", "a.txt"},
                 {"/tmp/notes.txt:stream", "notes.txt:stream", "a.txt"},
                 {"/tmp/CON.txt", "CON.txt", "a.txt"},
                 {"/tmp/notes.pdf", "notes.pdf", "a.txt"},
                 {"/tmp/notes.txt.", "notes.txt.", "a.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString kept = notat::attachmentName(QString::fromUtf8(c.path));
        EXPECT_EQ(kept, QString::fromUtf8(c.kept));
        EXPECT_EQ(notat::viewerFileName(kept, QStringLiteral("txt")), QString::fromUtf8(c.written));
        QString error;
        const QString target =
            notat::writeDocumentForViewer(QByteArrayLiteral("x"), QStringLiteral("txt"), &error, kept);
        ASSERT_FALSE(target.isEmpty()) << error.toStdString();
        EXPECT_EQ(QFileInfo(target).fileName(), QString::fromUtf8(c.written));
        EXPECT_EQ(QFileInfo(target).absoluteDir().absolutePath().section(u'/', 0, -2),
                  QDir(QDir::tempPath()).absolutePath());
    }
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

// The list's classification and unit columns carry their own titles in every language, on the screen
// and in the clipboard copy, in normal and in series mode (where the unit column is shown last).
TEST_F(RegisterTexts, TheListsColumnTitlesFollowTheirFields)
{
    const struct {
        const char* language;
        const char* classification;
        const char* unit;
    } cases[] = {{"da", "Klassifikation", "Trivelsksenhed"},
                 {"en", "Classification", "Trial unit"},
                 {"no", "Klassifisering", "Forsøksenhet"},
                 {"sv", "Klassificering", "Försöksenhet"}};
    const auto titleOf = [this](const QString& field) {
        for (int c = 0; c < m_w->grForslist->columnCount(); ++c)
            if (m_w->grForslist->column(c).fieldName == field) return m_w->grForslist->column(c).title;
        return QString();
    };
    const auto copiedTitles = [this] {
        QGuiApplication::clipboard()->clear();
        m_w->action(QStringLiteral("acCopyClipboard"))->trigger();
        return QGuiApplication::clipboard()->text().section(QStringLiteral("\r\n"), 0, 0).split(u'\t');
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const QString classification = QString::fromUtf8(c.classification);
        const QString unit = QString::fromUtf8(c.unit);
        closeWindow();
        TTranslator::instance().closeLanguageStrings();
        TLookupHandler::FreeInstance();
        signIn(QStringLiteral("finn"), QString::fromLatin1(c.language));
        openWindow(fennaro::testing::kRegisterUnit11, QStringLiteral("2025"), true, QSize(1100, 720));
        EXPECT_EQ(titleOf(QStringLiteral("Klassifikation")), classification);
        QStringList copied = copiedTitles();
        EXPECT_TRUE(copied.contains(classification)) << copied.join(u'|').toStdString();
        EXPECT_FALSE(copied.contains(unit)) << copied.join(u'|').toStdString();

        setDialogRunner([](QDialog* d) {
            auto* f = qobject_cast<TAvanceretSoegningForm*>(d);
            if (!f) return int(QDialog::Rejected);
            f->cbFagomraade->setCurrentIndex(0);
            f->cbHoestaar->setCurrentIndex(f->cbHoestaar->findText(QStringLiteral("2025")));
            f->accept();
            return f->result();
        });
        m_w->action(QStringLiteral("acSerieTilstand"))->trigger();
        cancelEveryDialog();
        ASSERT_TRUE(m_w->seriesMode());
        EXPECT_EQ(titleOf(QStringLiteral("Klassifikation")), classification);
        EXPECT_EQ(titleOf(QStringLiteral("Tvk_Nr")), unit);
        copied = copiedTitles();
        ASSERT_GE(copied.size(), 3);
        EXPECT_EQ(copied.at(copied.size() - 3), classification) << copied.join(u'|').toStdString();
        EXPECT_EQ(copied.at(copied.size() - 2), unit) << copied.join(u'|').toStdString();
    }
}
