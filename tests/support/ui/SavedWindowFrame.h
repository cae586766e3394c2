#pragma once
// A window's frame as a run before left it in the settings.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QRect>

namespace PelkTest {

// As QWidget::saveGeometry writes it (format 3.0) on a screen `screenWidth`
// wide: `frame` is the outer frame, `client` the window inside it.
inline QByteArray savedWindowFrame(const QRect &frame, const QRect &client, qint32 screenNumber, qint32 screenWidth,
                                   bool maximized = false)
{
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << client << screenNumber
           << quint8(maximized ? 1 : 0) << quint8(0) << screenWidth << client;
    return blob;
}

} // namespace PelkTest
