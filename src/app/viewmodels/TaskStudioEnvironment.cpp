#include "TaskStudioEnvironment.h"

#include "appshell/PelkDialogFolder.h"
#include "foundation/PelkLaunchAtLogin.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

TaskStudioEnvironment TaskStudioEnvironment::standard(SharedProductivityStore &store, FocusStorageService &focusStorage,
                                                      PelkSuiteTelemetryBus &telemetryBus)
{
    TaskStudioEnvironment e;
    e.clock = [] { return QDateTime::currentDateTimeUtc(); };
    e.calendar = [] { return Calendar::current(); };
    e.store = &store;
    e.focusStorage = &focusStorage;
    e.telemetryBus = &telemetryBus;
    e.bridge = TaskFocusBridgeEnvironment::standard(focusStorage);
    e.chooseSaveFile = [](const QString &title, const QString &proposedName,
                          const QStringList &nameFilters) -> std::optional<QString> {
        QFileDialog dialog(nullptr, title);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(nameFilters);
        dialog.setDefaultSuffix(QFileInfo(proposedName).suffix());
        dialog.selectFile(proposedName);
        const QStringList chosen = PelkDialogFolder::run(dialog);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen.constFirst();
    };
    e.chooseOpenFile = [](const QString &title, const QStringList &nameFilters) -> std::optional<QString> {
        QFileDialog dialog(nullptr, title);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(nameFilters);
        const QStringList chosen = PelkDialogFolder::run(dialog);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen.constFirst();
    };
    e.copyToClipboard = [](const QString &text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    e.isLaunchAtLoginEnabled = [] { return PelkLaunchAtLogin::isEnabled(); };
    e.setLaunchAtLoginEnabled = [](bool enabled) { return PelkLaunchAtLogin::setEnabled(enabled); };
    e.timerFactory = qtTaskTimerFactory();
    e.pid = qint32(QCoreApplication::applicationPid());
    e.language = PelkLanguage::current();
    return e;
}
