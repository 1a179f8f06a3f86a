// The launcher, the trial register with each of its pages, the trial plan with
// each of its pages and the norm editor, in Danish, English, Norwegian and
// Swedish: no visible text is a translation key ("memDesign.text",
// "CbxStadium.items[0]", "string.restart") or the placeholder of a missing
// text, in titles, labels, buttons, tabs, menus, drop-down lists and grids;
// no caption or message is the Danish text of a key that has its own text in
// the session's language (English, Norwegian and Swedish sessions), no caption names a
// raw column, no message names one or is taller than the screen; and the
// launcher fits the smallest screen. The same for every dialog and window the
// module windows' commands open, whose standard buttons also speak the
// session's language, and a command given twice gives one window. Help from
// every module shows a page the server serves, in the session's language.
#include "AppServerProcess.h"
#include "BrowserWindow.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DataGrid.h"
#include "Global.h"
#include "LookupHandler.h"
#include "MainWindow.h"
#if __has_include("MapView.h")
#include "MapView.h"
#endif
#include "MaalparmDialogs.h"
#include "NormEdit.h"
#include "Patience.h"
#include "PrintDialogTexts.h"
#include "QtServices.h"
#include "QtTranslations.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterWiring.h"
#include "SettingsStore.h"
#include "StartMain.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TdtmTrialPlan.h"
#include "TerminalHooks.h"
#include "TerminalWindows.h"
#include "TestDoubles.h"
#include "TpMain.h"
#include "TpMeasurementDialogs.h"
#include "TpMeasurementPage.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "TypedDate.h"
#include "WindowTitle.h"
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
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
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

// "<object>: <text>" for each date or time shown in another form than the date fields' own
// ("14.12.2026", "14.12.2026 08:52"): ISO stamps, other separators, other orders. A date has its
// year in full ("21-3-10" is a fertiliser's formula).
QStringList otherDateForms(QWidget* top)
{
    static const QRegularExpression dateLike(QStringLiteral(
        R"((?<![\d.,/-])(\d{4}-\d{1,2}-\d{1,2}(?:T[\d:.]+)?|\d{1,2}[./-]\d{1,2}[./-]\d{4}(?: \d{1,2}:\d{2}(?::\d{2})?)?)(?![\d.,/-]))"));
    const QString sep = QRegularExpression::escape(QString(dataset::typedDateSeparator()));
    const QRegularExpression own(QStringLiteral(R"(^\d{2}%1\d{2}%1\d{4}(?: \d{2}:\d{2})?$)").arg(sep));
    QStringList found;
    auto check = [&](const QObject* o, const QString& text) {
        for (auto it = dateLike.globalMatch(text); it.hasNext();) {
            const QString date = it.next().captured(1);
            if (!own.match(date).hasMatch()) found << o->objectName() + QStringLiteral(": ") + date;
        }
    };
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top)) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) check(l, l->text());
        if (auto* e = qobject_cast<QLineEdit*>(w)) check(e, e->text());
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
            const QAbstractItemModel* m = v->model();
            for (int c = 0; c < m->columnCount(); ++c)
                for (int r = 0; r < std::min(m->rowCount(), 200); ++r)
                    check(v, m->index(r, c).data().toString());
        }
    }
    return found;
}

// A caption as the translations hold it: without its mnemonic, blanks, a trailing
// colon or ellipsis.
QString plainCaption(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    for (const QString& end : {QStringLiteral("..."), QStringLiteral("…"), QStringLiteral(":")})
        if (text.endsWith(end)) text.chop(end.size());
    return text.trimmed();
}

// A-Z folded to a-z, nothing else: as SQLite's lower() folds a text.
QString asciiLower(QString s)
{
    for (QChar& c : s)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
    return s;
}

// What the server's translations and tables say about a shown text.
struct TextRows {
    // Per language: Danish texts of keys whose own text in that language differs,
    // less every text that language uses itself (a word both languages share).
    QHash<QString, QSet<QString>> danishOnly;
    QHash<QString, QList<QRegularExpression>> danishMessages; // the same, for texts with values put in
    QSet<QString> anyTranslation;                             // every text of every language
    // Per language: Danish texts of norm items whose own text in that language differs.
    QHash<QString, QSet<QString>> danishNormTexts;
    QSet<QString> columns; // every column of every table, as spelt there

