/*
 * Turns the workspace into texts and row lists for the projects tab and carries its clicks back to
 * the view model. View model signals schedule a full rebuild, while edits of the form run only
 * refreshForm. The row models are created once and later have just their rows replaced, so the
 * pointers QML holds stay the same. Row values are given by position and must follow the order of
 * the role enums. Actions on the workspace fetch the view model at the click and do nothing
 * without one.
 */
#include "TaskProjectsPresenter.h"

#include "rows/TaskDisplayText.h"

#include "TaskAnalyticsPresenter.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "engine/FocusReportExporter.h"
#include "engine/TaskDependencyIndex.h"
#include "engine/TaskSchedulingEngine.h"
#include "models/FocusEnums.h"
#include "models/TaskTemplatePreset.h"
#include "util/CoreFormat.h"

#include <QByteArray>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

// The C locale for number parsing, whatever LC_NUMERIC the process runs in.
locale_t cLocale()
{
    // Created on the first call and kept for the life of the process, so parsing a rate does not
    // build a new locale each time. Initialisation of a local static is thread-safe in C++.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

// The form state and the five row models take this presenter as parent, so the QObject tree
// deletes them; no destructor has to.
TaskProjectsPresenter::TaskProjectsPresenter(QObject *parent)
    : StudioPresenter(parent),
      m_ui(new ProjectFormUIState(this)),
      m_swatches(PresenterRowsModel::forRoles<SwatchRole>(this)),
      m_categories(PresenterRowsModel::forRoles<CategoryRole>(this)),
      m_projects(PresenterRowsModel::forRoles<ProjectRole>(this)),
      m_templates(PresenterRowsModel::forRoles<TemplateRole>(this)),
      m_dependencies(PresenterRowsModel::forRoles<DependencyRole>(this))
{
    // Only these four fields feed something derived: the name decides createEnabled, billable
    // decides rateEnabled, the colour marks a swatch and the category sets categoryIndex. The loop
    // works because the signals share one pointer type; a signal with other parameters needs its
    // own connect.
    for (const auto signal : {&ProjectFormUIState::nameChanged, &ProjectFormUIState::isBillableChanged,
                              &ProjectFormUIState::colorHexChanged, &ProjectFormUIState::categoryChanged})
        connect(m_ui, signal, this, &TaskProjectsPresenter::refreshForm);
    // Gives the swatch model its rows at once, before the first rebuild.
    refreshForm();
}

void TaskProjectsPresenter::connectInputs(TaskStudioViewModel &vm)
{
    // Metrics feed the project grid, the currency symbol its amounts and the language nearly every
    // text, so each of them has to lead to a rebuild.
    for (const auto signal : {&TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::metricsChanged,
                              &TaskStudioViewModel::languageChanged, &TaskStudioViewModel::currencySymbolChanged})
        connect(&vm, signal, this, &TaskProjectsPresenter::scheduleRebuild);
    // syncActive is read from the bridge and not from the workspace, so it needs a connection of
    // its own.
    connect(vm.focusBridge(), &TaskFocusBridgeCoordinator::isPelkFocusInstalledChanged, this,
            &TaskProjectsPresenter::scheduleRebuild);
}

// strtod_l converts, and the checks around it turn down what it would let through. "85.5" gives
// 85.5; "12,5" stops at the comma and gives 90; "1e999" overflows and gives 90; "-5" gives 0.
double TaskProjectsPresenter::parseHourlyRate(const QString &typed)
{
    // Has to stay alive until the last check, because begin and end point into its buffer.
    const QByteArray bytes = typed.toUtf8();
    const char *begin = bytes.constData();
    // strtod skips leading blanks, so " 50" would otherwise pass the test on end below. The cast
    // matters because isspace is undefined for negative values, which the bytes of non-ASCII text
    // are where char is signed.
    if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front())))
        return defaultHourlyRate;
    char *end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // be taken for this call's.
    errno = 0;
    const double value = strtod_l(begin, &end, cLocale());
    // ERANGE is reported for values too small as well. The test for infinity keeps those out of
    // the overflow case, so "1e-400" ends near or at zero instead of at the default.
    const bool overflow = errno == ERANGE && std::isinf(value);
    // end must reach the last byte, which rejects trailing text such as "90x". The isfinite test
    // is for a typed "inf" or "nan", which strtod accepts without any range error.
    if (end != begin + bytes.size() || overflow || !std::isfinite(value))
        return defaultHourlyRate;
    return value > 0 ? value : 0.0;
}

