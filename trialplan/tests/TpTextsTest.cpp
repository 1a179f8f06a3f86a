// The plan's text sections and sketches: the tree's target numbers and drop rules,
// the picture check, the server's numbering of sections (against a real stand-in
// server), sketch bytes stored by the sketch's id, and the two pages driven on
// real widgets in the trial-plan window.

#include "TpTexts.h"
#include "AppServerProcess.h"
#include "Application.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "Guard.h"
#include "KeptChanges.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "Patience.h"
#include "PictureBytes.h"
#include "ReconcileErrorForm.h"
#include "ReconcileHandler.h"
#include "RecoveredChanges.h"
#include "RemoteErrors.h"
#include "SecondSession.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpKeptChanges.h"
#include "TpMain.h"
#include "TpTextPages.h"
#include "Translation.h"
#include "TranslationServer.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

// --- rules without a server --------------------------------------------------------------------

TEST(TpTextRules, InsertionTargetOfANode)
{
    const struct {
        TValgtxt node;
        int last;
        int placering, tekstnr;
    } cases[] = {
        {{2, 3, 17}, 5, 2, 3}, // a section: its own place
        {{2, 0, 0}, 5, 2, 6},  // a placement with sections: after the last
        {{4, 0, 0}, 0, 4, 1},  // an empty placement: the first
        {{1, 1, 9}, 0, 1, 1},
    };
    for (const auto& c : cases) {
        const TValgtxt t = valgtxtTarget(c.node, c.last);
        EXPECT_EQ(t.placering, c.placering);
        EXPECT_EQ(t.tekstnr, c.tekstnr);
    }
}

TEST(TpTextRules, OnlySectionsMoveAndNeverOntoThemselves)
{
    const TValgtxt section{1, 2, 10}, other{1, 3, 11}, placement{3, 0, 0}, bad{7, 0, 0};
    const struct {
        const TValgtxt* dragged;
        const TValgtxt* target;
        TValgtxtDrop want;
    } cases[] = {
        {&section, &other, TValgtxtDrop::Accepted},
        {&section, &placement, TValgtxtDrop::Accepted},
        {&section, &section, TValgtxtDrop::OnItself},
        {&placement, &section, TValgtxtDrop::PlacementDragged},
        {&placement, &placement, TValgtxtDrop::PlacementDragged},
        {nullptr, &section, TValgtxtDrop::NothingDragged},
        {&section, nullptr, TValgtxtDrop::NoTarget},
        {&section, &bad, TValgtxtDrop::NoTarget},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valgtxtDropCheck(c.dragged, c.target), c.want);
}

QByteArray pngBytes(int w = 6, int h = 4)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

TEST(TpTextRules, PicturesAreToldByTheirBytes)
{
    const QByteArray png = pngBytes();
    const struct {
        QByteArray bytes;
        remote::PictureFormat want;
    } cases[] = {
        {png, remote::PictureFormat::Png},
        {png.left(12), remote::PictureFormat::None}, // the signature alone is no picture
        {QByteArray::fromHex("ffd8ffe000104a464946"), remote::PictureFormat::Jpeg},
        {QByteArray("GIF89a\x02\x00\x02\x00\x80\x00\x00", 13), remote::PictureFormat::Gif},
        {QByteArray("GIF90a-------"), remote::PictureFormat::None},
        {QByteArray("Markplan: blok 1-4"), remote::PictureFormat::None},
        {QByteArray(), remote::PictureFormat::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remote::pictureFormat(c.bytes), c.want) << c.bytes.left(8).toHex().constData();
    EXPECT_TRUE(remote::isPlainFileName(QStringLiteral("mark plan.png"), 50));
    EXPECT_FALSE(remote::isPlainFileName(QStringLiteral("../x.png"), 50));
    EXPECT_FALSE(remote::isPlainFileName(QStringLiteral("c:x.png"), 50));
    EXPECT_FALSE(remote::isPlainFileName(QString(51, u'a'), 50));
}

TEST(TpTextRules, ASketchFileIsReadAndCheckedByContent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    const TpSketchFile good = readSketchFile(write(QStringLiteral("plan.gif"), pngBytes()));
    EXPECT_EQ(good.refusal, TpSketchFile::Refusal::None); // a PNG by another name is still a picture
    EXPECT_EQ(good.fileName, QStringLiteral("plan.gif"));
    EXPECT_EQ(good.bytes, pngBytes());
    const TpSketchFile renamed = readSketchFile(write(QStringLiteral("notes.png"), "just text, no picture"));
    EXPECT_EQ(renamed.refusal, TpSketchFile::Refusal::NotPicture);
    EXPECT_TRUE(renamed.bytes.isEmpty());
    EXPECT_EQ(readSketchFile(dir.filePath(QStringLiteral("missing.png"))).refusal, TpSketchFile::Refusal::Unreadable);
    EXPECT_EQ(readSketchFile(write(QString(47, u'x') + QStringLiteral(".png"), pngBytes())).refusal,
              TpSketchFile::Refusal::NameTooLong);
}

// --- against the stand-in server ----------------------------------------------------------------

class CountingRestarter final : public IRestarter {
public:
    void restart() override {}
};

class TpTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, &m_shell, &m_clock, &m_sleeper, &m_files);
    }
    void TearDown() override
    {
        m_tp.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }
    void login(const QString& user, bool withPlanModule = true)
    {
        m_tp.reset();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->setRestarter(&m_restarter);
        m_dm->testLogin(user, QStringLiteral("demo"));
        if (!withPlanModule) return;
        m_tp = std::make_unique<TdtmTrialPlan>();
        m_tp->connectTrialPlan();
    }
    void planOne()
    {
        m_tp->ChangeTvknr(11);
        m_tp->ChangeHostaar(QStringLiteral("2026"));
        m_tp->ChangeFagomraade(1);
        ASSERT_TRUE(m_tp->gotoPlan(1));
    }
    std::unique_ptr<ClientDataSet> rows(const QString& provider, const QString& param, int value)
    {
        auto d = std::make_unique<ClientDataSet>();
        d->setRemoteServer(m_tp->shConTrialPlan());
        d->setProviderName(provider);
        d->params().createParam(param, remote::FieldType::Integer).setValue(value);
        d->open();
        return d;
    }
    // The sections of plan 1 as "placement.number:name", in the server's order.
    QStringList sections()
    {
        auto d = rows(QStringLiteral("prvValgtxt"), QStringLiteral("pPlanidId"), 1);
        QStringList out;
        for (d->first(); !d->eof(); d->next())
            out.append(QStringLiteral("%1.%2:%3")
                           .arg(d->fieldByName(QStringLiteral("placering")).asInteger())
                           .arg(d->fieldByName(QStringLiteral("tekstnr")).asInteger())
                           .arg(d->fieldByName(QStringLiteral("afsnits_navn")).asString()));
        return out;
    }
    int sectionId(const QString& name)
    {
        auto d = rows(QStringLiteral("prvValgtxt"), QStringLiteral("pPlanidId"), 1);
        return d->locate(QStringLiteral("afsnits_navn"), name) ? d->fieldByName(QStringLiteral("id")).asInteger() : 0;
    }
    QByteArray content(int sketch)
    {
        auto d = rows(QStringLiteral("prvSkitseIndhold"), QStringLiteral("pSkitseId"), sketch);
        return d->isEmpty() ? QByteArray() : d->fieldByName(QStringLiteral("filindhold")).asBytes();
    }
    QString refusal(const std::function<void()>& fn)
    {
        try {
            fn();
        } catch (const remote::RemoteError& e) {
            return e.message();
        }
        return QString();
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    RecordingShell m_shell;
    ScriptedFileDialog m_files;
    FakeClock m_clock;
    RecordingSleeper m_sleeper;
    std::unique_ptr<ScopedServices> m_services;
    CountingRestarter m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<TdtmTrialPlan> m_tp;
};

