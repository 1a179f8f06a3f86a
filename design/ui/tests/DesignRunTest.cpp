// Two people on one trial's design, and a lost connection while a design is saved: a wizard's
// result and a transformation are stored whole or not at all, on the layout their person saw; a
// refused save says so in words and leaves a page that reloads and saves again.

#include "DesignTabFixture.h"

#include "DesignLayoutStamp.h"
#include "DesignUi.h"
#include "KeptChanges.h"
#include "ManuelDesignHighLevel.h"
#include "Patience.h"
#include "RegisterKeptChanges.h"
#include "RemoteErrors.h"
#include "SecondSession.h"
#include "Translation.h"
#include "TranslationServer.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

namespace {

constexpr int kBlockTrial = 5; // 010012601-001: block design, 8 levels, 2 rows of 20, not approved

// What the server holds of a trial's design: its parameter row, its plots and their stamp.
struct StoredDesign {
    QVariantMap fs;
    QVariantList plots;
    QString stamp;
    QString log;
    bool operator==(const StoredDesign& o) const
    {
        return fs == o.fs && plots == o.plots && stamp == o.stamp && log == o.log;
    }
};

class DesignRun : public DesignTab {
public: // the table cases name the second person's changes
    StoredDesign stored(int trial)
    {
        StoredDesign s;
        QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("side"))
                              ? QSqlDatabase::database(QStringLiteral("side"))
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        db.setDatabaseName(m_server.dbPath());
        EXPECT_TRUE(db.isOpen() || db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT raekker, antgent, forsnr, faktor1, faktor2, faktor3, faktor4, "
                                          "randomno, parclgd, parcbrd, ledprdelblok, vaerneraekker, tommealphaled, "
                                          "vaern FROM fsdesign WHERE kardex_id = %1")
                               .arg(trial)));
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                s.fs.insert(q.record().fieldName(i), q.isNull(i) ? QVariant() : q.value(i));
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT id, rk, parcnr, gent, lf1, lf2, lf3, lf4, parctype, intnr, rutenr, "
                                          "delblok, udenvaernnr FROM design WHERE kardex_id = %1 ORDER BY id")
                               .arg(trial)));
        QList<remote::LayoutPlot> layout;
        while (q.next()) {
            QVariantMap m;
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(q.record().fieldName(i), q.isNull(i) ? QVariant() : q.value(i));
            s.plots << m;
            remote::LayoutPlot p;
            p.id = q.value(0).toLongLong();
            p.rk = q.value(1).toInt();
            p.parcnr = q.value(2).toInt();
            p.gent = q.value(3).toInt();
            for (int i = 0; i < 4; ++i)
                p.lf[i] = q.value(4 + i).toInt();
            p.type = q.value(8).toString();
            layout << p;
        }
        s.stamp = remote::designLayoutStamp(layout);
        EXPECT_TRUE(
            q.exec(QStringLiteral("SELECT group_concat(designLog) FROM designlog WHERE kardex_id = %1").arg(trial)));
        if (q.next()) s.log = q.value(0).toString();
        return s;
    }
    // The plots without their ids: what a layout is, whoever stored it.
    static QStringList shape(const StoredDesign& s)
    {
        QStringList out;
        for (const QVariant& v : s.plots) {
            QVariantMap m = v.toMap();
            m.remove(QStringLiteral("id"));
            QStringList f;
            for (auto it = m.constBegin(); it != m.constEnd(); ++it)
                f << it.key() + u'=' + it.value().toString();
            out << f.join(u',');
        }
        out.sort();
        return out;
    }

    // The second person, eva, in a program of her own.
    fennaro::testing::SecondSession& eva()
    {
        if (!m_eva) {
            m_eva = std::make_unique<fennaro::testing::SecondSession>();
            EXPECT_TRUE(m_eva->signIn(m_server.port(), QStringLiteral("eva")));
        }
        return *m_eva;
    }
    // Eva's wizard, saved: the trial in 4 rows of 10.
    void evaSavesHerWizard(int trial)
    {
        const StoredDesign s = stored(trial);
        QVariantMap settings = s.fs;
        settings[QStringLiteral("raekker")] = 4;
        QVariantList plots;
        for (const QVariant& v : s.plots) {
            QVariantMap m = v.toMap();
            const int rk = m.value(QStringLiteral("rk")).toInt(), parcnr = m.value(QStringLiteral("parcnr")).toInt();
            m[QStringLiteral("rk")] = (rk - 1) * 2 + (parcnr - 1) / 10 + 1;
            m[QStringLiteral("parcnr")] = (parcnr - 1) % 10 + 1;
            m.remove(QStringLiteral("id"));
            plots << m;
        }
        auto json = [](const QVariant& v) {
            return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact));
        };
        const QVariant r = eva().call(QStringLiteral("rdmMidasServer"), QStringLiteral("saveDesignRun"),
                                      {trial, json(settings), json(s.fs), s.stamp, json(plots), QVariant()});
        ASSERT_EQ(r.toInt(), 1) << eva().lastError().toStdString();
    }
    // Eva's transformation: each row split into rows of 10 plots.
    void evaSplitsTheRows(int trial)
    {
        const QString refusal =
            eva().execute(QStringLiteral("exec TransformKardexDesign_SplitUdIFlereRaekker_Proc %1, 10, '%2';")
                              .arg(trial)
                              .arg(stored(trial).stamp));
        ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    }
    // Eva's import of the trial's own export: every plot stored again, with new ids.
    void evaImports(int trial)
    {
        QVariantList exported{trial, QString()};
        ASSERT_TRUE(eva().callBack(QStringLiteral("rdmMidasServer"), QStringLiteral("getExportToCsv"), exported))
            << eva().lastError().toStdString();
        QVariantList args{trial, exported.value(1), false, QString(), QString()};
        ASSERT_TRUE(eva().callBack(QStringLiteral("rdmMidasServer"), QStringLiteral("ImportFromString"), args))
            << eva().lastError().toStdString();
        ASSERT_TRUE(args.value(2).toBool()) << args.value(4).toString().toStdString();
    }

    // Bent in the wizard: rows chosen by their first key, "Opdater skitse", "Luk" and "Ja" to saving.
    // meanwhile runs while his wizard is open.
    void bentRunsTheWizard(const QString& rows, const std::function<void()>& meanwhile)
    {
        m_tab->runWizard = [&](TdlDesignGuide& wiz) {
            wiz.start();
            QTest::keyClicks(wiz.cbRaek, rows);
            EXPECT_EQ(wiz.cbRaek->currentText(), rows);
            QTest::mouseClick(wiz.btnOpdater, Qt::LeftButton);
            if (meanwhile) meanwhile();
            m_prompt.answers.enqueue(PromptButton::Yes); // save the changes
            return wiz.tryClose() ? wiz.result() : int(QDialog::Rejected);
        };
        m_tab->OpenDesignWizard();
    }
    bool asked(const QString& words) const
    {
        for (const ScriptedPrompt::Asked& a : m_prompt.asked)
            if (a.text.contains(words)) return true;
        return false;
    }
    QString everythingAsked() const
    {
        QStringList t;
        for (const ScriptedPrompt::Asked& a : m_prompt.asked)
            t << a.text;
        return t.join(QStringLiteral("\n---\n"));
    }
    // Nothing of a save waits in the page's datasets.
    void nothingPending()
    {
        for (const char* n : {"cdGrundopl", "cdfsDesign", "cdDesign", "cdDesignLog"}) {
            ClientDataSet* d = m_main->dataSet(QLatin1String(n));
            EXPECT_EQ(d->changeCount(), 0) << n;
        }
    }
    // The page shows what the server holds, and a new wizard run on it is stored whole.
    void thePageReloadsAndSavesAgain(int trial)
    {
        const StoredDesign now = stored(trial);
        EXPECT_EQ(int(m_tab->plan()->cells().size()), int(now.plots.size()));
        EXPECT_EQ(shownLayoutStamp(m_main->cdDesign()), now.stamp);
        m_prompt.asked.clear();
        openTrial(trial); // F5
        EXPECT_TRUE(m_prompt.asked.isEmpty()) << everythingAsked().toStdString();
        bentRunsTheWizard(QStringLiteral("2"), nullptr);
        EXPECT_FALSE(asked(QStringLiteral("Intet af designet"))) << everythingAsked().toStdString();
        const StoredDesign after = stored(trial);
        EXPECT_EQ(after.fs.value(QStringLiteral("raekker")).toInt(), 2);
        std::set<int> rows;
        for (const QVariant& v : after.plots)
            rows.insert(v.toMap().value(QStringLiteral("rk")).toInt());
        EXPECT_EQ(rows.size(), 2u) << "the plots are laid out as the stored parameters say";
        nothingPending();
    }

    std::unique_ptr<fennaro::testing::SecondSession> m_eva;
};

