// The design tab and the wizard driven offscreen against a real stand-in
// server: the default design of a new trial, swaps, error plots, approving and
// removing the approval, the wizard's checks, and an alpha design made by the
// design library, stored with its listing and read back.

#include "DesignTabFixture.h"
#include <QTest>

namespace {

TEST_F(DesignTab, ANewTrialGetsItsDefaultDesignWhenThePageOpens)
{
    ASSERT_EQ(plotCount(421), 0);
    openTrial(421); // randomized blocks: 6 levels, 4 replicates in 2 rows, guards at both ends
    const TFieldPlanView* plan = m_tab->plan();
    EXPECT_TRUE(m_tab->designOp());
    EXPECT_EQ(plan->cols(), 2);
    EXPECT_EQ(plotCount(421), int(plan->cells().size()));
    int treatments = 0, guards = 0;
    std::map<int, std::multiset<int>> byRep;
    for (const TPlanCell& c : plan->cells()) {
        if (c.plot.isVaern())
            ++guards;
        else {
            ++treatments;
            byRep[c.plot.GentNr()].insert(c.plot.LF1());
        }
    }
    EXPECT_EQ(treatments, 24);
    EXPECT_GT(guards, 0);
    for (const auto& [rep, levels] : byRep)
        EXPECT_EQ(levels, (std::multiset<int>{1, 2, 3, 4, 5, 6})) << "replicate " << rep;
    EXPECT_EQ(server(QStringLiteral("select DESIGNOP from kardex where id = :id"), {421}).toString(),
              QStringLiteral("Ja"));
    EXPECT_TRUE(m_host->commands[QStringLiteral("acDesignWizard")]);
    EXPECT_FALSE(m_host->commands[QStringLiteral("acUndoAcceptDesignAction")]);
    EXPECT_TRUE(m_tab->memoText().startsWith(QStringLiteral("DESIGN ER IKKE GODKENDT")));
}

TEST_F(DesignTab, SwapsStayInTheirReplicateAndRenumber)
{
    openTrial(5);
    const int a = cellIndex([](const TPlanCell& c) { return c.col == 1 && c.row == 2; });
    const int b = cellIndex([](const TPlanCell& c) { return c.col == 1 && c.row == 5; });
    const int other = cellIndex([](const TPlanCell& c) { return c.col == 1 && c.row == 12; });
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(other, 0);
    const auto& cells = m_tab->plan()->cells();
    EXPECT_FALSE(m_tab->canSwap(cells[size_t(a)], cells[size_t(other)])) << "another replicate";
    const int lfA = cells[size_t(a)].plot.LF1(), lfB = cells[size_t(b)].plot.LF1();
    const int intA = cells[size_t(a)].plot.IntNr(), intB = cells[size_t(b)].plot.IntNr();

    // No: nothing changes, but the page is still saved.
    m_prompt.answers.enqueue(PromptButton::No);
    m_tab->swapPlots(a, b);
    EXPECT_EQ(std::get<0>(plots(5)[intA]), lfA);

    const int a2 = cellIndex([](const TPlanCell& c) { return c.col == 1 && c.row == 2; });
    const int b2 = cellIndex([](const TPlanCell& c) { return c.col == 1 && c.row == 5; });
    m_prompt.answers.enqueue(PromptButton::Yes);
    m_tab->swapPlots(a2, b2);
    auto after = plots(5);
    EXPECT_EQ(std::get<0>(after[intA]), lfB);
    EXPECT_EQ(std::get<0>(after[intB]), lfA);
    EXPECT_EQ(server(QStringLiteral("select BYTPARC from kardex where id = :id"), {5}).toString(),
              QStringLiteral("Ja"));

    // A guard swapped into the field: the guard's new place has no number, the plot's gets one.
    const int guard = cellIndex([](const TPlanCell& c) { return c.col == 1 && c.row == 1; });
    const int plot = cellIndex([](const TPlanCell& c) { return c.col == 1 && c.row == 3; });
    const int intG = m_tab->plan()->cells()[size_t(guard)].plot.IntNr();
    const int intP = m_tab->plan()->cells()[size_t(plot)].plot.IntNr();
    m_prompt.answers.enqueue(PromptButton::Yes);
    m_tab->swapPlots(guard, plot);
    after = plots(5);
    EXPECT_EQ(std::get<1>(after[intP]), QStringLiteral("VÆRN"));
    EXPECT_FALSE(std::get<2>(after[intP]).isValid()) << "a guard has no number without guards";
    EXPECT_EQ(std::get<1>(after[intG]), QStringLiteral("ALM"));
    EXPECT_EQ(std::get<2>(after[intG]).toInt(), 1);
    shot(QStringLiteral("swapped"));
}

TEST_F(DesignTab, ApprovalIsRefusedWithoutPlotsAndDoneInOneStepOnTheServer)
{
    // An alpha trial waits for the wizard: nothing to approve yet.
    openTrial(420);
    EXPECT_FALSE(m_tab->designOp());
    EXPECT_TRUE(m_tab->memoText().contains(QStringLiteral("Alpha design")));
    QVariantList args{420};
    m_host->invoke(QStringLiteral("initFsDesign"), args);
    m_main->cdfsDesign()->close();
    m_main->cdfsDesign()->open();
    m_tab->AcceptDesign();
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("ingen parceller")))
        << m_prompt.asked.last().text.toStdString();
    EXPECT_EQ(server(QStringLiteral("select DES_GODK from kardex where id = :id"), {420}).toString(),
              QStringLiteral("Nej"));
    // The server refuses it as well.
    QVariantList again{420};
    EXPECT_ANY_THROW(m_host->invoke(QStringLiteral("acceptDesign"), again));

    // The person's extra guard rows, stored with the design parameters.
    server(QStringLiteral("update fsdesign set vaerneraekker = '001;008' where kardex_id = :id"), {5});
    openTrial(5);
    m_prompt.answers.enqueue(PromptButton::Yes);
    m_tab->AcceptDesign();
    EXPECT_EQ(server(QStringLiteral("select DES_GODK from kardex where id = :id"), {5}).toString(),
              QStringLiteral("Ja"));
    EXPECT_EQ(server(QStringLiteral("select count(*) from fsdesign where kardex_id = :id"), {5}).toInt(), 0);
    EXPECT_TRUE(m_tab->desGodk());
    EXPECT_TRUE(m_host->commands[QStringLiteral("acUndoAcceptDesignAction")]);
    EXPECT_TRUE(m_host->commands[QStringLiteral("acMarkFejlParcel")]);
    EXPECT_TRUE(m_tab->memoText().startsWith(QStringLiteral("DESIGN ER GODKENDT")));

    // Error plots: a guard plot is refused by its type; a treatment plot toggles.
    const TPlanCell* g = nullptr;
    for (const TPlanCell& c : m_tab->plan()->cells())
        if (c.plot.isVaern()) g = &c;
    ASSERT_TRUE(g);
    m_tab->plan()->setCurrent(g->col, g->row);
    m_tab->MarkPacelFejl();
    EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("værnparcel")));
    m_tab->plan()->setCurrent(1, 3);
    m_tab->MarkPacelFejl();
    ASSERT_TRUE(m_tab->validateframe());
    EXPECT_EQ(
        server(QStringLiteral("select count(*) from design where kardex_id = :id and parctype = 'FEJL'"), {5}).toInt(),
        1);

    // Removing the approval: a user who is not the plan owner is refused.
    m_host->planOwner = false;
    m_tab->UndoAcceptDesign();
    EXPECT_EQ(server(QStringLiteral("select DES_GODK from kardex where id = :id"), {5}).toString(),
              QStringLiteral("Ja"));
    m_host->planOwner = true;
    m_prompt.answers.enqueue(PromptButton::Yes);
    m_tab->UndoAcceptDesign();
    EXPECT_EQ(server(QStringLiteral("select DES_GODK from kardex where id = :id"), {5}).toString(),
              QStringLiteral("Nej"));
    EXPECT_EQ(server(QStringLiteral("select count(*) from fsdesign where kardex_id = :id"), {5}).toInt(), 1);
    EXPECT_EQ(server(QStringLiteral("select vaerneraekker from fsdesign where kardex_id = :id"), {5}).toString(),
              QStringLiteral("001;008"))
        << "the guard rows chosen come back with the design parameters";
    EXPECT_FALSE(m_tab->desGodk());
    EXPECT_GT(int(m_tab->plan()->cells().size()), 0) << "the plots stay";
}

