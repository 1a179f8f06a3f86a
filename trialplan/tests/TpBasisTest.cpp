// The basis page's calculation model, trial type and plan-responsible lists on
// real widgets against a real stand-in server: which models a design type
// allows, the list rebuilt when the design page changes the type, the
// consultants offered, blanking the responsible, and what the server refuses.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DataGrid.h"
#include "DlgEditLanguage.h"
#include "LookupCombo.h"
#include "LookupHandler.h"
#include "Paths.h"
#include "Patience.h"
#include "PersonTyping.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpBasisPages.h"
#include "TpMain.h"
#include "TpPlanOps.h"
#include "TpPlanret.h"
#include "Translation.h"
#include "TranslationServer.h"
#include "TypedDate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

class NoRestart final : public IRestarter {
public:
    void restart() override {}
};

QList<int> keys(ClientDataSet* ds, const QString& key)
{
    QList<int> out;
    for (ds->first(); !ds->eof(); ds->next())
        out << ds->fieldByName(key).asInteger();
    return out;
}

QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemData(i).toString();
    return out;
}

class TpBasis : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        TConfig::FreeInstance();
        m_services = std::make_unique<ScopedServices>(&m_prompt, nullptr, &m_clock, &m_sleeper);
    }
    void TearDown() override
    {
        m_tp.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        TConfig::FreeInstance();
        fennaro::testing::releaseClientFolders();
    }

    void login(const QString& user, int tvk, const QString& year, int fagomr, int planid)
    {
        m_tp.reset();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->setRestarter(&m_restarter);
        m_dm->testLogin(user, QStringLiteral("demo"));
        m_tp = std::make_unique<TdtmTrialPlan>();
        m_tp->connectTrialPlan();
        m_tp->ChangeTvknr(tvk);
        m_tp->ChangeHostaar(year);
        m_tp->ChangeFagomraade(fagomr);
        ASSERT_TRUE(m_tp->gotoPlan(planid));
        m_tp->openPlanRecord();
    }

    // The plan record as the server holds it now.
    std::unique_ptr<ClientDataSet> serverPlan(int planid)
    {
        auto d = std::make_unique<ClientDataSet>();
        d->setRemoteServer(m_tp->shConTrialPlan());
        d->setProviderName(QStringLiteral("prvPlanId"));
        d->params().createParam(QStringLiteral("pPlanid"), remote::FieldType::Integer).setValue(planid);
        d->open();
        return d;
    }

    // Writes one field of a plan past the client's checks; the number of refused rows (-1: an error).
    int saveRaw(int planid, const QString& field, const QVariant& value)
    {
        auto d = serverPlan(planid);
        d->edit();
        d->fieldByName(field).setValue(value);
        d->post();
        try {
            return d->applyUpdates(0);
        } catch (...) {
            return -1;
        }
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    FakeClock m_clock;
    RecordingSleeper m_sleeper;
    std::unique_ptr<ScopedServices> m_services;
    NoRestart m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
    std::unique_ptr<TdtmTrialPlan> m_tp;
};

TEST_F(TpBasis, CalculationModelsFollowTheDesignType)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 1);
    const struct {
        const char* forsnr;
        QList<int> models;
    } cases[] = {{"BLOK", {1, 2}}, {"SPLIT", {1, 3}}, {"ALPHA", {1, 4, 5}}, {"KVAD", {1, 6}}, {"NOSUCH", {}}};
    for (const auto& c : cases) {
        const QVariant type = m_dm->LSNNrToDesignTypeId(QLatin1String(c.forsnr));
        QString key, shown, search;
        ClientDataSet* models = TLookupHandler::Instance().GetBeregningsModelLookupDataSet(key, shown, search, type);
        EXPECT_EQ(keys(models, key), c.models) << c.forsnr;
        for (int m = 1; m <= 6; ++m)
            EXPECT_EQ(m_dm->IsAllowedBeregningsModel(type, m), c.models.contains(m)) << c.forsnr << " model " << m;
    }
    // A plan without a model has none its type allows.
    EXPECT_FALSE(m_dm->IsAllowedBeregningsModel(m_dm->LSNNrToDesignTypeId(QStringLiteral("BLOK")), QVariant()));
}

TEST_F(TpBasis, PlanResponsibleListIsTheConsultantsOfTheUsersUnit)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 1);
    QString key, shown;
    ClientDataSet* kons = TLookupHandler::Instance().GetPlanAnsvarligKonsNrLookupDataSet(m_dm->konsNr(), key, shown);
    EXPECT_EQ(m_dm->konsNr(), QStringLiteral("0102"));
    QStringList nrs, names;
    for (kons->first(); !kons->eof(); kons->next()) {
        nrs << kons->fieldByName(key).asString();
        names << kons->fieldByName(shown).asString();
    }
    EXPECT_EQ(nrs, (QStringList{QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("0103"),
                                QStringLiteral("0104")}));
    EXPECT_EQ(names.first(), QStringLiteral("Anna Lind (0101)"));
    // Another unit's consultant sees his own colleagues, not these.
    ClientDataSet* other =
        TLookupHandler::Instance().GetPlanAnsvarligKonsNrLookupDataSet(QStringLiteral("0201"), key, shown);
    QStringList otherNrs;
    for (other->first(); !other->eof(); other->next())
        otherNrs << other->fieldByName(key).asString();
    EXPECT_EQ(otherNrs, (QStringList{QStringLiteral("0201"), QStringLiteral("0202"), QStringLiteral("0203")}));
}

