/*
 * Turns the workspace settings, the focus bridge's state and the desktop's abilities into the
 * texts, colours and rows of the settings tab, and carries the tab's controls back as writes.
 * Signals from the view model and the bridge schedule a rebuild, which copies the settings and
 * derives the rest from that copy. Writes go the other way, through the view model, and leave the
 * copy alone, so the tab changes when the next rebuild reads the result. The probe for the
 * command-line tool runs apart from this on a pool thread and reports back to the presenter's own
 * thread.
 */
#include "TaskSettingsAndBridgePresenter.h"

#include "design/PelkGlassTokens.h"
#include "foundation/PelkAppLogger.h"
#include "foundation/PelkAppVersion.h"
#include "foundation/PelkBundle.h"
#include "suite/PelkSuiteApp.h"
#include "util/CoreFormat.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace {

// These keys name the stepper rows and come back as the argument of step(), so stepperField,
// stepperRange and the rows built in rebuild have to share them.
const QString kCapacity = QStringLiteral("dailyCapacityMinutes");
const QString kPomodoro = QStringLiteral("defaultPomodoroMinutes");
const QString kWipLimit = QStringLiteral("wipLimitInProgress");

// The switches that write a workspace setting, by the setting's name.
bool *settingSwitch(TaskWorkspaceSettings &s, const QString &key)
{
    // The result points into the settings passed in and lives no longer than they do. Returning a
    // pointer lets setSwitch use one lookup both to test a key and to write the field.
    if (key == u"autoLaunchPelkFocus")
        return &s.autoLaunchPelkFocus;
    if (key == u"autoSwitchToMiniOnFocus")
        return &s.autoSwitchToMiniOnFocus;
    if (key == u"autoEngageShieldForUrgent")
        return &s.autoEngageShieldForUrgent;
    if (key == u"autoSyncProjectsToFocusRules")
        return &s.autoSyncProjectsToFocusRules;
    // This key and hideDockIcon have no row among the bridge switches; their states are read
    // through breakBufferChecked() and hideDockIcon(), yet they are written by the same setSwitch.
    if (key == u"autoCreateBreakBufferInTimebox")
        return &s.autoCreateBreakBufferInTimebox;
    if (key == u"hideDockIcon")
        return &s.hideDockIcon;
    // Null marks an unknown key; setSwitch relies on it to turn the call away before anything is
    // written.
    return nullptr;
}

// The counterpart of settingSwitch for the numeric settings: a pointer into the given settings, or
// null for a key that is no stepper.
qint64 *stepperField(TaskWorkspaceSettings &s, const QString &key)
{
    if (key == kCapacity)
        return &s.dailyCapacityMinutes;
    if (key == kPomodoro)
        return &s.defaultPomodoroMinutes;
    if (key == kWipLimit)
        return &s.wipLimitInProgress;
    return nullptr;
}

} // namespace

// The three row models are made once and exposed as constant properties, so a rebuild replaces
// their rows and never the models. The launcher set here is only a default that setSiblingLauncher
// can replace.
TaskSettingsAndBridgePresenter::TaskSettingsAndBridgePresenter(QObject *parent)
    : StudioPresenter(parent),
      m_bridgeSwitches(PresenterRowsModel::forRoles<SwitchRole>(this)),
      m_steppers(PresenterRowsModel::forRoles<StepperRole>(this)),
      m_profiles(PresenterRowsModel::forRoles<ProfileRole>(this)),
      m_homeDirectory(QDir::homePath()),
      m_launchSibling([] { return PelkSuiteApp(PelkSuiteApp::pelkFocus).launch(); })
{
}

// ---- Rules -----------------------------------------------------------------

TaskSettingsAndBridgePresenter::StepperRange TaskSettingsAndBridgePresenter::stepperRange(const QString &key)
{
    // Low, high and step, in minutes for the first two keys: capacity runs from one hour to twelve
    // in half hours.
    if (key == kCapacity)
        return {60, 720, 30};
    if (key == kPomodoro)
        return {10, 90, 5};
    // Every other key gets the range of the WIP limit, unknown ones included, so a caller has to
    // check the key by other means, as step() does with stepperField.
    return {1, 10, 1};
}