// An approved design loads as it is stored (an older 0 for a guard's number
// without guards included), shows its approved state, and the server keeps it:
// swaps and error marks change plots, nothing else does until the approval is undone.
TEST_F(DesignTab, AnApprovedDesignLoadsCleanlyAndOnlySwapsAndMarksChangeIt)
{
    server(QStringLiteral("update design set UdenVaernNr = 0 where kardex_id = :id and parctype = 'VÆRN'"), {501});
    server(QStringLiteral("update design set parctype = 'VÆRN', lf1 = 0 where kardex_id = :id and intnr = 112"), {501});
    openTrial(501);
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.first().text.toStdString();
    EXPECT_TRUE(m_tab->desGodk());
    EXPECT_TRUE(m_tab->memoText().startsWith(QStringLiteral("DESIGN ER GODKENDT"))) << m_tab->memoText().toStdString();
    EXPECT_FALSE(m_tab->memoText().contains(QStringLiteral("memDesign")));
    EXPECT_GT(int(m_tab->plan()->cells().size()), 0);
    EXPECT_FALSE(m_host->commands[QStringLiteral("acAcceptDesign")]);
    EXPECT_FALSE(m_host->commands[QStringLiteral("acDesignWizard")]);
    EXPECT_TRUE(m_host->commands[QStringLiteral("acUndoAcceptDesignAction")]);
    EXPECT_FALSE(m_tab->btnGodkend->isEnabled());
    EXPECT_FALSE(m_tab->btnWizard->isEnabled());

    // The mark command says what a click does, and is off on a guard plot.
    std::map<QString, std::pair<QString, bool>> mark;
    for (const TPlanCell& c : m_tab->plan()->cells()) {
        m_tab->plan()->setCurrent(c.col, c.row);
        mark[c.plot.ParcTypeString()] = {m_host->captions[QStringLiteral("acMarkFejlParcel")],
                                         m_host->commands[QStringLiteral("acMarkFejlParcel")]};
    }
    ASSERT_EQ(mark.count(QStringLiteral("ALM")), 1u);
    ASSERT_EQ(mark.count(QStringLiteral("VÆRN")), 1u);
    EXPECT_TRUE(mark[QStringLiteral("ALM")].second);
    EXPECT_FALSE(mark[QStringLiteral("VÆRN")].second);
    const QString markCaption = mark[QStringLiteral("ALM")].first;
    EXPECT_FALSE(markCaption.isEmpty());
    const TPlanCell* alm = nullptr;
    for (const TPlanCell& c : m_tab->plan()->cells())
        if (c.plot.ParcTypeString() == QStringLiteral("ALM")) alm = &c;
    m_tab->plan()->setCurrent(alm->col, alm->row);
    m_tab->MarkPacelFejl();
    m_tab->plan()->setCurrent(0, 0);
    m_tab->plan()->setCurrent(alm->col, alm->row);
    EXPECT_NE(m_host->captions[QStringLiteral("acMarkFejlParcel")], markCaption) << "an error plot offers the undo";
    m_main->cdDesign()->cancelUpdates();

    ClientDataSet* d = m_main->cdDesign();
    const int plots = plotCount(501);
    struct Case {
        const char* what;
        std::function<void()> edit;
        bool allowed;
    };
    auto firstPlot = [d] { ASSERT_TRUE(d->locate(QStringLiteral("PARCTYPE"), QStringLiteral("ALM"))); };
    const Case cases[] = {
        {"a swap's treatment",
         [&] {
             firstPlot();
             d->edit();
             d->fieldByName(QStringLiteral("LF1")).setValue(d->fieldByName(QStringLiteral("LF1")).asInteger() % 4 + 1);
             d->post();
         },
         true},
        {"an error mark",
         [&] {
             firstPlot();
             d->edit();
             d->fieldByName(QStringLiteral("PARCTYPE")).setValue(QStringLiteral("FEJL"));
             d->post();
         },
         true},
        {"a plot moved",
         [&] {
             firstPlot();
             d->edit();
             d->fieldByName(QStringLiteral("RK")).setValue(9);
             d->post();
         },
         false},
        {"a plot deleted",
         [&] {
             firstPlot();
             d->deleteRecord();
         },
         false},
        {"a plot added",
         [&] {
             d->append();
             d->fieldByName(QStringLiteral("kardex_id")).setValue(501);
             d->fieldByName(QStringLiteral("RK")).setValue(5);
             d->fieldByName(QStringLiteral("PARCNR")).setValue(1);
             d->fieldByName(QStringLiteral("INTNR")).setValue(300);
             d->fieldByName(QStringLiteral("PARCTYPE")).setValue(QStringLiteral("ALM"));
             d->post();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        QString refusal;
        try {
            EXPECT_EQ(m_main->updateDataset(d), c.allowed);
        } catch (const std::exception& e) {
            refusal = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(refusal.isEmpty(), c.allowed) << refusal.toStdString();
        if (!c.allowed) {
            EXPECT_TRUE(refusal.contains(QStringLiteral("Designet er godkendt"))) << refusal.toStdString();
        }
        d->cancelUpdates();
        d->close();
        d->open();
        EXPECT_EQ(plotCount(501), plots);
    }
    // The design record: no new parameter row, and no design import over it (client and server).
    QVariantList args{501};
    EXPECT_ANY_THROW(m_host->invoke(QStringLiteral("initFsDesign"), args));
    EXPECT_EQ(server(QStringLiteral("select count(*) from fsdesign where kardex_id = :id"), {501}).toInt(), 0);
    m_prompt.asked.clear();
    m_tab->ImportDesignCsv();
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    // It has measurements: that is said first, with one Close button.
    EXPECT_TRUE(m_prompt.asked.last().text.startsWith(QStringLiteral("Der findes måledata")))
        << m_prompt.asked.last().text.toStdString();
    EXPECT_EQ(m_prompt.asked.last().buttons, QList<PromptButton>{PromptButton::Close});
    QVariantList csv{501, QString()};
    m_host->invoke(QStringLiteral("getExportToCsv"), csv);
    QVariantList imp{501, csv.value(1), false, QString(), QString()};
    try {
        m_host->invoke(QStringLiteral("ImportFromString"), imp);
        ADD_FAILURE() << "imported over an approved design";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Designet er godkendt"))) << e.what();
    }
    EXPECT_EQ(plotCount(501), plots);
}

// "Log" shows the current trial's stored listing, never a file another trial left behind.
TEST_F(DesignTab, TheLogShowsTheCurrentTrialsListingOrSaysThereIsNone)
{
    const QString path = TLattixCaller::defaultLogFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto writeStale = [&path] {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("listing of another trial");
    };
    struct Case {
        int trial;
        bool hasListing;
    };
    for (const Case c : {Case{420, false}, Case{5, true}}) {
        SCOPED_TRACE(c.trial);
        writeStale();
        openTrial(c.trial);
        m_prompt.asked.clear();
        m_shell.opened.clear();
        m_tab->showDesignLog();
        if (c.hasListing) {
            ASSERT_EQ(m_shell.opened.size(), 1);
            QFile f(m_shell.opened.first().toLocalFile());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll().startsWith("Design lavet"));
            EXPECT_TRUE(m_prompt.asked.isEmpty());
        } else {
            EXPECT_TRUE(m_shell.opened.isEmpty());
            ASSERT_EQ(m_prompt.asked.size(), 1);
            EXPECT_TRUE(m_prompt.asked.first().text.contains(QStringLiteral("design log")));
        }
    }
}

// The wizard's guard kind and guards always agree: a refused change puts both back.
// Its file buttons follow the role, "Hjælp" goes through the program's help, the
// rows page offers rows by the replicates chosen, Escape on a drop-down keeps it open,
// and every button shows at the default size.
TEST_F(DesignTab, TheWizardKeepsGuardKindAndGuardsTogetherAndShowsItsButtons)
{
    // Trial 440 stored in 6 rows of 3 replicates without guards: fewer replicates than rows.
    QVariantList init{440};
    m_host->invoke(QStringLiteral("initFsDesign"), init);
    server(QStringLiteral("update fsdesign set raekker = 6, vaern = '340000' where kardex_id = :id"), {440});
    openTrial(440);
    struct Seen {
        QString kindBefore, kindAfter;
        int guardsBefore = -1, guardsAfter = -1;
        bool refused = false;
        QStringList tabVisibleByRole;
        int rowsOffered = 0;
        bool openAfterEscape = false;
        QStringList hiddenButtons;
    } seen;
    auto guards = [](TParcList& l) {
        int n = 0;
        for (int i = 0; i < l.Count(); ++i)
            if (l.ParcObj(i).isVaern()) ++n;
        return n;
    };
    m_tab->runWizard = [&](TdlDesignGuide& wiz) {
        wiz.show();
        wiz.start();
        wiz.pgc->setCurrentIndex(5); // "Værn"
        seen.kindBefore = wiz.cbVaern->currentData().toString();
        seen.guardsBefore = guards(wiz.parcList());
        const int before = int(m_prompt.asked.size());
        wiz.cbVaern->setCurrentIndex(wiz.cbVaern->findData(QStringLiteral("340001"))); // guards at both ends
        wiz.changeGuardKind();
        seen.refused = int(m_prompt.asked.size()) == before + 1;
        seen.kindAfter = wiz.cbVaern->currentData().toString();
        seen.guardsAfter = guards(wiz.parcList());
        wiz.cbRaek->setCurrentIndex(wiz.cbRaek->findText(QStringLiteral("1")));
        wiz.edtSeed->setText(QStringLiteral("17")); // the same layout every run
        for (int role : {2, 4, 5}) {
            m_dm->setUserrole(role);
            EXPECT_TRUE(wiz.produce());
            if (wiz.sbTab->isVisible()) seen.tabVisibleByRole << QString::number(role);
        }
        m_dm->setUserrole(2);
        wiz.btnHjaelp->click();
        {
            const QSignalBlocker quiet(wiz.cbGent); // as if chosen before the rows were looked at
            wiz.cbGent->setCurrentIndex(wiz.cbGent->findText(QStringLiteral("4")));
        }
        wiz.pgc->setCurrentIndex(3); // rows and replicates: rebuilt on entry
        seen.rowsOffered = wiz.cbRaek->count();
        wiz.cbGent->setFocus();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&wiz, &esc);
        seen.openAfterEscape = wiz.isVisible();
        for (int page = 0; page < wiz.pgc->count(); ++page) {
            wiz.pgc->setCurrentIndex(page);
            for (QPushButton* b : wiz.findChildren<QPushButton*>()) {
                if (!b->isVisibleTo(&wiz)) continue;
                const QRect r(b->mapTo(&wiz, QPoint(0, 0)), b->size());
                if (!wiz.rect().contains(r)) seen.hiddenButtons << b->objectName();
            }
        }
        wiz.hide();
        return int(QDialog::Rejected);
    };
    m_tab->OpenDesignWizard();
    EXPECT_EQ(seen.kindBefore, QStringLiteral("340000"));
    EXPECT_TRUE(seen.refused);
    EXPECT_EQ(seen.kindAfter, seen.kindBefore);
    EXPECT_EQ(seen.guardsAfter, seen.guardsBefore);
    EXPECT_EQ(seen.tabVisibleByRole, (QStringList{QStringLiteral("4"), QStringLiteral("5")}));
    EXPECT_EQ(m_host->help, QStringList{QStringLiteral("designwizzard")});
    EXPECT_EQ(seen.rowsOffered, 3) << "1, 2 and 4 rows for 4 replicates";
    EXPECT_TRUE(seen.openAfterEscape);
    EXPECT_TRUE(seen.hiddenButtons.isEmpty()) << seen.hiddenButtons.join(u' ').toStdString();
}

// A trial laid out in more rows than replicates (as a transformation leaves it): looking
// through every page of the wizard, forwards and back, changes nothing the trial keeps,
// whether the wizard is closed unsaved or saved after a change that keeps the plots.
TEST_F(DesignTab, OpeningEveryPageOfTheWizardLeavesTheTrialAsItWas)
{
    struct Case {
        const char* name;
        bool save;
    };
    const Case cases[] = {{"closed without saving", false}, {"saved after choosing the same guard kind", true}};
    const int id = 421; // randomized blocks, 6 levels, 4 replicates
    QVariantList init{id};
    m_host->invoke(QStringLiteral("initFsDesign"), init);
    // A factor the type does not use has no levels (0), as the wizard keeps it.
    server(QStringLiteral("update fsdesign set raekker = 12, antgent = 4, faktor2 = 0, vaern = '340000', "
                          "randomno = 17 where kardex_id = :id"),
           {id});
    server(QStringLiteral("update kardex set DESIGNOP = 'Ja', RAEKKER = 12, ANTGENT = 4 where id = :id"), {id});
    // 12 rows of 2 plots: each replicate in 3 rows, every level once in it.
    server(QStringLiteral("insert into design (kardex_id, rk, parcnr, gent, intnr, rutenr, lf1, lf2, lf3, lf4, "
                          "parctype, delblok, UdenVaernNr) "
                          "with recursive n(i) as (select 1 union all select i + 1 from n where i < 24) "
                          "select :id, (i - 1) / 2 + 1, (i - 1) % 2 + 1, (i - 1) / 6 + 1, i, "
                          "((i - 1) / 2 + 1) * 100 + (i - 1) % 2 + 1, (i * 5) % 6 + 1, 0, 0, 0, 'ALM', 1, i from n"),
           {id});
    auto rows = [this](const QString& sql, int trial) {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("side"));
        QSqlQuery q(db);
        EXPECT_TRUE(q.prepare(sql));
        q.bindValue(QStringLiteral(":id"), trial);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList out;
        while (q.next()) {
            QStringList r;
            for (int c = 0; c < q.record().count(); ++c)
                r << q.value(c).toString();
            out << r.join(u'|');
        }
        return out.join(u'\n').toStdString();
    };
    const QString kept[] = {
        QStringLiteral("select raekker, antgent, forsnr, faktor1, faktor2, faktor3, faktor4, randomno, parclgd, "
                       "parcbrd, vaern from fsdesign where kardex_id = :id"),
        QStringLiteral("select intnr, rk, parcnr, gent, lf1, lf2, lf3, lf4, parctype, delblok from design "
                       "where kardex_id = :id order by intnr"),
        QStringLiteral("select RAEKKER, ANTGENT, DESIGNOP, DES_GODK from kardex where id = :id")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> before;
        for (const QString& sql : kept)
            before.push_back(rows(sql, id));
        const std::string storedRows = rows(QStringLiteral("select * from design where kardex_id = :id"), id);
        ASSERT_EQ(std::count(before[1].begin(), before[1].end(), '\n'), 23);
        openTrial(id);
        QStringList rowsShown;
        bool stale = false, changed = false;
        m_tab->runWizard = [&](TdlDesignGuide& wiz) {
            wiz.show();
            wiz.start();
            const int pages = wiz.pgc->count();
            for (int i = 0; i < 2 * pages; ++i) {
                wiz.pgc->setCurrentIndex(i < pages ? i : 2 * pages - 1 - i);
                rowsShown << wiz.cbRaek->currentText();
                if (i == 3 && !qEnvironmentVariableIsEmpty("FENNARO_DESIGN_SHOT"))
                    wiz.grab().save(qEnvironmentVariable("FENNARO_DESIGN_SHOT") + QStringLiteral("/wizard.png"));
                stale = stale || wiz.sketch->stale();
                changed = changed || wiz.designChanged();
            }
            if (c.save) {
                wiz.pgc->setCurrentIndex(5); // "Værn"
                wiz.cbVaern->setCurrentIndex(wiz.cbVaern->findData(QStringLiteral("340000")));
                wiz.changeGuardKind();
                m_prompt.answers.enqueue(PromptButton::Yes); // save the changes
            } else {
                wiz.pgc->setCurrentIndex(5); // only looked, on "Værn": it closes without a question
                m_prompt.asked.clear();
            }
            const int result = wiz.tryClose() ? wiz.result() : int(QDialog::Rejected);
            if (!c.save) {
                EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.first().text.toStdString();
            }
            wiz.hide();
            return result;
        };
        m_tab->OpenDesignWizard();
        EXPECT_EQ(rowsShown.join(u' ').toStdString(),
                  QStringList(rowsShown.size(), QStringLiteral("12")).join(u' ').toStdString());
        EXPECT_FALSE(stale) << "the sketch is the stored design";
        EXPECT_FALSE(changed);
        for (size_t q = 0; q < std::size(kept); ++q)
            EXPECT_EQ(rows(kept[q], id), before[q]) << kept[q].toStdString();
        if (!c.save) {
            EXPECT_EQ(rows(QStringLiteral("select * from design where kardex_id = :id"), id), storedRows);
        }
        EXPECT_EQ(m_tab->plan()->cols(), 12);
    }
}