TEST_F(TpBasis, PageShowsAndSavesTheThreeLists)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 1);
    TpPlanOps ops(*m_tp);
    TframeBasis page(ops);
    page.resize(1200, 700);
    page.show();
    page.initFrame(false);
    EXPECT_TRUE(page.cbBeregningsModel->isVisibleTo(&page));
    EXPECT_EQ(items(page.cbBeregningsModel), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(page.cbBeregningsModel->currentText(), QStringLiteral("Blokforsøg, med kovariat"));
    EXPECT_EQ(page.cbForsoegsType->count(), 4);
    EXPECT_EQ(page.cbForsoegsType->currentText(), QStringLiteral("Sortsforsøg"));
    EXPECT_EQ(page.luPlanAnsvarligKonsNr->count(), 4);
    EXPECT_EQ(page.luPlanAnsvarligKonsNr->currentText(), QStringLiteral("Eva Kjær (0103)"));
    EXPECT_TRUE(page.luPlanAnsvarligKonsNr->isEnabled());

    // A person's choices go into the plan and are saved with the page.
    auto choose = [](TwwDBLookupCombo* c, const QString& key) {
        const int i = items(c).indexOf(key);
        ASSERT_GE(i, 0) << key.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    };
    choose(page.cbBeregningsModel, QStringLiteral("1"));
    choose(page.cbForsoegsType, QStringLiteral("2"));
    choose(page.luPlanAnsvarligKonsNr, QStringLiteral("0101"));
    ASSERT_TRUE(page.validateFrame());
    auto saved = serverPlan(1);
    EXPECT_EQ(saved->fieldByName(QStringLiteral("BeregningsModelId")).asInteger(), 1);
    EXPECT_EQ(saved->fieldByName(QStringLiteral("ForsoegsTypeId")).asInteger(), 2);
    EXPECT_EQ(saved->fieldByName(QStringLiteral("PlanAnsvarligKonsNr")).asString(), QStringLiteral("0101"));

    // Del blanks the responsible: the trial leader is responsible then.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(page.luPlanAnsvarligKonsNr, &del);
    EXPECT_EQ(page.luPlanAnsvarligKonsNr->currentIndex(), -1);
    ASSERT_TRUE(page.validateFrame());
    EXPECT_TRUE(serverPlan(1)->fieldByName(QStringLiteral("PlanAnsvarligKonsNr")).isNull());
}

TEST_F(TpBasis, DesignTypeChangeTestsTheModelAndRebuildsTheList)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 1);
    TpPlanOps ops(*m_tp);
    TframeBasis basis(ops);
    TframeTpDesign design(ops);
    int rebuilt = 0;
    design.reInitBeregningsModel = [&] {
        ++rebuilt;
        basis.ReInitBeregningsModelComboBox();
    };
    basis.initFrame(false);
    design.initFrame(false);
    ClientDataSet* p = m_tp->cdPlanId();
    auto field = [&](const char* f) { return p->fieldByName(QLatin1String(f)).asString(); };

    // Plan 1 has model 2, which only a block design allows: Cancel keeps the type and the model.
    m_prompt.answers.enqueue(PromptButton::Cancel);
    EXPECT_FALSE(design.changeDesignType(QStringLiteral("ALPHA")));
    ASSERT_EQ(m_prompt.asked.size(), 1);
    EXPECT_EQ(m_prompt.asked.last().text,
              m_dm->getTranslation(QStringLiteral("frmTpMain"),
                                   QStringLiteral("string.messageDesignUnderstoetterIkkeBeregningsModel"),
                                   QStringLiteral("_")));
    EXPECT_EQ(field("FORSNR"), QStringLiteral("BLOK"));
    EXPECT_EQ(field("BeregningsModelId"), QStringLiteral("2"));
    EXPECT_EQ(design.cbParcelFordeling->currentData().toString(), QStringLiteral("BLOK"));
    EXPECT_EQ(rebuilt, 0);

    // OK takes the standard model, and the basis page lists the alpha design's models.
    m_prompt.answers.enqueue(PromptButton::Ok);
    EXPECT_TRUE(design.changeDesignType(QStringLiteral("ALPHA")));
    EXPECT_EQ(field("FORSNR"), QStringLiteral("ALPHA"));
    EXPECT_EQ(field("BeregningsModelId"), QStringLiteral("1"));
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(items(basis.cbBeregningsModel),
              (QStringList{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("5")}));
    EXPECT_EQ(basis.cbBeregningsModel->currentData().toString(), QStringLiteral("1"));

    // The standard model suits every type: no question on the next change.
    const int asked = m_prompt.asked.size();
    EXPECT_TRUE(design.changeDesignType(QStringLiteral("KVAD")));
    EXPECT_EQ(m_prompt.asked.size(), asked);
    EXPECT_EQ(items(basis.cbBeregningsModel), (QStringList{QStringLiteral("1"), QStringLiteral("6")}));
    ASSERT_TRUE(design.validateFrame());
    auto saved = serverPlan(1);
    EXPECT_EQ(saved->fieldByName(QStringLiteral("FORSNR")).asString(), QStringLiteral("KVAD"));
    EXPECT_EQ(saved->fieldByName(QStringLiteral("BeregningsModelId")).asInteger(), 1);
}

// A plan without a calculation model is not asked about one when it gets a design type; its
// list of models follows the type.
TEST_F(TpBasis, ANewPlanWithoutAModelIsNotAskedAboutOne)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 1);
    TpPlanOps ops(*m_tp);
    const int fresh = ops.addPlanId(QStringLiteral("010112697"), QStringLiteral("2026"), 1);
    m_tp->cdTplist()->refresh();
    ASSERT_TRUE(m_tp->gotoPlan(fresh));
    m_tp->openPlanRecord();
    TframeBasis basis(ops);
    TframeTpDesign design(ops);
    design.reInitBeregningsModel = [&] { basis.ReInitBeregningsModelComboBox(); };
    basis.initFrame(false);
    design.initFrame(false);
    const qsizetype asked = m_prompt.asked.size();
    EXPECT_TRUE(design.changeDesignType(QStringLiteral("ALPHA")));
    EXPECT_EQ(m_prompt.asked.size(), asked);
    EXPECT_TRUE(m_tp->cdPlanId()->fieldByName(QStringLiteral("BeregningsModelId")).isNull());
    EXPECT_EQ(items(basis.cbBeregningsModel),
              (QStringList{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("5")}));
}