    void load(const QString& dbPath)
    {
        const QString name = QStringLiteral("walkTexts");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dbPath);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) read(db);
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    void read(QSqlDatabase& db)
    {
        // Each key's Danish text beside its text in every other language, the key's module and
        // name paired whatever their case (as SQLite's lower() folds it: A-Z only). Paired here by a
        // hash: the same join in the query compared every row with every other, and took most
        // of this program's time.
        QHash<QString, QSet<QString>> own;
        struct Row {
            QString language;
            QString key;
            QString text;
        };
        QList<Row> others;
        QMultiHash<QString, QString> danishByKey;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT languageid, application_module, text_name, text FROM language_strings"));
        while (q.next()) {
            const QString language = q.value(0).toString();
            const QString raw = q.value(3).toString();
            const QString text = plainCaption(raw);
            anyTranslation.insert(text);
            own[language].insert(text);
            if (q.isNull(0) || q.isNull(1) || q.isNull(2) || q.isNull(3)) continue;
            Row row{language, asciiLower(q.value(1).toString()) + QChar(0x1f) + asciiLower(q.value(2).toString()), raw};
            if (language == QLatin1String("da"))
                danishByKey.insert(row.key, row.text);
            else
                others.append(std::move(row));
        }
        QList<std::pair<QString, QString>> differing; // language, the key's Danish text
        for (const Row& row : others)
            for (const QString& danish : danishByKey.values(row.key))
                if (danish != row.text) differing.append({row.language, danish});
        static const QRegularExpression placeholder(QStringLiteral(R"(%(?:\d|s|d|n|f|g|\.\d+f))"));
        for (const auto& [language, danishText] : differing) {
            const QString danish = plainCaption(danishText);
            danishOnly[language].insert(danish);
            // A message with values: its fixed words, long enough to be this text only.
            if (danish.contains(placeholder) && QString(danish).remove(placeholder).size() >= 12) {
                QStringList parts = danish.split(placeholder);
                for (QString& part : parts)
                    part = QRegularExpression::escape(part);
                danishMessages[language].append(
                    QRegularExpression(QStringLiteral("^") + parts.join(QStringLiteral(".*")) + QStringLiteral("$"),
                                       QRegularExpression::DotMatchesEverythingOption));
            }
        }
        for (auto it = danishOnly.begin(); it != danishOnly.end(); ++it)
            it.value() -= own.value(it.key());
        q.exec(QStringLiteral("SELECT o.languageid, d.lsnbet_text FROM reg_norm_language d JOIN reg_norm_language o ON "
                              "o.norm = d.norm AND o.lsnnr = d.lsnnr AND o.languageid <> 'da' WHERE d.languageid = "
                              "'da' AND o.lsnbet_text <> d.lsnbet_text"));
        while (q.next())
            danishNormTexts[q.value(0).toString()].insert(q.value(1).toString().trimmed());
        QStringList tables;
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (q.next())
            tables << q.value(0).toString();
        for (const QString& t : tables) {
            QSqlQuery c(db);
            c.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(t));
            while (c.next())
                columns.insert(c.value(1).toString());
        }
    }
};

// A column's own name shown where a person reads a caption: spelt as the table spells it,
// and no translation of any language reads so.
bool isRawColumn(const TextRows& rows, const QString& shown)
{
    const QString t = plainCaption(shown);
    return t.size() > 1 && rows.columns.contains(t) && !rows.anyTranslation.contains(t);
}

// The captions of a window a person reads as the program's words (not the data it shows):
// titles, labels, buttons, group boxes, tabs, column titles and placed actions.
QList<QPair<const QObject*, QString>> captions(QWidget* top)
{
    QList<QPair<const QObject*, QString>> out;
    out.append({top, top->windowTitle()});
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top)) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) out.append({l, l->text()});
        if (auto* b = qobject_cast<QAbstractButton*>(w)) out.append({b, b->text()});
        if (auto* g = qobject_cast<QGroupBox*>(w)) out.append({g, g->title()});
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                out.append({t, t->tabText(i)});
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c)
                out.append({v, v->model()->headerData(c, Qt::Horizontal).toString()});
    }
    for (QAction* a : top->findChildren<QAction*>())
        if (a->isVisible() && !a->associatedObjects().isEmpty()) out.append({a, a->text()});
    return out;
}

// "<object>: <text>" for each caption in Danish where the session's language has its own
// text, and for each caption that is a raw column name.
QStringList foreignOrRawCaptions(QWidget* top, const QString& language, const TextRows& rows)
{
    QStringList found;
    const QSet<QString> danish = language != u"da" ? rows.danishOnly.value(language) : QSet<QString>();
    for (const auto& [o, text] : captions(top)) {
        if (text.trimmed().isEmpty()) continue;
        if (danish.contains(plainCaption(text)))
            found << o->objectName() + QStringLiteral(": Danish \"") + text + u'"';
        else if (isRawColumn(rows, text))
            found << o->objectName() + QStringLiteral(": column \"") + text + u'"';
    }
    return found;
}