// The demo as it is delivered: every design type it holds can be worked with from its trial's
// page, and the trial laid out one replicate per row can be transformed and then approved.
TEST_F(DesignTab, EveryDesignTypeOfTheDemoCanBeWorkedWithFromItsPage)
{
    struct Case {
        int id;
        const char* year;
        const char* type;
        bool designed; // has plots once its page has opened
    };
    const Case cases[] = {{440, "2026", "BLOK", true},
                          {5, "2026", "BLOK", true},
                          {3, "2025", "SPLIT", true},
                          {4, "2025", "KVAD", true},
                          {420, "2026", "ALPHA", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.type);
        m_main->SetHostAar(QLatin1String(c.year));
        ClientDataSet* k = m_main->cdKardex();
        k->close();
        k->paramByName(QStringLiteral("pHostaar")).setValue(QLatin1String(c.year));
        k->open();
        openTrial(c.id);
        EXPECT_EQ(server(QStringLiteral("select FORSNR from kardex where id = :id"), {c.id}).toString(),
                  QLatin1String(c.type));
        EXPECT_TRUE(m_tab->btnWizard->isEnabled());
        EXPECT_EQ(m_tab->btnGodkend->isEnabled(), c.designed);
        EXPECT_TRUE(m_tab->btnOmform->isEnabled()) << "offered with or without plots";
        EXPECT_EQ(m_tab->plan()->cells().empty(), !c.designed);
        EXPECT_FALSE(m_tab->memoText().contains(QStringLiteral("kan ikke"))) << m_tab->memoText().toStdString();
        shot(QStringLiteral("demo%1").arg(c.id));
        if (!c.designed || QLatin1String(c.type) == QLatin1String("KVAD"))
            continue; // a jump design's counts are its type's
        // The wizard opens on the replicates and rows the trial is laid out in.
        QString shown;
        m_tab->runWizard = [&shown](TdlDesignGuide& wiz) {
            wiz.start();
            shown = wiz.cbGent->currentText() + u'x' + wiz.cbRaek->currentText();
            return int(QDialog::Rejected);
        };
        m_tab->OpenDesignWizard();
        m_tab->runWizard = nullptr;
        EXPECT_EQ(shown.toStdString(),
                  (server(QStringLiteral("select antgent from fsdesign where kardex_id = :id"), {c.id}).toString() +
                   u'x' +
                   server(QStringLiteral("select raekker from fsdesign where kardex_id = :id"), {c.id}).toString())
                      .toStdString());
        std::set<int> rowsOfPlots;
        for (const TPlanCell& p : m_tab->plan()->cells())
            rowsOfPlots.insert(p.col);
        EXPECT_EQ(int(rowsOfPlots.size()),
                  server(QStringLiteral("select raekker from fsdesign where kardex_id = :id"), {c.id}).toInt());
    }

    m_main->SetHostAar(QStringLiteral("2026"));
    m_main->cdKardex()->close();
    m_main->cdKardex()->paramByName(QStringLiteral("pHostaar")).setValue(QStringLiteral("2026"));
    m_main->cdKardex()->open();
    openTrial(440);
    QList<int> offered;
    TDesignTransformWizController::runHook() = [&offered](TDesignTransformWizForm& form) {
        for (int i = 0; i < form.lstTypes->count(); ++i)
            offered << form.lstTypes->item(i)->data(Qt::UserRole).toInt();
        form.lstTypes->setCurrentRow(int(offered.indexOf(DesignOmformningType_2)));
        form.next();
        form.sizeChoice(DesignOmformningType_2)->setCurrentText(QStringLiteral("3"));
        form.run();
        return form.result();
    };
    m_tab->btnOmform->click();
    TDesignTransformWizController::runHook() = nullptr;
    EXPECT_TRUE(offered.contains(DesignOmformningType_2));
    EXPECT_EQ(server(QStringLiteral("select raekker from fsdesign where kardex_id = :id"), {440}).toInt(), 6);
    openTrial(440);
    EXPECT_EQ(m_tab->plan()->cols(), 6);
    shot(QStringLiteral("transformed"));
    ASSERT_TRUE(m_tab->btnGodkend->isEnabled());
    m_prompt.answers.enqueue(PromptButton::Yes); // approve
    m_tab->btnGodkend->click();
    EXPECT_EQ(server(QStringLiteral("select DES_GODK from kardex where id = :id"), {440}).toString(),
              QStringLiteral("Ja"));
    EXPECT_EQ(server(QStringLiteral("select RAEKKER from kardex where id = :id"), {440}).toInt(), 6);
}

