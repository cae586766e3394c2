#pragma once
// How the glass components look in each state: the two button styles, the
// glass input field and the toast banner. One table, read by the QML
// components and by the tests.

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

struct PelkButtonLook {
    QColor fill;
    QColor border;       // transparent: no border
    QColor foreground;
    double opacity;
    double scale;
    double cornerRadius;
    double horizontalPadding;
    double verticalPadding;
    double fontPoints;
    int fontWeight;
    int animationMs;     // 0: the state change is not animated
};

struct PelkToastLook {
    QString symbol;
    QColor tint;         // of the symbol
    QColor fill;
    QColor border;
    QColor text;
    QColor shadow;
    double shadowRadius;
    double shadowOffsetY;
    double horizontalPadding;
    double verticalPadding;
    double spacing;
    double fontPoints;
    int fontWeight;
};

class PelkComponentStyles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Kind { Primary, Glass, InputField };
    Q_ENUM(Kind)

    explicit PelkComponentStyles(QObject *parent = nullptr) : QObject(parent) {}

    static PelkButtonLook lookFor(Kind kind, bool active, bool pressed);
    // A disabled control fades whatever its state; the styles name no look of their own for it.
    static constexpr double disabledOpacity = 0.45;
    // An error toast differs only in its symbol and its tint, never red.
    static PelkToastLook toastFor(bool isError);

    // The look as a plain object (fill, border, foreground, opacity, scale,
    // cornerRadius, horizontalPadding, verticalPadding, fontPixels, fontWeight,
    // animationMs). QML passes `active` and `pressed` from its own properties,
    // so a binding that calls this follows both.
    Q_INVOKABLE QVariantMap look(PelkComponentStyles::Kind kind, bool active, bool pressed) const;
    // symbol, tint, fill, border, text, shadow, shadowRadius, shadowOffsetY,
    // horizontalPadding, verticalPadding, spacing, fontPixels, fontWeight.
    Q_INVOKABLE QVariantMap toast(bool isError) const;
};
