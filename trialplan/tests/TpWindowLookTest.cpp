// The trial-plan window as a person reads and types in it, on real widgets against a real
// stand-in server: the search box keeping the focus while the list follows the number, the
// control left on the list page getting the focus back, copy and delete of several selected
// basic treatments, the trial treatments' group titles, the window's size and state over a
// close, a new approval's date on one line, what read-only looks like, and dialog captions.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "DataGrid.h"
#include "FieldGrid.h"
#include "LookupHandler.h"
#include "Patience.h"
#include "ReadOnlyLook.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TestDoubles.h"
#include "TpBasicTreatmentsPage.h"
#include "TpBasisPages.h"
#include "TpDialogs.h"
#include "TpMain.h"
#include "TpMeasurementDialogs.h"
#include "TpMeasurementPage.h"
#include "TpPlanret.h"
#include "TpProductPicker.h"
#include "TpRowsModel.h"
#include "TpTextPages.h"
#include "TpTrialTreatmentsPage.h"
#include "Translation.h"
#include "TranslationServer.h"
#include "Utils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {
namespace look {

// A click of a person on a row of a grid, with the keys held (Ctrl adds the row to the selection).
void clickRow(QTableView* grid, int row, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    const QModelIndex cell = grid->model()->index(row, 0);
    grid->scrollTo(cell);
    const QPoint p = grid->visualRect(cell).center();
    const QPoint global = grid->viewport()->mapToGlobal(p);
    QMouseEvent press(QEvent::MouseButtonPress, p, global, Qt::LeftButton, Qt::LeftButton, keys);
    QApplication::sendEvent(grid->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, Qt::NoButton, keys);
    QApplication::sendEvent(grid->viewport(), &release);
}

// The mean grey of a widget's face as painted, a few pixels in from its frame.
int faceGrey(QWidget* w)
{
    const QImage img = w->grab().toImage();
    long sum = 0, n = 0;
    for (int y = img.height() / 4; y < img.height() * 3 / 4; ++y)
        for (int x = 6; x < img.width() / 2; ++x) {
            sum += qGray(img.pixel(x, y));
            ++n;
        }
    return n ? int(sum / n) : -1;
}

} // namespace look

class TpWindowLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        m_services = std::make_unique<ScopedServices>(&m_prompt, nullptr, &m_clock, &m_sleeper);
        installReadOnlyLook(*qApp); // as the program runs
        login(QStringLiteral("bent"));
        m_execWindow = TfrmTpMain::execDialog();
        m_execNote = TframePlanret::execDialog();
        m_confirm = TframeForsbehp::confirm();
        m_picker = tpProductPicker();
        m_measure = tpMeasurementExec();
        TframePlanret::execDialog() = [](TdlgPlanret& d) {
            d.show();
            d.edAendring->setPlainText(QStringLiteral("Rettet"));
            static_cast<QDialog&>(d).accept();
            return d.result();
        };
        TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); };
        TframeForsbehp::confirm() = [](const QString&) { return true; };
    }
    void TearDown() override
    {
        delete m_window.data();
        TfrmTpMain::execDialog() = m_execWindow;
        TframePlanret::execDialog() = m_execNote;
        TframeForsbehp::confirm() = m_confirm;
        tpProductPicker() = m_picker;
        tpMeasurementExec() = m_measure;
        TTranslator::instance().closeLanguageStrings();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_services.reset();
        fennaro::testing::releaseClientFolders();
    }

    void login(const QString& user, const QString& language = QString())
    {
        delete m_window.data();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->testLogin(user, QStringLiteral("demo"));
        if (!language.isEmpty()) {
            m_dm->setLanguageId(language);
            LoadLanguageStringsFromDatabase(*m_dm, TTranslator::instance());
            m_dm->translate = [](const QString& m, const QString& n, const QString& d) {
                return getTranslation(m, n, d);
            };
        }
    }

    // The window on unit 11, 2026, the subject area, with the plan current and its start-up work done.
    TfrmTpMain* open(int planid, int fagomr = 1)
    {
        SettingsStore& s = SettingsStore::user();
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("hostaar"), QStringLiteral("2026"));
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("tvknr"), QStringLiteral("11"));
        s.writeString(QStringLiteral("TpSetup"), QStringLiteral("fagomr"), QString::number(fagomr));
        s.writeInteger(QStringLiteral("TpSetup"), QStringLiteral("planid"), planid);
        m_window = new TfrmTpMain();
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(fennaro::testing::patientWait([&] {
            return m_window->dtm()->planid_id() == planid && !m_window->pnTpName->text().isEmpty() &&
                   !m_window->tmNextTp->isActive() && QApplication::activeWindow() == m_window;
        })) << m_window->dtm()->planid_id();
        return m_window;
    }

    std::unique_ptr<ClientDataSet> serverRows(const QString& provider, const QString& param, int value)
    {
        auto d = std::make_unique<ClientDataSet>();
        d->setRemoteServer(m_window->dtm()->shConTrialPlan());
        d->setProviderName(provider);
        d->params().createParam(param, remote::FieldType::Integer).setValue(value);
        d->open();
        return d;
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    FakeClock m_clock;
    RecordingSleeper m_sleeper;
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<TdtmCommon> m_dm;
    QPointer<TfrmTpMain> m_window;
    std::function<int(QDialog&)> m_execWindow;
    std::function<int(TdlgPlanret&)> m_execNote;
    std::function<bool(const QString&)> m_confirm;
    std::function<QString(const TpPickerRequest&)> m_picker;
    std::function<int(QDialog&)> m_measure;
};

} // namespace