// A design owned by the plan may be changed only by its plan owner: the wizard says why it does not open.
TEST_F(DesignTab, AWizardAskedForBySomeoneWhoMayNotChangeTheDesignSaysWhy)
{
    server(QStringLiteral("update kardex set design_owner = '100003' where id = :id"), {440});
    m_host->planOwner = false;
    openTrial(440);
    EXPECT_TRUE(m_host->commands[QStringLiteral("acDesignWizard")]);
    EXPECT_FALSE(m_tab->btnWizard->isEnabled());
    bool opened = false;
    m_tab->runWizard = [&opened](TdlDesignGuide&) {
        opened = true;
        return int(QDialog::Rejected);
    };
    m_tab->OpenDesignWizard();
    EXPECT_FALSE(opened);
    ASSERT_FALSE(m_prompt.asked.isEmpty());
    EXPECT_TRUE(m_prompt.asked.last().text.contains(QStringLiteral("kan ikke ændre")))
        << m_prompt.asked.last().text.toStdString();
}

class DesignTabShowid : public DesignTab {
protected:
    QStringList switches() const override { return {QStringLiteral("showid")}; }
};

// With "showid", Shift and a click show a plot's ids; a plain click shows nothing.
TEST_F(DesignTabShowid, ShiftAndAClickShowThePlotsIds)
{
    openTrial(440);
    m_tab->show();
    auto* label = m_tab->findChild<QLabel*>(QStringLiteral("lblParcelId"));
    ASSERT_TRUE(label);
    TFieldPlanView* plan = m_tab->plan();
    const TPlanCell& c = plan->cells().front();
    emit plan->plotClicked(0, Qt::NoModifier);
    EXPECT_FALSE(label->isVisible());
    emit plan->plotClicked(0, Qt::ShiftModifier);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("Rk=%1,Parc=%2,Gent=%3,Delblok=%4,LF1=%5,LF2=%6,LF3=%7,LF4=%8,Id=%9")
                                 .arg(c.plot.RkNr())
                                 .arg(c.plot.ParcNr())
                                 .arg(c.plot.GentNr())
                                 .arg(c.plot.DelBlok())
                                 .arg(c.plot.LF1())
                                 .arg(c.plot.LF2())
                                 .arg(c.plot.LF3())
                                 .arg(c.plot.LF4())
                                 .arg(c.id.toString()));
}

class DesignTabLog : public DesignTab {
protected:
    QStringList switches() const override { return {QStringLiteral("log")}; }
};

