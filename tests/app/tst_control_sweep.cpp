// Every control a person can reach, pressed with the mouse: each studio tab,
// the overlays (palette, shutdown sheet, inspector, version sheet) and the
// companion surfaces (mini companion, tray popover, quick capture), over the
// demo workspace in English and Turkish. The controls are found from the
// scene's item tree, so one added later is swept without a line here:
// buttons, switches, steppers, chips, list rows, pickers and every entry of
// their lists, menus and their entries, sliders, text fields (clicked, then
// typed into), mouse areas and items with a tap handler (the colour
// swatches). Any QML warning or error printed on the way fails the sweep
// and names the control, and so does a press that changes nothing: the
// workspace file, the app's log, the view model, its presenters and what
// reached the desktop's stand-ins are read before and after each press.
// Each surface presses at least as many controls and entries as its floor
// (control_sweep_floors.h) and skips none. Turkish
// opens every list and checks that its entries lie in reach without
// pressing them, and presses only the controls its language decides (fields,
// worded copies and exports): every other press does the same in every
// language. A second table
// presses the main controls and reads back what each has to change, in the
// workspace file or the studio's state.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "SceneControls.h"
#include "StudioFixture.h"
#include "StudioViewLookup.h"
#include "UrlCatcher.h"
#include "control_sweep_floors.h"

#include "design/PelkFocusRingTracker.h"
#include "design/PelkPopupPlacement.h"
#include "presenters/MainTaskStudioPresenter.h"
#include "util/CoreFormat.h"

#include <QAbstractItemModel>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QMetaProperty>
#include <QMutex>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace PelkTest;

namespace {

// A surface to sweep: the view, the state it is shown in and, for the
// studio, the part of it that belongs to this surface (the header and the
// sidebar are swept once, with the Today tab).
struct SweepSurface {
    QString name;
    QUrl url;
    std::function<void(TaskStudioViewModel &)> state;
    QString scope;          // objectName of the part to sweep; empty: all of it
    QSize size;             // empty: the view's own size
    bool kitView = false;   // a kit view: its own properties, no view model
};

const QUrl kStudio(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));

QList<SweepSurface> sweepSurfaces()
{
    QList<SweepSurface> surfaces;
    const QSize studioSize(1320, 820);
    for (const TaskStudioTab tab : TaskStudioTab::allCases()) {
        surfaces.append({QStringLiteral("tab-") + tab.rawValue(), kStudio, [tab](TaskStudioViewModel &vm) { vm.setActiveTab(tab); },
                         tab == TaskStudioTab::today ? QString() : QStringLiteral("tabContent"), studioSize});
    }
    surfaces.append({QStringLiteral("inspector"), kStudio, [](TaskStudioViewModel &vm) { vm.setSelectedTaskID(demoTaskID(1)); },
                     QStringLiteral("inspectorDrawer"), studioSize});
    // A blocked task: its prerequisites, and the link menu's candidates.
    surfaces.append({QStringLiteral("inspector-blocked"), kStudio,
                     [](TaskStudioViewModel &vm) {
                         for (const PelkTaskItem &task : vm.workspace().tasks)
                             if (!task.blockedByTaskIDs.isEmpty()) {
                                 vm.setSelectedTaskID(task.id);
                                 return;
                             }
                     },
                     QStringLiteral("inspectorDrawer"), studioSize});
    surfaces.append({QStringLiteral("palette"), kStudio, [](TaskStudioViewModel &vm) { vm.setPresentingCommandPalette(true); },
                     QStringLiteral("paletteLayer"), studioSize});
    surfaces.append({QStringLiteral("shutdown"), kStudio, [](TaskStudioViewModel &vm) { vm.setPresentingDailyShutdown(true); },
                     QStringLiteral("shutdownLayer"), studioSize});
    surfaces.append({QStringLiteral("version-sheet"), QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkVersionSheet.qml")),
                     [](TaskStudioViewModel &) {}, QString(), QSize(), true});
    surfaces.append({QStringLiteral("mini"), QUrl(QStringLiteral("qrc:/PelkTask/Views/TaskMiniCompanionView.qml")),
                     [](TaskStudioViewModel &) {}, QString(), QSize(318, 356)});
    surfaces.append({QStringLiteral("mini-compact"), QUrl(QStringLiteral("qrc:/PelkTask/Views/TaskMiniCompanionView.qml")),
                     [](TaskStudioViewModel &vm) {
                         vm.mutateWorkspace(std::nullopt, std::nullopt,
                                            [](TaskWorkspaceSnapshot &w) { w.settings.miniPanelCompact = true; });
                     },
                     QString(), QSize(318, 64)});
    surfaces.append({QStringLiteral("tray-popover"), QUrl(QStringLiteral("qrc:/PelkTask/Views/MenuBarTaskPopoverView.qml")),
                     [](TaskStudioViewModel &) {}, QString(), QSize(340, 430)});
    surfaces.append({QStringLiteral("quick-capture"), QUrl(QStringLiteral("qrc:/PelkTask/Views/TaskQuickCaptureView.qml")),
                     [](TaskStudioViewModel &) {}, QString(), QSize(620, 216)});
    return surfaces;
}

QVariantMap surfaceProperties(const SweepSurface &surface, StudioFixture &f, const QString &language)
{
    if (!surface.kitView)
        return {{QStringLiteral("viewModel"), QVariant::fromValue(&f.viewModel())}};
    return {{QStringLiteral("appName"), QVariant(QStringLiteral("PelkTask"))},
            {QStringLiteral("shortVersion"), QVariant(MainTaskStudioPresenter::shortVersion())},
            {QStringLiteral("buildNumber"), QVariant(MainTaskStudioPresenter::buildNumber())},
            {QStringLiteral("language"), QVariant(language)},
            {QStringLiteral("productPalette"), QVariant(QStringLiteral("deepCobalt"))},
            {QStringLiteral("logDirectory"), QVariant(f.home() + QStringLiteral("/logs"))}};
}

// Messages of warning level and above while a control is pressed, each with
// the control that caused it.
struct MessageLog {
    QMutex lock;
    QString current;
    QStringList problems;
    QtMessageHandler previous = nullptr;
};
MessageLog *gLog = nullptr;

void logHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (gLog && type != QtDebugMsg && type != QtInfoMsg && !message.startsWith(QLatin1String("  OpenType support missing for"))) {
        QMutexLocker locker(&gLog->lock);
        gLog->problems << gLog->current + QStringLiteral(": ") + message;
    }
    if (gLog && gLog->previous)
        gLog->previous(type, context, message);
}

class LogScope {
public:
    explicit LogScope(MessageLog &log)
    {
        gLog = &log;
        log.previous = qInstallMessageHandler(logHandler);
    }
    ~LogScope()
    {
        qInstallMessageHandler(gLog->previous);
        gLog = nullptr;
    }
};

// PELK_SWEEP_TRACE=1 prints each control as it is pressed: the last line
// before a crash names the control that caused it.
void setCurrent(MessageLog &log, const QString &what)
{
    static const bool trace = qEnvironmentVariableIntValue("PELK_SWEEP_TRACE") != 0;
    if (trace)
        fprintf(stderr, "sweep: %s\n", qPrintable(what));
    QMutexLocker locker(&log.lock);
    log.current = what;
}

// Waits until the scene stops drawing by itself and every popup is all the
// way open or gone: a drawer sliding or a layer fading asks for frame after
// frame. Still once no frame came for three times the longest gap between
// the frames of the motion (a loaded machine draws them further apart).
void waitUntilStill(QQuickWindow *window)
{
    int frames = 0;
    const auto connection = QObject::connect(window, &QQuickWindow::afterFrameEnd, window, [&frames] { ++frames; });
    const auto popupsSettled = [window] {
        for (QQuickItem *frame : openPopups(window))
            if (QObject *popup = frame->parent(); popup && inheritsClass(popup, "QQuickPopup") && !popup->property("opened").toBool())
                return false;
        return true;
    };
    window->requestUpdate();
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    qint64 longestGap = 16;
    int seen = 0;
    const QDeadlineTimer deadline(stateWaitMs);
    while (!deadline.hasExpired()) {
        QTest::qWait(10);
        if (frames != seen) {
            if (seen > 0)
                longestGap = std::max(longestGap, sinceFrame.elapsed());
            seen = frames;
            sinceFrame.restart();
            continue;
        }
        if (sinceFrame.elapsed() > 3 * longestGap && popupsSettled())
            break;
    }
    QObject::disconnect(connection);
}

// Lets the scene lay itself out and draw once, as the app's own loop does
// after an event, so what is found next is where it is drawn. (Polishing the
// items one by one from here instead made layouts report polish loops the
// app never meets.)
void settle(QQuickWindow *window)
{
    QCoreApplication::processEvents();
    int frames = 0;
    const auto connection = QObject::connect(window, &QQuickWindow::afterFrameEnd, window, [&frames] { ++frames; });
    window->requestUpdate();
    // A window with nothing to draw sends no frame: the wait then just ends.
    (void)QTest::qWaitFor([&] { return frames >= 1; }, 1000);
    QObject::disconnect(connection);
}

void closePopups(QQuickWindow *window)
{
    for (QQuickItem *popupItem : openPopups(window))
        if (QObject *popup = popupItem->parent(); popup && inheritsClass(popup, "QQuickPopup"))
            QMetaObject::invokeMethod(popup, "close");
}

// A control's name in the sweep: the named or typed items above it up to
// `root`, its own name and text; `nth` tells apart controls that read alike.
QString controlPath(QQuickItem *item, QQuickItem *root)
{
    QStringList parts;
    for (QQuickItem *up = item; up && up != root; up = up->parentItem())
        if (!up->objectName().isEmpty())
            parts.prepend(up->objectName());
    parts.append(typeName(item));
    const QString text = item->property("text").toString();
    if (!text.isEmpty() && controlKind(item) != ControlKind::TextField)
        parts.append(QLatin1Char('"') + text.left(40) + QLatin1Char('"'));
    return parts.join(QLatin1Char('/'));
}

struct FoundControl {
    QPointer<QQuickItem> item;
    QString key;
    ControlKind kind;
    QString shape = {};
};

// A control's key with the identifiers of tasks and projects and its place
// among controls that read alike taken out: the rows of one list share one shape. A shape is
// swept a few times per surface; the thirtieth row of a list tells nothing
// the first did not, and completing a repeating task makes a new row each time.
QString shapeOf(const QString &key)
{
    static const QRegularExpression identifiers(QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f-]{27}|#\\d+$"));
    QString shape = key;
    return shape.replace(identifiers, QStringLiteral("*"));
}
constexpr int kSweptPerShape = 2;
// How long a press that seems to have changed nothing is watched for what it
// handed to another program: a loaded machine starts that program late.
constexpr int handOffWaitMs = 20000;

// Every visible, enabled control below `root`, in tree order, with keys that
// stay the same for the same control when the scene is built again.
QList<FoundControl> collectControls(QQuickItem *root)
{
    QList<FoundControl> found;
    QHash<QString, int> seen;
    walkItems(root, [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() <= 0.01)
            return false;
        if (inheritsClass(item, "QQuickOverlay"))
            return false; // popups are swept from the control that opens them
        const ControlKind kind = controlKind(item);
        if (kind != ControlKind::None && isShownAndEnabled(item)) {
            const QString path = controlPath(item, root);
            const int n = seen[path]++;
            found.append({item, n == 0 ? path : path + QStringLiteral("#") + QString::number(n), kind});
            found.last().shape = shapeOf(found.last().key);
        }
        // A picker, a field or a slider is one control, whatever it is made of.
        return kind == ControlKind::None || kind == ControlKind::Button || kind == ControlKind::MouseArea
            || kind == ControlKind::Tap;
    });
    return found;
}

// Scrolls every scroll area above `item` until the item is in view; whether
// its middle is now inside the window and every clipping item above it.
bool bringIntoView(QQuickWindow *window, QQuickItem *item)
{
    scrollIntoView(item);
    settle(window);
    if (!item->isVisible())
        return false;
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (!QRectF(QPointF(0, 0), window->size()).contains(middle))
        return false;
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem())
        if (up->clip() && !sceneRect(up).contains(middle))
            return false;
    return true;
}

// Types `text` (Latin-1) key by key into whatever has the keyboard.
void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The pointer goes away after a click, as a hand does: a control left
// hovered would wait out its tooltip's delay while the sweep rebuilds the view.
void pointerLeaves(QQuickWindow *window)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
}