// "Søg efter": a plan number typed a key at a time, each key after the plan-change work of the
// one before, stays in the box and the list moves to that plan; the control left on the list
// page (the box or the grid) has the focus again on return.
TEST_F(TpWindowLook, TheSearchBoxKeepsTheFocusWhileTheListFollowsAndGetsItBackAfterAnotherPage)
{
    TfrmTpMain* w = open(3); // 010112603: the first key moves the list to the first plan
    w->edtSoeg->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return QApplication::focusWidget() == w->edtSoeg; }));
    int moves = 0;
    for (const QChar ch : QStringLiteral("010112602")) {
        const int before = w->dtm()->planid_id();
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(QApplication::focusWidget(), &key);
        if (w->dtm()->planid_id() != before) ++moves;
        ASSERT_TRUE(
            fennaro::testing::patientWait([&] { return !w->tmNextTp->isActive(); })); // the plan-change work is done
    }
    EXPECT_GE(moves, 2);
    EXPECT_EQ(w->edtSoeg->text(), QStringLiteral("010112602"));
    EXPECT_EQ(QApplication::focusWidget(), w->edtSoeg);
    EXPECT_EQ(w->dtm()->currentListId(), 2);
    EXPECT_TRUE(w->pnTpName->text().startsWith(QStringLiteral("010112602-")));

    for (QWidget* left : {static_cast<QWidget*>(w->edtSoeg), static_cast<QWidget*>(w->grTpList)}) {
        SCOPED_TRACE(left->objectName().toStdString());
        left->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(fennaro::testing::patientWait([&] { return QApplication::focusWidget() == left; }));
        w->pgcMain->setCurrentIndex(int(TpPage::Basis));
        ASSERT_EQ(w->page(), TpPage::Basis);
        w->findChild<QLineEdit*>(QStringLiteral("edSponsor"))->setFocus(Qt::MouseFocusReason);
        w->pgcMain->setCurrentIndex(int(TpPage::List));
        ASSERT_EQ(w->page(), TpPage::List);
        EXPECT_TRUE(fennaro::testing::patientWait([&] { return QApplication::focusWidget() == left; }));
        EXPECT_EQ(w->SavedPlanListeActiveControl.data(), nullptr); // given back once
    }
}

