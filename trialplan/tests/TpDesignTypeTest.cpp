// A plan's design type changed on the design page, on real widgets against a real stand-in server: a
// type with fewer factors is stored with its factors in one step once the person says OK, never the
// type alone; a lost connection keeps the whole change for its person and it is stored once; another
// person's type stored meanwhile is not overwritten.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "Config.h"
#include "ExceptProcessor.h"
#include "Guard.h"
#include "KeptChanges.h"
#include "LookupHandler.h"
#include "Patience.h"
#include "SecondSession.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpBasisPages.h"
#include "TpKeptChanges.h"
#include "TpPlanOps.h"
#include "Translation.h"
#include "TranslationServer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennaro;

namespace {

constexpr int kFactorialPlan = 4; // 020112601: factorial, factor 1 with 4 levels, factor 2 with 2, one year

// The prompt a person answers; the server ends as the question that holds the words is put.
class TpDesignTypePrompt final : public IPromptService {
public:
    explicit TpDesignTypePrompt(ScriptedPrompt& answers) : m_answers(answers) {}
    QString words;
    std::function<void()> onQuestion;
    PromptButton ask(PromptKind kind, const QString& title, const QString& text, const QList<PromptButton>& buttons,
                     PromptButton def) override
    {
        if (onQuestion && text.contains(words)) std::exchange(onQuestion, nullptr)();
        return m_answers.ask(kind, title, text, buttons, def);
    }
    PromptButton askEscaping(PromptKind kind, const QString& title, const QString& text,
                             const QList<PromptButton>& buttons, PromptButton def, PromptButton) override
    {
        return ask(kind, title, text, buttons, def);
    }
    bool inputText(const QString& title, const QString& label, QString* value) override
    {
        return m_answers.inputText(title, label, value);
    }

private:
    ScriptedPrompt& m_answers;
};

class NoRestartHere final : public IRestarter {
public:
    void restart() override {}
};

class TpDesignType : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        TConfig::FreeInstance();
        m_services = std::make_unique<ScopedServices>(&m_prompt);
        ExceptHandling::reset();
        setExceptionRouter([] { processCurrentException(); });
        ExceptHandling::setRestarter([this] { m_dm->restartPCvl(); });
        registerTrialPlanKeptChanges();
        login();
    }
    void TearDown() override
    {
        setExceptionRouter({});
        ExceptHandling::reset();
        registerKeptChangeSaver(QStringLiteral("rdmMidasTrialPlan"), {});
        registerKeptChangeSaver(QStringLiteral("rdmMidasTrialPlan/cdPlanDesignType"), {});
        m_design.reset();
        m_ops.reset();
        m_tp.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        TTranslator::instance().closeLanguageStrings();
        m_services.reset();
        TConfig::FreeInstance();
        fennaro::testing::releaseClientFolders();
    }

    void login()
    {
        m_design.reset();
        m_ops.reset();
        m_tp.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->setRestarter(&m_restarter);
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        initTranslation(*m_dm, TTranslator::instance());
        m_dm->setLanguageId(QStringLiteral("da"));
        LoadLanguageStringsFromDatabase(*m_dm);
        m_tp = std::make_unique<TdtmTrialPlan>();
        m_tp->connectTrialPlan();
        m_tp->ChangeTvknr(11);
        m_tp->ChangeHostaar(QStringLiteral("2026"));
        m_tp->ChangeFagomraade(2);
        ASSERT_TRUE(m_tp->gotoPlan(kFactorialPlan));
        m_tp->openPlanRecord();
        m_ops = std::make_unique<TpPlanOps>(*m_tp);
        m_design = std::make_unique<TframeTpDesign>(*m_ops);
        m_design->initFrame(false);
        m_design->show();
    }

    // The plan as the server holds it: its type, the level count of factor 2 and the factor-2 levels.
    QString stored()
    {
        QString out;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tpDesignType"));
            d.setDatabaseName(m_server.dbPath());
            EXPECT_TRUE(d.open());
            QSqlQuery q(d);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT FORSNR, F2, (SELECT count(*) FROM tp_fb WHERE planid_id = p.id "
                                              "AND FAKNR = 2) FROM planid p WHERE id = %1")
                                   .arg(kFactorialPlan)));
            if (q.next())
                out = QStringLiteral("%1 F2=%2 levels2=%3")
                          .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tpDesignType"));
        return out;
    }

    // The person opens the list of design types, walks down or up to the block design and takes it with Enter.
    void chooseBlockDesign()
    {
        QComboBox* c = m_design->cbParcelFordeling;
        const int at = c->findData(QStringLiteral("BLOK"));
        ASSERT_GE(at, 0);
        QTest::mouseClick(c, Qt::LeftButton);
        QAbstractItemView* list = c->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, fennaro::testing::patientMs(5000)));
        for (int row = list->currentIndex().row(); row != at; row = list->currentIndex().row()) {
            QTest::keyClick(list, row < at ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier, 15);
            ASSERT_NE(list->currentIndex().row(), row) << "the key did not move in the list";
        }
        QTest::keyClick(list, Qt::Key_Return, Qt::NoModifier, 15);
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }, fennaro::testing::patientMs(5000)));
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    std::unique_ptr<ScopedServices> m_services;
    NoRestartHere m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<TdtmTrialPlan> m_tp;
    std::unique_ptr<TpPlanOps> m_ops;
    std::unique_ptr<TframeTpDesign> m_design;
};