TEST_F(TpBasis, ServerRefusesValuesTheListsDoNotOffer)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 2);
    const struct {
        const char* field;
        QVariant value;
        bool refused;
    } cases[] = {{"BeregningsModelId", 3, true}, // split-plot model on a block plan
                 {"BeregningsModelId", 2, false},
                 {"BeregningsModelId", QVariant(), false},
                 {"ForsoegsTypeId", 99, true},
                 {"ForsoegsTypeId", 3, false},
                 {"PlanAnsvarligKonsNr", QStringLiteral("999"), true},
                 {"PlanAnsvarligKonsNr", QStringLiteral("0104"), false},
                 {"PlanAnsvarligKonsNr", QVariant(), false},
                 {"FORSNR", QStringLiteral("SPLIT"), false}, // model null: any type
                 {"BeregningsModelId", 4, true}};            // alpha model on the split plan now
    for (const auto& c : cases) {
        const QString f = QLatin1String(c.field);
        const QVariant before = serverPlan(2)->fieldByName(f).value();
        const int errors = saveRaw(2, f, c.value);
        const auto now = serverPlan(2);
        const dataset::Field& after = now->fieldByName(f);
        if (c.refused) {
            EXPECT_NE(errors, 0) << c.field << " " << c.value.toString().toStdString();
            EXPECT_EQ(after.value(), before) << c.field;
        } else {
            EXPECT_EQ(errors, 0) << c.field << " " << c.value.toString().toStdString();
            EXPECT_EQ(after.isNull() ? QVariant() : after.value().toString(),
                      c.value.isNull() ? QVariant() : c.value.toString())
                << c.field;
        }
    }
    // A reader changes nothing of a plan.
    login(QStringLiteral("anna"), 11, QStringLiteral("2026"), 1, 2);
    EXPECT_NE(saveRaw(2, QStringLiteral("ForsoegsTypeId"), 1), 0);
}

TEST_F(TpBasis, ReadOnlyAndSwitchedOffLists)
{
    login(QStringLiteral("anna"), 11, QStringLiteral("2026"), 1, 1);
    ASSERT_TRUE(m_tp->readOnlyState());
    TpPlanOps ops(*m_tp);
    {
        TframeBasis page(ops);
        page.show();
        page.initFrame(false);
        EXPECT_FALSE(page.cbBeregningsModel->isEnabled());
        EXPECT_FALSE(page.cbForsoegsType->isEnabled());
        EXPECT_FALSE(page.luPlanAnsvarligKonsNr->isEnabled());
        EXPECT_EQ(page.luPlanAnsvarligKonsNr->currentText(), QStringLiteral("Eva Kjær (0103)"));
    }
    // The settings switch off the calculation model and trial type; the responsible stays.
    QFile ini(TConfig::iniFilePath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Debug]\nStatistiskBeregningerExtOn=0\n");
    ini.close();
    TConfig::FreeInstance();
    TframeBasis page(ops);
    page.show();
    page.initFrame(false);
    for (const char* name : {"cbBeregningsModel", "lblBeregningsModel", "cbForsoegsType", "lblForsoegsType"})
        EXPECT_FALSE(page.findChild<QWidget*>(QLatin1String(name))->isVisibleTo(&page)) << name;
    EXPECT_EQ(page.cbBeregningsModel->count(), 0);
    EXPECT_TRUE(page.luPlanAnsvarligKonsNr->isVisibleTo(&page));
    EXPECT_EQ(page.luPlanAnsvarligKonsNr->count(), 4);
}

TEST_F(TpBasis, AChangedApprovedPlanGetsItsNoteBeforeTheUnitChanges)
{
    login(QStringLiteral("eva"), 11, QStringLiteral("2026"), 1, 2);
    m_tp.reset();
    QStringList notes;
    const auto dialogs = TfrmTpMain::execDialog();
    const auto noteDialogs = TframePlanret::execDialog();
    const auto restore = qScopeGuard([&] {
        TfrmTpMain::execDialog() = dialogs;
        TframePlanret::execDialog() = noteDialogs;
    });
    TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); }; // the lock warning
    TframePlanret::execDialog() = [&](TdlgPlanret& d) {
        notes << d.lblNote->text();
        return int(QDialog::Accepted);
    };
    auto* w = new TfrmTpMain();
    QPointer<TfrmTpMain> guard(w);
    const auto closer = qScopeGuard([&] {
        if (guard) {
            w->close();
            fennaro::testing::patientWait([&] { return guard.isNull(); });
        }
    });
    w->show();
    TdtmTrialPlan* tp = w->dtm();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return tp->cdTplist()->active(); }));
    ASSERT_TRUE(tp->gotoPlan(2)); // approved
    ASSERT_TRUE(
        fennaro::testing::patientWait([&] { return w->pnTpName->text().startsWith(QStringLiteral("010112602")); }));
    auto noteCount = [&] {
        auto d = std::make_unique<ClientDataSet>();
        d->setRemoteServer(tp->shConTrialPlan());
        d->setProviderName(QStringLiteral("prvPlanret"));
        d->params().createParam(QStringLiteral("pPlanidId"), remote::FieldType::Integer).setValue(2);
        d->params()
            .createParam(QStringLiteral("pLanguageId"), remote::FieldType::String)
            .setValue(QStringLiteral("da"));
        d->open();
        return d->recordCount();
    };
    const int before = noteCount();

    // A change on the basis page, saved when the user goes back to the list.
    w->pgcMain->setCurrentIndex(1);
    auto* basis = w->findChild<TframeBasis*>();
    ASSERT_NE(basis, nullptr);
    const int i = items(basis->cbForsoegsType).indexOf(QStringLiteral("1"));
    ASSERT_GE(i, 0);
    basis->cbForsoegsType->setCurrentIndex(i);
    emit basis->cbForsoegsType->activated(i);
    w->pgcMain->setCurrentIndex(0);
    ASSERT_EQ(w->pgcMain->currentIndex(), 0);

    // Before another unit is shown the changed approved plan has its note, once, in the approved wording.
    const int unit12 = w->cbTvkNr->findData(12);
    ASSERT_GE(unit12, 0);
    w->cbTvkNr->setCurrentIndex(unit12);
    emit w->cbTvkNr->activated(unit12);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.first().startsWith(QStringLiteral("Du skal angive en ændringsnotat")))
        << notes.first().toStdString();
    EXPECT_EQ(noteCount(), before + 1);
    EXPECT_EQ(tp->tvknr(), 12);
}

