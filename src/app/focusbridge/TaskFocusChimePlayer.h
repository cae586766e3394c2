#pragma once
// The short sound at the end of a built-in focus session.

class TaskFocusChimePlayer {
public:
    virtual ~TaskFocusChimePlayer() = default;
    // Plays once; silent when there is nothing to play it on.
    virtual void play() = 0;
};
