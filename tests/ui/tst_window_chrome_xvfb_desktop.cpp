// Floating panels, the tear-out grip and the unified header against a real
// window manager (openbox, started here on the private X server), with real
// pointer and key input through XTEST (xdotool). Everything is read back from
// the X server, not from Qt.

#include "design/PelkDraggableFloatingPanel.h"
#include "design/PelkPanelKeyboardLoss.h"
#include "design/PelkTearOffDragRegion.h"
#include "design/PelkTitlebarDoubleClick.h"
#include "desktop/PelkX11WindowHints.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QStyleHints>
#include <QtTest>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>

// A loaded machine may take a while to map and move windows.
#define SETTLED_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, PelkTest::stateWaitMs)
#define SETTLED_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, PelkTest::stateWaitMs)

namespace {

// Reads what the X server and the window manager say about windows.
class XServer {
public:
    XServer() : m_c(xcb_connect(nullptr, nullptr))
    {
        if (!xcb_connection_has_error(m_c))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~XServer() { xcb_disconnect(m_c); }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    QList<quint32> cardinals(xcb_window_t window, const char *property, xcb_atom_t type)
    {
        QList<quint32> values;
        xcb_get_property_reply_t *r =
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, atom(property), type, 0, 4096), nullptr);
        if (r && r->format == 32) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(r));
            values = QList<quint32>(data, data + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return values;
    }
    QList<quint32> rootList(const char *property) { return cardinals(m_root, property, XCB_ATOM_ANY); }
    bool hasState(xcb_window_t window, const char *state)
    {
        return cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(atom(state));
    }
    bool supports(const char *name) { return rootList("_NET_SUPPORTED").contains(atom(name)); }
    xcb_window_t activeWindow()
    {
        const QList<quint32> active = rootList("_NET_ACTIVE_WINDOW");
        return active.isEmpty() ? 0 : active.first();
    }
    bool isViewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *r =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool viewable = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(r);
        return viewable;
    }
    QPoint topLeft(xcb_window_t window)
    {
        xcb_translate_coordinates_reply_t *r =
            xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
        const QPoint p = r ? QPoint(r->dst_x, r->dst_y) : QPoint();
        std::free(r);
        return p;
    }
    bool windowManagerRuns() { return !rootList("_NET_SUPPORTING_WM_CHECK").isEmpty(); }

    // From now on, the activation requests sent to the window manager are
    // seen here too (they go to the root window's substructure).
    void watchActivationRequests()
    {
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
    }
    // The source field (1: an application, 2: a pager or the user) of each
    // request to activate `window` seen since the last call.
    QList<quint32> activationRequestsFor(xcb_window_t window)
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                if (message->type == atom("_NET_ACTIVE_WINDOW"))
                    m_requests.append({message->window, message->data.data32[0]});
            }
            std::free(event);
        }
        QList<quint32> sources;
        for (auto it = m_requests.begin(); it != m_requests.end();) {
            if (it->first == window) {
                sources << it->second;
                it = m_requests.erase(it);
            } else {
                ++it;
            }
        }
        return sources;
    }
    // A request to activate `window` (what an application sends the window
    // manager) delivered to the window's own client alone.
    void tellActivated(xcb_window_t window)
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 1;
        xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(m_c);
    }
    // A top-level window of another program (this connection), mapped.
    xcb_window_t createWindow(QRect geometry)
    {
        const xcb_window_t window = xcb_generate_id(m_c);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        const quint32 values[] = {screen->white_pixel};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, qint16(geometry.x()), qint16(geometry.y()),
                          quint16(geometry.width()), quint16(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL, values);
        // Placed where asked (USPosition), and taking the keyboard on a click.
        const quint32 sizeHints[18] = {1, quint32(geometry.x()), quint32(geometry.y())};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
        const quint32 hints[9] = {1, 1};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
        xcb_map_window(m_c, window);
        xcb_flush(m_c);
        return window;
    }
    void destroyWindow(xcb_window_t window)
    {
        xcb_destroy_window(m_c, window);
        xcb_flush(m_c);
    }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_root = 0;
    QList<QPair<xcb_window_t, quint32>> m_requests;
};

constexpr const char *panelQml = R"(
            import QtQuick
            import QtQuick.Controls.Basic
            Rectangle {
                width: 300; height: 200; color: "#334"
                property int clicks: 0
                property alias button: button
                property alias field: field
                Button { id: button; x: 20; y: 20; width: 120; height: 40; text: "Go"; onClicked: parent.clicks++ }
                TextField { id: field; x: 20; y: 80; width: 200; height: 40 }
            })";