TEST_F(TpTexts, TheServerNumbersEveryPlacementAndAnswersTheNumber)
{
    login(QStringLiteral("bent"));
    planOne();
    const QStringList demo{QStringLiteral("1.1:Formål"),        QStringLiteral("1.2:Baggrund"),
                           QStringLiteral("2.1:Gennemførelse"), QStringLiteral("2.2:Gødskning"),
                           QStringLiteral("3.1:Målinger"),      QStringLiteral("3.2:Høst")};
    ASSERT_EQ(sections(), demo);
    remote::SharedConnection& con = *m_tp->shConTrialPlan();

    // Before the first section: it and its followers move down.
    QVariantList add{QStringLiteral("110002"), 1, 1, 1};
    const int made = con.invoke(QStringLiteral("addValgtxtFromNorm11"), add).toInt();
    EXPECT_GT(made, 0);
    EXPECT_EQ(add.value(2).toInt(), 1);
    EXPECT_EQ(add.value(3).toInt(), 1);
    // Past the end: the server answers the number it gave.
    QVariantList last{QStringLiteral("110001"), 1, 4, 9};
    con.invoke(QStringLiteral("addValgtxtFromNorm11"), last);
    EXPECT_EQ(last.value(3).toInt(), 1);
    EXPECT_EQ(sections(), (QStringList{QStringLiteral("1.1:Gødskning"), QStringLiteral("1.2:Formål"),
                                       QStringLiteral("1.3:Baggrund"), QStringLiteral("2.1:Gennemførelse"),
                                       QStringLiteral("2.2:Gødskning"), QStringLiteral("3.1:Målinger"),
                                       QStringLiteral("3.2:Høst"), QStringLiteral("4.1:Formål")}));
    // A new section has a text in every language, from the standard text.
    auto lang = rows(QStringLiteral("prvValgtxt_language"), QStringLiteral("pValgTxt_id"), made);
    EXPECT_EQ(lang->recordCount(), 4);
    ASSERT_TRUE(lang->locate(QStringLiteral("languageid"), QStringLiteral("sv")));
    EXPECT_EQ(lang->fieldByName(QStringLiteral("tekst")).asString(), QStringLiteral("Gödsling enligt normen."));

    // Cut "Høst" before "Gennemførelse": both placements stay numbered 1, 2, ...
    con.call(QStringLiteral("pasteBeforeValgtxt"),
             {sectionId(QStringLiteral("Gennemførelse")), sectionId(QStringLiteral("Høst")), true});
    // Copy "Målinger" to the end of placement 4; delete the first of placement 1.
    QVariantList bottom{1, 4, sectionId(QStringLiteral("Målinger")), false};
    con.invoke(QStringLiteral("pasteButtomValgtxt"), bottom);
    con.call(QStringLiteral("deleteValgtxt"), {made});
    EXPECT_EQ(sections(), (QStringList{QStringLiteral("1.1:Formål"), QStringLiteral("1.2:Baggrund"),
                                       QStringLiteral("2.1:Høst"), QStringLiteral("2.2:Gennemførelse"),
                                       QStringLiteral("2.3:Gødskning"), QStringLiteral("3.1:Målinger"),
                                       QStringLiteral("4.1:Formål"), QStringLiteral("4.2:Målinger")}));
    // A cut pasted before itself stays.
    const int formaal = sectionId(QStringLiteral("Baggrund"));
    con.call(QStringLiteral("pasteBeforeValgtxt"), {formaal, formaal, true});
    EXPECT_EQ(sections().value(1), QStringLiteral("1.2:Baggrund"));

    // Refusals: no such placement, no such section, a reader may not change the plan.
    EXPECT_TRUE(refusal([&] {
                    con.call(QStringLiteral("addValgtxtFromNorm11"), {QStringLiteral("110001"), 1, 5, 1});
                }).contains(QStringLiteral("placement")));
    EXPECT_TRUE(
        refusal([&] { con.call(QStringLiteral("deleteValgtxt"), {999999}); }).contains(QStringLiteral("findes ikke")));
    login(QStringLiteral("anna"));
    EXPECT_FALSE(refusal([&] { m_tp->shConTrialPlan()->call(QStringLiteral("deleteValgtxt"), {formaal}); }).isEmpty());
    login(QStringLiteral("ola")); // another country's user does not see the plan at all
    EXPECT_TRUE(refusal([&] {
                    m_tp->shConTrialPlan()->call(QStringLiteral("deleteValgtxt"), {formaal});
                }).contains(QStringLiteral("Tekstavsnittet"))); // told in ola's own language
}

TEST_F(TpTexts, SketchBytesGoToTheNewSketchAndOnlyPicturesAreStored)
{
    login(QStringLiteral("bent"));
    planOne();
    ClientDataSet* list = m_tp->cdSkitse();
    list->open();
    ASSERT_EQ(list->recordCount(), 2);
    const QByteArray first = content(list->fieldByName(QStringLiteral("id")).asInteger());
    ASSERT_EQ(remote::pictureFormat(first), remote::PictureFormat::Png);
    list->first(); // the cursor on another sketch than the new one will be

    TpSketchFile file;
    file.fileName = QStringLiteral("ny skitse.png");
    file.bytes = pngBytes(30, 20);
    const int id = storeSketch(*m_tp, file);
    ASSERT_GT(id, 0);
    EXPECT_EQ(list->fieldByName(QStringLiteral("id")).asInteger(), id); // the new one is current
    EXPECT_EQ(list->fieldByName(QStringLiteral("skitsenr")).asInteger(), 3);
    EXPECT_EQ(content(id), file.bytes);
    list->first();
    EXPECT_EQ(content(list->fieldByName(QStringLiteral("id")).asInteger()), first);

    // The server takes pictures only, whoever sends the bytes.
    auto raw = rows(QStringLiteral("prvSkitseIndhold"), QStringLiteral("pSkitseId"), id);
    raw->onReconcileError = [](ClientDataSet&, const dataset::ReconcileError& e, dataset::ReconcileRow&) {
        EXPECT_TRUE(e.message.contains(QStringLiteral("billede"))) << e.message.toStdString();
        return dataset::ReconcileAction::Cancel;
    };
    raw->edit();
    raw->fieldByName(QStringLiteral("filindhold")).setValue(QByteArray("MZ not a picture at all"));
    raw->post();
    EXPECT_EQ(raw->applyUpdates(0), 1);
    EXPECT_EQ(content(id), file.bytes);
    // A file name with a folder is refused too.
    list->append();
    list->fieldByName(QStringLiteral("filnavn")).setAsString(QStringLiteral("../../etc/x.png"));
    list->post();
    list->onReconcileError = [](ClientDataSet&, const dataset::ReconcileError&, dataset::ReconcileRow&) {
        return dataset::ReconcileAction::Cancel;
    };
    EXPECT_EQ(list->applyUpdates(0), 1);
    list->cancelUpdates();

    // A refused file leaves nothing behind.
    file.refusal = TpSketchFile::Refusal::NotPicture;
    EXPECT_EQ(storeSketch(*m_tp, file), 0);
    list->refresh();
    EXPECT_EQ(list->recordCount(), 3);
}