// With the "log" switch, making a design writes its steps into log.txt: the wizard's
// production, each step of the library call, and a call that fails with its message.
TEST_F(DesignTabLog, TheDesignStepsGoIntoTheLogFile)
{
    // Alpha, 18 levels in 3 replicates in mini-blocks of 4 (the server's default for 18 levels): 5
    // mini-blocks, 60 plots, 66 with the guards at both ends.
    openTrial(420);
    m_tab->runWizard = [](TdlDesignGuide& wiz) {
        wiz.start();
        return int(QDialog::Rejected);
    };
    m_tab->OpenDesignWizard();
    TParcList one;
    one.setParcford(TParcford::alphafak1);
    one.setAntFak(1);
    one.setAntGent(1); // one replicate: the library makes nothing
    one.setAntLedF1(6);
    one.setAntRaek(1);
    one.setAntLedDelblok(3);
    one.setLogfil(m_dir.filePath(QStringLiteral("lattixDesign.log")));
    EXPECT_THROW(one.makeDesign(), EFsDesignError);
    QFile f(Paths::localDataDir() + QStringLiteral("log.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QString log = QString::fromUtf8(f.readAll());
    for (const char* line :
         {"TdlDesignGuide.produce: forsnr=ALPHA", "TDesignProducer.opretAlphaFak1", "- iterating antParc = 60",
          "- setStdParameters", "- iterating antLedFak2 = 1", "- Calling LattixDesign dll",
          "- Done calling LattixDesign dll", "- Exiting opretAlphaFak1", "TdlDesignGuide.produce: 66 parceller",
          "- Exception from dll", "- \"At least 2 replicates are needed\""})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line << "\n" << log.toStdString();
}

TEST_F(DesignTab, TheWizardOffersNoMiniBlockBelow2AndChecksItsChoices)
{
    openTrial(420); // alpha, 18 levels planned
    QVariantList args{420};
    m_host->invoke(QStringLiteral("initFsDesign"), args);
    TdlDesignGuide wiz(m_host.get());
    wiz.params.Forsnr = QStringLiteral("ALPHA");
    wiz.params.AntGent = 3;
    wiz.params.Raekker = 3;
    wiz.params.Faktor[0] = 18;
    wiz.params.Faktor[1] = 1;
    wiz.params.Vaern = QStringLiteral("340000");
    wiz.start();
    ASSERT_TRUE(wiz.isAlpha());
    auto offered = [&wiz] {
        std::set<int> s;
        for (int i = 0; i < wiz.cbLedPrDelblok->count(); ++i)
            s.insert(wiz.cbLedPrDelblok->itemData(i).toInt());
        return s;
    };
    EXPECT_EQ(*offered().begin(), 2);
    EXPECT_EQ(*offered().rbegin(), 15);
    // None chosen yet: the server's default for the 18 levels shown, not for the spin edit's value before.
    EXPECT_EQ(m_dm->scCommon()->call(QStringLiteral("getLedPrDelblok"), {18}).toInt(), 4);
    EXPECT_EQ(wiz.cbLedPrDelblok->currentData().toInt(), 4);
    EXPECT_TRUE(wiz.checkChoices().isEmpty()) << wiz.checkChoices().toStdString();
    EXPECT_GT(wiz.parcList().Count(), 0);
    // Rows are the divisors of the replicates.
    QStringList rows;
    for (int i = 0; i < wiz.cbRaek->count(); ++i)
        rows << wiz.cbRaek->itemText(i);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    // A seed beyond the stored range, and no mini-block size chosen, are refused with a message.
    wiz.edtSeed->setText(QStringLiteral("99999999999"));
    EXPECT_FALSE(wiz.checkChoices().isEmpty());
    EXPECT_FALSE(wiz.produce());
    EXPECT_FALSE(m_prompt.asked.isEmpty());
    wiz.edtSeed->setText(QStringLiteral("17"));
    wiz.cbLedPrDelblok->setCurrentIndex(-1);
    EXPECT_TRUE(wiz.checkChoices().contains(QStringLiteral("mindst 2"))) << wiz.checkChoices().toStdString();
}

TEST_F(DesignTab, ABlockTrialChangedToAlphaOffersMiniBlocksBelowItsLevels)
{
    openTrial(421); // randomized blocks, 6 levels; may change to alpha
    TdlDesignGuide wiz(m_host.get());
    wiz.params.Forsnr = QStringLiteral("BLOK");
    wiz.params.AntGent = 4;
    wiz.params.Raekker = 2;
    wiz.params.Faktor[0] = 6;
    wiz.params.Faktor[1] = 1;
    wiz.params.Vaern = QStringLiteral("340001");
    wiz.params.fromDataset = true;
    wiz.start();
    ASSERT_FALSE(wiz.isAlpha());
    ASSERT_EQ(wiz.LstFt->count(), 2);
    wiz.LstFt->setCurrentRow(1);
    wiz.applyType(true);
    ASSERT_TRUE(wiz.isAlpha());
    std::set<int> s;
    for (int i = 0; i < wiz.cbLedPrDelblok->count(); ++i)
        s.insert(wiz.cbLedPrDelblok->itemData(i).toInt());
    EXPECT_EQ(s, (std::set<int>{2, 3, 4}));
    ASSERT_TRUE(wiz.produce()) << (m_prompt.asked.isEmpty() ? "" : m_prompt.asked.last().text.toStdString());
    EXPECT_TRUE(wiz.designChanged());
}

TEST_F(DesignTab, AnAlphaDesignFromTheLibraryIsStoredWithItsListingAndReadBack)
{
    openTrial(420);
    std::vector<std::tuple<int, int, int, int>> made;
    m_tab->runWizard = [&made](TdlDesignGuide& wiz) {
        wiz.start(); // produces the first sketch through the library, off the GUI thread
        EXPECT_TRUE(wiz.isAlpha());
        for (int i = 0; i < wiz.parcList().Count(); ++i) {
            const TParcObj& p = wiz.parcList().ParcObj(i);
            made.emplace_back(p.IntNr(), p.LF1(), p.DelBlok(), p.GentNr());
        }
        return wiz.tryClose() ? wiz.result() : int(QDialog::Rejected);
    };
    m_prompt.answers.enqueue(PromptButton::Yes); // save the changes
    m_tab->OpenDesignWizard();
    ASSERT_FALSE(made.empty());
    EXPECT_TRUE(m_tab->designOp());
    // Read back from the server: every plot as the library laid it out.
    ClientDataSet* d = m_main->cdDesign();
    d->close();
    d->open();
    std::map<int, std::tuple<int, int, int>> stored;
    std::map<int, std::multiset<int>> byRep;
    for (d->first(); !d->eof(); d->next()) {
        const int lf1 = d->fieldByName(QStringLiteral("LF1")).asInteger();
        stored[d->fieldByName(QStringLiteral("INTNR")).asInteger()] = {
            lf1, d->fieldByName(QStringLiteral("DELBLOK")).asInteger(),
            d->fieldByName(QStringLiteral("GENT")).asInteger()};
        if (d->fieldByName(QStringLiteral("PARCTYPE")).asString() == QStringLiteral("ALM"))
            byRep[d->fieldByName(QStringLiteral("GENT")).asInteger()].insert(lf1);
    }
    ASSERT_EQ(stored.size(), made.size());
    for (const auto& [intnr, lf1, delblok, gent] : made)
        EXPECT_EQ(stored[intnr], std::make_tuple(lf1, delblok, gent)) << intnr;
    ASSERT_EQ(byRep.size(), 3u);
    for (const auto& [rep, levels] : byRep) {
        std::multiset<int> all;
        for (int t = 1; t <= 18; ++t)
            all.insert(t);
        EXPECT_EQ(levels, all) << "replicate " << rep;
    }
    // The listing is kept with the design, and the seed with its parameters.
    const QString log =
        server(QStringLiteral("select designLog from designlog where kardex_id = :id"), {420}).toString();
    EXPECT_FALSE(log.trimmed().isEmpty());
    EXPECT_GE(server(QStringLiteral("select randomno from fsdesign where kardex_id = :id"), {420}).toInt(), 1);
    EXPECT_TRUE(m_tab->isAlpha());

    shot(QStringLiteral("alpha"));
}

// The wizard on every demo trial it may change, as a person goes through it: the start, "Tilbage til
// standard", a new randomization and "Opdater skitse". Every message shown is one of the texts the
// server translates (no internal message); the standard that cannot be produced is refused with
// its message and leaves the sketch as it was; a negative seed a producer drew is accepted back
// and reproduces its randomization, also after saving and reopening.
TEST_F(DesignTab, TheWizardOnEveryDemoTrialShowsNoInternalMessage)
{
    // The texts a person may see: the translations the server holds, a %1 standing for anything.
    std::vector<QRegularExpression> known;
    {
        QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("side"))
                              ? QSqlDatabase::database(QStringLiteral("side"))
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        db.setDatabaseName(m_server.dbPath());
        ASSERT_TRUE(db.isOpen() || db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("select text from language_strings where languageid = 'da'")));
        while (q.next()) {
            QString pattern = QRegularExpression::escape(q.value(0).toString());
            pattern.replace(QRegularExpression(QStringLiteral("%\\d")), QStringLiteral(".*"));
            known.emplace_back(QStringLiteral("^") + pattern + QStringLiteral("$"),
                               QRegularExpression::DotMatchesEverythingOption);
        }
    }
    auto internal = [&known](const QString& text) {
        for (const QRegularExpression& re : known)
            if (re.match(text).hasMatch()) return false;
        return true;
    };
    auto layout = [](TParcList& l) {
        std::vector<std::tuple<int, int, int, int, QString>> out;
        for (int i = 0; i < l.Count(); ++i) {
            const TParcObj& p = l.ParcObj(i);
            out.emplace_back(p.RkNr(), p.ParcNr(), p.LF1(), p.LF2(), p.ParcTypeString());
        }
        return out;
    };
    struct Case {
        int id;
        const char* year;
        const char* tamper; // basic data the standard cannot be produced from, or nothing
        bool negativeSeed;
    };
    const Case cases[] = {
        {3, "2025", nullptr, false},
        {4, "2025", nullptr, false},
        {5, "2026", nullptr, false},
        {420, "2026", nullptr, false},
        {421, "2026", nullptr, false},
        {440, "2026", nullptr, false},
        // the split-plot trial's basic data as it once was: 10 replicates in 4 rows,
        // where its type offers 2 to 6, and guards before and after each replicate
        {3, "2025", "update kardex set ANTGENT = 10, RAEKKER = 4, VAERN = '340001' where id = :id", false},
        // a producer that draws a negative seed (a signed 32-bit state)
        {5, "2026", nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + (c.tamper ? " tampered" : "") + (c.negativeSeed ? " negative seed" : ""));
        if (c.tamper) server(QLatin1String(c.tamper), {c.id});
        if (c.negativeSeed) TDesignRandom::setClock([] { return std::uint32_t(0xB0A8D881u); });
        const auto restoreClock = qScopeGuard([] { TDesignRandom::setClock(nullptr); });
        m_main->SetHostAar(QLatin1String(c.year));
        ClientDataSet* k = m_main->cdKardex();
        k->close();
        k->paramByName(QStringLiteral("pHostaar")).setValue(QLatin1String(c.year));
        k->open();
        openTrial(c.id);
        m_prompt.asked.clear();
        m_prompt.answers.clear();
        bool threw = false, refusedWithItsMessage = false, keptSketch = false, alpha = false;
        QString seedShown;
        std::vector<std::tuple<int, int, int, int, QString>> drawn, again;
        m_tab->runWizard = [&](TdlDesignGuide& wiz) {
            try {
                wiz.start();
                alpha = wiz.isAlpha(); // the library's search stops on its clock: not repeated draw for draw
                const auto before = layout(wiz.parcList());
                if (c.id == 4) {
                    // The square trial's default design is a Latin square: each level once per row and column.
                    std::map<int, std::set<int>> byRow, byColumn;
                    for (const auto& [rk, parcnr, lf1, lf2, type] : before) {
                        if (type != QLatin1String("ALM")) continue;
                        byRow[rk].insert(lf1);
                        byColumn[parcnr].insert(lf1);
                    }
                    EXPECT_EQ(byRow.size(), 4u);
                    EXPECT_EQ(byColumn.size(), 4u);
                    for (const auto& m : {byRow, byColumn})
                        for (const auto& [i, levels] : m)
                            EXPECT_EQ(levels, (std::set<int>{1, 2, 3, 4})) << i;
                }
                const int asked = int(m_prompt.asked.size());
                m_prompt.answers.enqueue(PromptButton::Yes); // back to the trial's standard
                wiz.backToStandard();
                if (c.tamper) {
                    refusedWithItsMessage =
                        int(m_prompt.asked.size()) == asked + 2 &&
                        m_prompt.asked.last().text.contains(QStringLiteral("før og efter hver gentagelse"));
                    keptSketch = layout(wiz.parcList()) == before && !wiz.sketch->stale();
                }
                wiz.newRandomization(); // bent is no national user: a new seed without a question
                seedShown = wiz.edtSeed->text();
                drawn = layout(wiz.parcList());
                wiz.produce(); // "Opdater skitse" with the seed shown
                again = layout(wiz.parcList());
                if (c.negativeSeed) {
                    m_prompt.answers.enqueue(PromptButton::Yes); // save the changes
                    return wiz.tryClose() ? wiz.result() : int(QDialog::Rejected);
                }
            } catch (...) {
                threw = true;
            }
            return int(QDialog::Rejected);
        };
        m_tab->OpenDesignWizard();
        EXPECT_FALSE(threw);
        for (const ScriptedPrompt::Asked& a : m_prompt.asked)
            EXPECT_FALSE(internal(a.text)) << a.text.toStdString();
        EXPECT_FALSE(drawn.empty());
        if (!alpha) {
            EXPECT_EQ(again, drawn) << "the seed shown gives the same layout";
        }
        if (c.tamper) {
            EXPECT_TRUE(refusedWithItsMessage);
            EXPECT_TRUE(keptSketch);
        }
        if (c.negativeSeed) {
            EXPECT_EQ(seedShown, QStringLiteral("-1331111807"));
            EXPECT_EQ(server(QStringLiteral("select randomno from fsdesign where kardex_id = :id"), {c.id}).toInt(),
                      -1331111807);
            // Reopened, the stored seed is accepted and gives the stored layout again.
            TDesignRandom::setClock(nullptr);
            m_prompt.asked.clear();
            std::vector<std::tuple<int, int, int, int, QString>> stored, remade;
            bool accepted = false;
            m_tab->runWizard = [&](TdlDesignGuide& wiz) {
                wiz.start();
                stored = layout(wiz.parcList());
                accepted = wiz.produce();
                remade = layout(wiz.parcList());
                return int(QDialog::Rejected);
            };
            openTrial(c.id);
            m_tab->OpenDesignWizard();
            EXPECT_TRUE(accepted) << (m_prompt.asked.isEmpty() ? "" : m_prompt.asked.last().text.toStdString());
            EXPECT_EQ(remade, stored);
            EXPECT_EQ(remade, drawn);
        }
        m_tab->runWizard = nullptr;
    }
}

} // namespace