constexpr const char *headerQml = R"(
            import QtQuick
            import PelkKit.UI
            PelkUnifiedTitlebarWindow {
                width: 600; height: 360
                PelkUnifiedHeaderBar { width: parent.width; backgroundColor: "#223" }
            })";

xcb_window_t xid(const QWindow *window)
{
    return xcb_window_t(window->winId());
}

} // namespace

class WindowChromeXvfbTest : public QObject {
    Q_OBJECT

    QProcess m_windowManager;
    XServer *m_x = nullptr;
    QQmlEngine *m_engine = nullptr;
    QWindow *m_studio = nullptr;

    // Real input through XTEST; waits until the server has it and the
    // application has handled it, so the pointer the panel reads is the one
    // of this step.
    void xdotool(const QStringList &arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        QVERIFY(tool.waitForFinished(5000));
        QCOMPARE(tool.exitCode(), 0);
        QTest::qWait(60);
    }
    void pointerTo(QPointF global) { xdotool({"mousemove", QString::number(int(global.x())), QString::number(int(global.y()))}); }
    void drag(QPointF from, QList<QPointF> path)
    {
        pointerTo(from);
        xdotool({"mousedown", "1"});
        for (QPointF at : path)
            pointerTo(at);
        xdotool({"mouseup", "1"});
    }
    void click(QPointF at)
    {
        pointerTo(at);
        xdotool({"click", "1"});
    }

    QObject *createContent(const QByteArray &qml, QQuickItem *parent)
    {
        QQmlComponent component(m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/xvfb-content.qml")));
        QObject *object = component.create();
        if (!object)
            qWarning() << component.errorString();
        if (auto *item = qobject_cast<QQuickItem *>(object))
            item->setParentItem(parent);
        return object;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qgetenv("PELK_PRIVATE_X_SERVER") != "1")
            QSKIP("needs the private X server the test suite starts");
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("openbox and xdotool are needed (scripts/packages.txt)");
        QVERIFY(PelkX11WindowHints::isAvailable());
        m_x = new XServer;
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The suite's private data folders hide the system's themes, without
        // which the window manager gives up.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(m_windowManager.waitForStarted());
        SETTLED_VERIFY(m_x->windowManagerRuns() && m_x->rootList("_NET_SUPPORTED").size() > 10);
        QTest::qWait(300);
        QCOMPARE(m_windowManager.state(), QProcess::Running);
        m_engine = new QQmlEngine(this);
        m_engine->addImportPath(QStringLiteral("qrc:/"));

        m_studio = new QWindow;
        m_studio->setGeometry(40, 60, 400, 300);
        m_studio->show();
        // On a loaded machine the first map of a window shown while the window
        // manager is still settling in was now and then never honoured (never
        // viewable in 45 s); showing it again is what a person would do.
        if (!QTest::qWaitFor([this] { return m_x->isViewable(xid(m_studio)); }, 10000)) {
            m_studio->hide();
            m_studio->show();
        }
        SETTLED_VERIFY(m_x->isViewable(xid(m_studio)));
        // The user clicks into it: the window manager gives it the focus.
        click(QPointF(m_studio->position()) + QPointF(200, 150));
        SETTLED_COMPARE(m_x->activeWindow(), xid(m_studio));
        QVERIFY(QTest::qWaitForWindowActive(m_studio, PelkTest::stateWaitMs));
    }

    void cleanupTestCase()
    {
        delete m_studio;
        delete m_x;
        if (m_windowManager.state() != QProcess::NotRunning) {
            m_windowManager.terminate();  // this process's own child, by its pid
            if (!m_windowManager.waitForFinished(5000))
                m_windowManager.kill();
        }
    }

