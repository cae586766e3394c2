/*
 * Puts an icon in the system tray with a context menu, and opens a popover when the icon is
 * clicked. The view model's badge title drives the icon: refreshButtonTitle() writes it in full to
 * the tooltip and in short form onto the drawn icon, once at the start and again at each announced
 * change. togglePopover() builds a new window and root view for each opening, and closePopover()
 * gives both up. The menu and the view's requests end in the callbacks passed to the constructor.
 * After tearDown() the icon is gone, and togglePopover() and refreshButtonTitle() no longer open
 * or draw anything.
 */
#include "MenuBarTaskController.h"

#include "TaskSurfaceRoots.h"

#include "viewmodels/TaskStudioViewModel.h"

#include "appshell/PelkMnemonicText.h"
#include "emblems/PelkAppIdentity.h"
#include "design/PelkPalettes.h"
#include "emblems/PelkEmblemRenderer.h"

#include <QCursor>
#include <QFont>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSystemTrayIcon>

#include <cmath>

MenuBarTaskController::MenuBarTaskController(TaskStudioViewModel &viewModel, std::function<void()> onOpenStudio,
                                             std::function<void()> onOpenQuickCapture, std::function<void()> onQuit,
                                             Seams seams, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_onOpenStudio(std::move(onOpenStudio)),
      m_onOpenQuickCapture(std::move(onOpenQuickCapture)), m_onQuit(std::move(onQuit)), m_seams(std::move(seams))
{
    if (m_seams.root.isEmpty())
        m_seams.root = TaskSurfaceRoots::popover();
    if (!m_seams.screens)
        m_seams.screens = &TaskScreenLayout::current;
    if (!m_seams.pointer)
        m_seams.pointer = [] { return QPointF(QCursor::pos()); };
    // Has to be settled before refreshButtonTitle() runs below, as that draws the badge over this
    // icon.
    if (m_seams.baseIcon.isNull())
        m_seams.baseIcon = applicationIcon();

    QPointer<MenuBarTaskController> self(this);
    m_menu = std::make_unique<QMenu>();
    // The actions start without text. retitleMenu() fills in all three, so it may run only once
    // they exist, and it runs again when the language changes.
    m_studioAction = m_menu->addAction(QString(), this, [self] {
        if (self && self->m_onOpenStudio)
            self->m_onOpenStudio();
    });
    m_captureAction = m_menu->addAction(QString(), this, [self] {
        if (self && self->m_onOpenQuickCapture)
            self->m_onOpenQuickCapture();
    });
    m_menu->addSeparator();
    m_quitAction = m_menu->addAction(QString(), this, [self] {
        if (self && self->m_onQuit)
            self->m_onQuit();
    });
    retitleMenu();
    connect(&m_viewModel, &TaskStudioViewModel::languageChanged, this, &MenuBarTaskController::retitleMenu);

    m_statusItem = std::make_unique<QSystemTrayIcon>();
    // The tray icon does not take ownership of the menu, so the menu must outlive it: the
    // destructor's tearDown() drops the icon before the members are destroyed.
    m_statusItem->setContextMenu(m_menu.get());
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is the plain click. Other reasons, such as a double or middle click, are ignored
        // here, and the context menu opens by itself.
        if (reason == QSystemTrayIcon::Trigger)
            togglePopover();
    });
    // Comes before show(), since a tray icon needs an image to be visible.
    refreshButtonTitle();
    // The view model announces every change of the badge's inputs (tasks,
    // filters, the sibling's countdown, the built-in countdown, the day).
    connect(&m_viewModel, &TaskStudioViewModel::menuBarBadgeTitleChanged, this,
            &MenuBarTaskController::refreshButtonTitle);
    m_statusItem->show();
}

MenuBarTaskController::~MenuBarTaskController()
{
    // Harmless after an earlier tearDown(): the popover and the icon are null by then and are
    // skipped.
    tearDown();
}

void MenuBarTaskController::retitleMenu()
{
    using PelkMnemonicText::literal;
    m_studioAction->setText(literal(m_viewModel.text(QStringLiteral("Studio"), QStringLiteral("Stüdyo"))));
    m_captureAction->setText(
        literal(m_viewModel.text(QStringLiteral("Quick Capture Task…"), QStringLiteral("Hızlı Görev Yakala…"))));
    m_quitAction->setText(literal(m_viewModel.text(QStringLiteral("Quit"), QStringLiteral("Çıkış"))));
}