// Another person changes the design while bent's wizard is open: his save is refused whole, he
// is told that nothing of his run was stored, the other person's design stays as she left it, and
// his page shows it, reloads and saves again.
TEST_F(DesignRun, ASecondPersonsChangeWhileTheWizardIsOpenRefusesTheWholeRun)
{
    const struct {
        const char* what;
        void (DesignRun::*change)(int);
    } cases[] = {
        {"another wizard saved", &DesignRun::evaSavesHerWizard},
        {"a transformation", &DesignRun::evaSplitsTheRows},
        {"an import", &DesignRun::evaImports},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_prompt.asked.clear();
        openTrial(kBlockTrial);
        StoredDesign hers;
        bentRunsTheWizard(QStringLiteral("4"), [&] {
            (this->*c.change)(kBlockTrial);
            hers = stored(kBlockTrial);
        });
        EXPECT_TRUE(asked(QStringLiteral("Intet af designet fra wizarden er gemt"))) << everythingAsked().toStdString();
        EXPECT_TRUE(asked(QStringLiteral("En anden bruger har ændret forsøgets design")))
            << everythingAsked().toStdString();
        EXPECT_EQ(stored(kBlockTrial), hers) << "her design is kept whole, nothing of his is stored";
        nothingPending();
        thePageReloadsAndSavesAgain(kBlockTrial);
    }
}