// "<object>: <text>" for each line of a grid cell of the window that is Danish in an English,
// Norwegian or Swedish session: a text of the program's or a norm item's that has its own text in the
// session's language, or Ja/Nej in English. The data people typed is theirs and not looked at.
QStringList danishCells(QWidget* top, const QString& language, const TextRows& rows)
{
    QStringList found;
    if (language == u"da") return found;
    QSet<QString> danish = rows.danishOnly.value(language) + rows.danishNormTexts.value(language);
    if (language == u"en") danish += QSet<QString>{QStringLiteral("Ja"), QStringLiteral("Nej")};
    for (auto* v : top->findChildren<QAbstractItemView*>()) {
        if (!v->isVisibleTo(top) || !v->model()) continue;
        const QAbstractItemModel* m = v->model();
        for (int r = 0; r < std::min(m->rowCount(), 200); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                for (const QString& line :
                     m->index(r, c).data().toString().split(QRegularExpression(QStringLiteral("[\\r\\n]+")))) {
                    QString t = line.trimmed();
                    // A time shown after its number ("2 Ved høst") is read without the number.
                    static const QRegularExpression number(QStringLiteral("^\\d+\\s+"));
                    const QString words = QString(t).remove(number);
                    if (!t.isEmpty() && (danish.contains(t) || danish.contains(words)))
                        found << v->objectName() + QStringLiteral(": Danish \"") + t + u'"';
                }
    }
    return found;
}

// What is wrong with a message the session was shown: Danish in an English, Norwegian or Swedish
// session, a raw column name in quotes, or a box taller or wider than the screen.
QStringList messageFaults(const ScriptedPrompt::Asked& m, const QString& language, const TextRows& rows)
{
    QStringList found;
    const QSet<QString> danish = language != u"da" ? rows.danishOnly.value(language) : QSet<QString>();
    if (danish.contains(plainCaption(m.text))) found << QStringLiteral("Danish");
    if (language != u"da")
        for (const QRegularExpression& danishMessage : rows.danishMessages.value(language))
            if (danishMessage.match(plainCaption(m.text)).hasMatch()) {
                found << QStringLiteral("Danish");
                break;
            }
    static const QRegularExpression quoted(QStringLiteral(R"([\"“”]([^\"“”]{2,40})[\"“”])"));
    for (auto it = quoted.globalMatch(m.text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (isRawColumn(rows, name)) found << QStringLiteral("column \"") + name + u'"';
    }
    const auto box = makePromptBox(m.kind, m.title, m.text, {PromptButton::Ok}, PromptButton::Ok);
    const QSize need = box->sizeHint();
    if (need.height() > 768 || need.width() > 1280)
        found << QStringLiteral("%1x%2 box").arg(need.width()).arg(need.height());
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

// The help window as the help viewer uses it: records the addresses it is given.
class RecordingHelpWindow final : public IPrintBrowser {
public:
    explicit RecordingHelpWindow(std::shared_ptr<QStringList> shown) : m_shown(std::move(shown)) {}
    QString url() const override { return m_current; }
    bool setUrl(const QString& value) override
    {
        m_current = value.trimmed();
        return true;
    }
    void ResetToSplash() override {}
    void UseForHelp() override {}
    void UseForReport() override {}
    void ShowModal() override { m_shown->append(m_current); }
    void Show() override { m_shown->append(m_current); }

private:
    std::shared_ptr<QStringList> m_shown;
    QString m_current;
};

struct Fetched {
    int status = 0;
    QString body;
};

Fetched fetch(const QString& address)
{
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(address)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    Fetched f;
    f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return f;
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
        ASSERT_TRUE(m_server.start(QString(), 20000, {QStringLiteral("--web-port"), QStringLiteral("0")}))
            << m_server.errorString().toStdString();
        m_rows.load(m_server.dbPath());
        ASSERT_FALSE(m_rows.danishOnly.value(QStringLiteral("sv")).isEmpty());
        ASSERT_FALSE(m_rows.columns.isEmpty());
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
        expectMessagesRead();
        FreeGlobalInstance();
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
        FreeGlobalInstance();
        TLookupHandler::FreeInstance();
        m_dm.reset();
        m_dm = std::make_unique<TdtmCommon>(QStringList{});
        m_dm->setRestarter(&m_restarter);
        m_dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
        m_dm->testLogin(user, QStringLiteral("demo"));
        m_dm->setLanguageId(language);
        expectMessagesRead();
        m_lang = language;
        TfrmStartup::LoadLanguageStringsFromDatabase(m_dm.get());
        installQtTranslations(language);
        SettingsStore& s = SettingsStore::user();
        s.writeString(QStringLiteral("FormSetup"), QStringLiteral("base"), QStringLiteral("11, Landsforsøg Sjælland"));
        s.writeString(QStringLiteral("FormSetup"), QStringLiteral("hostaar"), QStringLiteral("2025"));
        // The program's registry over the session: its help window records what it is shown.
        std::shared_ptr<ICommonContext> common(m_dm.get(), [](ICommonContext*) {});
        auto shown = m_helpShown;
        SetGlobalInstance(std::make_shared<TGlobal>(
            [common] {
                FactoryWiring wiring;
                wiring.common = common;
                return std::make_shared<TAbstractFactory>(wiring);
            },
            [shown]() -> std::unique_ptr<IPrintBrowser> { return std::make_unique<RecordingHelpWindow>(shown); }));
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
        const QStringList foreign = foreignOrRawCaptions(window, m_lang, m_rows);
        EXPECT_TRUE(foreign.isEmpty()) << where.toStdString() << ": "
                                       << foreign.join(QStringLiteral(" | ")).toStdString();
        const QStringList dates = otherDateForms(window);
        EXPECT_TRUE(dates.isEmpty()) << where.toStdString() << ": dates "
                                     << dates.join(QStringLiteral(" | ")).toStdString();
    }
    // The messages shown since the last look, read as a person of the session reads them.
    void expectMessagesRead()
    {
        for (qsizetype i = m_promptsRead; i < m_prompt.asked.size(); ++i) {
            const QStringList faults = messageFaults(m_prompt.asked[i], m_lang, m_rows);
            EXPECT_TRUE(faults.isEmpty())
                << m_lang.toStdString() << " message \"" << m_prompt.asked[i].text.left(200).toStdString()
                << "\": " << faults.join(QStringLiteral(" | ")).toStdString();
        }
        m_promptsRead = m_prompt.asked.size();
    }

    // The commands of the module windows that open a dialog or a window, each given as give does,
    // in the language: the register's on its pages, the trial plan's on its pages, the norm editor's.
    // withRegister and withPlan look further in each window before it goes.
    void giveEveryCommand(const QString& lang, WindowInspector& inspector,
                          const std::function<void(QAction*, const QString&)>& give,
                          const std::function<void(TfrmMain*)>& withRegister = {},
                          const std::function<void(TfrmTpMain*)>& withPlan = {})
    {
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
            if (withRegister) withRegister(w);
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
            if (withPlan) withPlan(w);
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

    QTemporaryDir m_dir;
    fennaro::testing::AppServerProcess m_server;
    ScriptedPrompt m_prompt;
    RecordingShell m_shell;
    FakeClock m_clock;
    std::unique_ptr<ScopedServices> m_services;
    NoRestart m_restarter;
    std::unique_ptr<TdtmCommon> m_dm;
    std::function<int(QDialog&)> m_planDialogs;
    TextRows m_rows;
    std::shared_ptr<QStringList> m_helpShown = std::make_shared<QStringList>();
    QString m_lang;
    qsizetype m_promptsRead = 0;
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
            // What the status bar says while the list and the measurements are read.
            QStringList progress;
            {
                auto shown = w->dtm()->onStartProgress;
                w->dtm()->onStartProgress = [&progress, shown](int max, const QString& text) {
                    progress << text;
                    if (shown) shown(max, text);
                };
            }
            w->dtm()->cdKardex()->close();
            w->dtm()->cdKardex()->open();
            w->dtm()->cdKardex()->locate(QStringLiteral("id"), 3);
            walkPages(w, w->pgcMain, lang + QStringLiteral(" register"));
            // The weekly plan of a trial with activities of every kind, on each of its sub-pages: no
            // program or norm text in Danish where the session's language has its own.
            w->pgcMain->setTabVisible(pgUgeplan, true);
            w->pgcMain->setCurrentIndex(pgUgeplan);
            if (auto* up = w->findChild<QTabWidget*>(QStringLiteral("pgcUgePlan"))) {
                for (int i = 0; i < up->count(); ++i) {
                    up->setCurrentIndex(i);
                    QCoreApplication::processEvents();
                    const QStringList danish = danishCells(w, lang, m_rows);
                    EXPECT_TRUE(danish.isEmpty())
                        << lang.toStdString() << " weekly plan / " << up->tabText(i).toStdString() << ": "
                        << danish.join(QStringLiteral(" | ")).toStdString();
                }
            } else {
                ADD_FAILURE() << "no weekly plan sub-pages";
            }
            w->pgcMain->setCurrentIndex(pgList);
            const QSet<QString> danishOnly = lang != u"da" ? m_rows.danishOnly.value(lang) : QSet<QString>();
            for (const QString& text : std::as_const(progress))
                EXPECT_FALSE(danishOnly.contains(plainCaption(text)))
                    << lang.toStdString() << " status \"" << text.toStdString() << '"';
            EXPECT_FALSE(progress.isEmpty()) << lang.toStdString();
            // A refusal a person provokes names the field as shown, in the session's language.
            w->pgcMain->setCurrentIndex(pgGrundopl);
            QCoreApplication::processEvents();
            if (auto* easting = w->findChild<QLineEdit*>(QStringLiteral("edEasting"));
                easting && easting->isEnabled() && !easting->isReadOnly()) {
                const QString before = easting->text();
                const qsizetype asked = m_prompt.asked.size();
                easting->setText(QStringLiteral("20x6"));
                emit easting->editingFinished();
                EXPECT_GT(m_prompt.asked.size(), asked) << lang.toStdString() << " no refusal of 20x6";
                expectMessagesRead();
                easting->setText(before);
                emit easting->editingFinished();
            }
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

namespace {

// A button's Alt letter (from "&" in its caption); none for a caption without one.
QString altLetter(const QString& caption)
{
    const QKeySequence m = QKeySequence::mnemonic(caption);
    return m.isEmpty() ? QString() : m.toString();
}

// The shortcuts buttons have of their own, beside their captions' Alt letters.
const struct {
    const char* window;
    const char* button;
    const char* keys;
} kOwnShortcuts[] = {{"fennaro::TfrmForsVrt", "btnTilfoej", "Ctrl+O"},
                     {"fennaro::TfrmForsVrt", "btnSlet", "Ctrl+S"},
                     {"fennaro::TfrmFsGrupper", "btnTilfoej", "Ctrl+O"},
                     {"fennaro::TfrmFsGrupper", "btnSlet", "Ctrl+S"}};

} // namespace

// Every dialog and window the module windows open, in each language: their commands, each given
// twice, and the dialogs the pages open from their trees and grids, as they make them. No key, no
// standard button of another language, one window of a kind at a time; a dialog as wide as its
// whole title as the window manager frames it (" — Fennaro" and the frame's buttons included); a
// button keeps the shortcut it has of its own (Ctrl+O and Ctrl+S in the hosts' and the groups'
// windows), and no two buttons or labelled fields of a window share an Alt letter.
TEST_F(LanguageWalk, EveryDialogReadsWholeInTheSessionsLanguageKeepsItsShortcutsAndOpensOnce)
{
    const QString displayName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Fennaro")); // as the program names itself
    const auto unname = qScopeGuard([displayName] { QGuiApplication::setApplicationDisplayName(displayName); });
    setDialogRunner({}); // the dialogs run as in the program; the inspector closes them
    terminals::wireTerminalWindows();
    const auto unwire = qScopeGuard([] { setTerminalWindowHooks({}); });
    TfrmTpMain::execDialog() = [](QDialog& d) { return d.exec(); };
    WindowInspector inspector;
    QString where;
    QString lang;
    QSet<QString> ownShortcuts;
    auto look = [&](QWidget* w) {
        const QString kind = QString::fromLatin1(w->metaObject()->className());
        const QString name = where + QStringLiteral(" / ") + kind;
        expectNoKeys(w, name);
        // A message box or dialog fits the smallest screen: a person reaches its buttons.
        const QSize need = w->minimumSizeHint().expandedTo(w->size());
        EXPECT_TRUE(need.width() <= 1280 && need.height() <= 768)
            << name.toStdString() << " " << need.width() << "x" << need.height();
        const QStringList foreign = foreignStandardButtons(w, lang);
        EXPECT_TRUE(foreign.isEmpty()) << name.toStdString() << ": "
                                       << foreign.join(QStringLiteral(" | ")).toStdString();
        // One window of its kind at a time.
        int same = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->metaObject() == w->metaObject()) ++same;
        EXPECT_EQ(same, 1) << name.toStdString();
        // Its whole title in the window manager's title bar.
        if (qobject_cast<QDialog*>(w)) {
            EXPECT_GE(w->width(), wholeTitleWidth(w))
                << name.toStdString() << ": \"" << shownWindowTitle(w).toStdString() << "\" in " << w->width() << " px";
        }
        // Its Alt letters, each once; the shortcuts of its own, in every language.
        QHash<QString, QString> letters; // Alt letter -> the caption that has it
        auto take = [&](const QString& caption) {
            const QString letter = altLetter(caption);
            if (letter.isEmpty()) return;
            EXPECT_FALSE(letters.contains(letter))
                << name.toStdString() << ": " << letter.toStdString() << " in \"" << caption.toStdString()
                << "\" and \"" << letters.value(letter).toStdString() << '"';
            letters.insert(letter, caption);
        };
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(w) && !qobject_cast<QToolButton*>(b) && b->window() == w) take(b->text());
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->buddy() && l->isVisibleTo(w) && l->window() == w) take(l->text());
        for (const auto& own : kOwnShortcuts) {
            if (kind != QLatin1String(own.window)) continue;
            auto* b = w->findChild<QAbstractButton*>(QLatin1String(own.button));
            ASSERT_TRUE(b) << name.toStdString() << " " << own.button;
            EXPECT_EQ(b->shortcut(), QKeySequence(QLatin1String(own.keys)))
                << name.toStdString() << " " << own.button << " \"" << b->text().toStdString() << '"';
            ownShortcuts << kind + u'.' + QLatin1String(own.button);
        }
    };
    inspector.inspect = look;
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
    // The dialogs the pages open from their trees and grids.
    auto shown = [&](QDialog& d, const QString& at) {
        where = at;
        inspector.ignored << &d;
        d.show();
        QCoreApplication::processEvents();
        inspector.seen << QString::fromLatin1(d.metaObject()->className());
        look(&d);
        d.reject();
    };

    for (const char* language : {"da", "en", "no", "sv"}) {
        lang = QString::fromLatin1(language);
        // The plan opens on plan 1 (unit 11, 2026), whose sample has treatments and replicates to exclude.
        SettingsStore& setup = SettingsStore::user();
        setup.writeString(QStringLiteral("TpSetup"), QStringLiteral("hostaar"), QStringLiteral("2026"));
        setup.writeString(QStringLiteral("TpSetup"), QStringLiteral("tvknr"), QStringLiteral("11"));
        setup.writeString(QStringLiteral("TpSetup"), QStringLiteral("fagomr"), QStringLiteral("1"));
        setup.writeInteger(QStringLiteral("TpSetup"), QStringLiteral("planid"), 1);
        giveEveryCommand(
            lang, inspector, give,
            [&](TfrmMain* w) {
                TfrmMpData data(w->dtm()->cdNorm08(), w);
                data.mpname = QStringLiteral("Udbytte, kerne, 85% tørstof");
                data.regdato = QDate(2025, 7, 1);
                shown(data, lang + QStringLiteral(" register"));
                TdlChangeNiveau niveau(w);
                shown(niveau, lang + QStringLiteral(" register"));
            },
            [&](TfrmTpMain* w) {
                w->pgcMain->setCurrentIndex(int(TpPage::List));
                w->dtm()->gotoPlan(1);
                for (int i = 0; i < 400 && (w->dtm()->planid_id() != 1 || w->tmNextTp->isActive()); ++i) {
                    fennaro::testing::restForEvents();
                }
                ASSERT_EQ(w->dtm()->planid_id(), 1);
                w->pgcMain->setCurrentIndex(int(TpPage::Maalparm));
                auto* page = w->findChild<TframeMaalparmP*>();
                ASSERT_TRUE(page);
                QTreeWidgetItem* parm = page->parmNodeOf(101); // a sample: treatments and replicates excluded
                ASSERT_TRUE(parm);
                page->tvMaalparm->setCurrentItem(parm);
                const auto exec = tpMeasurementExec();
                const auto restore = qScopeGuard([exec] { tpMeasurementExec() = exec; });
                int opened = 0;
                tpMeasurementExec() = [&](QDialog& d) {
                    ++opened;
                    shown(d, lang + QStringLiteral(" trial plan"));
                    return int(QDialog::Rejected);
                };
                page->openLedfra(TdlLedfrap::led);
                page->openLedfra(TdlLedfrap::gent);
                EXPECT_EQ(opened, 2) << lang.toStdString();
            });
    }
    // The walk reached the dialogs it is about.
    for (const char* kind :
         {"fennaro::TdlNotat", "fennaro::TfrmForsVrt", "fennaro::TfrmFsGrupper", "fennaro::TdlSetBasetidlighed",
          "fennaro::TFKontakt", "fennaro::TfrmMaaltidEdit", "fennaro::TdlgPlanret", "fennaro::normeditor::TdlgAddNorm",
          "fennaro::terminals::TfrmHtLists", "fennaro::terminals::TfrmLog", "fennaro::terminals::TdlSetting",
          "fennaro::TfrmMpData", "fennaro::TdlChangeNiveau", "fennaro::TdlLedfrap"})
        EXPECT_TRUE(inspector.seen.contains(QString::fromLatin1(kind))) << kind << "\n"
                                                                        << inspector.seen.join(u' ').toStdString();
    EXPECT_EQ(ownShortcuts.size(), qsizetype(std::size(kOwnShortcuts)));
}

// F1 and "Hjælp" in every module show the topic's page, served by the stand-in server in
// the session's language: the register's pages and contents, the dialogs it opens (hosts,
// groups, terminals, settings, design wizard), the trial plan and the norm editor.
TEST_F(LanguageWalk, HelpFromEveryModuleShowsAServedPageInTheSessionsLanguage)
{
    const std::shared_ptr<QStringList> shown = m_helpShown;
    for (const char* language : {"da", "en", "sv"}) {
        const QString lang = QString::fromLatin1(language);
        shown->clear();
        int asked = 0;
        {
            session(QStringLiteral("bent"), lang);
            QPointer<TfrmMain> w = new TfrmMain;
            w->show();
            w->tmStartupTimer();
            w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2);
            for (int page = 0; page < 8; ++page) {
                if (!w->pgcMain->isTabEnabled(page)) continue;
                w->pgcMain->setCurrentIndex(page);
                QCoreApplication::processEvents();
                w->action(QStringLiteral("acHelpTopic"))->trigger();
                ++asked;
            }
            w->action(QStringLiteral("acHelpContent"))->trigger();
            ++asked;
            // What the register's dialogs and the design wizard ask for, through the window.
            for (const char* topic : {"forsvrt", "forsgrp", "handterm", "indstil", "designwizzard"}) {
                w->showHelp(QString::fromLatin1(topic));
                ++asked;
            }
            delete w.data();
        }
        {
            session(QStringLiteral("bent"), lang);
            QPointer<TfrmTpMain> w = new TfrmTpMain;
            w->show();
            QCoreApplication::processEvents();
            QAction* f1 = w->findChild<QAction*>(QStringLiteral("acHelpTopic"));
            ASSERT_NE(f1, nullptr);
            EXPECT_EQ(f1->shortcut(), QKeySequence(QKeySequence::HelpContents));
            f1->trigger();
            ++asked;
            delete w.data();
        }
        {
            session(QStringLiteral("eva"), lang);
            QPointer<normeditor::TfrmNormEdit> w = new normeditor::TfrmNormEdit;
            w->show();
            QCoreApplication::processEvents();
            QAction* f1 = w->findChild<QAction*>(QStringLiteral("acHelpTopic"));
            ASSERT_NE(f1, nullptr);
            f1->trigger();
            ++asked;
            delete w.data();
        }
        ASSERT_EQ(shown->size(), asked) << lang.toStdString() << ": " << shown->join(u' ').toStdString();
        for (const QString& address : *shown) {
            EXPECT_TRUE(address.contains(QStringLiteral("/help/") + lang + u'/')) << address.toStdString();
            const Fetched page = fetch(address);
            EXPECT_EQ(page.status, 200) << address.toStdString();
            EXPECT_TRUE(page.body.contains(QStringLiteral("id=\"helpTitle\""))) << address.toStdString();
            if (lang != u"da") {
                const Fetched danish = fetch(
                    QString(address).replace(QStringLiteral("/help/") + lang + u'/', QStringLiteral("/help/da/")));
                EXPECT_EQ(danish.status, 200);
                EXPECT_NE(page.body, danish.body) << address.toStdString();
            }
        }
    }
}

