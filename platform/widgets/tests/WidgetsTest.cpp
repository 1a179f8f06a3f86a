/*
 * Exercises the widget layer against a running Qt application: the prompt service's message boxes
 * and text question, the file dialog's date column, the plain-text helpers, the wait cursor and
 * wait window, the crash dialog's report file and message, a data grid's column titles, a radio
 * group's index and the read-only look. A blocking box is answered by a callback that
 * answerNextModal arms on a timer before the call that opens it; the timer stops after its bound
 * when no modal shows up. Fixtures that change process-wide state (override cursor, wait window,
 * window translator, local data folder, development mode) put it back in TearDown, so the next
 * test starts from the defaults.
 */
#include "CrashDialog.h"
#include "DataGrid.h"
#include "ModalHelper.h"
#include "Paths.h"
#include "PlainText.h"
#include "QtServices.h"
#include "RadioGroup.h"
#include "ReadOnlyLook.h"
#include "TestDoubles.h"
#include "TypedDate.h"
#include "WaitWindow.h"
#include "WindowTranslation.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace fennaro;
using fennaro::testing::answerNextModal;

namespace {

// Finds a descendant button by its label, ignoring case and the '&' mnemonic markers, so "&No"
// matches "No"; returns nullptr when no label matches, which the callers assert against.
QAbstractButton* buttonWithText(QWidget* w, const QString& text)
{
    // findChildren searches all descendants, so when two buttons share a label the first in its
    // order wins.
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->text().remove(QLatin1Char('&')).compare(text, Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

} // namespace

// The real prompt shows a message box with exactly the asked buttons and answers the one clicked.
TEST(QtPromptServiceTest, AnswersTheClickedButton)
{
    // One row of the table: the buttons offered, the default one, the label to click and the
    // answer ask must return.
    struct Case {
        QList<PromptButton> buttons;
        PromptButton def;
        QString click; // empty: press Enter (the default button)
        PromptButton expected;
    };
    // The second row, for example, offers Yes and No with No as default and clicks nothing;
    // pressing the default button then stands for Enter, so the expected answer is No.
    const QList<Case> cases = {
        {{PromptButton::Yes, PromptButton::No}, PromptButton::Yes, QStringLiteral("No"), PromptButton::No},
        {{PromptButton::Yes, PromptButton::No}, PromptButton::No, QString(), PromptButton::No},
        {{PromptButton::Ok}, PromptButton::Ok, QString(), PromptButton::Ok},
        {{PromptButton::Retry, PromptButton::Cancel},
         PromptButton::Retry,
         QStringLiteral("Cancel"),
         PromptButton::Cancel},
        {{PromptButton::Yes, PromptButton::YesToAll, PromptButton::No},
         PromptButton::Yes,
         QStringLiteral("Yes to All"),
         PromptButton::YesToAll},
    };
    // One service serves every case; each pass arms its own answerer first, because ask does not
    // return until the box is closed.
    QtPromptService prompt;
    for (const Case& c : cases) {
        // Starts at -1 so that, if no box ever appears, the count check below fails instead of
        // matching by chance.
        int shownButtons = -1;
        QString shownText;
        // Runs inside the box's event loop while ask is still blocked, so the locals it captures
        // by reference are alive.
        answerNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            // Counts every button the box holds, so a button the service added beyond those asked
            // would make the count differ from c.buttons.size().
            shownButtons = int(box->buttons().size());
            shownText = box->text();
            if (c.click.isEmpty()) {
                box->defaultButton()->click();
            } else {
                QAbstractButton* b = buttonWithText(box, c.click);
                ASSERT_NE(b, nullptr);
                b->click();
            }
        });
        // The box's text must be the question passed here, and its answer the button clicked.
        EXPECT_EQ(prompt.ask(PromptKind::Confirmation, QStringLiteral("T"), QStringLiteral("Slet?"), c.buttons, c.def),
                  c.expected);
        EXPECT_EQ(shownButtons, c.buttons.size());
        EXPECT_EQ(shownText, QStringLiteral("Slet?"));
    }
}

