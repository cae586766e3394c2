/*
 * Derives QML role names by trimming a role enum's enumerators. namesOf() checks and converts,
 * checkedNamesOf() ends the program when that yields nothing, and roleNames() numbers the names
 * from Qt::UserRole.
 */
#include "PelkModelRoles.h"

#include <QSet>

namespace PelkModelRoles {

std::optional<QList<QByteArray>> namesOf(const QMetaEnum &roles)
{
    static constexpr QByteArrayView suffix = "Role";
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    QByteArrayView prefix(roles.enumName());
    // An enum called just "Role" leaves an empty prefix, and nothing is then cut from the front of
    // its names.
    if (prefix.endsWith(suffix))
        prefix.chop(suffix.size());

    QList<QByteArray> names;
    QSet<QByteArray> seen;
    for (int i = 0; i < roles.keyCount(); ++i) {
        QByteArrayView name(roles.key(i));
        // Since each value must match its position, roleNames() can later rebuild the numbers from
        // the index alone.
        if (roles.value(i) != Qt::UserRole + i || !name.endsWith(suffix))
            return std::nullopt;
        name.chop(suffix.size());
        // The prefix is cut only before an upper-case letter. With prefix "Pill", "PillDayKey"
        // becomes "DayKey", while "Pillow" and "Pill" stay whole.
        if (!prefix.isEmpty() && name.size() > prefix.size() && name.startsWith(prefix) && isUpper(name[prefix.size()]))
            name = name.sliced(prefix.size());
        QByteArray qmlName = name.toByteArray();
        if (qmlName.isEmpty())
            return std::nullopt;
        if (isUpper(qmlName[0]))
            qmlName[0] = char(qmlName[0] - 'A' + 'a');
        // Compared after trimming and lowering, so "DayRole" and "dayRole" clash.
        if (seen.contains(qmlName))
            return std::nullopt;
        seen.insert(qmlName);
        names.append(std::move(qmlName));
    }
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

QList<QByteArray> checkedNamesOf(const QMetaEnum &roles)
{
    std::optional<QList<QByteArray>> names = namesOf(roles);
    if (!names)
        qFatal("The roles of %s::%s must end in \"Role\", name distinct roles and run one by one from Qt::UserRole",
               roles.scope(), roles.enumName());
    return std::move(*names);
}

QHash<int, QByteArray> roleNames(const QMetaEnum &roles)
{
    const QList<QByteArray> names = checkedNamesOf(roles);
    QHash<int, QByteArray> out;
    for (int i = 0; i < names.size(); ++i)
        out.insert(Qt::UserRole + i, names.at(i));
    return out;
}

} // namespace PelkModelRoles
