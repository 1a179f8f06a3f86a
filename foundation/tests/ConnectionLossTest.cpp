// A lost connection keeps what the person typed: the value still in its field
// is committed and written with the window's other unsent changes, the message
// says where they are and how they come back, and the next start offers them,
// once. Against a real stand-in server that is killed.
#include "AppServerProcess.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "FieldLinks.h"
#include "Paths.h"
#include "RecoveredChanges.h"
#include "SettingsStore.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {
class CountingRestarter final : public IRestarter {
public:
    int restarts = 0;
    void restart() override { ++restarts; }
};
} // namespace

TEST(ConnectionLoss, TheValueStillBeingTypedIsKeptAndOfferedAtTheNextStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Paths::overrideAll(dir.path());
    SettingsStore::setUserStoreFile(dir.filePath(QStringLiteral("user.ini")));
    fennaro::testing::AppServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    {
        QFile f(Paths::programDir() + QStringLiteral("connection.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(server.port()).toUtf8());
    }
    ScriptedPrompt prompt;
    RecordingShell shell;
    ScopedServices services(&prompt, &shell);
    installRecoveryCollector();
    CountingRestarter restarter;
    auto dm = std::make_unique<TdtmCommon>(QStringList{QStringLiteral("log")});
    dm->setRestarter(&restarter);
    dm->testLogin(QStringLiteral("eva"), QStringLiteral("demo"));

    // A window of norms: Vårbyg weighs 1000 as read; the person types 1100 and stays in the field.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* vaegt = new QLineEdit(&window);
    layout->addWidget(vaegt);
    auto* norms = new ClientDataSet(QStringLiteral("cdNorm01"), &window);
    norms->setProviderName(QStringLiteral("prvNorm01"));
    norms->addField(QStringLiteral("id"), remote::FieldType::Integer).setProviderFlags(remote::FlagKey);
    norms->addField(QStringLiteral("progrbet"), remote::FieldType::String, 40);
    norms->addField(QStringLiteral("vaegt"), remote::FieldType::Float).setDisplayLabel(QStringLiteral("Vægt"));
    norms->createDataSet();
    norms->appendRecord({2, QStringLiteral("Vårbyg"), 1000.0});
    norms->mergeChangeLog();
    TFieldLinks links;
    links.text(vaegt, norms, QStringLiteral("vaegt"));
    window.show();
    QApplication::setActiveWindow(&window);
    vaegt->setFocus();
    vaegt->selectAll();
    for (QChar ch : QStringLiteral("1100")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(vaegt, &key);
    }

    server.kill();
    dm->restartPCvl(); // what the exception processor does with the socket error
    EXPECT_EQ(restarter.restarts, 1);
    ASSERT_EQ(prompt.asked.size(), 1);
    const QStringList kept = recoveredChangeFolders();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(QDir::cleanPath(dm->lastRecoveryFile()), QDir::cleanPath(kept[0]));
    const QString said = prompt.asked[0].text;
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(dm->lastRecoveryFile()))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Næste gang du logger på"))) << said.toStdString();
    // In words a person reads: the field's caption, old -> new.
    const QString listed = describeRecoveredChanges(kept[0]);
    EXPECT_TRUE(listed.contains(QStringLiteral("Vægt: 1000 → 1100"))) << listed.toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("vaegt"))) << listed.toStdString();

    // The next start offers them to the same person once signed in, shown in the program's own
    // window; a window that was not shown (the program ended first) leaves them to be offered again.
    const QString who = dm->theKey();
    const int whoId = dm->userId();
    dm = std::make_unique<TdtmCommon>(QStringList{});
    dm->setTheKey(who);
    dm->setUserId(whoId);
    QString seen;
    bool showIt = false;
    recoveredChangesShower() = [&](QDialog* d) {
        if (!showIt) throw std::runtime_error("the program ended");
        auto* list = d->findChild<QTreeWidget*>(QStringLiteral("twChanges"));
        for (int i = 0; list && i < list->topLevelItemCount(); ++i)
            seen += list->topLevelItem(i)->text(0) + u'\n';
    };
    const auto unhook = qScopeGuard([] { recoveredChangesShower() = nullptr; });
    prompt.asked.clear();
    prompt.answers.enqueue(PromptButton::Yes);
    EXPECT_ANY_THROW(offerRecoveredChanges());
    EXPECT_EQ(recoveredChangeFolders().size(), 1);
    showIt = true;
    prompt.asked.clear();
    prompt.answers.enqueue(PromptButton::Yes);
    offerRecoveredChanges();
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_TRUE(prompt.asked[0].text.contains(QDir::toNativeSeparators(kept[0]))) << prompt.asked[0].text.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("Vægt: 1000 → 1100"))) << seen.toStdString();
    EXPECT_TRUE(shell.opened.isEmpty()) << "handed to a desktop viewer";
    prompt.asked.clear();
    offerRecoveredChanges();
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_TRUE(recoveredChangeFolders().isEmpty());

    dm.reset();
    TdtmCommon::recoveryCollector() = nullptr;
    SettingsStore::setUserStoreFile(QString());
    Paths::overrideAll(QString());
}

