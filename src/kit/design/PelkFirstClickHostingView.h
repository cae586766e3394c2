#pragma once
// Hosts a panel's content. The first click into an inactive panel already
// reaches the control under the pointer (X11 delivers it; nothing is
// swallowed), and a press on the host's background never moves the window.

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class PelkFirstClickHostingView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PelkFirstClickHostingView(QQuickItem *parent = nullptr);
    ~PelkFirstClickHostingView() override;

    // Takes `content` as its only child, filling the view.
    void setContent(QQuickItem *content);
    QQuickItem *content() const { return m_content; }

    // Whether a press on `item` lies inside a hosting view.
    static bool isInside(const QQuickItem *item);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QPointer<QQuickItem> m_content;
};