#if __has_include("MapView.h")
// The language is switched while the overview map is open over the register window: the map is
// ended first, no window is destroyed under its event loop, and the switch goes through.
TEST_F(LanguageWalk, SwitchingLanguageWithTheOverviewMapOpenEndsTheMapFirst)
{
    session(QStringLiteral("finn"), QStringLiteral("da"));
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
    while (!reg->dtm()->cdKardex()->active() && started.elapsed() < fennaro::testing::patientMs(20000))
        fennaro::testing::restForEvents();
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
    while (registerWindow && t.elapsed() < fennaro::testing::patientMs(20000))
        fennaro::testing::restForEvents();
    EXPECT_FALSE(registerWindow) << "the register window stayed";
    EXPECT_NE(m_dm->languageId(), QStringLiteral("da"));
    launcher.hide();
}

namespace {

// The shown register window, once it has read its trial list.
TfrmMain* shownRegisterWindow()
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* reg = qobject_cast<TfrmMain*>(w); reg && reg->isVisible() && reg->dtm()->cdKardex()->active()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
                return reg;
            }
        if (t.elapsed() > fennaro::testing::patientMs(20000)) return nullptr;
        fennaro::testing::restForEvents();
    }
}

// A left click at a point of a widget as the window system delivers it: to the widget's window,
// where a window blocked by a modal one never sees it.
void clickAt(QWidget* w, const QPoint& at)
{
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at));
}

