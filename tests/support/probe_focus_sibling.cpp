// A stand-in for the sibling focus application, for tests that run the focus
// bridge against a real second process on a private session bus. It claims
// the sibling's bus name, listens for its commands, publishes a running
// session's live status with the telemetry notification and drags its timer
// over the studio window and away again ("studio", then "none").
//
//   probe_focus_sibling <log file> [<task id> <task title>]
//
// Given a task, the session is on that task and its status is published
// again every second, as the focus application does while a session runs
// (a status older than half a minute no longer counts).
//
// Every line it has to say goes to standard output and is appended to the
// log file (the bridge launches it detached, so the file is how a test reads
// it): "ready <pid>" once listening, then "<kind> <payload or ->" per command.
// It ends by itself after a minute.
#include "services/PelkDistributedNotification.h"
#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteCommandBus.h"
#include "suite/PelkSuiteTelemetryBus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

QString g_logPath;

void say(const QString &line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fputs(bytes.constData(), stdout);
    std::fflush(stdout);
    QFile log(g_logPath);
    if (log.open(QIODevice::Append))
        log.write(bytes);
}

PelkFocusLiveStatus runningStatus(const std::optional<QString> &taskID, const QString &title)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    return PelkFocusLiveStatus(now, qint32(::getpid()), true, false, QStringLiteral("pomodoro25"), 1234, 1500, title,
                               taskID, title, std::nullopt, true, 2, 5, false, false, 80, 1, 3, 600, false);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_logPath = app.arguments().value(1);
    if (g_logPath.isEmpty())
        return 2;
    if (!PelkSuiteApp(PelkSuiteApp::pelkFocus).claimBusName()) {
        say(QStringLiteral("name taken"));
        return 3;
    }
    const auto listener = PelkSuiteCommandBus::shared().startListening(
        PelkSuiteApp::pelkFocus, [](const PelkSuiteCommandEnvelope &envelope) {
            say(envelope.kind.rawValue() + u' ' + envelope.payload.value_or(QStringLiteral("-")));
        });
    const QStringList arguments = app.arguments();
    const std::optional<QString> taskID =
        arguments.size() > 3 ? std::optional<QString>(arguments.at(2)) : std::nullopt;
    const QString title = taskID ? arguments.at(3) : QStringLiteral("Ship the release");
    PelkSuiteTelemetryBus &telemetry = PelkSuiteTelemetryBus::shared();
    telemetry.publishFocusStatus(runningStatus(taskID, title), true);
    QTimer republish;
    if (taskID) {
        QObject::connect(&republish, &QTimer::timeout, &app,
                         [&] { telemetry.publishFocusStatus(runningStatus(taskID, title), true); });
        republish.start(1000);
    }
    QTimer::singleShot(200, &app, [&telemetry] { telemetry.postFocusDockHoverTarget(QStringLiteral("studio")); });
    QTimer::singleShot(400, &app, [&telemetry] { telemetry.postFocusDockHoverTarget(std::nullopt); });
    // A test that dies before it can end this process must not leave it behind.
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    say(QStringLiteral("ready ") + QString::number(::getpid()));
    return app.exec();
}
