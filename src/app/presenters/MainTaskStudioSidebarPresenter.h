/*
 * Offers the sidebar to QML as five row models plus single texts, flags and colours. The models
 * are fixed objects whose contents change, so their properties are CONSTANT; the other values are
 * mostly cached by rebuild and announced together by one signal, rebuilt. Data therefore flows one
 * way, from the view model through rebuild into rows and fields, while the invokable actions send
 * the user's choices back to the view model. Keys travel as strings in both directions: the key
 * column of a row is the argument its action expects.
 */
#pragma once
// The studio's left column: the tab rows with their count badges, the smart
// lens chips with their counts, the tag cloud, the project filters and the
// card of the sibling focus application, with the actions of each control.
// Choosing a tab touches only the tab rows' selection roles.

#include "rows/PresenterRowsModel.h"
#include "StudioPresenter.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// Getters do no work beyond returning a cached field, a model or a simple derived value, so QML
// may read them often. A new cached property needs a field, an assignment in rebuild and the
// rebuilt signal, otherwise its binding never updates.
class MainTaskStudioSidebarPresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    // The six workspace tabs, and the settings tab shown apart at the bottom.
    Q_PROPERTY(PresenterRowsModel *tabs READ tabs CONSTANT)
    Q_PROPERTY(PresenterRowsModel *settingsTab READ settingsTab CONSTANT)
    Q_PROPERTY(QString lensesHeader READ lensesHeader NOTIFY rebuilt)
    Q_PROPERTY(QString resetLabel READ resetLabel NOTIFY rebuilt)
    Q_PROPERTY(bool resetVisible READ resetVisible NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *lenses READ lenses CONSTANT)
    Q_PROPERTY(bool tagCloudVisible READ tagCloudVisible NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *tags READ tags CONSTANT)
    Q_PROPERTY(QString projectsHeader READ projectsHeader NOTIFY rebuilt)
    Q_PROPERTY(QString allProjectsLabel READ allProjectsLabel NOTIFY rebuilt)
    Q_PROPERTY(bool allProjectsVisible READ allProjectsVisible NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *projects READ projects CONSTANT)
    // The sibling's card.
    Q_PROPERTY(QColor companionAccent READ companionAccent CONSTANT)
    Q_PROPERTY(QColor companionFill READ companionFill CONSTANT)
    Q_PROPERTY(QColor companionBorder READ companionBorder CONSTANT)
    Q_PROPERTY(QColor companionDotColor READ companionDotColor NOTIFY rebuilt)
    Q_PROPERTY(QString companionStateWord READ companionStateWord NOTIFY rebuilt)
    Q_PROPERTY(QColor companionStateColor READ companionStateColor NOTIFY rebuilt)
    Q_PROPERTY(QString companionLine READ companionLine NOTIFY rebuilt)
    Q_PROPERTY(bool companionButtonsVisible READ companionButtonsVisible NOTIFY rebuilt)
    Q_PROPERTY(QString miniHudLabel READ miniHudLabel NOTIFY rebuilt)
    Q_PROPERTY(QString miniHudTooltip READ miniHudTooltip NOTIFY rebuilt)
    Q_PROPERTY(QString openPelkFocusTooltip READ openPelkFocusTooltip NOTIFY rebuilt)

