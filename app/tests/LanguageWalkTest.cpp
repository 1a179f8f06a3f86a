// The launcher, the trial register with each of its pages, the trial plan with
// each of its pages and the norm editor, in Danish, English, Norwegian and
// Swedish: no visible text is a translation key ("memDesign.text",
// "CbxStadium.items[0]", "string.restart") or the placeholder of a missing
// text, in titles, labels, buttons, tabs, menus, drop-down lists and grids;
// and the launcher fits the smallest screen. The same for every dialog and
// window the module windows' commands open, whose standard buttons also speak
// the session's language, and a command given twice gives one window.
#include "AppServerProcess.h"
#include "ClientFolders.h"
#include "Config.h"
#include "LookupHandler.h"
#include "MainWindow.h"
#if __has_include("MapView.h")
#include "MapView.h"
#endif
#include "NormEdit.h"
#include "QtTranslations.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterWiring.h"
#include "SettingsStore.h"
#include "StartMain.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TerminalHooks.h"
#include "TerminalWindows.h"
#include "TestDoubles.h"
#include "TpMain.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "WindowTranslation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fennaro;

namespace {

class NoRestart final : public IRestarter {
public:
    void restart() override {}
};

// A key as the translation builds them: a component and its property, or a string key.
bool looksLikeKey(const QString& text)
{
    static const QRegularExpression key(
        QStringLiteral(R"(^\s*(?:string\.\w+|\w+\.(?:caption|text|hint|title|displaylabel|items\[\d+\]|tabs\[\d+\]|)"
                       R"(lines\[\d+\]|columns\[\d+\](?:\.\w+)?))\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return text.contains(QStringLiteral("NOT FOUND>")) || key.match(text).hasMatch();
}

// What a person can read in the window as it stands: "<object>: <text>" for each key-shaped text.
QStringList keyShapedTexts(QWidget* top)
{
    QStringList found;
    auto check = [&](const QObject* o, const QString& text) {
        if (looksLikeKey(text)) found << o->objectName() + QStringLiteral(": ") + text;
    };
    check(top, top->windowTitle());
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top)) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) check(l, l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) check(b, b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) check(g, g->title());
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                check(t, t->tabText(i));
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                check(c, c->itemText(i));
        if (auto* e = qobject_cast<QLineEdit*>(w)) check(e, e->text());
        if (auto* p = qobject_cast<QPlainTextEdit*>(w)) check(p, p->toPlainText());
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
            const QAbstractItemModel* m = v->model();
            for (int c = 0; c < m->columnCount(); ++c) {
                check(v, m->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < std::min(m->rowCount(), 200); ++r)
                    check(v, m->index(r, c).data().toString());
            }
        }
    }
    // Actions show their text where they are placed (a menu, a tool bar); a context
    // menu's own action is placed nowhere.
    for (QAction* a : top->findChildren<QAction*>())
        if (a->isVisible() && !a->associatedObjects().isEmpty()) check(a, a->text());
    return found;
}

// Texts Qt gives its standard buttons in each language; a button of one language in a
// session of another is a mixed window.
const QHash<QString, QStringList>& standardButtonWords()
{
    static const QHash<QString, QStringList> words{
        {QStringLiteral("en"),
         {QStringLiteral("Cancel"), QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Close"),
          QStringLiteral("Apply"), QStringLiteral("Save"), QStringLiteral("Help"), QStringLiteral("Reset"),
          QStringLiteral("Discard"), QStringLiteral("Abort"), QStringLiteral("Retry"), QStringLiteral("Ignore"),
          QStringLiteral("Open")}},
        {QStringLiteral("da"),
         {QStringLiteral("Annuller"), QStringLiteral("Ja"), QStringLiteral("Nej"), QStringLiteral("Luk"),
          QStringLiteral("Anvend"), QStringLiteral("Gem"), QStringLiteral("Hjælp"), QStringLiteral("Nulstil")}},
        {QStringLiteral("no"),
         {QStringLiteral("Avbryt"), QStringLiteral("Ja"), QStringLiteral("Nei"), QStringLiteral("Lukk"),
          QStringLiteral("Bruk"), QStringLiteral("Lagre"), QStringLiteral("Hjelp"), QStringLiteral("Tilbakestill")}},
        {QStringLiteral("sv"),
         {QStringLiteral("Avbryt"), QStringLiteral("Ja"), QStringLiteral("Nej"), QStringLiteral("Stäng"),
          QStringLiteral("Verkställ"), QStringLiteral("Spara"), QStringLiteral("Hjälp"), QStringLiteral("Återställ")}},
    };
    return words;
}

