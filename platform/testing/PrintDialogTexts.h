#pragma once
// What a person reads in Qt's print dialog, its page setup and its preview, as the program opens
// them (titles, labels, buttons, group titles and tabs, without mnemonics), and which of the
// English dialog's texts are left in another language. Only for tests that link Qt's printing.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTabWidget>

namespace fennaro::testing {

inline QStringList readableTexts(QWidget* dialog)
{
    QStringList out{dialog->windowTitle()};
    for (const QLabel* l : dialog->findChildren<QLabel*>())
        out << l->text();
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        out << b->text();
    for (const QGroupBox* g : dialog->findChildren<QGroupBox*>())
        out << g->title();
    for (const QTabWidget* t : dialog->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            out << t->tabText(i);
    for (QString& t : out)
        t = t.remove(u'&').trimmed();
    out.removeAll(QString());
    return out;
}

inline QStringList printDialogTexts()
{
    QPrinter printer;
    QStringList out;
    {
        QPrintDialog d(&printer);
        d.show();
        // The options the dialog hides at first.
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text().contains(QStringLiteral(">>"))) b->click();
        out << readableTexts(&d);
    }
    {
        QPageSetupDialog d(&printer);
        d.show();
        out << readableTexts(&d);
    }
    {
        QPrintPreviewDialog d(&printer);
        d.show();
        out << readableTexts(&d);
    }
    return out;
}

// The English dialogs' texts still shown, but for words the languages share with English.
inline QStringList englishTextsLeft(const QStringList& english, const QStringList& shown)
{
    static const QSet<QString> shared{QStringLiteral("OK"),       QStringLiteral("Type:"), QStringLiteral("Start:"),
                                      QStringLiteral("Standard"), QStringLiteral("..."),   QStringLiteral("Printer")};
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList left;
    for (const QString& t : shown)
        if (english.contains(t) && !shared.contains(t) && t.contains(word) && !left.contains(t)) left << t;
    return left;
}

} // namespace fennaro::testing