// Bent approves the layout his page shows; another person stored another one meanwhile (a wizard, a
// transformation, an import): his approval is refused in words, her design stays as she left it and
// unapproved, and his page shows it, reloads and approves it when he asks again.
TEST_F(DesignRun, AnApprovalOfALayoutAnotherPersonChangedSinceIsRefused)
{
    const struct {
        const char* what;
        void (DesignRun::*change)(int);
    } cases[] = {
        {"another wizard saved", &DesignRun::evaSavesHerWizard},
        {"a transformation", &DesignRun::evaSplitsTheRows},
        {"an import", &DesignRun::evaImports},
    };
    auto approved = [this] {
        return server(QStringLiteral("select DES_GODK from kardex where id = :id"), {kBlockTrial}).toString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_prompt.asked.clear();
        openTrial(kBlockTrial);
        ASSERT_TRUE(m_tab->btnGodkend->isEnabled());
        (this->*c.change)(kBlockTrial);
        const StoredDesign hers = stored(kBlockTrial);
        m_prompt.answers.enqueue(PromptButton::Yes); // "Er du sikker på, at du vil godkende designet nu ?"
        QTest::mouseClick(m_tab->btnGodkend, Qt::LeftButton);
        EXPECT_TRUE(asked(QStringLiteral("Designet blev ikke godkendt"))) << everythingAsked().toStdString();
        EXPECT_TRUE(asked(QStringLiteral("En anden bruger har ændret forsøgets design")))
            << everythingAsked().toStdString();
        EXPECT_EQ(approved(), QStringLiteral("Nej"));
        EXPECT_EQ(stored(kBlockTrial), hers) << "her design is kept whole and unapproved";
        nothingPending();
        thePageReloadsAndSavesAgain(kBlockTrial);
    }
    // The layout the page shows now is the stored one: approved when he asks.
    m_prompt.asked.clear();
    m_prompt.answers.enqueue(PromptButton::Yes);
    QTest::mouseClick(m_tab->btnGodkend, Qt::LeftButton);
    EXPECT_FALSE(asked(QStringLiteral("Designet blev ikke godkendt"))) << everythingAsked().toStdString();
    EXPECT_EQ(approved(), QStringLiteral("Ja"));
    EXPECT_TRUE(m_tab->desGodk());
}

