// The studio window's content drawn offscreen over the demo workspace, and
// typed into: screenshots in English and Turkish, a capture through real key
// presses that lands in the workspace file and in the CLI's list, and a
// "#project" search that narrows today's queue.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "StudioFixture.h"
#include "TestSupport.h"

#include "presenters/TaskTodayCommandPresenter.h"
#include "util/CoreFormat.h"

#include <QAccessible>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace PelkTest;

namespace {

const QUrl kStudio(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));

// The common start of the requests here; callers then set a name, another size or a `prepare`
// step. The view gets a bare pointer to the view model, so the fixture that owns it must outlive
// the showing of the request.
ViewRequest studioRequest(TaskStudioViewModel &vm, const QString &language)
{
    ViewRequest request;
    request.url = kStudio;
    request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
    request.size = QSize(1320, 820);
    request.languages = {language};
    return request;
}

// What a reader was told showed, in order.
QList<QPointer<QObject>> toldShown;
// Accessibility update handlers are plain function pointers and cannot capture, which is why the
// list lives at namespace scope. It holds guarded pointers, as an item may be destroyed between
// its event and the check.
void recordShown(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::ObjectShow)
        toldShown << event->object();
}

// The names of every accessible object below `iface`, hidden ones included.
void namesBelow(QAccessibleInterface *iface, QStringList &names)
{
    // An interface may return no child for an index; that branch simply ends.
    if (!iface)
        return;
    names << iface->text(QAccessible::Name);
    for (int i = 0; i < iface->childCount(); ++i)
        namesBelow(iface->child(i), names);
}

} // namespace

// Each test fills a ViewRequest and does its work in `prepare`, which gets the root item and the
// window. A QVERIFY that fails in there returns from the callback only, so results needed
// afterwards are carried out in captured variables.
class StudioWindowViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screenshots_data();
    void screenshots();
    void typedCaptureReachesFileAndCli();
    void longErrorToastWraps_data();
    void longErrorToastWraps();
    void storeNoticeIsToldToAReaderAsItAppears();
};

void StudioWindowViewTest::screenshots_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("tr") << "tr";
}

void StudioWindowViewTest::screenshots()
{
    QFETCH(QString, language);
    // The row's text is dereferenced as a language without a check, so the rows may only hold raw
    // values that PelkLanguage knows.
    StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
    TaskStudioViewModel &vm = f.viewModel();
    vm.setSelectedTaskID(demoTaskID(1));
    ViewRequest request = studioRequest(vm, language);
    request.name = QStringLiteral("studio-today");
    request.prepare = [&](QQuickItem *root, QQuickWindow *) {
        auto *today = child<TaskTodayCommandPresenter>(root, "todayPresenter");
        QVERIFY(today);
        // Guards against a screenshot of an empty queue.
        QVERIFY(today->queue()->count() > 0);
        // Every tag chip in the sidebar shows its whole label inside the column.
        auto *cloud = qobject_cast<QQuickItem *>(findNamed(root, QStringLiteral("sidebarTagCloud")));
        QVERIFY(cloud);
        int chips = 0;
        for (QQuickItem *chip : cloud->childItems()) {
            // The cloud's child items may include some that draw no chip, such as hidden ones or
            // helpers without a width. They are neither measured nor counted.
            if (!chip->isVisible() || chip->implicitWidth() <= 0)
                continue;
            ++chips;
            // The implicit width is what the whole label needs; anything narrower cuts it. The
            // next check is on the right edge: a chip at x 150 with width 60 ends at 210 and fails
            // in a column of 200.
            QVERIFY2(chip->width() >= chip->implicitWidth(), "tag chip squeezed");
            QVERIFY2(chip->x() + chip->width() <= cloud->width(), "tag chip past the column");
        }
        // At least three chips must have been measured, or the loop could pass without checking
        // anything.
        QVERIFY(chips > 2);
    };
    PELK_VERIFY_VIEW(request);
}

void StudioWindowViewTest::longErrorToastWraps_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("tr") << "tr";
}

