// Every view test draws with Qt Quick's software renderer, whatever the
// machine or the environment offers: chosen in code before the first window
// exists, so no test's scene graph ever looks for an OpenGL context (an
// offscreen platform may offer one that it then cannot make, and the scene
// graph aborts on that). Compiled once and linked into each view test as an
// object file, not taken from a static library, where the linker could leave
// it out.
#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {

void drawInSoftware()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(drawInSoftware)
