// An overlay drawn inside a window takes the keyboard when it is shown and
// gives it back when it goes, unless something else took it meanwhile.

#include "QuickItemLookup.h"
#include "design/PelkEngineSetup.h"
#include "design/PelkOverlayFocus.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace {

// A field outside the overlay, another one, and the overlay in a Loader as
// the studio holds its palette.
const char *const scene = R"(
import QtQuick
import PelkKit.UI
Item {
    width: 300; height: 200
    property bool open: false
    property bool holding: true
    TextInput { objectName: "outside"; width: 100; height: 20 }
    TextInput { objectName: "other"; y: 30; width: 100; height: 20 }
    Loader {
        y: 60; width: 300; height: 100
        active: parent.open
        sourceComponent: FocusScope {
            TextInput { id: field; objectName: "field"; width: 100; height: 20 }
            PelkOverlayFocus { target: field; active: holding }
        }
    }
}
)";

} // namespace

class OverlayFocusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyboardGoesAndComesBack_data()
    {
        QTest::addColumn<QString>("before");     // focused before the overlay: "outside" or "" (nothing)
        QTest::addColumn<QString>("meanwhile");  // focused by someone else while shown: "other" or ""
        QTest::addColumn<bool>("switchOff");     // ends by `active: false` while still shown
        QTest::addColumn<QString>("after");      // holding the focus afterwards, "" for no field

        QTest::newRow("back to the field") << "outside" << "" << false << "outside";
        QTest::newRow("nothing before, nothing after") << "" << "" << false << "";
        QTest::newRow("taken meanwhile stays") << "outside" << "other" << false << "other";
        QTest::newRow("switched off while shown") << "outside" << "" << true << "outside";
    }

    void keyboardGoesAndComesBack()
    {
        QFETCH(QString, before);
        QFETCH(QString, meanwhile);
        QFETCH(bool, switchOff);
        QFETCH(QString, after);

        QQmlEngine engine;
        PelkEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(scene, QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *root = qobject_cast<QQuickItem *>(object.get());
        QQuickWindow window;
        window.resize(300, 200);
        root->setParentItem(window.contentItem());
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        if (!before.isEmpty())
            PelkTest::namedItem(root, before)->forceActiveFocus();
        root->setProperty("open", true);
        QQuickItem *field = PelkTest::namedItem(root, "field");
        QVERIFY(field);
        QVERIFY(field->hasActiveFocus());
        // Typed keys reach the overlay's field without a click.
        for (char c : {'a', 'b', 'c'})
            QTest::keyClick(&window, c);
        QCOMPARE(field->property("text").toString(), QStringLiteral("abc"));

        if (!meanwhile.isEmpty())
            PelkTest::namedItem(root, meanwhile)->forceActiveFocus();
        if (switchOff)
            root->setProperty("holding", false);
        else
            root->setProperty("open", false);

        for (const char *name : {"outside", "other"})
            QCOMPARE(PelkTest::namedItem(root, name)->hasActiveFocus(), after == QLatin1String(name));
    }

    void returnsOnlyOverTheOverlaysScopes()
    {
        QQuickItem scope;
        QQuickItem other;
        QVERIFY(PelkOverlayFocus::mayReturn(nullptr, {&scope}));
        QVERIFY(PelkOverlayFocus::mayReturn(&scope, {&scope}));
        QVERIFY(!PelkOverlayFocus::mayReturn(&other, {&scope}));
    }
};

QTEST_MAIN(OverlayFocusTest)
#include "tst_overlay_focus.moc"