// "<object>: <text>" for each standard button of the window whose text is another language's.
QStringList foreignStandardButtons(QWidget* top, const QString& language)
{
    QStringList found;
    const QStringList own = standardButtonWords().value(language);
    for (auto* box : top->findChildren<QDialogButtonBox*>()) {
        if (!box->isVisibleTo(top)) continue;
        for (QAbstractButton* b : box->buttons()) {
            if (box->standardButton(b) == QDialogButtonBox::NoButton || !b->isVisibleTo(top)) continue;
            const QString text = QString(b->text()).remove(QLatin1Char('&')).trimmed();
            if (own.contains(text)) continue;
            for (auto it = standardButtonWords().cbegin(); it != standardButtonWords().cend(); ++it)
                if (it.key() != language && it.value().contains(text)) {
                    found << box->objectName() + QStringLiteral(": ") + text;
                    break;
                }
        }
    }
    return found;
}

// Every dialog and window a command opens: read once it stands, then closed again
// (rejected) as a person who only looks would.
class WindowInspector : public QObject {
public:
    std::function<void(QWidget*)> inspect;
    QStringList seen; // class names, in order
    QList<QWidget*> ignored;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (e->type() != QEvent::Show || !w || !w->isWindow() || ignored.contains(w) ||
            !(w->inherits("QDialog") || w->inherits("QMainWindow")))
            return false;
        QPointer<QWidget> shown(w);
        QTimer::singleShot(0, w, [this, shown] {
            if (!shown || !shown->isVisible()) return;
            seen << QString::fromLatin1(shown->metaObject()->className());
            if (inspect) inspect(shown);
            if (auto* d = qobject_cast<QDialog*>(shown.data()))
                d->reject();
            else
                shown->close();
        });
        return false;
    }
};

class LanguageWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        TConfig::FreeInstance();
        m_services = std::make_unique<ScopedServices>(&m_prompt, &m_shell, &m_clock);
        setWindowTranslator([](QWidget* w) { translateNewWindow(w); });
        setDialogRunner([](QDialog*) { return int(QDialog::Rejected); });
        m_planDialogs = TfrmTpMain::execDialog();
        TfrmTpMain::execDialog() = [](QDialog&) { return int(QDialog::Accepted); };
    }
    void TearDown() override
    {
        TfrmTpMain::execDialog() = m_planDialogs;
        setDialogRunner({});
        setWindowTranslator({});
        installQtTranslations(QStringLiteral("en"));
        TLookupHandler::FreeInstance();
        m_dm.reset();
        TTranslator::instance().closeLanguageStrings();
        m_services.reset();
        TConfig::FreeInstance();
        fennaro::testing::releaseClientFolders();
    }

    // A session of the user in the language, as after the start-up window.
    void session(const QString& user, const QString& language)
    {
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->setRestarter(&m_restarter);
        m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
        m_dm->testLogin(user, QStringLiteral("demo"));
        m_dm->setLanguageId(language);
        TfrmStartup::LoadLanguageStringsFromDatabase(m_dm.get());
        installQtTranslations(language);
        SettingsStore& s = SettingsStore::user();
        s.writeString(QStringLiteral("FormSetup"), QStringLiteral("base"), QStringLiteral("11, Landsforsøg Sjælland"));
        s.writeString(QStringLiteral("FormSetup"), QStringLiteral("hostaar"), QStringLiteral("2025"));
    }

    // Shows each page of the tabs in turn and reads the window at each.
    void walkPages(QWidget* window, QTabWidget* tabs, const QString& where)
    {
        expectNoKeys(window, where);
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i)) continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            expectNoKeys(window, where + QStringLiteral(" / ") + tabs->tabText(i));
        }
    }
    void expectNoKeys(QWidget* window, const QString& where)
    {
        const QStringList keys = keyShapedTexts(window);
        EXPECT_TRUE(keys.isEmpty()) << where.toStdString() << ": " << keys.join(QStringLiteral(" | ")).toStdString();
    }

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    RecordingShell m_shell;
    FakeClock m_clock;
    std::unique_ptr<ScopedServices> m_services;
    NoRestart m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
    std::function<int(QDialog&)> m_planDialogs;
};

} // namespace

