#pragma once
// The floating panel's drag gesture as a pure state machine. The panel feeds
// it pointer positions in Qt global coordinates and carries out what each step
// asks for, in order; nothing here touches a window, so every path is tested
// without a display.

#include <QList>
#include <QPointF>

class PelkFloatingPanelDragTracker {
public:
    // Distance from the press, in logical pixels, at which a press becomes a move.
    static constexpr double dragThreshold = 4.0;

    enum class Effect {
        pushCursor,  // push the closed hand onto the override-cursor stack
        popCursor,   // restore the cursor this panel pushed
        move,        // move the panel so its top-left is Step::origin
        farMove,     // send the controls a pointer move far outside every item
        farRelease,  // send the controls a release far outside every item
        began,       // report dragBegan with the panel's frame
        moved,       // report dragMoved with the panel's frame
        ended,       // report dragEnded with Step::origin
        cancelled,   // report dragCancelled
    };

    struct Step {
        bool forward = true;  // the incoming event goes on to the controls as it is
        QList<Effect> effects;
        QPointF origin;       // for move and ended
    };

    enum class State { idle, armed, dragging };

    // `keepsMouse`: the item under the press handles drags itself.
    Step press(QPointF pointer, QPointF panelOrigin, bool keepsMouse);
    Step move(QPointF pointer);
    Step release(QPointF panelOrigin);
    // Escape, loss of focus, hide: ends a running drag without a drop.
    // `notify` false ends it silently (the panel going away).
    Step cancel(bool notify = true);

    State state() const;
    bool owesCursorPop() const { return m_pushedCursor; }

private:
    void popCursorIfOwed(Step &step);

    bool m_tracking = false;
    bool m_dragging = false;
    bool m_pushedCursor = false;
    QPointF m_startPointer;
    QPointF m_startOrigin;
};