std::optional<qint64> TaskSettingsAndBridgePresenter::steppedValue(qint64 value, int direction, StepperRange range)
{
    // The clamp shortens a step that would overshoot and pulls a stray value back in. With {60,
    // 720, 30}, 700 goes up to 720 rather than 730, and a stored 10 goes up to 60 rather than 40.
    if (direction > 0 && value < range.high)
        return std::clamp(value + range.step, range.low, range.high);
    // Downwards the same holds: a stored 800 becomes 770 and is clamped to 720, while 60 has
    // nowhere to go.
    if (direction < 0 && value > range.low)
        return std::clamp(value - range.step, range.low, range.high);
    // Reached at the end of the range and also for a direction of 0. The rows read it as a
    // disabled button and step() as nothing to write.
    return std::nullopt;
}

QString TaskSettingsAndBridgePresenter::capacityText(qint64 minutes) const
{
    // 365 minutes give 365 / 60 = 6 and 365 % 60 = 5, so "6h 5m".
    return text(QStringLiteral("%1h %2m"), QStringLiteral("%1 sa %2 dk")).arg(minutes / 60).arg(minutes % 60);
}

QString TaskSettingsAndBridgePresenter::volumeText(double volume)
{
    return QString::number(CoreFormat::roundHalfAway(volume * 100.0)) + u'%';
}

bool TaskSettingsAndBridgePresenter::isExecutableFile(const QString &path)
{
    // stat follows links, so a link to a program counts and a dangling one does not.
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // The order matters: info is filled only when stat succeeds, and the regular-file test comes
    // before access because X_OK also succeeds on a directory that may be searched. The method
    // touches no member, which lets it run on a pool thread.
    return ::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(native.constData(), X_OK) == 0;
}

QString TaskSettingsAndBridgePresenter::cliPath(const QString &homeDirectory)
{
    // Only joins the path; whether anything is there is left to isExecutableFile.
    return QDir(homeDirectory).filePath(QStringLiteral(".local/bin/pelktask"));
}

QString TaskSettingsAndBridgePresenter::cliExamples()
{
    // Commands to type, so they are the same in both languages and the property can be constant.
    return QStringLiteral("pelktask add \"Fix auth #Backend !1 ~30m today\"\n"
                          "pelktask list --today   |   pelktask focus next   |   pelktask status --json");
}

QString TaskSettingsAndBridgePresenter::shortVersion()
{
    return PelkAppVersion::current(PelkBundle::main(), QStringLiteral("1.0.0"), QStringLiteral("100")).shortVersion;
}

QString TaskSettingsAndBridgePresenter::buildNumber()
{
    return PelkAppVersion::current(PelkBundle::main(), QStringLiteral("1.0.0"), QStringLiteral("100")).buildNumber;
}

QString TaskSettingsAndBridgePresenter::logDirectory() const
{
    // The view model writes to the application's logger unless it was given another.
    PelkAppLogger *logger = viewModel() ? viewModel()->environment().logger : nullptr;
    // Without a view model, or with one that has no logger of its own, the shared logger for this
    // app name answers. The property is announced by viewModelChanged because the answer depends
    // on which view model is set.
    return (logger ? *logger : PelkAppLogger::shared(appName())).logDirectoryPath();
}

QString TaskSettingsAndBridgePresenter::playSymbol() const
{
    // The symbol shows what a press will do, as the label does: the struck-out speaker appears
    // while sound is playing.
    return m_ambientPlaying ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
}

QColor TaskSettingsAndBridgePresenter::cliBadgeColor() const
{
    // Derived from m_cliLinked on each read, and cliBadgeFill is tinted from it, so
    // cliLinkedChanged is enough to refresh both.
    return m_cliLinked ? PelkGlassTokens::success() : PelkGlassTokens::warning();
}

