#pragma once
// The suite mark as an item: PelkBrandMarkGeometry painted into the item's
// box, transparent around the pieces.

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class PelkSuiteMark : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit PelkSuiteMark(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};
