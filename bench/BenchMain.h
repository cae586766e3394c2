#pragma once
// The one main() of the benchmarks that measure Qt code: the application
// object that code expects lives for the whole run, and the display those
// that draw use is chosen here, never by the machine the run happens on.

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <functional>

struct PelkBenchMainOptions {
    enum class Display {
        asEnvironmentSays,
        // Offscreen unless the environment names a platform.
        offscreenByDefault,
        // Offscreen whatever the environment says: pixel figures must not
        // depend on the desktop the run happens on.
        offscreenAlways,
    };
    Display display = Display::asEnvironmentSays;
    // Qt Quick scenes drawn in software unless the environment chooses.
    bool softwareQuickByDefault = false;
    // Runs once the application object exists, before the first benchmark.
    std::function<void()> afterApplication;
};

template <class Application> int pelkBenchMain(int argc, char **argv, const PelkBenchMainOptions &options = {})
{
    using Display = PelkBenchMainOptions::Display;
    if (options.display == Display::offscreenAlways
        || (options.display == Display::offscreenByDefault && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (options.softwareQuickByDefault && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    Application app(argc, argv);
    if (options.afterApplication)
        options.afterApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#define PELK_BENCH_MAIN(Application, ...)                                                                                        \
    int main(int argc, char **argv)                                                                                              \
    {                                                                                                                            \
        return pelkBenchMain<Application>(argc, argv __VA_OPT__(, ) __VA_ARGS__);                                                \
    }
