#pragma once
// The one type scale of the suite. Sizes are the platform's text styles in
// points; Qt 6.4 only takes whole pixel sizes, so every size is rounded with
// halves going up (12.5 becomes 13). Text is set in Inter, figures that must
// line up in JetBrains Mono (Qt 6.4 cannot switch on Inter's tabular figures).

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PelkTypography : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString textFamily READ textFamily CONSTANT)
    Q_PROPERTY(QString monospacedFamily READ monospacedFamily CONSTANT)
public:
    enum Style { LargeTitle, Title, Title2, Title3, Headline, Body, Callout, Subheadline, Footnote, Caption, Caption2 };
    Q_ENUM(Style)
    // StyleDefault takes the style's own weight (bold for the headline).
    enum Weight { StyleDefault = 0, Regular = 400, Medium = 500, Semibold = 600, Bold = 700, Heavy = 800, Black = 900 };
    Q_ENUM(Weight)
    enum Design { Standard, Rounded, Monospaced };
    Q_ENUM(Design)

    explicit PelkTypography(QObject *parent = nullptr) : QObject(parent) {}

    static QString textFamily() { return QStringLiteral("Inter"); }
    static QString monospacedFamily() { return QStringLiteral("JetBrains Mono"); }

    static double points(Style style);
    static Weight defaultWeight(Style style);
    // Whole pixels, halves rounded up.
    static int pixelSize(double points);
    static QString family(Design design);

    // A style's font; a weight of StyleDefault keeps the style's own.
    static QFont styleFont(Style style, Weight weight = StyleDefault, Design design = Standard);
    // A font at a size given in points (the Parts name sizes like 12.5 and 9.5).
    static QFont sizedFont(double points, Weight weight = Regular, Design design = Standard);

    Q_INVOKABLE QFont font(PelkTypography::Style style, PelkTypography::Weight weight = StyleDefault,
                           PelkTypography::Design design = Standard) const
    {
        return styleFont(style, weight, design);
    }
    Q_INVOKABLE QFont sized(double points, PelkTypography::Weight weight = Regular,
                            PelkTypography::Design design = Standard) const
    {
        return sizedFont(points, weight, design);
    }
    Q_INVOKABLE int px(double points) const { return pixelSize(points); }
};