namespace {

// A unit that lays out strip plots: the type, and a trial of it without a design whose basic
// data holds one row, as a new trial's does.
class DesignTabStripPlot : public DesignTab {
protected:
    void prepareServer() override
    {
        server(QStringLiteral("insert into norm12_common (lsnnr, owner, parcford_kode, splitplot, latinized, raekker, "
                              "maxf1, maxf2, maxf3, maxf4, antfak, mingent, maxgent, fastrk, pcvldes, created, rettet) "
                              "values ('STRIP', 'DK', 6, 'Nej', 'Nej', 1, 10, 6, 0, 0, 2, 2, 4, 'Nej', 'Ja', "
                              "'2025-11-20T10:00:00.000', '2025-11-20T10:00:00.000')"),
               {});
        server(QStringLiteral("insert into norm12_language (norm12_common_id, languageid, lsnbet, parcford) select id, "
                              "'da', 'Strimmelforsøg', 'Strimler' from norm12_common where lsnnr = 'STRIP'"),
               {});
        server(QStringLiteral("insert into norm12_country (countryid, lsnnr) values ('DK', 'STRIP')"), {});
        server(QStringLiteral("insert into kardex (id, Tvk_Nr, HOSTAAR, egetnr, PLANNR, LBNR, TITEL, forsvrt_id, "
                              "forsoegsgruppe_id, ADRSNR, AFGRNR, DESIGNOP, DES_GODK, FAKTOR1, FAKTOR2, grundoplOK, "
                              "markbehOK, forsbehOK, klasnr, FORSNR, RAEKKER, ANTGENT, parclgd, parcbrd, VAERN, "
                              "plan_owner_tvk, design_owner) values (490, 11, '2026', 9, '010292601', '001', "
                              "'Kvælstof x sort i strimler', 2, 1, '0102', '2', 'Nej', 'Nej', 3, 4, 'Ja', 'Nej', "
                              "'Nej', '160001', 'STRIP', 1, 2, 10, 1.5, '340001', 11, '11')"),
               {});
        server(QStringLiteral("insert into fakbet (kardex_id, FAKNR, FAKBET, STATUS) values (490, 1, 'Sort', 'A'), "
                              "(490, 2, 'Kvælstof', 'A')"),
               {});
        // A second one whose design parameters were stored with that one row.
        server(QStringLiteral("insert into kardex (id, Tvk_Nr, HOSTAAR, egetnr, PLANNR, LBNR, TITEL, forsvrt_id, "
                              "forsoegsgruppe_id, ADRSNR, AFGRNR, DESIGNOP, DES_GODK, FAKTOR1, FAKTOR2, grundoplOK, "
                              "markbehOK, forsbehOK, klasnr, FORSNR, RAEKKER, ANTGENT, parclgd, parcbrd, VAERN, "
                              "plan_owner_tvk, design_owner) select 491, Tvk_Nr, HOSTAAR, 10, PLANNR, '002', TITEL, "
                              "forsvrt_id, forsoegsgruppe_id, ADRSNR, AFGRNR, DESIGNOP, DES_GODK, FAKTOR1, FAKTOR2, "
                              "grundoplOK, markbehOK, forsbehOK, klasnr, FORSNR, RAEKKER, ANTGENT, parclgd, parcbrd, "
                              "VAERN, plan_owner_tvk, design_owner from kardex where id = 490"),
               {});
        server(
            QStringLiteral("insert into fsdesign (kardex_id, raekker, antgent, forsnr, faktor1, faktor2, faktor3, "
                           "faktor4, randomno, parclgd, parcbrd, ledprdelblok, tommealphaled, vaern) values (491, 1, "
                           "2, 'STRIP', 3, 4, 0, 0, 17, 10, 1.5, 0, 0, '340001')"),
            {});
    }
    static constexpr int kStripTrial = 490;
};

} // namespace