    void panelOnTheDesktop()
    {
        PelkDraggableFloatingPanel panel;
        PelkX11WindowHints::configurePanel(&panel);
        panel.setColor(PelkX11WindowHints::hasCompositor() ? Qt::transparent : QColor(0x0f, 0x17, 0x2a));
        panel.setGeometry(600, 120, 300, 200);
        QObject *content = createContent(panelQml, panel.contentItem());
        QVERIFY(content);
        QList<QPointF> ended;
        connect(&panel, &PelkDraggableFloatingPanel::dragEnded, this, [&](QPointF at) { ended << at; });

        // Shown without taking the focus from the studio.
        panel.show();
        SETTLED_VERIFY(m_x->isViewable(xid(&panel)));
        QTest::qWait(200);
        QCOMPARE(m_x->activeWindow(), xid(m_studio));
        QCOMPARE(m_x->topLeft(xid(&panel)), QPoint(600, 120));

        // Its states, also after it was withdrawn and shown again.
        const bool sticky = m_x->supports("_NET_WM_STATE_STICKY");
        for (int round = 0; round < 2; ++round) {
            SETTLED_VERIFY(m_x->hasState(xid(&panel), "_NET_WM_STATE_SKIP_TASKBAR"));
            // A quick re-show races the window manager's handling of the
            // unmap: the states must come back, not merely be written once.
            SETTLED_VERIFY(m_x->hasState(xid(&panel), "_NET_WM_STATE_SKIP_PAGER"));
            SETTLED_VERIFY(m_x->hasState(xid(&panel), "_NET_WM_STATE_ABOVE"));
            SETTLED_COMPARE(m_x->hasState(xid(&panel), "_NET_WM_STATE_STICKY"), sticky);
            SETTLED_COMPARE(m_x->cardinals(xid(&panel), "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL),
                            QList<quint32>{0xFFFFFFFF});
            panel.hide();
            SETTLED_VERIFY(!m_x->isViewable(xid(&panel)));
            panel.show();
            SETTLED_VERIFY(m_x->isViewable(xid(&panel)));
        }

        // Above a window activated after it.
        QWindow later;
        later.setGeometry(550, 100, 400, 300);
        later.show();
        SETTLED_VERIFY(m_x->isViewable(xid(&later)));
        click(QPointF(later.position()) + QPointF(350, 250));
        SETTLED_COMPARE(m_x->activeWindow(), xid(&later));
        const auto panelAboveLater = [&] {
            const QList<quint32> stacking = m_x->rootList("_NET_CLIENT_LIST_STACKING");
            return stacking.indexOf(xid(&panel)) > stacking.indexOf(xid(&later));
        };
        SETTLED_VERIFY(panelAboveLater());

        // Still on screen when another window of the process is iconified.
        later.showMinimized();
        SETTLED_VERIFY(!m_x->isViewable(xid(&later)));
        QTest::qWait(100);
        QVERIFY(m_x->isViewable(xid(&panel)));

        // The first click on the inactive panel fires its button.
        auto *button = content->property("button").value<QQuickItem *>();
        click(button->mapToGlobal(QPointF(60, 20)));
        SETTLED_COMPARE(content->property("clicks").toInt(), 1);

        // A click in its field takes the keyboard.
        auto *field = content->property("field").value<QQuickItem *>();
        click(field->mapToGlobal(QPointF(100, 20)));
        SETTLED_VERIFY(panel.isActive());
        xdotool({"type", "--delay", "20", "abc"});
        SETTLED_COMPARE(field->property("text").toString(), u"abc");

        // A drag from the button moves the panel without firing it; the
        // reported origin is where X has the panel, and a show there lands there.
        const QPointF from = button->mapToGlobal(QPointF(60, 20));
        drag(from, {from + QPointF(3, 0), from + QPointF(30, 20), from + QPointF(70, 45)});
        SETTLED_COMPARE(ended.size(), 1);
        QCOMPARE(content->property("clicks").toInt(), 1);
        SETTLED_COMPARE(m_x->topLeft(xid(&panel)), ended.first().toPoint());
        QCOMPARE(ended.first(), QPointF(670, 165));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        panel.hide();
        SETTLED_VERIFY(!m_x->isViewable(xid(&panel)));
        panel.setPosition(ended.first().toPoint());
        panel.show();
        SETTLED_VERIFY(m_x->isViewable(xid(&panel)));
        SETTLED_COMPARE(m_x->topLeft(xid(&panel)), QPoint(670, 165));
        delete content;
    }

    // A panel shown for another program's request (a suite command, a
    // second start) while the user works in another application: the app's
    // own last click is not the reason for it, so the panel is not pressed
    // on the window manager as a pager would; only Qt's own request goes
    // out, for the window manager to weigh. A panel shown for a click in
    // the app a moment ago takes the keyboard.
    void aPanelIsActivatedOnlyForItsOwnPress()
    {
        PelkX11WindowHints::watchInputTimes();
        m_x->watchActivationRequests();
        click(QPointF(m_studio->position()) + QPointF(200, 150));
        SETTLED_COMPARE(m_x->activeWindow(), xid(m_studio));
        const xcb_window_t other = m_x->createWindow(QRect(500, 420, 300, 200));
        SETTLED_VERIFY(m_x->isViewable(other));
        click(QPointF(m_x->topLeft(other)) + QPointF(150, 100));
        SETTLED_COMPARE(m_x->activeWindow(), other);

        const auto showPanel = [](QWindow &panel, QPoint at) {
            PelkX11WindowHints::configurePanel(&panel);
            panel.setGeometry(QRect(at, QSize(200, 120)));
            panel.show();
            panel.raise();
            panel.requestActivate();
            PelkX11WindowHints::activateForUserInput(&panel);
        };
        // Asked for once the user's last click in the app has grown older
        // than a press that answers a show (time has to pass for that): that
        // click is not the reason for it.
        QTest::qWait(int(PelkX11WindowHints::pressAnswersForMs) + 200);
        QWindow late;
        showPanel(late, QPoint(80, 420));
        QVERIFY(QTest::qWaitForWindowExposed(&late, PelkTest::stateWaitMs));
        QCoreApplication::processEvents();
        SETTLED_VERIFY(m_x->isViewable(xid(&late)));
        QVERIFY2(!m_x->activationRequestsFor(xid(&late)).contains(2),
                 "a panel shown long after the app's last click was activated as the user's request");
        late.hide();
        SETTLED_VERIFY(!m_x->isViewable(xid(&late)));

        // Asked for by another program: Qt's request only.
        PelkX11WindowHints::forgetInAppInput();
        QWindow asked;
        showPanel(asked, QPoint(80, 420));
        SETTLED_VERIFY(m_x->isViewable(xid(&asked)));
        // The app's own activation follows its first frame; a round trip
        // after it brings in what it sent.
        QVERIFY(QTest::qWaitForWindowExposed(&asked, PelkTest::stateWaitMs));
        QCoreApplication::processEvents();
        SETTLED_VERIFY(m_x->isViewable(xid(&asked)));
        const QList<quint32> sources = m_x->activationRequestsFor(xid(&asked));
        QVERIFY2(!sources.contains(2), "a panel another program asked for was activated as the user's request");
        asked.hide();
        SETTLED_VERIFY(!m_x->isViewable(xid(&asked)));

        // Opened by a click in the app: asked for as the user's, and active.
        click(QPointF(m_studio->position()) + QPointF(200, 150));
        SETTLED_COMPARE(m_x->activeWindow(), xid(m_studio));
        QWindow clicked;
        showPanel(clicked, QPoint(80, 420));
        SETTLED_COMPARE(m_x->activeWindow(), xid(&clicked));
        clicked.hide();
        m_x->destroyWindow(other);
        click(QPointF(m_studio->position()) + QPointF(200, 150));
        SETTLED_COMPARE(m_x->activeWindow(), xid(m_studio));
    }

    // Qt takes a window for active on reading its own request to activate
    // it, before the window manager answers; the app's loss of the keyboard
    // from before the show then reaches it as if it had lost the keyboard
    // itself. The server's own word tells the two apart: a panel the server
    // never gave the keyboard had nothing to lose, one it gave it to did.
    // The rule the app's panels close by (PelkPanelKeyboardLoss, quick
    // capture's) closes only the second.
    void aPanelTakenForActiveByQtAloneNeverHadTheKeyboard()
    {
        click(QPointF(m_studio->position()) + QPointF(200, 150));
        SETTLED_COMPARE(m_x->activeWindow(), xid(m_studio));
        QWindow panel;
        PelkX11WindowHints::configurePanel(&panel);
        int losses = 0;
        new PelkPanelKeyboardLoss(&panel, [&] { ++losses; });
        // The loss is looked at once the events queued with it are handled.
        const auto handled = [] {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        };
        panel.setGeometry(600, 420, 200, 120);
        panel.show();
        SETTLED_VERIFY(m_x->isViewable(xid(&panel)));
        QVERIFY(!PelkX11WindowHints::hadKeyboardSinceShown(&panel));

        // The request as Qt reads it back (sent to the panel's own client
        // only, so the window manager never acts on it): Qt takes the panel
        // for active, then the studio's keyboard, gone to another program,
        // takes that away again.
        m_x->tellActivated(xid(&panel));
        SETTLED_VERIFY(panel.isActive());
        const xcb_window_t other = m_x->createWindow(QRect(80, 420, 300, 200));
        SETTLED_VERIFY(m_x->isViewable(other));
        click(QPointF(m_x->topLeft(other)) + QPointF(150, 100));
        SETTLED_COMPARE(m_x->activeWindow(), other);
        SETTLED_VERIFY(!panel.isActive());
        QVERIFY(!PelkX11WindowHints::hadKeyboardSinceShown(&panel));
        handled();
        QCOMPARE(losses, 0);

        // Given the keyboard by the window manager, then withdrawn and shown
        // again: the new show starts without it.
        click(QPointF(panel.position()) + QPointF(100, 60));
        SETTLED_COMPARE(m_x->activeWindow(), xid(&panel));
        SETTLED_VERIFY(PelkX11WindowHints::hadKeyboardSinceShown(&panel));
        click(QPointF(m_x->topLeft(other)) + QPointF(150, 100));
        SETTLED_COMPARE(m_x->activeWindow(), other);
        QVERIFY(PelkX11WindowHints::hadKeyboardSinceShown(&panel));
        SETTLED_COMPARE(losses, 1);
        panel.hide();
        SETTLED_VERIFY(!m_x->isViewable(xid(&panel)));
        panel.show();
        SETTLED_VERIFY(m_x->isViewable(xid(&panel)));
        QVERIFY(!PelkX11WindowHints::hadKeyboardSinceShown(&panel));

        panel.hide();
        m_x->destroyWindow(other);
        click(QPointF(m_studio->position()) + QPointF(200, 150));
        SETTLED_COMPARE(m_x->activeWindow(), xid(m_studio));
    }

    void tearOutReportsTheDropAtThePointer()
    {
        QQuickView host;
        host.setGeometry(100, 400, 240, 160);
        auto *grip = new PelkTearOffDragRegion(host.contentItem());
        grip->setPosition({20, 20});
        grip->setSize({80, 60});
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host, PelkTest::stateWaitMs));
        SETTLED_VERIFY(m_x->isViewable(xid(&host)));
        QList<bool> states;
        QList<QPointF> drops;
        connect(grip, &PelkTearOffDragRegion::tearOffStateChanged, this, [&](bool out) { states << out; });
        connect(grip, &PelkTearOffDragRegion::tearOffDropped, this, [&](QPointF at) { drops << at; });

