#include "TaskFocusSoundEffectChime.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>

const QUrl TaskFocusSoundEffectChime::defaultSource(QStringLiteral("qrc:/PelkTask/Views/FocusChime.wav"));

TaskFocusSoundEffectChime::TaskFocusSoundEffectChime(QUrl source) : m_source(std::move(source)) {}

TaskFocusSoundEffectChime::~TaskFocusSoundEffectChime() = default;

void TaskFocusSoundEffectChime::play()
{
    // A machine without a sound output stays silent rather than logging
    // backend errors on every session.
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    if (!m_effect) {
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(m_source);
    }
    m_effect->play();
}
