// Both QML modules are compiled into the program as static plugins; a view
// that imports them by URI must find them without any file on disk.
#include "design/PelkEngineSetup.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

class TestQmlModules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importsBothModulesByUri()
    {
        QQmlEngine engine;
        PelkEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport PelkKit.UI\nimport PelkTask.Views\nItem {}\n", QUrl());
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
    }
};

QTEST_MAIN(TestQmlModules)
#include "tst_qml_modules.moc"