TEST_F(TpBasis, TheChangeNotesListShowsItsOwnColumnsUnderTheirTitles)
{
    login(QStringLiteral("eva"), 11, QStringLiteral("2026"), 2, 4);
    m_tp.reset();
    TTranslator& t = TTranslator::instance();
    const auto closeStrings = qScopeGuard([&] { t.closeLanguageStrings(); });
    m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    LoadLanguageStringsFromDatabase(*m_dm, t);
    const auto dialogs = TfrmTpMain::execDialog();
    const auto restore = qScopeGuard([&] { TfrmTpMain::execDialog() = dialogs; });
    TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); }; // the lock warning
    // The window opens on the remembered unit, year, subject area and plan.
    SettingsStore& setup = SettingsStore::user();
    for (const auto& [k, v] : {std::pair{"tvknr", "11"}, {"hostaar", "2026"}, {"fagomr", "2"}, {"planid", "4"}})
        setup.writeString(QStringLiteral("TpSetup"), QLatin1String(k), QLatin1String(v));
    auto* w = new TfrmTpMain();
    QPointer<TfrmTpMain> guard(w);
    const auto closer = qScopeGuard([&] {
        if (guard) {
            w->close();
            fennaro::testing::patientWait([&] { return guard.isNull(); });
        }
    });
    w->show();
    TdtmTrialPlan* tp = w->dtm();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return tp->cdTplist()->active(); }));
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return tp->planid_id() == 4; }));
    w->pgcMain->setCurrentIndex(8);
    ASSERT_NE(w->frPlanret, nullptr);
    ASSERT_TRUE(fennaro::testing::patientWait(
        [&] { return tp->cdPlanret()->active() && tp->cdPlanret()->recordCount() == 1; }));
    // The four columns of the note, in the order of their titles; the keys stay hidden.
    QAbstractItemModel* m = w->frPlanret->grPlanret->model();
    ASSERT_EQ(m->columnCount(), 4);
    // The change's moment as every date of the program shows: the date fields' format and the time.
    const QStringList expected{dataset::typedDateText(QDate(2026, 1, 10)) + QStringLiteral(" 10:00"),
                               QStringLiteral("Kvælstofmængden i led 3 rettet"), QStringLiteral("Ja"),
                               QStringLiteral("Nej")};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(m->index(0, c).data().toString(), expected.at(c)) << c;
    // The flag's title is the system's own Danish word, as it stands.
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Publiseret"));
    // The flags are check boxes; the note takes the room the others leave.
    TDBGrid* grid = w->frPlanret->grPlanret;
    EXPECT_NE(grid->itemDelegateForColumn(2), nullptr);
    EXPECT_NE(grid->itemDelegateForColumn(3), nullptr);
    EXPECT_EQ(grid->itemDelegateForColumn(1), nullptr);
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    EXPECT_GT(grid->columnWidth(1), 2 * grid->columnWidth(0));
    // The moment reads on one line.
    EXPECT_FALSE(grid->wordWrap());
    EXPECT_GE(grid->columnWidth(0), grid->fontMetrics().horizontalAdvance(expected.at(0)) + 4);
}

// The window on unit 11, 2026, subject area 1 and the plan, for the person logged in; closed by the guard.
TfrmTpMain* openBasisWindow(int planid)
{
    SettingsStore& setup = SettingsStore::user();
    for (const auto& [k, v] : {std::pair{"tvknr", "11"}, {"hostaar", "2026"}, {"fagomr", "1"}})
        setup.writeString(QStringLiteral("TpSetup"), QLatin1String(k), QLatin1String(v));
    setup.writeInteger(QStringLiteral("TpSetup"), QStringLiteral("planid"), planid);
    auto* w = new TfrmTpMain();
    w->show();
    fennaro::testing::patientWait([&] { return w->dtm()->cdTplist()->active() && w->dtm()->planid_id() == planid; });
    return w;
}

void pressKey(QWidget* to, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
}

// A key in the title or the subsidy text opens its language dialog as the button does. Every key typed
// reaches the dialog in order, those typed while the page is saved before it opens too; Backspace,
// Delete and Enter open it as well.
TEST_F(TpBasis, EveryKeyTypedInTheTitleOrSubsidyTextReachesItsLanguageDialogInOrder)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 1);
    m_tp.reset();
    const auto dialogs = TfrmTpMain::execDialog();
    const auto languageDialogs = TframeBasis::execDialog();
    const auto restore = qScopeGuard([&] {
        TfrmTpMain::execDialog() = dialogs;
        TframeBasis::execDialog() = languageDialogs;
    });
    TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); }; // the lock warning
    QPointer<TfrmTpMain> w = openBasisWindow(1);
    const auto closer = qScopeGuard([&] { delete w.data(); });
    ASSERT_EQ(w->dtm()->planid_id(), 1);
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    auto* basis = w->findChild<TframeBasis*>();
    ASSERT_NE(basis, nullptr);
    const auto save = basis->validatePageData;
    const struct {
        const char* field;
        int key;
        const char* text;        // the key that opens the dialog
        const char* whileSaving; // typed while the page is saved
        const char* inDialog;    // typed once the dialog shows
        const char* added;       // what the dialog's text has gained
    } cases[] = {{"edTitel", Qt::Key_A, "A", "BC", "D", "ABCD"}, {"edTilskudstekst", Qt::Key_A, "A", "BC", "D", "ABCD"},
                 {"edTitel", Qt::Key_Backspace, "", "", "", ""}, {"edTitel", Qt::Key_Delete, "", "", "", ""},
                 {"edTitel", Qt::Key_Return, "", "x", "", "x"},  {"edTilskudstekst", Qt::Key_Enter, "", "", "", ""}};
    auto typeInto = [](QWidget* to, const char* text) {
        for (const QChar ch : QString::fromUtf8(text))
            pressKey(to, Qt::Key_A + (ch.toUpper().unicode() - u'A'), QString(ch));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.key));
        auto* field = basis->findChild<QLineEdit*>(QLatin1String(c.field));
        ASSERT_NE(field, nullptr);
        basis->validatePageData = [&] {
            typeInto(field, c.whileSaving);
            return save();
        };
        int shown = 0;
        QString after;
        TframeBasis::execDialog() = [&](QDialog& d) {
            ++shown;
            auto& dlg = dynamic_cast<TdlgEditLanguage&>(d);
            d.show();
            typeInto(dlg.EdtComment(), c.inDialog); // the dialog's text has the focus
            after = dlg.EdtComment()->toPlainText();
            dlg.btnCancel()->click();
            return d.result();
        };
        const QString was = field->text();
        field->setFocus();
        pressKey(field, c.key, QString::fromUtf8(c.text));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(after, was + QString::fromUtf8(c.added));
        EXPECT_EQ(field->text(), was); // cancelled: nothing changed
        for (const auto& a : m_prompt.asked)
            ADD_FAILURE() << "asked: " << a.text.toStdString();
    }
    basis->validatePageData = save;
}

