#pragma once
// A list model's QML role names, taken from its role enum (declared to moc
// with Q_ENUM or Q_ENUM_NS), so the roles' order and names are written once.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaEnum>

#include <optional>

namespace PelkModelRoles {

// The QML name of each enumerator of `roles`, in order: the enumerator's
// name without its trailing "Role", without the enum's own name (less its
// "Role") where it begins with that as a whole word, and with its first
// letter in lower case. In `enum PillRole`, PillDayKeyRole names "dayKey";
// in `enum Role`, TaskIdRole names "taskId". Nothing when the enumerators do
// not run one by one from Qt::UserRole, when one does not end in "Role", or
// when two come to the same name (or to none).
std::optional<QList<QByteArray>> namesOf(const QMetaEnum &roles);

// The names of an enum the rule accepts; one it refuses stops the program:
// models are built as soon as their owner is, so the suite meets every such
// enum whatever the build type.
QList<QByteArray> checkedNamesOf(const QMetaEnum &roles);

// Role number to name, as QAbstractItemModel::roleNames() answers.
QHash<int, QByteArray> roleNames(const QMetaEnum &roles);

template <typename E>
QHash<int, QByteArray> roleNames()
{
    static const QHash<int, QByteArray> names = roleNames(QMetaEnum::fromType<E>());
    return names;
}

} // namespace PelkModelRoles
