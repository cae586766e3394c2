#pragma once
// A ready-made controller for a transient floating panel that shows one QML
// component: created on first use, shown centred on the screen under the
// pointer or on an anchor, hidden on demand, on Escape or, if asked, when it
// loses the keyboard. The content is built afresh at every show, so its local
// state starts over.

#include "PelkFloatingNSPanel.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QQmlComponent;

class PelkFloatingPanelController : public QObject {
    Q_OBJECT

public:
    PelkFloatingPanelController(QSizeF size, bool dismissOnResignKey, std::function<void()> onDismiss,
                                QObject *parent = nullptr);
    ~PelkFloatingPanelController() override;

    bool isVisible() const;
    // `anchorFrame` in global coordinates puts the panel's bottom-left on the
    // anchor's and overrides centring.
    void show(bool centeredOnActiveScreen, std::optional<QRectF> anchorFrame, QQmlComponent *content,
              const QVariantMap &initialProperties = {});
    void toggle(bool centeredOnActiveScreen, std::optional<QRectF> anchorFrame, QQmlComponent *content,
                const QVariantMap &initialProperties = {});
    void hide();

    QSizeF size() const { return m_size; }
    PelkFloatingNSPanel *panel() const { return m_panel.get(); }

    // Where the pointer is, for choosing the screen; QCursor::pos() by default.
    std::function<QPointF()> pointerLocation;

private:
    PelkFloatingNSPanel *ensurePanel();

    QSizeF m_size;
    bool m_dismissOnResignKey;
    std::function<void()> m_onDismiss;
    std::unique_ptr<PelkFloatingNSPanel> m_panel;
};
