#pragma once
// The tray popover: header status (the sibling's running countdown, else the
// count of today's tasks), the quick add it owns, today's first six rows and
// the footer. The header follows the focus bridge as well as the view model,
// so the countdown moves with every live-status refresh.

#include "StudioPresenter.h"
#include "rows/PresenterRowsModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MenuBarTaskPopoverPresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString headerStatus READ headerStatus NOTIFY headerChanged)
    Q_PROPERTY(bool headerIsCountdown READ headerIsCountdown NOTIFY headerChanged)
    // A running countdown reads in the focus accent, any other status muted.
    Q_PROPERTY(QColor headerColor READ headerColor NOTIFY headerChanged)
    Q_PROPERTY(PresenterRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY textsChanged)
    Q_PROPERTY(QString studioTitle READ studioTitle NOTIFY textsChanged)
    Q_PROPERTY(QString quitTitle READ quitTitle NOTIFY textsChanged)
    Q_PROPERTY(QString focusTooltip READ focusTooltip NOTIFY textsChanged)
    // "Focus HUD" shows the same in every language; a screen reader says it
    // in the interface's.
    Q_PROPERTY(QString focusHUDName READ focusHUDName NOTIFY textsChanged)
    Q_PROPERTY(bool showFocusHUD READ showFocusHUD NOTIFY textsChanged)
    Q_PROPERTY(QString quickAddText READ quickAddText WRITE setQuickAddText NOTIFY quickAddTextChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY quickAddTextChanged)

public:
    enum Role { KeyRole = Qt::UserRole, TitleRole, MetaRole, PriorityColorRole };
    Q_ENUM(Role)
    static constexpr int maxRows = 6;

    explicit MenuBarTaskPopoverPresenter(QObject *parent = nullptr);


    QString headerStatus() const { return m_headerStatus; }
    bool headerIsCountdown() const { return m_headerIsCountdown; }
    QColor headerColor() const;
    PresenterRowsModel *rows() const { return m_rows; }
    QString emptyText() const;
    QString placeholder() const;
    QString studioTitle() const;
    QString quitTitle() const;
    QString focusTooltip() const;
    QString focusHUDName() const;
    bool showFocusHUD() const;
    QString quickAddText() const { return m_quickAddText; }
    void setQuickAddText(const QString &text);
    bool canAdd() const { return !m_quickAddText.trimmed().isEmpty(); }

    // Adds the trimmed text as a to-do pinned to today; the field empties
    // only when a task came back.
    Q_INVOKABLE void addQuick();
    Q_INVOKABLE void completeRow(const QString &taskID);
    Q_INVOKABLE void focusRow(const QString &taskID);
    Q_INVOKABLE void openMini();
    Q_INVOKABLE void openFocusHUD();

Q_SIGNALS:
    void headerChanged();
    void textsChanged();
    void quickAddTextChanged();

private:
    void connectInputs(TaskStudioViewModel &vm) override;
    void rebuild(TaskStudioViewModel &vm) override;
    void refreshHeader();
    void refreshRows();

    PresenterRowsModel *m_rows;
    QString m_headerStatus;
    bool m_headerIsCountdown = false;
    QString m_quickAddText;
};
