#pragma once
// The virtual-memory gauge card: status colour, state badges, the physical
// and virtual gauges, four stat pills and the memory manager's buttons. It
// renders the summary its host hands it and never reads the telemetry bus.
// Smart Offload and Thaw run headless and report to the `onFeedback` held at
// the click; Disk Lab writes the memory manager's command file and says nothing.

#include "localization/PelkLanguage.h"
#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteCommandResult.h"
#include "suite/PelkVirtualMemorySummary.h"
#include "views/PelkSuiteActionRunner.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class PelkVirtualMemoryGaugePresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Hosts build it with the summary they read")
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString stateBadge READ stateBadge NOTIFY changed)
    Q_PROPERTY(QColor stateBadgeFill READ stateBadgeFill NOTIFY changed)
    Q_PROPERTY(bool showsLiveBadge READ showsLiveBadge NOTIFY changed)
    Q_PROPERTY(QString liveBadge READ liveBadge CONSTANT)
    Q_PROPERTY(QColor liveBadgeFill READ liveBadgeFill CONSTANT)
    // Empty: no effective badge.
    Q_PROPERTY(QString effectiveBadge READ effectiveBadge NOTIFY changed)
    // {title, valueText, fraction, tint}: physical, then virtual.
    Q_PROPERTY(QVariantList gauges READ gauges NOTIFY changed)
    // {label, value, detail, tint}: swap, pools, sparse disks, RAM disks / frozen.
    Q_PROPERTY(QVariantList statPills READ statPills NOTIFY changed)
    // {action, title, symbol, isActive}; empty when the memory manager is out of reach.
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)
public:
    enum class Action { smartOffload, thaw, diskLab };

    explicit PelkVirtualMemoryGaugePresenter(QObject *parent = nullptr);

    // Each change of the inputs looks for the memory manager on disk again.
    void setSummary(const PelkVirtualMemorySummary &summary);
    void setLanguage(PelkLanguage language);
    void setAccentColor(const QColor &color);
    void setSourceApp(PelkSuiteApp app);
    void setOnFeedback(std::function<void(const QString &)> onFeedback) { m_onFeedback = std::move(onFeedback); }
    void setRunner(PelkSuiteActionRunner runner);

    static QColor statusColorFor(const PelkVirtualMemorySummary &summary);
    // A fraction at or below 0 (or NaN) gives 0; above 0 at least 4.
    Q_INVOKABLE static double fillWidth(double fraction, double trackWidth);
    // The outcome a Smart Offload or Thaw result is shown as.
    static QString feedbackText(Action action, const PelkSuiteCommandResult &result, PelkLanguage language);

    QColor statusColor() const;
    QString title() const;
    QString stateBadge() const;
    QColor stateBadgeFill() const;
    bool showsLiveBadge() const;
    static QString liveBadge() { return QStringLiteral("PelkRAM Live"); }
    static QColor liveBadgeFill();
    QString effectiveBadge() const;
    QVariantList gauges() const;
    QVariantList statPills() const;
    QVariantList buttons() const;

    // "smartOffload", "thaw" or "diskLab".
    Q_INVOKABLE void trigger(const QString &action);
    void trigger(Action action);

Q_SIGNALS:
    void changed();
    // Every outcome handed to the host, also without a C++ callback.
    void feedback(const QString &text);

private:
    void refreshReach();
    const PelkVirtualMemorySummary &summary() const;

    std::optional<PelkVirtualMemorySummary> m_summary;
    PelkLanguage m_language = PelkLanguage::en;
    QColor m_accent;
    PelkSuiteApp m_sourceApp = PelkSuiteApp::pelkTask;
    std::function<void(const QString &)> m_onFeedback;
    PelkSuiteActionRunner m_runner;
    bool m_cliAvailable = false;
    bool m_installed = false;
};