void MenuBarTaskController::refreshButtonTitle()
{
    if (!m_statusItem)
        return;
    const QString title = m_viewModel.menuBarBadgeTitle();
    // An unchanged title skips the redrawing. The count lets the first call through even if the
    // title equals the initial m_lastTitle, so the icon is set at least once.
    if (title == m_lastTitle && m_titleWrites > 0)
        return;
    m_lastTitle = title;
    ++m_titleWrites;
    m_statusItem->setToolTip(QStringLiteral("PelkTask ") + title);
    // The two forms can differ: for 24:10 the tooltip shows the clock as it is, while the icon
    // shows 25.
    m_statusItem->setIcon(badgedIcon(m_seams.baseIcon, iconBadgeText(title), iconPixels));
}

void MenuBarTaskController::togglePopover()
{
    if (m_popover && m_popover->isVisible()) {
        closePopover();
        return;
    }
    if (!m_statusItem)
        return;
    // The engine passed in has priority over the one the view model belongs to. With neither, no
    // window is made.
    QQmlEngine *engine = m_seams.engine ? m_seams.engine : qmlEngine(&m_viewModel);
    if (!engine)
        return;
    m_popover = std::make_unique<QQuickWindow>();
    m_popover->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_popover->setColor(Qt::transparent);
    m_popover->setTitle(QStringLiteral("PelkTask"));
    m_popover->resize(popoverWidth, popoverHeight);
    m_popoverRoot = TaskSurfaceRoots::create(*engine, m_seams.root,
                                             {{QStringLiteral("viewModel"), QVariant::fromValue(&m_viewModel)}});
    if (m_popoverRoot) {
        m_popoverRoot->setParentItem(m_popover->contentItem());
        m_popoverRoot->setSize(QSizeF(popoverWidth, popoverHeight));
        QPointer<MenuBarTaskController> self(this);
        // The popover closes before the studio opens.
        TaskSurfaceRoots::onSignal(m_popoverRoot, "openStudioRequested()", [self] {
            if (!self)
                return;
            // Closing at once is possible inside the view's own signal because closePopover() only
            // schedules the deletions.
            self->closePopover();
            if (self->m_onOpenStudio)
                self->m_onOpenStudio();
        });
        TaskSurfaceRoots::onSignal(m_popoverRoot, "quitRequested()", [self] {
            if (self && self->m_onQuit)
                self->m_onQuit();
        });
        TaskSurfaceRoots::onSignal(m_popoverRoot, "closeRequested()", [self] {
            // Queued, so that the view finishes handling its signal before it is taken out of the
            // window.
            if (self)
                QMetaObject::invokeMethod(self, &MenuBarTaskController::closePopover, Qt::QueuedConnection);
        });
        // The popover has the keyboard as soon as its window has: Escape
        // closes it before any control was clicked.
        m_popoverRoot->forceActiveFocus(Qt::PopupFocusReason);
    }
    const QPointF origin = TaskPanelPlacement::popoverOrigin(m_seams.screens(), QRectF(m_statusItem->geometry()),
                                                             m_seams.pointer(), QSizeF(popoverWidth, popoverHeight));
    m_popover->setPosition(origin.toPoint());
    // Transient: a click elsewhere takes the activation away and closes it.
    connect(m_popover.get(), &QWindow::activeChanged, this, [this] {
        // A new window is inactive at first, so losing the activation counts only after it has
        // been active once, which the property records. On opening, the second test sets it. On a
        // click elsewhere, this test finds it set and queues the closing, because the window is
        // still emitting its signal. Hiding may emit the signal again, but the window is then no
        // longer visible.
        if (m_popover && m_popover->isVisible() && !m_popover->isActive() && m_popover->property("pelkWasActive").toBool())
            QMetaObject::invokeMethod(this, &MenuBarTaskController::closePopover, Qt::QueuedConnection);
        if (m_popover && m_popover->isActive())
            m_popover->setProperty("pelkWasActive", true);
    });
    m_popover->show();
    m_popover->raise();
    m_popover->requestActivate();
}