// A sketch and its picture are one call: stored whole, or refused whole with the reason its person reads.
TEST_F(TpTexts, ASketchIsStoredWithItsPictureInOneCallOrNotAtAll)
{
    const QString all = QStringLiteral("SELECT count(*) FROM skitse");
    const QString contents = QStringLiteral("SELECT count(*) FROM skitseindhold");
    const QString picture = QString::fromLatin1(pngBytes(12, 9).toBase64());
    const QString notPicture = QString::fromLatin1(QByteArray("MZ not a picture at all").toBase64());
    const struct {
        const char* user;
        QVariantList args;
        const char* said; // part of the refusal; empty: stored
    } cases[] = {
        {"bent", {1, QStringLiteral("hel.png"), picture}, ""},
        {"bent", {1, QStringLiteral("ikke.png"), notPicture}, "billede"},
        {"bent", {1, QStringLiteral("tom.png"), QString()}, "billede"},
        {"bent", {1, QStringLiteral("../mappe.png"), picture}, "filnavn"},
        {"bent", {999999, QStringLiteral("væk.png"), picture}, "findes ikke"}, // a plan no longer there
        {"carla", {1, QStringLiteral("anden.png"), picture}, "adgang"},        // another unit's plan
        {"anna", {1, QStringLiteral("læser.png"), picture}, "rolle"},          // a reader
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        SCOPED_TRACE(c.args.value(1).toString().toStdString());
        login(QLatin1String(c.user));
        const int before = m_server.storedValue(all).toInt(), beforeContents = m_server.storedValue(contents).toInt();
        QVariant id;
        const QString refused =
            refusal([&] { id = m_tp->shConTrialPlan()->call(QStringLiteral("addSkitseFil"), c.args); });
        if (!*c.said) {
            ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
            EXPECT_EQ(m_server.storedValue(all).toInt(), before + 1);
            EXPECT_EQ(
                m_server
                    .storedValue(
                        QStringLiteral("SELECT filnavn FROM skitse WHERE id = %1 AND planid_id = 1").arg(id.toInt()))
                    .toString(),
                c.args.value(1).toString());
            EXPECT_EQ(content(id.toInt()), QByteArray::fromBase64(c.args.value(2).toString().toLatin1()));
            continue;
        }
        EXPECT_TRUE(refused.contains(QLatin1String(c.said), Qt::CaseInsensitive)) << refused.toStdString();
        EXPECT_EQ(m_server.storedValue(all).toInt(), before) << "a refused call stored a sketch";
        EXPECT_EQ(m_server.storedValue(contents).toInt(), beforeContents);
    }

    // Through the page's store: a file that begins like a picture but is none is refused by the server,
    // and its person reads the file's name and the reason; nothing is stored.
    login(QStringLiteral("bent"));
    planOne();
    const int before = m_server.storedValue(all).toInt();
    TpSketchFile file;
    file.fileName = QStringLiteral("halv.png");
    file.bytes = pngBytes(30, 20).left(40);
    m_prompt.asked.clear();
    EXPECT_EQ(storeSketch(*m_tp, file), 0);
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.startsWith(QStringLiteral("Skitsen \"halv.png\" blev ikke gemt: ")))
        << m_prompt.asked.first().text.toStdString();
    EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("billede")))
        << m_prompt.asked.first().text.toStdString();
    EXPECT_EQ(m_server.storedValue(all).toInt(), before);
}

// --- the pages in the window ----------------------------------------------------------------------

class TpTextsWindow : public TpTexts {
protected:
    void SetUp() override
    {
        TpTexts::SetUp();
        m_exec = TfrmTpMain::execDialog();
        TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Rejected); }; // the lock warning
    }
    void TearDown() override
    {
        if (m_window) delete m_window.data();
        TfrmTpMain::execDialog() = m_exec;
        TpTexts::TearDown();
    }
    TfrmTpMain* open(int page, const QString& user = QStringLiteral("bent"), const QString& language = QString())
    {
        login(user, false);
        if (!language.isEmpty()) {
            m_dm->setLanguageId(language);
            LoadLanguageStringsFromDatabase(*m_dm, TTranslator::instance());
            m_dm->translate = [](const QString& m, const QString& n, const QString& d) {
                return getTranslation(m, n, d);
            };
        }
        m_window = new TfrmTpMain();
        m_window->show();
        EXPECT_TRUE(fennaro::testing::patientWait([&] { return m_window->dtm()->cdTplist()->active(); }));
        EXPECT_TRUE(m_window->dtm()->gotoPlan(1));
        EXPECT_TRUE(fennaro::testing::patientWait([&] { return !m_window->pnTpName->text().isEmpty(); }));
        m_window->pgcMain->setCurrentIndex(page);
        EXPECT_EQ(m_window->pgcMain->currentIndex(), page);
        return m_window;
    }
    QStringList captions(TValgtxtTree* tree, int placement)
    {
        QStringList out;
        QTreeWidgetItem* p = tree->topLevelItem(placement - 1);
        for (int i = 0; i < p->childCount(); ++i)
            out.append(p->child(i)->text(0));
        return out;
    }
    QStringList serverCaptions(int placement)
    {
        m_tp = std::make_unique<TdtmTrialPlan>(); // a fresh read on the same login
        m_tp->connectTrialPlan();
        QStringList out;
        for (const QString& s : sections()) {
            const QString head = s.section(u':', 0, 0);
            if (head.section(u'.', 0, 0).toInt() == placement)
                out.append(head.section(u'.', 1, 1) + u'-' + s.section(u':', 1));
        }
        m_tp.reset();
        return out;
    }
    std::function<int(QDialog&)> m_exec;
    QPointer<TfrmTpMain> m_window;
};