// A strip-plot trial without a design gets its default design when its page opens: the type's
// default of one row is one its producer cannot lay out, so the rows are factor 2's levels
// (replicates side by side); no message, least of all the producer's own English one. In the
// wizard, each replicate in rows of its own (more rows than replicates, as a strip plot is laid
// out) takes guards before and after each block, each of its rows being one.
TEST_F(DesignTabStripPlot, AStripPlotGetsItsDefaultDesignAndTakesGuardsAroundItsBlocks)
{
    openTrial(kStripTrial);
    for (const ScriptedPrompt::Asked& a : m_prompt.asked)
        ADD_FAILURE() << a.text.toStdString();
    ASSERT_TRUE(m_tab->designOp());
    EXPECT_EQ(server(QStringLiteral("select raekker from fsdesign where kardex_id = :id"), {kStripTrial}).toInt(), 4);
    int treatments = 0;
    for (const TPlanCell& c : m_tab->plan()->cells())
        treatments += c.plot.isVaern() ? 0 : 1;
    EXPECT_EQ(treatments, 3 * 4 * 2);

    struct Seen {
        int asked = -1, guards = 0, rows = 0;
        bool stale = true;
    } seen;
    m_tab->runWizard = [&](TdlDesignGuide& wiz) {
        wiz.start();
        const int before = int(m_prompt.asked.size());
        wiz.cbRaek->setCurrentIndex(wiz.cbRaek->findText(QStringLiteral("8"))); // each replicate in 4 rows
        wiz.cbVaern->setCurrentIndex(wiz.cbVaern->findData(QStringLiteral("340001")));
        wiz.changeGuardKind();
        wiz.edtSeed->setText(QStringLiteral("17"));
        wiz.btnOpdater->click();
        seen.asked = int(m_prompt.asked.size()) - before;
        for (int i = 0; i < wiz.parcList().Count(); ++i)
            seen.guards += wiz.parcList().ParcObj(i).isVaern() ? 1 : 0;
        seen.rows = wiz.sketch->cols();
        seen.stale = wiz.sketch->stale();
        return int(QDialog::Rejected);
    };
    m_tab->OpenDesignWizard();
    for (const ScriptedPrompt::Asked& a : m_prompt.asked)
        ADD_FAILURE() << a.text.toStdString();
    EXPECT_EQ(seen.asked, 0);
    EXPECT_EQ(seen.rows, 8);
    EXPECT_EQ(seen.guards, 2 * 8) << "one before and one after the block of each row";
    EXPECT_FALSE(seen.stale);

    // Parameters stored with a row count the producer cannot lay out: one refusal, in the person's
    // language, saying which row counts would do, never the producer's English.
    m_prompt.asked.clear();
    openTrial(491);
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_EQ(m_prompt.asked.first().text,
              QStringLiteral("Strip plot-designet kan ikke lægges ud, når antal rækker er 1: med 2 gentagelser og 4 "
                             "led i faktor 2 skal antal rækker være 4 (gentagelserne side om side) eller 8 (hver "
                             "gentagelse i sine egne rækker)."));
    EXPECT_FALSE(m_tab->designOp());
}

// Closing the wizard asks only when something would be lost: after only looking (the table
// shown with "Tab") nothing is asked; a count changed and not yet tried on the sketch asks
// whether to close without it; a produced change asks whether to save it.
TEST_F(DesignTab, ClosingTheWizardAsksExceptOnTheGuardPageWithNothingChanged)
{
    struct Case {
        const char* what;
        std::function<void(TdlDesignGuide&)> act;
        const char* asked; // the question, or nothing
    };
    const Case cases[] = {
        {"only the table looked at", [](TdlDesignGuide& w) { w.sbTab->click(); },
         "Ønsker du at lukke uden at gemme dine ændringer ?"},
        {"only the guard page looked at", [](TdlDesignGuide& w) { w.pgc->setCurrentIndex(5); }, nullptr},
        {"replicates changed, not tried",
         [](TdlDesignGuide& w) { w.cbGent->setCurrentIndex(w.cbGent->findText(QStringLiteral("2"))); },
         "Ønsker du at lukke uden at gemme dine ændringer ?"},
        {"a new sketch made", [](TdlDesignGuide& w) { w.btnOpdater->click(); }, "Ønsker du at gemme ændringerne ?"},
    };
    m_dm->setUserrole(4); // who sees "Tab"
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openTrial(5);
        m_prompt.asked.clear();
        m_prompt.answers.clear();
        bool tabShown = false;
        int result = -1;
        m_tab->runWizard = [&](TdlDesignGuide& wiz) {
            wiz.show();
            wiz.start();
            tabShown = wiz.sbTab->isVisible();
            wiz.edtSeed->setText(QStringLiteral("17"));
            c.act(wiz);
            m_prompt.asked.clear();
            m_prompt.answers.enqueue(PromptButton::Cancel); // a question keeps the wizard open
            result = wiz.tryClose() ? wiz.result() : -1;
            wiz.hide();
            return int(QDialog::Rejected);
        };
        m_tab->OpenDesignWizard();
        EXPECT_TRUE(tabShown);
        if (c.asked) {
            ASSERT_EQ(m_prompt.asked.size(), 1);
            EXPECT_EQ(m_prompt.asked.first().text, QString::fromUtf8(c.asked));
            EXPECT_EQ(result, -1);
        } else {
            EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.first().text.toStdString();
            EXPECT_EQ(result, int(QDialog::Rejected));
        }
    }
}

// "Log" belongs to an alpha type: it shows for the national editor as soon as the type is
// chosen in the list, before any sketch of it is made.
TEST_F(DesignTab, TheLogButtonShowsAsSoonAsAnAlphaTypeIsChosen)
{
    m_dm->setUserrole(4);
    openTrial(421); // randomized blocks; may change to alpha
    TdlDesignGuide wiz(m_host.get());
    wiz.params.Forsnr = QStringLiteral("BLOK");
    wiz.params.AntGent = 4;
    wiz.params.Raekker = 2;
    wiz.params.Faktor[0] = 6;
    wiz.params.Faktor[1] = 1;
    wiz.params.Vaern = QStringLiteral("340001");
    wiz.params.fromDataset = true;
    wiz.start();
    EXPECT_TRUE(wiz.sbLog->isHidden());
    ASSERT_EQ(wiz.LstFt->count(), 2);
    wiz.LstFt->setCurrentRow(1);
    wiz.applyType(true);
    ASSERT_TRUE(wiz.isAlpha());
    EXPECT_TRUE(wiz.sketch->stale()) << "no sketch of the alpha type yet";
    EXPECT_FALSE(wiz.sbLog->isHidden());
    wiz.LstFt->setCurrentRow(0);
    wiz.applyType(true);
    EXPECT_TRUE(wiz.sbLog->isHidden());
}