TEST_F(LanguageWalk, NoWindowShowsAKeyInAnyLanguage)
{
    for (const char* language : {"da", "en", "no", "sv"}) {
        const QString lang = QString::fromLatin1(language);
        {
            session(QStringLiteral("finn"), lang);
            TfrmStartMain launcher(m_dm.get());
            launcher.show();
            expectNoKeys(&launcher, lang + QStringLiteral(" launcher"));
            // It fits the smallest screen the program is used on (1366x768, 1280x800).
            const QSize need = launcher.minimumSizeHint().expandedTo(launcher.size());
            EXPECT_TRUE(need.width() <= 1280 && need.height() <= 768)
                << lang.toStdString() << " launcher " << need.width() << "x" << need.height();
            launcher.hide();
        }
        {
            session(QStringLiteral("bent"), lang);
            QPointer<TfrmMain> w = new TfrmMain;
            w->show();
            w->tmStartupTimer();
            w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2);
            walkPages(w, w->pgcMain, lang + QStringLiteral(" register"));
            delete w.data();
        }
        {
            session(QStringLiteral("bent"), lang);
            QPointer<TfrmTpMain> w = new TfrmTpMain;
            w->show();
            QCoreApplication::processEvents();
            walkPages(w, w->pgcMain, lang + QStringLiteral(" trial plan"));
            delete w.data();
        }
        {
            session(QStringLiteral("eva"), lang);
            QPointer<normeditor::TfrmNormEdit> w = new normeditor::TfrmNormEdit;
            w->show();
            QCoreApplication::processEvents();
            walkPages(w, w->findChild<QTabWidget*>(), lang + QStringLiteral(" norm editor"));
            delete w.data();
        }
    }
}

// The commands of the module windows that open a dialog or a window, each given twice, in
// each language: no key, no standard button of another language, and one window at a time.
TEST_F(LanguageWalk, EveryDialogACommandOpensShowsNoKeyInAnyLanguageAndOpensOnce)
{
    setDialogRunner({}); // the dialogs run as in the program; the inspector closes them
    terminals::wireTerminalWindows();
    const auto unwire = qScopeGuard([] { setTerminalWindowHooks({}); });
    TfrmTpMain::execDialog() = [](QDialog& d) { return d.exec(); };
    WindowInspector inspector;
    QString where;
    QString lang;
    inspector.inspect = [&](QWidget* w) {
        const QString name = where + QStringLiteral(" / ") + QString::fromLatin1(w->metaObject()->className());
        expectNoKeys(w, name);
        const QStringList foreign = foreignStandardButtons(w, lang);
        EXPECT_TRUE(foreign.isEmpty()) << name.toStdString() << ": "
                                       << foreign.join(QStringLiteral(" | ")).toStdString();
        // One window of its kind at a time.
        int same = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->metaObject() == w->metaObject()) ++same;
        EXPECT_EQ(same, 1) << name.toStdString();
    };
    qApp->installEventFilter(&inspector);
    const auto remove = qScopeGuard([&] { qApp->removeEventFilter(&inspector); });
    auto give = [&](QAction* a, const QString& at) {
        ASSERT_TRUE(a) << at.toStdString();
        if (!a->isEnabled()) return;
        where = at + QStringLiteral(" ") + a->objectName();
        a->trigger();
        a->trigger();
        QCoreApplication::processEvents();
    };

    for (const char* language : {"da", "en", "no", "sv"}) {
        lang = QString::fromLatin1(language);
        {
            session(QStringLiteral("bent"), lang);
            QPointer<TfrmMain> w = new TfrmMain;
            inspector.ignored = {w.data()};
            w->show();
            w->tmStartupTimer();
            w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2);
            const struct {
                int page;
                std::initializer_list<const char*> commands;
            } register_[] = {
                {pgList,
                 {"acForsVrt", "acFsGruppe", "acKontakt", "acBasetidlighed", "acSetup", "acAbout", "acViewLog",
                  "acHtAdmin", "acAddNotat", "FlytKardexTilAndenTrivelsksenhedAction"}},
                {pgGrundbeh, {"acAdd"}},
                {pgDesign, {"acDesignWizard"}},
                {pgForsbeh, {"acAdd"}},
                {pgMaalparm, {"acAddMaaltid", "acAdd"}},
                {pgNotater, {"acEditNotat"}},
            };
            for (const auto& p : register_) {
                w->pgcMain->setCurrentIndex(p.page);
                QCoreApplication::processEvents();
                for (const char* c : p.commands)
                    give(w->action(QLatin1String(c)),
                         lang + QStringLiteral(" register ") + w->pgcMain->tabText(p.page));
            }
            delete w.data();
        }
        {
            session(QStringLiteral("bent"), lang);
            QPointer<TfrmTpMain> w = new TfrmTpMain;
            inspector.ignored = {w.data()};
            w->show();
            QCoreApplication::processEvents();
            for (int page = 0; page < w->pgcMain->count(); ++page) {
                if (!w->pgcMain->isTabEnabled(page)) continue;
                w->pgcMain->setCurrentIndex(page);
                QCoreApplication::processEvents();
                for (const char* c : {"acAdd", "acAddMaaltid", "acEditPlanret", "acEditFakbet", "acAbout"})
                    give(w->action(QLatin1String(c)),
                         lang + QStringLiteral(" trial plan ") + w->pgcMain->tabText(page));
            }
            delete w.data();
        }
        {
            session(QStringLiteral("eva"), lang);
            QPointer<normeditor::TfrmNormEdit> w = new normeditor::TfrmNormEdit;
            inspector.ignored = {w.data()};
            w->show();
            QCoreApplication::processEvents();
            for (QAction* a : w->findChildren<QAction*>())
                if (a->objectName() == QLatin1String("acAdd") || a->objectName() == QLatin1String("acAbout"))
                    give(a, lang + QStringLiteral(" norm editor"));
            delete w.data();
        }
    }
    // The walk reached the dialogs it is about.
    for (const char* kind :
         {"fennaro::TdlNotat", "fennaro::TfrmForsVrt", "fennaro::TfrmFsGrupper", "fennaro::TdlSetBasetidlighed",
          "fennaro::TFKontakt", "fennaro::TfrmMaaltidEdit", "fennaro::TdlgPlanret", "fennaro::normeditor::TdlgAddNorm",
          "fennaro::terminals::TfrmHtLists", "fennaro::terminals::TfrmLog", "fennaro::terminals::TdlSetting"})
        EXPECT_TRUE(inspector.seen.contains(QString::fromLatin1(kind))) << kind << "\n"
                                                                        << inspector.seen.join(u' ').toStdString();
}

