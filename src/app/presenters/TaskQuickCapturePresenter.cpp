/*
 * Backs a one-line task entry that shows what was understood as chips while the user types. Each
 * edit runs rebuildChips directly, whereas language, desktop support, pomodoro length and the
 * bridge schedule a full rebuild that ends in rebuildChips too. Submitting passes the trimmed
 * line, not the parsed draft, to the view model. Closing is only asked for, through
 * dismissRequested.
 */
#include "TaskQuickCapturePresenter.h"

#include "viewlogic/TaskCaptureChips.h"
#include "viewlogic/TaskQuickCaptureHotKey.h"

#include "engine/TaskNaturalLanguageParser.h"

TaskQuickCapturePresenter::TaskQuickCapturePresenter(QObject *parent)
    : StudioPresenter(parent),
      m_ui(new QuickCaptureUIState(this)),
      m_chips(PresenterRowsModel::forRoles<TaskCaptureChips::Role>(this))
{
    // Connected straight to rebuildChips, not to scheduleRebuild, as typing changes none of the
    // labels.
    connect(m_ui, &QuickCaptureUIState::inputTextChanged, this, &TaskQuickCapturePresenter::rebuildChips);
}

QColor TaskQuickCapturePresenter::backgroundTop()
{
    // The float divisor matters: 29 / 255 in integers would be 0 and the colour black.
    return QColor::fromRgbF(29 / 255.f, 78 / 255.f, 137 / 255.f, 0.96f);
}

QColor TaskQuickCapturePresenter::backgroundBottom()
{
    return QColor::fromRgbF(13 / 255.f, 28 / 255.f, 56 / 255.f, 0.98f);
}

void TaskQuickCapturePresenter::connectInputs(TaskStudioViewModel &vm)
{
    connect(&vm, &TaskStudioViewModel::languageChanged, this, &TaskQuickCapturePresenter::scheduleRebuild);
    connect(&vm, &TaskStudioViewModel::desktopSupportChanged, this, &TaskQuickCapturePresenter::scheduleRebuild);
    // Of the workspace only the default pomodoro length shows here.
    connect(&vm, &TaskStudioViewModel::workspaceChanged, this, [this] {
        // Compares with the length the chips last used, so a workspace change such as an added
        // task causes no rebuild here.
        if (viewModel() && viewModel()->workspace().settings.defaultPomodoroMinutes != m_pomodoroMinutes)
            scheduleRebuild();
    });
    connect(vm.focusBridge(), &TaskFocusBridgeCoordinator::isPelkFocusInstalledChanged, this,
            &TaskQuickCapturePresenter::scheduleRebuild);
}

void TaskQuickCapturePresenter::rebuild(TaskStudioViewModel &vm)
{
    m_title = text(QStringLiteral("PelkTask Quick Capture"), QStringLiteral("PelkTask Hızlı Görev Yakala"));
    m_placeholder = text(QStringLiteral("e.g. Deploy auth fix #Backend @security !1 ~45m today 15:00"),
                         QStringLiteral("örn. Kimlik düzeltmesini yayınla #Backend @güvenlik !1 ~45dk bugün 15:00"));
    m_fieldName = text(QStringLiteral("New task"), QStringLiteral("Yeni görev"));
    m_switchLabel = vm.focusBridge()->isPelkFocusInstalled()
                        ? text(QStringLiteral("Start in PelkFocus immediately"), QStringLiteral("Hemen PelkFocus ile başlat"))
                        : text(QStringLiteral("Start focus timer immediately"), QStringLiteral("Odak sayacını hemen başlat"));
    // An empty result means no hot key is in force; the hint then names the command to bind,
    // filled into %1 after the language is chosen.
    const QString hotKey = TaskQuickCaptureHotKey::inForce(vm.desktopSupport());
    m_hotKeyHint = hotKey.isEmpty() ? text(QStringLiteral("No hot key: bind %1"), QStringLiteral("Kısayol yok: %1 komutunu bağlayın"))
                                          .arg(TaskQuickCaptureHotKey::command())
                                    : hotKey;
    m_cancelLabel = text(QStringLiteral("Cancel"), QStringLiteral("Vazgeç"));
    m_saveLabel = text(QStringLiteral("Save Task"), QStringLiteral("Görevi Kaydet"));
    // The chips read the language and the pomodoro length too.
    rebuildChips();
}

void TaskQuickCapturePresenter::rebuildChips()
{
    TaskStudioViewModel *vm = viewModel();
    // Typing can lead here without a view model; chips and save flag then stay as they were.
    if (!vm)
        return;
    const QString input = m_ui->inputText();
    const Calendar calendar = vm->calendar();
    // Remembered for the check in connectInputs, and the same value goes to the parser.
    m_pomodoroMinutes = vm->workspace().settings.defaultPomodoroMinutes;
    // The parser sees the line as typed; a blank one still gives priority and estimate.
    const ParsedTaskDraft draft = TaskNaturalLanguageParser::parse(input, vm->now(), calendar, m_pomodoroMinutes);
    m_chips->setRows(TaskCaptureChips::rows(draft, calendar, vm->language(), 0.18));
    // The same test as in submit(), so the button is enabled just when there is text to send.
    m_saveEnabled = !input.trimmed().isEmpty();
    Q_EMIT chipsChanged();
}

void TaskQuickCapturePresenter::submit()
{
    // Guarded pointers become null when their object is destroyed, which the calls below may
    // cause; hence the new test of vm after quickAddTask and of ui before clearing.
    QPointer<TaskStudioViewModel> vm = viewModel();
    QPointer<QuickCaptureUIState> ui = m_ui;
    if (!vm)
        return;
    const QString trimmed = ui->inputText().trimmed();
    if (trimmed.isEmpty())
        return;
    const bool startFocus = ui->startFocusImmediately();
    const std::optional<PelkTaskItem> task = vm->quickAddTask(trimmed, TaskStatus::todo, true);
    // When no task comes back, the text stays and no closing is requested, so the user can try
    // again.
    if (!task || !vm)
        return;
    if (startFocus)
        vm->startFocusOnTask(*task, std::nullopt, true);
    // Clearing the text also runs rebuildChips, which turns saving off.
    if (ui)
        ui->setInputText(QString());
    Q_EMIT dismissRequested();
}

void TaskQuickCapturePresenter::dismiss()
{
    // Leaves the typed text in place, unlike a successful submit.
    Q_EMIT dismissRequested();
}