// Typed at a fast person's speed (10 to 20 ms between keys) into the title and the subsidy text: the
// first key opens the language dialog, and every key that still reaches the page while it opens goes
// on in the dialog's text, in order.
TEST_F(TpBasis, KeysTypedFastWhileTheLanguageDialogOpensAllReachItsText)
{
    using namespace fennaro::testing;
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 1);
    m_tp.reset();
    const auto dialogs = TfrmTpMain::execDialog();
    const auto languageDialogs = TframeBasis::execDialog();
    const auto restore = qScopeGuard([&] {
        TfrmTpMain::execDialog() = dialogs;
        TframeBasis::execDialog() = languageDialogs;
    });
    TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); }; // the lock warning
    QPointer<TfrmTpMain> w = openBasisWindow(1);
    const auto closer = qScopeGuard([&] { delete w.data(); });
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    QApplication::setActiveWindow(w);
    auto* basis = w->findChild<TframeBasis*>();
    ASSERT_NE(basis, nullptr);
    const struct {
        const char* field;
        const char* typed;
        int gapMs;
    } cases[] = {{"edTitel", "ABCDEFGH", 10}, {"edTilskudstekst", "Tilskud", 20}, {"edTitel", "ACD efgh", 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        auto* field = basis->findChild<QLineEdit*>(QLatin1String(c.field));
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), field);
        const QString was = field->text();
        bool typedAll = false;
        QString text;
        int shown = 0;
        // The dialog shows, and the person goes on typing where the keys land meanwhile.
        TframeBasis::execDialog() = [&](QDialog& d) {
            ++shown;
            auto& dlg = dynamic_cast<TdlgEditLanguage&>(d);
            d.setAttribute(Qt::WA_ShowWithoutActivating); // the window system has not given it the keys yet
            d.show();
            EXPECT_TRUE(QTest::qWaitFor([&] { return typedAll; }, 20000));
            text = dlg.EdtComment()->toPlainText();
            dlg.btnCancel()->click();
            return d.result();
        };
        ASSERT_TRUE(typeAsPerson({typed(QString::fromUtf8(c.typed))}, c.gapMs, [&] { typedAll = true; }));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(text, was + QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), was); // cancelled
        QApplication::setActiveWindow(w);
        for (const auto& a : m_prompt.asked)
            ADD_FAILURE() << "asked: " << a.text.toStdString();
    }
}

// "abc" typed in "Sponsor", F5, then "d": the field and the plan hold "abcd", the caret stood where the
// person left it.
TEST_F(TpBasis, AfterF5TheCaretStandsWhereThePersonLeftIt)
{
    using namespace fennaro::testing;
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 1);
    m_tp.reset();
    const auto dialogs = TfrmTpMain::execDialog();
    const auto restore = qScopeGuard([&] { TfrmTpMain::execDialog() = dialogs; });
    TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); }; // the lock warning
    QPointer<TfrmTpMain> w = openBasisWindow(1);
    const auto closer = qScopeGuard([&] { delete w.data(); });
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    QApplication::setActiveWindow(w);
    auto* sponsor = w->findChild<QLineEdit*>(QStringLiteral("edSponsor"));
    ASSERT_NE(sponsor, nullptr);
    QTest::mouseClick(sponsor, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), sponsor);
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_A, Qt::ControlModifier)}));
    ASSERT_TRUE(typeAsPerson({typed(QStringLiteral("abc"))}));
    ASSERT_EQ(sponsor->text(), QStringLiteral("abc"));
    ASSERT_TRUE(typeAsPerson({press(Qt::Key_F5), typed(QStringLiteral("d"))}));
    EXPECT_EQ(sponsor->text(), QStringLiteral("abcd"));
    QTabBar* pages = w->pgcMain->tabBar();
    QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, pages->tabRect(int(TpPage::List)).center()); // saves
    EXPECT_EQ(m_server.storedValue(QStringLiteral("select sponsor from planid where id = 1"), {}).toString(),
              QStringLiteral("abcd"));
    for (const auto& a : m_prompt.asked)
        ADD_FAILURE() << "asked: " << a.text.toStdString();
}

