// Where popup lists open: below, above, or shorter on the roomier side, and
// never past the window's edges; then the rule as a popup in a window binds
// to it.
#include "design/PelkEngineSetup.h"
#include "design/PelkPopupPlacement.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using Align = PelkPopupPlacement::Alignment;

// Checks the placement rule at three levels: placing compares single results with literal
// rectangles, alwaysInsideTheWindow sweeps many positions for what must hold everywhere, and the
// last two tests drive a real QML popup through PlacedPopupScene. The literals assume a 4 pixel
// gap between control and popup and an 8 pixel window margin, so changing either means recomputing
// them; only the sweep reads the margin from the rule.
class PopupPlacementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placing_data()
    {
        QTest::addColumn<QRectF>("anchor");   // in the window
        QTest::addColumn<QSizeF>("natural");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QRectF>("expected"); // relative to the anchor
        const QSizeF smallest(1060, 660);
        // Held as int because the alignment column is int, and Qt Test needs a streamed value to
        // have exactly its column's type.
        const int left = PelkPopupPlacement::AlignLeft, right = PelkPopupPlacement::AlignRight;
        QTest::newRow("below, left edges lined up")
            << QRectF(100, 100, 150, 30) << QSizeF(230, 200) << smallest << left << QRectF(0, 34, 230, 200);
        QTest::newRow("below, right edges lined up")
            << QRectF(800, 100, 150, 30) << QSizeF(230, 200) << smallest << right << QRectF(-80, 34, 230, 200);
        // Below the control the popup starts at 100 + 30 + 4 = 134, and 134 + 518 = 652 is exactly
        // the window's 660 less its margin of 8.
        QTest::newRow("just fits below")
            << QRectF(100, 100, 150, 30) << QSizeF(230, 518) << smallest << left << QRectF(0, 34, 230, 518);
        // Below would end at 434 + 219 = 653, one past 652. Above, the top is 400 - 4 - 219 = 177
        // in the window, which is -223 from the anchor.
        QTest::newRow("one pixel too tall: above")
            << QRectF(100, 400, 150, 30) << QSizeF(230, 219) << smallest << left << QRectF(0, -223, 230, 219);
        // Below leaves 652 - 234 = 418, above only 200 - 4 - 8 = 188.
        QTest::newRow("fits neither: shorter below, the roomier side")
            << QRectF(100, 200, 150, 30) << QSizeF(340, 1110) << smallest << left << QRectF(0, 34, 340, 418);
        // Below leaves 652 - 454 = 198, above 420 - 4 - 8 = 408. The top is then at the margin, 8
        // - 420 = -412 from the anchor.
        QTest::newRow("fits neither: shorter above, the roomier side")
            << QRectF(100, 420, 150, 30) << QSizeF(340, 1110) << smallest << left << QRectF(0, -412, 340, 408);
        // Unmoved, the right edge would be at 1240; the limit is 1060 - 8 = 1052, so x becomes
        // 712, or -188 from the anchor.
        QTest::newRow("past the right edge: slid back in")
            << QRectF(900, 100, 150, 30) << QSizeF(340, 100) << smallest << left << QRectF(-188, 34, 340, 100);
        // Lining up right edges gives x = 120 - 340 = -220; it is raised to the margin at 8, which
        // is -12 from the anchor.
        QTest::newRow("past the left edge: slid back in")
            << QRectF(20, 100, 100, 30) << QSizeF(340, 100) << smallest << right << QRectF(-12, 34, 340, 100);
        // The width is cut to 600 - 2 * 8 = 584, which leaves x = 8 as the one position that fits.
        QTest::newRow("wider than the window: narrowed to it")
            << QRectF(20, 100, 100, 30) << QSizeF(2000, 100) << QSizeF(600, 400) << left << QRectF(-12, 34, 584, 100);
        QTest::newRow("a large window leaves it as asked")
            << QRectF(1500, 300, 150, 30) << QSizeF(340, 600) << QSizeF(2560, 1440) << left << QRectF(0, 34, 340, 600);
        QTest::newRow("anchor at the window's bottom edge")
            << QRectF(100, 630, 150, 30) << QSizeF(230, 100) << smallest << left << QRectF(0, -104, 230, 100);
        QTest::newRow("nothing to show") << QRectF(100, 100, 150, 30) << QSizeF(0, 0) << smallest << left
                                         << QRectF(0, 34, 0, 0);
    }
    void placing()
    {
        QFETCH(QRectF, anchor);
        QFETCH(QSizeF, natural);
        QFETCH(QSizeF, window);
        QFETCH(int, alignment);
        QFETCH(QRectF, expected);
        QCOMPARE(PelkPopupPlacement::placeWithin(anchor, natural, window, Align(alignment)), expected);
    }

    // Every window size from the smallest up, controls all over it, lists
    // short and long: the popup stays inside the window's margins and never
    // covers the control that opened it.
    void alwaysInsideTheWindow()
    {
        const double m = PelkPopupPlacement::windowMargin;
        int placed = 0;
        // The steps of 97 and 61 vary the distance to the edges, and the loop conditions keep the
        // whole control in the window, though it may lie within the margin.
        for (const QSizeF window : {QSizeF(1060, 660), QSizeF(1320, 820), QSizeF(1920, 1080)})
            for (double ax = 0; ax + 150 <= window.width(); ax += 97)
                for (double ay = 0; ay + 30 <= window.height(); ay += 61)
                    for (const QSizeF natural : {QSizeF(145, 120), QSizeF(340, 1110), QSizeF(1200, 300)})
                        for (const Align alignment : {PelkPopupPlacement::AlignLeft, PelkPopupPlacement::AlignRight}) {
                            const QRectF anchor(ax, ay, 150, 30);
                            // The rule answers relative to the anchor, so the result is moved into
                            // window coordinates before it is compared with the window.
                            const QRectF popup =
                                PelkPopupPlacement::placeWithin(anchor, natural, window, alignment).translated(anchor.topLeft());
                            const QRectF inside(m, m, window.width() - 2 * m, window.height() - 2 * m);
                            // A popup without height shows nothing, so its position is not held to
                            // the margins.
                            QVERIFY2(inside.contains(popup) || popup.height() == 0,
                                     qPrintable(QStringLiteral("anchor %1,%2 in %3x%4: popup %5,%6 %7x%8")
                                                    .arg(ax).arg(ay).arg(window.width()).arg(window.height())
                                                    .arg(popup.x()).arg(popup.y()).arg(popup.width()).arg(popup.height())));
                            QVERIFY(popup.top() >= anchor.bottom() || popup.bottom() <= anchor.top());
                            ++placed;
                        }
        // Guards against loops that run empty and pass without checking; the present sizes and
        // steps give 3726 placements.
        QVERIFY(placed > 1000);
    }

    // A popup bound to the rule, opened from a control at the window's
    // bottom-right corner: it opens above, inside the window, and is placed
    // again where the control is when it opens the next time.
    void popupBindsToTheRule()
    {
        PlacedPopupScene scene;
        QVERIFY2(scene.load(QSize(1060, 660)), qPrintable(scene.error));
        scene.anchor->setPosition(QPointF(980, 600));
        scene.open();
        QTRY_VERIFY(scene.popup->property("opened").toBool());
        // Only 652 - 634 = 18 pixels are left below, so it opens above at 600 - 4 - 400 = 196,
        // slid left to 1052 - 340 = 712.
        QCOMPARE(scene.popupInWindow(), QRectF(712, 196, 340, 400));

        QMetaObject::invokeMethod(scene.popup, "close");
        // Closing may take time, so the control moves only once the popup is gone; the second
        // opening then has to use the new position.
        QTRY_VERIFY(!scene.popup->property("visible").toBool());
        scene.anchor->setPosition(QPointF(10, 10));
        scene.open();
        QTRY_VERIFY(scene.popup->property("opened").toBool());
        QCOMPARE(scene.popupInWindow(), QRectF(10, 44, 340, 400));
    }

    // An open list follows the window's size: shortened to what a small
    // window leaves below its control, as tall as it asks once the window
    // grows, and shortened again when it shrinks.
    void openPopupFollowsTheWindowsSize()
    {
        PlacedPopupScene scene;
        QVERIFY2(scene.load(QSize(600, 300)), qPrintable(scene.error));
        scene.anchor->setPosition(QPointF(10, 10));
        scene.open();
        QTRY_VERIFY(scene.popup->property("opened").toBool());
        // The height is what remains below the control: 300 - 8 - 44 = 248.
        QCOMPARE(scene.popupInWindow(), QRectF(10, 44, 340, 248));

        scene.window.resize(1060, 660);
        // A resize can reach the scene later through the event loop, so the comparison is retried.
        // Now 652 - 44 = 608 pixels are free and the full 400 fit.
        QTRY_COMPARE(scene.popupInWindow(), QRectF(10, 44, 340, 400));
        scene.window.resize(600, 300);
        QTRY_COMPARE(scene.popupInWindow(), QRectF(10, 44, 340, 248));
    }