// The plan name's row keeps its height whether the plan shows icons (approved) or none, so the
// pages do not jump as the person moves through the list.
TEST_F(TpWindowLook, ThePagesStayPutWhenAPlansIconsComeAndGo)
{
    TfrmTpMain* w = open(2); // 010112602: approved
    ASSERT_TRUE(w->imPlanGodkendt->isVisible());
    const int top = w->pgcMain->mapTo(w, QPoint(0, 0)).y();
    QAbstractItemModel* list = w->grTpList->model();
    int row = 0;
    while (row < list->rowCount() && list->index(row, 0).data().toString() != u"010112603")
        ++row;
    ASSERT_LT(row, list->rowCount());
    QTest::mouseClick(w->grTpList->viewport(), Qt::LeftButton, {},
                      w->grTpList->visualRect(list->index(row, 0)).center());
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->dtm()->planid_id() == 3 && !w->tmNextTp->isActive(); }));
    ASSERT_FALSE(w->imPlanGodkendt->isVisible() || w->imFsExists->isVisible() || w->imFleraarigPlan->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(w->pgcMain->mapTo(w, QPoint(0, 0)).y(), top);
}

// Two basic treatments selected, one of them just added: copy then paste adds both, delete
// removes both; the save before each command keeps the rows selected.
TEST_F(TpWindowLook, CopyPasteAndDeleteActOnEverySelectedBasicTreatment)
{
    TfrmTpMain* w = open(1); // two basic treatments
    w->pgcMain->setCurrentIndex(int(TpPage::Grundbeh));
    auto* page = qobject_cast<TframeGrundbehp*>(w->frame(TpPage::Grundbeh));
    ASSERT_NE(page, nullptr);
    ClientDataSet* rows = w->dtm()->cdGrundbehp();
    ASSERT_EQ(rows->recordCount(), 2);
    tpProductPicker() = [](const TpPickerRequest& r) {
        r.opener->addToBehandling(QStringLiteral("030002"));
        return QString();
    };
    w->action(QStringLiteral("acAdd"))->trigger(); // a third row, not saved yet
    ASSERT_EQ(rows->recordCount(), 3);

    look::clickRow(page->grGrundbehp, 0);
    look::clickRow(page->grGrundbehp, 2, Qt::ControlModifier);
    ASSERT_EQ(page->grGrundbehp->selectionModel()->selectedRows().size(), 2);
    w->action(QStringLiteral("acCopy"))->trigger();
    EXPECT_EQ(page->copyGrundbehpIds.split(u',').size(), 2) << page->copyGrundbehpIds.toStdString();
    w->action(QStringLiteral("acPaste"))->trigger();
    EXPECT_EQ(serverRows(QStringLiteral("prvGrundbehp"), QStringLiteral("pPlanidId"), 1)->recordCount(), 5);
    ASSERT_EQ(rows->recordCount(), 5);

    look::clickRow(page->grGrundbehp, 1);
    look::clickRow(page->grGrundbehp, 3, Qt::ControlModifier);
    const QVariant kept = rows->valueAt(0, rows->fieldByName(QStringLiteral("id")).index());
    w->action(QStringLiteral("acDelete"))->trigger();
    auto stored = serverRows(QStringLiteral("prvGrundbehp"), QStringLiteral("pPlanidId"), 1);
    EXPECT_EQ(stored->recordCount(), 3);
    EXPECT_TRUE(stored->locate(QStringLiteral("id"), kept));
}