        const QPointF from = grip->mapToGlobal(QPointF(40, 30));
        drag(from, {from + QPointF(20, 0), QPointF(700, 650), QPointF(720, 660)});
        SETTLED_COMPARE(drops.size(), 1);
        QCOMPARE(drops.first(), QPointF(720, 660));
        QCOMPARE(states, QList<bool>({true, false}));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void unifiedHeaderDragsAndDoubleClicks()
    {
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setGeometry(200, 150, 600, 360);
        QObject *root = createContent(headerQml, view.contentItem());
        QVERIFY(root);
        qobject_cast<QQuickItem *>(root)->setSize({600, 360});
        view.show();
        SETTLED_VERIFY(m_x->isViewable(xid(&view)));
        QTest::qWait(200);

        // The header drags the window through the window manager, which
        // follows the pointer from the first step past the drag distance.
        const QPoint before = m_x->topLeft(xid(&view));
        const QPointF onHeader = QPointF(before) + QPointF(300, 26);
        const QPointF firstStep(12, 9);
        QVERIFY(std::hypot(firstStep.x(), firstStep.y()) >= QGuiApplication::styleHints()->startDragDistance());
        drag(onHeader, {onHeader + firstStep, onHeader + QPointF(60, 40), onHeader + QPointF(80, 50)});
        SETTLED_COMPARE(m_x->topLeft(xid(&view)), before + QPoint(80, 50) - firstStep.toPoint());

        // A double click toggles the maximised state...
        QString preference;
        PelkTitlebarDoubleClick::setPreferenceReader([&] { return preference; });
        const QPointF header = QPointF(m_x->topLeft(xid(&view))) + QPointF(300, 26);
        pointerTo(header);
        xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
        SETTLED_VERIFY(m_x->hasState(xid(&view), "_NET_WM_STATE_MAXIMIZED_VERT"));
        SETTLED_VERIFY(view.windowStates() & Qt::WindowMaximized);

        // ...and "Minimize" iconifies.
        preference = QStringLiteral("Minimize");
        const QPointF maximisedHeader = QPointF(m_x->topLeft(xid(&view))) + QPointF(300, 26);
        pointerTo(maximisedHeader);
        xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
        SETTLED_VERIFY(m_x->hasState(xid(&view), "_NET_WM_STATE_HIDDEN"));
        SETTLED_VERIFY(!m_x->isViewable(xid(&view)));
        PelkTitlebarDoubleClick::setPreferenceReader({});
        delete root;
    }
};

int main(int argc, char **argv)
{
    // The suite runs everything offscreen; this test wants the real X server.
    if (qgetenv("PELK_PRIVATE_X_SERVER") == "1")
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    WindowChromeXvfbTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_chrome_xvfb_desktop.moc"
