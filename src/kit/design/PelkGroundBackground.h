#pragma once
// The full-window ground: the palette's three stops from the top-left to the
// bottom-right corner, under a faint white glow centred on the top-left
// corner that fades out 520 pixels away.

#include "design/PelkProductPalette.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

class PelkGroundBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString productPalette READ productPalette WRITE setProductPalette NOTIFY productPaletteChanged)
public:
    explicit PelkGroundBackground(QQuickItem *parent = nullptr);

    QString productPalette() const { return m_palette.rawValue(); }
    void setProductPalette(const QString &name);

    void paint(QPainter *painter) override;

    static constexpr double glowStartRadius = 20;
    static constexpr double glowEndRadius = 520;
    static constexpr double glowOpacity = 0.09;
    // The whole ground, for any painter (the item, tests, the benchmark).
    static void paintGround(QPainter &painter, const QRectF &rect, PelkProductPalette palette);

Q_SIGNALS:
    void productPaletteChanged();

private:
    PelkProductPalette m_palette = PelkProductPalette::deepCobalt;
};
