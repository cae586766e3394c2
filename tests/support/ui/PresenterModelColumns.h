#pragma once
// Reading a presenter's rows model in tests: one role of every row, the
// row with a given key, and a task's identifier as rows key it.

#include "rows/PresenterRowsModel.h"
#include "util/CoreFormat.h"

#include <QUuid>

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace PelkTest {

inline QString idText(const QUuid &id)
{
    return CoreFormat::uuidText(id);
}

inline QStringList column(const PresenterRowsModel &model, const char *role)
{
    QStringList out;
    for (int i = 0; i < model.count(); ++i)
        out << model.get(i).value(QString::fromLatin1(role)).toString();
    return out;
}

inline QVariantMap rowWithKey(const PresenterRowsModel &model, const QVariant &key)
{
    const int at = model.indexOfKey(key);
    return at < 0 ? QVariantMap() : model.get(at);
}

// The same through the pointers presenters hand out; no model has no rows.
inline QStringList column(const PresenterRowsModel *model, const char *role)
{
    return model ? column(*model, role) : QStringList();
}

inline QVariantMap rowWithKey(const PresenterRowsModel *model, const QVariant &key)
{
    return model ? rowWithKey(*model, key) : QVariantMap();
}

} // namespace PelkTest
