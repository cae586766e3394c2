#include "PelkFileViewer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");

QDBusConnection connection(const QString &name)
{
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}

// Running now, or startable by the bus on demand.
bool fileManagerAvailable(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusConnectionInterface *iface = bus.interface();
    return iface->isServiceRegistered(kService).value() || iface->activatableServiceNames().value().contains(kService);
}

} // namespace

PelkFileViewer::PelkFileViewer(QString busConnectionName, QString folderOpener)
    : m_busConnectionName(std::move(busConnectionName)), m_folderOpener(std::move(folderOpener))
{
}

void PelkFileViewer::revealFile(const QString &filePath) const
{
    const QDBusConnection bus = connection(m_busConnectionName);
    if (fileManagerAvailable(bus)) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/FileManager1"),
                                                           kService, QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded)} << QString();
        // No reply is awaited: a file manager being started by the bus may
        // take a while, and the caller is usually the UI thread.
        if (bus.send(call))
            return;
    }
    openFolder(QFileInfo(filePath).absolutePath());
}

void PelkFileViewer::openFolder(const QString &folderPath) const
{
    // A file URL, never a bare path, so a name cannot read as an option.
    QProcess::startDetached(m_folderOpener, {QUrl::fromLocalFile(folderPath).toString(QUrl::FullyEncoded)});
}
