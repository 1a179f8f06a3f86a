// Qt's own buttons speak the session's language: Qt's file where Debian ships
// one, our texts where it does not, and a switch replaces the last language.
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#ifdef FENNARO_TEST_PRINTING
#include "PrintDialogTexts.h"
#endif

#include <gtest/gtest.h>

using namespace fennaro;

TEST(QtTranslations, TheStandardButtonsFollowTheSessionsLanguage)
{
    const struct {
        const char* language;
        const char* yes;
        const char* no;
        const char* cancel;
    } cases[] = {
        {"da", "Ja", "Nej", "Annuller"}, {"no", "Ja", "Nei", "Avbryt"},   {"sv", "Ja", "Nej", "Avbryt"},
        {"en", "Yes", "No", "Cancel"},   {"da", "Ja", "Nej", "Annuller"},
    };
    for (const auto& c : cases) {
        installQtTranslations(QString::fromLatin1(c.language));
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(u'&'), QString::fromUtf8(c.yes)) << c.language;
        EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove(u'&'), QString::fromUtf8(c.no)) << c.language;
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QString::fromUtf8(c.cancel)) << c.language;
    }
    installQtTranslations(QStringLiteral("en"));
}

TEST(QtTranslations, FileDialogsAndTextMenusFollowTheSessionsLanguage)
{
    const QStringList english = {QStringLiteral("Look in:"), QStringLiteral("File &name:"),
                                 QStringLiteral("Files of type:")};
    for (const char* language : {"da", "no", "sv", "en"}) {
        installQtTranslations(QString::fromLatin1(language));
        QFileDialog dialog(nullptr, QStringLiteral("Vælg fil"), QDir::tempPath());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList shown;
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            shown << l->text();
        QLineEdit field;
        field.setText(QStringLiteral("x"));
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        for (const QAction* a : menu->actions())
            if (!a->isSeparator()) shown << a->text().section(u'\t', 0, 0);
        const bool isEnglish = qstrcmp(language, "en") == 0;
        for (const QString& text : english)
            EXPECT_EQ(shown.contains(text), isEnglish) << language << " " << text.toStdString();
        EXPECT_EQ(shown.contains(QStringLiteral("Select All")), isEnglish)
            << language << " " << shown.join(u'|').toStdString();
    }
    installQtTranslations(QStringLiteral("en"));
}

// The kind of an entry in the file dialog's list, which Qt's own Danish file leaves English,
// and the message box's details button.
TEST(QtTranslations, TheFileListsKindsFollowTheSessionsLanguage)
{
    const struct {
        const char* language;
        const char* folder;
        const char* details; // the message box's button for its long details
    } cases[] = {{"da", "Mappe", "Vis detaljer..."},
                 {"no", "Mappe", "Vis detaljer..."},
                 {"sv", "Mapp", "Visa detaljer..."},
                 {"en", "Folder", "Show Details..."}};
    for (const auto& c : cases) {
        installQtTranslations(QString::fromLatin1(c.language));
        EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
                  QString::fromUtf8(c.folder))
            << c.language;
        EXPECT_EQ(QCoreApplication::translate("QMessageBox", "Show Details..."), QString::fromUtf8(c.details))
            << c.language;
    }
    installQtTranslations(QStringLiteral("en"));
}

#ifdef FENNARO_TEST_PRINTING

// Qt's print dialog and its page setup and preview speak the session's language: no text of the
// English dialog is left in a Danish, Norwegian or Swedish session.
TEST(QtTranslations, ThePrintDialogsFollowTheSessionsLanguage)
{
    installQtTranslations(QStringLiteral("en"));
    const QStringList english = fennaro::testing::printDialogTexts();
    ASSERT_TRUE(english.contains(QStringLiteral("Write PDF file"))) << english.join(u'|').toStdString();
    for (const char* language : {"no", "sv", "da"}) {
        installQtTranslations(QString::fromLatin1(language));
        const QStringList left = fennaro::testing::englishTextsLeft(english, fennaro::testing::printDialogTexts());
        EXPECT_TRUE(left.isEmpty()) << language << ": " << left.join(QStringLiteral(" | ")).toStdString();
    }
    installQtTranslations(QStringLiteral("en"));
}
#endif