TEST_F(TpTextsWindow, TextTreeAddsMovesAndRefusesAsTheServerNumbers)
{
    TfrmTpMain* w = open(6);
    auto* page = qobject_cast<TframeValgtxt*>(w->frame(TpPage::Valgtxt));
    ASSERT_NE(page, nullptr);
    TValgtxtTree* tree = page->tvValgtxt;
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Før behandlinger"));
    EXPECT_EQ(captions(tree, 1), (QStringList{QStringLiteral("1-Formål"), QStringLiteral("2-Baggrund")}));
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("1-Formål"));
    EXPECT_EQ(page->edNavn.at(1)->text(), QStringLiteral("Purpose"));
    EXPECT_TRUE(page->panels.at(3)->isVisibleTo(page)); // four languages, four panels

    // "Tilføj" opens the picker; its add on a placement appends, on a section inserts before it.
    tree->setCurrentItem(tree->topLevelItem(0));
    w->action(QStringLiteral("acAdd"))->trigger();
    ASSERT_NE(page->picker(), nullptr);
    EXPECT_TRUE(page->picker()->isVisible());
    page->picker()->search(QStringLiteral("gød"));
    EXPECT_EQ(m_window->dtm()->cdNorm11()->fieldByName(QStringLiteral("lsnnr")).asString(), QStringLiteral("110002"));
    page->picker()->add();
    EXPECT_EQ(captions(tree, 1),
              (QStringList{QStringLiteral("1-Formål"), QStringLiteral("2-Baggrund"), QStringLiteral("3-Gødskning")}));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    page->addToValgTxt(QStringLiteral("110001"));
    EXPECT_EQ(captions(tree, 1), serverCaptions(1));
    EXPECT_EQ(captions(tree, 1).size(), 4);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("2-Formål")); // the selected section, renumbered

    // Empty placement: no texts are shown.
    tree->setCurrentItem(tree->topLevelItem(3));
    EXPECT_FALSE(w->dtm()->cdValgtxt_language()->active());
    EXPECT_FALSE(page->panels.at(0)->isEnabled());

    // A drop on itself and a dragged placement are refused; nothing reaches the server.
    const QStringList before = serverCaptions(2);
    QTreeWidgetItem* gennem = tree->topLevelItem(1)->child(0);
    EXPECT_FALSE(page->dropValgtxt(gennem, gennem));
    EXPECT_TRUE(w->statusMessage().contains(QStringLiteral("sig selv")));
    EXPECT_FALSE(page->dropValgtxt(tree->topLevelItem(1), tree->topLevelItem(2)->child(0)));
    EXPECT_TRUE(w->statusMessage().contains(QStringLiteral("placering")));
    EXPECT_EQ(tree->topLevelItemCount(), 4);
    EXPECT_EQ(serverCaptions(2), before);
    EXPECT_GE(m_shell.beeps, 2);
    // The tree itself does not accept those drags.
    auto dragOver = [&](QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
        QMimeData data;
        data.setData(QLatin1String(TValgtxtTree::mimeType()), QByteArray::number(valgtxtOf(dragged).Valgtxt_id));
        tree->scrollToItem(target);
        const QPoint at = tree->visualItemRect(target).center();
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent e(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &e);
        return e.isAccepted();
    };
    // A drag started by the mouse on a placement is refused with the message, and selects nothing else.
    w->setMessage(QString());
    QTreeWidgetItem* third = tree->topLevelItem(2);
    tree->setCurrentItem(third);
    const QPoint from = tree->visualItemRect(third).center();
    const QPoint to = tree->visualItemRect(tree->topLevelItem(0)->child(0)).center();
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, tree->viewport()->mapToGlobal(at), button, held, {});
        QApplication::sendEvent(tree->viewport(), &e);
    };
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(w->statusMessage().contains(QStringLiteral("placering")));
    EXPECT_EQ(tree->currentItem(), third);
    EXPECT_EQ(tree->topLevelItemCount(), 4);
    EXPECT_FALSE(dragOver(gennem, gennem));
    EXPECT_TRUE(dragOver(gennem, tree->topLevelItem(0)->child(0)));

    // A real drop moves: "Gennemførelse" to the end of placement 3, both placements renumbered.
    ASSERT_TRUE(page->dropValgtxt(gennem, tree->topLevelItem(2)));
    EXPECT_EQ(captions(tree, 2), serverCaptions(2));
    EXPECT_EQ(captions(tree, 3), serverCaptions(3));
    EXPECT_EQ(captions(tree, 3).last(), QStringLiteral("3-Gennemførelse"));
    EXPECT_EQ(captions(tree, 2), QStringList{QStringLiteral("1-Gødskning")});

    // Cut, then paste at the end of another placement: it leaves its place, and "Indsæt" is off after.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    w->action(QStringLiteral("acCut"))->trigger();
    tree->setCurrentItem(tree->topLevelItem(3));
    w->action(QStringLiteral("acPasteButtom"))->trigger();
    EXPECT_EQ(captions(tree, 1), serverCaptions(1));
    EXPECT_EQ(captions(tree, 4), serverCaptions(4));
    EXPECT_EQ(captions(tree, 4).size(), 1);
    EXPECT_FALSE(w->action(QStringLiteral("acPaste"))->isEnabled());
    EXPECT_FALSE(w->action(QStringLiteral("acPasteButtom"))->isEnabled());

    // An edited name is saved when the node is left, and the tree shows it.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    page->edNavn.at(0)->setText(QStringLiteral("Formålet"));
    emit page->edNavn.at(0)->textEdited(QStringLiteral("Formålet"));
    tree->setCurrentItem(tree->topLevelItem(2));
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("1-Formålet"));
    EXPECT_EQ(serverCaptions(1).value(0), QStringLiteral("1-Formålet"));

    // Leaving the page closes the picker.
    w->pgcMain->setCurrentIndex(7);
    EXPECT_TRUE(page->picker() == nullptr || !page->picker()->isVisible());
}

// A section's text holds 1830 characters: a key typed into a full text, or a paste beyond it, is cut
// off where it went in, and the text already there stays as it was.
TEST_F(TpTextsWindow, ATextBeyondItsLengthIsCutWhereItWasTyped)
{
    TfrmTpMain* w = open(6);
    auto* page = qobject_cast<TframeValgtxt*>(w->frame(TpPage::Valgtxt));
    ASSERT_NE(page, nullptr);
    QPlainTextEdit* text = page->meTekst.at(0);
    const QString full = QString(1829, u'x') + u'z';
    QApplication::clipboard()->setText(full);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier, 30);
    ASSERT_EQ(text->toPlainText(), full);
    const struct {
        Qt::Key to; // where the caret is put before the key
        int caret;  // where it stands afterwards
    } cases[] = {{Qt::Key_Home, 0}, {Qt::Key_End, 1830}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.to));
        QTest::keyClick(text, c.to, Qt::ControlModifier, 30);
        QTest::keyClicks(text, QStringLiteral("Y"), Qt::NoModifier, 30);
        EXPECT_EQ(text->toPlainText(), full) << "the text already there was cut";
        EXPECT_EQ(text->textCursor().position(), c.caret);
        bool told = false;
        for (const QLabel* l : w->findChildren<QLabel*>())
            told = told || l->text().contains(QStringLiteral("afkortet til 1830 tegn"));
        EXPECT_TRUE(told);
    }
}

TEST_F(TpTextsWindow, SketchesPageTakesPicturesOnlyAndRemembersTheFolder)
{
    TfrmTpMain* w = open(7);
    auto* page = qobject_cast<TframeSkitser*>(w->frame(TpPage::Skitse));
    ASSERT_NE(page, nullptr);
    ClientDataSet* list = w->dtm()->cdSkitse();
    ASSERT_EQ(list->recordCount(), 2);
    EXPECT_TRUE(w->action(QStringLiteral("acViewSkitse"))->isEnabled());

    // Cancelled: nothing changes, the settings neither.
    w->action(QStringLiteral("acAdd"))->trigger();
    EXPECT_EQ(list->recordCount(), 2);
    EXPECT_TRUE(SettingsStore::user().readString(QStringLiteral("TpSkitse"), QStringLiteral("folder")).isEmpty());

    // A text file named like a picture is refused with a message.
    QFile fake(m_dir.filePath(QStringLiteral("skitse.jpg")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("Markplan: blok 1-4\n");
    fake.close();
    m_files.names.enqueue(fake.fileName());
    m_prompt.asked.clear();
    w->action(QStringLiteral("acAdd"))->trigger();
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("ikke et billede")));
    list->refresh();
    EXPECT_EQ(list->recordCount(), 2);

    // A picture is stored on its own new sketch and shown; folder and filter are remembered.
    QDir(m_dir.path()).mkpath(QStringLiteral("skitser"));
    const QString path = m_dir.filePath(QStringLiteral("skitser/mark.png"));
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(path, "PNG"));
    m_files.names.enqueue(path);
    w->action(QStringLiteral("acAdd"))->trigger();
    EXPECT_EQ(list->recordCount(), 3);
    EXPECT_EQ(list->fieldByName(QStringLiteral("filnavn")).asString(), QStringLiteral("mark.png"));
    QFile stored(path);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    m_tp = std::make_unique<TdtmTrialPlan>();
    m_tp->connectTrialPlan();
    EXPECT_EQ(content(list->fieldByName(QStringLiteral("id")).asInteger()), stored.readAll());
    m_tp.reset();
    EXPECT_EQ(QDir::fromNativeSeparators(
                  SettingsStore::user().readString(QStringLiteral("TpSkitse"), QStringLiteral("folder"))),
              QFileInfo(path).absolutePath());
    EXPECT_EQ(SettingsStore::user().readInteger(QStringLiteral("TpSkitse"), QStringLiteral("filterindex"), 0), 3);

    // "Vis skitse" asks the report server for this sketch.
    w->action(QStringLiteral("acViewSkitse"))->trigger();

    // Delete asks first.
    m_prompt.answers.enqueue(PromptButton::Yes);
    w->action(QStringLiteral("acDelete"))->trigger();
    list->refresh();
    EXPECT_EQ(list->recordCount(), 2);
}