private:
    // A window holding one control and a 340 × 400 popup placed by the rule.
    struct PlacedPopupScene {
        // Declared before root so that it is destroyed after it: objects created from QML must not
        // outlive their engine.
        QQmlEngine engine;
        std::unique_ptr<QObject> root;
        QQuickWindow window;
        // This and popup point into the tree that root owns, and are null until load has created
        // it.
        QQuickItem *anchor = nullptr;
        QObject *popup = nullptr;
        QString error;

        // Must succeed before any other member is used. A false result with an empty error means
        // the window was never exposed, since error is filled only when the QML cannot be created.
        bool load(QSize size)
        {
            PelkEngineSetup::prepare(engine);
            QQmlComponent component(&engine);
            component.setData(R"(
import QtQuick
import QtQuick.Templates as T
import PelkKit.UI
Item {
    property alias anchorItem: anchorItem
    property alias popup: popup
    Item {
        id: anchorItem
        width: 70; height: 30
        T.Popup {
            id: popup
            readonly property PelkPopupPlace place: PelkPopupPlace {
                popup: popup; anchor: anchorItem; naturalWidth: 340; naturalHeight: 400
                alignment: PelkPopupPlacement.AlignLeft
            }
            x: place.placed.x; y: place.placed.y; width: place.placed.width; height: place.placed.height
            margins: PelkPopupPlacement.windowMargin
            contentItem: Item {}
        }
    }
})",
                              QUrl());
            root.reset(component.create());
            if (!root) {
                error = component.errorString();
                return false;
            }
            window.resize(size);
            auto *rootItem = qobject_cast<QQuickItem *>(root.get());
            // Sets only the visual parent, so the item shows in the window while root still owns
            // it.
            rootItem->setParentItem(window.contentItem());
            window.show();
            anchor = root->property("anchorItem").value<QQuickItem *>();
            popup = root->property("popup").value<QObject *>();
            return QTest::qWaitForWindowExposed(&window);
        }
        void open() { QMetaObject::invokeMethod(popup, "open"); }
        QRectF popupInWindow() const
        {
            // The content item's parent is the item that draws the popup, so this measures where
            // the popup really ended up, not what the rule returned.
            auto *item = popup->property("contentItem").value<QQuickItem *>()->parentItem();
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        }
    };
};

// Runs the private slots as tests, pairing placing with placing_data by name. The .moc include has
// to follow because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(PopupPlacementTest)
#include "tst_popup_placement.moc"
