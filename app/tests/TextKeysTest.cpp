// Every "string." key the program's sources ask the translation service for has its text in each of
// the four languages on the stand-in server, so no session shows a key or the Danish default written
// into the program.
#include "AppServerProcess.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Keys of the sources, with the file that first names each; test folders are not the program.
QHash<QString, QString> textKeysSourceKeys()
{
    static const QRegularExpression key(QStringLiteral("\"(string\\.[A-Za-z0-9_.]+)\""));
    QHash<QString, QString> keys;
    const QString root = QStringLiteral(FENNARO_SOURCE_DIR);
    for (const char* module :
         {"app", "design", "foundation", "normeditor", "platform", "register", "terminals", "trialplan"}) {
        QDirIterator it(root + u'/' + QLatin1String(module), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("/tests/"))) continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (const QRegularExpressionMatch& m : key.globalMatch(text))
                if (!keys.contains(m.captured(1))) keys.insert(m.captured(1), path.mid(root.size() + 1));
        }
    }
    // The language cache's field type for a text column: a word of its file format, not a key.
    keys.remove(QStringLiteral("string.uni"));
    return keys;
}

} // namespace

TEST(TextKeys, EveryKeyTheProgramUsesHasItsTextInEachLanguage)
{
    fennaro::testing::AppServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    // The names some module holds in all four languages.
    const QString stored =
        server
            .storedValue(QStringLiteral(
                "select group_concat(text_name, char(10)) from (select text_name from language_strings "
                "where text_name like 'string.%' and trim(text) <> '' group by application_module, text_name "
                "having count(distinct languageid) = 4)"))
            .toString();
    // Keys are looked up without regard to case, as the translation service does.
    const QStringList names = stored.toLower().split(u'\n');
    const QSet<QString> whole(names.begin(), names.end());
    const QHash<QString, QString> keys = textKeysSourceKeys();
    ASSERT_GT(keys.size(), 100) << "the sources were not found under " FENNARO_SOURCE_DIR;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QString name = it.key().toLower();
        if (whole.contains(name)) continue;
        // A key the code completes ("string.statusDesign" + "On"/"Off") is a key of its completions.
        const bool completed = std::any_of(whole.cbegin(), whole.cend(), [&](const QString& n) {
            return n.startsWith(name) && n.size() > name.size();
        });
        EXPECT_TRUE(completed) << it.key().toStdString() << " (" << it.value().toStdString()
                               << ") has no text in every language";
    }
}

// A dialog's cancel button carries one word in each language, the word of the standard buttons, so a
// person reads one button as one command; the exchange's own button stops a running exchange ("Afbryd").
TEST(TextKeys, EveryCancelButtonCarriesItsLanguagesOneWord)
{
    fennaro::testing::AppServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const struct {
        const char* language;
        const char* word;
    } cases[] = {{"da", "Annuller"}, {"en", "Cancel"}, {"no", "Avbryt"}, {"sv", "Avbryt"}};
    for (const auto& c : cases) {
        const QString others =
            server
                .storedValue(QStringLiteral("select group_concat(application_module || '.' || text_name || ' = ' || "
                                            "text, char(10)) from language_strings where languageid = '%1' and "
                                            "(text_name glob 'btnCancel*.caption' or text_name glob "
                                            "'btnAnnuller*.caption') and application_module <> 'frmUpdateHT' "
                                            "and replace(text, '&', '') <> '%2'")
                                 .arg(QLatin1String(c.language), QString::fromUtf8(c.word)))
                .toString();
        EXPECT_TRUE(others.isEmpty()) << c.language << ":\n" << others.toStdString();
    }
    // The reconcile dialog's choices and its buttons: two commands, two words, in every language.
    const QString twice =
        server
            .storedValue(QStringLiteral(
                "select group_concat(languageid || ': ' || text, char(10)) from (select languageid, "
                "replace(text, '&', '') as text from language_strings where application_module = "
                "'ReconcileErrorForm' and (text_name glob 'rb*.caption' or text_name glob 'btn*.caption') "
                "group by languageid, replace(text, '&', '') having count(*) > 1)"))
            .toString();
    EXPECT_TRUE(twice.isEmpty()) << twice.toStdString();
    // The texts the program writes before the server's arrive say the same word.
    const QString root = QStringLiteral(FENNARO_SOURCE_DIR);
    for (const char* module :
         {"design", "foundation", "normeditor", "platform", "register", "terminals", "trialplan"}) {
        QDirIterator it(root + u'/' + QLatin1String(module), {QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("/tests/"))) continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(f.readAll());
            EXPECT_FALSE(text.contains(QStringLiteral("\"Annullér\"")) ||
                         text.contains(QStringLiteral("\"&Annullér\"")))
                << path.mid(root.size() + 1).toStdString() << " writes \"Annullér\"";
        }
    }
}
