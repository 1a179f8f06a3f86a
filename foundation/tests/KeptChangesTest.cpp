// The one kept-changes piece: every dataset joins as it is made, each kept line lists every change
// of its row and names the row as its window does, the restart message lists exactly what was kept,
// a connection lost again while the kept changes are offered at sign-in ends the program that
// offered them, and a kept delete the server had already done is stored once, without a word.
#include "KeptChanges.h"
#include "AppServerProcess.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "FieldLinks.h"
#include "Guard.h"
#include "KeptChangesWindow.h"
#include "Paths.h"
#include "ReconcileHandler.h"
#include "RecoveredChanges.h"
#include "RemoteErrors.h"
#include "SecondSession.h"
#include "SettingsStore.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "TranslationServer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

class KeptCountingRestarter final : public IRestarter {
public:
    int restarts = 0;
    void restart() override { ++restarts; }
};

// One listing case: the window's datasets, the person's change, and what the kept line must say.
struct KeptListingCase {
    const char* name;
    // Builds the window (its datasets shown in grids where the window shows them) and returns the
    // dataset the change was made in, with the change made.
    std::function<ClientDataSet*(QWidget& window)> change;
    QStringList contains;    // the line holds each of these
    QStringList notContains; // ... and none of these
};

ClientDataSet* keptGrid(QWidget& window, ClientDataSet* ds)
{
    auto* grid = new QTableView(&window);
    grid->setModel(new dataset::ClientDataSetModel(ds, grid));
    window.layout()->addWidget(grid);
    return ds;
}

// A norm table's item: its number and name say which row; a changed name is a change too.
ClientDataSet* keptNormItemRenamed(QWidget& window)
{
    auto* ds = new ClientDataSet(QStringLiteral("cdNorm01_edit"), &window);
    ds->addField(QStringLiteral("id"), remote::FieldType::Integer).setProviderFlags(remote::FlagKey);
    ds->addField(QStringLiteral("lsnnr"), remote::FieldType::String, 6).setDisplayLabel(QStringLiteral("Nummer"));
    ds->addField(QStringLiteral("lsnbet"), remote::FieldType::String, 40).setDisplayLabel(QStringLiteral("Navn"));
    ds->addField(QStringLiteral("VAEGT"), remote::FieldType::Float).setDisplayLabel(QStringLiteral("Vægt"));
    ds->createDataSet();
    ds->appendRecord({4, QStringLiteral("010001"), QStringLiteral("E"), QVariant()});
    ds->mergeChangeLog();
    KeptRowWords words;
    words.rowFields = {QStringLiteral("lsnnr"), QStringLiteral("lsnbet")};
    words.owner = QStringLiteral("Afgrøder");
    keepOnLostConnection(ds, words);
    keptGrid(window, ds);
    ds->edit();
    ds->fieldByName(QStringLiteral("VAEGT")).setValue(700.0);
    ds->fieldByName(QStringLiteral("lsnbet")).setValue(QStringLiteral("Ny E"));
    ds->post();
    return ds;
}

// A basic treatment's product: a code the window shows by its name, whatever the code's own label.
ClientDataSet* keptProductChanged(QWidget& window)
{
    auto* products = new ClientDataSet(QStringLiteral("cdNorm03_06_lu"), &window);
    products->addField(QStringLiteral("LSNNR"), remote::FieldType::String, 6);
    products->addField(QStringLiteral("lsnnavn"), remote::FieldType::String, 40);
    products->createDataSet();
    products->appendRecord({QStringLiteral("030001"), QStringLiteral("Kalkammonsalpeter")});
    products->appendRecord({QStringLiteral("030002"), QStringLiteral("Fullgjødsel 22-2-12")});
    products->mergeChangeLog();
    auto* ds = new ClientDataSet(QStringLiteral("cdMarkbeh"), &window);
    ds->addField(QStringLiteral("id"), remote::FieldType::Integer).setProviderFlags(remote::FlagKey);
    ds->addField(QStringLiteral("kardex_id"), remote::FieldType::Integer);
    ds->addField(QStringLiteral("LSNNR"), remote::FieldType::String, 6).setDisplayLabel(QStringLiteral("Middel"));
    ds->addLookupField(QStringLiteral("lsnnavn"), remote::FieldType::String, 40, QStringLiteral("LSNNR"), products,
                       QStringLiteral("LSNNR"), QStringLiteral("lsnnavn"));
    ds->createDataSet();
    ds->appendRecord({8, 51, QStringLiteral("030001")});
    ds->mergeChangeLog();
    ds->edit();
    ds->fieldByName(QStringLiteral("LSNNR")).setValue(QStringLiteral("030002"));
    ds->post();
    return ds;
}

