#pragma once
// The memory manager's offload run as a banner: accent by outcome and
// pressure, step badge, phase title, bytes, percentage, the bar, the detail
// and the four step pills, in a regular and a compact size. It renders the
// record its host hands it; it reads nothing and starts no timer.

#include "localization/PelkLanguage.h"
#include "suite/PelkRAMOffloadLiveProgress.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class PelkOffloadBannerPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Hosts build it with the record they read")
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor fill READ fill NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    // The bar's gradient runs from this to the accent.
    Q_PROPERTY(QColor barStart READ barStart NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    // Sizes of the current size (spacing, paddings, radius, fonts, bar height, detail lines).
    Q_PROPERTY(QVariantMap metrics READ metrics NOTIFY changed)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY changed)
    Q_PROPERTY(QString stepBadge READ stepBadge NOTIFY changed)
    Q_PROPERTY(QColor stepBadgeFill READ stepBadgeFill NOTIFY changed)
    Q_PROPERTY(QString phaseTitle READ phaseTitle NOTIFY changed)
    // Empty: no byte text.
    Q_PROPERTY(QString byteText READ byteText NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    // "cancel", "dismiss" or "" (no button).
    Q_PROPERTY(QString action READ action NOTIFY changed)
    Q_PROPERTY(QString cancelTitle READ cancelTitle NOTIFY changed)
    // Empty: no detail line.
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(bool showsStepGrid READ showsStepGrid NOTIFY changed)
    // {title, symbol, semibold, tint, fill} for steps 1 to 4.
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
public:
    enum class StepState { done, current, pending };

    explicit PelkOffloadBannerPresenter(QObject *parent = nullptr);

    void setProgress(const PelkRAMOffloadLiveProgress &progress);
    void setLanguage(PelkLanguage language);
    void setCompact(bool compact);
    // Given actions decide which button shows.
    void setOnCancel(std::function<void()> onCancel);
    void setOnDismiss(std::function<void()> onDismiss);

    static QColor accentFor(const PelkRAMOffloadLiveProgress &progress);
    // fraction × 100 held to 0–100, rounded half away from zero.
    static QString percentFor(double fractionCompleted);
    static StepState stepState(const PelkRAMOffloadLiveProgress &progress, qint64 index);
    // A fraction at or below 0 gives 0; above 0 at least 6; never past the track.
    Q_INVOKABLE static double fillWidth(double fraction, double trackWidth);
    Q_INVOKABLE double fillWidth(double trackWidth) const;

    QColor accent() const;
    QColor fill() const;
    QColor border() const;
    QColor barStart() const;
    bool compact() const { return m_compact; }
    QVariantMap metrics() const;
    bool showsSpinner() const;
    QString stepBadge() const;
    QColor stepBadgeFill() const;
    QString phaseTitle() const;
    QString byteText() const;
    QString percentText() const;
    QString action() const;
    QString cancelTitle() const;
    QString detail() const;
    bool showsStepGrid() const { return !m_compact; }
    QVariantList steps() const;

    Q_INVOKABLE void cancel();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    const PelkRAMOffloadLiveProgress &progress() const;

    std::optional<PelkRAMOffloadLiveProgress> m_progress;
    PelkLanguage m_language = PelkLanguage::en;
    bool m_compact = false;
    std::function<void()> m_onCancel;
    std::function<void()> m_onDismiss;
};