void TaskSettingsAndBridgePresenter::setHomeDirectory(const QString &path)
{
    // Setting the same path again must not announce a change or start another probe.
    if (path == m_homeDirectory)
        return;
    m_homeDirectory = path;
    Q_EMIT homeDirectoryChanged();
    // The rebuild probes the new path; until its answer arrives the badge still speaks of the old
    // directory.
    scheduleRebuild();
}

// ---- Reading ---------------------------------------------------------------

void TaskSettingsAndBridgePresenter::connectInputs(TaskStudioViewModel &vm)
{
    // One loop can serve these signals because their member pointers share a type; a signal with
    // other parameters would need its own connect.
    for (const auto signal : {&TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::languageChanged,
                              &TaskStudioViewModel::launchAtLoginChanged, &TaskStudioViewModel::desktopSupportChanged})
        connect(&vm, signal, this, &TaskSettingsAndBridgePresenter::scheduleRebuild);
    // The bridge is used without a null check here and in rebuild, so a view model given to this
    // presenter must have one.
    TaskFocusBridgeCoordinator *bridge = vm.focusBridge();
    for (const auto signal : {&TaskFocusBridgeCoordinator::isPelkFocusInstalledChanged,
                              &TaskFocusBridgeCoordinator::isPelkFocusRunningChanged,
                              &TaskFocusBridgeCoordinator::isStandaloneAmbientPlayingChanged})
        connect(bridge, signal, this, &TaskSettingsAndBridgePresenter::scheduleRebuild);
}