// A product taken off a treatment: the deleted row is kept, and listed with what it held, by the
// product's name; the link to the treatment it belonged to is named by the context, not listed.
ClientDataSet* keptProductDeleted(QWidget& window)
{
    auto* products = new ClientDataSet(QStringLiteral("cdNorm03_06_lu"), &window);
    products->addField(QStringLiteral("LSNNR"), remote::FieldType::String, 6);
    products->addField(QStringLiteral("lsnnavn"), remote::FieldType::String, 40);
    products->createDataSet();
    products->appendRecord({QStringLiteral("030001"), QStringLiteral("Kalkammonsalpeter")});
    products->mergeChangeLog();
    auto* ds = new ClientDataSet(QStringLiteral("cdMarkbehDoser"), &window);
    ds->addField(QStringLiteral("id"), remote::FieldType::Integer).setProviderFlags(remote::FlagKey);
    ds->addField(QStringLiteral("kardex_id"), remote::FieldType::Integer);
    ds->addField(QStringLiteral("markbeh_id"), remote::FieldType::Integer);
    ds->addField(QStringLiteral("LSNNR"), remote::FieldType::String, 6).setDisplayLabel(QStringLiteral("Middel"));
    ds->addLookupField(QStringLiteral("lsnnavn"), remote::FieldType::String, 40, QStringLiteral("LSNNR"), products,
                       QStringLiteral("LSNNR"), QStringLiteral("lsnnavn"));
    ds->createDataSet();
    ds->appendRecord({9, 51, 8, QStringLiteral("030001")});
    ds->mergeChangeLog();
    ds->setProperty(kRecoveryLinkFieldProperty, QStringLiteral("markbeh_id"));
    ds->setProperty(kRecoveryContextProperty, QStringLiteral("Behandling 2"));
    ds->first();
    ds->deleteRecord();
    return ds;
}

// A note's text in one language: the rows carry neither trial nor note; they are shown with the note.
ClientDataSet* keptNoteTextTyped(QWidget& window)
{
    auto* notes = new ClientDataSet(QStringLiteral("cdNotater"), &window);
    notes->addField(QStringLiteral("id"), remote::FieldType::Integer).setProviderFlags(remote::FlagKey);
    notes->addField(QStringLiteral("kardex_id"), remote::FieldType::Integer);
    notes->addField(QStringLiteral("Vedr"), remote::FieldType::String, 40)
        .setDisplayLabel(QStringLiteral("Vedrørende"));
    notes->addField(QStringLiteral("languageid"), remote::FieldType::String, 8);
    notes->createDataSet();
    notes->appendRecord({6, 51, QStringLiteral("Ukrudt"), QStringLiteral("da")});
    notes->appendRecord({7, 51, QStringLiteral("Afgrøde"), QStringLiteral("da")});
    notes->mergeChangeLog();
    keptGrid(window, notes);
    auto* texts = new ClientDataSet(QStringLiteral("cdNotater_language"), &window);
    texts->addField(QStringLiteral("id"), remote::FieldType::Integer).setProviderFlags(remote::FlagKey);
    texts->addField(QStringLiteral("notater_id"), remote::FieldType::Integer);
    texts->addField(QStringLiteral("languageid"), remote::FieldType::String, 8);
    texts->addField(QStringLiteral("notat"), remote::FieldType::String, 1000).setDisplayLabel(QStringLiteral("Notat"));
    texts->createDataSet();
    texts->appendRecord({70, 7, QStringLiteral("en"), QVariant()});
    texts->mergeChangeLog();
    KeptRowWords words;
    words.rowFields = {QStringLiteral("Vedr"), QStringLiteral("languageid")};
    words.rowSource = notes;
    words.rowMatch = {QStringLiteral("notater_id=id")};
    keepOnLostConnection(texts, words);
    texts->edit();
    texts->fieldByName(QStringLiteral("notat")).setValue(QStringLiteral("Eva EN lost"));
    texts->post();
    return texts;
}