void press(QQuickWindow *window, QQuickItem *item)
{
    const QPoint middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(window, Qt::LeftButton, {}, middle);
    pointerLeaves(window);
}

// Clicks a control as a person does; a field is typed into after the click.
void operate(QQuickWindow *window, const FoundControl &control)
{
    if (!control.item)
        return;
    if (control.kind == ControlKind::Slider) {
        // A press a quarter of the way along moves the knob there.
        QQuickItem *item = control.item;
        const QPoint at = item->mapToScene(QPointF(item->width() / 4, item->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        pointerLeaves(window);
        return;
    }
    press(window, control.item);
    if (control.kind == ControlKind::TextField && control.item) {
        settle(window);
        typeText(window, QStringLiteral("Sweep 1"));
    }
}

QList<QWindow *> shownWindows()
{
    QList<QWindow *> shown;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible())
            shown << w;
    return shown;
}

struct SweepCount {
    int found = 0;          // controls found, pressed or not
    int controls = 0;
    int entries = 0;
    int skipped = 0;        // found but never in view (a row scrolled away meanwhile)
    int changedTheirControl = 0; // entries left when an earlier one moved the control that opens them
    QStringList outOfReach; // popup entries drawn past the window's edge
    QStringList didNothing; // presses that changed nothing a person sees or keeps
};

// One object's own properties as text; of a property holding an object,
// only whether it holds one (its address says nothing). A list model the
// object holds goes to `models`, to be read row by row: a panel that shows
// other rows (the log's entries after a refresh) has changed.
void describeProperties(const QObject *object, QDebug &out, QList<const QAbstractItemModel *> &models)
{
    const QMetaObject *meta = object->metaObject();
    out << meta->className();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(object);
        out << property.name();
        if (value.metaType().flags() & QMetaType::PointerToQObject) {
            const QObject *held = value.value<QObject *>();
            out << (held != nullptr);
            if (const auto *model = qobject_cast<const QAbstractItemModel *>(held); model && !models.contains(model))
                models << model;
        } else {
            out << value;
        }
    }
    if (const auto *model = qobject_cast<const QAbstractItemModel *>(object); model && !models.contains(model))
        models << model;
}

// A list model's rows, each role of each.
void describeRows(const QAbstractItemModel *model, QDebug &out)
{
    const QHash<int, QByteArray> roles = model->roleNames();
    const int rows = model->rowCount();
    out << model->metaObject()->className() << "rows" << rows;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0);
        for (auto role = roles.cbegin(); role != roles.cend(); ++role) {
            const QVariant value = model->data(index, role.key());
            if (value.metaType().flags() & QMetaType::PointerToQObject)
                out << (value.value<QObject *>() != nullptr);
            else
                out << value;
        }
    }
}

// What a press can leave behind that a person sees or keeps, but the popups
// (an entry closes its list): the workspace file and the app's log, the
// state of the view model and of every presenter and model the scene holds
// (a model's rows too), what went to the fixture's stand-ins (clipboard,
// files offered for saving, launch at login, the sibling app, the chime,
// links opened, folders handed to the desktop's opener) and the windows
// shown.
// Requests the view model hands to the app's shell (show the mini
// companion, open quick capture): counted, as the shell is no part of a
// view test.
int gShellRequests = 0;

void countShellRequests(TaskStudioViewModel &vm)
{
    gShellRequests = 0;
    const auto count = [] { ++gShellRequests; };
    vm.onOpenQuickCaptureRequested = count;
    vm.onSwitchToMiniCompanionRequested = count;
    vm.onToggleMiniCompanionRequested = count;
    vm.onHideDockIconChanged = [](bool) { ++gShellRequests; };
}

// Requests a presenter sends out by a signal of its own that no property
// announces (close, quit, show the studio): each such signal of the view
// model and of every presenter the scene holds is counted while the sweep
// runs, the presenters a rebuilt scene makes included.
struct RequestSignals {
    QObject context; // ends the watch of objects that outlive the sweep
    QSet<const QObject *> watched;
    std::vector<std::unique_ptr<QSignalSpy>> spies;

    // `ownOnly`: only the signals the object's own type declares (a view's
    // root: the signals it sends to the window around it).
    void watch(const QObject *object, bool ownOnly = false)
    {
        if (watched.contains(object))
            return;
        watched.insert(object);
        QObject::connect(object, &QObject::destroyed, &context, [this, object] { watched.remove(object); });
        const QMetaObject *meta = object->metaObject();
        QSet<int> notifying;
        for (int i = 0; i < meta->propertyCount(); ++i)
            notifying.insert(meta->property(i).notifySignalIndex());
        for (int i = ownOnly ? meta->methodOffset() : QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal && !notifying.contains(i))
                spies.push_back(std::make_unique<QSignalSpy>(object, method));
        }
    }
    qsizetype sent() const
    {
        qsizetype total = 0;
        for (const auto &spy : spies)
            total += spy->size();
        return total;
    }
};
RequestSignals *gRequests = nullptr;

// Stands in for the desktop's opener (xdg-open), first on the program
// search path for the whole run: what the app hands to it (the log's
// folder) is written down, never opened.
class OpenerStandIn {
public:
    void install()
    {
        m_record = m_dir.filePath(QStringLiteral("opened.txt"));
        writeShellScript(m_dir.filePath(QStringLiteral("xdg-open")),
                         "printf '%s\\n' \"$1\" >> '" + QFile::encodeName(m_record) + "'\n");
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + qgetenv("PATH"));
    }
    QByteArray opened() const { return readFile(m_record); }

private:
    QTemporaryDir m_dir;
    QString m_record;
};

// The desktop around the app: its browser and its opener.
struct DesktopStandIns {
    UrlCatcher urls;
    OpenerStandIn opener;
    void install()
    {
        urls.install();
        opener.install();
    }
};

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()
                                          : QByteArray("no file");
}