void TaskSettingsAndBridgePresenter::rebuild(TaskStudioViewModel &vm)
{
    // A copy, assigned nowhere else. Getters such as volume() and hideDockIcon() read it, so they
    // stay in step with the texts and rows built below until the next rebuild.
    m_settings = vm.workspace().settings;
    const TaskFocusBridgeCoordinator &bridge = *vm.focusBridge();
    m_language = vm.languageCode();
    m_launchAtLogin = vm.launchAtLogin();
    m_ambientPlaying = bridge.isStandaloneAmbientPlaying();

    // Bridge card: a running sibling reads live even when no desktop entry was found.
    m_bridgeTitle = text(QStringLiteral("PelkFocus × PelkTask Shared Core Bridge"),
                         QStringLiteral("PelkFocus × PelkTask Ortak Çekirdek Köprüsü"));
    if (bridge.isPelkFocusRunning()) {
        m_badgeText = text(QStringLiteral("CONNECTED LIVE"), QStringLiteral("CANLI BAĞLI"));
        m_badgeColor = PelkGlassTokens::success();
        m_badgeFill = tinted(PelkGlassTokens::success(), 0.18);
    } else if (bridge.isPelkFocusInstalled()) {
        m_badgeText = text(QStringLiteral("INSTALLED"), QStringLiteral("KURULU"));
        m_badgeColor = focusAccent();
        m_badgeFill = tinted(focusAccent(), 0.18);
    } else {
        m_badgeText = text(QStringLiteral("NOT INSTALLED"), QStringLiteral("KURULU DEĞİL"));
        m_badgeColor = PelkGlassTokens::warning();
        m_badgeFill = tinted(focusAccent(), 0.18);
    }
    // Depends on the installation alone: a sibling that runs without being found installed shows
    // the live badge but no buttons.
    m_siblingButtonsVisible = bridge.isPelkFocusInstalled();
    const TaskWorkspaceSettings &s = m_settings;
    // The cells stand in the order of SwitchRole: key, label, state. Each key must be one that
    // settingSwitch knows, or the switch would show a state that setSwitch refuses to write.
    m_bridgeSwitches->setRows({
        {QStringLiteral("autoLaunchPelkFocus"),
         text(QStringLiteral("Automatically launch & dispatch tasks to PelkFocus Mini HUD when installed"),
              QStringLiteral("Kuruluysa odak başlatırken görevi PelkFocus Mini HUD'una sessizce gönder")),
         s.autoLaunchPelkFocus},
        {QStringLiteral("autoSwitchToMiniOnFocus"),
         text(QStringLiteral("Shrink PelkTask into floating Mini Companion when Focus starts"),
              QStringLiteral("Odak başlatıldığında PelkTask'ı yüzen Mini Eşlikçi moduna küçült")),
         s.autoSwitchToMiniOnFocus},
        {QStringLiteral("autoEngageShieldForUrgent"),
         text(QStringLiteral("Auto-engage App & Domain Shield on P1 Urgent tasks"),
              QStringLiteral("P1 Acil görevlerde Uygulama & Domain Kalkanını otomatik aç")),
         s.autoEngageShieldForUrgent},
        {QStringLiteral("autoSyncProjectsToFocusRules"),
         text(QStringLiteral("Auto-sync new PelkTask projects into PelkFocus tracking rules"),
              QStringLiteral("Yeni PelkTask projelerini PelkFocus takip kurallarına otomatik eşitle")),
         s.autoSyncProjectsToFocusRules},
    });
    m_syncLabel = text(QStringLiteral("Sync Project Rules Now"), QStringLiteral("Proje Kurallarını Şimdi Eşitle"));
    m_miniHUDLabel = text(QStringLiteral("Open PelkFocus Mini HUD"), QStringLiteral("PelkFocus Mini HUD Aç"));
    m_fullStudioLabel = text(QStringLiteral("Full Studio"), QStringLiteral("Tam Pencere"));

    // Workday card. Values outside a stepper's range read as stored.
    m_workdayTitle = text(QStringLiteral("Daily Capacity, WIP & Timeboxing"),
                          QStringLiteral("Günlük Kapasite, WIP Sınırı & Zaman Bloklama"));
    // Builds one stepper row. The buttons' states come from steppedValue, the same rule step()
    // applies, so a button is enabled exactly when a press would change the value: a WIP limit of
    // 10 can be decreased but not increased.
    const auto stepper = [this](const QString &key, const QString &label, qint64 value, const QString &valueText) {
        const StepperRange range = stepperRange(key);
        // The cells follow StepperRole, where the two pairs run in opposite orders: can-increase
        // comes before can-decrease, but the decrease name before the increase name.
        return PresenterRowsModel::Row{key,
                                       label,
                                       valueText,
                                       steppedValue(value, +1, range).has_value(),
                                       steppedValue(value, -1, range).has_value(),
                                       text(QStringLiteral("Decrease %1"), QStringLiteral("%1 azalt")).arg(label),
                                       text(QStringLiteral("Increase %1"), QStringLiteral("%1 artır")).arg(label)};
    };
    m_steppers->setRows({
        stepper(kCapacity, text(QStringLiteral("Daily Focus Capacity"), QStringLiteral("Günlük Odak Kapasitesi")),
                s.dailyCapacityMinutes, capacityText(s.dailyCapacityMinutes)),
        stepper(kPomodoro, text(QStringLiteral("Default Pomodoro Estimate"), QStringLiteral("Varsayılan Pomodoro Süresi")),
                s.defaultPomodoroMinutes, text(QStringLiteral("%1m"), QStringLiteral("%1 dk")).arg(s.defaultPomodoroMinutes)),
        stepper(kWipLimit,
                text(QStringLiteral("Kanban In-Progress WIP Limit"), QStringLiteral("Kanban Eşzamanlı İş (WIP) Sınırı")),
                s.wipLimitInProgress, QString::number(s.wipLimitInProgress)),
    });
    m_breakBufferLabel = text(QStringLiteral("Insert 10m break buffers during Auto-Timebox"),
                              QStringLiteral("Akıllı Planlamada 10 dk mola tamponu ekle"));

    // Ambient card.
    m_ambientTitle = text(QStringLiteral("Shared Core Procedural Deep Sea Soundscape"),
                          QStringLiteral("Ortak Çekirdek Derin Deniz Ambiyansı"));
    m_playLabel = m_ambientPlaying ? text(QStringLiteral("Stop"), QStringLiteral("Durdur"))
                                   : text(QStringLiteral("Play"), QStringLiteral("Çal"));
    // Labels for the profile rows. A value outside the four cases falls through to an empty label.
    const auto profileText = [this](AmbientSoundProfile p) {
        switch (p.value) {
        case AmbientSoundProfile::deepOcean:
            return text(QStringLiteral("Deep Sea Surf"), QStringLiteral("Derin Deniz Dalgası"));
        case AmbientSoundProfile::brownNoise:
            return text(QStringLiteral("Warm Brown Noise"), QStringLiteral("Kahverengi Gürültü"));
        case AmbientSoundProfile::softRain:
            return text(QStringLiteral("Soft Rain"), QStringLiteral("Hafif Yağmur"));
        case AmbientSoundProfile::focusPulse:
            return text(QStringLiteral("Alpha Focus Hum"), QStringLiteral("Alfa Odak Tonu"));
        }
        return QString();
    };
    QList<PresenterRowsModel::Row> profiles;
    // The raw value serves as the row's key because chooseProfile turns it back into a profile
    // with fromRaw. The stored profile marks the active row, whether or not sound is playing.
    for (const AmbientSoundProfile p : AmbientSoundProfile::allCases())
        profiles.append({p.rawValue(), profileText(p), p == s.standaloneAmbientProfile});
    m_profiles->setRows(std::move(profiles));

    // General card. Texts that named the desktop's dock name the taskbar.
    m_generalTitle = text(QStringLiteral("General & Language"), QStringLiteral("Genel & Dil"));
    m_launchAtLoginLabel = text(QStringLiteral("Launch at Login"), QStringLiteral("Oturum Açılışında Başlat"));
    m_hideDockIconLabel = text(QStringLiteral("Hide Taskbar Icon (System Tray Mode)"),
                               QStringLiteral("Görev Çubuğu İkonunu Gizle (Sistem Tepsisi Modu)"));
    m_languageLabel = text(QStringLiteral("Interface Language"), QStringLiteral("Arayüz Dili"));
    const TaskDesktopSupport &desktop = vm.desktopSupport();
    // An empty note is what hides it: showsTrayNote() tests nothing else.
    m_trayNote = desktop.hasSystemTray
        ? QString()
        : text(QStringLiteral("This desktop has no system tray. PelkTask opens its studio at start instead, and "
                              "Window ▸ Today at a Glance shows today's tasks and quick add."),
               QStringLiteral("Bu masaüstünde sistem tepsisi yok. PelkTask bunun yerine açılışta stüdyosunu açar; "
                              "bugünün görevleri ve hızlı ekleme Pencere ▸ Bir Bakışta Bugün menüsündedir."));
    // Where the key cannot be had, the desktop's own shortcut settings can
    // run the same command.
    const QString bindEn = QStringLiteral("Bind the command PelkTask --quick-capture to a key in your desktop's "
                                          "settings: GNOME: Settings ▸ Keyboard ▸ Custom Shortcuts; KDE: System "
                                          "Settings ▸ Shortcuts.");
    const QString bindTr = QStringLiteral("PelkTask --quick-capture komutunu masaüstünüzün ayarlarında bir tuşa "
                                          "bağlayın: GNOME: Ayarlar ▸ Klavye ▸ Özel Kısayollar; KDE: Sistem "
                                          "Ayarları ▸ Kısayollar.");
    // The note is kept between rebuilds, so each state has to set or clear it; a new state without
    // a case here would leave the previous text standing.
    switch (desktop.quickCaptureHotKey) {
    case TaskDesktopSupport::HotKey::registered:
        // Clearing matters when an earlier rebuild left a note, since showsShortcutNote() goes by
        // the text alone.
        m_shortcutNote.clear();
        break;
    case TaskDesktopSupport::HotKey::unavailableOnWayland:
        m_shortcutNote = text(QStringLiteral("Alt+Super+T is unavailable on a Wayland session. ") + bindEn,
                              QStringLiteral("Alt+Super+T, Wayland oturumunda kullanılamaz. ") + bindTr);
        break;
    case TaskDesktopSupport::HotKey::refused:
        m_shortcutNote = text(QStringLiteral("Alt+Super+T could not be taken: the desktop or another program "
                                             "holds it. ")
                                  + bindEn,
                              QStringLiteral("Alt+Super+T alınamadı: masaüstü ya da başka bir program kullanıyor. ")
                                  + bindTr);
        break;
    }

    // Command-line card: asked again on every rebuild, off the window's
    // thread; the badge keeps the last answer until the new one comes.
    m_cliTitle = text(QStringLiteral("Companion Terminal CLI (pelktask)"), QStringLiteral("Eşlikçi Terminal CLI (pelktask)"));
    // Set here as well as in setCLILinked, because that method returns early when the answer is
    // unchanged and the badge would then keep its old language.
    m_cliBadgeText = m_cliLinked ? text(QStringLiteral("LINKED"), QStringLiteral("HAZIR"))
                                 : text(QStringLiteral("NOT LINKED"), QStringLiteral("BAĞLI DEĞİL"));
    // The badge properties are announced by this signal and not by rebuilt, so without it the
    // newly translated text would not be read.
    Q_EMIT cliLinkedChanged();
    askWhetherCLILinked();
}

