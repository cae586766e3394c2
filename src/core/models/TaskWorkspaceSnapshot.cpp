/*
 * Moves the whole workspace between memory and its JSON document, and builds the empty and the
 * example workspace. Decoding runs from bytes to fromJson, which hands each list element to its
 * own type's decoder with one shared context. Writing has a single layout routine, the writeJson
 * overload with a task callback, and withBytes, stream and through them encode() all use it. The
 * two encoders each keep a thread-local buffer that they clear on entry, so text left by an
 * earlier call never reaches the next one.
 */
#include "TaskWorkspaceSnapshot.h"

#include "json/JsonNodeBuilder.h"
#include "models/TaskWorkspaceEncoding.h"
#include "json/JsonStreamWriter.h"
#include "models/RecordJson.h"

TaskWorkspaceSnapshot::TaskWorkspaceSnapshot(qint64 schemaVersion_, QDateTime updatedAt_, QList<TaskProject> projects_,
                                             QList<PelkTaskItem> tasks_, QList<TimeBlockSlot> timeBlocks_,
                                             TaskWorkspaceSettings settings_)
    : schemaVersion(schemaVersion_)
    , updatedAt(std::move(updatedAt_))
    , projects(std::move(projects_))
    , tasks(std::move(tasks_))
    , timeBlocks(std::move(timeBlocks_))
    , settings(std::move(settings_))
{
}

TaskWorkspaceSnapshot TaskWorkspaceSnapshot::empty(const QDateTime &now)
{
    return TaskWorkspaceSnapshot(kCurrentSchemaVersion, now, {}, {}, {}, TaskWorkspaceSettings());
}

TaskWorkspaceSnapshot TaskWorkspaceSnapshot::fromJson(const Json::Value &value, const RecordContext &context)
{
    static constexpr std::array<std::string_view, 6> kKeys{"schemaVersion", "updatedAt", "projects",
                                                           "tasks",         "timeBlocks", "settings"};
    const RecordJson::Fields<6> f(value, kKeys);
    const qint64 version = f.integer(0, kCurrentSchemaVersion);
    // A document without a time takes the context's now, the same moment the record decoders
    // receive through the context.
    QDateTime updatedAt = f.date(1, context.now);
    QList<TaskProject> projects =
        f.list<TaskProject>(2, [&context](const Json::Value &e) { return TaskProject::fromJson(e, context); });
    QList<PelkTaskItem> tasks =
        f.list<PelkTaskItem>(3, [&context](const Json::Value &e) { return PelkTaskItem::fromJson(e, context); });
    QList<TimeBlockSlot> blocks =
        f.list<TimeBlockSlot>(4, [&context](const Json::Value &e) { return TimeBlockSlot::fromJson(e, context); });
    // Starts from the defaults, so a document without settings keeps them; a present value goes
    // through the clamping decoder.
    TaskWorkspaceSettings settings;
    if (f.get(5))
        settings = f.decode(5, [](const Json::Value &v) { return TaskWorkspaceSettings::fromJson(v); });
    TaskWorkspaceSnapshot decoded(version, std::move(updatedAt), std::move(projects), std::move(tasks), std::move(blocks),
                                 std::move(settings));
    decoded.unknownMembers = f.unknown();
    return decoded;
}

Json::Node TaskWorkspaceSnapshot::toJson() const
{
    return Json::toNode(*this);
}

void TaskWorkspaceSnapshot::writeJson(Json::Sink &sink) const
{
    // Supplies the plain loop over tasks, so the order of the document's members is written down
    // only once, in the overload below.
    writeJson(sink, [&] {
        for (const PelkTaskItem &t : tasks)
            t.writeJson(sink);
    });
}

// Keys are written in ascending order. writeTasks runs once, between the opening and closing of
// the tasks array, and must write nothing but complete elements to the same sink.
void TaskWorkspaceSnapshot::writeJson(Json::Sink &sink, const std::function<void()> &writeTasks) const
{
    sink.beginObject(unknownMembers);
    sink.key("projects");
    sink.beginArray();
    for (const TaskProject &p : projects)
        p.writeJson(sink);
    sink.endArray();
    sink.member("schemaVersion", schemaVersion);
    sink.key("settings");
    settings.writeJson(sink);
    sink.key("tasks");
    sink.beginArray();
    writeTasks();
    sink.endArray();
    sink.key("timeBlocks");
    sink.beginArray();
    for (const TimeBlockSlot &b : timeBlocks)
        b.writeJson(sink);
    sink.endArray();
    sink.member("updatedAt", updatedAt);
    sink.endObject();
}