QString stateFingerprint(QObject *scene, StudioFixture &f, const DesktopStandIns &desktop)
{
    QString text;
    QDebug out(&text);
    // The files a press may write: the workspace and the app's log.
    out << fileHash(f.workspacePath()) << fileHash(f.logger().currentLogFilePath());
    QList<const QObject *> objects{&f.viewModel()};
    for (const QObject *child : f.viewModel().findChildren<QObject *>())
        objects << child;
    // Presenters made in the scene: its objects that are no items and no
    // part of Qt itself. Where a list is placed is no outcome of a press
    // (closing a list changes it): the sweep checks placement on its own.
    // Nor is which control the focus ring follows: a click moves the focus,
    // whatever the control then does.
    for (const QObject *child : scene->findChildren<QObject *>()) {
        const QByteArray name = child->metaObject()->className();
        const bool qtOwn = name.size() > 1 && name[0] == 'Q' && QChar::isUpper(name[1]);
        if (!qobject_cast<const QQuickItem *>(child) && !qtOwn && !name.contains("_QML") && !qobject_cast<const PelkPopupPlace *>(child)
            && !qobject_cast<const PelkFocusRingTracker *>(child))
            objects << child;
    }
    QList<const QAbstractItemModel *> models;
    for (const QObject *object : std::as_const(objects)) {
        describeProperties(object, out, models);
        if (gRequests)
            gRequests->watch(object);
    }
    for (const QAbstractItemModel *model : std::as_const(models))
        describeRows(model, out);
    if (gRequests) {
        gRequests->watch(scene, true);
        out << gRequests->sent();
    }
    if (const QClipboard *systemClipboard = QGuiApplication::clipboard())
        out << systemClipboard->text();
    out << f.clipboard << f.proposedSaveNames << f.launchAtLoginEnabled << f.commandSender->calls.size()
        << f.chime->plays << desktop.urls.urls() << desktop.urls.otherSchemes() << desktop.opener.opened()
        << shownWindows().size() << gShellRequests;
    return text;
}

// Presses that may change nothing a person sees or keeps, by the surface and
// control they match, and why.
struct NoChangeAllowed {
    QRegularExpression control;
    const char *why;
};
const QList<NoChangeAllowed> &noChangeAllowed()
{
    static const QList<NoChangeAllowed> allowed{
        {QRegularExpression(QStringLiteral("^tab-today: .*bannerTimerCard/TipGlassButton")),
         "the focus shield and the floating timer are asked of the focus app, which the fixture does not run"},
        {QRegularExpression(QStringLiteral("^tab-timebox: unscheduledList/sidebarRow-[^/]*/QQuickMouseArea")),
         "a row's drag handle: a click that does not move starts no drag"},
        {QRegularExpression(QStringLiteral("^tab-settings: ambientPlayButton/")),
         "the fixture's machine has no sound device: the ambient sound stays silent"},
        {QRegularExpression(QStringLiteral("^shutdown: (shutdownBackdrop|shutdownCard)/QQuickMouseArea$")),
         "takes the click so that it does not reach what lies behind the sheet"},
        // Told by its column or quadrant: a card in In Progress, its menu's
        // In Progress entry.
        {QRegularExpression(QStringLiteral("^tab-(board|matrix): .*/(column|quadrant)-([A-Za-z]+)/.*/moveMenu/.* > moveTarget-\\3/")),
         "a Move menu's entry for where the task already is: no move, the task and its time of change stay as they were"},
    };
    return allowed;
}

// A choice that is already made: a checked or active button, a row or chip
// its model marks as selected, a picker's entry for the value it shows.
// Choosing it again changes nothing, as it should.
bool alreadyChosen(const QQuickItem *item)
{
    if (!item)
        return false;
    if (item->property("checked").toBool() || item->property("isActive").toBool())
        return true;
    if (const QObject *model = item->property("model").value<QObject *>())
        if (model->property("selected").toBool() || model->property("active").toBool())
            return true;
    const QQmlContext *context = qmlContext(item);
    QVariant index = item->property("index");
    if (!index.isValid() && context)
        index = context->contextProperty(QStringLiteral("index"));
    if (!index.isValid())
        return false;
    // Up through the list and its popup to the picker that opened it.
    for (const QObject *up = item; up;) {
        if (inheritsClass(up, "QQuickComboBox"))
            return up->property("currentIndex").toInt() == index.toInt();
        // A popup's frame sits on the window's overlay: on to the popup itself.
        const auto *upItem = qobject_cast<const QQuickItem *>(up);
        up = upItem && upItem->parentItem() && !inheritsClass(up, "QQuickPopupItem") ? upItem->parentItem() : up->parent();
    }
    return false;
}

bool mayChangeNothing(const QString &label)
{
    return std::any_of(noChangeAllowed().cbegin(), noChangeAllowed().cend(),
                       [&](const NoChangeAllowed &a) { return a.control.match(label).hasMatch(); });
}

// Whether a control opens a list: a picker, or a button holding its popup
// (a tooltip is none) or the component it makes its menu from.
bool opensAList(const FoundControl &control)
{
    if (control.kind == ControlKind::Picker)
        return true;
    if (!control.item)
        return false;
    for (const QObject *child : control.item->children())
        if ((inheritsClass(child, "QQuickPopup") && !inheritsClass(child, "QQuickToolTip")) || inheritsClass(child, "QQmlComponent"))
            return true;
    return false;
}

// Controls whose outcome is worded in the app's language: what they copy or
// write out reads differently in each.
bool writesWords(const QString &key)
{
    static const QRegularExpression worded(QStringLiteral("(^|/)(copyMarkdownButton|exportCSVButton|exportBackupButton|copyStandupButton)(/|$)"));
    return worded.match(key).hasMatch();
}

// What another language than English presses: only what its language
// decides. A list's entries and texts are measured in it (placement and
// overflow); a field reads what is typed by the language's rules; a worded
// outcome differs. Every other press does the same in every language and
// is checked in the English run.
bool languageDecides(const FoundControl &control)
{
    return opensAList(control) || control.kind == ControlKind::TextField || writesWords(control.key);
}