void TaskSettingsAndBridgePresenter::askWhetherCLILinked()
{
    // Numbers this asking so that late answers can be told apart. If asking 3 is still waiting on
    // a slow disk when asking 4 starts, the answer to 3 finds m_cliAsked at 4 and is dropped,
    // whichever finishes first.
    const quint64 asked = ++m_cliAsked;
    // A QPromise can be moved but not copied; the shared pointer lets the pool job hold it in a
    // copyable closure and keeps it alive until the job is done.
    auto answer = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = answer->future();
    answer->start();
    // The path is worked out here and captured by value. The job uses no member of the presenter,
    // so it may safely outlast it.
    QThreadPool::globalInstance()->start([answer, path = cliPath(m_homeDirectory)] {
        // The result has to be added before finish(), since a finished promise takes no more
        // results.
        answer->addResult(isExecutableFile(path));
        answer->finish();
    });
    // With this as the context the continuation runs on the presenter's thread and is dropped if
    // the presenter is gone. That is why m_cliAsked and the badge need no lock.
    future.then(this, [this, asked](bool linked) {
        if (asked == m_cliAsked)
            setCLILinked(linked);
    });
}

void TaskSettingsAndBridgePresenter::setCLILinked(bool linked)
{
    // Most probes repeat the known answer; returning here keeps them from signalling a change.
    if (linked == m_cliLinked)
        return;
    m_cliLinked = linked;
    // Text and flag change together before the signal, so a reader woken by it sees a matching
    // pair.
    m_cliBadgeText = m_cliLinked ? text(QStringLiteral("LINKED"), QStringLiteral("HAZIR"))
                                 : text(QStringLiteral("NOT LINKED"), QStringLiteral("BAĞLI DEĞİL"));
    Q_EMIT cliLinkedChanged();
}