bool TaskProjectsPresenter::createEnabled() const
{
    // Trims as create() does, so a name of blanks alone leaves the button disabled just where the
    // action would create nothing.
    return !m_ui->name().trimmed().isEmpty();
}

int TaskProjectsPresenter::categoryIndex() const
{
    // The index counts in allCases(), the same order rebuild uses for the category rows, so it
    // points at the matching row. A text that is no known category gives 0, the first row.
    const auto category = FocusCategory::fromRaw(m_ui->category());
    return category ? int(FocusCategory::allCases().indexOf(*category)) : 0;
}

void TaskProjectsPresenter::refreshForm()
{
    const quint32 chosen = quint32(m_ui->colorHex());
    QList<PresenterRowsModel::Row> rows;
    // The colours by name, in the order of swatchValues.
    static const std::pair<const char *, const char *> names[] = {
        {"Sky Blue", "Gök Mavisi"}, {"Mint", "Nane Yeşili"}, {"Lavender", "Lavanta"},
        {"Orange", "Turuncu"},      {"Pink", "Pembe"},       {"Cyan", "Camgöbeği"},
    };
    // Names and colours are paired by index alone. Adding a colour to one list and not to the
    // other stops the build here.
    static_assert(std::size(names) == std::size(swatchValues));
    const QString label = controlName(QStringLiteral("colour"));
    for (std::size_t i = 0; i < std::size(swatchValues); ++i) {
        const quint32 value = swatchValues[i];
        const QString name = text(QString::fromUtf8(names[i].first), QString::fromUtf8(names[i].second));
        // The selected mark is an exact match, so a form colour outside swatchValues leaves every
        // swatch unmarked.
        rows.append(PresenterRowsModel::Row{int(value), pelkColor(value), value == chosen, pickerAccessibleName(label, name)});
    }
    m_swatches->setRows(std::move(rows));
    // Makes QML read createEnabled, rateEnabled and categoryIndex again; the swatches report
    // through their own model.
    Q_EMIT formChanged();
}

std::optional<QUuid> TaskProjectsPresenter::templateTarget() const
{
    const TaskStudioViewModel *vm = viewModel();
    if (!vm)
        return std::nullopt;
    if (vm->selectedProjectFilterID())
        return vm->selectedProjectFilterID();
    const QList<TaskProject> &active = vm->activeProjects();
    if (!active.isEmpty())
        return active.first().id;
    return std::nullopt;
}