// Sweeps one loaded surface: each control once; a control that opens a
// popup has each of the popup's entries pressed in turn, the popup opened
// again by the control before each. With `pressAll` false (a language
// other than English) only the controls its language decides are pressed,
// and a list's entries are found in reach but not pressed.
SweepCount sweep(QQuickWindow *window, QQuickItem *root, const SweepSurface &surface, StudioFixture &f,
                 const DesktopStandIns &desktop, bool pressAll, MessageLog &log)
{
    SweepCount count;
    TaskStudioViewModel &vm = f.viewModel();
    countShellRequests(vm);
    RequestSignals requests;
    gRequests = &requests;
    const auto stopWatching = qScopeGuard([] { gRequests = nullptr; });
    // A view that is a window of its own (the version sheet) holds its
    // presenters and sends its requests as the window.
    QObject *const scene = root == window->contentItem() ? static_cast<QObject *>(window) : root;
    // A press that leaves the fingerprint as it was, and opens no popup or
    // window, did nothing. Before each press a toast still up from an
    // earlier one runs out (a press that shows the same toast again is then
    // seen to show it), and the app's log gains an entry of a level every
    // filter shows, as a running app's log grows: the log panel then has
    // something new to refresh, copy and clear.
    const auto stateBeforePress = [&](const QString &label) {
        if (!vm.toastMessageText().isEmpty())
            f.timers().advance(std::chrono::milliseconds(TaskStudioViewModel::toastMilliseconds));
        f.logger().error(QStringLiteral("pressing ") + label, QStringLiteral("sweep"));
        return stateFingerprint(scene, f, desktop);
    };
    const auto noteIfNothing = [&](const QString &label, const QString &before, int popupsBefore, const QString &fieldBefore,
                                   QQuickItem *control, bool chosenBefore) {
        if (chosenBefore)
            return;
        if (int(openPopups(window).size()) > popupsBefore)
            return;
        // A field shows what was typed into it.
        if (control && controlKind(control) == ControlKind::TextField && control->property("text").toString() != fieldBefore)
            return;
        if (mayChangeNothing(label))
            return;
        // What a press hands to another program (a folder to the desktop's
        // opener) is written down once that program has started.
        if (QTest::qWaitFor([&] { return stateFingerprint(scene, f, desktop) != before; }, handOffWaitMs))
            return;
        count.didNothing << label;
    };
    const QList<QWindow *> windowsBefore = shownWindows();
    struct {
        TaskStudioTab tab = TaskStudioTab::today;
        std::optional<QUuid> selected;
        bool palette = false, shutdown = false;
        PelkLanguage language = PelkLanguage::en;
    } baseline;
    if (!surface.kitView)
        baseline = {vm.activeTab(), vm.selectedTaskID(), vm.isPresentingCommandPalette(), vm.isPresentingDailyShutdown(),
                    vm.language()};
    // The workspace as it was when the control of the list being swept was
    // pressed: earlier controls may have changed it (a focus button puts its
    // card in progress), and the list's control is found where it was then.
    std::optional<TaskWorkspaceSnapshot> listWorkspace;
    const auto scopeRoot = [&]() -> QQuickItem * {
        if (surface.scope.isEmpty())
            return root;
        return qobject_cast<QQuickItem *>(findNamed(root, surface.scope));
    };
    const auto restore = [&](bool workspaceToo = false) {
        closePopups(window);
        // Windows a control opened (the version sheet, a dialog) close again.
        for (QWindow *w : shownWindows())
            if (!windowsBefore.contains(w))
                w->close();
        if (!surface.kitView) {
            // Back to the surface's own state, touching only what a press
            // changed: setting a value again would rebuild the view under it.
            bool changed = false;
            if (vm.isPresentingCommandPalette() != baseline.palette) {
                vm.setPresentingCommandPalette(baseline.palette);
                changed = true;
            }
            if (vm.isPresentingDailyShutdown() != baseline.shutdown) {
                vm.setPresentingDailyShutdown(baseline.shutdown);
                changed = true;
            }
            if (vm.activeTab() != baseline.tab) {
                vm.setActiveTab(baseline.tab);
                changed = true;
            }
            // An entry of the language list changes every label: back to the
            // surface's language, so the list's control is found again.
            if (vm.language() != baseline.language) {
                vm.setLanguage(baseline.language);
                changed = true;
            }
            // Between the entries of one list, what the last entry changed in
            // the workspace goes back too: a card an entry moved to another
            // lane is where its menu is found again for the next entry. It
            // goes back through the view model's own write: the next press's
            // write starts from the file, read under the lock, so what is put
            // back has to be in the file as well as in memory.
            if (workspaceToo && listWorkspace && vm.workspace() != *listWorkspace) {
                vm.mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) { w = *listWorkspace; });
                changed = true;
            }
            if (vm.selectedTaskID() != baseline.selected) {
                // A task the sweep deleted cannot come back: the drawer then stays closed.
                vm.setSelectedTaskID(baseline.selected);
                changed = true;
            }
            // Sliding drawers and fading layers settle before the next press.
            if (changed)
                waitUntilStill(window);
        }
        settle(window);
    };
    const auto findByKey = [](QQuickItem *under, const QString &key) -> std::optional<FoundControl> {
        if (!under)
            return std::nullopt;
        for (const FoundControl &c : collectControls(under))
            if (c.key == key)
                return c;
        return std::nullopt;
    };
    // The one control whose key differs from `key` in the text it shows only.
    const auto findShowingAnotherValue = [](QQuickItem *under, const QString &key) -> std::optional<FoundControl> {
        static const QRegularExpression shownText(QStringLiteral("/\"[^\"]*\"(#\\d+)?$"));
        if (!under || !key.contains(shownText))
            return std::nullopt;
        const QString bare = QString(key).remove(shownText);
        std::optional<FoundControl> only;
        for (const FoundControl &c : collectControls(under))
            if (QString(c.key).remove(shownText) == bare) {
                if (only)
                    return std::nullopt;
                only = c;
            }
        return only;
    };
    // The entries of the popups open now, scrolled through to their ends.
    const auto popupEntries = [&]() {
        QStringList keys;
        for (QQuickItem *popup : openPopups(window)) {
            // A list opens scrolled to its chosen entry: read from the top.
            QQuickItem *scrolled = nullptr;
            walkItems(popup, [&](QQuickItem *item) {
                if (!scrolled && isScrollArea(item))
                    scrolled = item;
                return !scrolled;
            });
            if (scrolled) {
                scrolled->setProperty("contentY", scrolled->property("originY"));
                settle(window);
            }
            for (int page = 0; page < 20; ++page) {
                for (const FoundControl &c : collectControls(popup))
                    if (!keys.contains(c.key))
                        keys << c.key;
                QQuickItem *list = nullptr;
                walkItems(popup, [&](QQuickItem *item) {
                    if (!list && isScrollArea(item) && item->property("contentHeight").toReal() > item->height() + 1)
                        list = item;
                    return !list;
                });
                if (!list || list->property("atYEnd").toBool())
                    break;
                list->setProperty("contentY", list->property("contentY").toReal() + list->height() * 0.8);
                settle(window);
            }
        }
        return keys;
    };
    const auto findEntry = [&](const QString &key) -> std::optional<FoundControl> {
        for (QQuickItem *popup : openPopups(window)) {
            QQuickItem *list = nullptr;
            walkItems(popup, [&](QQuickItem *item) {
                if (!list && isScrollArea(item))
                    list = item;
                return !list;
            });
            if (list)
                list->setProperty("contentY", list->property("originY"));
            for (int page = 0; page < 20; ++page) {
                settle(window);
                if (auto found = findByKey(popup, key))
                    return found;
                if (!list || list->property("atYEnd").toBool())
                    break;
                list->setProperty("contentY", list->property("contentY").toReal() + list->height() * 0.8);
            }
        }
        return std::nullopt;
    };

    QSet<QString> done;
    QHash<QString, int> perShape;
    for (int round = 0; round < 600; ++round) {
        QQuickItem *under = scopeRoot();
        if (!under)
            break;
        std::optional<FoundControl> next;
        for (const FoundControl &c : collectControls(under))
            if (!done.contains(c.key) && perShape.value(c.shape) < kSweptPerShape) {
                next = c;
                break;
            }
        if (!next)
            break;
        done.insert(next->key);
        ++perShape[next->shape];
        ++count.found;
        if (!pressAll && !languageDecides(*next))
            continue;
        if (!next->item || !bringIntoView(window, next->item)) {
            ++count.skipped;
            continue;
        }
        const QString label = surface.name + QStringLiteral(": ") + next->key;
        setCurrent(log, label);
        const int popupsBefore = int(openPopups(window).size());
        if (!surface.kitView)
            listWorkspace = vm.workspace();
        const QString stateBefore = stateBeforePress(label);
        const bool chosenBefore = alreadyChosen(next->item);
        const QString fieldBefore = next->item->property("text").toString();
        operate(window, *next);
        ++count.controls;
        settle(window);
        noteIfNothing(label, stateBefore, popupsBefore, fieldBefore, next->item, chosenBefore);
        if (int(openPopups(window).size()) > popupsBefore && next->kind != ControlKind::TextField) {
            const QStringList entries = popupEntries();
            for (const QString &entryKey : entries) {
                if (openPopups(window).isEmpty()) {
                    // Back to the surface's state first: an entry of the
                    // language list may have relabelled every control (a
                    // language the app has no texts for shows English).
                    restore(true);
                    // Open it again from its control, found afresh; a picker
                    // that shows its value reads the entry chosen last.
                    auto control = findByKey(scopeRoot(), next->key);
                    if (!control)
                        control = findShowingAnotherValue(scopeRoot(), next->key);
                    if (!control || !control->item || !bringIntoView(window, control->item)) {
                        // The entry moved its own control (a card to another
                        // lane, a row's hour): the rest are the same menu's
                        // entries, each swept on the other cards and rows.
                        count.changedTheirControl += int(entries.size() - entries.indexOf(entryKey));
                        break;
                    }
                    setCurrent(log, label);
                    operate(window, *control);
                    settle(window);
                }
                auto entry = findEntry(entryKey);
                if (!entry || !entry->item) {
                    ++count.skipped;
                    continue;
                }
                // A list that opens past the window's edge cannot be clicked there.
                if (!bringIntoView(window, entry->item)) {
                    count.outOfReach << label + QStringLiteral(" > ") + entryKey;
                    continue;
                }
                // An entry does in every language what it does in English:
                // another language only checks where its entries lie.
                if (!pressAll) {
                    ++count.entries;
                    continue;
                }
                setCurrent(log, label + QStringLiteral(" > ") + entryKey);
                const int popupsWithEntry = int(openPopups(window).size());
                const QString stateBeforeEntry = stateBeforePress(label + QStringLiteral(" > ") + entryKey);
                const bool entryChosenBefore = alreadyChosen(entry->item);
                press(window, entry->item);
                ++count.entries;
                settle(window);
                noteIfNothing(label + QStringLiteral(" > ") + entryKey, stateBeforeEntry, popupsWithEntry, QString(), nullptr,
                              entryChosenBefore);
                closePopups(window);
                settle(window);
            }
        }
        restore();
    }
    setCurrent(log, surface.name + QStringLiteral(": after the sweep"));
    restore();
    return count;
}

} // namespace

