/*
 * Sends a suite command to a sibling by one of two routes. The headless route hands it to the bus
 * and passes the result to a continuation; the file route queues an envelope, then wakes or
 * launches the receiver. Both take the bus from the same accessor, so an injected bus serves
 * either one.
 */
#include "views/PelkSuiteActionRunner.h"

#include "services/PelkDistributedNotification.h"
#include "suite/PelkSuiteCommandEnvelope.h"
#include "util/CoreFormat.h"

#include <QCoreApplication>
#include <QDateTime>

PelkSuiteActionRunner::PelkSuiteActionRunner(PelkSuiteCommandBus *bus, PelkSuiteSiblings siblings)
    : m_bus(bus), m_siblings(std::move(siblings))
{
}

PelkSuiteCommandBus &PelkSuiteActionRunner::bus() const
{
    return m_bus ? *m_bus : PelkSuiteCommandBus::shared();
}

void PelkSuiteActionRunner::runHeadless(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to,
                                        std::function<void(const PelkSuiteCommandResult &)> done) const
{
    // The continuation is tied to the application object and owns only `done`, so it needs neither
    // this runner nor the view to be alive.
    bus()
        .execute(kind, from, to, std::nullopt, std::nullopt, std::nullopt, false, false, {}, headlessTimeoutSeconds)
        .then(QCoreApplication::instance(), [done = std::move(done)](const PelkSuiteCommandResult &result) {
            if (done)
                done(result);
        });
}

bool PelkSuiteActionRunner::sendThroughFile(PelkSuiteCommandKind kind, PelkSuiteApp from, PelkSuiteApp to,
                                            bool bringToFront) const
{
    // The file carries whole seconds.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    const PelkSuiteCommandEnvelope envelope(CoreFormat::newUuid(), now, from, to, kind);
    const bool running = m_siblings.isRunning(to);
    if (!running && !m_siblings.isInstalled(to))
        return false;
    // Queued before the wake or the launch, so the command is already there when the sibling
    // looks; a failed write leaves the sibling undisturbed.
    if (!bus().enqueue(envelope))
        return false;
    if (running) {
        PelkDistributedNotification::post(PelkSuiteCommandBus::notificationName(to));
        if (bringToFront)
            m_siblings.launch(to);
        return true;
    }
    // A stopped sibling finds the file when it starts listening.
    if (!m_siblings.installedURL(to))
        return false;
    m_siblings.launch(to);
    return true;
}