void MenuBarTaskController::closePopover()
{
    if (!m_popover)
        return;
    m_popover->hide();
    if (m_popoverRoot) {
        // Taken out of the window first, as the root and the window are each deleted on their own.
        m_popoverRoot->setParentItem(nullptr);
        m_popoverRoot->deleteLater();
    }
    m_popoverRoot = nullptr;
    // Dropped later: this may run inside the popover's own event handling.
    m_popover.release()->deleteLater();
}

void MenuBarTaskController::tearDown()
{
    closePopover();
    // Ends the language and badge connections together, so later changes in the view model no
    // longer reach this object.
    disconnect(&m_viewModel, nullptr, this, nullptr);
    if (m_statusItem) {
        m_statusItem->hide();
        m_statusItem.reset();
    }
}

QString MenuBarTaskController::iconBadgeText(const QString &badgeTitle)
{
    // Finds a clock anywhere in the title, with optional hours. In 24:10 the hours group stays
    // empty and counts as 0.
    static const QRegularExpression clock(QStringLiteral("(?:(\\d+):)?(\\d+):(\\d{2})"));
    const QRegularExpressionMatch match = clock.match(badgeTitle);
    if (match.hasMatch()) {
        const qint64 seconds = match.captured(1).toLongLong() * 3600 + match.captured(2).toLongLong() * 60
            + match.captured(3).toLongLong();
        // Rounds up to whole minutes: 1:05:30 is 3930 seconds and gives 66, a single second left
        // still gives 1, and 0:00 gives 0.
        return QString::number((seconds + 59) / 60);
    }
    // A title without a clock is used as it stands, and a blank one becomes empty, which leaves
    // the icon without a pill.
    return badgeTitle.trimmed();
}

QIcon MenuBarTaskController::badgedIcon(const QIcon &base, const QString &badge, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The emblem is a white glyph: on a light panel (Xfce's default) it
    // vanished. It sits on a plate of the studio's darkest ground, ringed by
    // a faint light edge that still shows on a dark panel.
    const QRectF plate = QRectF(0, 0, pixels, pixels).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath platePath;
    platePath.addRoundedRect(plate, pixels * 0.24, pixels * 0.24);
    painter.fillPath(platePath, PelkPalettes::resolve(QStringLiteral("deepCobalt")).groundStops().bottomRight);
    painter.setPen(QPen(QColor(255, 255, 255, 96), 1));
    painter.drawPath(platePath);
    // At 64 pixels the inset is 9, which leaves the emblem a square of 46.
    const int inset = int(std::lround(pixels * 0.14));
    base.paint(&painter, QRect(inset, inset, pixels - 2 * inset, pixels - 2 * inset));
    if (!badge.isEmpty()) {
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(int(std::lround(pixels * 0.36)));
        font.setWeight(QFont::Bold);
        const QFontMetricsF metrics(font);
        const double height = pixels * 0.46;
        // At least as wide as it is high, so a short text gets a circle, and never wider than the
        // icon. At 64 pixels the height is 29.44: a text 10 wide gives 29.44, one 40 wide gives
        // 54.72, and one 60 wide is cut to 64.
        const double width = std::min<double>(pixels, std::max(height, metrics.horizontalAdvance(badge) + height * 0.5));
        // Placed in the lower right corner, over the emblem already painted.
        const QRectF pill(pixels - width, pixels - height, width, height);
        QPainterPath path;
        path.addRoundedRect(pill, height / 2, height / 2);
        painter.fillPath(path, QColor(0xE1, 0x1D, 0x48));
        painter.setPen(Qt::white);
        painter.setFont(font);
        painter.drawText(pill, Qt::AlignCenter, badge);
    }
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

QIcon MenuBarTaskController::applicationIcon()
{
    // An icon from the desktop's theme wins. Otherwise the emblem is drawn at eight sizes, and
    // sizes that fail to render are left out, so the result is a null icon if all of them fail.
    const QIcon themed = QIcon::fromTheme(QStringLiteral("com.quespoon.pelktask"));
    if (!themed.isNull())
        return themed;
    QIcon drawn;
    for (int pixels : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage image = PelkEmblemRenderer::renderBitmap(PelkAppIdentity::pelkTask, pixels);
        if (!image.isNull())
            drawn.addPixmap(QPixmap::fromImage(image));
    }
    return drawn;
}
