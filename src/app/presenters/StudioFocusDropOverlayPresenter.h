#pragma once
// The studio's drop overlay: shown only while the sibling's floating timer is
// dragged over the studio window (hover target exactly "studio"). It takes
// no input; the drop itself arrives from the sibling as a suite command.

#include "StudioPresenter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class StudioFocusDropOverlayPresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY badgeTextChanged)

public:
    explicit StudioFocusDropOverlayPresenter(QObject *parent = nullptr);


    bool shown() const { return m_shown; }
    QString badgeText() const;

Q_SIGNALS:
    void shownChanged();
    void badgeTextChanged();

private:
    void connectInputs(TaskStudioViewModel &vm) override;
    void rebuild(TaskStudioViewModel &vm) override;
    void refresh();

    bool m_shown = false;
};