// The same click handed to the widget itself: under X11 the window system delivers clicks to the
// window behind a modal one holding the browser engine once that has had the focus.
void clickReaching(QWidget* w, const QPoint& at)
{
    clickAt(w, at);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

// The menu bar's menu that holds the action.
QAction* menuOf(QMenuBar* bar, const QAction* item)
{
    for (QAction* m : bar->actions())
        if (m->menu() && m->menu()->actions().contains(item)) return m;
    return nullptr;
}

// Opens the bar's menu with a click and clicks the item in it.
void clickMenuItem(QMenuBar* bar, QAction* menu, QAction* item)
{
    clickAt(bar, bar->actionGeometry(menu).center());
    QMenu* m = menu->menu();
    QElapsedTimer t;
    t.start();
    while (!m->isVisible() && t.elapsed() < fennaro::testing::patientMs(5000))
        fennaro::testing::restForEvents();
    ASSERT_TRUE(m->isVisible()) << menu->text().toStdString();
    if (item->menu()) {
        clickAt(m, m->actionGeometry(item).center());
        t.restart();
        while (!item->menu()->isVisible() && t.elapsed() < fennaro::testing::patientMs(5000))
            fennaro::testing::restForEvents();
        ASSERT_TRUE(item->menu()->isVisible()) << item->text().toStdString();
        return;
    }
    clickAt(m, m->actionGeometry(item).center());
}

} // namespace

