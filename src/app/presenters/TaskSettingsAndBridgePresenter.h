#pragma once
// Everything the settings tab shows and every write behind its controls. It
// observes the view model and the focus bridge, so the bridge badge, the two
// sibling buttons and Play/Stop follow the bridge at once. Each control
// writes exactly its own field through updateSettings; the tab keeps no
// pending copy and shows what the view model publishes. The command-line
// probe runs again on every rebuild: nothing about the file system is cached.

#include "rows/PresenterRowsModel.h"
#include "StudioPresenter.h"

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class TaskSettingsAndBridgePresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    // Where the command-line companion is looked for: <home>/.local/bin/pelktask.
    Q_PROPERTY(QString homeDirectory READ homeDirectory WRITE setHomeDirectory NOTIFY homeDirectoryChanged)

    // Bridge card.
    Q_PROPERTY(QString bridgeTitle READ bridgeTitle NOTIFY rebuilt)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY rebuilt)
    Q_PROPERTY(QColor badgeColor READ badgeColor NOTIFY rebuilt)
    Q_PROPERTY(QColor badgeFill READ badgeFill NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *bridgeSwitches READ bridgeSwitches CONSTANT)
    Q_PROPERTY(QString syncLabel READ syncLabel NOTIFY rebuilt)
    Q_PROPERTY(bool siblingButtonsVisible READ siblingButtonsVisible NOTIFY rebuilt)
    Q_PROPERTY(QString miniHUDLabel READ miniHUDLabel NOTIFY rebuilt)
    Q_PROPERTY(QString fullStudioLabel READ fullStudioLabel NOTIFY rebuilt)
    // Workday card.
    Q_PROPERTY(QString workdayTitle READ workdayTitle NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *steppers READ steppers CONSTANT)
    Q_PROPERTY(QString breakBufferLabel READ breakBufferLabel NOTIFY rebuilt)
    Q_PROPERTY(bool breakBufferChecked READ breakBufferChecked NOTIFY rebuilt)
    // Ambient card.
    Q_PROPERTY(QString ambientTitle READ ambientTitle NOTIFY rebuilt)
    Q_PROPERTY(bool ambientPlaying READ ambientPlaying NOTIFY rebuilt)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY rebuilt)
    Q_PROPERTY(QString playSymbol READ playSymbol NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *profiles READ profiles CONSTANT)
    Q_PROPERTY(double volume READ volume NOTIFY rebuilt)
    Q_PROPERTY(double volumeMinimum READ volumeMinimum CONSTANT)
    Q_PROPERTY(double volumeMaximum READ volumeMaximum CONSTANT)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY rebuilt)
    // General card.
    Q_PROPERTY(QString generalTitle READ generalTitle NOTIFY rebuilt)
    Q_PROPERTY(QString launchAtLoginLabel READ launchAtLoginLabel NOTIFY rebuilt)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY rebuilt)
    Q_PROPERTY(QString hideDockIconLabel READ hideDockIconLabel NOTIFY rebuilt)
    Q_PROPERTY(bool hideDockIcon READ hideDockIcon NOTIFY rebuilt)
    Q_PROPERTY(QString languageLabel READ languageLabel NOTIFY rebuilt)
    Q_PROPERTY(QString language READ language NOTIFY rebuilt)
    // What the desktop lacks and how to do without it: no tray, no hot key.
    Q_PROPERTY(QString trayNote READ trayNote NOTIFY rebuilt)
    Q_PROPERTY(bool showsTrayNote READ showsTrayNote NOTIFY rebuilt)
    Q_PROPERTY(QString shortcutNote READ shortcutNote NOTIFY rebuilt)
    Q_PROPERTY(bool showsShortcutNote READ showsShortcutNote NOTIFY rebuilt)
    // Command-line card.
    Q_PROPERTY(QString cliTitle READ cliTitle NOTIFY rebuilt)
    Q_PROPERTY(bool cliLinked READ cliLinked NOTIFY cliLinkedChanged)
    Q_PROPERTY(QString cliBadgeText READ cliBadgeText NOTIFY cliLinkedChanged)
    Q_PROPERTY(QColor cliBadgeColor READ cliBadgeColor NOTIFY cliLinkedChanged)
    Q_PROPERTY(QColor cliBadgeFill READ cliBadgeFill NOTIFY cliLinkedChanged)
    Q_PROPERTY(QString cliExamples READ cliExamples CONSTANT)
    // Version and logs.
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString shortVersion READ shortVersion CONSTANT)
    Q_PROPERTY(QString buildNumber READ buildNumber CONSTANT)
    Q_PROPERTY(QString logDirectory READ logDirectory NOTIFY viewModelChanged)

