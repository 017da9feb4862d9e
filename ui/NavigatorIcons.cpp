/*
 * Paints every navigator glyph with QPainter and hands the result out as a QIcon. icon() calls
 * render() twice for each pixel ratio, once per colour, so one call paints ten pixmaps and nothing
 * is cached. render() prepares the pixmap, pen and brush, and draw() and its helpers take their
 * colour from that painter, so they need it set up first.
 */
#include "ui/NavigatorIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor enabledColour(0x20, 0x20, 0x20);
const QColor disabledColour(0xa8, 0xa8, 0xa8);

// Common screen scales, so the icon is drawn, never stretched, on all of them.
constexpr qreal pixelRatios[] = {1.0, 1.25, 1.5, 2.0, 3.0};

constexpr qreal strokeWidth = 2.0;

}

QIcon NavigatorIcons::icon(Glyph glyph)
{
    QIcon icon;
    for (const qreal ratio : pixelRatios) {
        icon.addPixmap(render(glyph, enabledColour, ratio), QIcon::Normal);
        icon.addPixmap(render(glyph, disabledColour, ratio), QIcon::Disabled);
    }
    return icon;
}

QPixmap NavigatorIcons::render(Glyph glyph, const QColor& colour, qreal pixelRatio)
{
    // The side in device pixels: 16 at ratio 1.0, 20 at 1.25, 24 at 1.5, 48 at 3.0.
    const int side = qRound(glyphSize * pixelRatio);
    QPixmap pixmap(side, side);
    // Set before the painter opens, so that it works in logical units and the same 16-unit layout
    // fills the pixmap at each ratio.
    pixmap.setDevicePixelRatio(pixelRatio);
    // A new QPixmap has undefined contents, so the background has to be cleared.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(colour);
    draw(painter, glyph);
    return pixmap;
}

// All shapes are laid out on a 16-unit square, centred on (8, 8).
void NavigatorIcons::draw(QPainter& painter, Glyph glyph)
{
    const QBrush fill = painter.brush();
    switch (glyph) {
    case First:
        drawBar(painter, 4);
        drawTriangle(painter, {7, 8}, -1);
        break;
    case Prior:
        drawTriangle(painter, {5.5, 8}, -1);
        break;
    case Next:
        drawTriangle(painter, {10.5, 8}, +1);
        break;
    case Last:
        drawTriangle(painter, {9, 8}, +1);
        drawBar(painter, 10);
        break;
    case Insert:
        // fillRect() ignores the round-capped pen, so the bars are exactly 2 units thick with
        // square ends.
        painter.fillRect(QRectF(3, 7, 10, 2), fill);
        painter.fillRect(QRectF(7, 3, 2, 10), fill);
        break;
    case Delete:
        painter.fillRect(QRectF(3, 7, 10, 2), fill);
        break;
    case Edit:
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygonF({QPointF(8, 4), QPointF(13, 12), QPointF(3, 12)}));
        break;
    case Post:
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({QPointF(3.5, 8.5), QPointF(6.5, 11.5), QPointF(12.5, 4.5)}));
        break;
    case Cancel:
        painter.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        painter.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
        break;
    case Refresh:
        drawRefresh(painter);
        break;
    }
}

// `direction` is -1 for a triangle pointing left, +1 for one pointing right.
void NavigatorIcons::drawTriangle(QPainter& painter, QPointF tip, qreal direction)
{
    // The base lies 5 units behind the tip: for Prior, tip 5.5 and direction -1 give 10.5, which
    // centres the triangle on 8.
    const qreal baseX = tip.x() - direction * 5;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({tip, QPointF(baseX, 3), QPointF(baseX, 13)}));
    painter.restore();
}

void NavigatorIcons::drawBar(QPainter& painter, qreal x)
{
    painter.fillRect(QRectF(x, 3, 2, 10), painter.brush());
}

// Three quarters of a circle, running anticlockwise from the top to the
// right-hand side, where an arrowhead points on towards the gap.
void NavigatorIcons::drawRefresh(QPainter& painter)
{
    const QRectF circle(3.5, 3.5, 9, 9);
    QPainterPath arc;
    arc.arcMoveTo(circle, 90);
    // Angles start at three o'clock and grow anticlockwise: from 90, a sweep of 270 ends at (12.5,
    // 8), the middle of the arrowhead's base.
    arc.arcTo(circle, 90, 270);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    QPen pen = painter.pen();
    // A round cap would run 1 unit past the arc's start and narrow the gap.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawPath(arc);
    painter.setPen(Qt::NoPen);
    // Taken from the local pen, because the painter's own is NoPen by now.
    painter.setBrush(pen.color());
    painter.drawPolygon(QPolygonF({QPointF(12.5, 3.5), QPointF(15.5, 8), QPointF(9.5, 8)}));
    painter.restore();
}
