#pragma once
// The sibling's session controls every focus surface offers (play/pause,
// +5 minutes, ambient sound, shield), sent for whichever view model the
// owning presenter holds at the moment of the click.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class StudioPresenter;

class TaskFocusSessionActions : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit TaskFocusSessionActions(StudioPresenter *owner);

    Q_INVOKABLE void playPause();
    Q_INVOKABLE void addFiveMinutes();
    Q_INVOKABLE void toggleAmbient();
    Q_INVOKABLE void toggleShield();

private:
    StudioPresenter *m_owner;
};