// Over the trial-treatment grid: "Tidspunkt" over the six time columns, "Behandling" over the
// dose's three, "Specifikation af behandling" over the specification's four, in the session's
// language; the level's own columns have none. The products' columns under them say "Navn".
TEST_F(TpWindowLook, TheTrialTreatmentGridGroupsItsColumnsUnderTitlesInEveryLanguage)
{
    const struct {
        const char* language;
        const char* time;
        const char* dose;
        const char* spec;
        const char* name; // the products' own columns
    } cases[] = {{"da", "Tidspunkt", "Behandling", "Specifikation af behandling", "Navn"},
                 {"en", "Time", "Treatment", "Treatment specification", "Name"},
                 {"no", "Tidspunkt", "Behandling", "Spesifikasjon av behandling", "Navn"},
                 {"sv", "Tidpunkt", "Behandling", "Specifikation av behandling", "Namn"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        login(QStringLiteral("bent"), QLatin1String(c.language));
        TfrmTpMain* w = open(4, 2);
        w->pgcMain->setCurrentIndex(int(TpPage::Forsbeh));
        auto* page = qobject_cast<TframeForsbehp*>(w->frame(TpPage::Forsbeh));
        ASSERT_NE(page, nullptr);
        auto* header = qobject_cast<TGroupedHeader*>(page->grFb->horizontalHeader());
        ASSERT_NE(header, nullptr);
        const QString expected[] = {QString(),
                                    QString(),
                                    QString::fromUtf8(c.time),
                                    QString::fromUtf8(c.time),
                                    QString::fromUtf8(c.time),
                                    QString::fromUtf8(c.time),
                                    QString::fromUtf8(c.time),
                                    QString::fromUtf8(c.time),
                                    QString::fromUtf8(c.dose),
                                    QString::fromUtf8(c.dose),
                                    QString::fromUtf8(c.dose),
                                    QString::fromUtf8(c.spec),
                                    QString::fromUtf8(c.spec),
                                    QString::fromUtf8(c.spec),
                                    QString::fromUtf8(c.spec)};
        ASSERT_EQ(header->count(), 15);
        for (int col = 0; col < 15; ++col)
            EXPECT_EQ(header->groupOf(col), expected[col]) << col;
        for (const char* f : {"forsdosp_lsnnavn", "sekmidp_lsnnavn"})
            EXPECT_EQ(page->model()
                          ->headerData(page->model()->columnOf(QLatin1String(f)), Qt::Horizontal, Qt::DisplayRole)
                          .toString(),
                      QString::fromUtf8(c.name))
                << f;
        // One cell per group, across its columns, above their own titles.
        EXPECT_EQ(header->groupRect(2), header->groupRect(7));
        EXPECT_EQ(header->groupRect(2).left(), header->sectionViewportPosition(2));
        EXPECT_EQ(header->groupRect(7).right() + 1, header->sectionViewportPosition(8));
        EXPECT_GT(header->height(), 2 * header->fontMetrics().height());
    }
}

// Closed maximised (as a language switch closes it) it opens maximised again; a remembered size
// larger than the screen opens inside the screen.
TEST_F(TpWindowLook, ItOpensAsItWasClosedAndInsideTheScreen)
{
    TfrmTpMain* w = open(1);
    w->setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return w->isMaximized(); }));
    ASSERT_TRUE(w->close());
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return m_window.isNull(); }));
    w = open(1);
    EXPECT_TRUE(fennaro::testing::patientWait([&] { return w->isMaximized(); }));
    w->setWindowState(Qt::WindowNoState);
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return !w->isMaximized(); }));
    ASSERT_TRUE(w->close());
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return m_window.isNull(); }));

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    SettingsStore::user().writeInteger(QStringLiteral("TpSetup"), QStringLiteral("width"), screen.width() + 300);
    SettingsStore::user().writeInteger(QStringLiteral("TpSetup"), QStringLiteral("height"), screen.height() + 200);
    w = open(1);
    EXPECT_FALSE(w->isMaximized());
    EXPECT_TRUE(screen.contains(w->geometry())) << w->geometry().width() << "x" << w->geometry().height();
}

// A plan approved now shows the day of the approval in the list, as the list's other dates, on one line.
TEST_F(TpWindowLook, ANewApprovalsDayStaysOnOneLineInTheList)
{
    TfrmTpMain* w = open(1);
    w->action(QStringLiteral("acAcceptPlan"))->trigger();
    ASSERT_TRUE(fennaro::testing::patientWait([&] { return !w->tmNextTp->isActive(); }));
    int column = -1;
    for (int c = 0; c < w->grTpList->columnCount(); ++c)
        if (w->grTpList->column(c).fieldName == u"godkendt") column = c;
    ASSERT_GE(column, 0);
    const QModelIndex cell = w->grTpList->model()->index(w->grTpList->currentIndex().row(), column);
    const QString shown = cell.data().toString();
    EXPECT_EQ(shown, QDate::currentDate().toString(Myshortdateformat)); // the day, not its time
    EXPECT_FALSE(w->grTpList->wordWrap());
    EXPECT_GE(w->grTpList->columnWidth(column), w->grTpList->sizeHintForIndex(cell).width());
    EXPECT_GE(w->grTpList->columnWidth(column), w->grTpList->fontMetrics().horizontalAdvance(shown) + 4);
}