// Another plan chosen in the list, then the Basis or design page and a field at once: what the person types there
// before the window has finished taking up the plan stays in the field and is stored in that plan. A date field
// on the page's inner tab, its text taken with Ctrl+A, keeps its first keys as well.
TEST_F(TpBasis, KeysTypedWhileTheChosenPlanIsTakenUpStayInTheField)
{
    using namespace fennaro::testing;
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 1);
    m_tp.reset();
    const auto dialogs = TfrmTpMain::execDialog();
    const auto restore = qScopeGuard([&] { TfrmTpMain::execDialog() = dialogs; });
    TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); }; // the lock warning
    const struct {
        const char* field;
        const char* typed;
        const char* column;
        int planid;
        TpPage page;
        const char* stored;                                                 // as the column holds it; null: as typed
    } cases[] = {{"edSponsor", "ab", "sponsor", 3, TpPage::Basis, nullptr}, // neither plan approved
                 {"edProjnr", "47", "PROJNR", 1, TpPage::Basis, nullptr},
                 {"edAnlaegsParcel", "18", "cast(PARCMIN as integer)", 3, TpPage::Design, nullptr},
                 {"dtpANL_DATO", "03.04.2026", "ANL_DATO", 1, TpPage::Basis, "2026-04-03"},
                 {"dtpUDS_DATO", "04.05.2026", "UDS_DATO", 3, TpPage::Basis, "2026-05-04"},
                 {"dtpFordDato", "20.12.2026", "FORDDATO", 1, TpPage::Basis, "2026-12-20"}}; // over a date
    QPointer<TfrmTpMain> w = openBasisWindow(1);
    const auto closer = qScopeGuard([&] { delete w.data(); });
    QApplication::setActiveWindow(w);
    QTabBar* pages = w->pgcMain->tabBar();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, pages->tabRect(int(TpPage::List)).center());
        ASSERT_TRUE(
            fennaro::testing::patientWait([&] { return w->page() == TpPage::List && !w->tmNextTp->isActive(); }));
        // The plan's row, clicked.
        const QString plannr =
            m_server.storedValue(QStringLiteral("select plannr from planid where id = %1").arg(c.planid), {})
                .toString();
        QAbstractItemModel* rows = w->grTpList->model();
        int row = -1;
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->index(r, 0).data().toString() == plannr) row = r;
        ASSERT_GE(row, 0);
        ASSERT_TRUE(fennaro::testing::patientWait([&] { return !w->tmNextTp->isActive(); }));
        QTest::mouseClick(w->grTpList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          w->grTpList->visualRect(rows->index(row, 0)).center());
        ASSERT_EQ(w->dtm()->planid_id(), c.planid);
        ASSERT_TRUE(w->tmNextTp->isActive()); // the plan is still being taken up
        QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, pages->tabRect(int(c.page)).center());
        auto* field = w->findChild<QLineEdit*>(QLatin1String(c.field));
        ASSERT_NE(field, nullptr);
        // A field on an inner tab of the page: that tab clicked first.
        for (QWidget* p = field; p && p != w; p = p->parentWidget()) {
            auto* inner = p->parentWidget() ? qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget()) : nullptr;
            if (!inner || inner == w->pgcMain || inner->indexOf(p) < 0) continue;
            QTest::mouseClick(inner->tabBar(), Qt::LeftButton, Qt::NoModifier,
                              inner->tabBar()->tabRect(inner->indexOf(p)).center());
        }
        ASSERT_TRUE(field->isVisible());
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), field);
        ASSERT_TRUE(typeAsPerson({press(Qt::Key_A, Qt::ControlModifier), typed(QString::fromUtf8(c.typed))}));
        ASSERT_TRUE(fennaro::testing::patientWait([&] { return !w->tmNextTp->isActive(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(field->text(), QString::fromUtf8(c.typed));
        QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, pages->tabRect(int(TpPage::List)).center()); // saves
        EXPECT_EQ(
            m_server
                .storedValue(
                    QStringLiteral("select %1 from planid where id = %2").arg(QLatin1String(c.column)).arg(c.planid),
                    {})
                .toString(),
            QString::fromUtf8(c.stored ? c.stored : c.typed));
    }
    for (const auto& a : m_prompt.asked)
        ADD_FAILURE() << "asked: " << a.text.toStdString();
}

// The extra-yield level of a one-factor plan shows with its label whichever inner tab of the Basis page
// was in front when the plan was taken up: another plan chosen while "Sortinfo / kvalitetsstyring" is in
// front, the "Basis" tab then shows the list under its label.
TEST_F(TpBasis, TheExtraYieldLevelKeepsItsLabelWhenThePlanChangesBehindTheOtherTab)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 1);
    m_tp.reset();
    const auto dialogs = TfrmTpMain::execDialog();
    const auto restore = qScopeGuard([&] { TfrmTpMain::execDialog() = dialogs; });
    TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); }; // the lock warning
    QPointer<TfrmTpMain> w = openBasisWindow(1);
    const auto closer = qScopeGuard([&] { delete w.data(); });
    QApplication::setActiveWindow(w);
    QTabBar* pages = w->pgcMain->tabBar();
    const auto clickPage = [&](TpPage page) {
        QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, pages->tabRect(int(page)).center());
        return fennaro::testing::patientWait([&] { return w->page() == page && !w->tmNextTp->isActive(); });
    };
    ASSERT_TRUE(clickPage(TpPage::Basis));
    auto* combo = w->findChild<QComboBox*>(QStringLiteral("cbMubbLed"));
    auto* label = w->findChild<QLabel*>(QStringLiteral("lblMubbLed"));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(label, nullptr);
    QTabWidget* inner = nullptr;
    for (QWidget* p = combo; p && p != w; p = p->parentWidget())
        if (auto* t = qobject_cast<QTabWidget*>(p); t && t != w->pgcMain) inner = t;
    ASSERT_NE(inner, nullptr);
    const auto clickInner = [&](int tab) {
        QTest::mouseClick(inner->tabBar(), Qt::LeftButton, Qt::NoModifier, inner->tabBar()->tabRect(tab).center());
        return inner->currentIndex() == tab;
    };
    EXPECT_TRUE(combo->isVisible());
    EXPECT_TRUE(label->isVisible());
    ASSERT_TRUE(clickInner(1)); // "Sortinfo / kvalitetsstyring"
    ASSERT_TRUE(clickPage(TpPage::List));
    QAbstractItemModel* rows = w->grTpList->model();
    int row = -1;
    for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->index(r, 0).data().toString() == QStringLiteral("010112603")) row = r;
    ASSERT_GE(row, 0);
    QTest::mouseClick(w->grTpList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      w->grTpList->visualRect(rows->index(row, 0)).center());
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() == 3 && !w->tmNextTp->isActive(); }));
    ASSERT_TRUE(clickPage(TpPage::Basis));
    ASSERT_EQ(inner->currentIndex(), 1);
    ASSERT_TRUE(clickInner(0)); // "Basis"
    EXPECT_TRUE(combo->isVisible());
    EXPECT_TRUE(label->isVisible()) << "the list shows without its label";
}

// A reader's key in the title or the subsidy text changes nothing and says nothing; the language dialog
// on a reader's rows shows every language's text and takes no typing.
TEST_F(TpBasis, AReadersKeyInTheTitleDoesNothingAndTheLanguageDialogShowsTheTextsReadOnly)
{
    login(QStringLiteral("anna"), 11, QStringLiteral("2026"), 1, 1);
    m_tp.reset();
    const auto dialogs = TfrmTpMain::execDialog();
    const auto languageDialogs = TframeBasis::execDialog();
    const auto restore = qScopeGuard([&] {
        TfrmTpMain::execDialog() = dialogs;
        TframeBasis::execDialog() = languageDialogs;
    });
    TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); };
    int shown = 0;
    TframeBasis::execDialog() = [&](QDialog& d) {
        ++shown;
        d.reject();
        return d.result();
    };
    QPointer<TfrmTpMain> w = openBasisWindow(1);
    const auto closer = qScopeGuard([&] { delete w.data(); });
    ASSERT_TRUE(w->dtm()->readOnlyState());
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    auto* basis = w->findChild<TframeBasis*>();
    ASSERT_NE(basis, nullptr);
    for (const char* name : {"edTitel", "edTilskudstekst"}) {
        auto* field = basis->findChild<QLineEdit*>(QLatin1String(name));
        ASSERT_NE(field, nullptr);
        const QString was = field->text();
        for (const auto& [key, typed] : {std::pair{int(Qt::Key_A), "A"}, {int(Qt::Key_Backspace), ""}}) {
            field->setFocus();
            pressKey(field, key, QString::fromUtf8(typed));
        }
        EXPECT_EQ(shown, 0) << name;
        EXPECT_EQ(field->text(), was) << name;
    }
    for (const auto& a : m_prompt.asked)
        ADD_FAILURE() << "asked: " << a.text.toStdString();
    // The dialog itself, opened on the reader's title rows, shows them and takes no typing.
    EXPECT_FALSE(basis->findChild<QToolButton*>(QStringLiteral("spbEditTitel"))->isEnabled());
    TdlgEditLanguage dlg(basis);
    dlg.cdLanguage = w->dtm()->cdPlanId_language();
    dlg.languageFieldName = QStringLiteral("titel");
    dlg.show();
    EXPECT_TRUE(dlg.EdtComment()->isReadOnly());
    const QString title = dlg.EdtComment()->toPlainText();
    EXPECT_FALSE(title.isEmpty());
    pressKey(dlg.EdtComment(), Qt::Key_Z, QStringLiteral("Z"));
    EXPECT_EQ(dlg.EdtComment()->toPlainText(), title);
    dlg.btnOK()->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    for (const auto& a : m_prompt.asked)
        ADD_FAILURE() << "asked: " << a.text.toStdString();
}