// The page lists the sketches; their pictures stay on the server. Going to the page and through its list
// reads no picture into the program, and a sketch is looked at through "Vis skitse".
TEST_F(TpTextsWindow, SketchPicturesStayOnTheServerWhileTheListIsBrowsed)
{
    TfrmTpMain* w = open(6);
    ClientDataSet* contents = w->dtm()->cdSkitseIndhold();
    int reads = 0;
    const ClientDataSet::Event before = contents->afterOpen;
    contents->afterOpen = [&reads, before](ClientDataSet& d) {
        ++reads;
        if (before) before(d);
    };
    const auto restore = qScopeGuard([contents, before] { contents->afterOpen = before; });
    QTabBar* tabs = w->pgcMain->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(7).center(), 100);
    ASSERT_EQ(w->pgcMain->currentIndex(), 7);
    auto* page = qobject_cast<TframeSkitser*>(w->frame(TpPage::Skitse));
    ASSERT_NE(page, nullptr);
    ClientDataSet* list = w->dtm()->cdSkitse();
    ASSERT_EQ(list->recordCount(), 2);
    const QRect first = page->grSkitse->visualRect(page->grSkitse->model()->index(0, 1));
    QTest::mouseClick(page->grSkitse->viewport(), Qt::LeftButton, Qt::NoModifier, first.center(), 100);
    const int firstId = list->fieldByName(QStringLiteral("id")).asInteger();
    QTest::keyClick(page->grSkitse, Qt::Key_Down, Qt::NoModifier, 15);
    EXPECT_NE(list->fieldByName(QStringLiteral("id")).asInteger(), firstId);
    QTest::keyClick(page->grSkitse, Qt::Key_Up, Qt::NoModifier, 15);
    EXPECT_EQ(list->fieldByName(QStringLiteral("id")).asInteger(), firstId);
    EXPECT_EQ(reads, 0) << "a sketch's picture was read into the program";
    EXPECT_FALSE(contents->active());
    for (const QLabel* l : page->findChildren<QLabel*>())
        EXPECT_TRUE(l->pixmap().isNull()) << qPrintable(l->objectName());
    EXPECT_TRUE(w->action(QStringLiteral("acViewSkitse"))->isEnabled());
}

// A sketch added to a plan another person has just deleted is refused in words, and the list then shows
// what is stored: no sketch of the deleted plan.
TEST_F(TpTextsWindow, ASketchForAPlanAnotherPersonDeletedIsRefusedAndTheListShowsWhatIsStored)
{
    TfrmTpMain* w = open(7);
    ClientDataSet* list = w->dtm()->cdSkitse();
    ASSERT_EQ(list->recordCount(), 2);
    fennaro::testing::SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    ASSERT_TRUE(eva.call(QStringLiteral("rdmMidasTrialPlan"), QStringLiteral("deletePlanid"), {1}).isValid());
    ASSERT_EQ(m_server.storedValue(QStringLiteral("SELECT count(*) FROM planid WHERE id = 1")).toInt(), 0);
    const QString path = m_dir.filePath(QStringLiteral("sent.png"));
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(path, "PNG"));
    m_files.names.enqueue(path);
    m_prompt.asked.clear();
    QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier); // "Tilføj skitse"
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("blev ikke gemt")))
        << m_prompt.asked.first().text.toStdString();
    EXPECT_EQ(m_server.storedValue(QStringLiteral("SELECT count(*) FROM skitse WHERE filnavn = 'sent.png'")).toInt(),
              0);
    EXPECT_EQ(list->recordCount(), 0) << "the deleted plan's sketches are still listed";
    EXPECT_FALSE(w->action(QStringLiteral("acViewSkitse"))->isEnabled());
}

namespace {
// The file dialog open while the server goes: the file is chosen after it is gone.
class TpServerGoneFileDialog final : public IFileDialogService {
public:
    std::function<void()> whileOpen;
    QString chosen;
    QString openFileName(const QString&, const QString&, const QString&, const QString& = QString()) override
    {
        if (whileOpen) whileOpen();
        return chosen;
    }
    QString saveFileName(const QString&, const QString&, const QString&, const QString& = QString()) override
    {
        return QString();
    }
    QString existingDirectory(const QString&, const QString&) override { return QString(); }
};
} // namespace

// A sketch added as the connection goes is kept whole for its person: told so, the program restarts,
// and after the next sign-in the row and its picture are stored together, once, also when the kept
// call is sent a second time (as when the first store's answer is lost).
TEST_F(TpTextsWindow, ASketchAddedAsTheConnectionGoesIsKeptWithItsPictureAndStoredOnce)
{
    registerTrialPlanKeptChanges();
    const auto unregister = qScopeGuard([] {
        for (const char* name : {"", "/cdSkitseFil", "/cdGodkendPlan", "/cdPlanDesignType"})
            registerKeptChangeSaver(QStringLiteral("rdmMidasTrialPlan") + QLatin1String(name), {});
    });
    TfrmTpMain* w = open(7);
    ClientDataSet* list = w->dtm()->cdSkitse();
    ASSERT_EQ(list->recordCount(), 2);
    setExceptionRouter([] { processCurrentException(); });
    ExceptHandling::reset();
    ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
    installRecoveryCollector();
    TpServerGoneFileDialog dialog;
    Services::setFileDialog(&dialog);
    const auto unwire = qScopeGuard([this] {
        Services::setFileDialog(&m_files);
        TdtmCommon::recoveryCollector() = nullptr;
        setExceptionRouter({});
        ExceptHandling::reset();
    });
    dialog.chosen = m_dir.filePath(QStringLiteral("tabt.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(dialog.chosen, "PNG"));
    QFile chosen(dialog.chosen);
    ASSERT_TRUE(chosen.open(QIODevice::ReadOnly));
    const QByteArray bytes = chosen.readAll();
    dialog.whileOpen = [this] { m_server.kill(); };
    const QString globdato =
        m_server.storedValue(QStringLiteral("SELECT GLOBDATO FROM planid WHERE id = 1")).toString();
    m_prompt.asked.clear();
    QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier); // "Tilføj skitse"
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return m_dm->RestartingPCVL(); }));
    bool told = false;
    for (const auto& a : std::as_const(m_prompt.asked))
        told = told || a.text.contains(QStringLiteral("Skitsen og dens billede er bevaret"));
    EXPECT_TRUE(told);
    const QStringList folders = recoveredChangeFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString lines = describeRecoveredChanges(folders.first());
    EXPECT_EQ(lines.count(QStringLiteral("tabt.png")), 1) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("010112601"))) << lines.toStdString(); // named by its plan
    const QString count = QStringLiteral("SELECT count(*) FROM skitse WHERE filnavn = 'tabt.png'");

    // The program ends; the server starts again; the person signs in and stores what was kept.
    delete m_window.data();
    m_tp.reset();
    for (auto* d : QCoreApplication::instance()->findChildren<ClientDataSet*>(QStringLiteral("cdSkitseFil"),
                                                                              Qt::FindDirectChildrenOnly))
        delete d;
    ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
    ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
    EXPECT_EQ(m_server.storedValue(count).toInt(), 0) << "stored before the call was sent";
    login(QStringLiteral("bent"), false);
    const QString again = m_dir.filePath(QStringLiteral("again"));
    ASSERT_TRUE(QDir().mkpath(again));
    for (const QString& f : QDir(folders.first()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(folders.first()).filePath(f), QDir(again).filePath(f)));
    for (const QString& folder : {folders.first(), again}) {
        std::optional<KeptFolder> kept = KeptFolder::read(folder);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(kept->belongsTo(m_dm->theKey(), m_dm->userId()));
        QList<KeptLineResult> results;
        for (const auto& packet : storeKeptChanges(*kept))
            results << packet;
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.first().state, KeptLineState::Stored) << results.first().reason.toStdString();
    }
    EXPECT_EQ(m_server.storedValue(count).toInt(), 1) << "not stored once";
    EXPECT_EQ(m_server
                  .storedValue(QStringLiteral("SELECT hex(i.filindhold) FROM skitse s JOIN skitseindhold i ON i.id = "
                                              "s.id WHERE s.filnavn = 'tabt.png' AND s.planid_id = 1"))
                  .toString(),
              QString::fromLatin1(bytes.toHex().toUpper()));
    // The plan's change date follows, as after a sketch added with the connection there.
    EXPECT_NE(m_server.storedValue(QStringLiteral("SELECT GLOBDATO FROM planid WHERE id = 1")).toString(), globdato);
}