// Escape and the close button answer the question's safe answer where one is named, else the
// box's own No or Cancel.
TEST(QtPromptServiceTest, EscapeAnswersTheNamedSafeAnswer)
{
    // The offered buttons include No but no Cancel, so the fallback for a plain ask is the box's
    // No.
    const QList<PromptButton> three{PromptButton::Yes, PromptButton::YesToAll, PromptButton::No};
    QtPromptService prompt;
    // Each pass dismisses the box once by Escape and once by closing the window; both must give
    // the same answer.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "escape");
        auto dismiss = [close](QWidget* w) {
            if (close)
                w->close();
            else
                QTest::keyClick(w, Qt::Key_Escape);
        };
        answerNextModal(dismiss);
        // askEscaping's last argument names Yes as the escape answer, so a dismissal answers Yes
        // even though No is offered.
        EXPECT_EQ(prompt.askEscaping(PromptKind::Confirmation, QStringLiteral("T"), QStringLiteral("Behold?"), three,
                                     PromptButton::Yes, PromptButton::Yes),
                  PromptButton::Yes);
        answerNextModal(dismiss);
        // Without a named escape answer the same dismissal gives No.
        EXPECT_EQ(prompt.ask(PromptKind::Confirmation, QStringLiteral("T"), QStringLiteral("Behold?"), three,
                             PromptButton::Yes),
                  PromptButton::No);
    }
}

// A message of any length stays on the screen and is shown whole: in the box's label, or scrolling in
// a read-only field when it is long; never a part of it; shown as plain text, as a person typed it.
TEST(QtPromptServiceTest, LongMessagesFitTheScreenAreShownWholeAndTextStaysPlain)
{
    // Four hundred numbered lines joined by a bare "\r" make a message far too tall for a label.
    QStringList csvLines;
    for (int i = 1; i <= 400; ++i)
        csvLines << QStringLiteral("Linje %1: behandling 18.0.0.%1 er ikke en behandling i forsøget").arg(i);
    // Two reports in one message: each report's initials stay under its own report.
    const QString reports =
        QStringLiteral("Hvad skete der: %1\nÅrsag: %1\nLøsning: %1\nInitialer: JKH\n\n"
                       "Hvad skete der: %1\nÅrsag: %1\nLøsning: %1\nInitialer: MLP")
            .arg(QStringLiteral("sprøjten kørte med forkert dysestørrelse i hele forsøget, så mængden blev for lav ")
                     .repeated(2));
    // Whether the message is expected in the read-only field that scrolls or in the box's own
    // label.
    const struct {
        QString text;
        bool scrolls;
    } cases[] = {
        {csvLines.join(QStringLiteral("\r")), true},
        {QString(3000, QLatin1Char('x')), true}, // one word, no place to wrap
        {reports, true},
        {QStringLiteral("Titel: <b>&amp; er gemt"), false}, // markup a person typed
        {QStringLiteral("Kort besked\rpå to linjer"), false},
    };
    // The available geometry leaves out taskbars and docks; the box's frame must fit inside it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QtPromptService prompt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        QSize shown;
        QString text, details, field;
        bool fieldReadOnly = false;
        // Starts as AutoText so that the PlainText check proves the box itself set plain text.
        Qt::TextFormat format = Qt::AutoText;
        answerNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            // frameGeometry includes the window frame, so the size checked is what the screen must
            // hold.
            shown = box->frameGeometry().size();
            text = box->text();
            details = box->detailedText();
            format = box->textFormat();
            // The scrolling field is found by its object name; when the box has none, field stays
            // empty and only text can match.
            if (auto* f = box->findChild<QPlainTextEdit*>(QStringLiteral("promptText"))) {
                field = f->toPlainText();
                // Read-only and visible are both required, so a field that exists but is hidden
                // counts as no scrolling.
                fieldReadOnly = f->isReadOnly() && f->isVisible();
            }
            box->button(QMessageBox::Ok)->click();
        });
        // error opens a box with an Ok button, which the answerer clicks after reading it.
        prompt.error(c.text);
        EXPECT_LE(shown.height(), screen.height());
        EXPECT_LE(shown.width(), screen.width());
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_TRUE(details.isEmpty()) << "no part of a message is left to a details part";
        // Every "\r" of the message shows as "\n", so the expected whole text is converted the
        // same way.
        const QString whole = QString(c.text).replace(u'\r', u'\n');
        // The shown text may carry U+200B zero-width spaces that let a long word wrap, as in the
        // 3000-character case; they are stripped before the comparison.
        const QString seen = QString(c.scrolls ? field : text).remove(QChar(0x200B));
        EXPECT_EQ(seen, whole);
        EXPECT_EQ(fieldReadOnly, c.scrolls);
        // A " …" would show that the message had been shortened.
        EXPECT_FALSE(seen.contains(QStringLiteral(" …")));
    }
}