// The connection is lost as the wizard's result is saved: nothing of it waits in the page (no
// parameters kept alone), the server holds the trial as it was, and the whole run is kept for its
// person: offered at the next sign-in, stored whole, and stored once also when it is sent again
// (its first send stored, the answer lost).
class DesignRunLost : public DesignRun {
protected:
    void SetUp() override
    {
        DesignRun::SetUp();
        registerRegisterKeptChanges();
        registerDesignKeptCalls();
    }
    void TearDown() override
    {
        registerKeptChangeSaver(QStringLiteral("rdmMidasServer"), {});
        registerKeptChangeSaver(QStringLiteral("rdmMidasServer/cdDesignRun"), {});
        registerKeptChangeSaver(QStringLiteral("rdmMidasServer/cdDesignTransform"), {});
        registerKeptChangeSaver(QStringLiteral("rdmMidasServer/cdDesignImport"), {});
        registerKeptChangeSaver(QStringLiteral("rdmMidasServer/cdDesignApproval"), {});
        TDesignTransformWizController::runHook() = nullptr;
        DesignRun::TearDown();
    }

    // The one door as the program restarts after the lost connection: what it kept, one call named in
    // words (line). The program and the server then start again and the person signs in; the kept call
    // is stored, and sent once more (as when the first store's answer is lost) it is not stored twice.
    void keptAndStoredOnce(int trial, const QStringList& words, const std::function<void(const StoredDesign&)>& check)
    {
        struct : IRestarter {
            void restart() override {}
        } restarter;
        m_dm->setRestarter(&restarter);
        if (!m_dm->RestartingPCVL()) m_dm->restartPCvl();
        const QString folder = m_dm->lastRecoveryFile();
        ASSERT_FALSE(folder.isEmpty()) << "nothing was kept";
        std::optional<KeptFolder> kept = KeptFolder::read(folder);
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->packets.size(), 1)
            << kept->packets.value(0).dataSet.toStdString() << " / " << kept->packets.value(1).dataSet.toStdString();
        EXPECT_EQ(kept->packets[0].module, QStringLiteral("rdmMidasServer"));
        ASSERT_EQ(kept->packets[0].lines.size(), 1);
        for (const QString& w : words)
            EXPECT_TRUE(kept->packets[0].lines[0].contains(w)) << kept->packets[0].lines[0].toStdString();
        const QString again = m_dir.filePath(QStringLiteral("again"));
        ASSERT_TRUE(QDir().mkpath(again));
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(folder).filePath(f), QDir(again).filePath(f)));

        // What the program held ends with it.
        for (const char* name : {"cdDesignRun", "cdDesignTransform", "cdDesignImport", "cdDesignApproval"})
            for (auto* d : QCoreApplication::instance()->findChildren<ClientDataSet*>(QLatin1String(name),
                                                                                      Qt::FindDirectChildrenOnly))
                delete d;
        m_tab.reset();
        m_host.reset();
        m_main.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_dm = std::make_unique<TdtmCommon>(switches());
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        ASSERT_TRUE(kept->belongsTo(m_dm->theKey(), m_dm->userId()));
        const QList<QList<KeptLineResult>> results = storeKeptChanges(*kept);
        ASSERT_EQ(results.size(), 1);
        ASSERT_EQ(results[0].size(), 1);
        EXPECT_EQ(results[0][0].state, KeptLineState::Stored) << results[0][0].reason.toStdString();
        EXPECT_TRUE(kept->allStored());
        const StoredDesign after = stored(trial);
        check(after);

        std::optional<KeptFolder> second = KeptFolder::read(again);
        ASSERT_TRUE(second);
        const QList<QList<KeptLineResult>> twice = storeKeptChanges(*second);
        ASSERT_EQ(twice.size(), 1);
        ASSERT_EQ(twice[0].size(), 1);
        EXPECT_EQ(twice[0][0].state, KeptLineState::Stored) << twice[0][0].reason.toStdString();
        EXPECT_EQ(stored(trial), after) << "it was stored a second time";
    }

    void lostWhileSaving(int trial)
    {
        openTrial(trial);
        StoredDesign before;
        int rowsMade = 0, plotsMade = 0;
        m_tab->runWizard = [&](TdlDesignGuide& wiz) {
            wiz.start();
            QTest::keyClicks(wiz.cbRaek, QStringLiteral("4"));
            QTest::mouseClick(wiz.btnOpdater, Qt::LeftButton);
            rowsMade = wiz.cbRaek->currentText().toInt();
            plotsMade = wiz.parcList().Count();
            before = stored(trial);
            m_server.kill();
            m_prompt.answers.enqueue(PromptButton::Yes);
            return wiz.tryClose() ? wiz.result() : int(QDialog::Rejected);
        };
        EXPECT_THROW(m_tab->OpenDesignWizard(), remote::SocketError);
        EXPECT_TRUE(asked(QStringLiteral("Designet er bevaret og tilbydes dig igen")))
            << everythingAsked().toStdString();
        nothingPending();
        EXPECT_EQ(stored(trial), before);
        keptAndStoredOnce(trial,
                          {QStringLiteral("Forsøg 0"), QStringLiteral("Design fra wizarden: "),
                           QStringLiteral("%1 rækker, %2 parceller").arg(rowsMade).arg(plotsMade)},
                          [&](const StoredDesign& after) {
                              EXPECT_EQ(after.fs.value(QStringLiteral("raekker")).toInt(), rowsMade);
                              EXPECT_EQ(int(after.plots.size()), plotsMade);
                              std::set<int> rows;
                              for (const QVariant& v : after.plots)
                                  rows.insert(v.toMap().value(QStringLiteral("rk")).toInt());
                              EXPECT_EQ(int(rows.size()), rowsMade) << "the plots are the run's";
                          });
    }
};