// Assigns the texts without announcing them: their properties notify through rebuilt, which is not
// emitted here. Setting one of these members elsewhere would therefore not reach QML by itself.
void TaskProjectsPresenter::rebuild(TaskStudioViewModel &vm)
{
    // QString::number ignores the locale and adds no grouping, so 1234 stays "1234" in both
    // languages.
    const auto num = [](qint64 n) { return QString::number(n); };
    const bool tr = vm.language() == PelkLanguage::tr;
    m_formTitle = text(QStringLiteral("Create Project & Auto-Link PelkFocus Rule"),
                       QStringLiteral("Proje Oluştur & PelkFocus Kuralına Bağla"));
    m_syncLabel = text(QStringLiteral("Sync All to PelkFocus"), QStringLiteral("Tümünü PelkFocus'a Eşitle"));
    m_syncActive = vm.focusBridge()->isPelkFocusInstalled();
    m_namePlaceholder = text(QStringLiteral("Project Name"), QStringLiteral("Proje Adı"));
    m_bundlePlaceholder = text(QStringLiteral("App filter (e.g. code)"),
                               QStringLiteral("Uygulama filtresi (örn. code)"));
    m_titlePlaceholder = text(QStringLiteral("Window title filter"), QStringLiteral("Pencere başlığı filtresi"));
    m_billableLabel = text(QStringLiteral("Billable"), QStringLiteral("Faturalanabilir"));
    m_createLabel = text(QStringLiteral("Create Project"), QStringLiteral("Proje Ekle"));
    m_archiveTooltip = text(QStringLiteral("Archive project"), QStringLiteral("Projeyi arşivle"));
    m_templatesTitle = text(QStringLiteral("1-Click Workflow & Sprint Templates"),
                            QStringLiteral("Tek Tık Sprint & İş Akışı Şablonları"));
    m_dependenciesEmptyText = text(
        QStringLiteral("No blocked dependency chains right now. Select any task to link prerequisites safely with automatic DAG cycle protection."),
        QStringLiteral("Şu anda bloklu bağımlılık zinciri yok. Herhangi bir görevi seçip döngü korumalı önkoşul ekleyebilirsiniz."));
    m_openLabel = text(QStringLiteral("Open"), QStringLiteral("Aç"));
    // The swatches' names are in the language too, and the form alone never
    // hears of a change of it.
    refreshForm();

    // The first value is the raw key that chooseCategory expects back; only the label depends on
    // the language.
    QList<PresenterRowsModel::Row> categories;
    for (const FocusCategory category : FocusCategory::allCases())
        categories.append(PresenterRowsModel::Row{category.rawValue(), tr ? category.labelTR() : category.labelEN()});
    m_categories->setRows(std::move(categories));

    // Project grid.
    const QList<ProjectProductivityRollup> &rollups = vm.metrics().projectRollups;
    QList<PresenterRowsModel::Row> cells;
    cells.reserve(rollups.size());
    for (const ProjectProductivityRollup &r : rollups) {
        const double tracked = r.combinedTrackedSeconds();
        // Seconds become hours before the rate applies: 5400 tracked seconds at a rate of 90 are
        // 1.5 hours and give 135. A rate of zero or less gives 0.
        const double amount = r.hourlyRate > 0 ? tracked / 3600.0 * r.hourlyRate : 0.0;
        const QString duration = FocusReportExporter::formatDuration(tracked);
        const QString count = num(r.completedTasks) + u'/' + num(r.totalTasks);
        const QString effort = tr ? QStringLiteral("Tahmin: ") + num(r.estimatedMinutes)
                                        + QStringLiteral("dk · İzlenen: ") + duration
                                  : QStringLiteral("Est: ") + num(r.estimatedMinutes) + QStringLiteral("m · Tracked: ")
                                        + duration;
        // The id goes out as text and comes back through archive(), which parses it again. The
        // other values follow ProjectRole in order: name, colour, count, progress, effort, amount,
        // billable.
        cells.append(PresenterRowsModel::Row{CoreFormat::uuidText(r.id), r.projectName, pelkColor(r.colorHex), count,
                                             r.completionRatio(), effort,
                                             TaskAnalyticsPresenter::amountText(vm.currencySymbol(), amount, 0),
                                             r.isBillable});
    }
    m_projects->setRows(std::move(cells));
    // Counts the rollups, because cells has just been moved from and no longer says how many rows
    // there were.
    m_gridTitle = text(QStringLiteral("Active Projects ("), QStringLiteral("Aktif Projeler (")) + num(rollups.size())
                  + u')';

    QList<PresenterRowsModel::Row> templates;
    const QString subtitle = text(QStringLiteral("Creates linked dependency chain"),
                                  QStringLiteral("Bağımlılık zincirli görevler oluşturur"));
    for (const TaskTemplatePreset preset : TaskTemplatePreset::allCases())
        templates.append(PresenterRowsModel::Row{preset.rawValue(), text(preset.titleEN(), preset.titleTR()), subtitle, preset.symbolName()});
    m_templates->setRows(std::move(templates));

    // Has to run before the title below, which takes its number from the model. When the rows are
    // still current the call returns early, and the model keeps both its rows and its count.
    rebuildDependencies(vm);
    m_dependenciesTitle = text(QStringLiteral("Active Dependency Chains ("), QStringLiteral("Aktif Bağımlılık Zincirleri ("))
                          + num(m_dependencies->count()) + u')';
}