// A long message is never stitched from its beginning and its end: the text the box holds is the
// message itself, in its order.
TEST(QtPromptServiceTest, ALongMessageIsNeverStitchedFromItsHeadAndTail)
{
    // Nine long reasons plus a heading and a closing line make a pasted report long enough to
    // scroll.
    QStringList reasons;
    for (int i = 1; i <= 9; ++i)
        reasons << QStringLiteral("- grund nummer %1, som forklarer hvad der kan være gået galt med indsætningen af "
                                  "tallene fra klippebordet")
                       .arg(i);
    const QString closing = QStringLiteral("Du bedes nøje kontrollere at de indsatte værdier er korrekte");
    const QString pasted = QStringLiteral("Ikke alle data blev indsat korrekt:\r") + reasons.join(u'\r') +
                           QStringLiteral("\r\r") + closing;
    // A 900-character word followed by a question: its end must still be there, not cut off or
    // joined to its beginning.
    const QString question = QString(900, QLatin1Char('x')) + QStringLiteral("\n\nVil du fortsætte?");
    for (const QString& text : {pasted, question}) {
        // splitPromptText is checked directly, without a box, so the text itself and not the box's
        // layout is compared.
        const PromptText shown = splitPromptText(text);
        EXPECT_TRUE(shown.scrolls);
        EXPECT_EQ(QString(shown.text).remove(QChar(0x200B)), QString(text).replace(u'\r', u'\n'));
    }
    // A single sentence stays in the label and comes back unchanged, without zero-width spaces.
    const PromptText small = splitPromptText(closing);
    EXPECT_FALSE(small.scrolls);
    EXPECT_EQ(small.text, closing);
}

// Keys typed while a message is open never land in the text behind it; after it closes
// they do again.
TEST(QtPromptServiceTest, AMessageTakesTheKeyboardUntilItIsClosed)
{
    // A window with a text field stands behind the boxes; its text must be the same after each
    // box.
    QWidget behind;
    auto* edit = new QLineEdit(&behind);
    edit->setText(QStringLiteral("Dansk tekst"));
    behind.show();
    behind.activateWindow();
    edit->setFocus();
    // Each character goes straight to the target as a press and a release with Key_unknown and the
    // character as text, past any focus handling.
    auto type = [](QWidget* target, const QString& text) {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(target, &press);
            QCoreApplication::sendEvent(target, &release);
        }
    };
    QtPromptService prompt;
    for (const PromptKind kind : {PromptKind::Warning, PromptKind::Confirmation}) {
        // While the box is up, keys are sent straight to the field behind it; the field must not
        // take them.
        answerNextModal([&](QWidget* w) {
            type(edit, QStringLiteral(" og mere"));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &enter); // not a click on the box either
            // Return sent to the field behind must not have answered or closed the box.
            EXPECT_TRUE(w->isVisible());
            qobject_cast<QMessageBox*>(w)->buttons().first()->click();
        });
        // ask blocks until the answerer clicks the box's only button.
        prompt.ask(kind, QString(), QStringLiteral("Teksten er gemt"), {PromptButton::Ok}, PromptButton::Ok);
        EXPECT_EQ(edit->text(), QStringLiteral("Dansk tekst"));
    }
    // The question for a line of text takes its own keys.
    QString value;
    // In the text question, the dialog's own line edit takes "ny" while "xx" sent to the field
    // behind is dropped.
    answerNextModal([&](QWidget* w) {
        auto* line = w->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        type(line, QStringLiteral("ny"));
        type(edit, QStringLiteral("xx"));
        qobject_cast<QDialog*>(w)->accept();
    });
    EXPECT_TRUE(prompt.inputText(QStringLiteral("Navn"), QStringLiteral("Skriv navn"), &value));
    EXPECT_EQ(value, QStringLiteral("ny"));
    EXPECT_EQ(edit->text(), QStringLiteral("Dansk tekst"));
    // With no dialog open the field behind takes keys again, so "!" is appended.
    type(edit, QStringLiteral("!"));
    EXPECT_EQ(edit->text(), QStringLiteral("Dansk tekst!"));
}

