// A scene embedded in a top-level window (the studio's scene inside its main
// window) is given the keyboard at "now" (PelkX11WindowHints::
// focusEmbeddedWindow, which the studio calls whenever it gets the keyboard
// back) only while the window manager calls the top level active and the
// X server has the keyboard in it: never into a studio the window manager
// keeps behind the program the user types in, nor back from the program the
// user went to a moment ago. A stand-in for the window manager (the test's
// own connection owning the screen's WM selection and writing the root's
// _NET_ACTIVE_WINDOW) sets each side apart, which a real one keeps together
// but for the moment between the user's move and its word.

#include "desktop/PelkX11WindowHints.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

xcb_window_t xid(const QWindow *window)
{
    return xcb_window_t(window->winId());
}

} // namespace

class EmbeddedFocusXvfbTest : public QObject {
    Q_OBJECT

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_other = 0;
    QWindow *m_top = nullptr;
    QWindow *m_scene = nullptr;

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(qstrlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }
    xcb_window_t keyboardAt()
    {
        // The app's own requests handled first: a round trip on its connection.
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
        xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        const xcb_window_t at = focus ? focus->focus : xcb_window_t(XCB_WINDOW_NONE);
        std::free(focus);
        return at;
    }
    bool viewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return shown;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qgetenv("PELK_PRIVATE_X_SERVER") != "1")
            QSKIP("needs the private X server the test suite starts");
        QVERIFY(PelkX11WindowHints::isAvailable());
        int screen = 0;
        m_c = xcb_connect(nullptr, &screen);
        QVERIFY(m_c && !xcb_connection_has_error(m_c));
        const xcb_screen_t *first = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = first->root;
        // The stand-in takes the screen's window-manager selection, so the
        // app asks it, not the server, which window is active.
        const xcb_window_t owner = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, owner, m_root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const QByteArray selection = "WM_S" + QByteArray::number(screen);
        xcb_set_selection_owner(m_c, owner, atom(selection.constData()), XCB_CURRENT_TIME);
        // Another program's window, mapped.
        m_other = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_other, m_root, 500, 40, 200, 150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          first->root_visual, 0, nullptr);
        xcb_map_window(m_c, m_other);
        xcb_flush(m_c);

        m_top = new QWindow;
        m_top->setGeometry(40, 40, 400, 300);
        m_scene = new QWindow(m_top);
        m_scene->setGeometry(0, 40, 400, 260);
        m_scene->show();
        m_top->show();
        QVERIFY(QTest::qWaitFor([&] { return viewable(xid(m_top)) && viewable(xid(m_scene)) && viewable(m_other); }, PelkTest::stateWaitMs));
    }

    void cleanupTestCase()
    {
        delete m_top;
        if (m_c)
            xcb_disconnect(m_c);
    }

    // Where the window manager's word and the server's keyboard are; whether
    // the scene is then given the keyboard.
    void theSceneGetsTheKeyboardOnlyWhereTheUserIs_data()
    {
        QTest::addColumn<bool>("calledActive");   // _NET_ACTIVE_WINDOW names the top level
        QTest::addColumn<bool>("keyboardInTop");  // else in the other program
        QTest::addColumn<bool>("hidden");         // _NET_WM_STATE_HIDDEN on the top level
        QTest::addColumn<bool>("given");
        QTest::newRow("active, with the keyboard") << true << true << false << true;
        QTest::newRow("kept behind the other program") << false << true << false << false;
        QTest::newRow("minimised by the window manager") << true << true << true << false;
        QTest::newRow("the user gone back to the other program") << true << false << false << false;
    }

    void theSceneGetsTheKeyboardOnlyWhereTheUserIs()
    {
        QFETCH(bool, calledActive);
        QFETCH(bool, keyboardInTop);
        QFETCH(bool, hidden);
        QFETCH(bool, given);
        const xcb_window_t active = calledActive ? xid(m_top) : m_other;
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &active);
        const xcb_atom_t states[] = {atom("_NET_WM_STATE_HIDDEN")};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, xid(m_top), atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, hidden ? 1 : 0, states);
        const xcb_window_t before = keyboardInTop ? xid(m_top) : m_other;
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, before, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        QTRY_COMPARE_WITH_TIMEOUT(keyboardAt(), before, PelkTest::stateWaitMs);

        QVERIFY(PelkX11WindowHints::focusEmbeddedWindow(m_scene));
        QCOMPARE(keyboardAt(), given ? xid(m_scene) : before);
    }
};

int main(int argc, char **argv)
{
    // The suite runs everything offscreen; this test wants the real X server.
    if (qgetenv("PELK_PRIVATE_X_SERVER") == "1")
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    EmbeddedFocusXvfbTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_embedded_focus_xvfb_desktop.moc"