std::optional<TaskWorkspaceSnapshot> TaskWorkspaceSnapshot::decode(const QByteArray &bytes, const QDateTime &now)
{
    return decode(bytes, RecordContext::at(now));
}

std::optional<TaskWorkspaceSnapshot> TaskWorkspaceSnapshot::decode(const QByteArray &bytes, const RecordContext &context)
{
    return Json::decodeBytes(bytes, [&context](const Json::Value &root) { return fromJson(root, context); });
}

void TaskWorkspaceEncoding::withBytes(const TaskWorkspaceSnapshot &workspace,
                                      const std::function<void(std::string_view)> &use)
{
    // A per-thread buffer that keeps its capacity between writes of a small
    // workspace: growing a fresh string costs more in page faults than the
    // writing. A large one is let go after each write, or a long-lived
    // writer would carry the whole document between changes.
    thread_local std::string scratch;
    // Keeps the capacity but drops the old text, including a partial document left behind when an
    // earlier encode threw.
    scratch.clear();
    // A guess at the final size that saves regrowing: 100 tasks, 10 projects and 20 time blocks
    // reserve 2048 + 140000 + 5000 + 6000 = 153048 bytes. Too low a guess only costs a
    // reallocation.
    scratch.reserve(size_t(2048 + workspace.tasks.size() * 1400 + workspace.projects.size() * 500
                           + workspace.timeBlocks.size() * 300));
    Json::StreamWriter writer(scratch, Json::prettySorted());
    workspace.writeJson(writer);
    // Reached only when the whole document was written without a throw. The view points into the
    // thread's shared buffer, so `use` must not call withBytes again on this thread while it still
    // needs the bytes.
    use(scratch);
    // The limit is 4 MiB, which the reserve above passes at about 2995 tasks. Swapping with an
    // empty string frees the memory, which clear() would not do.
    if (scratch.capacity() > (4u << 20))
        std::string().swap(scratch);
}

void TaskWorkspaceEncoding::stream(const TaskWorkspaceSnapshot &workspace,
                                   const std::function<void(std::string_view)> &put)
{
    // Big enough that writing it is one cheap call, small enough to stay in
    // the cache and to be kept between writes.
    constexpr size_t kPiece = 256 * 1024;
    // Separate from the buffer in withBytes, so the two functions do not disturb each other on one
    // thread.
    thread_local std::string piece;
    piece.clear();
    // The extra 64 KiB lets the task that crosses the 256 KiB mark finish without growing the
    // buffer, as long as it is no larger than that.
    piece.reserve(kPiece + 64 * 1024);
    Json::StreamWriter writer(piece, Json::prettySorted());
    // A text of hundreds of megabytes goes in pieces too.
    writer.setDrain(kPiece, [&] {
        // Hand over first, then clear: the bytes must stay intact during the call and must not be
        // sent a second time.
        put(piece);
        piece.clear();
    });
    // The callback gives a chance to empty the buffer between tasks, while the layout still comes
    // from the shared routine; this is what keeps the bytes the same as those of withBytes.
    workspace.writeJson(writer, [&] {
        for (const PelkTaskItem &t : workspace.tasks) {
            t.writeJson(writer);
            // The writer only appends, so what it wrote can go at any time.
            if (piece.size() >= kPiece) {
                put(piece);
                piece.clear();
            }
        }
    });
    // Sends what is still buffered after the last handover, such as the time blocks, updatedAt and
    // the closing brace; without it the document would be cut short.
    put(piece);
    // The limit is 1 MiB, so the usual buffer of about 320 KiB is kept for the next write.
    if (piece.capacity() > 4 * kPiece)
        std::string().swap(piece); // one huge task grew it
}

QByteArray TaskWorkspaceSnapshot::encode() const
{
    QByteArray out;
    TaskWorkspaceEncoding::withBytes(*this, [&out](std::string_view bytes) {
        // Makes a deep copy, because the view is valid only while this callback runs.
        out = QByteArray(bytes.data(), qsizetype(bytes.size()));
    });
    return out;
}

TaskWorkspaceSnapshot TaskWorkspaceSnapshot::seededStarterWorkspace(const QDateTime &now)
{
    return seededStarterWorkspace(RecordContext::at(now));
}

