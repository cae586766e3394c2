#pragma once
// The studio's drop overlay: shown only while the sibling's floating timer is
// dragged over the studio window (hover target exactly "studio"). It takes
// no input; the drop itself arrives from the sibling as a suite command.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class TaskStudioViewModel;
Q_MOC_INCLUDE("viewmodels/TaskStudioViewModel.h")

class StudioFocusDropOverlayPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TaskStudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY badgeTextChanged)

public:
    explicit StudioFocusDropOverlayPresenter(QObject *parent = nullptr);

    TaskStudioViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(TaskStudioViewModel *viewModel);

    bool shown() const { return m_shown; }
    QString badgeText() const;

Q_SIGNALS:
    void viewModelChanged();
    void shownChanged();
    void badgeTextChanged();

private:
    void refresh();

    QPointer<TaskStudioViewModel> m_viewModel;
    bool m_shown = false;
};
