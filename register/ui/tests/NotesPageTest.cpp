// The notes of a trial offscreen against a real stand-in server: the notes page's save on
// leaving, new notes and their subjects, the note dialog's save and cancel paths with
// attachments, notes in other languages, a reader's look and a save over another's change.

#include "AppServerProcess.h"
#include "Application.h"
#include "BrowserWindow.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DataGrid.h"
#include "DesignTab.h"
#include "DomainClasses.h"
#include "FieldGrid.h"
#include "FieldLinks.h"
#include "FrameGrundbeh.h"
#include "Global.h"
#include "GrundoplFrame.h"
#include "Guard.h"
#include "KeptChangesWindow.h"
#include "LookupCombo.h"
#include "LookupHandler.h"
#include "MainWindow.h"
#include "MapPointer.h"
#include "NotatDialog.h"
#include "NotatLogic.h"
#include "NotaterFrame.h"
#include "Paths.h"
#include "PersonTyping.h"
#include "RecoveredChanges.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterKeptChanges.h"
#include "RegisterPagesFixture.h"
#include "RegisterSteps.h"
#include "RegisterWindowFixture.h"
#include "ReportsFacade.h"
#include "SecondSession.h"
#include "SettingsStore.h"
#include "ShownCaption.h"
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
#include <QScopeGuard>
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
#include <utility>

using namespace fennaro;
using dataset::ClientDataSet;
using fennaro::testing::RegisterPages;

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

