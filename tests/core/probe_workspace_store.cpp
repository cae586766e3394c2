// A second process for the workspace store tests: captures, loops, observes
// and misbehaves on request, printing one line per finished step.
#include "services/SharedProductivityStore.h"
#include "services/PelkDistributedNotification.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

static void say(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args[1];
    SharedProductivityStore store(args[2]);

    if (mode == u"capture") {
        // capture <dir> <count> <tag>
        const int count = args.value(3).toInt();
        for (int i = 0; i < count; ++i) {
            const auto task = store.quickCapture(args.value(4) + QStringLiteral(" item ") + QString::number(i),
                                                 TaskStatus::todo, QDateTime::currentDateTimeUtc(), false);
            if (!task || !store.lastWriteOutcome().ok)
                return 3;
            say(QStringLiteral("done ") + task->title);
        }
        return 0;
    }
    if (mode == u"loop") {
        // Captures until killed; each printed title was reported stored.
        for (int i = 0;; ++i) {
            const auto task = store.quickCapture(args.value(3) + QStringLiteral(" loop item ") + QString::number(i), TaskStatus::todo,
                                                 QDateTime::currentDateTimeUtc(), false);
            if (task && store.lastWriteOutcome().ok)
                say(QStringLiteral("done ") + task->title);
        }
    }
    if (mode == u"reenter") {
        store.mutateWorkspace(false, false, [&](TaskWorkspaceSnapshot &) { store.loadWorkspace(false); });
        return 0; // never reached: the store aborts
    }
    if (mode == u"post") {
        store.mutateWorkspace(false, true, [](TaskWorkspaceSnapshot &) {});
        say(QString::number(::getpid()));
        return 0;
    }
    if (mode == u"observe") {
        // Prints "changed" for each notification from another process; "ready"
        // once listening; exits after the given number of milliseconds.
        auto token = store.observeExternalChanges([] { say(QStringLiteral("changed")); });
        say(token->isObserving() ? QStringLiteral("ready") : QStringLiteral("no-bus"));
        QTimer::singleShot(args.value(3, QStringLiteral("3000")).toInt(), &app, &QCoreApplication::quit);
        return app.exec();
    }
    return 2;
}