TaskWorkspaceSnapshot TaskWorkspaceSnapshot::seededStarterWorkspace(const RecordContext &context)
{
    const QDateTime &now = context.now;
    // Draws a new id on each call. The braced list below is evaluated left to right, so the
    // projects take their ids in list order.
    const auto project = [&](const char *name, const char *summary, quint32 color, const char *symbol, bool billable,
                             double rate, FocusCategory category, const char *bundle, const char *title) {
        return TaskProject(context.newId(), QString::fromUtf8(name), QString::fromUtf8(summary), color,
                           QString::fromUtf8(symbol), billable, rate, category, QString::fromUtf8(bundle),
                           QString::fromUtf8(title), false, now);
    };
    // The position matters: the tasks below refer to their project as 0, 1 or 2.
    QList<TaskProject> projects{
        project("QuespoOn", "Core native Linux productivity suite", 0x5CC4FF, "cpu.fill", true, 95, FocusCategory::deepWork,
                "xcode", "QuespoOn"),
        project("Design & UX", "Dave Vuz Urodo UI & visual polish", 0xA98BFF, "paintbrush.pointed.fill", true, 85,
                FocusCategory::design, "figma", "Design"),
        project("Operations", "Weekly reviews, releases & personal planning", 0x47E6C1, "checklist", false, 0,
                FocusCategory::research, "", ""),
    };

    // "now plus n days" keeps the time of day in the user's calendar.
    const auto dueIn = [&](qint64 days) -> std::optional<QDateTime> {
        // Zero days skips the calendar and uses now as it is; a sum that is not a valid date gives
        // a task without a due date.
        const QDateTime d = days == 0 ? now : context.calendar.addingDays(now, days);
        if (!d.isValid())
            return std::nullopt;
        return d;
    };
    // Reads the project's id out of `projects`, so that list must be complete before the first
    // call and must not be moved from until the last.
    const auto task = [&](const char *title, const char *notes, TaskStatus status, TaskPriority priority,
                          EisenhowerQuadrant quadrant, TaskEnergyLevel energy, int projectIndex, QStringList tags,
                          QList<TaskSubtask> subtasks, qint64 estimate, qint64 dueDays, TaskRecurrenceRule recurrence,
                          bool pinned) {
        return PelkTaskItem(context.newId(), QString::fromUtf8(title), QString::fromUtf8(notes), status, priority, quadrant,
                            energy, projects[projectIndex].id, std::move(tags), std::move(subtasks), {}, estimate, 0, 0,
                            dueIn(dueDays), recurrence, TaskFocusShieldProfile(), pinned, now, now);
    };

    QList<TaskSubtask> firstChecklist;
    // These ids are drawn after the three project ids and before the task ids, so moving this
    // block changes which record gets which id from the context's source.
    for (auto [title, minutes] : {std::pair{"Prioritize urgent P1 tasks", 10}, std::pair{"Auto-Timebox today's schedule", 5},
                                  std::pair{"Start first focus block in PelkFocus", 25}})
        firstChecklist.append(TaskSubtask(context.newId(), QString::fromUtf8(title), false, minutes));

    // The three tasks fall due today, tomorrow and in three days, one for each project, and only
    // the last one repeats.
    QList<PelkTaskItem> tasks;
    tasks.append(task("Plan today's top 3 deep-focus deliverables",
                      "Review deadlines, assign estimates, and click Focus to engage PelkFocus.", TaskStatus::todo,
                      TaskPriority::urgent, EisenhowerQuadrant::doNow, TaskEnergyLevel::deep, 0,
                      {QStringLiteral("planning"), QStringLiteral("deepwork")}, firstChecklist, 25, 0,
                      TaskRecurrenceRule::none, true));
    tasks.append(task("Refine Dave Vuz Urodo component tokens", "Audit contrast and spacing across dark glass surfaces.",
                      TaskStatus::todo, TaskPriority::high, EisenhowerQuadrant::schedule, TaskEnergyLevel::deep, 1,
                      {QStringLiteral("ui"), QStringLiteral("design")}, {}, 50, 1, TaskRecurrenceRule::none, true));
    tasks.append(task("Weekly workspace review & archive cleanup",
                      "Review estimation accuracy and export weekly Markdown report.", TaskStatus::inbox,
                      TaskPriority::medium, EisenhowerQuadrant::schedule, TaskEnergyLevel::low, 2,
                      {QStringLiteral("review")}, {}, 30, 3, TaskRecurrenceRule::weekly, false));

    // The lists can be moved now, since every project id the tasks need has already been copied
    // into them.
    return TaskWorkspaceSnapshot(kCurrentSchemaVersion, now, std::move(projects), std::move(tasks), {},
                                 TaskWorkspaceSettings());
}
