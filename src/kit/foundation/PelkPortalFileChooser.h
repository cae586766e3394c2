#pragma once
// Picks a file through the desktop's file-chooser portal, so the chooser runs
// in another process and the window's thread never looks at the folders it
// shows (a slow or network drive would hold it for every typed character).
// Nothing here blocks: the answer comes back on the caller's thread through
// the portal's Request.Response signal; when no one offers the portal the
// caller is told so and shows the toolkit's own dialog.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QDBusMessage;

namespace PelkPortalFileChooser {

struct Request {
    bool save = true;
    QString title;
    // Save only: the name proposed in the name field; its suffix is added
    // to a chosen name that has none, as the toolkit's dialog does.
    QString proposedName;
    // The folder the chooser opens in.
    QString folder;
    // "Markdown report (*.md)": the name shown, the patterns in brackets.
    QStringList nameFilters;
    // "x11:<hex XID>" when the window is known, else empty.
    QString parentWindow;
};

using Chosen = std::function<void(const std::optional<QString> &path)>;

// Asks the portal on the bus `busConnectionName` (empty: the session bus).
// `chosen` gets the local path picked, or nothing when the user cancelled or
// the portal answered with something that is no local file; `noPortal` runs
// instead when the portal could not be reached. Neither runs once `context`
// is gone.
void choose(const Request &request, QObject *context, Chosen chosen, std::function<void()> noPortal,
            const QString &busConnectionName = {});

// The options of the SaveFile/OpenFile call, with `token` as its handle_token.
QVariantMap options(const Request &request, const QString &token);
// The Request object the portal creates for a caller with the bus name
// `uniqueName` (":1.42") and `token`.
QString requestPath(const QString &uniqueName, const QString &token);
// The local path of the first of `uris`; nothing for a URI that is not a
// local file.
std::optional<QString> pathFromUris(const QStringList &uris);

} // namespace PelkPortalFileChooser
