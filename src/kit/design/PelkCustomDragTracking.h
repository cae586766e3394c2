#pragma once
// Marks an item that handles its own drags: a floating panel never turns a
// press on it, or on anything inside it, into a window move.
//   Item { PelkCustomDragTracking.enabled: true }

#include <QObject>
#include <QtQml/qqml.h>

class PelkCustomDragTracking : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PelkCustomDragTracking is an attached marker")
    QML_ATTACHED(PelkCustomDragTracking)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit PelkCustomDragTracking(QObject *parent = nullptr) : QObject(parent) {}

    static PelkCustomDragTracking *qmlAttachedProperties(QObject *object) { return new PelkCustomDragTracking(object); }

    // Whether `object` carries the marker, switched on.
    static bool isMarked(QObject *object);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled)
    {
        if (m_enabled == enabled)
            return;
        m_enabled = enabled;
        Q_EMIT enabledChanged();
    }

Q_SIGNALS:
    void enabledChanged();

private:
    bool m_enabled = true;
};
