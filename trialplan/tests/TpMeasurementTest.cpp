// The plan's measurement page and its dialogs against a real stand-in server:
// the tree follows the server's numbering of times through copy, cut, paste,
// drag and delete; refused drops change nothing; the exclusion and analysis
// dialogs store their ticks, list the treatments of factors 1 and 3 without a
// factor 2, and stay open with the ticks when the server refuses the save.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "Field.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "RemoteErrors.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpMeasurementPage.h"
#include "TpMeasurements.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

class NoMeasurementRestart final : public IRestarter {
public:
    void restart() override {}
};

// Treatment names of the design, in the dialog's order.
QStringList names(const QList<TpExcludeItem>& items)
{
    QStringList out;
    for (const TpExcludeItem& it : items)
        out.append(it.text);
    return out;
}

TEST(TpMeasurementRules, TreatmentsOfTheFactorsThatHaveLevels)
{
    const struct {
        int f1, f2, f3, f4;
        QStringList expected;
    } cases[] = {
        {4, 0, 0, 0, {"1", "2", "3", "4"}},
        {3, 2, 0, 0, {"A1", "A2", "A3", "B1", "B2", "B3"}},
        // A third factor without a second: its levels cross factor 1 (the lists were empty before).
        {3, 0, 2, 0, {"I1", "I2", "I3", "II1", "II2", "II3"}},
        {2, 0, 0, 2, {"a1", "a2", "b1", "b2"}},
        {1, 2, 2, 0, {"IA1", "IB1", "IIA1", "IIB1"}},
        {0, 2, 0, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(tpTreatments(c.f1, c.f2, c.f3, c.f4)), c.expected) << c.f1 << c.f2 << c.f3 << c.f4;
    EXPECT_EQ(names(tpReplicates(3)), (QStringList{"1", "2", "3"}));
}

TEST(TpMeasurementRules, NodeTextsAndCellRules)
{
    TpNodeTexts texts;
    texts.originText = [](const QString& l) { return l; };
    TpMaaltidText t{QStringLiteral("P03"), QStringLiteral("30"),       QStringLiteral("32"),
                    QDate(2026, 5, 10),    QStringLiteral("Ved høst"), QStringLiteral("Fri")};
    EXPECT_EQ(tpMaaltidNodeText(t, texts), QStringLiteral("P03 St. 30-32 Dato 2026-05-10 Ved høst Fri"));
    EXPECT_EQ(tpMaaltidNodeText({QStringLiteral("P01"), {}, {}, {}, {}, {}}, texts), QStringLiteral("P01"));
    EXPECT_TRUE(tpIsSample(QStringLiteral("079001")));
    EXPECT_FALSE(tpIsSample(QStringLiteral("075001")));
    EXPECT_FALSE(tpExcludable(QStringLiteral("Forsøg")));
    EXPECT_TRUE(tpExcludable(QStringLiteral("Parcel")));
}

class TpMeasurement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, nullptr, &m_clock, &m_sleeper);
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->setRestarter(&m_restarter);
        m_dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        m_tp = std::make_unique<TdtmTrialPlan>();
        m_tp->connectTrialPlan();
        m_tp->openNormTables();
    }
    void TearDown() override
    {
        tpMeasurementExec() = [](QDialog& d) { return d.exec(); };
        m_page.reset();
        m_tp.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }

    // The page on a plan of unit 11, 2026.
    TframeMaalparmP& page(int fagomr, int planid)
    {
        m_tp->ChangeTvknr(11);
        m_tp->ChangeHostaar(QStringLiteral("2026"));
        m_tp->ChangeFagomraade(fagomr);
        EXPECT_TRUE(m_tp->gotoPlan(planid));
        m_tp->openPlanRecord();
        m_page = std::make_unique<TframeMaalparmP>(*m_tp);
        m_page->initFrame(false);
        return *m_page;
    }

    // The root nodes' codes, and the server's codes of the plan's times in their order (with ids).
    QStringList rootCodes() const
    {
        QStringList out;
        for (int i = 0; i < m_page->tvMaalparm->topLevelItemCount(); ++i)
            out.append(m_page->tvMaalparm->topLevelItem(i)->text(0).left(3));
        return out;
    }
    QList<int> rootIds() const
    {
        QList<int> out;
        for (int i = 0; i < m_page->tvMaalparm->topLevelItemCount(); ++i)
            out.append(m_page->node(m_page->tvMaalparm->topLevelItem(i))->Maaltid_ID);
        return out;
    }
    std::pair<QStringList, QList<int>> serverTimes(int planid)
    {
        ClientDataSet d;
        d.setRemoteServer(m_tp->shConTrialPlan());
        d.setProviderName(QStringLiteral("prvMaaltidp"));
        d.params().createParam(QStringLiteral("pPlanidId"), remote::FieldType::Integer).setValue(planid);
        d.params().createParam(QStringLiteral("pLanguageId"), remote::FieldType::String).setValue(QStringLiteral("da"));
        d.open();
        QStringList codes;
        QList<int> ids;
        for (d.first(); !d.eof(); d.next()) {
            codes.append(d.fieldByName(QStringLiteral("MAALTID")).asString());
            ids.append(d.fieldByName(QStringLiteral("id")).asInteger());
        }
        return {codes, ids};
    }
    int serverRowCount(const QString& provider, int maalparmId)
    {
        ClientDataSet d;
        d.setRemoteServer(m_tp->shConTrialPlan());
        d.setProviderName(provider);
        d.params().createParam(QStringLiteral("pMaalparmp_id"), remote::FieldType::Integer).setValue(maalparmId);
        d.open();
        return d.recordCount();
    }
    void expectTreeIsServers(int planid)
    {
        const auto [codes, ids] = serverTimes(planid);
        EXPECT_EQ(rootCodes(), codes);
        EXPECT_EQ(rootIds(), ids);
    }
    // Selects the parameter node and the grid's record of it.
    void selectParm(int id)
    {
        QTreeWidgetItem* n = m_page->parmNodeOf(id);
        ASSERT_NE(n, nullptr) << id;
        m_page->selectNode(n);
        ASSERT_EQ(m_tp->cdMaalparmp()->fieldByName(QStringLiteral("id")).asInteger(), id);
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    FakeClock m_clock;
    RecordingSleeper m_sleeper;
    std::unique_ptr<ScopedServices> m_services;
    NoMeasurementRestart m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<TdtmTrialPlan> m_tp;
    std::unique_ptr<TframeMaalparmP> m_page;
};

