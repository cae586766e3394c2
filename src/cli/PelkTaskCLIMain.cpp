#include "PelkTaskCLIMain.h"

#include "PelkTaskCLIBuildInfo.h"

#include <QCoreApplication>

#include <cstdio>

namespace PelkTaskCLIMain {

namespace {

// Synopses are padded so every description starts in column 38.
QString usageLine(const QString &synopsis, const QString &description)
{
    return synopsis.leftJustified(37, u' ') + description;
}

void write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace

QString usageText()
{
    const QStringList lines = {
        QString::fromUtf8("pelktask — Companion CLI for PelkTask × PelkFocus (shared PelkFocusCore)"),
        QString(),
        QStringLiteral("Usage:"),
        usageLine(QStringLiteral("  pelktask add \"<text>\""), QStringLiteral("Natural-language quick capture (#Proj @tag !1 ~45m today)")),
        QStringLiteral("  pelktask list [--today|--overdue|--inbox|--all|--json]"),
        usageLine(QStringLiteral("  pelktask done <id-prefix>"), QStringLiteral("Complete a task (auto-recurs & unblocks dependents)")),
        QStringLiteral("  pelktask focus [next|<id-prefix>] [--minutes N]"),
        usageLine(QString(), QStringLiteral("Launch PelkFocus Mini HUD directly on a task")),
        usageLine(QStringLiteral("  pelktask timebox"), QStringLiteral("Auto-Timebox today's unscheduled tasks")),
        usageLine(QStringLiteral("  pelktask status [--json]"), QStringLiteral("Combined PelkTask + PelkFocus live telemetry")),
        usageLine(QStringLiteral("  pelktask --version"), QStringLiteral("Show installed CLI version")),
    };
    return lines.join(u'\n') + u'\n';
}

QString resolveVersionString()
{
    const QString shortVersion = QStringLiteral(PELK_SHORT_VERSION);
    const QString build = QStringLiteral(PELK_BUILD_NUMBER);
    if (shortVersion.isEmpty() || build.isEmpty())
        return QStringLiteral("pelktask 1.1.0");
    return QStringLiteral("pelktask ") + shortVersion + QStringLiteral(" (build ") + build + u')';
}

int run(const QStringList &arguments, FILE *out, FILE *err)
{
    if (arguments.isEmpty()) {
        write(out, usageText());
        return 0;
    }
    const QString command = arguments.first();
    if (command == u"--version" || command == u"-v" || command == u"version") {
        write(out, resolveVersionString() + u'\n');
        return 0;
    }
    if (command == u"--help" || command == u"-h" || command == u"help") {
        write(out, usageText());
        return 0;
    }
    write(err, QStringLiteral("Unknown command: ") + command + QStringLiteral("\n\n"));
    write(out, usageText());
    return 1;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    const int status = run(arguments, stdout, stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

} // namespace PelkTaskCLIMain
