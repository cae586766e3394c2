#pragma once
// The chime shipped in the application's resources, played on the default
// sound output. Main thread only.

#include "TaskFocusChimePlayer.h"

#include <QUrl>

#include <memory>

class QSoundEffect;

class TaskFocusSoundEffectChime final : public TaskFocusChimePlayer {
public:
    static const QUrl defaultSource;

    explicit TaskFocusSoundEffectChime(QUrl source = defaultSource);
    ~TaskFocusSoundEffectChime() override;

    void play() override;

private:
    QUrl m_source;
    std::unique_ptr<QSoundEffect> m_effect; // made on the first play with a sound output
};
