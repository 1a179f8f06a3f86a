#include "LanguageFlags.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace fennaro {
namespace {

// A Nordic cross flag on a grid of w x h units: the cross's bars start at x0/y0 and are t wide;
// an inner cross (Norway) of width ti in its middle when given.
struct Nordic {
    int w, h, x0, y0, t;
    QColor field, cross;
    int ti = 0;
    QColor inner = QColor();
};

void drawNordic(QPainter& p, const Nordic& f)
{
    p.fillRect(QRectF(0, 0, f.w, f.h), f.field);
    p.fillRect(QRectF(f.x0, 0, f.t, f.h), f.cross);
    p.fillRect(QRectF(0, f.y0, f.w, f.t), f.cross);
    if (f.ti > 0) {
        const qreal d = (f.t - f.ti) / 2.0;
        p.fillRect(QRectF(f.x0 + d, 0, f.ti, f.h), f.inner);
        p.fillRect(QRectF(0, f.y0 + d, f.w, f.ti), f.inner);
    }
}

// The Union flag on a 60 x 30 grid.
void drawUnion(QPainter& p)
{
    const QColor blue(0x01, 0x21, 0x69), red(0xC8, 0x10, 0x2E);
    p.fillRect(QRectF(0, 0, 60, 30), blue);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 6));
    p.drawLine(QLineF(0, 0, 60, 30));
    p.drawLine(QLineF(60, 0, 0, 30));
    // The red saltire lies off centre, turning clockwise.
    p.save();
    p.setClipRect(QRectF(0, 0, 30, 15));
    p.setPen(QPen(red, 2));
    p.drawLine(QLineF(0, 1, 30, 16));
    p.setClipRect(QRectF(30, 15, 30, 15));
    p.drawLine(QLineF(30, 14, 60, 29));
    p.setClipRect(QRectF(30, 0, 30, 15));
    p.drawLine(QLineF(61, 0, 31, 15));
    p.setClipRect(QRectF(0, 15, 30, 15));
    p.drawLine(QLineF(29, 15, -1, 30));
    p.restore();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRectF(25, 0, 10, 30), Qt::white);
    p.fillRect(QRectF(0, 10, 60, 10), Qt::white);
    p.fillRect(QRectF(27, 0, 6, 30), red);
    p.fillRect(QRectF(0, 12, 60, 6), red);
}

QPixmap flagPixmap(const QString& id, const QSize& size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor red(0xC8, 0x10, 0x2E);
    auto onGrid = [&](qreal w, qreal h) { p.scale(size.width() / w, size.height() / h); };
    if (id == u"da") {
        onGrid(37, 28);
        drawNordic(p, {37, 28, 12, 12, 4, red, Qt::white});
    } else if (id == u"no") {
        onGrid(22, 16);
        drawNordic(p, {22, 16, 6, 6, 4, QColor(0xBA, 0x0C, 0x2F), Qt::white, 2, QColor(0x00, 0x20, 0x5B)});
    } else if (id == u"sv") {
        onGrid(16, 10);
        drawNordic(p, {16, 10, 5, 4, 2, QColor(0x00, 0x6A, 0xA7), QColor(0xFE, 0xCC, 0x00)});
    } else if (id == u"en") {
        onGrid(60, 30);
        drawUnion(p);
    }
    p.resetTransform();
    // A thin grey edge keeps white parts apart from a white menu.
    p.setPen(QColor(0, 0, 0, 70));
    p.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    return pm;
}

} // namespace

QIcon languageFlag(const QString& languageId)
{
    const QString id = languageId.trimmed().toLower();
    if (id != u"da" && id != u"en" && id != u"no" && id != u"sv") return QIcon();
    QIcon icon;
    for (const QSize s : {QSize(24, 16), QSize(36, 24), QSize(48, 32)})
        icon.addPixmap(flagPixmap(id, s));
    return icon;
}

} // namespace fennaro
