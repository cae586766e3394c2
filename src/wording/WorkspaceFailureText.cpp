#include "WorkspaceFailureText.h"

#include "util/SystemErrorText.h"

namespace WorkspaceFailureText
{

namespace
{

QString damagedValueText(const DamagedValue &damaged)
{
    return QStringLiteral("damaged text in ")
        + (damaged.task.isNull() ? damaged.field
                                 : QStringLiteral("the ") + damaged.field + QStringLiteral(" of task \"") + damaged.task + u'"')
        + QStringLiteral(": ") + damaged.value;
}

} // namespace

QString readProblem(const WorkspaceFailure &failure)
{
    using Kind = WorkspaceFailure::Kind;
    const QString link = QStringLiteral("it is a symbolic link to ") + failure.target + QStringLiteral(", which ");
    switch (failure.kind) {
    case Kind::linkLeadsNowhere:
        return link + QStringLiteral("does not exist");
    case Kind::linkCannotBeFollowed:
        return link + QStringLiteral("cannot be followed (") + SystemErrorText::english(failure.error) + u')';
    case Kind::linkNotRegularFile:
        return link + QStringLiteral("is not a regular file");
    case Kind::cannotOpen:
        return SystemErrorText::english(failure.error);
    case Kind::fileChanging:
        return QStringLiteral("another program is writing it, and it was not whole after %1 s; try again once that "
                              "program is done")
            .arg(waitedSeconds(failure));
    case Kind::damagedValue:
        return failure.damaged ? damagedValueText(*failure.damaged) : failure.value;
    default:
        return failure.value;
    }
}

QString waitedSeconds(const WorkspaceFailure &failure)
{
    return QString::number(std::chrono::duration<double>(failure.waited).count(), 'g', 3);
}

QString cannotRead(const WorkspaceFailure &failure)
{
    return QStringLiteral("Cannot read ") + failure.path + QStringLiteral(": ") + readProblem(failure);
}

QString refusal(const WorkspaceWriteOutcome &outcome)
{
    using Kind = WorkspaceFailure::Kind;
    const WorkspaceFailure &failure = outcome.failure;
    const QString &path = failure.path;
    const QString reason = SystemErrorText::english(failure.error);
    switch (failure.kind) {
    case Kind::none:
        return {};
    case Kind::lockFileIsLink:
        return QStringLiteral("the lock file %1 is a symbolic link").arg(path);
    case Kind::lockFileCannotOpen:
        return QStringLiteral("cannot open the lock file %1: %2").arg(path, reason);
    case Kind::lockFileNotRegular:
        return QStringLiteral("the lock file %1 is not a regular file").arg(path);
    case Kind::cannotLock:
        return QStringLiteral("cannot lock %1: %2").arg(path, reason);
    case Kind::lockBusy:
        return QStringLiteral("another program holds the lock on %1").arg(path);
    case Kind::lockHeldTooLong:
        return QStringLiteral("another program held the lock on %1 for more than %2 s")
            .arg(path, waitedSeconds(failure));
    case Kind::linkLeadsNowhere:
    case Kind::linkCannotBeFollowed:
    case Kind::linkNotRegularFile:
    case Kind::cannotOpen:
    case Kind::fileChanging:
        return cannotRead(failure);
    case Kind::notUnderstood:
        return path + QStringLiteral(" holds ") + failure.value
            + QStringLiteral(" that this version does not understand; nothing was changed");
    case Kind::damagedValue:
        return path + QStringLiteral(" holds ") + readProblem(failure)
            + (outcome.keptDamagedFile ? QStringLiteral("; a copy was kept as ") + *outcome.keptDamagedFile : QString())
            + QStringLiteral("; nothing was changed");
    case Kind::damagedCopyNotKept:
        return QStringLiteral("Could not keep a copy of the workspace file with damaged text; nothing was changed.");
    case Kind::unreadableNotMovedAside:
        return QStringLiteral("Could not move the unreadable workspace file aside; it was left untouched.");
    case Kind::writeFailed:
        return failure.step + QStringLiteral(": ") + reason;
    case Kind::changedAtEveryTry:
        return QStringLiteral("another program kept changing %1 while it was being saved; nothing was written")
            .arg(path);
    case Kind::notEncodable:
        return failure.value;
    }
    return {};
}

QString modeNotKept(const QString &path, const WorkspaceWriteOutcome &outcome)
{
    if (outcome.modeNotKept == 0)
        return {};
    return QStringLiteral("the file system of %1 keeps no file modes (%2), so the workspace was written without its "
                          "owner-only mode")
        .arg(path, SystemErrorText::english(outcome.modeNotKept));
}

QString damagedTextWarning(const DamagedTextPlace &place)
{
    QString where;
    if (!place.task.isNull()) {
        where = QStringLiteral("task \"") + place.task + u'"';
        if (place.otherTasks > 0)
            where += QStringLiteral(" and %1 more task%2")
                         .arg(qint64(place.otherTasks))
                         .arg(place.otherTasks > 1 ? QStringLiteral("s") : QString());
        if (place.elsewhere)
            where += QStringLiteral(" and elsewhere");
    } else {
        where = QStringLiteral("the workspace file");
    }
    QString warning = QStringLiteral("damaged text in ") + where + QStringLiteral(" was read with U+FFFD (\uFFFD) in its place");
    if (!place.key.isEmpty())
        warning += QStringLiteral("; the member \"") + place.key
            + QStringLiteral("\" is a damaged name: its value is kept as it was read, and the field it names reads as missing");
    return warning;
}

} // namespace WorkspaceFailureText
