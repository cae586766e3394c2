#pragma once
// Turns the colour token names the credits presenters hand out ("success",
// "borderSubtle", …) into colours for QML, at an opacity.

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PelkCreditsColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit PelkCreditsColors(QObject *parent = nullptr) : QObject(parent) {}

    // A PelkGlassTokens colour by name; transparent for an unknown or empty name.
    static std::optional<QColor> color(const QString &token);
    Q_INVOKABLE QColor token(const QString &name, double opacity = 1.0) const;
};
