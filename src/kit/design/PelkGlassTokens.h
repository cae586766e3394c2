#pragma once
// The thirteen fixed colours of the glass surfaces, borders and texts that
// sit on a ground, with the status colours and the two accents. Also the QML
// singleton PelkGlassTokens (same names as properties). Views take every
// colour from here or from their presenter, never from a literal.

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
    // Plain colours and the few fixed surfaces the app's views draw beside the
    // glass tokens; they are not part of the catalogue the gallery shows.
    Q_PROPERTY(QColor white READ white CONSTANT)
    Q_PROPERTY(QColor black READ black CONSTANT)
    Q_PROPERTY(QColor clear READ clear CONSTANT)
    // The focus sibling's signal green: live sessions, tear-off and drop targets.
    Q_PROPERTY(QColor signal READ signal CONSTANT)
    // The deep emerald of a focus drop target's glow.
    Q_PROPERTY(QColor dropGlow READ dropGlow CONSTANT)
    // The ring around the control that has the keyboard focus from the
    // keyboard: the design's cyan accent, seen on every ground and glass.
    Q_PROPERTY(QColor focusRing READ focusRing CONSTANT)
    // Opaque fills of popups, menus and tooltips.
    Q_PROPERTY(QColor popupSurface READ popupSurface CONSTANT)
    Q_PROPERTY(QColor menuSurface READ menuSurface CONSTANT)
    Q_PROPERTY(QColor moveMenuSurface READ moveMenuSurface CONSTANT)
    Q_PROPERTY(QColor tooltipSurface READ tooltipSurface CONSTANT)
    Q_PROPERTY(QColor helpTipSurface READ helpTipSurface CONSTANT)
    Q_PROPERTY(QColor walletSurface READ walletSurface CONSTANT)
    // The two gradients of the mini panel's cards: the docked focus session and the companion.
    Q_PROPERTY(QColor focusCardTop READ focusCardTop CONSTANT)
    Q_PROPERTY(QColor focusCardBottom READ focusCardBottom CONSTANT)
    Q_PROPERTY(QColor companionTop READ companionTop CONSTANT)
    Q_PROPERTY(QColor companionBottom READ companionBottom CONSTANT)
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

    static QColor white();
    static QColor black();
    static QColor clear();
    static QColor signal();
    static QColor dropGlow();
    static QColor focusRing();
    static QColor popupSurface();
    static QColor menuSurface();
    static QColor moveMenuSurface();
    static QColor tooltipSurface();
    static QColor helpTipSurface();
    static QColor walletSurface();
    static QColor focusCardTop();
    static QColor focusCardBottom();
    static QColor companionTop();
    static QColor companionBottom();

    static QVariantList catalogue();

    // `color` at another opacity (its own alpha is replaced, not multiplied).
    Q_INVOKABLE QColor faded(const QColor &color, double opacity) const;
    // The fill of a row or segment under the pointer or keyboard: surface3, else nothing.
    Q_INVOKABLE QColor highlightFill(bool highlighted) const;
    // A pressed and a hovered accent-filled button.
    Q_INVOKABLE QColor pressedFill(const QColor &accent) const;
    Q_INVOKABLE QColor hoveredFill(const QColor &accent) const;

    // 0xRRGGBB at an opacity, for QML (see pelkColor).
    Q_INVOKABLE QColor hex(quint32 rgb, double opacity = 1.0) const;
};