// The file dialog names its filters in the session's language, the last used filter first.
TEST_F(TpTextsWindow, SketchFileDialogNamesItsFiltersInTheSessionsLanguage)
{
    TTranslator& t = TTranslator::instance();
    const auto closeStrings = qScopeGuard([&] { t.closeLanguageStrings(); });
    const struct {
        const char* language;
        QStringList filters;
    } cases[] = {
        {"da",
         {"GIF Files (*.gif)", "JPEG Image File (*.jpg *.jpeg)", "PNG Image File (*.png)",
          "Billeder (*.gif *.jpg *.jpeg *.png)"}},
        {"en",
         {"GIF Files (*.gif)", "JPEG Image File (*.jpg *.jpeg)", "PNG Image File (*.png)",
          "Pictures (*.gif *.jpg *.jpeg *.png)"}},
        {"no",
         {"GIF-filer (*.gif)", "JPEG-bildefil (*.jpg *.jpeg)", "PNG-bildefil (*.png)",
          "Bilder (*.gif *.jpg *.jpeg *.png)"}},
        {"sv",
         {"GIF-filer (*.gif)", "JPEG-bildfil (*.jpg *.jpeg)", "PNG-bildfil (*.png)",
          "Bilder (*.gif *.jpg *.jpeg *.png)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        if (m_window) delete m_window.data();
        TfrmTpMain* w = open(7, QStringLiteral("bent"), QLatin1String(c.language));
        m_files.filters.clear();
        QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier); // cancelled: nothing changes
        ASSERT_EQ(m_files.filters.size(), 1);
        EXPECT_EQ(m_files.filters.first().split(QStringLiteral(";;")), c.filters);
    }
}

// A message over the window (the lock warning) can show the texts and sketches pages before they are first
// set up: their captions are in the session's language from the start.
TEST_F(TpTextsWindow, TheTextsAndSketchesPagesSpeakTheSessionsLanguageBeforeTheyAreFirstShown)
{
    TTranslator& t = TTranslator::instance();
    const auto closeStrings = qScopeGuard([&] { t.closeLanguageStrings(); });
    TfrmTpMain* w = open(int(TpPage::List), QStringLiteral("bent"), QStringLiteral("sv"));
    auto* texts = qobject_cast<TframeValgtxt*>(w->frame(TpPage::Valgtxt));
    auto* sketches = qobject_cast<TframeSkitser*>(w->frame(TpPage::Skitse));
    ASSERT_TRUE(texts && sketches);
    const struct {
        const char* label;
        const char* shown;
    } labels[] = {{"lblAfsnitsNavn", "Avsnittsnamn"}, {"lblTekst", "Text"}};
    for (const auto& l : labels) {
        const QList<QLabel*> found = texts->findChildren<QLabel*>(QLatin1String(l.label));
        ASSERT_FALSE(found.isEmpty()) << l.label;
        for (const QLabel* label : found)
            EXPECT_EQ(label->text(), QString::fromUtf8(l.shown)) << l.label;
    }
    QAbstractItemModel* m = sketches->grSkitse->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Skiss nr"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Filnamn"));
}

TEST_F(TpTextsWindow, AReadOnlyPlanShowsTextsAndSketchesButChangesNothing)
{
    TfrmTpMain* w = open(6, QStringLiteral("anna")); // a local reader
    ASSERT_TRUE(w->dtm()->readOnlyState());
    auto* texts = qobject_cast<TframeValgtxt*>(w->frame(TpPage::Valgtxt));
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(texts->edNavn.at(0)->text(), QStringLiteral("Formål"));
    EXPECT_TRUE(texts->edNavn.at(0)->isReadOnly());
    EXPECT_TRUE(texts->meTekst.at(0)->isReadOnly());
    EXPECT_FALSE(texts->tvValgtxt->dragEnabled());
    for (const char* a : {"acAdd", "acDelete", "acCopy", "acCut"})
        EXPECT_FALSE(w->action(QLatin1String(a))->isEnabled()) << a;
    QTreeWidgetItem* first = texts->tvValgtxt->topLevelItem(0)->child(0);
    EXPECT_FALSE(texts->dropValgtxt(first, texts->tvValgtxt->topLevelItem(3)));
    EXPECT_EQ(texts->tvValgtxt->topLevelItem(0)->child(0), first);

    w->pgcMain->setCurrentIndex(7);
    EXPECT_FALSE(w->action(QStringLiteral("acAdd"))->isEnabled());
    EXPECT_FALSE(w->action(QStringLiteral("acDelete"))->isEnabled());
    EXPECT_TRUE(w->action(QStringLiteral("acViewSkitse"))->isEnabled()); // sketches can still be looked at
}

TEST_F(TpTextsWindow, AReaderFindsNoEditCommandOnTheChangeNotesPageNotEvenAfterARefresh)
{
    TfrmTpMain* w = open(int(TpPage::Planret), QStringLiteral("anna"));
    ASSERT_TRUE(w->dtm()->readOnlyState());
    ASSERT_EQ(w->page(), TpPage::Planret);
    for (const char* when : {"entered", "refreshed"}) {
        for (const char* a : {"acAdd", "acDelete", "acEditPlanret", "acCopy", "acPaste"})
            EXPECT_FALSE(w->action(QLatin1String(a))->isEnabled()) << when << " " << a;
        w->action(QStringLiteral("acRefreshData"))->trigger();
    }
}

