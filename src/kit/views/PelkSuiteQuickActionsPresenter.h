#pragma once
// The suite quick-actions strip: chips that drive the memory manager, the
// process killer and the sensor monitor, for each sibling that is not the
// host and can be reached (its tool or its desktop entry is on disk). Chips
// 1, 2 and 4 run headless through the bus; the others write the sibling's
// command file and wake or start it. Each outcome goes, as one line, to the
// `onFeedback` held at the click.

#include "localization/PelkLanguage.h"
#include "suite/PelkKillLiveStatus.h"
#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteCommandResult.h"
#include "suite/PelkVirtualMemorySummary.h"
#include "views/PelkQuickActionChipModel.h"
#include "views/PelkSuiteActionRunner.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <optional>

class PelkSuiteQuickActionsPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Hosts build it with what they know of the siblings")
    Q_PROPERTY(PelkQuickActionChipModel *chips READ chips CONSTANT)
    // False: the strip shows nothing at all.
    Q_PROPERTY(bool hasChips READ hasChips NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
public:
    explicit PelkSuiteQuickActionsPresenter(QObject *parent = nullptr);

    // Each change of the inputs looks for the siblings on disk again.
    void setCurrentApp(PelkSuiteApp app);
    void setVMSummary(const std::optional<PelkVirtualMemorySummary> &summary);
    void setKillStatus(const std::optional<PelkKillLiveStatus> &status);
    void setLanguage(PelkLanguage language);
    void setCompact(bool compact);
    void setOnFeedback(std::function<void(const QString &)> onFeedback) { m_onFeedback = std::move(onFeedback); }
    void setRunner(PelkSuiteActionRunner runner);
    Q_INVOKABLE void refreshReachability();

    PelkQuickActionChipModel *chips() { return &m_chips; }
    bool hasChips() const { return m_chips.rowCount() > 0; }
    bool compact() const { return m_compact; }
    QString heading() const;

    // The outcome of a headless chip; "is not installed" for a refused file route.
    static QString headlessFeedback(int number, const PelkSuiteCommandResult &result, PelkLanguage language);
    static QString notInstalledText(PelkSuiteApp sibling, PelkLanguage language);
    static QString confirmation(int number, PelkLanguage language);

    // Chip 1 to 9; numbers without a chip on the strip do nothing.
    Q_INVOKABLE void trigger(int number);

Q_SIGNALS:
    void changed();
    void feedback(const QString &text);

private:
    void rebuild();
    void report(const QString &text);

    PelkSuiteApp m_currentApp = PelkSuiteApp::pelkTask;
    std::optional<PelkVirtualMemorySummary> m_summary;
    std::optional<PelkKillLiveStatus> m_killStatus;
    PelkLanguage m_language = PelkLanguage::en;
    bool m_compact = false;
    std::function<void(const QString &)> m_onFeedback;
    PelkSuiteActionRunner m_runner;
    std::array<bool, 3> m_reachable{}; // PelkRAM, PelkKill, PelkPulse
    PelkQuickActionChipModel m_chips;
};