TEST_F(TpMeasurement, TreeOperationsFollowTheServersNumbering)
{
    TframeMaalparmP& p = page(1, 1);
    ASSERT_EQ(rootCodes(), (QStringList{"P01", "P02"}));
    expectTreeIsServers(1);
    EXPECT_EQ(p.tvMaalparm->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(p.tvMaalparm->topLevelItem(1)->childCount(), 4);

    // Cut the last time and paste it before the first: it moves, keeps its id, all are renumbered.
    const int last = rootIds().last();
    p.selectNode(p.tvMaalparm->topLevelItem(1));
    ASSERT_TRUE(p.runCommand(QStringLiteral("acCutMaaltid")));
    p.selectNode(p.tvMaalparm->topLevelItem(0));
    ASSERT_TRUE(p.runCommand(QStringLiteral("acPasteMaaltid")));
    EXPECT_EQ(rootIds().first(), last);
    EXPECT_EQ(p.copyMaaltidp_id, 0);
    EXPECT_EQ(p.tvMaalparm->topLevelItem(0)->childCount(), 4); // its parameters came along
    expectTreeIsServers(1);

    // A copied time is pasted at the bottom twice: two copies with their parameters.
    p.selectNode(p.tvMaalparm->topLevelItem(1));
    p.copyMaaltid();
    p.pasteButtomMaaltid();
    p.pasteButtomMaaltid();
    ASSERT_EQ(rootCodes(), (QStringList{"P01", "P02", "P03", "P04"}));
    EXPECT_EQ(p.tvMaalparm->topLevelItem(3)->childCount(), p.tvMaalparm->topLevelItem(1)->childCount());
    expectTreeIsServers(1);

    // Drops: a time on empty space goes to the bottom; onto itself, or a parameter onto its own time, is refused.
    QTreeWidgetItem* first = p.tvMaalparm->topLevelItem(0);
    EXPECT_FALSE(p.canDrop(first, first));
    EXPECT_FALSE(p.canDrop(first->child(0), first));
    EXPECT_FALSE(p.canDrop(first->child(0), first->child(1)));
    EXPECT_FALSE(p.canDrop(first, first->child(0))); // a time goes before a time only
    const auto before = serverTimes(1);
    p.dropNode(first, first);
    EXPECT_EQ(serverTimes(1), before);
    const int moved = rootIds().first();
    p.dropNode(p.tvMaalparm->topLevelItem(0), nullptr);
    EXPECT_EQ(rootIds().last(), moved);
    expectTreeIsServers(1);
    // The server refuses a time moved before itself, whoever asks.
    QVariantList self{moved, moved, true};
    EXPECT_THROW(m_tp->shConTrialPlan()->invoke(QStringLiteral("pasteBeforeMaaltidp"), self),
                 remote::ServerMethodError);

    // A parameter dragged to another time moves there (a new node under it, gone from its old time).
    QTreeWidgetItem* from = p.tvMaalparm->topLevelItem(0);
    QTreeWidgetItem* to = p.tvMaalparm->topLevelItem(p.tvMaalparm->topLevelItemCount() - 1);
    const int fromCount = from->childCount(), toCount = to->childCount();
    QTreeWidgetItem* parm = nullptr;
    auto hasCode = [&](QTreeWidgetItem* time, const QString& code) {
        for (int j = 0; j < time->childCount(); ++j)
            if (p.node(time->child(j))->Lsnnr == code) return true;
        return false;
    };
    for (int j = 0; j < from->childCount(); ++j) {
        QTreeWidgetItem* c = from->child(j);
        EXPECT_TRUE(p.canDrop(c, to));
        if (hasCode(to, p.node(c)->Lsnnr)) {
            // One the target time has already: the drop tells so and changes nothing.
            const qsizetype asked = m_prompt.asked.size();
            p.dropNode(c, to);
            EXPECT_EQ(m_prompt.asked.size(), asked + 1);
            EXPECT_EQ(from->childCount(), fromCount);
        } else if (!parm) {
            parm = c;
        }
    }
    ASSERT_NE(parm, nullptr);
    p.dropNode(parm, to);
    EXPECT_EQ(p.tvMaalparm->topLevelItem(0)->childCount(), fromCount - 1);
    EXPECT_EQ(p.tvMaalparm->topLevelItem(p.tvMaalparm->topLevelItemCount() - 1)->childCount(), toCount + 1);

    // Deleting a time renumbers the rest.
    p.selectNode(p.tvMaalparm->topLevelItem(1));
    m_prompt.answers.enqueue(PromptButton::Yes);
    ASSERT_TRUE(p.runCommand(QStringLiteral("acDeleteMaaltid")));
    EXPECT_EQ(rootCodes(), (QStringList{"P01", "P02", "P03"}));
    expectTreeIsServers(1);

    // A new time comes last, with the dialog's choices; the others keep their codes.
    tpMeasurementExec() = [](QDialog& d) {
        auto* dlg = dynamic_cast<TfrmMaaltidEdit*>(&d);
        if (!dlg) return int(QDialog::Rejected);
        dlg->cbBehtid->setCurrentIndex(dlg->cbBehtid->findData(QStringLiteral("130005")));
        dlg->accept();
        return dlg->result();
    };
    ASSERT_TRUE(p.runCommand(QStringLiteral("acAddMaaltid")));
    ASSERT_TRUE(p.validateFrame());
    EXPECT_EQ(rootCodes(), (QStringList{"P01", "P02", "P03", "P04"}));
    expectTreeIsServers(1);
    EXPECT_EQ(m_tp->cdMaaltidp()->fieldByName(QStringLiteral("mtbetnr")).asString(), QStringLiteral("130005"));
    EXPECT_TRUE(p.tvMaalparm->topLevelItem(3)->text(0).endsWith(QStringLiteral("Ved skridning")));
    // Its free description can be written in every language.
    ClientDataSet* lang = m_tp->cdMaaltidp_language();
    lang->close();
    lang->open();
    EXPECT_EQ(lang->recordCount(), 4);
    lang->close();
}

TEST_F(TpMeasurement, ParametersAreAddedOncePerTime)
{
    TframeMaalparmP& p = page(1, 1);
    QTreeWidgetItem* time = p.tvMaalparm->topLevelItem(0);
    p.selectNode(time);
    const int n = time->childCount();
    ASSERT_TRUE(p.addMaalparmFromNorm07(QStringLiteral("078001"), QStringLiteral("Parcel")));
    EXPECT_EQ(time->childCount(), n + 1);
    EXPECT_EQ(p.node(p.selectedNode())->Lsnnr, QStringLiteral("078001"));
    // The same code again, by the picker or a paste, is refused before the server is asked.
    const qsizetype asked = m_prompt.asked.size();
    EXPECT_FALSE(p.addMaalparmFromNorm07(QStringLiteral("078001"), QStringLiteral("Led")));
    ASSERT_EQ(m_prompt.asked.size(), asked + 1);
    EXPECT_TRUE(m_prompt.asked.last().text.startsWith(QStringLiteral("Du kan ikke oprette samme")));
    p.copyMaalparm();
    p.pasteMaalparm();
    EXPECT_EQ(time->childCount(), n + 1);
    // The server keeps the rule too.
    QVariantList again{p.node(time)->Maaltid_ID, QStringLiteral("Parcel"), QStringLiteral("078001")};
    EXPECT_THROW(m_tp->shConTrialPlan()->invoke(QStringLiteral("addMaalparmP"), again), remote::ServerMethodError);
    // Pasted under another time it is a copy there.
    p.selectNode(p.tvMaalparm->topLevelItem(1));
    p.pasteMaalparm();
    EXPECT_EQ(p.node(p.selectedNode())->Lsnnr, QStringLiteral("078001"));
}

TEST_F(TpMeasurement, APickerLeftOpenOverAPlanChangeAddsNothingToThePlanLeft)
{
    TframeMaalparmP& p = page(1, 1);
    QTreeWidgetItem* time = p.tvMaalparm->topLevelItem(0);
    p.selectNode(time);
    const int parms = time->childCount();
    auto serverParms = [this](int planid) {
        ClientDataSet d;
        d.setRemoteServer(m_tp->shConTrialPlan());
        d.setProviderName(QStringLiteral("prvMaalparmp"));
        d.params().createParam(QStringLiteral("pPlanidId"), remote::FieldType::Integer).setValue(planid);
        d.params().createParam(QStringLiteral("pLanguageId"), remote::FieldType::String).setValue(QStringLiteral("da"));
        d.open();
        return d.recordCount();
    };
    const int before = serverParms(1);
    // Another plan becomes current before the page has shown it; the picker's confirm is refused.
    ASSERT_TRUE(m_tp->gotoPlan(2));
    const qsizetype asked = m_prompt.asked.size();
    EXPECT_FALSE(p.addMaalparmFromNorm07(QStringLiteral("078001"), QStringLiteral("Parcel")));
    ASSERT_EQ(m_prompt.asked.size(), asked + 1);
    EXPECT_EQ(serverParms(1), before);
    EXPECT_EQ(time->childCount(), parms);
    // Once the page shows the new plan, the confirm adds to the time chosen there.
    p.initFrame(false);
    QTreeWidgetItem* now = p.tvMaalparm->topLevelItem(0);
    ASSERT_NE(now, nullptr);
    p.selectNode(now);
    const int there = serverParms(2);
    EXPECT_TRUE(p.addMaalparmFromNorm07(QStringLiteral("078001"), QStringLiteral("Parcel")));
    EXPECT_EQ(serverParms(2), there + 1);
    EXPECT_EQ(serverParms(1), before);
}

TEST_F(TpMeasurement, ExcludedTreatmentsOfAThirdFactorWithoutASecondAreListedAndSaved)
{
    TframeMaalparmP& p = page(3, 60);
    selectParm(112);
    int shown = 0;
    QStringList listed, ticked;
    tpMeasurementExec() = [&](QDialog& d) {
        auto* dlg = dynamic_cast<TdlLedfrap*>(&d);
        if (!dlg) return int(QDialog::Rejected);
        ++shown;
        dlg->buildList();
        listed.clear();
        ticked.clear();
        for (int i = 0; i < dlg->clbListbox->count(); ++i) {
            listed.append(dlg->clbListbox->item(i)->text());
            if (dlg->clbListbox->item(i)->checkState() == Qt::Checked) ticked.append(listed.last());
        }
        dlg->clbListbox->item(1)->setCheckState(Qt::Checked); // "I2"
        dlg->accept();
        return dlg->result();
    };
    p.openLedfra(TdlLedfrap::led);
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(listed, (QStringList{"I1", "I2", "I3", "II1", "II2", "II3"}));
    EXPECT_EQ(ticked, QStringList{"II1"});
    EXPECT_EQ(serverRowCount(QStringLiteral("prvLedfrap"), 112), 2);
    // The grid's mark follows.
    EXPECT_EQ(m_tp->cdMaalparmp()->fieldByName(QStringLiteral("ledfraCount")).asInteger(), 2);
}

TEST_F(TpMeasurement, ReplicatesAndAnalysesAreSavedAndCancelStoresNothing)
{
    TframeMaalparmP& p = page(1, 1);
    selectParm(102); // replicate 4 left out
    tpMeasurementExec() = [](QDialog& d) {
        auto* dlg = dynamic_cast<TdlLedfrap*>(&d);
        dlg->buildList();
        EXPECT_EQ(dlg->clbListbox->count(), 4);
        EXPECT_EQ(dlg->clbListbox->item(3)->checkState(), Qt::Checked);
        dlg->selectAll();
        dlg->reject(); // "Vælg alle" and Cancel store nothing
        return dlg->result();
    };
    p.openLedfra(TdlLedfrap::gent);
    EXPECT_EQ(serverRowCount(QStringLiteral("prvGentagelsefrap"), 102), 1);
    tpMeasurementExec() = [](QDialog& d) {
        auto* dlg = dynamic_cast<TdlLedfrap*>(&d);
        dlg->buildList();
        dlg->clbListbox->item(3)->setCheckState(Qt::Unchecked);
        dlg->clbListbox->item(1)->setCheckState(Qt::Checked);
        dlg->accept();
        return dlg->result();
    };
    p.openLedfra(TdlLedfrap::gent);
    ClientDataSet* g = m_tp->cdGentagelsefrap();
    g->open();
    ASSERT_EQ(g->recordCount(), 1);
    EXPECT_EQ(g->fieldByName(QStringLiteral("GENT")).asInteger(), 2);
    g->close();

    // The kernel sample offers the kernel analyses and those already chosen, never samples.
    selectParm(101);
    QStringList offered;
    tpMeasurementExec() = [&](QDialog& d) {
        auto* dlg = dynamic_cast<TdlAnalyserp*>(&d);
        dlg->buildList();
        for (const TpAnalyseItem& it : dlg->items())
            offered.append(it.lsnnr);
        dlg->edtSoeg->setText(QStringLiteral("stiv"));
        const int row = dlg->clbAnalyserP->currentRow();
        EXPECT_TRUE(row >= 0 && dlg->items().at(row).lsnnr == QStringLiteral("076003")) << row;
        if (row < 0) return int(QDialog::Rejected);
        dlg->setTicked(dlg->clbAnalyserP->currentRow(), true);
        dlg->toggleAllFractions(true); // saves the ticks, then offers every fraction
        EXPECT_GT(dlg->items().size(), offered.size());
        dlg->reject();
        return dlg->result();
    };
    p.openAnalyser();
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"076001", "076002", "076003", "076004"}));
    EXPECT_EQ(serverRowCount(QStringLiteral("prvAnalyserP"), 101), 3);
}