// Choosing a grid row of the wizard's sketch marks every cell of that row, also where the
// replicates' greys lie close to the silver of the mark: each cell of the row is framed.
TEST_F(DesignTab, ChoosingARowOfTheSketchMarksEveryCellOfIt)
{
    openTrial(5); // two field rows, each of two replicates in their greys
    m_tab->runWizard = [&](TdlDesignGuide& wiz) {
        wiz.show();
        wiz.start();
        QApplication::setActiveWindow(&wiz);
        wiz.sketch->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(wiz.sketch->hasFocus());
        const int row = 3;
        const QPoint at = wiz.sketch->cellRectAt(1, row).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, wiz.sketch->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(wiz.sketch, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, wiz.sketch->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(wiz.sketch, &release);
        const QImage img = wiz.sketch->toImage();
        if (!qEnvironmentVariableIsEmpty("FENNARO_DESIGN_SHOT"))
            img.save(qEnvironmentVariable("FENNARO_DESIGN_SHOT") + QStringLiteral("/sketchrow.png"));
        EXPECT_GE(wiz.sketch->cols(), 2);
        for (int c = 1; c <= wiz.sketch->cols(); ++c) {
            const QRect r = wiz.sketch->cellRectAt(c, row);
            EXPECT_EQ(img.pixelColor(r.left() + 2, r.center().y()), QColor(Qt::blue)) << "column " << c;
            const QRect other = wiz.sketch->cellRectAt(c, row + 1);
            EXPECT_NE(img.pixelColor(other.left() + 2, other.center().y()), QColor(Qt::blue)) << "column " << c;
        }
        wiz.hide();
        return int(QDialog::Rejected);
    };
    m_tab->OpenDesignWizard();
}

// The wait the wizard announces for an alpha design is one stage time (F1 / 4 seconds)
// per library call, and the caller makes one call per combination of the levels of
// factors 2 to 4.
TEST(AlphaWait, TheEstimateIsOneStageTimePerLevelOfFactor2)
{
    struct Case {
        int fak, f1, f2, f3, f4;
        long seconds;
    } cases[] = {
        {1, 20, 1, 1, 1, 5},  {2, 20, 3, 1, 1, 15},
        {2, 40, 3, 1, 1, 30}, {3, 20, 2, 3, 1, 10}, // the levels of factors 3 and 4 are not counted
        {4, 8, 2, 2, 3, 4},
    };
    for (const Case& c : cases) {
        TParcList l;
        l.setParcford(TParcford::alphafak1);
        l.setAntFak(c.fak);
        l.setAntLedF1(c.f1);
        l.setAntLedF2(c.f2);
        l.setAntLedF3(c.f3);
        l.setAntLedF4(c.f4);
        EXPECT_EQ(alphaEstimateSeconds(l), c.seconds) << c.fak << " factors";
    }
}

// The plot size edits show and write the trial's own record once it has a design, and only the
// edit typed in is written: the wizard's fsdesign length is neither shown nor carried over.
TEST_F(DesignTab, ThePlotSizeEditsWriteOnlyWhatWasTypedIntoTheTrialsRecord)
{
    const struct {
        const char* edit;  // the one typed in
        const char* typed; // as the person types it in the session's language
        double length, width;
        double designLength, designWidth; // the design's own, which the approval makes the trial's
    } cases[] = {
        {"ParcBrd", "2", 12, 2, 11, 2},
        {"ParcLgd", "13", 13, 1.5, 13, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        server(QStringLiteral("update kardex set DESIGNOP = 'Ja', DES_GODK = 'Nej', parclgd = 12, parcbrd = 1.5 "
                              "where id = :id"),
               {5});
        server(QStringLiteral("update fsdesign set parclgd = 11, parcbrd = 1 where kardex_id = :id"), {5});
        openTrial(5);
        m_tab->show();
        QApplication::setActiveWindow(m_tab.get());
        auto* lgd = m_tab->findChild<QLineEdit*>(QStringLiteral("ParcLgd"));
        auto* brd = m_tab->findChild<QLineEdit*>(QStringLiteral("ParcBrd"));
        ASSERT_TRUE(lgd && brd);
        ASSERT_TRUE(lgd->isEnabled() && brd->isEnabled());
        EXPECT_EQ(QLocale().toDouble(lgd->text()), 12.0) << "the trial's own length is shown";
        EXPECT_EQ(QLocale().toDouble(brd->text()), 1.5);

        auto* edit = c.edit == std::string("ParcBrd") ? brd : lgd;
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 5000));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        QTest::keyClick(edit, Qt::Key_Tab);
        // Tab from the length goes on to the width, which is left again untouched.
        if (edit == lgd) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(m_tab->validateframe()); // leaving the page saves it

        EXPECT_EQ(server(QStringLiteral("select parclgd from kardex where id = :id"), {5}).toDouble(), c.length);
        EXPECT_EQ(server(QStringLiteral("select parcbrd from kardex where id = :id"), {5}).toDouble(), c.width);
        EXPECT_EQ(server(QStringLiteral("select parclgd from fsdesign where kardex_id = :id"), {5}).toDouble(),
                  c.designLength);
        EXPECT_EQ(server(QStringLiteral("select parcbrd from fsdesign where kardex_id = :id"), {5}).toDouble(),
                  c.designWidth);
        openTrial(5); // another page and back
        EXPECT_EQ(QLocale().toDouble(lgd->text()), c.length);
        EXPECT_EQ(QLocale().toDouble(brd->text()), c.width) << "the typed value is what the page shows";
        m_tab->hide();
    }
}

// A size typed on the page before "Godkend design" is the approved trial's size: by the button (the
// click leaves the edit) and by the command (the focus stays in the edit).
TEST_F(DesignTab, AnApprovalKeepsThePlotSizeTypedBeforeIt)
{
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "button" : "command");
        server(QStringLiteral("update kardex set DESIGNOP = 'Ja', DES_GODK = 'Nej', parclgd = 12, parcbrd = 1.5 "
                              "where id = :id"),
               {5});
        server(QStringLiteral("update fsdesign set parclgd = 11, parcbrd = 1 where kardex_id = :id"), {5});
        openTrial(5);
        m_tab->show();
        QApplication::setActiveWindow(m_tab.get());
        auto* lgd = m_tab->findChild<QLineEdit*>(QStringLiteral("ParcLgd"));
        ASSERT_TRUE(lgd && lgd->isEnabled());
        QTest::mouseClick(lgd, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lgd->hasFocus(); }, 5000));
        QTest::keyClick(lgd, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(lgd, QStringLiteral("14"));
        m_prompt.answers.enqueue(PromptButton::Yes);
        if (byButton) {
            ASSERT_TRUE(m_tab->btnGodkend->isEnabled());
            QTest::mouseClick(m_tab->btnGodkend, Qt::LeftButton);
        } else {
            m_tab->AcceptDesign();
        }
        ASSERT_EQ(server(QStringLiteral("select DES_GODK from kardex where id = :id"), {5}).toString(),
                  QStringLiteral("Ja"));
        EXPECT_EQ(server(QStringLiteral("select parclgd from kardex where id = :id"), {5}).toDouble(), 14.0)
            << "the typed length is the approved trial's";
        EXPECT_EQ(server(QStringLiteral("select parcbrd from kardex where id = :id"), {5}).toDouble(), 1.0)
            << "the untouched width is the design's, as the approval gives it";
        EXPECT_EQ(QLocale().toDouble(lgd->text()), 14.0);
        m_prompt.answers.enqueue(PromptButton::Yes);
        m_tab->UndoAcceptDesign();
        m_tab->hide();
    }
}