// Two people on one section's text: the save a click on another node asks for is refused. The highlight
// goes back to the node the page acts on, its panel shows what its row holds (the typed text kept, or
// after "Fortryd" the other person's stored text), and Delete deletes the section highlighted.
TEST_F(TpTextsWindow, ARefusedNodeChangeLeavesTheHighlightOnTheSectionDeleteActsOn)
{
    TReconcileErrorForm::install();
    const auto uninstall = qScopeGuard([] {
        setReconcileDialog({});
        TReconcileErrorForm::setRunner({});
    });
    const struct {
        int choice; // the reconcile dialog's radio button
        bool kept;  // the typed text stays, waiting to be saved
    } cases[] = {{0 /* Spring over */, true}, {4 /* Fortryd */, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        if (m_window) delete m_window.data();
        TfrmTpMain* w = open(int(TpPage::Valgtxt));
        auto* page = qobject_cast<TframeValgtxt*>(w->frame(TpPage::Valgtxt));
        ASSERT_NE(page, nullptr);
        TValgtxtTree* tree = page->tvValgtxt;
        QTreeWidgetItem* acted = tree->currentItem();
        ASSERT_TRUE(acted && valgtxtOf(acted).isSection());
        QTreeWidgetItem* clicked = tree->itemBelow(acted);
        ASSERT_NE(clicked, nullptr);
        const int id = valgtxtOf(acted).Valgtxt_id;
        const QString name = page->edNavn.at(0)->text();
        const QString other = clicked->text(0);

        // Another desk stores a new Danish text for the section.
        m_tp = std::make_unique<TdtmTrialPlan>();
        m_tp->connectTrialPlan();
        auto theirs = rows(QStringLiteral("prvValgtxt_language"), QStringLiteral("pValgtxt_id"), id);
        ASSERT_TRUE(theirs->locate(QStringLiteral("languageid"), QStringLiteral("da")));
        theirs->edit();
        const QString stored = QStringLiteral("Den andens tekst %1").arg(c.choice);
        theirs->fieldByName(QStringLiteral("tekst")).setValue(stored);
        theirs->post();
        ASSERT_EQ(theirs->applyUpdates(0), 0);
        theirs.reset();
        m_tp.reset();

        // Bent types at the start of the Danish text, then clicks the next node.
        QPlainTextEdit* text = page->meTekst.at(0);
        text->setFocus();
        const QString before = text->toPlainText();
        for (const QChar ch : QStringLiteral("Nyt. ")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(text, &key);
        }
        const QString typed = text->toPlainText();
        ASSERT_EQ(typed, QStringLiteral("Nyt. ") + before);
        int reconciled = 0;
        TReconcileErrorForm::setRunner([&](QDialog* d) {
            ++reconciled;
            auto* f = static_cast<TReconcileErrorForm*>(d);
            f->rbAction[c.choice]->setChecked(true);
            f->accept();
            return int(QDialog::Accepted);
        });
        tree->scrollToItem(clicked);
        const QPoint at = tree->visualItemRect(clicked).center();
        for (auto [type, held] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                  std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
            QMouseEvent e(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(tree->viewport(), &e);
        }
        EXPECT_EQ(reconciled, 1);
        EXPECT_EQ(tree->currentItem(), acted);
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{acted});
        EXPECT_EQ(page->edNavn.at(0)->text(), name);
        EXPECT_EQ(text->toPlainText(), c.kept ? typed : stored);
        EXPECT_EQ(w->dtm()->cdValgtxt_language()->changeCount() > 0, c.kept);
        if (c.kept) continue; // a save of the section still meets the other person's text

        // Delete deletes the section highlighted; the node clicked stays.
        m_prompt.answers.clear();
        w->action(QStringLiteral("acDelete"))->trigger();
        m_tp = std::make_unique<TdtmTrialPlan>();
        m_tp->connectTrialPlan();
        const QStringList now = sections();
        m_tp.reset();
        EXPECT_FALSE(now.join(u'|').contains(u':' + name)) << now.join(u'|').toStdString();
        if (valgtxtOf(clicked).isSection()) {
            EXPECT_TRUE(now.join(u'|').contains(u':' + other.section(u'-', 1))) << now.join(u'|').toStdString();
        }
    }
}

// --- two people on the texts page ------------------------------------------------------------------

class TpTextsTwoPeople : public TpTextsWindow {
protected:
    void SetUp() override
    {
        TpTextsWindow::SetUp();
        TReconcileErrorForm::install();
        TReconcileErrorForm::setRunner([this](QDialog* d) {
            auto* f = static_cast<TReconcileErrorForm*>(d);
            ++m_reconciled;
            m_appliesTo = f->lblRow->text();
            f->rbAction[m_choice]->setChecked(true);
            f->accept();
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        setReconcileDialog({});
        TReconcileErrorForm::setRunner({});
        TpTextsWindow::TearDown();
    }
    TframeValgtxt* page() { return qobject_cast<TframeValgtxt*>(m_window->frame(TpPage::Valgtxt)); }
    // A click on a node, as a person clicks.
    void clickNode(QTreeWidgetItem* item)
    {
        TValgtxtTree* tree = page()->tvValgtxt;
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Typed at the end of the Danish text, at a person's pace.
    void typeAtEnd(const QString& typed)
    {
        QPlainTextEdit* text = page()->meTekst.at(0);
        QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text, typed, Qt::NoModifier, 30);
    }
    // The other person's save of the section's Danish text.
    void otherStores(fennaro::testing::SecondSession& other, int section, const QString& text)
    {
        ASSERT_EQ(other.change(QStringLiteral("rdmMidasTrialPlan"), QStringLiteral("prvValgtxt_language"),
                               {{QStringLiteral("pValgTxt_id"), section}}, QStringLiteral("languageid"),
                               QStringLiteral("da"), QStringLiteral("tekst"), text),
                  QString());
    }
    QString storedDanish(int section)
    {
        return m_server
            .storedValue(
                QStringLiteral("SELECT tekst FROM valgtxt_language WHERE valgtxt_id = ? AND languageid = 'da'"),
                {section})
            .toString();
    }
    int m_reconciled = 0;
    int m_choice = 0; // the reconcile dialog's radio button: 0 "Spring over", 4 "Fortryd"
    QString m_appliesTo;
};

// The one whose save is refused moves in the tree with a key, not a click, and skips the conflict: the
// highlight stays on the section the panels show and the commands act on.
TEST_F(TpTextsTwoPeople, AKeyMoveRefusedKeepsTheHighlightOnTheSectionActedOn)
{
    const struct {
        Qt::Key key;
        bool fromSecond; // Up from the placement's second section, Down from its first
    } cases[] = {{Qt::Key_Down, false}, {Qt::Key_Up, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.key));
        m_reconciled = 0;
        if (m_window) delete m_window.data();
        TfrmTpMain* w = open(int(TpPage::Valgtxt));
        QApplication::setActiveWindow(w);
        TValgtxtTree* tree = page()->tvValgtxt;
        QTreeWidgetItem* acted = tree->topLevelItem(0)->child(c.fromSecond ? 1 : 0);
        ASSERT_TRUE(acted);
        clickNode(acted);
        ASSERT_EQ(tree->currentItem(), acted);
        const int id = valgtxtOf(acted).Valgtxt_id;
        fennaro::testing::SecondSession eva;
        ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
        otherStores(eva, id, QStringLiteral("Evas tekst"));

        typeAtEnd(QStringLiteral(" Bent"));
        const QString typed = page()->meTekst.at(0)->toPlainText();
        clickNode(acted); // back in the tree on the same section: nothing to save yet
        ASSERT_EQ(m_reconciled, 0);
        m_choice = 0;
        QTest::keyClick(tree, c.key, Qt::NoModifier, 50);
        EXPECT_EQ(m_reconciled, 1);
        EXPECT_EQ(tree->currentItem(), acted);
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{acted});
        EXPECT_EQ(page()->meTekst.at(0)->toPlainText(), typed);
        EXPECT_EQ(w->dtm()->cdValgtxt()->fieldByName(QStringLiteral("id")).asInteger(), id);
        EXPECT_EQ(storedDanish(id), QStringLiteral("Evas tekst"));
    }
}

// Whatever starts the save (the window's save before Ctrl+S, the auto-save, a click on another node),
// giving up at the conflict shows the text another person stored, the dialog names the section as the
// tree does, and the next keys and node change store the person's keys on that text: nothing of the
// other person's is lost.
TEST_F(TpTextsTwoPeople, GivingUpAtAConflictShowsWhatIsStoredWhateverStartedTheSave)
{
    enum class Start { CtrlS, AutoSave, Click };
    for (const Start start : {Start::CtrlS, Start::AutoSave, Start::Click}) {
        SCOPED_TRACE(int(start));
        m_reconciled = 0;
        if (m_window) delete m_window.data();
        TfrmTpMain* w = open(int(TpPage::Valgtxt));
        QApplication::setActiveWindow(w);
        TValgtxtTree* tree = page()->tvValgtxt;
        QTreeWidgetItem* acted = tree->currentItem();
        ASSERT_TRUE(acted && valgtxtOf(acted).isSection());
        const int id = valgtxtOf(acted).Valgtxt_id;
        const QString before = storedDanish(id);
        fennaro::testing::SecondSession eva;
        ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));

        typeAtEnd(QStringLiteral(" ENG"));
        otherStores(eva, id, before + QStringLiteral(" DAN"));
        m_choice = 4; // "Fortryd": the person gives up the change
        m_prompt.answers.clear();
        if (start == Start::CtrlS) {
            QTest::keyClick(page()->meTekst.at(0), Qt::Key_S, Qt::ControlModifier);
        } else if (start == Start::AutoSave) {
            w->dtm()->tmUpdateDataTimer();
            w->dtm()->KeepAliveOk(m_dm.get());
        } else {
            clickNode(tree->itemBelow(acted));
        }
        EXPECT_EQ(m_reconciled, 1);
        EXPECT_TRUE(m_appliesTo.contains(acted->text(0))) << m_appliesTo.toStdString();
        EXPECT_EQ(tree->currentItem(), acted);
        EXPECT_EQ(page()->meTekst.at(0)->toPlainText(), before + QStringLiteral(" DAN"));
        EXPECT_EQ(w->dtm()->cdValgtxt_language()->changeCount(), 0);

        QTest::mouseClick(page()->meTekst.at(0)->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QTest::keyClick(page()->meTekst.at(0), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(page()->meTekst.at(0), QStringLiteral(" X"), Qt::NoModifier, 30);
        clickNode(tree->itemBelow(acted));
        EXPECT_EQ(m_reconciled, 1);
        EXPECT_EQ(storedDanish(id), before + QStringLiteral(" DAN X"));
    }
}

// Another person deleted the section being typed in: the refusal says so, and the tree is read again and
// shows the node chosen (by a click or a key), not the deleted section with its old texts.
TEST_F(TpTextsTwoPeople, ASectionAnotherPersonDeletedLeavesTheTreeWhenItsSaveIsRefused)
{
    enum class Move { Click, Key };
    const struct {
        Move move;
        int placement; // one of plan 1's placements with two sections
    } cases[] = {{Move::Click, 1}, {Move::Key, 3}};
    for (const auto& [move, placement] : cases) {
        SCOPED_TRACE(int(move));
        m_reconciled = 0;
        if (m_window) delete m_window.data();
        TfrmTpMain* w = open(int(TpPage::Valgtxt));
        QApplication::setActiveWindow(w);
        TValgtxtTree* tree = page()->tvValgtxt;
        QTreeWidgetItem* acted = tree->topLevelItem(placement - 1)->child(0);
        ASSERT_TRUE(acted && tree->itemBelow(acted));
        clickNode(acted);
        const int id = valgtxtOf(acted).Valgtxt_id;
        const int next = valgtxtOf(tree->itemBelow(acted)).Valgtxt_id;
        ASSERT_GT(next, 0);
        const QString nextText = storedDanish(next);
        typeAtEnd(QStringLiteral(" Bent"));
        fennaro::testing::SecondSession eva;
        ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
        ASSERT_TRUE(eva.call(QStringLiteral("rdmMidasTrialPlan"), QStringLiteral("deleteValgtxt"), {id}).isValid());
        m_prompt.asked.clear();
        if (move == Move::Click) {
            clickNode(tree->itemBelow(acted));
        } else {
            clickNode(acted); // back in the tree on the same section: nothing to save yet
            QTest::keyClick(tree, Qt::Key_Down, Qt::NoModifier, 50);
        }
        EXPECT_TRUE(m_reconciled > 0 || !m_prompt.asked.isEmpty()) << "the refusal said nothing";
        EXPECT_TRUE(fennaro::testing::patientWait([&] { return tree->itemOfSection(id) == nullptr; }))
            << "the deleted section stays in the tree";
        ASSERT_TRUE(tree->currentItem());
        EXPECT_EQ(valgtxtOf(tree->currentItem()).Valgtxt_id, next);
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{tree->currentItem()});
        EXPECT_EQ(page()->meTekst.at(0)->toPlainText(), nextText);
        EXPECT_EQ(w->dtm()->cdValgtxt()->fieldByName(QStringLiteral("id")).asInteger(), next);
        EXPECT_EQ(captions(tree, placement).value(0),
                  QStringLiteral("1-") + tree->currentItem()->text(0).section(u'-', 1)); // renumbered
        EXPECT_EQ(storedDanish(next), nextText);
    }
}