// The languages this run sweeps: PELK_SWEEP_LANGUAGES ("en,tr"), else both.
// The suite runs a language a test, side by side.
static QStringList sweptLanguages()
{
    const QString chosen = qEnvironmentVariable("PELK_SWEEP_LANGUAGES");
    return chosen.isEmpty() ? QStringList{QStringLiteral("en"), QStringLiteral("tr")}
                            : chosen.split(u',', Qt::SkipEmptyParts);
}

class ControlSweepTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyControlTakesAClick_data();
    void everyControlTakesAClick();
    void mainControlsChangeWhatTheyShow_data();
    void mainControlsChangeWhatTheyShow();

private:
    DesktopStandIns m_desktop;
};

void ControlSweepTest::initTestCase()
{
    // A link or the feedback page is caught, never opened in a browser, and
    // a folder handed to the desktop's opener is written down.
    m_desktop.install();
}

void ControlSweepTest::everyControlTakesAClick_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("surface");
    const QList<SweepSurface> surfaces = sweepSurfaces();
    for (const QString &language : sweptLanguages())
        for (int i = 0; i < surfaces.size(); ++i)
            QTest::addRow("%s %s", qPrintable(language), qPrintable(surfaces[i].name)) << language << i;
}

void ControlSweepTest::everyControlTakesAClick()
{
    QFETCH(QString, language);
    QFETCH(int, surface);
    const SweepSurface s = sweepSurfaces().at(surface);
    StudioFixture f({.language = *PelkLanguage::fromRaw(language)});
    TaskStudioViewModel &vm = f.viewModel();
    s.state(vm);

    MessageLog log;
    SweepCount count;
    ViewRequest request;
    request.url = s.url;
    request.initialProperties = surfaceProperties(s, f, language);
    request.size = s.size;
    request.languages = {language};
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        LogScope scope(log);
        // QML's own warnings and errors reach the engine, not the message log.
        QMetaObject::Connection engineWarnings;
        if (QQmlEngine *engine = qmlEngine(root ? static_cast<QObject *>(root) : window))
            engineWarnings = QObject::connect(engine, &QQmlEngine::warnings, engine, [&log](const QList<QQmlError> &warnings) {
                for (const QQmlError &warning : warnings) {
                    QMutexLocker locker(&log.lock);
                    log.problems << log.current + QStringLiteral(": ") + warning.toString();
                }
            });
        count = sweep(window, root ? root : window->contentItem(), s, f, m_desktop, language == QStringLiteral("en"), log);
        QObject::disconnect(engineWarnings);
    };
    const QList<ViewShot> shots = showView(request);
    qInfo("%s %s: %d controls, %d popup entries swept (%d scrolled away, %d left when an entry moved their control, %d past "
          "the window)",
          qPrintable(language),
          qPrintable(s.name), count.controls, count.entries, count.skipped, count.changedTheirControl,
          int(count.outOfReach.size()));
    const QStringList &pastTheWindow = count.outOfReach;
    QVERIFY2(log.problems.isEmpty(), qPrintable(log.problems.join(u'\n')));
    QVERIFY2(pastTheWindow.isEmpty(), qPrintable(QStringLiteral("entries past the window:\n") + pastTheWindow.join(u'\n')));
    // What the harness saw besides: loading and drawing (the warnings of the
    // sweep itself are in the log above, by control).
    QCOMPARE(shots.size(), 1);
    QVERIFY2(!shots.first().image.isNull(), "nothing was drawn");
    for (const QString &problem : shots.first().problems)
        QVERIFY2(std::any_of(log.problems.cbegin(), log.problems.cend(),
                             [&](const QString &seen) { return seen.endsWith(problem); }),
                 qPrintable(problem));
    QVERIFY2(count.found > 0, "no control found: the surface did not load");
    QVERIFY2(count.skipped == 0, qPrintable(QStringLiteral("%1 controls or entries found but never brought into view")
                                                .arg(count.skipped)));
    // A list that no longer opens is named by the floor before its control
    // is named as doing nothing.
    const std::optional<SweepFloor> floor = sweepFloor(language, s.name);
    QVERIFY2(floor, "no floor kept for this surface in control_sweep_floors.h");
    QVERIFY2(count.controls >= floor->controls && count.entries >= floor->entries,
             qPrintable(QStringLiteral("%1 controls and %2 entries, below the surface's floor of %3 and %4")
                            .arg(count.controls)
                            .arg(count.entries)
                            .arg(floor->controls)
                            .arg(floor->entries)));
    QVERIFY2(count.didNothing.isEmpty(),
             qPrintable(QStringLiteral("pressed, and nothing changed in the workspace file, the app's log, the view model, "
                                       "its presenters or the stand-ins, and nothing opened:\n")
                        + count.didNothing.join(u'\n')));
}