TEST_F(DesignRunLost, ABlockDesignWithPlots)
{
    lostWhileSaving(kBlockTrial);
}

TEST_F(DesignRunLost, AnAlphaTrialWithoutPlots)
{
    lostWhileSaving(420);
}

// A transformation chosen on one layout is not carried out on another: the server refuses it in
// words, the layout another person stored stays, and the page reloads.
// The connection is lost as the design is approved: the trial stays unapproved, the person is told the
// approval is kept, and it is offered at the next sign-in, stored, and stored once also when sent again.
TEST_F(DesignRunLost, AnApproval)
{
    openTrial(kBlockTrial);
    ASSERT_TRUE(m_tab->btnGodkend->isEnabled());
    const StoredDesign before = stored(kBlockTrial);
    const int plots = int(before.plots.size());
    m_server.kill();
    m_prompt.answers.enqueue(PromptButton::Yes);
    EXPECT_THROW(m_tab->AcceptDesign(), remote::SocketError);
    EXPECT_TRUE(asked(QStringLiteral("Godkendelsen er bevaret og tilbydes dig igen")))
        << everythingAsked().toStdString();
    nothingPending();
    EXPECT_EQ(stored(kBlockTrial), before);
    EXPECT_EQ(server(QStringLiteral("select DES_GODK from kardex where id = :id"), {kBlockTrial}).toString(),
              QStringLiteral("Nej"));
    keptAndStoredOnce(
        kBlockTrial,
        {QStringLiteral("Forsøg 0"), QStringLiteral("Godkendelse af design: "),
         QStringLiteral("%1 parceller").arg(plots)},
        [&](const StoredDesign& after) {
            EXPECT_EQ(server(QStringLiteral("select DES_GODK from kardex where id = :id"), {kBlockTrial}).toString(),
                      QStringLiteral("Ja"));
            EXPECT_EQ(after.stamp, before.stamp) << "the approved plots are the ones he saw";
        });
}

TEST_F(DesignRun, ATransformationMeetsTheLayoutItWasChosenOnOrIsRefused)
{
    const struct {
        const char* what;
        void (DesignRun::*change)(int);
    } cases[] = {
        {"rows split", &DesignRun::evaSplitsTheRows},
        {"a wizard saved", &DesignRun::evaSavesHerWizard},
        {"an import", &DesignRun::evaImports},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_prompt.asked.clear();
        openTrial(kBlockTrial);
        const int reloads = m_host->reloads;
        StoredDesign hers;
        TDesignTransformWizController::runHook() = [&](TDesignTransformWizForm& form) {
            int merge = -1;
            for (int i = 0; i < form.lstTypes->count(); ++i)
                if (form.lstTypes->item(i)->data(Qt::UserRole).toInt() == 4) merge = i;
            if (merge < 0) return int(QDialog::Rejected);
            form.lstTypes->setCurrentRow(merge); // "Saml rækker sammen til en mod venstre"
            form.next();
            (this->*c.change)(kBlockTrial);
            hers = stored(kBlockTrial);
            form.run();
            return form.result();
        };
        m_tab->TransformDesign();
        TDesignTransformWizController::runHook() = nullptr;
        EXPECT_TRUE(asked(QStringLiteral("En anden bruger har ændret forsøgets parceller")))
            << everythingAsked().toStdString();
        EXPECT_EQ(stored(kBlockTrial), hers);
        EXPECT_GT(m_host->reloads, reloads);
        nothingPending();
        // Back to the demo's two rows for the next case: a wizard run on the reloaded page.
        openTrial(kBlockTrial);
        thePageReloadsAndSavesAgain(kBlockTrial);
    }
}

