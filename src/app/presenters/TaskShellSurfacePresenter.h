/*
 * Gives QML a set of read-only properties and keeps no data members of its own, so a getter's
 * result depends on the view model at the moment of the call. Except for the constant name, the
 * properties share one change signal: when any input changes, the bindings to all of them are read
 * again.
 */
#pragma once
// Ready texts and counts for the shell's hosted surfaces (studio, mini
// companion, tray popover) in the view model's language. The
// surfaces' QML only places them.

#include "StudioPresenter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class TaskShellSurfacePresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString badgeTitle READ badgeTitle NOTIFY textsChanged)
    Q_PROPERTY(QString todaySummary READ todaySummary NOTIFY textsChanged)
    Q_PROPERTY(QString studioTitle READ studioTitle NOTIFY textsChanged)
    Q_PROPERTY(QString quickCaptureTitle READ quickCaptureTitle NOTIFY textsChanged)
    Q_PROPERTY(QString quitTitle READ quitTitle NOTIFY textsChanged)
    Q_PROPERTY(QString miniTitle READ miniTitle NOTIFY textsChanged)
    Q_PROPERTY(QString closeTitle READ closeTitle NOTIFY textsChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY textsChanged)
    Q_PROPERTY(bool toastIsError READ toastIsError NOTIFY textsChanged)

public:
    explicit TaskShellSurfacePresenter(QObject *parent = nullptr);


    // Declared CONSTANT, so bindings do not read it a second time; it must not come to depend on
    // the language or the view model.
    static QString appName() { return QStringLiteral("PelkTask"); }
    QString badgeTitle() const;
    // "5 open today · 2 overdue"
    QString todaySummary() const;
    QString studioTitle() const;
    QString quickCaptureTitle() const;
    QString quitTitle() const;
    QString miniTitle() const;
    QString closeTitle() const;
    QString toastMessage() const;
    bool toastIsError() const;

Q_SIGNALS:
    // Carries no hint of which text changed. A new property that varies must name it as its NOTIFY
    // signal, and the signal behind its value must be listed in connectInputs.
    void textsChanged();

private:
    void connectInputs(TaskStudioViewModel &vm) override;
    void rebuild(TaskStudioViewModel &vm) override;

};