// The file dialog's list shows dates as the program does, not in the system's language.
TEST(QtFileDialogServiceTest, ListDatesFollowTheProgramsLocale)
{
    // A file with a known modification time gives a date whose text can be predicted.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("plan.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QDateTime december(QDate(2025, 12, 3), QTime(14, 5));
    ASSERT_TRUE(file.setFileTime(december, QFileDevice::FileModificationTime));
    file.close();
    // The default locale is saved so it can be put back before the checks.
    const QLocale before;
    // A Danish default makes the program's locale differ from an English system, where a month
    // would read "Dec".
    QLocale::setDefault(QLocale(QLocale::Danish, QLocale::Denmark));
    QFileSystemModel model;
    FileDatesInProgramLocale dates;
    dates.setSourceModel(&model);
    const QModelIndex source = model.index(file.fileName());
    // Column 3 of QFileSystemModel holds the modification date; the source index is mapped through
    // the proxy to read what the list shows.
    const QModelIndex shown = dates.mapFromSource(source.sibling(source.row(), 3));
    const QString text = shown.data().toString();
    // Put back before the checks, so a failing check cannot leave the Danish default in place for
    // later tests.
    QLocale::setDefault(before);
    // As every date of the program: the date fields' format with the time.
    EXPECT_EQ(text, dataset::typedDateText(december.date()) + QStringLiteral(" 14:05"));
    EXPECT_FALSE(text.contains(QStringLiteral("Dec")));
}

// A person's text stays as typed: a heading shows markup as characters and never widens
// its window; a one-line field turns a pasted tab or line break into a blank.
TEST(PlainTextTest, HeadingsShowTextAndOneLineFieldsTakeOneLine)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* heading = new QLabel(&window);
    // showPersonsText makes the label show its text as typed, so "<b>&amp;" appears as characters.
    showPersonsText(heading);
    layout->addWidget(heading);
    auto* field = new QLineEdit(&window);
    keepOneLine(field);
    layout->addWidget(field);
    // Markup plus 5910 unbroken characters: the window's size hints must still stay at most 1280
    // pixels wide.
    heading->setText(QStringLiteral("<b>&amp;") + QString(5910, QLatin1Char('x')));
    EXPECT_EQ(heading->textFormat(), Qt::PlainText);
    EXPECT_LE(window.sizeHint().width(), 1280);
    EXPECT_LE(window.minimumSizeHint().width(), 1280);

    // "\t", "\r" and "\n" each become one blank, so "10:30\tformiddag\r\n" ends with two blanks.
    const struct {
        QString pasted;
        QString kept;
    } cases[] = {
        {QStringLiteral("10:30\tformiddag\r\n"), QStringLiteral("10:30 formiddag  ")},
        {QStringLiteral("kl.\n12"), QStringLiteral("kl. 12")},
        {QStringLiteral("uden skift"), QStringLiteral("uden skift")},
    };
    for (const auto& c : cases) {
        field->clear();
        field->insert(c.pasted); // what a paste does
        EXPECT_EQ(field->text(), c.kept);
    }
}