// A treatment time's other-time text: its rows are shown in the treatments' grid under "Alt. tid".
ClientDataSet* keptOtherTimeTyped(QWidget& window)
{
    auto* fb = new ClientDataSet(QStringLiteral("cdFb"), &window);
    fb->addField(QStringLiteral("forsbehp_id"), remote::FieldType::Integer).setProviderFlags(remote::FlagKey);
    fb->addField(QStringLiteral("supbeh"), remote::FieldType::String, 110).setDisplayLabel(QStringLiteral("Alt. tid"));
    fb->createDataSet();
    fb->appendRecord({31, QVariant()});
    fb->mergeChangeLog();
    keptGrid(window, fb);
    auto* texts = new ClientDataSet(QStringLiteral("cdForsbehp_language"), &window);
    texts->addField(QStringLiteral("id"), remote::FieldType::Integer).setProviderFlags(remote::FlagKey);
    texts->addField(QStringLiteral("forsbehp_id"), remote::FieldType::Integer);
    texts->addField(QStringLiteral("languageid"), remote::FieldType::String, 8);
    texts->addField(QStringLiteral("supbeh"), remote::FieldType::String, 110)
        .setDisplayLabel(QStringLiteral("Supplerende behandling"));
    texts->createDataSet();
    texts->appendRecord({90, 31, QStringLiteral("da"), QVariant()});
    texts->mergeChangeLog();
    texts->setProperty(kRecoveryCaptionSourceProperty, QVariant::fromValue<QObject*>(fb));
    texts->setProperty(kRecoveryContextProperty, QStringLiteral("Led 2, Beh. nr 1"));
    texts->edit();
    texts->fieldByName(QStringLiteral("supbeh")).setValue(QStringLiteral("Abc"));
    texts->post();
    return texts;
}

class KeptListing : public ::testing::TestWithParam<KeptListingCase> {};

} // namespace

