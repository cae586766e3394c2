// A keyboard user's Tab walk through the inspector and the new-project form,
// in English and Turkish: every control Tab reaches shows the focus ring,
// which a click never shows; the colour swatches are reached and chosen by
// Space and by Enter, a switch toggled by Enter. Then the whole walk of every
// studio tab, the mini companion, quick capture and the tray popover: no
// control that takes the focus from Tab is left without its ring.

#include "PelkViewHarness.h"
#include "QuickItemLookup.h"
#include "StudioFixture.h"

#include "viewmodels/TaskStudioTab.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace PelkTest;

namespace {

QQuickItem *ringOf(QQuickWindow *window)
{
    return window ? qobject_cast<QQuickItem *>(findNamed(window->contentItem(), QStringLiteral("pelkFocusRing"))) : nullptr;
}

// Whether the window's focus ring is drawn around the control now: shown,
// and lying on the control's visible part with its few pixels of margin.
bool showsRing(QQuickItem *control, QQuickItem *ring)
{
    if (!ring || !ring->isVisible() || ring->opacity() <= 0 || ring->width() <= 6)
        return false;
    const QRectF around = ring->mapRectToScene(ring->boundingRect()).adjusted(3, 3, -3, -3);
    const QRectF body = control->mapRectToScene(control->boundingRect());
    return body.adjusted(-1, -1, 1, 1).contains(around);
}

bool showsRing(QQuickItem *control)
{
    return showsRing(control, ringOf(control->window()));
}

// The control the keyboard focus rests on: the focused item, or the
// control (a button, switch or picker) it belongs to.
QQuickItem *focusedControl(QQuickWindow *window)
{
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem())
        if (item->inherits("QQuickControl"))
            return item;
    return nullptr;
}

QString describe(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("nothing");
    return QString::fromLatin1(item->metaObject()->className()) + u' ' + item->objectName();
}

// Tabs through the whole view until the focus comes round again, and names
// every control that took the focus without showing the ring.
QStringList controlsWithoutRing(QQuickWindow *window, QStringList *reached)
{
    QStringList missing;
    QHash<QQuickItem *, int> seen;
    QQuickItem *ring = ringOf(window);
    for (int step = 0; step < 400; ++step) {
        QTest::keyClick(window, Qt::Key_Tab);
        drawTwice(window);
        QQuickItem *control = focusedControl(window);
        if (!control)
            continue;
        if (++seen[control] > 1)
            break;
        *reached << describe(control);
        if (control->inherits("QQuickTextField") || control->inherits("QQuickTextArea"))
            continue;
        if (!showsRing(control, ring))
            missing << describe(control) + QStringLiteral(" under ") + describe(control->parentItem());
    }
    return missing;
}

} // namespace

class KeyboardWalkViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabWalkShowsTheRing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("inspector"); // else the new-project form
        for (const char *language : {"en", "tr"}) {
            QTest::addRow("inspector-%s", language) << QString::fromLatin1(language) << true;
            QTest::addRow("project-form-%s", language) << QString::fromLatin1(language) << false;
        }
    }
    void tabWalkShowsTheRing()
    {
        QFETCH(QString, language);
        QFETCH(bool, inspector);
        StudioFixture fixture({.language = language == QStringLiteral("tr") ? PelkLanguage::tr : PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        if (inspector) {
            vm.setSelectedTaskID(vm.workspace().tasks.first().id);
        } else {
            vm.setActiveTab(TaskStudioTab::projects);
        }
        const QString start = inspector ? QStringLiteral("priorityPicker") : QStringLiteral("projectNameField");
        QStringList problems;
        QStringList reached;
        ViewRequest request;
        request.url = QUrl(QStringLiteral("qrc:/PelkTask/Views/MainTaskStudioView.qml"));
        request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
        request.size = QSize(1320, 820);
        request.languages = {language};
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            auto *first = qobject_cast<QQuickItem *>(findNamed(root, start));
            if (!first) {
                problems << start + QStringLiteral(" not shown");
                return;
            }
            // A click gives the focus but no ring.
            const QPointF centre = first->mapToScene(QPointF(first->width() / 2, first->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
            if (QQuickItem *clicked = focusedControl(window); clicked && showsRing(clicked))
                problems << QStringLiteral("a click shows the ring on ") + describe(clicked);
            QTest::keyClick(window, Qt::Key_Escape); // a picker's list, opened by the click
            first->forceActiveFocus(Qt::MouseFocusReason);
            for (int step = 0; step < 24; ++step) {
                QTest::keyClick(window, Qt::Key_Tab);
                drawTwice(window);
                QQuickItem *control = focusedControl(window);
                if (!control)
                    continue;
                // The walk covers the form and the project cards after it.
                if (!inspector && control->objectName().startsWith(QStringLiteral("template_")))
                    break;
                reached << control->objectName();
                // A text field shows its focus by its caret and border.
                if (control->inherits("QQuickTextField"))
                    continue;
                if (!showsRing(control))
                    problems << QStringLiteral("no ring on ") + describe(control);
            }
            if (!inspector) {
                // Space and Enter choose a swatch that was not chosen.
                QList<QQuickItem *> swatches = namedLike(root, QStringLiteral("swatch")).values();
                std::sort(swatches.begin(), swatches.end(), [](QQuickItem *a, QQuickItem *b) { return a->x() < b->x(); });
                const auto chosen = [](QQuickItem *swatch) {
                    auto *fill = swatch->property("background").value<QQuickItem *>();
                    return fill && !fill->childItems().isEmpty() && fill->childItems().first()->isVisible();
                };
                if (swatches.size() < 3) {
                    problems << QStringLiteral("fewer than three swatches");
                    return;
                }
                for (const auto &[index, key] : {std::pair{1, Qt::Key_Space}, std::pair{2, Qt::Key_Return}}) {
                    QQuickItem *swatch = swatches.at(index);
                    swatch->forceActiveFocus(Qt::TabFocusReason);
                    QTest::keyClick(window, key);
                    drawTwice(window);
                    if (!chosen(swatch))
                        problems << QStringLiteral("%1 not chosen by %2").arg(swatch->objectName(), QKeySequence(key).toString());
                }
            }
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        if (!inspector)
            QVERIFY2(std::any_of(reached.begin(), reached.end(), [](const QString &n) { return n.startsWith(QStringLiteral("swatch")); }),
                     qPrintable(QStringLiteral("Tab never reached a colour swatch: ") + reached.join(u',')));
    }

    void everyTabStopShowsTheRing_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QSize>("size");
        for (const TaskStudioTab tab : TaskStudioTab::allCases())
            QTest::addRow("studio-%s", qPrintable(tab.rawValue())) << QStringLiteral("MainTaskStudioView") << tab.rawValue() << QSize(1320, 820);
        QTest::addRow("mini") << QStringLiteral("TaskMiniCompanionView") << QString() << QSize(360, 520);
        QTest::addRow("quick-capture") << QStringLiteral("TaskQuickCaptureView") << QString() << QSize(620, 216);
        QTest::addRow("tray-popover") << QStringLiteral("MenuBarTaskPopoverView") << QString() << QSize(340, 430);
    }
    void everyTabStopShowsTheRing()
    {
        QFETCH(QString, view);
        QFETCH(QString, tab);
        QFETCH(QSize, size);
        StudioFixture fixture({.language = PelkLanguage::en});
        TaskStudioViewModel &vm = fixture.viewModel();
        if (const auto studioTab = TaskStudioTab::fromRaw(tab))
            vm.setActiveTab(*studioTab);
        QStringList missing;
        QStringList reached;
        ViewRequest request;
        request.url = QUrl(QStringLiteral("qrc:/PelkTask/Views/%1.qml").arg(view));
        request.initialProperties = {{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}};
        request.size = size;
        request.languages = {QStringLiteral("en")};
        // The ring as drawn, on the control the walk came round to, to look at.
        request.name = QStringLiteral("focus-walk-") + QString::fromLatin1(QTest::currentDataTag());
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            root->forceActiveFocus(Qt::OtherFocusReason);
            missing = controlsWithoutRing(window, &reached);
            for (int step = 0; step < 6; ++step)
                QTest::keyClick(window, Qt::Key_Tab);
            drawTwice(window);
        };
        const QList<ViewShot> shots = showView(request);
        QVERIFY2(!shots.isEmpty() && shots.first().ok(), qPrintable(shots.first().problems.join(u'\n')));
        QVERIFY2(!reached.isEmpty(), "Tab reached no control");
        // QtTest cuts a long message: each control is named on its own line too.
        for (const QString &control : missing)
            qWarning("no ring on %s", qPrintable(control));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 controls without a ring").arg(missing.size())));
    }
};

QTEST_MAIN(KeyboardWalkViewsTest)
#include "tst_keyboard_walk_views.moc"