// A note's subject is named as the dialog labels it ("Vedrørende") wherever a value of it is told of (kept at
// a lost connection, refused, reconciled), not by its column's name.
TEST_F(RegisterPages, TheNoteDialogsFieldsAreNamedAsItsLabelsSayThem)
{
    installShownCaptions();
    const auto unwire = qScopeGuard([] { dataset::setShownCaptionSource({}); });
    open();
    QStringList named;
    QString shownLabel;
    setDialogRunner([&](QDialog* d) {
        auto* n = static_cast<TdlNotat*>(d);
        n->show();
        ClientDataSet* notes = m_w->dtm()->cdNotater();
        named << dataset::shownCaption(notes->fieldByName(QStringLiteral("lsnnr")));
        auto* label = n->findChild<QLabel*>(QStringLiteral("lblVedr"));
        if (label) shownLabel = label->text().remove(u'&').remove(u':').trimmed();
        QTest::mouseClick(n->findChild<QPushButton*>(QStringLiteral("btnAnnuller")), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    m_w->action(QStringLiteral("acAddNotat"))->trigger();
    setDialogRunner({});
    ASSERT_FALSE(shownLabel.isEmpty());
    EXPECT_EQ(named, QStringList{shownLabel});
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

// bent and eva make a note on one trial at the same moment: the server makes bent's note, then eva's,
// before bent's window has read its notes again. bent's dialog edits his own note; eva writes and
// saves hers meanwhile; bent's Annuller removes his note only, and eva's stays with her text.
TEST_F(RegisterPages, TwoPeopleMakingANoteAtOnceEachKeepTheirOwn)
{
    open();
    page(pgNotater);
    fennaro::testing::SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    const QString rdm = QStringLiteral("rdmMidasServer");
    const int newest = server(QStringLiteral("select coalesce(max(id), 0) from notater")).toInt();
    // eva's "Nyt notat" reaches the server while bent's window waits to read its notes again.
    struct Meanwhile final : ISleeper {
        std::function<void()> happens;
        void sleepMs(int) override
        {
            if (auto f = std::exchange(happens, {})) f();
        }
    } sleeper;
    int evas = 0;
    sleeper.happens = [&] { evas = eva.call(rdm, QStringLiteral("addNotat"), {2}).toInt(); };
    m_services.reset();
    startServices(&sleeper, &m_files);
    const QString hers = QStringLiteral("EVA-NY");
    int edited = 0;
    setDialogRunner([&](QDialog* d) {
        auto* n = static_cast<TdlNotat*>(d);
        n->show();
        n->prepare();
        edited = notes()->fieldByName(QStringLiteral("id")).asInteger();
        EXPECT_GT(evas, newest) << "eva's note was not made meanwhile";
        const QVariant evasText = server(
            QStringLiteral("select id from notater_language where notater_id = :n and languageid = 'da'"), {evas});
        EXPECT_EQ(eva.change(rdm, QStringLiteral("prvNotager_language"),
                             {{QStringLiteral("pNotaterId"), evas}, {QStringLiteral("pUserId"), 0}},
                             QStringLiteral("id"), evasText, QStringLiteral("notat"), hers),
                  QString());
        QTest::keyClicks(n->meNotat, QStringLiteral("bent skriver"));
        QTest::mouseClick(n->findChild<QPushButton*>(QStringLiteral("btnAnnuller")), Qt::LeftButton);
        return n->result();
    });
    m_w->action(QStringLiteral("acAddNotat"))->trigger();
    setDialogRunner({});
    const int bents = newest + 1; // the server made bent's first
    ASSERT_EQ(evas, newest + 2);
    EXPECT_EQ(edited, bents) << "bent's dialog opened on another person's note";
    EXPECT_EQ(server(QStringLiteral("select count(*) from notater where id = :n"), {bents}).toInt(), 0)
        << "bent's cancelled note stayed";
    EXPECT_EQ(server(QStringLiteral("select count(*) from notater where id = :n"), {evas}).toInt(), 1)
        << "bent's Annuller removed eva's note";
    EXPECT_EQ(
        server(QStringLiteral("select notat from notater_language where notater_id = :n and languageid = 'da'"), {evas})
            .toString(),
        hers);
    EXPECT_TRUE(notes()->locate(QStringLiteral("id"), evas)) << "eva's note is not listed";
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

// The auto-save that comes while the note window is open leaves the note to the window: the date the person
// changed there goes with OK, and Annuller leaves the note as it was stored.
TEST_F(RegisterPages, TheAutoSaveLeavesANoteOpenInItsWindowToItsOkOrAnnuller)
{
    open();
    page(pgNotater);
    ASSERT_TRUE(notes()->locate(QStringLiteral("id"), 1));
    const QString stored = QStringLiteral("select date(DATO) from notater where id = 1");
    const QString before = server(stored).toString();
    const QDate typedDate(2025, 6, 1);
    ASSERT_NE(before, typedDate.toString(Qt::ISODate));
    TdtmMain* dtm = m_w->dtm();
    const struct {
        const char* button;
        QString saved; // on the server once the window has closed
    } cases[] = {{"btnAnnuller", before}, {"btnOK", typedDate.toString(Qt::ISODate)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(notes()->locate(QStringLiteral("id"), 1));
        QString duringDialog;
        setDialogRunner([&](QDialog* d) {
            auto* n = static_cast<TdlNotat*>(d);
            n->show();
            QTest::mouseClick(n->edDato, Qt::LeftButton);
            fennaro::testing::PersonKeys erase = fennaro::testing::press(Qt::Key_End);
            for (int i = 0; i < n->edDato->text().size(); ++i)
                erase << fennaro::testing::press(Qt::Key_Backspace);
            EXPECT_TRUE(fennaro::testing::typeAsPerson(
                {erase, fennaro::testing::typed(QStringLiteral("01.06.2025")), fennaro::testing::press(Qt::Key_Tab)}));
            EXPECT_EQ(notes()->fieldByName(QStringLiteral("DATO")).asDateTime().date(), typedDate);
            dtm->tmUpdateDataTimer(); // the auto-save mark is set and the keep-alive answers
            dtm->KeepAliveOk(m_dm.get());
            duringDialog = server(stored).toString();
            EXPECT_TRUE(dtm->dataToUpdate()); // the save waits for the window
            QTest::mouseClick(n->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
            return d->result();
        });
        m_w->action(QStringLiteral("acEditNotat"))->trigger();
        setDialogRunner({});
        EXPECT_EQ(duringDialog, before);
        EXPECT_EQ(server(stored).toString(), c.saved);
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    }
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

namespace {
// A click into a window as the window manager passes it on: the window clicked becomes the active one
// (offscreen there is no window manager to do it), then the press and release land where they point.
void clickInWindow(QWidget* w, QPoint at = QPoint())
{
    QWidget* top = w->window();
    if (QApplication::activeWindow() != top) {
        top->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(top));
    }
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    // The keys that follow go to the window clicked.
    EXPECT_TRUE(QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }, 10000))
        << "the click left "
        << qPrintable(QApplication::activeWindow() ? QApplication::activeWindow()->objectName()
                                                   : QStringLiteral("no window"))
        << " active";
}

// How the connection is found lost while the note dialog is open: the keep-alive's tick, or OK.
enum class NoteLostBy { KeepAlive, Ok };
} // namespace

// bent opens a note with a double click, types a line into its text, clicks the time and types there;
// the server ends while the dialog is open. Whether the keep-alive finds it or his OK does, the text
// and the time he typed are kept, the restart's message lists them, and at his next sign-in they are
// stored into that note once.
TEST_F(RegisterPages, ANoteTypedWhenTheServerIsGoneIsKeptAndStoredOnce)
{
    using namespace fennaro::testing;
    const struct {
        NoteLostBy by;
        const char* text; // added to the note's text
        const char* time;
    } cases[] = {{NoteLostBy::KeepAlive, "Bladlus i kanten", "kl 10"}, {NoteLostBy::Ok, "Jordslag i blok 2", "morgen"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        m_clock.advance(60000); // each restart keeps its changes in a folder of its own
        ExceptHandling::reset();
        setExceptionRouter([] { processCurrentException(); });
        installRecoveryCollector();
        const auto unwire = qScopeGuard([] {
            TdtmCommon::recoveryCollector() = nullptr;
            setExceptionRouter({});
            ExceptHandling::reset();
        });
        // The session's texts loaded as at start: the fields are named as the person reads them.
        openIn(QStringLiteral("bent"), {}, QStringLiteral("da"), fennaro::testing::kRegisterUnit11,
               QStringLiteral("2025"));
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
        ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
        page(pgNotater);
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_w));
        // A click on the list's first note makes it current.
        TwwDBGrid* g = static_cast<TframeNotater*>(m_w->frame(pgNotater))->grNotater;
        const QModelIndex cell = g->model()->index(0, 0);
        g->scrollTo(cell);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
        const int note = notes()->fieldByName(QStringLiteral("id")).asInteger();
        ASSERT_GT(note, 0);
        const QString textOf =
            QStringLiteral("select notat from notater_language where notater_id = %1 and languageid = 'da'").arg(note);
        const QString timeOf =
            QStringLiteral("select tid from notater_language where notater_id = %1 and languageid = 'da'").arg(note);
        const QString before = server(textOf).toString();
        const QString text = before + QString::fromUtf8(c.text), time = QString::fromUtf8(c.time);
        ASSERT_NE(server(timeOf).toString(), time);
        m_prompt.asked.clear();
        bool opened = false, restarted = false;
        setDialogRunner([&](QDialog* d) {
            EXPECT_FALSE(opened) << "a second note dialog opened";
            if (opened) return int(QDialog::Rejected);
            opened = true;
            auto* dlg = static_cast<TdlNotat*>(d);
            dlg->setWindowModality(Qt::ApplicationModal); // as the program runs it
            dlg->show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
            // A click below the text puts the cursor at its end.
            QWidget* page = dlg->meNotat->viewport();
            clickInWindow(page, QPoint(page->width() - 4, page->height() - 4));
            EXPECT_TRUE(typeAsPerson({typed(QString::fromUtf8(c.text))}));
            EXPECT_EQ(dlg->meNotat->toPlainText(), text);
            clickInWindow(dlg->edTid);
            EXPECT_TRUE(typeAsPerson({press(Qt::Key_End), press(Qt::Key_A, Qt::ControlModifier), typed(time)}));
            m_server.kill(); // the server ends while the dialog is open
            if (c.by == NoteLostBy::KeepAlive) {
                m_dm->tmKeepAlive()->setInterval(50);
                m_dm->tmKeepAlive()->start();
            } else {
                QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
            }
            restarted = QTest::qWaitFor([this] { return m_dm->RestartingPCVL(); }, 30000);
            return int(QDialog::Rejected);
        });
        // A key on the note's row opens it.
        ASSERT_TRUE(g->hasFocus());
        ASSERT_TRUE(typeAsPerson({press(Qt::Key_Space)}));
        setDialogRunner({});
        ASSERT_TRUE(opened) << "the key opened no note";
        ASSERT_TRUE(restarted) << "the program did not restart";

        ASSERT_FALSE(m_prompt.asked.isEmpty()) << "nothing was said";
        const QString said = m_prompt.asked[0].text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("Forbindelsen til serveren er afbrudt."))) << said.toStdString();
        EXPECT_TRUE(said.contains(text)) << said.toStdString();
        EXPECT_TRUE(said.contains(time)) << said.toStdString();
        // Each field as the dialog's label names it.
        EXPECT_TRUE(said.contains(QStringLiteral("Tid: ")) && said.contains(QStringLiteral("Notat: ")))
            << said.toStdString();
        const QStringList kept = recoveredChangeFolders();
        ASSERT_EQ(kept.size(), 1) << said.toStdString();

        closeWindow();
        ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        EXPECT_EQ(server(textOf).toString(), before);
        registerRegisterKeptChanges();
        const auto unregister = qScopeGuard([] { registerKeptChangeSaver(QStringLiteral("rdmMidasServer"), {}); });
        recoveredChangesShower() = [](QDialog* d) {
            auto* w = qobject_cast<TfrmKeptChanges*>(d);
            ASSERT_TRUE(w);
            d->show();
            QTest::mouseClick(w->btnGem, Qt::LeftButton, Qt::NoModifier, w->btnGem->rect().center());
            d->reject();
        };
        const auto unshow = qScopeGuard([] { recoveredChangesShower() = nullptr; });
        signIn(QStringLiteral("bent"));
        m_prompt.asked.clear();
        m_prompt.answers.enqueue(PromptButton::Yes);
        offerRecoveredChanges();
        EXPECT_EQ(server(textOf).toString(), text);
        EXPECT_EQ(server(timeOf).toString(), time);
        EXPECT_EQ(server(QStringLiteral("select count(*) from notater_language where notater_id = :n and languageid = "
                                        "'da'"),
                         {note})
                      .toInt(),
                  1);
        EXPECT_TRUE(recoveredChangeFolders().isEmpty());
    }
}

// bent types into a note, attaches a file, and the server ends; his Annuller gives the text up before the
// attachment goes back: the restart keeps nothing of what he cancelled, and nothing is offered of it.
TEST_F(RegisterPages, ANoteCancelledWhenTheServerIsGoneKeepsNothingOfItsText)
{
    using namespace fennaro::testing;
    ExceptHandling::reset();
    setExceptionRouter([] { processCurrentException(); });
    installRecoveryCollector();
    const auto unwire = qScopeGuard([] {
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
    });
    openIn(QStringLiteral("bent"), {}, QStringLiteral("da"), kRegisterUnit11, QStringLiteral("2025"));
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    page(pgNotater);
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_w));
    TwwDBGrid* g = static_cast<TframeNotater*>(m_w->frame(pgNotater))->grNotater;
    const QModelIndex cell = g->model()->index(0, 0);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    const QString pdf = file(QStringLiteral("kant.pdf"), QByteArrayLiteral("%PDF-1.4 kant"));
    const QString typedText = QStringLiteral("Skal ikke gemmes");
    m_prompt.asked.clear();
    bool restarted = false;
    setDialogRunner([&](QDialog* d) {
        auto* dlg = static_cast<TdlNotat*>(d);
        dlg->setWindowModality(Qt::ApplicationModal); // as the program runs it
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
        QWidget* page = dlg->meNotat->viewport();
        clickInWindow(page, QPoint(page->width() - 4, page->height() - 4));
        EXPECT_TRUE(typeAsPerson({typed(typedText)}));
        m_files.names.enqueue(pdf);
        QTest::mouseClick(dlg->btnFile, Qt::LeftButton);
        EXPECT_TRUE(dlg->FFotoExists) << "the file was not attached";
        m_server.kill(); // the server ends while the dialog is open
        QTest::mouseClick(dlg->btnAnnuller, Qt::LeftButton);
        restarted = QTest::qWaitFor([this] { return m_dm->RestartingPCVL(); }, 30000);
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(g->hasFocus());
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_Space)})); // a key on the note's row opens it
    setDialogRunner({});
    ASSERT_TRUE(restarted) << "the program did not restart";
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_FALSE(m_prompt.asked[0].text.contains(typedText)) << m_prompt.asked[0].text.toStdString();
    for (const QString& kept : recoveredChangeFolders())
        EXPECT_FALSE(describeRecoveredChanges(kept).contains(typedText))
            << describeRecoveredChanges(kept).toStdString();
}