// As the administrator opens it from Filer, before and after a language switch from the register
// window's own menu: the overview map fills the screen, and while it is open the register window
// takes no click or key (Filer does not open, no second map, no page change).
TEST_F(LanguageWalk, TheOverviewMapFromTheMenuIsMaximisedAndModalInEachLanguage)
{
    session(QStringLiteral("finn"), QStringLiteral("da"));
    TfrmStartMain launcher(m_dm.get());
    wireTrialRegister(launcher);
    launcher.show();
    launcher.acStartPcvl->trigger();

    QStringList captions;
    auto openAndTry = [&](const QString& lang) {
        TfrmMain* reg = shownRegisterWindow();
        ASSERT_TRUE(reg) << lang.toStdString();
        QMenuBar* bar = reg->menuBar();
        QAction* mapItem = reg->action(QStringLiteral("acTrivelsksEnhederOnGoogleMapsIndevaerendeAar"));
        ASSERT_TRUE(mapItem);
        QAction* filer = menuOf(bar, mapItem);
        ASSERT_TRUE(filer);
        ASSERT_TRUE(mapItem->isVisible() && mapItem->isEnabled()) << "role 5 has the overview maps";
        const int page = reg->pgcMain->currentIndex();
        const int otherPage = page == pgNotater ? pgList : pgNotater;

        int maps = 0;
        bool checked = false;
        QStringList dialogs;
        setDialogRunner([&dialogs](QDialog* d) {
            dialogs << d->objectName();
            return int(QDialog::Rejected);
        });
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* map = qobject_cast<TGoogleMapsAlleForm*>(QApplication::activeModalWidget());
            if (!map || !map->isVisible() || checked) return;
            checked = true;
            poll.stop();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            captions << map->windowTitle();
            EXPECT_EQ(map->windowTitle(), mapItem->text().remove(u'&')) << lang.toStdString();
            EXPECT_TRUE(map->isMaximized()) << lang.toStdString();
            const QRect screen = map->screen()->availableGeometry();
            EXPECT_EQ(map->frameGeometry(), screen) << lang.toStdString();

            // The register window behind it: Filer by click and by Alt+F, a tab by click, a key in
            // the trial list.
            clickReaching(bar, bar->actionGeometry(filer).center());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            EXPECT_FALSE(filer->menu()->isVisible()) << lang.toStdString() << ": Filer opened under the map";
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << lang.toStdString();
            if (filer->menu()->isVisible()) {
                // Were it open, the map item would open a second map on top.
                clickReaching(filer->menu(), filer->menu()->actionGeometry(mapItem).center());
                QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
                filer->menu()->hide();
            }
            QTest::keyClick(reg->windowHandle(), Qt::Key_F, Qt::AltModifier);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            EXPECT_FALSE(filer->menu()->isVisible()) << lang.toStdString() << ": Alt+F opened Filer under the map";
            filer->menu()->hide();
            QTabBar* tabs = reg->pgcMain->tabBar();
            clickReaching(tabs, tabs->tabRect(otherPage).center());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            EXPECT_EQ(reg->pgcMain->currentIndex(), page) << lang.toStdString() << ": a tab changed under the map";
            // A button of the list page (its dialog would open over the map).
            if (auto* serie = reg->findChild<QPushButton*>(QStringLiteral("btnSerieTilstand"));
                serie && serie->isVisible()) {
                clickReaching(serie, serie->rect().center());
                QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            }
            const int row = reg->dtm()->cdKardex()->recNo();
            QTest::keyClick(reg->grForslist, Qt::Key_Down);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            EXPECT_EQ(reg->dtm()->cdKardex()->recNo(), row) << lang.toStdString() << ": the list moved under the map";
            EXPECT_TRUE(dialogs.isEmpty())
                << lang.toStdString() << ": opened under the map: " << dialogs.join(QStringLiteral(", ")).toStdString();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TGoogleMapsAlleForm*>(w) && w->isVisible()) ++maps;
            // Esc closes it, also with the map page holding the keyboard.
            map->WebBrowser()->setFocus();
            QTest::keyClick(map->windowHandle(), Qt::Key_Escape);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            EXPECT_FALSE(map->isVisible()) << lang.toStdString() << ": Esc left the map open";
            map->close();
        });
        poll.start();
        clickMenuItem(bar, filer, mapItem);
        QElapsedTimer t;
        t.start();
        while (!checked && t.elapsed() < fennaro::testing::patientMs(20000))
            fennaro::testing::restForEvents();
        setDialogRunner([](QDialog*) { return int(QDialog::Rejected); });
        EXPECT_TRUE(checked) << lang.toStdString() << ": no overview map";
        EXPECT_EQ(maps, 1) << lang.toStdString();
        EXPECT_EQ(reg->pgcMain->currentIndex(), page);
    };

    openAndTry(QStringLiteral("da"));

    // English from the register window's own language menu; the window comes back in English.
    {
        TfrmMain* reg = shownRegisterWindow();
        ASSERT_TRUE(reg);
        QPointer<TfrmMain> before = reg;
        QMenuBar* bar = reg->menuBar();
        QMenu* languages = reg->findChild<QMenu*>(QStringLiteral("mniVaelgSprog"));
        ASSERT_TRUE(languages);
        QAction* english = nullptr;
        for (QAction* a : languages->actions())
            if (a->text().contains(QStringLiteral("English"))) english = a;
        ASSERT_TRUE(english);
        QAction* settings = menuOf(bar, languages->menuAction());
        ASSERT_TRUE(settings);
        clickMenuItem(bar, settings, languages->menuAction());
        clickAt(languages, languages->actionGeometry(english).center());
        QElapsedTimer t;
        t.start();
        while ((before || m_dm->languageId() != QStringLiteral("en")) &&
               t.elapsed() < fennaro::testing::patientMs(20000))
            fennaro::testing::restForEvents();
        ASSERT_EQ(m_dm->languageId(), QStringLiteral("en"));
        m_lang = QStringLiteral("en");
        if (!shownRegisterWindow()) launcher.acStartPcvl->trigger();
    }
    openAndTry(QStringLiteral("en"));
    ASSERT_EQ(captions.size(), 2);
    EXPECT_NE(captions[0], captions[1]) << "the map's title stayed in Danish";
    launcher.hide();
}
#endif

