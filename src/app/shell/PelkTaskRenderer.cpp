/*
 * Chooses Qt Quick's software renderer from four inputs: apply() gathers them through current(),
 * puts them to prefersSoftware() and acts on the answer.
 */
#include "PelkTaskRenderer.h"

#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace PelkTaskRenderer {

bool prefersSoftware(const Inputs &inputs)
{
    if (!inputs.quickBackend.isEmpty() || !inputs.rhiBackend.isEmpty())
        return false;
    const QString mesa = inputs.mesaSoftware.trimmed();
    // Blanks around the value and letter case do not count: "0" and " False " fall through to the
    // node test, "1" means software.
    if (!mesa.isEmpty() && mesa != QLatin1String("0") && mesa.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
        return true;
    return inputs.renderNodes.isEmpty();
}

Inputs current()
{
    Inputs inputs;
    inputs.quickBackend = qEnvironmentVariable("QT_QUICK_BACKEND");
    inputs.rhiBackend = qEnvironmentVariable("QSG_RHI_BACKEND");
    inputs.mesaSoftware = qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE");
    // Device nodes are not regular files: without QDir::System a machine with a GPU would look
    // like one without.
    inputs.renderNodes = QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files);
    return inputs;
}

bool apply()
{
    if (!prefersSoftware(current()))
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

} // namespace PelkTaskRenderer
