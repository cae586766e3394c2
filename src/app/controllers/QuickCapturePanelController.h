#pragma once
// The quick-capture panel: a floating panel that takes the keyboard at once,
// near the top centre of the primary screen, with a fresh capture view on
// every show. It hides on Escape, when the view dismisses it and when it
// loses the activation it had (a click elsewhere).

#include "TaskFloatingPanelSetup.h"
#include "TaskScreenLayout.h"

#include "design/PelkDraggableFloatingPanel.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QQmlEngine;
#include <QQuickItem>
class TaskStudioViewModel;

class QuickCapturePanelController final : public QObject {
    Q_OBJECT
public:
    static constexpr int panelWidth = 620;
    static constexpr int panelHeight = 216;

    // An empty root: the capture view.
    using Seams = TaskFloatingPanelSeams;

    QuickCapturePanelController(TaskStudioViewModel &viewModel, Seams seams, QObject *parent = nullptr);
    ~QuickCapturePanelController() override;

    bool isVisible() const;

public Q_SLOTS:
    void toggle();
    void show();
    void hide();

public:
    PelkDraggableFloatingPanel *panel() const { return m_panel.get(); }
    QQuickItem *root() const { return m_root; }

Q_SIGNALS:
    void shown();
    void hidden();

private:
    PelkDraggableFloatingPanel *ensurePanel();
    void dropRoot();

    TaskStudioViewModel &m_viewModel;
    Seams m_seams;
    std::unique_ptr<PelkDraggableFloatingPanel> m_panel;
    QPointer<QQuickItem> m_root;
    // Whether the panel asked for the keyboard back since it was shown, and
    // the server time of the newest press the app knew of when it was shown
    // (the hot key's, or the app's own shortcut's).
    bool m_reclaimed = false;
    quint32 m_pressAtShow = 0;
};
