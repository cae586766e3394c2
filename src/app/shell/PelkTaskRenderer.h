#pragma once
// Which Qt Quick renderer the app draws with when the user chose none.
//
// The studio is flat 2D: gradients, rounded glass, text. Without a GPU driver
// Mesa's OpenGL runs on the CPU (llvmpipe), and that costs the app about
// 170 MB of memory and a second of start-up more than Qt Quick's own software
// renderer, which draws the same design. So the software renderer is chosen
// where no GPU render node exists or Mesa is told to draw in software; a
// machine with a GPU keeps Qt's default, and an explicit choice
// (QT_QUICK_BACKEND, QSG_RHI_BACKEND) always stands.

#include <QStringList>

namespace PelkTaskRenderer {

struct Inputs {
    QString quickBackend;        // $QT_QUICK_BACKEND
    QString rhiBackend;          // $QSG_RHI_BACKEND
    QString mesaSoftware;        // $LIBGL_ALWAYS_SOFTWARE
    QStringList renderNodes;     // entries named renderD* in /dev/dri
};

// True when the software renderer should be set before the first window.
bool prefersSoftware(const Inputs &inputs);

// The inputs of this process and machine.
Inputs current();

// Sets the software renderer when prefersSoftware(current()); answers whether it did.
bool apply();

} // namespace PelkTaskRenderer