// After another person changed the sections, a drag and a paste on the old tree store what they should,
// and the tree then shows what is stored, the section moved or made selected.
TEST_F(TpTextsTwoPeople, ADropOrPasteAfterAnotherPersonsChangeShowsTheStoredSections)
{
    TfrmTpMain* w = open(int(TpPage::Valgtxt));
    QApplication::setActiveWindow(w);
    TValgtxtTree* tree = page()->tvValgtxt;
    ASSERT_EQ(captions(tree, 1), (QStringList{QStringLiteral("1-Formål"), QStringLiteral("2-Baggrund")}));
    ASSERT_EQ(captions(tree, 2).value(0), QStringLiteral("1-Gennemførelse"));
    fennaro::testing::SecondSession eva;
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("eva")));
    // Eva adds a section at the top of "Før behandlinger"; the others move down.
    ASSERT_TRUE(eva.call(QStringLiteral("rdmMidasTrialPlan"), QStringLiteral("addValgtxtFromNorm11"),
                         {QStringLiteral("110002"), 1, 1, 1})
                    .isValid());

    // Bent drags "1-Gennemførelse" onto "2-Baggrund" on his old tree.
    QTreeWidgetItem* dragged = tree->topLevelItem(1)->child(0);
    QTreeWidgetItem* target = tree->topLevelItem(0)->child(1);
    clickNode(dragged);
    QMimeData data;
    data.setData(QLatin1String(TValgtxtTree::mimeType()), QByteArray::number(valgtxtOf(dragged).Valgtxt_id));
    const QPoint at = tree->visualItemRect(target).center();
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &drop);
    const QStringList stored1{QStringLiteral("1-Gødskning"), QStringLiteral("2-Formål"),
                              QStringLiteral("3-Gennemførelse"), QStringLiteral("4-Baggrund")};
    EXPECT_EQ(serverCaptions(1), stored1);
    EXPECT_EQ(captions(tree, 1), stored1);
    EXPECT_EQ(captions(tree, 2), serverCaptions(2));
    ASSERT_TRUE(tree->currentItem());
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("3-Gennemførelse"));
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{tree->currentItem()});

    // Eva deletes the first section; Bent copies "Gødskning" of "Forsøgsbetingelser" and pastes it
    // before "4-Baggrund" of his tree.
    ASSERT_TRUE(eva.call(QStringLiteral("rdmMidasTrialPlan"), QStringLiteral("deleteValgtxt"),
                         {valgtxtOf(tree->topLevelItem(0)->child(0)).Valgtxt_id})
                    .isValid());
    clickNode(tree->topLevelItem(1)->child(0));
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    clickNode(tree->topLevelItem(0)->child(3));
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    const QStringList stored2{QStringLiteral("1-Formål"), QStringLiteral("2-Gennemførelse"),
                              QStringLiteral("3-Gødskning"), QStringLiteral("4-Baggrund")};
    EXPECT_EQ(serverCaptions(1), stored2);
    EXPECT_EQ(captions(tree, 1), stored2);
    ASSERT_TRUE(tree->currentItem());
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("4-Baggrund")); // the section pasted before
}

} // namespace