TEST(QtPromptServiceTest, InputTextReturnsTypedTextOrCancel)
{
    QtPromptService prompt;
    QString value = QStringLiteral("gammel");
    // The dialog must open with the caller's current value, then returns the replaced text and
    // accepts.
    answerNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->textValue(), QStringLiteral("gammel"));
        dlg->setTextValue(QStringLiteral("ny værdi"));
        dlg->accept();
    });
    EXPECT_TRUE(prompt.inputText(QStringLiteral("Navn"), QStringLiteral("Skriv navn"), &value));
    EXPECT_EQ(value, QStringLiteral("ny værdi"));

    // Rejecting returns false and leaves value as the last accepted text.
    answerNextModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(prompt.inputText(QStringLiteral("Navn"), QStringLiteral("Skriv navn"), &value));
    EXPECT_EQ(value, QStringLiteral("ny værdi"));
}

// Fixture for the wait cursor and wait window, which live outside any test object.
class WaitTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Closes any wait window, resets the screen cursor and removes the translator, then runs
        // pending deferred deletes so no window survives the test.
        endMsgWait();
        setScreenCursor(Qt::ArrowCursor);
        setWindowTranslator({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The shape of the application's override cursor, or ArrowCursor when none is set.
    static Qt::CursorShape shown()
    {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? c->shape() : Qt::ArrowCursor;
    }
};

TEST_F(WaitTest, StWaitIsNotNestable)
{
    // stWait shows the hourglass; endWait with nothing set before removes the override cursor
    // entirely.
    stWait();
    EXPECT_EQ(shown(), Qt::WaitCursor);
    endWait();
    EXPECT_EQ(shown(), Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A second stWait remembers the hourglass, so endWait keeps it.
    stWait();
    // The second stWait records the hourglass itself as the cursor to return to, so endWait leaves
    // the hourglass showing.
    stWait();
    endWait();
    EXPECT_EQ(shown(), Qt::WaitCursor);

    // Another cursor set before stWait comes back after endWait.
    setScreenCursor(Qt::BusyCursor);
    // stWait remembers the busy cursor set just before, which endWait restores.
    stWait();
    endWait();
    EXPECT_EQ(shown(), Qt::BusyCursor);
}

TEST_F(WaitTest, MessageWindowShowsTextAndCloses)
{
    // The message window is not modal and sets the wait cursor.
    stMsgWait(QStringLiteral("Starter registrering"));
    QPointer<TfrmWait> w = currentWaitWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Vent"));
    EXPECT_EQ(w->lblMessage()->text(), QStringLiteral("Starter registrering"));
    // The window is always 50 pixels wider than its label, so the test compares against the
    // label's width.
    EXPECT_EQ(w->width(), w->lblMessage()->width() + 50);
    EXPECT_EQ(shown(), Qt::WaitCursor);

    // A longer text widens the window; a second call reuses the one window.
    const int narrow = w->width();
    // A second call reuses the open window and widens it to the longer label.
    stMsgWait(QStringLiteral("Starter registrering af forsøg og målinger i dag"));
    EXPECT_EQ(currentWaitWindow(), w.data());
    EXPECT_GT(w->width(), narrow);
    EXPECT_EQ(w->width(), w->lblMessage()->width() + 50);

    endMsgWait();
    // The window is released through deferred deletion; flushing those events lets the QPointer
    // become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w); // released
    EXPECT_EQ(currentWaitWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    endMsgWait(); // without a window: harmless
}

TEST_F(WaitTest, WaitWindowTranslatesItselfThroughTheInstalledTranslator)
{
    // With no translator installed the window keeps its built-in texts.
    TfrmWait plain;
    EXPECT_EQ(plain.lblMessage()->text(), QStringLiteral("Vent - opretter alpha design"));
    // The translator runs when a window is built, so only a window created after this line gets
    // the changed title.
    setWindowTranslator([](QWidget* w) { w->setWindowTitle(w->objectName() + QStringLiteral(".caption")); });
    TfrmWait translated;
    EXPECT_EQ(translated.windowTitle(), QStringLiteral("frmWait.caption"));
}

class CrashDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary directory stands in as the local data folder where reports are written.
        ASSERT_TRUE(dir.isValid());
        Paths::overrideLocalDataDir(dir.path());
    }
    void TearDown() override
    {
        // An empty path ends the override, and development mode is switched off again.
        Paths::overrideLocalDataDir(QString());
        CrashDialog::setDevelopmentMode(false);
    }
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    FakeClock clock;
    // Installs the scripted prompt and the fake clock for the test, so messages are recorded
    // instead of shown and times are fixed.
    ScopedServices services{&prompt, nullptr, &clock};
};

TEST_F(CrashDialogTest, WritesReportAndSaysWhere)
{
    // The info holds the exception type, its message, the captured stack and the clock's time.
    const CrashInfo info{QStringLiteral("std::out_of_range"), QStringLiteral("vector::at"), CrashDialog::captureStack(),
                         clock.now()};
    EXPECT_FALSE(info.stack.isEmpty());
    const CrashOutcome out = CrashDialog::show(info);

    ASSERT_FALSE(out.reportFile.isEmpty()) << out.writeError.toStdString();
    // The report lands directly in the overridden local data folder.
    EXPECT_EQ(QFileInfo(out.reportFile).absolutePath(), QDir(dir.path()).absolutePath());
    QFile f(out.reportFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(report.contains(QStringLiteral("Type: std::out_of_range")));
    EXPECT_TRUE(report.contains(QStringLiteral("Message: vector::at")));
    EXPECT_TRUE(report.contains(QStringLiteral("Time: 2026-06-01T12:00:00.000")));
    EXPECT_TRUE(report.contains(info.stack));

    // Exactly one Error prompt is asked, and its text is the one the outcome reports.
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].kind, PromptKind::Error);
    const QString shown = prompt.asked[0].text;
    EXPECT_EQ(shown, out.shownText);
    // The exception message comes first, followed by an empty line with CRLF line ends.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("vector::at\r\n\r\n")));
    // The path is shown with the platform's native separators.
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(out.reportFile)));
    // It promises nothing our dialog does not do, and no reminder without the switch.
    EXPECT_FALSE(shown.contains(QStringLiteral("checkbox")));
    EXPECT_FALSE(shown.contains(QStringLiteral("screenshot")));
    EXPECT_FALSE(shown.contains(CrashDialog::developerReminder()));

    // A second report in the same millisecond gets its own file.
    const CrashOutcome again = CrashDialog::show(info);
    // With the fixed clock both reports share a timestamp, yet each gets its own file and neither
    // overwrites the other.
    EXPECT_NE(again.reportFile, out.reportFile);
    EXPECT_TRUE(QFile::exists(out.reportFile));
    EXPECT_TRUE(QFile::exists(again.reportFile));
}

