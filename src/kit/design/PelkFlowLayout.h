#pragma once
// Places its visible children left to right at their implicit sizes and wraps
// them into further lines (PelkFlowGeometry). Without a width of its own it
// is one line wide; with one, its implicit height is that of the wrapped lines.

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class PelkFlowLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
public:
    explicit PelkFlowLayout(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal lineSpacing);

Q_SIGNALS:
    void spacingChanged();
    void lineSpacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;
    void componentComplete() override;

private:
    QList<QQuickItem *> laidOutChildren() const;
    void watch(QQuickItem *child);

    qreal m_spacing = 8;
    qreal m_lineSpacing = 8;
};