// A one-factor design saved from the wizard keeps what the person could not change: the unused
// factor stored with one level stays so (the wizard shows it as 0, the same for a factor of one level).
TEST_F(DesignRun, AOneFactorDesignSavedKeepsItsUnusedFactorsAsStored)
{
    openTrial(420);
    m_tab->runWizard = [&](TdlDesignGuide& wiz) {
        wiz.start();
        EXPECT_FALSE(wiz.spinF[1]->isEnabled());
        EXPECT_EQ(stored(420).fs.value(QStringLiteral("faktor2")).toInt(), 1) << "the trial's own design";
        m_prompt.answers.enqueue(PromptButton::Yes);
        return wiz.tryClose() ? wiz.result() : int(QDialog::Rejected);
    };
    m_tab->OpenDesignWizard();
    const StoredDesign after = stored(420);
    EXPECT_FALSE(after.plots.isEmpty());
    EXPECT_EQ(after.fs.value(QStringLiteral("faktor2")).toInt(), 1);
    EXPECT_EQ(after.fs.value(QStringLiteral("faktor1")).toInt(), 18);
}

// Without another person's change, the transformation chosen on the page's layout is carried out.
TEST_F(DesignRun, ATransformationOnTheLayoutThePageShowsIsCarriedOut)
{
    openTrial(kBlockTrial);
    TDesignTransformWizController::runHook() = [&](TDesignTransformWizForm& form) {
        for (int i = 0; i < form.lstTypes->count(); ++i)
            if (form.lstTypes->item(i)->data(Qt::UserRole).toInt() == 4) form.lstTypes->setCurrentRow(i);
        form.next();
        form.run();
        return form.result();
    };
    m_tab->TransformDesign();
    TDesignTransformWizController::runHook() = nullptr;
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << everythingAsked().toStdString();
    std::set<int> rows;
    for (const QVariant& v : stored(kBlockTrial).plots)
        rows.insert(v.toMap().value(QStringLiteral("rk")).toInt());
    EXPECT_EQ(rows, std::set<int>{1});
}

// The connection is lost as a transformation is run: the trial stays as it was, the transformation is
// kept for its person, and after the sign-in it is run once on the layout it was chosen on.
TEST_F(DesignRunLost, ATransformation)
{
    openTrial(kBlockTrial);
    StoredDesign before;
    TDesignTransformWizController::runHook() = [&](TDesignTransformWizForm& form) {
        for (int i = 0; i < form.lstTypes->count(); ++i)
            if (form.lstTypes->item(i)->data(Qt::UserRole).toInt() == 4) form.lstTypes->setCurrentRow(i);
        form.next();
        before = stored(kBlockTrial);
        m_server.kill();
        form.run();
        return form.result();
    };
    try {
        m_tab->TransformDesign();
    } catch (const remote::SocketError&) {
        // the one door's: it restarts the program, below
    }
    TDesignTransformWizController::runHook() = nullptr;
    EXPECT_EQ(stored(kBlockTrial), before);
    keptAndStoredOnce(kBlockTrial, {QStringLiteral("Forsøg 010012601-001"), QStringLiteral("Designomformning: ")},
                      [](const StoredDesign& after) {
                          std::set<int> rows;
                          for (const QVariant& v : after.plots)
                              rows.insert(v.toMap().value(QStringLiteral("rk")).toInt());
                          EXPECT_EQ(rows, std::set<int>{1}) << "the two rows merged into one";
                      });
}