// "Ændret" tells when the plan last changed: a visit of every page and the auto-save change nothing and
// stamp nothing; an approval, made by the server, stamps it with the approval's moment and asks for no
// change note about itself.
TEST_F(TpBasis, OnlyAChangeStampsThePlansChangeDateAndAnApprovalDoes)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 3);
    m_tp.reset();
    const auto dialogs = TfrmTpMain::execDialog();
    const auto noteDialogs = TframePlanret::execDialog();
    const auto restore = qScopeGuard([&] {
        TfrmTpMain::execDialog() = dialogs;
        TframePlanret::execDialog() = noteDialogs;
    });
    TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); }; // the warning; the approval
    int notes = 0;
    TframePlanret::execDialog() = [&](TdlgPlanret&) {
        ++notes;
        return int(QDialog::Rejected);
    };
    QPointer<TfrmTpMain> w = openBasisWindow(3);
    const auto closer = qScopeGuard([&] { delete w.data(); });
    ASSERT_EQ(w->dtm()->planid_id(), 3);
    // The plan record as the server holds it, read afresh.
    auto stored = [&](int planid) {
        auto d = std::make_unique<ClientDataSet>();
        d->setRemoteServer(w->dtm()->shConTrialPlan());
        d->setProviderName(QStringLiteral("prvPlanId"));
        d->params().createParam(QStringLiteral("pPlanid"), remote::FieldType::Integer).setValue(planid);
        d->open();
        return d;
    };
    auto changed = [&](int planid) { return stored(planid)->fieldByName(QStringLiteral("GLOBDATO")).value(); };
    const QVariant before = changed(3);
    for (int page = 1; page < w->pgcMain->count(); ++page) {
        w->pgcMain->setCurrentIndex(page);
        w->dtm()->tmUpdateDataTimer();
        EXPECT_EQ(changed(3), before) << page;
    }
    w->pgcMain->setCurrentIndex(int(TpPage::List));
    w->dtm()->tmUpdateDataTimer();
    EXPECT_EQ(changed(3), before);

    // Plan 1 is approved: its change date is the approval's moment.
    ASSERT_TRUE(w->dtm()->gotoPlan(1));
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() == 1 && !w->tmNextTp->isActive(); }));
    EXPECT_EQ(changed(3), before); // nor does leaving the plan
    ASSERT_TRUE(w->dtm()->cdPlanId()->fieldByName(QStringLiteral("GODKENDT")).isNull());
    QAction* accept = w->action(QStringLiteral("acAcceptPlan"));
    ASSERT_TRUE(accept->isEnabled());
    accept->trigger();
    for (const auto& a : m_prompt.asked)
        ADD_FAILURE() << "asked: " << a.text.toStdString();
    auto plan = stored(1);
    EXPECT_FALSE(plan->fieldByName(QStringLiteral("GODKENDT")).isNull());
    EXPECT_EQ(plan->fieldByName(QStringLiteral("GLOBDATO")).asDateTime(),
              plan->fieldByName(QStringLiteral("GODKENDT")).asDateTime());
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return !w->tmNextTp->isActive(); }));
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    w->pgcMain->setCurrentIndex(int(TpPage::List));
    EXPECT_EQ(notes, 0);
}

// The plan's subsidy-text rows as the server's database holds them: "language:text", in language order.
QStringList storedTilskudTexts(const QString& dbPath, int planid)
{
    const QString name = QStringLiteral("tpbasis-subsidy-texts");
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        if (!db.isOpen()) db.open();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT languageid, tilskudstekst FROM planid_tilskudstekstp_language WHERE planid_id "
                                 "= :p ORDER BY languageid"));
        q.bindValue(QStringLiteral(":p"), planid);
        if (q.exec())
            while (q.next())
                out << q.value(0).toString().trimmed() + u':' + q.value(1).toString();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The subsidy text is written per language in its dialog: only a language with a text has a row, made
// in the same save as the others; a text emptied takes its row with it.
TEST_F(TpBasis, ASubsidyTextsLanguageRowsAreMadeWithTheirTextInOneSave)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 3);
    m_tp.reset();
    const auto dialogs = TfrmTpMain::execDialog();
    const auto languageDialogs = TframeBasis::execDialog();
    const auto restore = qScopeGuard([&] {
        TfrmTpMain::execDialog() = dialogs;
        TframeBasis::execDialog() = languageDialogs;
    });
    TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); };
    const QStringList before = storedTilskudTexts(m_server.dbPath(), 3);
    QPointer<TfrmTpMain> w = openBasisWindow(3);
    const auto closer = qScopeGuard([&] { delete w.data(); });
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    auto* basis = w->findChild<TframeBasis*>();
    ASSERT_NE(basis, nullptr);
    auto* button = basis->findChild<QToolButton*>(QStringLiteral("spbEditTilskudtekst"));
    ASSERT_NE(button, nullptr);
    const struct {
        const char* text; // written over the Danish text
        QStringList stored;
    } cases[] = {{"Tilskud fra fonden", {QStringLiteral("da:Tilskud fra fonden")}}, {"", {}}};
    for (const auto& c : cases) {
        int tabs = 0;
        TframeBasis::execDialog() = [&](QDialog& d) {
            auto& dlg = dynamic_cast<TdlgEditLanguage&>(d);
            d.show();
            tabs = dlg.tcLanguages()->count();
            dlg.EdtComment()->selectAll();
            QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(dlg.EdtComment(), &erase);
            for (const QChar ch : QString::fromUtf8(c.text)) {
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(dlg.EdtComment(), &key);
            }
            dlg.btnOK()->click();
            return d.result();
        };
        button->click();
        EXPECT_EQ(tabs, 4) << c.text; // every language is offered
        EXPECT_EQ(storedTilskudTexts(m_server.dbPath(), 3), c.stored) << c.text;
        for (const auto& a : m_prompt.asked)
            ADD_FAILURE() << "asked: " << a.text.toStdString();
    }
    EXPECT_TRUE(before.isEmpty()) << before.join(u'|').toStdString();
}

