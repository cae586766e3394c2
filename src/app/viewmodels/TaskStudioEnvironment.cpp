/*
 * Builds the set of callbacks, pointers and values the studio runs on in the real program. Both
 * file choosers fill in a portal request and hand it, with a toolkit dialog as fallback, to one
 * shared helper that adds the starting folder and the parent window. Either route ends in the same
 * callback, with a path or with nothing. The stores are kept by address, so they must outlive
 * every use of the result.
 */
#include "TaskStudioEnvironment.h"

#include "appshell/PelkDialogFolder.h"
#include "foundation/PelkPortalFileChooser.h"
#include "foundation/PelkLaunchAtLogin.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWindow>

namespace {

using FileChosen = TaskStudioEnvironment::FileChosen;

std::optional<QString> firstOf(const QStringList &chosen)
{
    // A dialog closed without a choice gives an empty list, and constFirst needs at least one
    // element.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

// The window a chooser belongs to, as the portal names it: only X11 windows
// are named, by their id.
QString portalParentWindow()
{
    // On other platforms winId is not an X11 window id, so the name stays empty.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    QWindow *window = QGuiApplication::focusWindow();
    if (!window) {
        // Without a focused window the first visible top-level one stands in; those with a
        // transient parent are passed over, since they are dialogs or popups of another window.
        for (QWindow *topLevel : QGuiApplication::topLevelWindows()) {
            if (topLevel->isVisible() && !topLevel->transientParent()) {
                window = topLevel;
                break;
            }
        }
    }
    if (!window)
        return {};
    // The id is written in hexadecimal: window 41943047 becomes "x11:2800007".
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}

// The chooser runs in the desktop's portal when one answers, so the window's
// thread never waits on the folders it shows; `toolkitDialog` otherwise.
void chooseThroughPortal(PelkPortalFileChooser::Request request, const FileChosen &chosen,
                         std::function<void()> toolkitDialog)
{
    request.folder = PelkDialogFolder::proposed();
    request.parentWindow = portalParentWindow();
    PelkPortalFileChooser::choose(
        request, QCoreApplication::instance(),
        [chosen](const std::optional<QString> &path) {
            // A cancelled choice leaves the remembered folder as it was, but the caller is still
            // told.
            if (path)
                PelkDialogFolder::remember(*path);
            chosen(path);
        },
        std::move(toolkitDialog));
}

} // namespace

TaskStudioEnvironment TaskStudioEnvironment::standard(SharedProductivityStore &store, FocusStorageService &focusStorage,
                                                      PelkSuiteTelemetryBus &telemetryBus)
{
    TaskStudioEnvironment e;
    // Asked anew at each call, so a long session never works with the time of its start.
    e.clock = [] { return QDateTime::currentDateTimeUtc(); };
    e.calendar = [] { return Calendar::current(); };
    e.store = &store;
    e.focusStorage = &focusStorage;
    e.telemetryBus = &telemetryBus;
    e.bridge = TaskFocusBridgeEnvironment::standard(focusStorage);
    e.chooseSaveFile = [](const QString &title, const QString &proposedName, const QStringList &nameFilters,
                          FileChosen chosen) {
        PelkPortalFileChooser::Request request;
        request.save = true;
        request.title = title;
        request.proposedName = proposedName;
        request.nameFilters = nameFilters;
        // Everything is captured by value: the fallback may run after this function has returned,
        // when references to its arguments would dangle.
        chooseThroughPortal(std::move(request), chosen, [title, proposedName, nameFilters, chosen] {
            QFileDialog dialog(nullptr, title);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setNameFilters(nameFilters);
            // Added to a typed name that has no suffix: with "tasks.json" proposed, "plan" comes
            // back as "plan.json".
            dialog.setDefaultSuffix(QFileInfo(proposedName).suffix());
            dialog.selectFile(proposedName);
            chosen(firstOf(PelkDialogFolder::run(dialog)));
        });
    };
    e.chooseOpenFile = [](const QString &title, const QStringList &nameFilters, FileChosen chosen) {
        PelkPortalFileChooser::Request request;
        request.save = false;
        request.title = title;
        request.nameFilters = nameFilters;
        chooseThroughPortal(std::move(request), chosen, [title, nameFilters, chosen] {
            QFileDialog dialog(nullptr, title);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setNameFilters(nameFilters);
            chosen(firstOf(PelkDialogFolder::run(dialog)));
        });
    };
    e.copyToClipboard = [](const QString &text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    e.isLaunchAtLoginEnabled = [] { return PelkLaunchAtLogin::isEnabled(); };
    e.setLaunchAtLoginEnabled = [](bool enabled) { return PelkLaunchAtLogin::setEnabled(enabled); };
    e.timerFactory = qtTaskTimerFactory();
    e.pid = qint32(QCoreApplication::applicationPid());
    // Read once here; a later change of language does not reach this copy.
    e.language = PelkLanguage::current();
    return e;
}