// The file dialog in which the person picks the file; the server ends as it is chosen.
class DesignRunFileChosenAsServerEnds final : public IFileDialogService {
public:
    QString file;
    std::function<void()> meanwhile;
    QString openFileName(const QString&, const QString&, const QString&, const QString& = QString()) override
    {
        if (meanwhile) meanwhile();
        return file;
    }
    QString saveFileName(const QString&, const QString&, const QString&, const QString& = QString()) override
    {
        return {};
    }
    QString existingDirectory(const QString&, const QString&) override { return {}; }
};

// The connection is lost as a design file is imported: the trial stays as it was, the person is told the
// import is kept, and after the sign-in it is imported once, on the layout it was chosen on.
TEST_F(DesignRunLost, AnImportOfADesignFile)
{
    openTrial(kBlockTrial);
    const QString file = m_dir.filePath(QStringLiteral("0100126010001.csv"));
    {
        QVariantList exported{kBlockTrial, QString()};
        ASSERT_TRUE(eva().callBack(QStringLiteral("rdmMidasServer"), QStringLiteral("getExportToCsv"), exported))
            << eva().lastError().toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(exported.value(1).toString().toLatin1());
    }
    const StoredDesign before = stored(kBlockTrial);
    DesignRunFileChosenAsServerEnds files;
    files.file = file;
    // The dialog's own event loop runs on: the program sees the connection go before the file is read.
    files.meanwhile = [this] {
        m_server.kill();
        remote::SharedConnection* con = m_main->shConTovelund();
        EXPECT_TRUE(QTest::qWaitFor([con] { return !con->connected(); }, fennaro::testing::patientMs(5000)));
    };
    ScopedServices withFile(&m_prompt, &m_shell, nullptr, nullptr, &files);
    m_prompt.answers.enqueue(PromptButton::Yes); // replace the design
    EXPECT_THROW(
        TManuelDesignHighLevel::ImporterDesignFraCSVExcelActionExecute(m_host.get(), QStringLiteral("Importer")),
        remote::SocketError);
    EXPECT_TRUE(asked(QStringLiteral("Importen er bevaret og tilbydes dig igen"))) << everythingAsked().toStdString();
    EXPECT_EQ(stored(kBlockTrial), before);
    keptAndStoredOnce(kBlockTrial,
                      {QStringLiteral("Forsøg 010012601-001"), QStringLiteral("Design importeret fra fil: "),
                       QStringLiteral("0100126010001.csv")},
                      [&](const StoredDesign& after) {
                          EXPECT_NE(after.plots, before.plots) << "every plot is stored again from the file";
                          EXPECT_EQ(shape(after), shape(before)) << "the file's layout is the one exported";
                      });
}

