/*
 * Builds contexts, with current() passing the UTC time to at(), and draws ids from idSource when
 * set.
 */
#include "RecordContext.h"

#include "util/CoreFormat.h"

QUuid RecordContext::newId() const
{
    return idSource ? idSource() : CoreFormat::newUuid();
}

RecordContext RecordContext::at(const QDateTime &now)
{
    return RecordContext{now, Calendar::current(), {}};
}

RecordContext RecordContext::current()
{
    return at(QDateTime::currentDateTimeUtc());
}
