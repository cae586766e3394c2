#pragma once
// A blurred, rounded shadow painted on the CPU: the software renderer the
// views run on draws no shader effects. The item covers the shadow's whole
// extent; the casting shape is the item's rectangle inset by `blurRadius`.

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class PelkSoftShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal blurRadius READ blurRadius WRITE setBlurRadius NOTIFY blurRadiusChanged)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
public:
    explicit PelkSoftShadow(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal blurRadius() const { return m_blurRadius; }
    void setBlurRadius(qreal radius);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    void paint(QPainter *painter) override;

    // The shadow of a rounded rectangle `shape` blurred by `blurRadius`, in an
    // image of `size` (the shape sits inset by the blur radius).
    static QImage render(QSize size, qreal cornerRadius, qreal blurRadius, const QColor &color);

Q_SIGNALS:
    void colorChanged();
    void blurRadiusChanged();
    void cornerRadiusChanged();

private:
    void invalidate();

    QColor m_color = QColor(0, 0, 0, 89);
    qreal m_blurRadius = 12;
    qreal m_cornerRadius = 0;
    QImage m_cache;
};