// The connection is lost as a file with findings is imported: sent again after the sign-in it is
// refused, and the kept-changes window and the question tell why in the session's language, the
// findings' markers as the design tab shows them, never as the server writes them.
TEST_F(DesignRunLost, AnImportOfAFileWithFindingsIsRefusedInTheSessionsLanguage)
{
    openTrial(kBlockTrial);
    const QString file = m_dir.filePath(QStringLiteral("0100126010001.csv"));
    {
        QVariantList exported{kBlockTrial, QString()};
        ASSERT_TRUE(eva().callBack(QStringLiteral("rdmMidasServer"), QStringLiteral("getExportToCsv"), exported))
            << eva().lastError().toStdString();
        QStringList lines =
            exported.value(1).toString().split(QRegularExpression(QStringLiteral("\r\n|\n")), Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2);
        lines[1] = lines[1].section(u';', 0, -2) + QStringLiteral(";x"); // a level that is no number
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    }
    const StoredDesign before = stored(kBlockTrial);
    DesignRunFileChosenAsServerEnds files;
    files.file = file;
    files.meanwhile = [this] {
        m_server.kill();
        remote::SharedConnection* con = m_main->shConTovelund();
        EXPECT_TRUE(QTest::qWaitFor([con] { return !con->connected(); }, fennaro::testing::patientMs(5000)));
    };
    ScopedServices withFile(&m_prompt, &m_shell, nullptr, nullptr, &files);
    m_prompt.answers.enqueue(PromptButton::Yes); // replace the design
    EXPECT_THROW(
        TManuelDesignHighLevel::ImporterDesignFraCSVExcelActionExecute(m_host.get(), QStringLiteral("Importer")),
        remote::SocketError);
    struct : IRestarter {
        void restart() override {}
    } restarter;
    m_dm->setRestarter(&restarter);
    if (!m_dm->RestartingPCVL()) m_dm->restartPCvl();
    const QString folder = m_dm->lastRecoveryFile();
    ASSERT_FALSE(folder.isEmpty()) << "nothing was kept";
    std::optional<KeptFolder> kept = KeptFolder::read(folder);
    ASSERT_TRUE(kept);
    for (auto* d : QCoreApplication::instance()->findChildren<ClientDataSet*>(QStringLiteral("cdDesignImport"),
                                                                              Qt::FindDirectChildrenOnly))
        delete d;
    m_tab.reset();
    m_host.reset();
    m_main.reset();
    TLookupHandler::FreeInstance();
    m_dm.reset();
    ASSERT_TRUE(m_server.restart()) << m_server.errorString().toStdString();
    ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));

    // Bent signs in again, in English this time.
    m_dm = std::make_unique<TdtmCommon>(switches());
    m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    initTranslation(*m_dm, TTranslator::instance());
    const auto closeStrings = qScopeGuard([] { TTranslator::instance().closeLanguageStrings(); });
    m_dm->setLanguageId(QStringLiteral("en"));
    LoadLanguageStringsFromDatabase(*m_dm);
    m_prompt.asked.clear();
    const QList<QList<KeptLineResult>> results = storeKeptChanges(*kept);
    ASSERT_EQ(results.size(), 1);
    ASSERT_EQ(results[0].size(), 1);
    EXPECT_EQ(results[0][0].state, KeptLineState::NotStored);
    const QString told = keptLineResultText(results[0][0]);
    const QString asked = everythingAsked();
    EXPECT_TRUE(told.contains(QStringLiteral("The design was not imported"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Error no. 1"))) << told.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("The design was not imported"))) << asked.toStdString();
    for (const char* raw : {"Error number", "Errorcode", "Other errors (possible", "string.", "Designet"}) {
        EXPECT_FALSE(told.contains(QLatin1String(raw))) << raw << " in " << told.toStdString();
        EXPECT_FALSE(asked.contains(QLatin1String(raw))) << raw << " in " << asked.toStdString();
    }
    EXPECT_EQ(stored(kBlockTrial), before) << "a file with findings is not imported";
}

// Bent imports a design file over the design his page shows, while eva has stored her wizard's design
// since: the import is refused in words, her design stays whole, and his page shows it.
TEST_F(DesignRun, AnImportOverADesignAnotherPersonStoredSinceIsRefused)
{
    openTrial(kBlockTrial);
    const QString file = m_dir.filePath(QStringLiteral("0100126010001.csv"));
    {
        QVariantList exported{kBlockTrial, QString()};
        ASSERT_TRUE(eva().callBack(QStringLiteral("rdmMidasServer"), QStringLiteral("getExportToCsv"), exported))
            << eva().lastError().toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(exported.value(1).toString().toLatin1());
    }
    evaSavesHerWizard(kBlockTrial);
    const StoredDesign hers = stored(kBlockTrial);

    ScriptedFileDialog files;
    files.names.enqueue(file);
    ScopedServices withFile(&m_prompt, &m_shell, nullptr, nullptr, &files);
    m_prompt.answers.enqueue(PromptButton::Yes);
    const int reloads = m_host->reloads;
    QString refusal;
    try {
        TManuelDesignHighLevel::ImporterDesignFraCSVExcelActionExecute(m_host.get(), QStringLiteral("Importer"));
    } catch (const remote::RemoteError& e) {
        refusal = e.message();
    }
    EXPECT_TRUE(refusal.contains(QStringLiteral("En anden bruger har ændret forsøgets design")))
        << refusal.toStdString() << everythingAsked().toStdString();
    EXPECT_EQ(stored(kBlockTrial), hers) << "her design was replaced unseen";
    EXPECT_GT(m_host->reloads, reloads) << "the page shows what is stored";

    // On the design it now shows, the same file imports.
    openTrial(kBlockTrial);
    files.names.enqueue(file);
    m_prompt.answers.enqueue(PromptButton::Yes);
    TManuelDesignHighLevel::ImporterDesignFraCSVExcelActionExecute(m_host.get(), QStringLiteral("Importer"));
    EXPECT_NE(stored(kBlockTrial).stamp, hers.stamp);
}

} // namespace