TEST_P(KeptListing, TheKeptLineListsEveryChangeAndNamesTheRowAsTheWindowDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    installShownCaptions();
    setRecoveryTrialNamer([](qint64 id) { return id == 51 ? QStringLiteral("010052601-001") : QString(); });
    const auto unname = qScopeGuard([] { setRecoveryTrialNamer(nullptr); });
    QWidget window;
    new QVBoxLayout(&window);
    ClientDataSet* ds = GetParam().change(window);
    window.show();
    const QString packet = dir.filePath(QStringLiteral("packet.xml"));
    ds->saveToFile(packet, ClientDataSet::SaveRows::Fetched);
    const QStringList lines = readableChanges(packet, *ds);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    for (const QString& part : GetParam().contains)
        EXPECT_TRUE(lines[0].contains(part))
            << "missing \"" << part.toStdString() << "\" in " << lines[0].toStdString();
    for (const QString& part : GetParam().notContains)
        EXPECT_FALSE(lines[0].contains(part)) << "\"" << part.toStdString() << "\" in " << lines[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptListing,
    ::testing::Values(KeptListingCase{"ANameThatNamesTheRowIsListedWhenChanged",
                                      keptNormItemRenamed,
                                      {QStringLiteral("Afgrøder, Nummer 010001"), QStringLiteral("Navn: E → Ny E"),
                                       QStringLiteral("Vægt: (tom) → 700")},
                                      {}},
                      KeptListingCase{"ACodeIsToldByTheNameTheWindowShows",
                                      keptProductChanged,
                                      {QStringLiteral("Forsøg 010052601-001"),
                                       QStringLiteral("Middel: Kalkammonsalpeter → Fullgjødsel 22-2-12")},
                                      {QStringLiteral("030001"), QStringLiteral("030002")}},
                      KeptListingCase{"ANoteTextNamesItsTrialItsNoteAndItsLanguage",
                                      keptNoteTextTyped,
                                      {QStringLiteral("Forsøg 010052601-001"), QStringLiteral("Vedrørende Afgrøde"),
                                       QStringLiteral(", en: Notat: (tom) → Eva EN lost")},
                                      {QStringLiteral("Ukrudt"), QStringLiteral(", da")}},
                      KeptListingCase{"ADeletedRowIsListedWithWhatItHeld",
                                      keptProductDeleted,
                                      {QStringLiteral("Forsøg 010052601-001, Behandling 2: "),
                                       QStringLiteral("Middel: Kalkammonsalpeter"), QStringLiteral("; række slettet")},
                                      {QStringLiteral("markbeh_id"), QStringLiteral("030001")}},
                      KeptListingCase{"ATextIsNamedAsTheGridOfItsRowsNamesIt",
                                      keptOtherTimeTyped,
                                      {QStringLiteral("Led 2, Beh. nr 1"), QStringLiteral("Alt. tid: (tom) → Abc")},
                                      {QStringLiteral("Supplerende behandling")}}),
    [](const ::testing::TestParamInfo<KeptListingCase>& info) { return std::string(info.param.name); });

// A dataset a dialog makes itself joins as it is made: nothing of its own to write for it. The
// program's own copies (a norm table copied for lookups) are left out by name.
TEST(KeptJoining, EveryDatasetJoinsAsItIsMadeAndTheProgramsOwnCopiesAreLeftOut)
{
    TdtmCommon common({});
    QDialog dialog;
    auto* typed = new ClientDataSet(QStringLiteral("cdDialogRows"), &dialog);
    auto* unnamed = new ClientDataSet(&dialog);
    auto* copy = new ClientDataSet(QStringLiteral("cdNormCopy"), &dialog);
    neverKeepOnLostConnection(copy);
    EXPECT_TRUE(keepsOnLostConnection(typed));
    EXPECT_TRUE(keepsOnLostConnection(unnamed));
    EXPECT_FALSE(keepsOnLostConnection(copy));
    EXPECT_TRUE(keptDataSets().contains(typed));
    const ClientDataSet* gone = typed;
    delete typed;
    for (ClientDataSet* ds : keptDataSets())
        EXPECT_NE(ds, gone);
}

// The restart message lists exactly what was kept; a connection lost again while the person stores
// them at the next sign-in keeps them again and the program that offered them goes no further.
TEST(KeptAtSignIn, TheMessageListsWhatWasKeptAndALostConnectionWhileOfferingEndsTheStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Paths::overrideAll(dir.path());
    SettingsStore::setUserStoreFile(dir.filePath(QStringLiteral("user.ini")));
    const auto unpath = qScopeGuard([] {
        SettingsStore::setUserStoreFile(QString());
        Paths::overrideAll(QString());
    });
    fennaro::testing::AppServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    auto writeIni = [&server] {
        QFile f(Paths::programDir() + QStringLiteral("connection.ini"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        f.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(server.port()).toUtf8());
        return true;
    };
    ASSERT_TRUE(writeIni());
    ScriptedPrompt prompt;
    RecordingShell shell;
    ScopedServices services(&prompt, &shell);
    installRecoveryCollector();
    const auto uncollect = qScopeGuard([] { TdtmCommon::recoveryCollector() = nullptr; });
    KeptCountingRestarter restarter;
    auto dm = std::make_unique<TdtmCommon>(QStringList{});
    dm->setRestarter(&restarter);
    dm->testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
    // A lost connection reaches the common module's restart, as the exception processor sends it.
    setExceptionRouter([] {
        try {
            throw;
        } catch (const remote::SocketError&) {
            if (dtmCommon) dtmCommon->restartPCvl();
        } catch (...) {
        }
    });
    const auto unroute = qScopeGuard([] { setExceptionRouter(nullptr); });

    QWidget window;
    auto* norms = new ClientDataSet(QStringLiteral("cdNorm01"), &window);
    norms->setProviderName(QStringLiteral("prvNorm01"));
    norms->addField(QStringLiteral("id"), remote::FieldType::Integer).setProviderFlags(remote::FlagKey);
    norms->addField(QStringLiteral("progrbet"), remote::FieldType::String, 40);
    norms->addField(QStringLiteral("vaegt"), remote::FieldType::Float).setDisplayLabel(QStringLiteral("Vægt"));
    norms->createDataSet();
    norms->appendRecord({2, QStringLiteral("Vårbyg"), 1000.0});
    norms->mergeChangeLog();
    norms->edit();
    norms->fieldByName(QStringLiteral("vaegt")).setValue(1100.0);
    norms->post();

    server.kill();
    dm->restartPCvl();
    ASSERT_EQ(restarter.restarts, 1);
    ASSERT_EQ(prompt.asked.size(), 1);
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1);
    const auto kept = KeptFolder::read(folders[0]);
    ASSERT_TRUE(kept);
    QStringList lines;
    for (const KeptPacket& p : kept->packets)
        lines << p.lines;
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Vægt: 1000 → 1100"))) << lines[0].toStdString();
    // The message says what was kept, line by line, not only where.
    EXPECT_TRUE(prompt.asked[0].text.contains(lines[0])) << prompt.asked[0].text.toStdString();

    // The next start: eva signs in, says yes, and the server goes before "Gem" reaches it.
    ASSERT_TRUE(server.restart()) << server.errorString().toStdString();
    ASSERT_TRUE(writeIni());
    dm.reset();
    dm = std::make_unique<TdtmCommon>(QStringList{});
    KeptCountingRestarter second;
    dm->setRestarter(&second);
    dm->testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
    server.kill();
    recoveredChangesShower() = [](QDialog* d) {
        auto* k = qobject_cast<TfrmKeptChanges*>(d);
        ASSERT_TRUE(k);
        d->show();
        QTest::mouseClick(k->btnGem, Qt::LeftButton, Qt::NoModifier, k->btnGem->rect().center());
    };
    const auto unshow = qScopeGuard([] { recoveredChangesShower() = nullptr; });
    prompt.asked.clear();
    prompt.answers.enqueue(PromptButton::Yes);
    EXPECT_FALSE(offerRecoveredChanges()) << "the start went on to its main loop";
    EXPECT_EQ(second.restarts, 1);
    EXPECT_TRUE(dm->RestartingPCVL());
    // Nothing was stored: the folder is offered again at the next sign-in.
    EXPECT_TRUE(recoveredChangeFolders().contains(folders[0]));
    dm.reset();
}

// A packet stored at an earlier offer, shown again beside one still to store, reads as stored in the
// session's language, as a line stored now does.
TEST(KeptAtSignIn, ALineStoredEarlierReadsStoredInTheSessionsLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Paths::overrideAll(dir.path());
    SettingsStore::setUserStoreFile(dir.filePath(QStringLiteral("user.ini")));
    const auto unpath = qScopeGuard([] {
        SettingsStore::setUserStoreFile(QString());
        Paths::overrideAll(QString());
    });
    fennaro::testing::AppServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    {
        QFile f(Paths::programDir() + QStringLiteral("connection.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(server.port()).toUtf8());
    }
    ScriptedPrompt prompt;
    ScopedServices services(&prompt);
    auto dm = std::make_unique<TdtmCommon>(QStringList{});
    dm->testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
    initTranslation(*dm, TTranslator::instance());
    const auto closeStrings = qScopeGuard([] { TTranslator::instance().closeLanguageStrings(); });
    for (const char* language : {"en", "sv", "no"}) {
        SCOPED_TRACE(language);
        dm->setLanguageId(QString::fromLatin1(language));
        LoadLanguageStringsFromDatabase(*dm);
        KeptFolder folder;
        folder.folder = dir.path();
        KeptPacket stored;
        stored.lines = {QStringLiteral("Norm01 - Crops, Code 1: Weight: 1000 → 1111")};
        stored.stored = true;
        KeptPacket waiting;
        waiting.lines = {QStringLiteral("Norm01 - Crops, Code 2: Weight: 1000 → 1200")};
        folder.packets << stored << waiting;
        TfrmKeptChanges window(folder);
        ASSERT_EQ(window.twChanges->topLevelItemCount(), 2);
        EXPECT_EQ(window.twChanges->topLevelItem(0)->text(1), keptLineResultText({KeptLineState::Stored, QString()}));
        EXPECT_NE(window.twChanges->topLevelItem(0)->text(1), QStringLiteral("Gemt"));
        EXPECT_TRUE(window.twChanges->topLevelItem(1)->text(1).isEmpty());
    }
}

namespace {

// One kept delete whose send reached the server before the connection went, or did not: what the
// other session did meanwhile, and what storing the kept delete at the next sign-in must come to.
struct KeptDeleteCase {
    const char* name;
    // The other session's work on row 2 before the server goes (eva's own first send, or bent's change).
    std::function<QString(fennaro::testing::SecondSession& other)> meanwhile;
    const char* otherUser;
    KeptLineState expected; // what its kept lines say
    int dialogs;            // how often the reconcile dialog is shown
    int rowsLeftOf2;        // rows with id 2 stored afterwards
};

class KeptDelete : public ::testing::TestWithParam<KeptDeleteCase> {};

} // namespace

// A kept delete the server had already done (its answer was lost with the connection) is stored,
// once and without a word; a row another person changed meanwhile meets the reconcile dialog.
TEST_P(KeptDelete, AKeptDeleteIsStoredOnceOrMeetsTheReconcileDialog)
{
    const KeptDeleteCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Paths::overrideAll(dir.path());
    SettingsStore::setUserStoreFile(dir.filePath(QStringLiteral("user.ini")));
    const auto unpath = qScopeGuard([] {
        SettingsStore::setUserStoreFile(QString());
        Paths::overrideAll(QString());
    });
    fennaro::testing::AppServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    auto writeIni = [&server] {
        QFile f(Paths::programDir() + QStringLiteral("connection.ini"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        f.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(server.port()).toUtf8());
        return true;
    };
    ASSERT_TRUE(writeIni());
    ScriptedPrompt prompt;
    RecordingShell shell;
    ScopedServices services(&prompt, &shell);
    installRecoveryCollector();
    const auto uncollect = qScopeGuard([] { TdtmCommon::recoveryCollector() = nullptr; });
    KeptCountingRestarter restarter;
    auto dm = std::make_unique<TdtmCommon>(QStringList{});
    dm->setRestarter(&restarter);
    dm->testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
    QVariantList three{3};
    dm->commonServer().invoke(QStringLiteral("testFillRows"), three);

    // eva deletes row 2 of her window's rows.
    QWidget window;
    auto* rows = new ClientDataSet(QStringLiteral("cdTestRows"), &window);
    rows->setProviderName(QStringLiteral("prvTestRows"));
    rows->setRemoteServer(&dm->commonServer());
    rows->open();
    ASSERT_TRUE(rows->locate(QStringLiteral("id"), 2));
    rows->deleteRecord();
    ASSERT_EQ(rows->changeCount(), 1);

    // Meanwhile on the server: her own send of the delete, or another person's change of the row.
    fennaro::testing::SecondSession other;
    ASSERT_TRUE(other.signIn(server.port(), QString::fromUtf8(c.otherUser)));
    const QString answered = c.meanwhile(other);
    ASSERT_TRUE(answered.isEmpty()) << answered.toStdString();

    // The connection goes before the answer came: the delete is kept.
    server.kill();
    dm->restartPCvl();
    ASSERT_EQ(restarter.restarts, 1);
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1);
    auto kept = KeptFolder::read(folders[0]);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->packets.size(), 1);
    // The kept delete is listed as the one change, in words a person reads.
    ASSERT_EQ(kept->packets[0].lines.size(), 1);
    EXPECT_TRUE(kept->packets[0].lines[0].endsWith(QStringLiteral("række slettet")))
        << kept->packets[0].lines[0].toStdString();
    EXPECT_TRUE(prompt.asked.value(0).text.contains(kept->packets[0].lines[0]))
        << prompt.asked.value(0).text.toStdString();

    // The next sign-in stores it.
    ASSERT_TRUE(server.restart()) << server.errorString().toStdString();
    ASSERT_TRUE(writeIni());
    delete rows;
    dm.reset();
    dm = std::make_unique<TdtmCommon>(QStringList{});
    KeptCountingRestarter second;
    dm->setRestarter(&second);
    dm->testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
    int dialogs = 0;
    setReconcileDialog([&dialogs](const ClientDataSet&, const dataset::ReconcileError&, dataset::ReconcileRow*) {
        ++dialogs;
        return dataset::ReconcileAction::Cancel;
    });
    const auto undialog = qScopeGuard([] { setReconcileDialog(nullptr); });
    prompt.asked.clear();
    const QList<QList<KeptLineResult>> results = storeKeptChanges(*kept);
    ASSERT_EQ(results.size(), 1);
    ASSERT_EQ(results[0].size(), 1);
    EXPECT_EQ(results[0][0].state, c.expected) << results[0][0].reason.toStdString();
    EXPECT_EQ(dialogs, c.dialogs);
    EXPECT_TRUE(prompt.asked.isEmpty()) << prompt.asked[0].text.toStdString();
    EXPECT_EQ(server.storedValue(QStringLiteral("SELECT count(*) FROM test_rows WHERE id = 2")).toInt(), c.rowsLeftOf2);
    EXPECT_EQ(server.storedValue(QStringLiteral("SELECT count(*) FROM test_rows")).toInt(), 2 + c.rowsLeftOf2);
    // Stored, or dropped at the person's answer: nothing of the folder is offered again.
    EXPECT_TRUE(kept->allStored());
    dm.reset();
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptDelete,
                         ::testing::Values(KeptDeleteCase{"TheServerHadDoneIt",
                                                          [](fennaro::testing::SecondSession& s) {
                                                              return s.remove(QString(), QStringLiteral("prvTestRows"),
                                                                              {}, QStringLiteral("id"), 2);
                                                          },
                                                          "eva", KeptLineState::Stored, 0, 0},
                                           KeptDeleteCase{"AnotherPersonChangedTheRow",
                                                          [](fennaro::testing::SecondSession& s) {
                                                              return s.change(QString(), QStringLiteral("prvTestRows"),
                                                                              {}, QStringLiteral("id"), 2,
                                                                              QStringLiteral("name"),
                                                                              QStringLiteral("Bents række"));
                                                          },
                                                          "bent", KeptLineState::Dropped, 1, 1}),
                         [](const ::testing::TestParamInfo<KeptDeleteCase>& info) {
                             return std::string(info.param.name);
                         });

// eva's two kept changes of one window's rows: row 1 is stored, row 2, which bent changed meanwhile, she
// drops in the reconcile dialog. Each line says what became of it, and says so again when the
// window is opened once more.
TEST(KeptOutcomes, EachLineKeepsItsOwnOutcomeWhenTheWindowIsOpenedAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Paths::overrideAll(dir.path());
    SettingsStore::setUserStoreFile(dir.filePath(QStringLiteral("user.ini")));
    const auto unpath = qScopeGuard([] {
        SettingsStore::setUserStoreFile(QString());
        Paths::overrideAll(QString());
    });
    fennaro::testing::AppServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    auto writeIni = [&server] {
        QFile f(Paths::programDir() + QStringLiteral("connection.ini"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        f.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(server.port()).toUtf8());
        return true;
    };
    ASSERT_TRUE(writeIni());
    ScriptedPrompt prompt;
    RecordingShell shell;
    ScopedServices services(&prompt, &shell);
    installRecoveryCollector();
    const auto uncollect = qScopeGuard([] { TdtmCommon::recoveryCollector() = nullptr; });
    KeptCountingRestarter restarter;
    auto dm = std::make_unique<TdtmCommon>(QStringList{});
    dm->setRestarter(&restarter);
    dm->testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
    QVariantList three{3};
    dm->commonServer().invoke(QStringLiteral("testFillRows"), three);

    // eva renames rows 1 and 2 of her window's rows; bent renames row 2 meanwhile.
    QWidget window;
    auto* rows = new ClientDataSet(QStringLiteral("cdTestRows"), &window);
    rows->setProviderName(QStringLiteral("prvTestRows"));
    rows->setRemoteServer(&dm->commonServer());
    rows->open();
    for (int id : {1, 2}) {
        ASSERT_TRUE(rows->locate(QStringLiteral("id"), id));
        rows->edit();
        rows->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("Evas række %1").arg(id));
        rows->post();
    }
    ASSERT_EQ(rows->changeCount(), 2);
    fennaro::testing::SecondSession bent;
    ASSERT_TRUE(bent.signIn(server.port(), QStringLiteral("bent")));
    ASSERT_EQ(bent.change(QString(), QStringLiteral("prvTestRows"), {}, QStringLiteral("id"), 2, QStringLiteral("name"),
                          QStringLiteral("Bents række")),
              QString());

    // The connection goes: both are kept, one packet of two lines.
    server.kill();
    dm->restartPCvl();
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1);
    ASSERT_TRUE(server.restart()) << server.errorString().toStdString();
    ASSERT_TRUE(writeIni());
    delete rows;
    dm.reset();
    dm = std::make_unique<TdtmCommon>(QStringList{});
    KeptCountingRestarter second;
    dm->setRestarter(&second);
    dm->testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
    setReconcileDialog([](const ClientDataSet&, const dataset::ReconcileError&, dataset::ReconcileRow*) {
        return dataset::ReconcileAction::Cancel; // she drops hers
    });
    const auto undialog = qScopeGuard([] { setReconcileDialog(nullptr); });

    auto shownOutcomes = [](const TfrmKeptChanges& w) {
        QStringList out;
        for (int i = 0; i < w.twChanges->topLevelItemCount(); ++i)
            out << w.twChanges->topLevelItem(i)->text(1);
        return out;
    };
    auto kept = KeptFolder::read(folders[0]);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->packets.size(), 1);
    ASSERT_EQ(kept->packets[0].lines.size(), 2) << kept->packets[0].lines.join(u'\n').toStdString();
    const int dropped = kept->packets[0].lines[0].contains(QStringLiteral("Evas række 2")) ? 0 : 1;
    QStringList afterStoring;
    {
        TfrmKeptChanges w(*kept);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.btnGem, Qt::LeftButton);
        afterStoring = shownOutcomes(w);
        w.close();
    }
    ASSERT_EQ(afterStoring.size(), 2);
    EXPECT_EQ(afterStoring[1 - dropped], QStringLiteral("Gemt"));
    EXPECT_TRUE(afterStoring[dropped].startsWith(QStringLiteral("Fortrudt"))) << afterStoring[dropped].toStdString();
    EXPECT_EQ(server.storedValue(QStringLiteral("SELECT name FROM test_rows WHERE id = 1")).toString(),
              QStringLiteral("Evas række 1"));
    EXPECT_EQ(server.storedValue(QStringLiteral("SELECT name FROM test_rows WHERE id = 2")).toString(),
              QStringLiteral("Bents række"));

    // Opened again from the folder: each line as it ended, the dropped one not called stored.
    auto again = KeptFolder::read(folders[0]);
    ASSERT_TRUE(again);
    TfrmKeptChanges reopened(*again);
    reopened.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reopened));
    EXPECT_EQ(shownOutcomes(reopened), afterStoring);
    EXPECT_FALSE(reopened.btnGem->isEnabled());
    dm.reset();
}
