#pragma once
// The mini companion: a small panel kept above the other windows on every
// desktop, shown without taking the focus (the first click still acts), at
// the user's saved position or just below the sibling's floating timer. Its
// size follows the compact and docked states; its position is saved after
// every drag and snap, and its frame goes to the view model's live status.
// Origins are top-left corners in Qt global coordinates. The view's requests
// arrive as the signals of its TaskMiniCompanionPresenter, the one contract
// between the panel and its content.

#include "TaskFloatingPanelSetup.h"
#include "TaskScreenLayout.h"

#include "design/PelkDraggableFloatingPanel.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
#include <QQuickItem>
class PelkFirstClickHostingView;
class TaskMiniCompanionPresenter;
class TaskStudioViewModel;

class FloatingMiniTaskPanelController final : public QObject {
    Q_OBJECT
public:
    static constexpr int panelWidth = 318;
    static constexpr int compactHeight = 64;
    static constexpr int dockedHeight = 438;
    static constexpr int regularHeight = 356;

    // An empty root: the companion view.
    using Seams = TaskFloatingPanelSeams;

    FloatingMiniTaskPanelController(TaskStudioViewModel &viewModel, std::function<void()> onExpandFullStudio,
                                    Seams seams, QObject *parent = nullptr);
    ~FloatingMiniTaskPanelController() override;

    void show();
    // Shown from the keyboard (the Mini command, the quit question): the
    // panel, shown without activation, asks for the keyboard too, as the
    // user's next keys are meant for it and the studio is gone.
    void takeKeyboard();
    void hide(bool preserveDockedFocusForStudio);
    void updateSizeIfVisible();
    void snapBelowPelkFocusHUD(bool animate);
    void undockFocusAboveMiniPanel();
    void toggleCompactMode();

    bool exists() const { return bool(m_panel); }
    bool isVisible() const;
    QSizeF currentPreferredSize() const;
    PelkDraggableFloatingPanel *panel() const { return m_panel.get(); }
    QQuickItem *root() const { return m_root; }
    // The shown view's presenter (its `presenter` property); null while hidden.
    TaskMiniCompanionPresenter *presenter() const;

private:
    PelkDraggableFloatingPanel *ensurePanel();
    void savePosition(QPointF origin);
    void recordFrame();
    std::optional<QPointF> focusTimerOrigin() const;
    void connectRoot();

    TaskStudioViewModel &m_viewModel;
    std::function<void()> m_onExpandFullStudio;
    Seams m_seams;
    std::unique_ptr<PelkDraggableFloatingPanel> m_panel;
    QPointer<PelkFirstClickHostingView> m_host;
    QPointer<QQuickItem> m_root;
};
