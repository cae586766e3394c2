#pragma once
// What a screen reader is told has the focus in a widget window that hosts a
// Qt Quick scene (a window container). Whenever the window gets the keyboard
// (at start, back from a panel, a sheet or a menu) Qt Widgets gives the
// container the widget focus and tells it to the reader, after the scene has
// told its own focused control: the reader is left on a nameless "filler"
// while the keyboard is on the control the user left. Told instead: the
// control focused in the scene the container names by the menu's hosted
// scene property, and nothing while the scene has none.
//   PelkHostedSceneFocus::install();   // once, before the first window shows

class QAccessibleEvent;
class QObject;

namespace PelkHostedSceneFocus {

// Takes over the focus events of every window container. Once a run.
void install();

// The object a focus event for `object` is to be told of: the scene's focused
// control for a container that hosts a scene (null while none has the focus,
// when nothing is to be told), else `object` itself.
QObject *toldFocus(QObject *object);

} // namespace PelkHostedSceneFocus