// OK to the question: the new type and its one factor are stored together; Cancel: nothing changes.
TEST_F(TpDesignType, FewerFactorsAreStoredWithTheTypeOnlyWhenThePersonSaysOk)
{
    const QString before = stored();
    ASSERT_TRUE(before.startsWith(QStringLiteral("FAKT F2=2 levels2="))) << before.toStdString();
    m_prompt.answers.enqueue(PromptButton::Cancel);
    chooseBlockDesign();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(m_design->cbParcelFordeling->currentData().toString(), QStringLiteral("FAKT"));

    // OK to the factors; the plan's standard calculation model suits the block design.
    m_prompt.answers.enqueue(PromptButton::Ok);
    chooseBlockDesign();
    EXPECT_EQ(stored(), QStringLiteral("BLOK F2=0 levels2=0"));
    EXPECT_EQ(m_tp->cdPlanId()->fieldByName(QStringLiteral("BeregningsModelId")).asInteger(), 1);
    EXPECT_EQ(m_tp->cdPlanId()->changeCount(), 0) << "the type waits in the plan's record";
    EXPECT_EQ(m_design->dbtF[1]->text(), QStringLiteral("0"));
}

// Another person stored another type meanwhile: the change is refused in words, her type and the
// factors stay, and the page shows them.
TEST_F(TpDesignType, ATypeAnotherPersonStoredMeanwhileIsNotOverwritten)
{
    fennaro::testing::SecondSession eva; // another person of the plan's unit
    ASSERT_TRUE(eva.signIn(m_server.port(), QStringLiteral("bent")));
    ASSERT_EQ(eva.change(QStringLiteral("rdmMidasTrialPlan"), QStringLiteral("prvPlanId"),
                         {{QStringLiteral("pPlanid"), kFactorialPlan}}, QStringLiteral("id"), kFactorialPlan,
                         QStringLiteral("FORSNR"), QStringLiteral("ALPHA")),
              QString());
    const QString hers = stored();
    ASSERT_TRUE(hers.startsWith(QStringLiteral("ALPHA "))) << hers.toStdString();
    m_prompt.answers.enqueue(PromptButton::Ok);
    chooseBlockDesign();
    EXPECT_EQ(stored(), hers);
    bool told = false;
    for (const ScriptedPrompt::Asked& a : m_prompt.asked)
        told = told || a.text.contains(QStringLiteral("En anden bruger har ændret planens forsøgstype"));
    EXPECT_TRUE(told);
    EXPECT_EQ(m_tp->cdPlanId()->fieldByName(QStringLiteral("FORSNR")).asString(), QStringLiteral("ALPHA"));
}

// The server ends as the person is asked about the factors; after OK the whole change is kept, named by
// the plan and both types, stored with its factors at the next sign-in, and stored once.
TEST_F(TpDesignType, ALostConnectionKeepsTheTypeWithItsFactors)
{
    const QString before = stored();
    TpDesignTypePrompt prompt(m_prompt);
    prompt.words = QStringLiteral("faktorer");
    // The question's own event loop runs on: the program sees the connection go before the answer.
    prompt.onQuestion = [this] {
        m_server.kill();
        remote::SharedConnection* con = m_tp->shConTrialPlan();
        EXPECT_TRUE(QTest::qWaitFor([con] { return !con->connected(); }, fennaro::testing::patientMs(5000)));
    };
    {
        ScopedServices ending(&prompt);
        m_prompt.answers.enqueue(PromptButton::Ok);
        chooseBlockDesign();
    }
    EXPECT_TRUE(m_dm->RestartingPCVL());
    EXPECT_EQ(stored(), before);
    const QString folder = m_dm->lastRecoveryFile();
    ASSERT_FALSE(folder.isEmpty()) << "nothing was kept";
    std::optional<KeptFolder> kept = KeptFolder::read(folder);
    ASSERT_TRUE(kept);
    QStringList lines;
    for (const KeptPacket& p : kept->packets)
        lines << p.lines;
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Forsøgstype: Plan 020112601: "))) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(QStringLiteral("Forsøg 0"))) << lines[0].toStdString();
    const QString again = m_dir.filePath(QStringLiteral("again"));
    ASSERT_TRUE(QDir().mkpath(again));
    for (const QString& f : QDir(folder).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(folder).filePath(f), QDir(again).filePath(f)));
    // What the program held ends with it.
    for (auto* d : QCoreApplication::instance()->findChildren<dataset::ClientDataSet*>(
             QStringLiteral("cdPlanDesignType"), Qt::FindDirectChildrenOnly))
        delete d;

    ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
    ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
    login();
    ASSERT_TRUE(kept->belongsTo(m_dm->theKey(), m_dm->userId()));
    for (const QString& from : {folder, again}) {
        SCOPED_TRACE(from.toStdString());
        std::optional<KeptFolder> k = from == folder ? kept : KeptFolder::read(from);
        ASSERT_TRUE(k);
        for (const QList<KeptLineResult>& packet : storeKeptChanges(*k))
            for (const KeptLineResult& r : packet)
                EXPECT_EQ(r.state, KeptLineState::Stored) << r.reason.toStdString();
        EXPECT_EQ(stored(), QStringLiteral("BLOK F2=0 levels2=0")) << "the type is stored with its factors";
    }
}

} // namespace