TEST_F(TpMeasurement, DialogsStayOpenWithTheTicksWhenTheServerRefusesTheSave)
{
    TframeMaalparmP& p = page(1, 1);
    // Another session of the unit deletes the parameter while its dialog is open.
    auto deleteParm = [&](int id) {
        TdtmCommon* mine = dtmCommon;
        {
            TdtmCommon other({});
            other.testLogin(QStringLiteral("eva"), QStringLiteral("demo"));
            auto con = other.makeSharedConnection(QStringLiteral("rdmMidasTrialPlan"));
            con->open();
            QVariantList a{id};
            con->invoke(QStringLiteral("deleteMaalparmP"), a);
        }
        dtmCommon = mine;
    };
    const struct {
        int parm;
        bool analyses;
        int stored; // the row of a stored tick
        const char* message;
    } cases[] = {{104, false, 7, "kunne ikke gemmes"}, {101, true, -1, "kunne ikke gemmes"}};
    for (const auto& c : cases) {
        selectParm(c.parm);
        bool stayed = false;
        QList<bool> ticks;
        tpMeasurementExec() = [&](QDialog& d) {
            QListWidget* list = nullptr;
            if (auto* l = dynamic_cast<TdlLedfrap*>(&d)) {
                l->buildList();
                list = l->clbListbox;
            } else if (auto* a = dynamic_cast<TdlAnalyserp*>(&d)) {
                a->buildList();
                list = a->clbAnalyserP;
            }
            if (!list) return int(QDialog::Rejected);
            d.show();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->checkState() != Qt::Checked) {
                    list->item(i)->setCheckState(Qt::Checked);
                    break;
                }
            deleteParm(c.parm);
            m_prompt.asked.clear();
            d.accept();
            stayed = d.isVisible() && d.result() != QDialog::Accepted;
            for (int i = 0; i < list->count(); ++i)
                ticks.append(list->item(i)->checkState() == Qt::Checked);
            d.reject();
            return d.result();
        };
        if (c.analyses)
            p.openAnalyser();
        else
            p.openLedfra(TdlLedfrap::led);
        EXPECT_TRUE(stayed) << c.parm;
        ASSERT_FALSE(ticks.isEmpty()) << c.parm;
        EXPECT_GE(ticks.count(true), 2) << c.parm; // the user's new tick and the stored ones
        if (c.stored >= 0) {
            EXPECT_TRUE(ticks.at(c.stored));
        }
        ASSERT_FALSE(m_prompt.asked.isEmpty());
        EXPECT_TRUE(m_prompt.asked.last().text.contains(QString::fromUtf8(c.message)))
            << c.parm << m_prompt.asked.last().text.toStdString();
        EXPECT_FALSE(m_tp->cdLedfrap()->active());
        EXPECT_FALSE(m_tp->cdAnalyserP()->active());
    }
}

} // namespace