#if __has_include("MapView.h")
// The language is switched while the overview map is open over the register window: the map is
// ended first, no window is destroyed under its event loop, and the switch goes through.
TEST_F(LanguageWalk, SwitchingLanguageWithTheOverviewMapOpenEndsTheMapFirst)
{
    session(QStringLiteral("eva"), QStringLiteral("da"));
    TfrmStartMain launcher(m_dm.get());
    wireTrialRegister(launcher);
    launcher.show();
    launcher.acStartPcvl->trigger();
    QPointer<QWidget> registerWindow;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmMain*>(w) && w->isVisible()) registerWindow = w;
    ASSERT_TRUE(registerWindow);
    // The window has started (its trial list read) before the person opens the map.
    QElapsedTimer started;
    started.start();
    auto* reg = qobject_cast<TfrmMain*>(registerWindow.data());
    while (!reg->dtm()->cdKardex()->active() && started.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    ASSERT_TRUE(reg->dtm()->cdKardex()->active());
    QAction* other = nullptr;
    for (QAction* a : launcher.popLanguages->actions())
        if (!a->isChecked() && !a->isSeparator() && a->data().isValid()) other = a;
    ASSERT_TRUE(other);
    const int image = other->data().toInt();

    // From within the map's event loop, as the window's language menu does.
    bool mapOpen = false;
    QTimer::singleShot(300, &launcher, [&] {
        mapOpen = QApplication::activeModalWidget() != nullptr;
        launcher.setLanguage(image);
    });
    showOverviewMap(registerWindow, QStringLiteral("Kort"), true);
    EXPECT_TRUE(mapOpen);
    // The map returned on a window still alive; the switch comes once its loop is over.
    QElapsedTimer t;
    t.start();
    while (registerWindow && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(registerWindow) << "the register window stayed";
    EXPECT_NE(m_dm->languageId(), QStringLiteral("da"));
    launcher.hide();
}
#endif