// A reader's lists on the basis page look as read-only as its fields; an editor's look editable.
TEST_F(TpWindowLook, AReadersExtraYieldLevelListLooksReadOnly)
{
    for (const char* user : {"anna", "bent"}) {
        SCOPED_TRACE(user);
        login(QLatin1String(user));
        TfrmTpMain* w = open(1);
        w->pgcMain->setCurrentIndex(int(TpPage::Basis));
        auto* basis = qobject_cast<TframeBasis*>(w->frame(TpPage::Basis));
        ASSERT_NE(basis, nullptr);
        QComboBox* list = basis->cbMubbLed;
        auto* field = w->findChild<QLineEdit*>(QStringLiteral("edMaxantal"));
        ASSERT_TRUE(list->isVisible());
        const bool reader = QLatin1String(user) == QLatin1String("anna");
        EXPECT_EQ(list->isEnabled(), !reader);
        EXPECT_EQ(field->isReadOnly(), reader);
        const int face = look::faceGrey(list), fieldFace = look::faceGrey(field);
        if (reader)
            EXPECT_LE(std::abs(face - fieldFace), 3) << face << " " << fieldFace;
        else
            EXPECT_GT(face, qGray(w->palette().color(QPalette::Window).rgb()) + 3) << face;
    }
}

// After an empty placement, a section's texts can be typed and look so (as before it).
TEST_F(TpWindowLook, ASectionsTextFieldsLookEditableAfterAnEmptyPlacement)
{
    TfrmTpMain* w = open(1);
    w->pgcMain->setCurrentIndex(int(TpPage::Valgtxt));
    auto* page = qobject_cast<TframeValgtxt*>(w->frame(TpPage::Valgtxt));
    ASSERT_NE(page, nullptr);
    QTreeWidget* tree = page->tvValgtxt;
    QTreeWidgetItem* empty = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->childCount() == 0) empty = tree->topLevelItem(i);
    ASSERT_NE(empty, nullptr);
    QTreeWidgetItem* section = tree->topLevelItem(0)->child(0);
    ASSERT_NE(section, nullptr);
    QLineEdit* name = page->edNavn.at(0);
    const QColor editable = name->palette().color(QPalette::Active, QPalette::Base);
    ASSERT_FALSE(name->isReadOnly());
    tree->setCurrentItem(empty);
    EXPECT_FALSE(page->panels.at(0)->isEnabled()); // no texts to show
    tree->setCurrentItem(section);
    ASSERT_TRUE(page->panels.at(0)->isEnabled());
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_EQ(name->palette().color(QPalette::Active, QPalette::Base), editable);
    EXPECT_EQ(page->meTekst.at(0)->palette().color(QPalette::Active, QPalette::Base), editable);
}

// The excluded treatments' and replicates' dialog shows its caption whole, in every language.
TEST_F(TpWindowLook, TheExcludedTreatmentsCaptionFitsItsDialog)
{
    for (const char* language : {"da", "en", "no", "sv"}) {
        SCOPED_TRACE(language);
        login(QStringLiteral("bent"), QLatin1String(language));
        TfrmTpMain* w = open(60, 3);
        w->pgcMain->setCurrentIndex(int(TpPage::Maalparm));
        auto* page = qobject_cast<TframeMaalparmP*>(w->frame(TpPage::Maalparm));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(w->dtm()->cdMaalparmp()->locate(QStringLiteral("id"), 112));
        for (const auto type : {TdlLedfrap::led, TdlLedfrap::gent}) {
            QString caption;
            int width = 0, needed = 0;
            tpMeasurementExec() = [&](QDialog& d) {
                d.show();
                caption = d.windowTitle();
                QFont bold = d.font();
                bold.setBold(true);
                width = d.width();
                needed = QFontMetrics(bold).horizontalAdvance(caption) + 100;
                return int(QDialog::Rejected);
            };
            page->openLedfra(type);
            ASSERT_FALSE(caption.isEmpty());
            EXPECT_GE(width, needed) << caption.toStdString();
        }
    }
}