// A note's subject changed before the connection was lost: the kept change names it as the notes'
// grid shows it (the subject's title and text), not by the code no window shows, and the note by
// its trial.
TEST(ConnectionLoss, AFieldShownByItsLookupIsKeptAsTheWindowShowsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    installShownCaptions();
    setRecoveryTrialNamer([](qint64 id) { return id == 51 ? QStringLiteral("010052601-001") : QString(); });
    const auto unname = qScopeGuard([] { setRecoveryTrialNamer(nullptr); });

    ClientDataSet subjects;
    subjects.addField(QStringLiteral("lsnnr"), remote::FieldType::String, 6);
    subjects.addField(QStringLiteral("lsnbet"), remote::FieldType::String, 40);
    subjects.createDataSet();
    subjects.appendRecord({QStringLiteral("320006"), QStringLiteral("Afgrøde")});
    subjects.appendRecord({QStringLiteral("320007"), QStringLiteral("Ukrudt")});
    subjects.mergeChangeLog();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* notes = new ClientDataSet(QStringLiteral("cdNotater"), &window);
    notes->addField(QStringLiteral("id"), remote::FieldType::Integer).setProviderFlags(remote::FlagKey);
    notes->addField(QStringLiteral("kardex_id"), remote::FieldType::Integer);
    notes->addField(QStringLiteral("lsnnr"), remote::FieldType::String, 6).setDisplayLabel(QStringLiteral("Nummer"));
    notes
        ->addLookupField(QStringLiteral("Vedr"), remote::FieldType::String, 40, QStringLiteral("lsnnr"), &subjects,
                         QStringLiteral("lsnnr"), QStringLiteral("lsnbet"))
        .setDisplayLabel(QStringLiteral("Vedrørende"));
    notes->createDataSet();
    notes->appendRecord({7, 51, QStringLiteral("320006")});
    notes->mergeChangeLog();
    auto* grid = new QTableView(&window);
    auto* model = new dataset::ClientDataSetModel(notes, grid);
    grid->setModel(model);
    grid->setColumnHidden(model->columnOf(QStringLiteral("lsnnr")), true);
    layout->addWidget(grid);
    window.show();

    notes->edit();
    notes->fieldByName(QStringLiteral("lsnnr")).setValue(QStringLiteral("320007"));
    notes->post();
    const QString packet = dir.filePath(QStringLiteral("cdNotater.xml"));
    notes->saveToFile(packet, ClientDataSet::SaveRows::Fetched);
    const QStringList lines = readableChanges(packet, *notes);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("Forsøg 010052601-001: Vedrørende: Afgrøde → Ukrudt"));
}

// An old value with nothing in it reads "(tom)", whatever the field holds: no value, an empty text,
// blanks.
TEST(ConnectionLoss, AnEmptyOldValueReadsTomWhateverItsType)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ClientDataSet ds(QStringLiteral("cdAktivitet"));
    ds.addField(QStringLiteral("id"), remote::FieldType::Integer).setProviderFlags(remote::FlagKey);
    ds.addField(QStringLiteral("Tekst"), remote::FieldType::String, 40).setDisplayLabel(QStringLiteral("Tekst"));
    ds.addField(QStringLiteral("Status"), remote::FieldType::String, 4).setDisplayLabel(QStringLiteral("Status"));
    ds.addField(QStringLiteral("UgeFlyt"), remote::FieldType::Integer).setDisplayLabel(QStringLiteral("Flyttet uger"));
    ds.createDataSet();
    ds.appendRecord({1, QString(), QStringLiteral("  "), QVariant()});
    ds.mergeChangeLog();
    ds.edit();
    ds.fieldByName(QStringLiteral("Tekst")).setValue(QStringLiteral("Sprøjtning"));
    ds.fieldByName(QStringLiteral("Status")).setValue(QStringLiteral("U"));
    ds.fieldByName(QStringLiteral("UgeFlyt")).setValue(2);
    ds.post();
    const QString packet = dir.filePath(QStringLiteral("cdAktivitet.xml"));
    ds.saveToFile(packet, ClientDataSet::SaveRows::Fetched);
    const QStringList lines = readableChanges(packet, ds);
    ASSERT_EQ(lines.size(), 1);
    for (const char* told : {"Tekst: (tom) → Sprøjtning", "Status: (tom) → U", "Flyttet uger: (tom) → 2"})
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(told))) << lines[0].toStdString();
}