TEST_F(CrashDialogTest, UnwritableFolderIsSaidAndDevelopmentAddsReminder)
{
    // A plain file named "blocker" makes "blocker/sub" impossible to create as a folder, so
    // writing the report fails.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Paths::overrideLocalDataDir(dir.filePath(QStringLiteral("blocker/sub")));
    CrashDialog::setDevelopmentMode(true);

    // An empty stack is allowed; the report still fails only because of the folder.
    const CrashOutcome out = CrashDialog::show({QStringLiteral("X"), QStringLiteral("boom"), {}, clock.now()});
    EXPECT_TRUE(out.reportFile.isEmpty());
    EXPECT_FALSE(out.writeError.isEmpty());
    EXPECT_TRUE(out.shownText.contains(QStringLiteral("could not be written")));
    // In development mode the reminder ends the text, after an empty line.
    EXPECT_TRUE(out.shownText.endsWith(QStringLiteral("\r\n\r\n") + CrashDialog::developerReminder()));
}

TEST(DataGridTest, HeaderShowsColumnTitles)
{
    // The source's own headers "a" and "b" must be replaced by the columns' titles.
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("a"), QStringLiteral("b")});
    TDBGrid grid;
    grid.setSourceModel(&model);
    // The second column's fourth value is false, and the grid then hides column 1, as the next
    // check shows.
    grid.setColumns({{QStringLiteral("navn"), QStringLiteral("Navn"), {}, true},
                     {QStringLiteral("id"), QStringLiteral("Id"), {}, false}});
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Navn"));
    EXPECT_TRUE(grid.isColumnHidden(1));
    grid.setColumnTitle(0, QStringLiteral("Name"));
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    grid.setColumnTitle(5, QStringLiteral("x")); // out of range: ignored
    EXPECT_EQ(grid.columnCount(), 2);
}

