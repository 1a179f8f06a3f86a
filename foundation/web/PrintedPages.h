#pragma once
// Printed pages with the program's footer: the page as the browser engine lays it
// out (a PDF), painted page by page onto the printer with, in the bottom margin,
// the footer text of the print settings on the left and the date and "page n of m"
// on the right. The engine has no footer of its own with page numbers.

#include <QByteArray>
#include <QString>

class QPrinter;

namespace fennaro {

struct PageFooter {
    QString left;    // the print settings' left footer text (may be empty)
    QString date;    // the date as the program shows dates
    QString pageOfN; // "Side %1 af %2": page number, page count
    QString right(int page, int count) const;
};

// Paints the pages of pdf onto the printer, each with the footer; false when the
// PDF cannot be read or the printer cannot be painted on.
bool printPagesWithFooter(const QByteArray& pdf, QPrinter& printer, const PageFooter& footer);

} // namespace fennaro
