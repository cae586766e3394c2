/*
 * Wraps the session bus table in an object whose lifetime is the observation. The constructor
 * subscribes the private slot under one name, incoming signals pass through it to the handler, and
 * the destructor unsubscribes. Posting is static and needs no instance.
 */
#include "PelkDistributedNotification.h"

#include "services/PelkSessionBus.h"

const QString PelkDistributedNotification::path = QString::fromLatin1(PelkSessionBus::kNotificationPath);
const QString PelkDistributedNotification::interface = QString::fromLatin1(PelkSessionBus::kNotificationInterface);
const QString PelkDistributedNotification::member = QString::fromLatin1(PelkSessionBus::kNotificationMember);

namespace {
// Subscribing and unsubscribing pass this same text, which has to match the signature of deliver.
const char *const kSlot = SLOT(deliver(QString, QString, bool));
} // namespace

PelkDistributedNotification::PelkDistributedNotification(const QString &name, Handler handler, QObject *parent)
    : QObject(parent), m_name(name), m_handler(std::move(handler))
{
    m_observing = PelkSessionBus::calls().observe(name, this, kSlot);
}

PelkDistributedNotification::~PelkDistributedNotification()
{
    if (m_observing)
        PelkSessionBus::calls().stopObserving(m_name, this, kSlot);
}

void PelkDistributedNotification::deliver(const QString &name, const QString &object, bool hasObject)
{
    if (name != m_name || !m_handler)
        return;
    // The flag keeps a notification without an object apart from one whose object is an empty
    // string.
    m_handler(hasObject ? std::optional<QString>(object) : std::nullopt);
}

bool PelkDistributedNotification::post(const QString &name, const std::optional<QString> &object)
{
    const PelkSessionBus::Calls &bus = PelkSessionBus::calls();
    // A failed post skips the flush.
    return bus.post(name, object.value_or(QString()), object.has_value()) && bus.flush();
}

bool PelkDistributedNotification::flush()
{
    return PelkSessionBus::calls().flush();
}
