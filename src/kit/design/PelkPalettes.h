#pragma once
// The product palettes for QML. Views hold a palette as its name in a
// property called `productPalette` (every Item already has `palette`).

#include "design/PelkProductPalette.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PelkPalettes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList names READ names CONSTANT)
public:
    explicit PelkPalettes(QObject *parent = nullptr) : QObject(parent) {}

    static QStringList names();
    // An unknown name is a programming error in a view: it is reported as a
    // warning (which fails the view's test) and deepCobalt is drawn.
    static PelkProductPalette resolve(const QString &name);

    Q_INVOKABLE QColor accent(const QString &name) const { return resolve(name).accentColor(); }
    // topLeft, middle, bottomRight.
    Q_INVOKABLE QVariantList ground(const QString &name) const;
};