public:
    enum SwitchRole { SwitchKeyRole = Qt::UserRole, SwitchLabelRole, SwitchIsOnRole };
    Q_ENUM(SwitchRole)
    enum StepperRole {
        StepperKeyRole = Qt::UserRole,
        StepperLabelRole,
        StepperValueTextRole,
        StepperCanIncreaseRole,
        StepperCanDecreaseRole,
        // What a screen reader says of the − and + buttons.
        StepperDecreaseNameRole,
        StepperIncreaseNameRole,
    };
    Q_ENUM(StepperRole)
    enum ProfileRole { ProfileKeyRole = Qt::UserRole, ProfileLabelRole, ProfileActiveRole };
    Q_ENUM(ProfileRole)

    // A stepper's range and step; stored values may lie outside it.
    struct StepperRange {
        qint64 low;
        qint64 high;
        qint64 step;
    };
    static StepperRange stepperRange(const QString &key);
    // clamp(value ± step, low, high), or nothing when that way is not offered
    // (up only below the top of the range, down only above its bottom).
    static std::optional<qint64> steppedValue(qint64 value, int direction, StepperRange range);

    // "6h 0m" for 360 (whole hours, then the remainder).
    QString capacityText(qint64 minutes) const;
    // The volume in whole percent, halves away from zero: 0.355 reads 36%.
    static QString volumeText(double volume);
    // An executable regular file, or a link to one; a directory never counts.
    static bool isExecutableFile(const QString &path);
    static QString cliPath(const QString &homeDirectory);

    explicit TaskSettingsAndBridgePresenter(QObject *parent = nullptr);

    static QColor accent() { return studioAccent(); }
    static QColor focusAccent() { return studioFocusAccent(); }
    QString homeDirectory() const { return m_homeDirectory; }
    void setHomeDirectory(const QString &path);
    // Starts the sibling for "Full Studio"; the programs start its desktop entry.
    void setSiblingLauncher(std::function<bool()> launcher) { m_launchSibling = std::move(launcher); }

    QString bridgeTitle() const { return m_bridgeTitle; }
    QString badgeText() const { return m_badgeText; }
    QColor badgeColor() const { return m_badgeColor; }
    QColor badgeFill() const { return m_badgeFill; }
    PresenterRowsModel *bridgeSwitches() const { return m_bridgeSwitches; }
    QString syncLabel() const { return m_syncLabel; }
    bool siblingButtonsVisible() const { return m_siblingButtonsVisible; }
    QString miniHUDLabel() const { return m_miniHUDLabel; }
    QString fullStudioLabel() const { return m_fullStudioLabel; }
    QString workdayTitle() const { return m_workdayTitle; }
    PresenterRowsModel *steppers() const { return m_steppers; }
    QString breakBufferLabel() const { return m_breakBufferLabel; }
    bool breakBufferChecked() const { return m_settings.autoCreateBreakBufferInTimebox; }
    QString ambientTitle() const { return m_ambientTitle; }
    bool ambientPlaying() const { return m_ambientPlaying; }
    QString playLabel() const { return m_playLabel; }
    QString playSymbol() const;
    PresenterRowsModel *profiles() const { return m_profiles; }
    double volume() const { return m_settings.standaloneAmbientVolume; }
    static constexpr double volumeMinimum() { return 0.05; }
    static constexpr double volumeMaximum() { return 1.0; }
    QString volumeText() const { return volumeText(m_settings.standaloneAmbientVolume); }
    QString generalTitle() const { return m_generalTitle; }
    QString launchAtLoginLabel() const { return m_launchAtLoginLabel; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    QString hideDockIconLabel() const { return m_hideDockIconLabel; }
    bool hideDockIcon() const { return m_settings.hideDockIcon; }
    QString languageLabel() const { return m_languageLabel; }
    QString language() const { return m_language; }
    QString trayNote() const { return m_trayNote; }
    bool showsTrayNote() const { return !m_trayNote.isEmpty(); }
    QString shortcutNote() const { return m_shortcutNote; }
    bool showsShortcutNote() const { return !m_shortcutNote.isEmpty(); }
    QString cliTitle() const { return m_cliTitle; }
    bool cliLinked() const { return m_cliLinked; }
    QString cliBadgeText() const { return m_cliBadgeText; }
    QColor cliBadgeColor() const;
    QColor cliBadgeFill() const { return tinted(cliBadgeColor(), 0.18); }
    static QString cliExamples();
    static QString appName() { return QStringLiteral("PelkTask"); }
    static QString shortVersion();
    static QString buildNumber();
    QString logDirectory() const;

    // Writes of the workspace settings, one field each.
    Q_INVOKABLE void setSwitch(const QString &key, bool on);
    Q_INVOKABLE void step(const QString &key, int direction);
    Q_INVOKABLE void chooseProfile(const QString &profile);
    // Every movement of the slider.
    Q_INVOKABLE void moveVolume(double volume);

    // Plays or stops the built-in sound with the stored profile and volume; writes nothing.
    Q_INVOKABLE void toggleAmbient();
    Q_INVOKABLE void syncProjects();
    Q_INVOKABLE void openMiniHUD();
    Q_INVOKABLE void openFullStudio();
    // The switch shows the system's answer afterwards, which may be the old state.
    Q_INVOKABLE void setLaunchAtLogin(bool on);
    // The picker's choice: the view model's language first, then the kit's
    // (the picker's system entry calls this with storing suppressed).
    Q_INVOKABLE void chooseLanguage(const QString &code);

Q_SIGNALS:
    void homeDirectoryChanged();
    void cliLinkedChanged();

private:
    void askWhetherCLILinked();
    void setCLILinked(bool linked);

protected:
    void connectInputs(TaskStudioViewModel &viewModel) override;
    void rebuild(TaskStudioViewModel &viewModel) override;

private:
    void write(const std::function<void(TaskWorkspaceSettings &)> &change);

    PresenterRowsModel *m_bridgeSwitches;
    PresenterRowsModel *m_steppers;
    PresenterRowsModel *m_profiles;
    QString m_homeDirectory;
    std::function<bool()> m_launchSibling;
    TaskWorkspaceSettings m_settings;
    bool m_ambientPlaying = false;
    bool m_launchAtLogin = false;
    bool m_siblingButtonsVisible = false;
    bool m_cliLinked = false;
    // Asked on a pool thread (the home may be slow); the newest asking wins.
    quint64 m_cliAsked = 0;
    QColor m_badgeColor;
    QColor m_badgeFill;
    QString m_language;
    QString m_bridgeTitle;
    QString m_badgeText;
    QString m_syncLabel;
    QString m_miniHUDLabel;
    QString m_fullStudioLabel;
    QString m_workdayTitle;
    QString m_breakBufferLabel;
    QString m_ambientTitle;
    QString m_playLabel;
    QString m_generalTitle;
    QString m_launchAtLoginLabel;
    QString m_hideDockIconLabel;
    QString m_languageLabel;
    QString m_trayNote;
    QString m_shortcutNote;
    QString m_cliTitle;
    QString m_cliBadgeText;
};
