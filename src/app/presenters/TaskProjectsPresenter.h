#pragma once
// Everything the projects tab shows: the new-project form with its swatches
// and categories, the grid of active projects, the sprint templates and the
// open tasks that wait on prerequisites, with the actions behind every
// control. The dependency rows are derived once per workspace revision (and
// language); the form's own state only moves the form's roles.

#include "rows/PresenterRowsModel.h"
#include "uistate/ProjectFormUIState.h"
#include "StudioPresenter.h"

#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TaskProjectsPresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProjectFormUIState *ui READ ui CONSTANT)

    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    // New-project card.
    Q_PROPERTY(QString formTitle READ formTitle NOTIFY rebuilt)
    Q_PROPERTY(QString syncLabel READ syncLabel NOTIFY rebuilt)
    Q_PROPERTY(bool syncActive READ syncActive NOTIFY rebuilt)
    Q_PROPERTY(QString namePlaceholder READ namePlaceholder NOTIFY rebuilt)
    Q_PROPERTY(QString bundlePlaceholder READ bundlePlaceholder NOTIFY rebuilt)
    Q_PROPERTY(QString titlePlaceholder READ titlePlaceholder NOTIFY rebuilt)
    Q_PROPERTY(QString billableLabel READ billableLabel NOTIFY rebuilt)
    Q_PROPERTY(QString ratePlaceholder READ ratePlaceholder CONSTANT)
    Q_PROPERTY(QString createLabel READ createLabel NOTIFY rebuilt)
    Q_PROPERTY(bool createEnabled READ createEnabled NOTIFY formChanged)
    Q_PROPERTY(bool rateEnabled READ rateEnabled NOTIFY formChanged)
    Q_PROPERTY(PresenterRowsModel *swatches READ swatches CONSTANT)
    Q_PROPERTY(PresenterRowsModel *categories READ categories CONSTANT)
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY formChanged)
    // Project grid.
    Q_PROPERTY(QString gridTitle READ gridTitle NOTIFY rebuilt)
    Q_PROPERTY(QString archiveTooltip READ archiveTooltip NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *projects READ projects CONSTANT)
    // Sprint templates.
    Q_PROPERTY(QString templatesTitle READ templatesTitle NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *templates READ templates CONSTANT)
    // Dependency overview.
    Q_PROPERTY(QString dependenciesTitle READ dependenciesTitle NOTIFY rebuilt)
    Q_PROPERTY(QString dependenciesEmptyText READ dependenciesEmptyText NOTIFY rebuilt)
    Q_PROPERTY(QString openLabel READ openLabel NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *dependencies READ dependencies CONSTANT)

