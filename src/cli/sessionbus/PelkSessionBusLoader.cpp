// pelktask's bus calls: the module beside the program, loaded on the first
// call. Most commands never reach the bus, and the module brings Qt D-Bus
// with it, which would otherwise be mapped and relocated on every run.
#include "services/PelkSessionBus.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace {

// Without the module the tool behaves as it does without a session bus.
bool noPost(const QString &, const QString &, bool)
{
    return false;
}
bool noFlush()
{
    return false;
}
bool noObserve(const QString &, QObject *, const char *)
{
    return false;
}
void noStop(const QString &, QObject *, const char *) {}
std::optional<bool> noOwner(const QString &)
{
    return std::nullopt;
}
bool noClaim(const QString &)
{
    return false;
}
const PelkSessionBus::Calls kWithoutModule{noPost, noFlush, noObserve, noStop, noOwner, noClaim};

// Found from where the program itself lies, never from the environment or
// the working folder: the build tree and any installed or moved prefix keep
// the two files in the same places relative to each other.
std::string modulePath()
{
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    std::string path(exe, size_t(n));
    path.erase(path.rfind('/') + 1);
    return path + PELK_SESSION_BUS_MODULE;
}

// False only when the session bus address names nothing but socket files
// that do not exist (a headless session, a test run without a bus): then
// there is no bus to reach and the module is not worth loading. Every other
// address, or none, is left for Qt D-Bus to try.
bool busMayBeThere()
{
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address)
        return true;
    const std::string_view all(address);
    for (size_t from = 0; from <= all.size();) {
        const size_t end = std::min(all.find(';', from), all.size());
        const std::string_view entry = all.substr(from, end - from);
        from = end + 1;
        if (entry.empty())
            continue;
        if (!entry.starts_with("unix:"))
            return true;
        std::optional<std::string> path;
        for (size_t at = 5; at <= entry.size();) {
            const size_t comma = std::min(entry.find(',', at), entry.size());
            const std::string_view pair = entry.substr(at, comma - at);
            at = comma + 1;
            if (pair.starts_with("path="))
                path = std::string(pair.substr(5));
        }
        // Escaped paths and other kinds of socket are not judged here.
        if (!path || path->find('%') != std::string::npos || ::access(path->c_str(), F_OK) == 0)
            return true;
    }
    return false;
}

const PelkSessionBus::Calls &load()
{
    if (!busMayBeThere())
        return kWithoutModule;
    // Qt D-Bus runs its connection for an application object; only a run
    // that reaches the bus pays for making one.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "pelktask";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    const std::string path = modulePath();
    using Entry = const PelkSessionBus::Calls *(*)();
    if (void *module = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (const auto entry = reinterpret_cast<Entry>(::dlsym(module, "pelk_session_bus_calls")))
            if (const PelkSessionBus::Calls *calls = entry())
                return *calls;
    }
    const char *error = path.empty() ? "the program's own path is unknown" : ::dlerror();
    std::string why = error ? error : "";
    for (char &c : why)
        if (c == '\n')
            c = ' ';
    std::fprintf(stderr, "pelktask: the session bus module %s cannot be loaded (%s); nothing is announced on the bus.\n",
                 path.empty() ? PELK_SESSION_BUS_MODULE : path.c_str(), why.c_str());
    return kWithoutModule;
}

} // namespace

const PelkSessionBus::Calls &PelkSessionBus::calls()
{
    static const Calls &calls = load();
    return calls;
}