// ---- Writing ---------------------------------------------------------------

void TaskSettingsAndBridgePresenter::write(const std::function<void(TaskWorkspaceSettings &)> &change)
{
    // Without a view model the write is dropped. The callers' closures capture their locals by
    // reference, so the change has to be applied before this returns and must not be stored for
    // later.
    if (TaskStudioViewModel *vm = viewModel())
        vm->updateSettings(change);
}

void TaskSettingsAndBridgePresenter::setSwitch(const QString &key, bool on)
{
    // Tries the key on throwaway settings first. An unknown key never reaches the view model, and
    // the lookup inside the closure can be dereferenced without a check.
    TaskWorkspaceSettings probe;
    if (!settingSwitch(probe, key))
        return;
    write([&](TaskWorkspaceSettings &s) { *settingSwitch(s, key) = on; });
}

void TaskSettingsAndBridgePresenter::step(const QString &key, int direction)
{
    TaskStudioViewModel *vm = viewModel();
    // Starts from the view model's settings rather than m_settings, which lags until the next
    // rebuild; a second quick press would otherwise count from an outdated value. It is a copy, so
    // field is only read here.
    TaskWorkspaceSettings current = vm ? vm->workspace().settings : TaskWorkspaceSettings();
    qint64 *field = stepperField(current, key);
    if (!vm || !field)
        return;
    // The key is known to be a stepper by now, so the fallback in stepperRange can only mean the
    // WIP limit.
    const std::optional<qint64> next = steppedValue(*field, direction, stepperRange(key));
    if (!next)
        return;
    // Finds the field again in the settings handed to the closure, because field points into the
    // local copy and a write there would be lost.
    write([&](TaskWorkspaceSettings &s) { *stepperField(s, key) = *next; });
}

