#pragma once
// Kit services that need a display or desktop services live in this folder.
