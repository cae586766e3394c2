#pragma once
// Desktop-facing focus engines (audio device, X11 windows) live in this folder.
