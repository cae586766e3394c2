#pragma once
// The studio window's frame: the header's texts, tooltips and button states,
// the focus button's label, the tab whose view fills the content, and when
// the inspector drawer shows which task.

#include "StudioPresenter.h"

#include "support/TaskTimer.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

class MainTaskStudioPresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appTitle READ appTitle CONSTANT)
    // The version stamped into the program, "1.0.0" (build "100") where it is blank.
    Q_PROPERTY(QString shortVersion READ shortVersion CONSTANT)
    Q_PROPERTY(QString buildNumber READ buildNumber CONSTANT)
    Q_PROPERTY(QString searchPlaceholder READ searchPlaceholder NOTIFY rebuilt)
    Q_PROPERTY(QString clearSearchLabel READ clearSearchLabel NOTIFY rebuilt)
    Q_PROPERTY(bool clearSearchVisible READ clearSearchVisible NOTIFY headerStateChanged)
    Q_PROPERTY(bool undoRedoVisible READ undoRedoVisible NOTIFY headerStateChanged)
    Q_PROPERTY(bool undoEnabled READ undoEnabled NOTIFY headerStateChanged)
    Q_PROPERTY(bool redoEnabled READ redoEnabled NOTIFY headerStateChanged)
    Q_PROPERTY(QString undoTooltip READ undoTooltip NOTIFY rebuilt)
    Q_PROPERTY(QString redoTooltip READ redoTooltip NOTIFY rebuilt)
    Q_PROPERTY(QString paletteLabel READ paletteLabel CONSTANT)
    Q_PROPERTY(QString paletteTooltip READ paletteTooltip NOTIFY rebuilt)
    Q_PROPERTY(QString miniLabel READ miniLabel NOTIFY rebuilt)
    Q_PROPERTY(QString miniTooltip READ miniTooltip NOTIFY rebuilt)
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY rebuilt)
    Q_PROPERTY(QString addTooltip READ addTooltip NOTIFY rebuilt)
    Q_PROPERTY(QString focusLabel READ focusLabel NOTIFY rebuilt)
    // Shown for as long as a change waits unsaved in the app (its save
    // failed and is tried again), so the user never takes a passing toast
    // for the whole story.
    Q_PROPERTY(bool unsavedVisible READ unsavedVisible NOTIFY headerStateChanged)
    Q_PROPERTY(QString unsavedLabel READ unsavedLabel NOTIFY rebuilt)
    Q_PROPERTY(QString unsavedTooltip READ unsavedTooltip NOTIFY rebuilt)
    Q_PROPERTY(QColor unsavedTint READ unsavedTint CONSTANT)
    Q_PROPERTY(QColor unsavedFill READ unsavedFill CONSTANT)
    Q_PROPERTY(QColor unsavedBorder READ unsavedBorder CONSTANT)
    // Shown until the workspace file is first read: what the views show
    // meanwhile (a capture made at start, or nothing) is not all there is.
    Q_PROPERTY(bool readingVisible READ readingVisible NOTIFY headerStateChanged)
    Q_PROPERTY(QString readingLabel READ readingLabel NOTIFY rebuilt)
    // The active tab's text form; chooses the content view.
    Q_PROPERTY(QString activeTab READ activeTab NOTIFY headerStateChanged)
    Q_PROPERTY(bool drawerVisible READ drawerVisible NOTIFY drawerChanged)
    // A copy of the selected task's fields for the drawer; empty without one.
    Q_PROPERTY(QVariantMap drawerTask READ drawerTask NOTIFY drawerChanged)
    // Whether the drawer's view exists: while it shows, and made ahead, out of
    // sight, a moment after the studio starts and after each close. Making it
    // costs the window's thread tens of milliseconds (hundreds on a slow
    // machine), and the first selection is often a quick capture's Return,
    // which would otherwise wait for it. A drawer that closes still goes, and
    // its state with it; the one made next is fresh.
    Q_PROPERTY(bool drawerLoaded READ drawerLoaded NOTIFY drawerLoadedChanged)
    Q_PROPERTY(QVariantList projectSwatches READ projectSwatches CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    Q_PROPERTY(qreal sidebarWidth READ sidebarWidth CONSTANT)
    Q_PROPERTY(qreal compactSidebarWidth READ compactSidebarWidth CONSTANT)
    Q_PROPERTY(qreal drawerWidth READ drawerWidth CONSTANT)

public:
    // From the studio's start or the drawer's close to its next view made.
    static constexpr std::chrono::milliseconds drawerPrepareDelay{500};

    explicit MainTaskStudioPresenter(QObject *parent = nullptr);
    ~MainTaskStudioPresenter() override;

    static QString appTitle() { return QStringLiteral("PelkTask"); }
    static QString shortVersion();
    static QString buildNumber();
    QString searchPlaceholder() const { return m_searchPlaceholder; }
    QString clearSearchLabel() const { return m_clearSearchLabel; }
    bool clearSearchVisible() const;
    bool undoRedoVisible() const;
    bool undoEnabled() const;
    bool redoEnabled() const;
    QString undoTooltip() const { return m_undoTooltip; }
    QString redoTooltip() const { return m_redoTooltip; }
    static QString paletteLabel();
    QString paletteTooltip() const { return m_paletteTooltip; }
    QString miniLabel() const { return m_miniLabel; }
    QString miniTooltip() const { return m_miniTooltip; }
    QString addLabel() const { return m_addLabel; }
    QString addTooltip() const { return m_addTooltip; }
    QString focusLabel() const { return m_focusLabel; }
    bool unsavedVisible() const;
    QString unsavedLabel() const { return m_unsavedLabel; }
    QString unsavedTooltip() const { return m_unsavedTooltip; }
    static QColor unsavedTint();
    static QColor unsavedFill() { return tinted(unsavedTint(), 0.16); }
    static QColor unsavedBorder() { return tinted(unsavedTint(), 0.45); }
    bool readingVisible() const;
    QString readingLabel() const { return m_readingLabel; }
    QString activeTab() const;
    bool drawerVisible() const { return !m_drawerTask.isEmpty(); }
    QVariantMap drawerTask() const { return m_drawerTask; }
    bool drawerLoaded() const { return drawerVisible() || m_drawerPrepared; }
    static QVariantList projectSwatches();
    static QColor accent() { return studioAccent(); }
    static QColor focusAccent() { return studioFocusAccent(); }

    // The body row's columns: the sidebar (its full or its compact width),
    // a one-pixel rule, the tab's content, and beside it the inspector with
    // its own rule.
    static constexpr qreal kSidebarWidth = 238;
    static constexpr qreal kCompactSidebarWidth = 60;
    static constexpr qreal kDrawerWidth = 340;
    // The narrowest content every tab lays out whole, with the inspector
    // open, in both languages.
    static constexpr qreal kNarrowestContent = 400;
    // Whether the sidebar shows its tabs as symbols alone in a body row
    // `bodyWidth` wide: only while the inspector would otherwise squeeze
    // the content below its narrowest, as in a small window or with large
    // fonts. The sidebar gives way rather than the inspector: a task being
    // edited stays whole, and the tabs stay a click away.
    Q_INVOKABLE static bool sidebarCompact(qreal bodyWidth, bool drawerVisible);
    static qreal sidebarWidth() { return kSidebarWidth; }
    static qreal compactSidebarWidth() { return kCompactSidebarWidth; }
    static qreal drawerWidth() { return kDrawerWidth; }

    Q_INVOKABLE void setSearchQuery(const QString &query);
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void openPalette();
    Q_INVOKABLE void dismissPalette();
    Q_INVOKABLE void dismissDailyShutdown();
    Q_INVOKABLE void switchToMini();
    Q_INVOKABLE void openQuickCapture();
    Q_INVOKABLE void focusNext();

Q_SIGNALS:
    void headerStateChanged();
    void drawerChanged();
    void drawerLoadedChanged();

protected:
    void connectInputs(TaskStudioViewModel &viewModel) override;
    void rebuild(TaskStudioViewModel &viewModel) override;

private:
    void refreshDrawer();
    void prepareDrawerLater();

    QString m_searchPlaceholder;
    QString m_clearSearchLabel;
    QString m_undoTooltip;
    QString m_redoTooltip;
    QString m_paletteTooltip;
    QString m_miniLabel;
    QString m_miniTooltip;
    QString m_addLabel;
    QString m_addTooltip;
    QString m_focusLabel;
    QString m_unsavedLabel;
    QString m_unsavedTooltip;
    QString m_readingLabel;
    QVariantMap m_drawerTask;
    bool m_drawerPrepared = false;
    std::unique_ptr<TaskTimer> m_drawerTimer;
};
