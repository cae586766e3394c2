// Writes the PelkTask emblem as <dir>/<n>x<n>/apps/com.quespoon.pelktask.png
// for each size given, for the desktop's icon theme.
#include "emblems/PelkAppIdentity.h"
#include "emblems/PelkEmblemRenderer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

// Renders and writes the sizes in the order given and stops at the first failure, so icons already
// written stay on disk. It returns 2 for too few arguments, 1 for a failed size and 0 once all are
// written.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 3) {
        err << "usage: pelk_export_icon <folder> <size>...\n";
        return 2;
    }
    for (qsizetype i = 2; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        // Text that is not a number gives an empty array and so shares the error path of a failed
        // rendering.
        const QByteArray png = ok ? PelkEmblemRenderer::pngData(PelkAppIdentity::pelkTask, size) : QByteArray();
        if (png.isEmpty()) {
            err << "cannot render the icon at " << args.at(i) << " px\n";
            return 1;
        }
        const QString folder = args.at(1) + QStringLiteral("/%1x%1/apps").arg(size);
        QFile file(folder + QStringLiteral("/com.quespoon.pelktask.png"));
        // The order matters: the folder must exist before the file opens, and a short write counts
        // as a failure.
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) {
            err << "cannot write " << file.fileName() << '\n';
            return 1;
        }
    }
    return 0;
}
