#pragma once
// How a window with the kit's unified header is configured.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace PelkUnifiedTitlebarModeNS {
Q_NAMESPACE
QML_NAMED_ELEMENT(PelkUnifiedTitlebarMode)

enum class PelkUnifiedTitlebarMode {
    unifiedHeader,      // the window carries the kit's header band
    fullHeightSidebar,  // the layout's sidebar reaches the top of the window
};
Q_ENUM_NS(PelkUnifiedTitlebarMode)
} // namespace PelkUnifiedTitlebarModeNS

using PelkUnifiedTitlebarMode = PelkUnifiedTitlebarModeNS::PelkUnifiedTitlebarMode;
