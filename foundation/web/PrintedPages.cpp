#include "PrintedPages.h"

#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryFile>

namespace fennaro {
namespace {

// Pages are painted at this resolution at most: sharp on paper, bounded in memory.
constexpr int kPaintDpi = 200;

} // namespace

QString PageFooter::right(int page, int count) const
{
    const QString pages = pageOfN.contains(QLatin1String("%2")) ? pageOfN.arg(page).arg(count) : QString::number(page);
    return date.isEmpty() ? pages : date + QStringLiteral("  ") + pages;
}

bool printPagesWithFooter(const QByteArray& pdf, QPrinter& printer, const PageFooter& footer)
{
    // The PDF reader loads a file in one step; a device would load in the background.
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) return false;
    QPdfDocument doc;
    if (doc.load(file.fileName()) != QPdfDocument::Error::None || doc.pageCount() < 1) return false;

    const QPageLayout layout = printer.pageLayout();
    printer.setFullPage(true); // paint in paper coordinates; the margins are in the PDF pages
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const double dotsPerMm = printer.resolution() / 25.4;
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter) * dotsPerMm;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    const int count = doc.pageCount();
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !printer.newPage()) return false;
        const QSizeF points = doc.pagePointSize(i);
        const int dpi = std::min(kPaintDpi, printer.resolution());
        const QImage image = doc.render(i, (points * dpi / 72.0).toSize());
        if (!image.isNull()) painter.drawImage(paper, image);
        // The footer in the middle of the bottom margin, within the side margins.
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QRectF line(paper.left() + margins.left(), paper.bottom() - margins.bottom(),
                          paper.width() - margins.left() - margins.right(), margins.bottom() * 0.6);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, footer.left);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, footer.right(i + 1, count));
    }
    return painter.end();
}

} // namespace fennaro
