#pragma once
// The thirteen fixed colours of the glass surfaces, borders and texts that
// sit on a ground, with the status colours and the two accents. Also the QML
// singleton PelkGlassTokens (same names as properties).

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PelkGlassTokens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor surface1 READ surface1 CONSTANT)
    Q_PROPERTY(QColor surface2 READ surface2 CONSTANT)
    Q_PROPERTY(QColor surface3 READ surface3 CONSTANT)
    Q_PROPERTY(QColor borderSubtle READ borderSubtle CONSTANT)
    Q_PROPERTY(QColor borderStrong READ borderStrong CONSTANT)
    Q_PROPERTY(QColor textPrimary READ textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor textMuted READ textMuted CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor accentViolet READ accentViolet CONSTANT)
    Q_PROPERTY(QColor accentCyan READ accentCyan CONSTANT)
    // Every token as {name, color}, in the table's order (for galleries and pickers).
    Q_PROPERTY(QVariantList catalogue READ catalogue CONSTANT)
public:
    explicit PelkGlassTokens(QObject *parent = nullptr) : QObject(parent) {}

    static QColor surface1();
    static QColor surface2();
    static QColor surface3();
    static QColor borderSubtle();
    static QColor borderStrong();
    static QColor textPrimary();
    static QColor textSecondary();
    static QColor textMuted();
    static QColor success();
    static QColor warning();
    static QColor danger();
    static QColor accentViolet();
    static QColor accentCyan();

    static QVariantList catalogue();

    // 0xRRGGBB at an opacity, for QML (see pelkColor).
    Q_INVOKABLE QColor hex(quint32 rgb, double opacity = 1.0) const;
};