// The connection lost while the subsidy text's dialog is open leaves no language rows behind.
TEST_F(TpBasis, AConnectionLostInTheSubsidyTextsDialogLeavesNoEmptyLanguageRows)
{
    login(QStringLiteral("bent"), 11, QStringLiteral("2026"), 1, 3);
    m_tp.reset();
    const auto dialogs = TfrmTpMain::execDialog();
    const auto languageDialogs = TframeBasis::execDialog();
    const auto restore = qScopeGuard([&] {
        TfrmTpMain::execDialog() = dialogs;
        TframeBasis::execDialog() = languageDialogs;
    });
    TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); };
    const QStringList before = storedTilskudTexts(m_server.dbPath(), 3);
    QPointer<TfrmTpMain> w = openBasisWindow(3);
    const auto closer = qScopeGuard([&] { delete w.data(); });
    w->pgcMain->setCurrentIndex(int(TpPage::Basis));
    auto* basis = w->findChild<TframeBasis*>();
    ASSERT_NE(basis, nullptr);
    int shown = 0;
    TframeBasis::execDialog() = [&](QDialog& d) {
        ++shown;
        auto& dlg = dynamic_cast<TdlgEditLanguage&>(d);
        d.show();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("B"));
        QApplication::sendEvent(dlg.EdtComment(), &key);
        m_server.kill(); // the dialog is still open
        return int(QDialog::Rejected);
    };
    auto* field = basis->findChild<QLineEdit*>(QStringLiteral("edTilskudstekst"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("A"));
    QApplication::sendEvent(field, &key);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(storedTilskudTexts(m_server.dbPath(), 3), before);
    delete w.data();
}

} // namespace

// A note's flags are ticked in its dialog and stored, for the notes the demo holds and for one made
// now, in a Danish and an English session: the list shows each note's text in the session's language.
TEST_F(TpBasis, AChangeNotesFlagsAreTickedAndStoredInEverySessionLanguage)
{
    const struct {
        const char* language;
        bool made; // a note made now; otherwise the plan's own note
    } cases[] = {{"da", false}, {"da", true}, {"en", false}, {"en", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.made ? " new note" : " demo note"));
        login(QStringLiteral("eva"), 11, QStringLiteral("2026"), 2, 4);
        m_dm->setLanguageId(QLatin1String(c.language));
        m_tp.reset();
        const auto dialogs = TfrmTpMain::execDialog();
        const auto noteDialogs = TframePlanret::execDialog();
        const auto restore = qScopeGuard([&] {
            TfrmTpMain::execDialog() = dialogs;
            TframePlanret::execDialog() = noteDialogs;
        });
        TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); }; // the lock warning
        int shown = 0;
        bool publiceres = false, kvalitetsfejl = false;
        // The person ticks both flags over and presses OK; a new note gets a text too.
        TframePlanret::execDialog() = [&](TdlgPlanret& d) {
            ++shown;
            d.show();
            if (c.made) d.edAendring->setPlainText(QStringLiteral("Stadium rettet"));
            d.chkPubliceres->click();
            d.chkKvalitetsfejl->click();
            publiceres = d.chkPubliceres->isChecked();
            kvalitetsfejl = d.chkKvalitetsfejl->isChecked();
            d.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            return d.result();
        };
        SettingsStore& setup = SettingsStore::user();
        for (const auto& [k, v] : {std::pair{"tvknr", "11"}, {"hostaar", "2026"}, {"fagomr", "2"}, {"planid", "4"}})
            setup.writeString(QStringLiteral("TpSetup"), QLatin1String(k), QLatin1String(v));
        auto* w = new TfrmTpMain();
        QPointer<TfrmTpMain> guard(w);
        const auto closer = qScopeGuard([&] {
            if (guard) {
                w->close();
                fennaro::testing::patientWait([&] { return guard.isNull(); });
            }
        });
        w->show();
        TdtmTrialPlan* tp = w->dtm();
        ASSERT_TRUE(fennaro::testing::patientWait([&] { return tp->cdTplist()->active() && tp->planid_id() == 4; }));
        w->pgcMain->setCurrentIndex(int(TpPage::Planret));
        ClientDataSet* notes = tp->cdPlanret();
        ASSERT_TRUE(fennaro::testing::patientWait([&] { return notes->active() && !notes->isEmpty(); }));
        if (c.made)
            w->action(QStringLiteral("acAdd"))->trigger();
        else
            w->action(QStringLiteral("acEditPlanret"))->trigger();
        ASSERT_EQ(shown, 1);
        for (const auto& a : m_prompt.asked)
            ADD_FAILURE() << "asked: " << a.text.toStdString();
        const int note = notes->fieldByName(QStringLiteral("id")).asInteger();

        // What the server holds now, read afresh.
        auto stored = std::make_unique<ClientDataSet>();
        stored->setRemoteServer(tp->shConTrialPlan());
        stored->setProviderName(QStringLiteral("prvPlanret"));
        stored->params().createParam(QStringLiteral("pPlanidId"), remote::FieldType::Integer).setValue(4);
        stored->params()
            .createParam(QStringLiteral("pLanguageId"), remote::FieldType::String)
            .setValue(QLatin1String(c.language));
        stored->open();
        ASSERT_TRUE(stored->locate(QStringLiteral("id"), note));
        auto flag = [](bool on) { return on ? QStringLiteral("Ja") : QStringLiteral("Nej"); };
        EXPECT_EQ(stored->fieldByName(QStringLiteral("publiceres")).asString().trimmed(), flag(publiceres));
        EXPECT_EQ(stored->fieldByName(QStringLiteral("kvalitetsfejl")).asString().trimmed(), flag(kvalitetsfejl));
        EXPECT_EQ(notes->changeCount(), 0);
        w->close();
        fennaro::testing::patientWait([&] { return guard.isNull(); });
        m_prompt.asked.clear();
    }
}
