// The wrapping flow layout: pure measuring and placing, and the item that uses them.
#include "design/PelkEngineSetup.h"
#include "design/PelkFlowGeometry.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using Sizes = QList<QSizeF>;
using Points = QList<QPointF>;

namespace {
Sizes repeated(int count, QSizeF size)
{
    return Sizes(count, size);
}
} // namespace

// Expected numbers here come from a gap of 6 between items and 4 between lines, which both test
// methods pass in and the QML item sets as its spacing and lineSpacing.
class FlowLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void measuring_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<double>("width"); // negative: no width proposed
        QTest::addColumn<QSizeF>("expected");
        QTest::newRow("empty, width") << Sizes{} << 100.0 << QSizeF(100, 0);
        QTest::newRow("empty, unbounded") << Sizes{} << -1.0 << QSizeF(0, 0);
        // 40 + 6 + 40 = 86 fits, but a third item would need 132, so it wraps: 20 + 4 + 20 = 44
        // high. The width reported is the proposed 100, not the 86 in use.
        QTest::newRow("three in 100") << repeated(3, {40, 20}) << 100.0 << QSizeF(100, 44);
        QTest::newRow("three unbounded") << repeated(3, {40, 20}) << -1.0 << QSizeF(132, 20);
        // An overlong item neither widens the result nor leaves an empty line before it: the
        // height is 30, not 34.
        QTest::newRow("lone wide item") << Sizes{{150, 30}} << 100.0 << QSizeF(100, 30);
        // The first line holds heights 10 and 30 and counts as 30, then 4 and the last item's 20
        // make 54.
        QTest::newRow("line height is the tallest") << Sizes{{40, 10}, {40, 30}, {40, 20}} << 100.0 << QSizeF(100, 54);
        QTest::newRow("exact fit stays") << repeated(2, {47, 20}) << 100.0 << QSizeF(100, 20);
        // 40 + 6 + 54.5 = 100.5 is over 100, so measuring wraps. Placing the same two sizes keeps
        // them on one line.
        QTest::newRow("half overhang wraps") << Sizes{{40, 20}, {54.5, 20}} << 100.0 << QSizeF(100, 44);
        QTest::newRow("wide item after others") << Sizes{{40, 20}, {150, 30}} << 100.0 << QSizeF(100, 54);
    }
    void measuring()
    {
        QFETCH(Sizes, sizes);
        QFETCH(double, width);
        QFETCH(QSizeF, expected);
        // A width of 0 would still count as a proposal; just negative values become "none".
        const auto proposed = width < 0 ? std::nullopt : std::optional<double>(width);
        QCOMPARE(PelkFlowGeometry::measure(sizes, proposed, 6, 4), expected);
    }

    void placing_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<Points>("expected");
        QTest::newRow("empty") << Sizes{} << QRectF(0, 0, 100, 50) << Points{};
        QTest::newRow("three in 100") << repeated(3, {40, 20}) << QRectF(0, 0, 100, 44)
                                      << Points{{0, 0}, {46, 0}, {0, 24}};
        // The bounds' origin moves every point, and the wrap is still judged by the width of 100:
        // the third item lands at y = 5 + 20 + 4 = 29.
        QTest::newRow("offset bounds") << repeated(3, {40, 20}) << QRectF(10, 5, 100, 44)
                                       << Points{{10, 5}, {56, 5}, {10, 29}};
        QTest::newRow("lone wide item at the left edge") << Sizes{{150, 30}} << QRectF(0, 0, 100, 30) << Points{{0, 0}};
        // The second item would end at 100.5: within the half-pixel tolerance.
        QTest::newRow("half overhang stays") << Sizes{{40, 20}, {54.5, 20}} << QRectF(0, 0, 100, 44)
                                             << Points{{0, 0}, {46, 0}};
        // 40 + 6 + 54.6 = 100.6, a tenth past the 100.5 that still stays.
        QTest::newRow("beyond the tolerance wraps") << Sizes{{40, 20}, {54.6, 20}} << QRectF(0, 0, 100, 44)
                                                    << Points{{0, 0}, {0, 24}};
        QTest::newRow("lines top-aligned") << Sizes{{40, 10}, {40, 30}, {40, 20}} << QRectF(0, 0, 100, 54)
                                           << Points{{0, 0}, {46, 0}, {0, 34}};
    }
    void placing()
    {
        QFETCH(Sizes, sizes);
        QFETCH(QRectF, bounds);
        QFETCH(Points, expected);
        QCOMPARE(PelkFlowGeometry::place(sizes, bounds, 6, 4), expected);
    }

    void itemWrapsItsChildren()
    {
        QQmlEngine engine;
        PelkEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        // The hidden fourth rectangle must take no room: counted, it would make the unbounded
        // width 178 instead of 132.
        component.setData("import QtQuick\n"
            "import PelkKit.UI\n"
            "PelkFlowLayout {\n"
            "    spacing: 6; lineSpacing: 4\n"
            "    Rectangle { implicitWidth: 40; implicitHeight: 20 }\n"
            "    Rectangle { implicitWidth: 40; implicitHeight: 20 }\n"
            "    Rectangle { implicitWidth: 40; implicitHeight: 20 }\n"
            "    Rectangle { implicitWidth: 40; implicitHeight: 20; visible: false }\n"
            "}\n",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *flow = qobject_cast<QQuickItem *>(object.get());
        QQuickWindow window;
        // This sets the visual parent, not the QObject owner, so the unique_ptr still deletes the
        // item.
        flow->setParentItem(window.contentItem());
        window.show();
        // No width is set yet, so the item reports one unwrapped line: 3 * 40 + 2 * 6 = 132.
        QVERIFY(QTest::qWaitFor([&] { return flow->implicitWidth() == 132; }));
        QCOMPARE(flow->implicitHeight(), 20.0);

        flow->setWidth(100);
        QVERIFY(QTest::qWaitFor([&] { return flow->implicitHeight() == 44; }));
        const auto children = flow->childItems();
        QCOMPARE(children[1]->position(), QPointF(46, 0));
        QCOMPARE(children[2]->position(), QPointF(0, 24));

        // A child that grows re-flows the rest.
        children[0]->setImplicitWidth(90);
        // 90 + 6 + 40 = 136 no longer fits in 100, so the second child starts line two and the
        // third follows it at 46. The wait is on a position because the height is 44 both before
        // and after.
        QVERIFY(QTest::qWaitFor([&] { return children[1]->position() == QPointF(0, 24); }));
        QCOMPARE(children[2]->position(), QPointF(46, 24));
        QCOMPARE(flow->implicitHeight(), 44.0);
    }
};

QTEST_MAIN(FlowLayoutTest)
#include "tst_flow_layout.moc"