void TaskSettingsAndBridgePresenter::chooseProfile(const QString &profile)
{
    // A name that is no profile yields nothing and is ignored, which leaves the stored profile as
    // it was.
    const std::optional<AmbientSoundProfile> p = AmbientSoundProfile::fromRaw(profile);
    if (p)
        write([&](TaskWorkspaceSettings &s) { s.standaloneAmbientProfile = *p; });
}

void TaskSettingsAndBridgePresenter::moveVolume(double volume)
{
    // std::clamp would let NaN through, as every comparison with it is false. Infinities are
    // turned away here too instead of jumping to an end of the range.
    if (!std::isfinite(volume))
        return;
    // A slider dragged to 0 stores 0.05, so the volume can be made low here but not silent.
    const double v = std::clamp(volume, volumeMinimum(), volumeMaximum());
    write([&](TaskWorkspaceSettings &s) { s.standaloneAmbientVolume = v; });
}

void TaskSettingsAndBridgePresenter::toggleAmbient()
{
    if (TaskStudioViewModel *vm = viewModel()) {
        // Takes profile and volume from the view model at the moment of the press, not from the
        // rebuild's copy, so a choice made just before is heard. The Play/Stop label follows
        // later, through the bridge's signal.
        const TaskWorkspaceSettings &s = vm->workspace().settings;
        vm->focusBridge()->toggleStandaloneAmbient(s.standaloneAmbientProfile, s.standaloneAmbientVolume);
    }
}

void TaskSettingsAndBridgePresenter::syncProjects()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->syncProjectsToPelkFocus();
}

void TaskSettingsAndBridgePresenter::openMiniHUD()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->focusBridge()->openPelkFocusMiniHUD();
}

void TaskSettingsAndBridgePresenter::openFullStudio()
{
    TaskStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    // Whether it started is not reported.
    vm->focusBridge()->launchPelkFocus(m_launchSibling);
}

void TaskSettingsAndBridgePresenter::setLaunchAtLogin(bool on)
{
    TaskStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    // Passes on the wanted state; m_launchAtLogin is not touched, because the rebuild reads back
    // what the view model then reports.
    vm->toggleLaunchAtLogin(on);
    // The switch flipped itself; when the system kept the old state nothing
    // else announces it, so it is told again.
    scheduleRebuild();
}

void TaskSettingsAndBridgePresenter::chooseLanguage(const QString &code)
{
    TaskStudioViewModel *vm = viewModel();
    const std::optional<PelkLanguage> language = PelkLanguage::fromRaw(code);
    // Both checks come before either store, so an unknown code or a missing view model leaves the
    // two languages as they were and they cannot drift apart here.
    if (!vm || !language)
        return;
    vm->setLanguage(*language);
    PelkLanguage::setCurrent(*language);
}