// A reason longer than the window is read whole on several lines, inside it.
void StudioWindowViewTest::longErrorToastWraps()
{
    QFETCH(QString, language);
    StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
    TaskStudioViewModel &vm = f.viewModel();
    // Only text for the message; no such folder or file is created.
    const QString path = f.workspaceDirectory() + QStringLiteral("/a/folder/deep/enough/to/be/longer/than/the/window/workspace.json");
    const QString message = vm.text(QStringLiteral("Could not save the workspace: Cannot read ") + path
                                        + QStringLiteral(": Too many open files. The change is kept unsaved and saved as soon "
                                                         "as the file can be written."),
                                    QStringLiteral("Çalışma alanı kaydedilemedi: Okunamıyor: ") + path
                                        + QStringLiteral(": bu programın açabileceği dosya sayısı doldu. Değişiklik "
                                                         "kaydedilmemiş olarak tutuluyor ve "
                                                         "dosya yazılabildiğinde kaydedilecek."));
    ViewRequest request = studioRequest(vm, language);
    // Narrower than the default 1320, so the message has to wrap.
    request.size = QSize(1000, 720);
    request.name = QStringLiteral("studio-long-error-toast");
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        // Shown from inside `prepare`, when the window already exists, so the banner goes through
        // its real slide-in.
        vm.showToast(message, true);
        QVERIFY(drawTwice(window));
        auto *banner = qobject_cast<QQuickItem *>(findNamed(root, QStringLiteral("toastBanner")));
        QVERIFY(banner);
        // Settled once the slide-in is over.
        QTRY_VERIFY(banner->opacity() == 1.0);
        // The banner's rectangle is moved into the root item's coordinates, because its own x and
        // y are relative to its parent.
        const QRectF shown = banner->mapRectToItem(root, QRectF(0, 0, banner->width(), banner->height()));
        QVERIFY2(shown.left() >= 0 && shown.right() <= root->width() && shown.bottom() <= root->height(),
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(shown.left()).arg(shown.right()).arg(shown.bottom()).arg(root->width())));
        QQuickItem *textItem = nullptr;
        // A std::function, as the search calls itself by name for each child and a lambda held in
        // `auto` could not.
        const std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
            // The banner or a wrapper may carry the same text. Only an item that also has a
            // `lineCount` property is the one that lays the text out; a missing property gives an
            // invalid variant.
            if (item->property("text").toString() == message && item->property("lineCount").isValid())
                textItem = item;
            for (QQuickItem *child : item->childItems())
                find(child);
        };
        find(banner);
        QVERIFY(textItem);
        QVERIFY2(textItem->property("lineCount").toInt() > 1, "the reason is on one line, cut at the edges");
        // Several lines are not enough: text cut short with an ellipsis would also have more than
        // one, so truncation is ruled out separately.
        QVERIFY(!textItem->property("truncated").toBool());
        const QRectF text = textItem->mapRectToItem(banner, QRectF(0, 0, textItem->width(), textItem->height()));
        QVERIFY(text.left() >= 0 && text.right() <= banner->width() && text.bottom() <= banner->height());
    };
    PELK_VERIFY_VIEW(request);
}

// Follows one capture through each stage: key presses, the presenter, the workspace file, and the
// CLI in a separate process.
void StudioWindowViewTest::typedCaptureReachesFileAndCli()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    ViewRequest request = studioRequest(vm, QStringLiteral("en"));
    // Stays -1 if `prepare` leaves before the search, for instance because a field is not found,
    // and the comparison with 3 after the view then fails.
    int queueAfterSearch = -1;
    QStringList projectsAfterSearch;
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *field = child<QQuickItem>(root, "quickAddField");
        auto *today = child<TaskTodayCommandPresenter>(root, "todayPresenter");
        auto *search = child<QQuickItem>(root, "searchField");
        if (!field || !today || !search)
            return;
        // One line carries three things: the title "Pay rent", the project Personal and an
        // estimate of 20 minutes. The script below checks title and estimate in the file, the
        // search checks the project.
        typeInto(window, field, QStringLiteral("Pay rent #Personal ~20m"));
        QCOMPARE(today->ui()->quickAddInput(), QStringLiteral("Pay rent #Personal ~20m"));
        QTest::keyClick(window, Qt::Key_Return);
        // An empty field shows that Return took the capture.
        QCOMPARE(field->property("text").toString(), QString());

        // Typed in lower case on purpose: it has to match the project shown as "#Personal".
        typeInto(window, search, QStringLiteral("#personal"));
        QCOMPARE(vm.searchQuery(), QStringLiteral("#personal"));
        // The queue catches up with the search after a delay, so the test waits for the new task
        // to be in it, which is the first in the workspace. Counting earlier could see the old
        // rows.
        QTRY_VERIFY(today->queue()->indexOfKey(CoreFormat::uuidText(vm.workspace().tasks.first().id)) >= 0);
        queueAfterSearch = today->queue()->count();
        for (int i = 0; i < today->queue()->count(); ++i)
            projectsAfterSearch << today->queue()->get(i).value(QStringLiteral("projectText")).toString();
    };
    PELK_VERIFY_VIEW(request);
    QCOMPARE(queueAfterSearch, 3); // the new task, the pitch deck and the yoga
    QCOMPARE(projectsAfterSearch, QStringList(3, QStringLiteral("#Personal")));

    // The file holds the capture first, read by an independent parser.
    const int rc = QProcess::execute(
        PelkTest::systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys; t=json.load(open(sys.argv[1]))['tasks'][0]; "
                        "assert t['title']=='Pay rent', t; assert t['isPinnedToday'] is True, t; "
                        "assert t['estimatedMinutes']==20, t"),
         f.workspacePath()});
    // A failed assert makes Python exit with 1, and execute() gives a negative value if the
    // process cannot start or crashes, so 0 stands for all three asserts holding.
    QCOMPARE(rc, 0);

    // The CLI, a process of its own over the same folder, lists it for today.
    const ProcessResult cli = runCli(
        {QStringLiteral("list"), QStringLiteral("--today"), QStringLiteral("--json")},
        {QStringLiteral("HOME=") + f.home(), QStringLiteral("XDG_DATA_HOME=") + f.dataHome(),
         QStringLiteral("XDG_CONFIG_HOME=") + f.home() + QStringLiteral("/config"),
         QStringLiteral("XDG_CACHE_HOME=") + f.home() + QStringLiteral("/cache"), QStringLiteral("TZ=Europe/Istanbul"),
         QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent")});
    QCOMPARE(cli.exitCode, 0);
    // The CLI's output is handed over as an argument and parsed as JSON. Exactly one match is
    // asked for, so a capture stored twice fails as well as one that is missing.
    const int listed = QProcess::execute(
        PelkTest::systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys; d=json.loads(sys.argv[1]); "
                        "m=[t for t in d if t['title']=='Pay rent']; assert len(m)==1, d; "
                        "assert m[0]['isPinnedToday'] is True, m"),
         QString::fromUtf8(cli.out)});
    QCOMPARE(listed, 0);
}