void TaskProjectsPresenter::rebuildDependencies(TaskStudioViewModel &vm)
{
    // Both values must match: the revision covers the tasks, the language the wording. A rebuild
    // caused by a new currency symbol alone stops here, before the index is built.
    if (m_dependenciesRevision == vm.workspaceRevision() && m_dependenciesLanguage == vm.languageCode())
        return;
    m_dependenciesRevision = vm.workspaceRevision();
    m_dependenciesLanguage = vm.languageCode();
    ++m_dependencyBuilds;
    const QList<PelkTaskItem> &tasks = vm.workspace().tasks;
    // Built once for the whole list and handed to each lookup in the loop below.
    const TaskDependencyIndex index(tasks);
    const QString waitingPrefix = text(QStringLiteral("Waiting on: "), QStringLiteral("Beklenenler: "));
    const QString ready = text(QStringLiteral("All prerequisites complete — ready to execute!"),
                               QStringLiteral("Tüm önkoşullar tamamlandı — başlatılabilir!"));
    QList<PresenterRowsModel::Row> rows;
    for (const PelkTaskItem &task : tasks) {
        // Skips finished tasks and those that never had a prerequisite. An open task whose
        // prerequisites are all done stays in the list as ready, so the count in the title covers
        // ready and waiting tasks alike.
        if (task.status.isCompleted() || task.blockedByTaskIDs.isEmpty())
            continue;
        const QList<PelkTaskItem> open = TaskSchedulingEngine::unresolvedBlockers(task, index);
        QStringList titles;
        titles.reserve(open.size());
        for (const PelkTaskItem &blocker : open)
            titles << TaskDisplayText::shown(blocker.title);
        // One flag decides text, symbol, colour and the waiting role, so they cannot contradict
        // each other. With open blockers A and B the text reads "Waiting on: A, B".
        const bool waiting = !open.isEmpty();
        rows.append(PresenterRowsModel::Row{CoreFormat::uuidText(task.id), TaskDisplayText::shown(task.title),
                     waiting ? waitingPrefix + titles.join(QStringLiteral(", ")) : ready,
                     waiting ? QStringLiteral("lock.fill") : QStringLiteral("lock.open.fill"),
                     waiting ? PelkGlassTokens::danger() : PelkGlassTokens::success(), waiting});
    }
    m_dependencies->setRows(std::move(rows));
}

void TaskProjectsPresenter::create()
{
    TaskStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    // The view model's toast or sync may end this tab; the form is held here.
    QPointer<ProjectFormUIState> form = m_ui;
    const QString name = form->name().trimmed();
    if (!name.isEmpty())
        vm->createProject(name, form->summary().trimmed(), quint32(form->colorHex()), QStringLiteral("folder.fill"),
                          form->isBillable(), parseHourlyRate(form->hourlyRateText()),
                          FocusCategory::fromRaw(form->category()).value_or(FocusCategory::deepWork),
                          form->bundleNeedle().trimmed(), form->titleNeedle().trimmed());
    // The form is a child of this presenter, so a null pointer here can mean the presenter is gone
    // as well. After the call above only the local form is used, no member.
    if (!form)
        return;
    // Summary, colour, rate, category and the billable switch keep their values for the next
    // project. Emptying the name also runs refreshForm through nameChanged, which disables the
    // create button.
    form->setName(QString());
    form->setBundleNeedle(QString());
    form->setTitleNeedle(QString());
}

void TaskProjectsPresenter::syncAll()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->syncProjectsToPelkFocus();
}

void TaskProjectsPresenter::archive(const QString &projectID)
{
    TaskStudioViewModel *vm = viewModel();
    // The id is text from a row, so it is parsed first; malformed text does nothing.
    if (const auto id = CoreFormat::parseUuid(projectID); vm && id)
        vm->archiveProject(*id);
}

void TaskProjectsPresenter::chooseSwatch(int colorHex)
{
    // Takes any value, not only those in swatchValues. The mark moves when colorHexChanged leads
    // to refreshForm.
    m_ui->setColorHex(colorHex);
}

void TaskProjectsPresenter::chooseCategory(const QString &category)
{
    // An unknown key is dropped and the current category stays.
    if (FocusCategory::fromRaw(category))
        m_ui->setCategory(category);
}

void TaskProjectsPresenter::applyTemplate(const QString &preset)
{
    TaskStudioViewModel *vm = viewModel();
    const auto parsed = TaskTemplatePreset::fromRaw(preset);
    // The target is worked out now and not when the rows were built, so a filter changed in
    // between counts. It may be empty, and the template is still applied.
    if (vm && parsed)
        vm->applyTemplate(*parsed, templateTarget());
}

void TaskProjectsPresenter::openTask(const QString &taskID)
{
    TaskStudioViewModel *vm = viewModel();
    // Opening a task here means selecting it in the view model; nothing else is called.
    if (const auto id = CoreFormat::parseUuid(taskID); vm && id)
        vm->setSelectedTaskID(*id);
}