public:
    // SwatchNameRole: what a screen reader says of the swatch ("Colour: Sky Blue").
    enum SwatchRole { SwatchKeyRole = Qt::UserRole, SwatchColorRole, SwatchSelectedRole, SwatchNameRole };
    Q_ENUM(SwatchRole)
    enum CategoryRole { CategoryKeyRole = Qt::UserRole, CategoryLabelRole };
    Q_ENUM(CategoryRole)
    enum ProjectRole {
        ProjectKeyRole = Qt::UserRole,
        ProjectNameRole,
        ProjectColorRole,
        ProjectCountTextRole,
        ProjectProgressRole,
        ProjectEffortTextRole,
        ProjectAmountTextRole,
        ProjectIsBillableRole,
    };
    Q_ENUM(ProjectRole)
    enum TemplateRole { TemplateKeyRole = Qt::UserRole, TemplateTitleRole, TemplateSubtitleRole, TemplateSymbolRole };
    Q_ENUM(TemplateRole)
    enum DependencyRole {
        DependencyKeyRole = Qt::UserRole,
        DependencyTitleRole,
        DependencyStateTextRole,
        DependencySymbolRole,
        DependencySymbolColorRole,
        DependencyIsWaitingRole,
    };
    Q_ENUM(DependencyRole)

    static constexpr quint32 swatchValues[] = {0x5CC4FF, 0x47E6C1, 0xA98BFF, 0xFFA95C, 0xFF6B9D, 0x38E8FF};
    static constexpr double defaultHourlyRate = 90;

    explicit TaskProjectsPresenter(QObject *parent = nullptr);

    static QColor accent() { return studioAccent(); }
    static QColor focusAccent() { return studioFocusAccent(); }

    ProjectFormUIState *ui() const { return m_ui; }

    QString formTitle() const { return m_formTitle; }
    QString syncLabel() const { return m_syncLabel; }
    bool syncActive() const { return m_syncActive; }
    QString namePlaceholder() const { return m_namePlaceholder; }
    QString bundlePlaceholder() const { return m_bundlePlaceholder; }
    QString titlePlaceholder() const { return m_titlePlaceholder; }
    QString billableLabel() const { return m_billableLabel; }
    static QString ratePlaceholder() { return QStringLiteral("Rate"); }
    QString createLabel() const { return m_createLabel; }
    bool createEnabled() const;
    bool rateEnabled() const { return m_ui->isBillable(); }
    PresenterRowsModel *swatches() const { return m_swatches; }
    PresenterRowsModel *categories() const { return m_categories; }
    int categoryIndex() const;
    QString gridTitle() const { return m_gridTitle; }
    QString archiveTooltip() const { return m_archiveTooltip; }
    PresenterRowsModel *projects() const { return m_projects; }
    QString templatesTitle() const { return m_templatesTitle; }
    PresenterRowsModel *templates() const { return m_templates; }
    QString dependenciesTitle() const { return m_dependenciesTitle; }
    QString dependenciesEmptyText() const { return m_dependenciesEmptyText; }
    QString openLabel() const { return m_openLabel; }
    PresenterRowsModel *dependencies() const { return m_dependencies; }

    // The rate as typed: a number in the C locale with nothing before or
    // after it. Anything else (a comma, blanks, an empty text, a value out of
    // range, infinity or NaN, which JSON cannot hold) gives 90; a negative
    // rate gives 0.
    static double parseHourlyRate(const QString &typed);
    // Where a template goes at the moment of the click: the project filter,
    // else the first active project, else no project.
    std::optional<QUuid> templateTarget() const;
    // How often the dependency rows were derived; tests check one per revision.
    int dependencyBuildCount() const { return m_dependencyBuilds; }

    // The create action: trims, creates (the view model reports it, or syncs
    // the rules when the workspace asks for that) and empties the name and
    // both filter fields, even when nothing was created.
    Q_INVOKABLE void create();
    Q_INVOKABLE void syncAll();
    Q_INVOKABLE void archive(const QString &projectID);
    Q_INVOKABLE void chooseSwatch(int colorHex);
    Q_INVOKABLE void chooseCategory(const QString &category);
    Q_INVOKABLE void applyTemplate(const QString &preset);
    Q_INVOKABLE void openTask(const QString &taskID);

Q_SIGNALS:
    void formChanged();

protected:
    void connectInputs(TaskStudioViewModel &viewModel) override;
    void rebuild(TaskStudioViewModel &viewModel) override;

private:
    void refreshForm();
    void rebuildDependencies(TaskStudioViewModel &viewModel);

    ProjectFormUIState *m_ui;
    PresenterRowsModel *m_swatches;
    PresenterRowsModel *m_categories;
    PresenterRowsModel *m_projects;
    PresenterRowsModel *m_templates;
    PresenterRowsModel *m_dependencies;
    // What the dependency rows were derived from.
    int m_dependenciesRevision = -1;
    QString m_dependenciesLanguage;
    int m_dependencyBuilds = 0;

    QString m_formTitle;
    QString m_syncLabel;
    bool m_syncActive = false;
    QString m_namePlaceholder;
    QString m_bundlePlaceholder;
    QString m_titlePlaceholder;
    QString m_billableLabel;
    QString m_createLabel;
    QString m_gridTitle;
    QString m_archiveTooltip;
    QString m_templatesTitle;
    QString m_dependenciesTitle;
    QString m_dependenciesEmptyText;
    QString m_openLabel;
};