// The notice at the top of the studio (the file cannot be read, an earlier
// session's copy waits) is read as an alert with its text, and told to a
// listening reader as it appears and again when its text changes while it
// stays, as a toast is.
void StudioWindowViewTest::storeNoticeIsToldToAReaderAsItAppears()
{
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    // Reached through Qt's private headers because the test has to switch accessibility on itself,
    // with no screen reader running.
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
    toldShown.clear();
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(recordShown);
    // A failed QVERIFY returns early, so the old handler and the inactive state are put back by a
    // scope guard on every way out. Otherwise later tests would go on recording.
    const auto restore = qScopeGuard([&] {
        QAccessible::installUpdateHandler(before);
        platform->setActive(false);
    });
    // Findings are gathered here and reported together at the end, since a check failing inside
    // the callback would not stop the test function.
    QStringList problems;
    ViewRequest request = studioRequest(vm, QStringLiteral("en"));
    request.name = QStringLiteral("studio-store-notice");
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        auto *banner = qobject_cast<QQuickItem *>(findNamed(root, QStringLiteral("storeNoticeBanner")));
        // The banner has to start hidden: only then is its showing an event that a reader can be
        // told about.
        if (!banner || banner->isVisible()) {
            problems << QStringLiteral("no hidden notice banner before the notice");
            return;
        }
        const auto told = [&](const QString &text) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(banner);
            // Compares accessible interfaces, not objects, and skips those destroyed since their
            // event. If the banner has no interface at all, the role check below reports it.
            const bool shown = std::any_of(toldShown.cbegin(), toldShown.cend(), [&](const QPointer<QObject> &o) {
                return o && QAccessible::queryAccessibleInterface(o.data()) == iface;
            });
            if (!shown)
                problems << QStringLiteral("not told as it showed: ") + text;
            if (!iface || iface->role() != QAccessible::AlertMessage || iface->text(QAccessible::Name) != text)
                problems << QStringLiteral("not read as an alert with its text: ") + text;
            QStringList names;
            // Walks down from the window as a reader would, so a banner that answers when asked
            // directly but hangs outside the tree is still found out.
            namesBelow(QAccessible::queryAccessibleInterface(window), names);
            if (!names.contains(text))
                problems << QStringLiteral("not in the accessible tree: ") + text;
        };
        // A file this version cannot read, met by a later read.
        QByteArray newer = PelkTest::readFile(f.workspacePath());
        // Matches the text exactly, down to the one space after the colon. Should the file be
        // written in another layout, nothing is replaced, the file stays readable and the missing
        // notice is reported below.
        newer.replace("\"schemaVersion\": 1", "\"schemaVersion\": 99");
        PelkTest::writeFile(f.workspacePath(), newer);
        // Drops events from the first drawing, so that what is recorded comes from the reload.
        toldShown.clear();
        vm.reloadWorkspace();
        drawTwice(window);
        const QString english = vm.storeNotice();
        // Without a notice in view there is no text to look for, so the language step is left out
        // too.
        if (english.isEmpty() || !banner->isVisible()) {
            problems << QStringLiteral("no notice shown for the unreadable file");
            return;
        }
        told(english);
        // The same notice in the other language, while it stays.
        toldShown.clear();
        // The banner stays visible, so nothing appears anew by itself; the list was just cleared,
        // and a second show event has to come from the changed text.
        vm.setLanguage(PelkLanguage::tr);
        drawTwice(window);
        // An unchanged text would make the check in `told` pass on the old wording, so it counts
        // as a problem of its own.
        if (vm.storeNotice() == english)
            problems << QStringLiteral("the notice did not change its language");
        else
            told(vm.storeNotice());
    };
    const QList<ViewShot> shots = showView(request);
    QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

QTEST_MAIN(StudioWindowViewTest)
#include "tst_studio_window_view.moc"