// Qt's print dialog, its page setup and its preview, as printing from any window opens them:
// no English text in a Danish, Norwegian or Swedish session.
TEST_F(LanguageWalk, QtsPrintDialogsSpeakTheSessionsLanguage)
{
    session(QStringLiteral("bent"), QStringLiteral("en"));
    const QStringList english = fennaro::testing::printDialogTexts();
    ASSERT_TRUE(english.contains(QStringLiteral("Write PDF file")));
    for (const char* language : {"da", "no", "sv"}) {
        session(QStringLiteral("bent"), QString::fromLatin1(language));
        const QStringList left = fennaro::testing::englishTextsLeft(english, fennaro::testing::printDialogTexts());
        EXPECT_TRUE(left.isEmpty()) << language << ": " << left.join(QStringLiteral(" | ")).toStdString();
    }
}

// The module windows' tool bars start with the launcher's "Vælg modul": one look in the register and
// the trial plan, which does not change while a window is open (another module window opening
// beside it leaves its buttons where they were).
TEST_F(LanguageWalk, TheModuleButtonLooksTheSameInBothModuleWindowsAndStaysSo)
{
    session(QStringLiteral("finn"), QStringLiteral("da"));
    TfrmStartMain launcher(m_dm.get());
    struct Look {
        QString text;
        qint64 icon = 0;
        Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly;
        QRect next; // the button beside it
    };
    const auto lookOf = [&launcher](QMainWindow* w) {
        Look l;
        QToolBar* bar = nullptr;
        for (QToolBar* b : w->findChildren<QToolBar*>())
            if (!b->actions().isEmpty() && b->actions().first() == launcher.acShow) bar = b;
        EXPECT_TRUE(bar) << w->objectName().toStdString() << ": no tool bar starts with the module button";
        if (!bar) return l;
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(launcher.acShow));
        EXPECT_TRUE(button);
        if (!button) return l;
        l.text = button->text();
        l.icon = button->icon().isNull() ? 0 : button->icon().cacheKey();
        l.style = button->toolButtonStyle();
        for (QAction* a : bar->actions())
            if (a != launcher.acShow && !a->isSeparator() && bar->widgetForAction(a)) {
                l.next = bar->widgetForAction(a)->geometry();
                break;
            }
        return l;
    };
    QPointer<TfrmMain> reg = new TfrmMain;
    reg->show();
    reg->tmStartupTimer();
    QCoreApplication::processEvents();
    const Look before = lookOf(reg);
    EXPECT_NE(before.icon, 0) << "the module button shows its picture";
    EXPECT_EQ(before.style, Qt::ToolButtonIconOnly);
    QPointer<TfrmTpMain> plan = new TfrmTpMain;
    plan->show();
    QCoreApplication::processEvents();
    const Look inPlan = lookOf(plan);
    EXPECT_EQ(inPlan.icon, before.icon);
    EXPECT_EQ(inPlan.style, before.style);
    QCoreApplication::processEvents();
    const Look after = lookOf(reg);
    EXPECT_EQ(after.icon, before.icon) << "the register's module button changed while it was open";
    EXPECT_EQ(after.next, before.next) << "the buttons beside it moved";
    delete plan.data();
    delete reg.data();
}
