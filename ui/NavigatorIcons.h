#pragma once

#include <QIcon>

class QPainter;

// The navigator's pictures, drawn rather than loaded so they stay sharp at
// any screen scale and need no resource files.
class NavigatorIcons {
public:
    enum Glyph { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    static constexpr int glyphSize = 16;

    // Dark glyph for the normal mode, a light grey one for the disabled mode,
    // each at several pixel ratios.
    static QIcon icon(Glyph glyph);

private:
    static QPixmap render(Glyph glyph, const QColor& colour, qreal pixelRatio);
    static void draw(QPainter& painter, Glyph glyph);
    static void drawTriangle(QPainter& painter, QPointF tip, qreal direction);
    static void drawBar(QPainter& painter, qreal x);
    static void drawRefresh(QPainter& painter);
};