// -- The effect of the main controls ---------------------------------------

namespace {

// One press (and typing) in a loaded surface: the control named `name`
// (its objectName), or with `text`, inside the popup it opened.
struct Step {
    QString name;            // objectName, or the text the control shows
    QString typed = {};     // typed after the click
    bool popupEntry = false; // `name` is an entry of the open popup
    bool enter = false;      // Return after typing
};

struct Effect {
    QString surface; // one of sweepSurfaces()
    QList<Step> steps;
    // What has to hold afterwards, over the fixture (its view model and files).
    std::function<bool(StudioFixture &)> holds;
};

// The control named `name` (its objectName) or showing it as its text, in
// the loaded surface or, for an entry, in the popup open now.
QQuickItem *findControl(QQuickWindow *window, QQuickItem *root, const Step &step)
{
    QQuickItem *under = root;
    if (step.popupEntry) {
        const QList<QQuickItem *> popups = openPopups(window);
        if (popups.isEmpty())
            return nullptr;
        under = popups.last();
    }
    // "outer/inner": the inner one inside the outer one.
    QString name = step.name;
    if (const qsizetype slash = name.indexOf(u'/'); slash > 0) {
        QQuickItem *outer = qobject_cast<QQuickItem *>(findNamed(under, name.left(slash)));
        if (!outer)
            return nullptr;
        under = outer;
        name = name.mid(slash + 1);
    }
    const auto shows = [&](QQuickItem *control) {
        bool found = control->property("text").toString() == name;
        walkItems(control, [&](QQuickItem *item) {
            found = found || (inheritsClass(item, "QQuickText") && item->property("text").toString() == name);
            return !found;
        });
        return found;
    };
    QQuickItem *found = nullptr;
    walkItems(under, [&](QQuickItem *item) {
        if (found || !item->isVisible())
            return false;
        if (item->objectName() == name || (controlKind(item) != ControlKind::None && shows(item)))
            found = item;
        return !found;
    });
    // A named wrapper (the language picker): the control inside it.
    if (found && controlKind(found) == ControlKind::None) {
        QQuickItem *inner = nullptr;
        walkItems(found, [&](QQuickItem *item) {
            if (!inner && item != found && controlKind(item) != ControlKind::None && item->isVisible())
                inner = item;
            return !inner;
        });
        if (inner)
            found = inner;
    }
    return found;
}

QString taskKey(int n)
{
    return CoreFormat::uuidText(demoTaskID(n));
}

} // namespace

Q_DECLARE_METATYPE(Effect)