TEST(RadioGroupTest, ItemsAndIndex)
{
    RadioGroup rg;
    rg.setItems({QStringLiteral("Ja"), QStringLiteral("Nej")});
    // A new group has no selection, shown as -1.
    EXPECT_EQ(rg.itemIndex(), -1);
    rg.setItemIndex(1);
    EXPECT_EQ(rg.itemIndex(), 1);
    rg.setItem(0, QStringLiteral("Yes"));
    EXPECT_EQ(rg.findChildren<QRadioButton*>().first()->text(), QStringLiteral("Yes"));
    // Replacing the items with a longer list keeps index 1 selected.
    rg.setItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_EQ(rg.itemIndex(), 1);
    // -1 clears the selection again.
    rg.setItemIndex(-1);
    EXPECT_EQ(rg.itemIndex(), -1);
}

// A field a person cannot change looks read-only, whichever way it became so, and
// gets its own colour back when it opens again.
TEST(ReadOnlyLook, ReadOnlyTextFieldsTakeTheWindowColourAndGiveItBack)
{
    // Installed on the application, so every field reacts without being registered.
    installReadOnlyLook(*qApp);
    QWidget form;
    auto* line = new QLineEdit(&form);
    auto* text = new QPlainTextEdit(&form);
    auto* bornReadOnly = new QLineEdit(&form);
    bornReadOnly->setReadOnly(true);
    form.show();
    const QColor editable = line->palette().color(QPalette::Base);
    const QColor window = line->palette().color(QPalette::Window);
    // The checks below would prove nothing if the editable and window colours were already equal.
    ASSERT_NE(editable, window);
    // A field made read-only before it was shown takes the window colour too.
    EXPECT_EQ(bornReadOnly->palette().color(QPalette::Base), window);
    // Each field type is made read-only and editable again, and must take the window colour and
    // then give back its own.
    for (QWidget* w : {static_cast<QWidget*>(line), static_cast<QWidget*>(text)}) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(true);
        if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setReadOnly(true);
        EXPECT_EQ(w->palette().color(QPalette::Base), window) << w->metaObject()->className();
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(false);
        if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setReadOnly(false);
        EXPECT_EQ(w->palette().color(QPalette::Base), editable) << w->metaObject()->className();
    }
}

// A field made read-only while it was disabled (an empty page) gets its editable colour back
// when it opens again; a disabled drop-down list looks read-only too, and editable once enabled.
TEST(ReadOnlyLook, FieldsAndListsLookAsTheyCanBeChangedWhateverTheOrder)
{
    installReadOnlyLook(*qApp);
    QWidget form;
    auto* panel = new QWidget(&form);
    auto* line = new QLineEdit(panel);
    auto* list = new QComboBox(&form);
    form.show();
    const QColor editable = line->palette().color(QPalette::Active, QPalette::Base);
    const QColor button = list->palette().color(QPalette::Active, QPalette::Button);
    const QColor window = form.palette().color(QPalette::Active, QPalette::Window);
    // The order that matters: disabled, made read-only, made editable, and only then enabled
    // again.
    panel->setEnabled(false);
    line->setReadOnly(true);
    line->setReadOnly(false);
    panel->setEnabled(true);
    EXPECT_EQ(line->palette().color(QPalette::Active, QPalette::Base), editable);
    list->setEnabled(false);
    // A disabled drop-down list's button must be darker than the window, so it looks read-only.
    EXPECT_LT(list->palette().color(QPalette::Disabled, QPalette::Button).lightness(), window.lightness());
    list->setEnabled(true);
    EXPECT_EQ(list->palette().color(QPalette::Active, QPalette::Button), button);
}
