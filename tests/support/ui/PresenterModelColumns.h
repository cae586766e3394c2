#pragma once
// Reading a presenter's rows model in tests: one role of every row, or the
// row with a given key.

#include "rows/PresenterRowsModel.h"

#include <QStringList>
#include <QVariantMap>

namespace PelkTest {

inline QStringList column(const PresenterRowsModel &model, const char *role)
{
    QStringList out;
    for (int i = 0; i < model.count(); ++i)
        out << model.get(i).value(QString::fromLatin1(role)).toString();
    return out;
}

inline QVariantMap rowWithKey(const PresenterRowsModel &model, const QString &key)
{
    const int at = model.indexOfKey(key);
    return at < 0 ? QVariantMap() : model.get(at);
}

} // namespace PelkTest