void ControlSweepTest::mainControlsChangeWhatTheyShow_data()
{
    QTest::addColumn<Effect>("effect");
    const QString task1 = taskKey(1);
    const auto file = [](const QString &assertion) {
        return [assertion](StudioFixture &f) { return workspaceFileHolds(f.workspacePath(), assertion); };
    };
    QTest::newRow("sidebar tab") << Effect{QStringLiteral("tab-today"), {{QStringLiteral("sidebarTab-board")}},
                                           [](StudioFixture &f) { return f.viewModel().activeTab() == TaskStudioTab::board; }};
    QTest::newRow("sidebar project") << Effect{QStringLiteral("tab-today"),
                                               {{QStringLiteral("sidebarProject-") + CoreFormat::uuidText(demoProjectID(1))}},
                                               [](StudioFixture &f) { return f.viewModel().selectedProjectFilterID() == demoProjectID(1); }};
    QTest::newRow("today row selects") << Effect{QStringLiteral("tab-today"), {{QStringLiteral("todayRow-") + task1}},
                                                 [](StudioFixture &f) { return f.viewModel().selectedTaskID() == demoTaskID(1); }};
    QTest::newRow("header palette") << Effect{QStringLiteral("tab-today"), {{QStringLiteral("paletteButton")}},
                                              [](StudioFixture &f) { return f.viewModel().isPresentingCommandPalette(); }};
    QTest::newRow("quick add") << Effect{QStringLiteral("tab-today"),
                                         {{QStringLiteral("quickAddField"), QStringLiteral("Swept task"), false, true}},
                                         file(QStringLiteral("w['tasks'][0]['title']=='Swept task' and w['tasks'][0]['isPinnedToday']"))};
    QTest::newRow("board move menu") << Effect{QStringLiteral("tab-board"),
                                               {{QStringLiteral("card-") + task1 + QStringLiteral("/moveMenu")},
                                                {QStringLiteral("moveTarget-done"), {}, true}},
                                               file(QStringLiteral("t['%1']['status']=='done'").arg(task1))};
    QTest::newRow("inspector priority") << Effect{QStringLiteral("inspector"),
                                                  {{QStringLiteral("priorityPicker")}, {QStringLiteral("P4 · Low"), {}, true}},
                                                  file(QStringLiteral("t['%1']['priority']=='low'").arg(task1))};
    QTest::newRow("inspector status") << Effect{QStringLiteral("inspector"),
                                                {{QStringLiteral("statusPicker")}, {QStringLiteral("Review"), {}, true}},
                                                file(QStringLiteral("t['%1']['status']=='review'").arg(task1))};
    QTest::newRow("inspector subtask") << Effect{QStringLiteral("inspector"),
                                                 {{QStringLiteral("subtaskField"), QStringLiteral("Swept step")},
                                                  {QStringLiteral("addSubtaskButton")}},
                                                 file(QStringLiteral("any(s['title']=='Swept step' for s in t['%1']['subtasks'])").arg(task1))};
    QTest::newRow("inspector delete") << Effect{QStringLiteral("inspector"), {{QStringLiteral("deleteButton")}},
                                                file(QStringLiteral("'%1' not in t").arg(task1))};
    QTest::newRow("settings switch") << Effect{QStringLiteral("tab-settings"), {{QStringLiteral("switch-launchAtLogin")}},
                                               [](StudioFixture &f) { return f.launchAtLoginEnabled; }};
    QTest::newRow("settings stepper") << Effect{QStringLiteral("tab-settings"), {{QStringLiteral("up-dailyCapacityMinutes")}},
                                                file(QStringLiteral("w['settings']['dailyCapacityMinutes']>360"))};
    QTest::newRow("settings language") << Effect{QStringLiteral("tab-settings"),
                                                 {{QStringLiteral("languagePicker")}, {QStringLiteral("Türkçe (Turkish)"), {}, true}},
                                                 [](StudioFixture &f) { return f.viewModel().language() == PelkLanguage::tr; }};
    QTest::newRow("shutdown finish") << Effect{QStringLiteral("shutdown"), {{QStringLiteral("finishRitualButton")}},
                                               [](StudioFixture &f) { return !f.viewModel().isPresentingDailyShutdown(); }};
    QTest::newRow("quick capture save") << Effect{QStringLiteral("quick-capture"),
                                                  {{QStringLiteral("captureField"), QStringLiteral("Captured by mouse")},
                                                   {QStringLiteral("captureSaveButton")}},
                                                  file(QStringLiteral("w['tasks'][0]['title']=='Captured by mouse'"))};
    QTest::newRow("mini add") << Effect{QStringLiteral("mini"),
                                        {{QStringLiteral("miniQuickAddField"), QStringLiteral("Mini task")}, {QStringLiteral("miniAddButton")}},
                                        file(QStringLiteral("w['tasks'][0]['title']=='Mini task'"))};
    QTest::newRow("popover add") << Effect{QStringLiteral("tray-popover"),
                                           {{QStringLiteral("popoverQuickAddField"), QStringLiteral("Tray task")},
                                            {QStringLiteral("popoverAddButton")}},
                                           file(QStringLiteral("w['tasks'][0]['title']=='Tray task'"))};
}

void ControlSweepTest::mainControlsChangeWhatTheyShow()
{
    // The table names English texts: it runs beside the English sweep.
    if (!sweptLanguages().contains(QStringLiteral("en")))
        QSKIP("the effects are checked in the English run");
    QFETCH(Effect, effect);
    SweepSurface s;
    for (const SweepSurface &candidate : sweepSurfaces())
        if (candidate.name == effect.surface)
            s = candidate;
    QVERIFY(!s.name.isEmpty());
    StudioFixture f;
    TaskStudioViewModel &vm = f.viewModel();
    s.state(vm);
    QStringList missing;
    ViewRequest request;
    request.url = s.url;
    request.initialProperties = surfaceProperties(s, f, QStringLiteral("en"));
    request.size = s.size;
    request.languages = {QStringLiteral("en")};
    request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
        settle(window);
        for (const Step &step : std::as_const(effect.steps)) {
            QQuickItem *control = findControl(window, root ? root : window->contentItem(), step);
            if (!control || !bringIntoView(window, control)) {
                missing << step.name;
                return;
            }
            press(window, control);
            settle(window);
            if (!step.typed.isEmpty())
                typeText(window, step.typed);
            if (step.enter)
                QTest::keyClick(window, Qt::Key_Return);
            settle(window);
        }
    };
    PELK_VERIFY_VIEW(request);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not found or out of reach: ") + missing.join(u',')));
    QVERIFY(effect.holds(f));
}

QTEST_MAIN(ControlSweepTest)
#include "tst_control_sweep.moc"