public:
    // Rows are filled by position, so the order here is a contract with rebuild: four content
    // values first, then the seven selection values from tabSelectionValues. A role inserted in
    // the middle needs its value at the same place in the row.
    enum TabRole {
        TabKeyRole = Qt::UserRole,
        TabSymbolRole,
        TabTitleRole,
        TabBadgeRole, // "" when there is no count of 1 or more
        TabSelectedRole,
        TabSymbolColorRole,
        TabTitleColorRole,
        TabBadgeTextColorRole,
        TabBadgeFillRole,
        TabFillRole,
        TabBorderRole,
    };
    Q_ENUM(TabRole)
    enum LensRole {
        // Holds the raw value of the lens, the form toggleLens parses.
        LensKeyRole = Qt::UserRole,
        LensSymbolRole,
        LensLabelRole,
        LensCountRole, // "" for 0
        LensSelectedRole,
        LensSymbolColorRole,
        LensLabelColorRole,
        LensCountColorRole,
        LensFillRole,
    };
    Q_ENUM(LensRole)
    enum TagRole { TagKeyRole = Qt::UserRole, TagLabelRole, TagSelectedRole, TagTextColorRole, TagFillRole };
    Q_ENUM(TagRole)
    enum ProjectRole {
        ProjectKeyRole = Qt::UserRole,
        ProjectNameRole,
        ProjectDotColorRole,
        ProjectCountRole,
        ProjectSelectedRole,
        ProjectNameColorRole,
        ProjectFillRole,
    };
    Q_ENUM(ProjectRole)

    static constexpr qint64 tagCloudLimit = 12;

    explicit MainTaskStudioSidebarPresenter(QObject *parent = nullptr);

    PresenterRowsModel *tabs() const { return m_tabs; }
    PresenterRowsModel *settingsTab() const { return m_settingsTab; }
    QString lensesHeader() const { return m_lensesHeader; }
    QString resetLabel() const { return m_resetLabel; }
    bool resetVisible() const { return m_resetVisible; }
    PresenterRowsModel *lenses() const { return m_lenses; }
    // Read from the model and not cached, so it is right only after setRows has run; rebuild fills
    // the tags before the change is announced.
    bool tagCloudVisible() const { return m_tags->count() > 0; }
    PresenterRowsModel *tags() const { return m_tags; }
    QString projectsHeader() const { return m_projectsHeader; }
    QString allProjectsLabel() const { return m_allProjectsLabel; }
    bool allProjectsVisible() const { return m_allProjectsVisible; }
    PresenterRowsModel *projects() const { return m_projects; }
    // The three card colours depend only on the fixed focus accent and so are static and need no
    // change signal, unlike the dot and state colours, which follow the bridge.
    static QColor companionAccent() { return studioFocusAccent(); }
    static QColor companionFill();
    static QColor companionBorder();
    QColor companionDotColor() const { return m_companionDotColor; }
    QString companionStateWord() const { return m_companionStateWord; }
    QColor companionStateColor() const { return m_companionStateColor; }
    QString companionLine() const { return m_companionLine; }
    bool companionButtonsVisible() const { return m_companionButtonsVisible; }
    QString miniHudLabel() const { return m_miniHudLabel; }
    QString miniHudTooltip() const { return m_miniHudTooltip; }
    QString openPelkFocusTooltip() const { return m_openPelkFocusTooltip; }

    // The short label of a lens in the view model's language.
    QString compactLensLabel(TaskSmartLens lens) const;

    // Takes the raw value of a tab; an unknown string changes nothing.
    Q_INVOKABLE void chooseTab(const QString &tab);
    Q_INVOKABLE void toggleLens(const QString &lens);
    Q_INVOKABLE void resetFilters();
    Q_INVOKABLE void toggleTag(const QString &tag);
    Q_INVOKABLE void clearProjectFilter();
    Q_INVOKABLE void toggleProject(const QString &projectID);
    Q_INVOKABLE void openMiniHUD();
    Q_INVOKABLE void openPelkFocus();

protected:
    // Names the signals that make the sidebar stale, while rebuild does the reading; the two must
    // be kept in step.
    void connectInputs(TaskStudioViewModel &viewModel) override;
    void rebuild(TaskStudioViewModel &viewModel) override;

private:
    // The short path for a change of tab: it rewrites seven of the eleven columns and never adds,
    // removes or reorders rows.
    void refreshTabSelection();
    QList<QPair<int, QVariant>> tabSelectionValues(bool selected) const;

    // These pointers have no default value and rely on the constructor to set them before any
    // getter is called.
    PresenterRowsModel *m_tabs;
    PresenterRowsModel *m_settingsTab;
    PresenterRowsModel *m_lenses;
    PresenterRowsModel *m_tags;
    PresenterRowsModel *m_projects;
    QString m_lensesHeader;
    QString m_resetLabel;
    // The flags start false, so the reset control, the "All" project entry and the companion
    // buttons stay hidden until a first rebuild has run.
    bool m_resetVisible = false;
    QString m_projectsHeader;
    QString m_allProjectsLabel;
    bool m_allProjectsVisible = false;
    QColor m_companionDotColor;
    QString m_companionStateWord;
    QColor m_companionStateColor;
    QString m_companionLine;
    bool m_companionButtonsVisible = false;
    QString m_miniHudLabel;
    QString m_miniHudTooltip;
    QString m_openPelkFocusTooltip;
};
