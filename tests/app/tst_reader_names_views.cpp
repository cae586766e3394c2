// What a screen reader says of every surface in Turkish: each studio tab with
// the inspector open, the palette and the shutdown sheet over it, the mini
// companion, quick capture and the tray popover, read through the accessible
// tree as the reader's bridge reads it. A name or a description that still
// holds a common English word of the interface names a text that skipped
// the Turkish wording. The user's own words (task, project, subtask and
// block titles, notes, tags) are left out of the reading first.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "StudioFixture.h"

#include "viewmodels/TaskStudioTab.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace PelkTest;

namespace {

// Words every surface uses somewhere, that Turkish always words otherwise.
const QSet<QString> &englishWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *word : {"add",      "close",    "start",  "stop",    "pause",    "hour",     "hours",   "minutes",
                                 "volume",   "today",    "tomorrow", "yesterday", "focus", "task",    "tasks",   "delete",
                                 "cancel",   "save",     "search", "settings", "priority", "done",   "status",  "project",
                                 "projects", "new",      "edit",   "open",    "remove",   "move",     "copy",    "export",
                                 "import",   "notes",    "title",  "due",     "date",     "week",     "month",   "board",
                                 "matrix",   "analytics", "timebox", "schedule", "complete", "completed", "overdue", "show",
                                 "hide",     "more",     "less",   "back",    "next",     "previous", "language", "theme",
                                 "sound",    "repeat",   "link",   "subtask", "subtasks", "estimate", "urgent",  "important",
                                 "high",     "medium",   "low",    "none",    "select",   "filter",   "sort",    "of",
                                 // The colour swatches' names.
                                 "colour",   "color",    "sky",    "blue",    "mint",     "lavender", "orange",  "pink",
                                 "cyan"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// Names that read the same in every language; a listed word inside one of
// them is no English left behind.
const QStringList &properNames()
{
    static const QStringList names{
        QStringLiteral("PelkFocus"), // the companion app, a product name
        QStringLiteral("PelkTask"),  // this app's name
        QStringLiteral("Kanban"),    QStringLiteral("Markdown"), QStringLiteral("CSV"), QStringLiteral("JSON"),
        QStringLiteral("Ctrl"), // key names as the keyboard prints them
        QStringLiteral("Shift"), QStringLiteral("Alt"), QStringLiteral("Esc"),
        QStringLiteral("emoji"),
        // The palette's Turkish title keeps the feature's English name
        // beside its wording, in parentheses.
        QStringLiteral("(Auto-Timebox)"),
    };
    return names;
}

// The user's own words in the workspace, longest first so that a longer
// title goes before a shorter one inside it.
QStringList usersWords(const TaskStudioViewModel &vm)
{
    QStringList words;
    for (const PelkTaskItem &task : vm.workspace().tasks) {
        words << task.title << task.notes << task.tags;
        for (const TaskSubtask &subtask : task.subtasks)
            words << subtask.title;
    }
    for (const TaskProject &project : vm.workspace().projects)
        words << project.name << project.summary;
    for (const TimeBlockSlot &block : vm.workspace().timeBlocks)
        words << block.title;
    words.removeAll(QString());
    words.removeDuplicates();
    std::sort(words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return words;
}

// The English words left in `said` once the user's words and the proper
// names are taken out.
QStringList englishIn(QString said, const QStringList &users)
{
    // A command line is read as it is typed (the CLI's examples).
    static const QRegularExpression commandLine(QStringLiteral("^pelktask .*$"), QRegularExpression::MultilineOption);
    said.remove(commandLine);
    for (const QString &own : users)
        said.replace(own, QStringLiteral(" "));
    for (const QString &name : properNames())
        said.replace(name, QStringLiteral(" "), Qt::CaseInsensitive);
    static const QRegularExpression wordPattern(QStringLiteral("[A-Za-z]+"));
    QStringList found;
    for (auto match = wordPattern.globalMatch(said); match.hasNext();) {
        const QString word = match.next().captured();
        if (englishWords().contains(word.toLower()))
            found << word;
    }
    return found;
}

// Every name and description in the window's accessible tree that holds
// English, each with the words found.
QStringList englishNames(QQuickWindow *window, const QStringList &users, int *read)
{
    QStringList problems;
    QSet<QObject *> seen;
    const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        for (int i = 0; node && i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            if (!child || !child->isValid() || seen.contains(child->object()))
                continue;
            seen.insert(child->object());
            for (const QAccessible::Text which : {QAccessible::Name, QAccessible::Description}) {
                const QString said = child->text(which);
                if (said.isEmpty())
                    continue;
                ++*read;
                if (const QStringList english = englishIn(said, users); !english.isEmpty())
                    problems << QStringLiteral("%1 “%2” (%3)")
                                    .arg(child->object() ? child->object()->objectName() : QString(), said, english.join(u','));
            }
            walk(child);
        }
    };
    walk(QAccessible::queryAccessibleInterface(window));
    problems.removeDuplicates();
    return problems;
}

} // namespace

class ReaderNamesViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The words the check looks for are found at all.
        QCOMPARE(englishIn(QStringLiteral("Görev ekle, 2. sıra, toplam 9"), {}), QStringList{});
        QCOMPARE(englishIn(QStringLiteral("Add task"), {}), (QStringList{QStringLiteral("Add"), QStringLiteral("task")}));
        QCOMPARE(englishIn(QStringLiteral("PelkFocus’a gönder, Ctrl+K"), {}), QStringList{});
        QCOMPARE(englishIn(QStringLiteral("Ship the new API: Durum"), {QStringLiteral("Ship the new API")}), QStringList{});
        QCOMPARE(englishIn(QStringLiteral("Örnekler:\npelktask add \"Fix #Backend today\"\nSon"), {}), QStringList{});
    }

    void everyNameIsTurkish_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<QSize>("size");
        const QString studio = QStringLiteral("MainTaskStudioView");
        for (const TaskStudioTab tab : TaskStudioTab::allCases())
            QTest::addRow("studio-%s", qPrintable(tab.rawValue())) << studio << tab.rawValue() << QString() << QSize(1320, 820);
        QTest::addRow("palette") << studio << QStringLiteral("today") << QStringLiteral("palette") << QSize(1320, 820);
        QTest::addRow("shutdown") << studio << QStringLiteral("today") << QStringLiteral("shutdown") << QSize(1320, 820);
        QTest::addRow("mini") << QStringLiteral("TaskMiniCompanionView") << QString() << QString() << QSize(360, 520);
        QTest::addRow("quick-capture") << QStringLiteral("TaskQuickCaptureView") << QString() << QString() << QSize(620, 216);
        QTest::addRow("tray-popover") << QStringLiteral("MenuBarTaskPopoverView") << QString() << QString() << QSize(340, 430);
    }
    void everyNameIsTurkish()
    {
        QFETCH(QString, view);
        QFETCH(QString, tab);
        QFETCH(QString, overlay);
        QFETCH(QSize, size);
        StudioFixture fixture({.language = PelkLanguage::tr});
        TaskStudioViewModel &vm = fixture.viewModel();
        if (const auto studioTab = TaskStudioTab::fromRaw(tab)) {
            vm.setActiveTab(*studioTab);
            // The inspector beside every tab.
            vm.setSelectedTaskID(vm.workspace().tasks.first().id);
        }
        if (overlay == u"palette")
            vm.setPresentingCommandPalette(true);
        if (overlay == u"shutdown")
            vm.setPresentingDailyShutdown(true);
        const QStringList users = usersWords(vm);
        QStringList problems;
        int read = 0;
        ViewRequest request;
        request.url = QUrl(QStringLiteral("qrc:/PelkTask/Views/%1.qml").arg(view));
        request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
        request.size = size;
        request.languages = {QStringLiteral("tr")};
        request.prepare = [&](QQuickItem *, QQuickWindow *window) {
            drawTwice(window);
            problems = englishNames(window, users, &read);
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(read > 0, "nothing was read");
        // QtTest cuts a long message: each name on its own line too.
        for (const QString &problem : problems)
            qWarning("English: %s", qPrintable(problem));
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 names in English").arg(problems.size())));
    }
};

QTEST_MAIN(ReaderNamesViewsTest)
#include "tst_reader_names_views.moc"
