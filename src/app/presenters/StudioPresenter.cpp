#include "StudioPresenter.h"

#include "design/PelkProductPalette.h"

StudioPresenter::StudioPresenter(QObject *parent) : QObject(parent) {}

void StudioPresenter::setViewModel(TaskStudioViewModel *viewModel)
{
    if (viewModel == m_viewModel)
        return;
    if (m_viewModel) {
        disconnect(m_viewModel, nullptr, this, nullptr);
        disconnect(m_viewModel->focusBridge(), nullptr, this, nullptr);
    }
    m_viewModel = viewModel;
    if (m_viewModel)
        connectInputs(*m_viewModel);
    Q_EMIT viewModelChanged();
    m_pending = false;
    rebuildNow();
}

void StudioPresenter::scheduleRebuild()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &StudioPresenter::flushPendingRebuild, Qt::QueuedConnection);
}

void StudioPresenter::flushPendingRebuild()
{
    if (!m_pending)
        return;
    m_pending = false;
    rebuildNow();
}

void StudioPresenter::rebuildNow()
{
    if (!m_viewModel)
        return;
    rebuild(*m_viewModel);
    ++m_rebuildCount;
    Q_EMIT rebuilt();
}

QString StudioPresenter::text(const QString &en, const QString &tr) const
{
    return m_viewModel ? m_viewModel->text(en, tr) : en;
}

QString StudioPresenter::minutesText(qint64 minutes)
{
    return QString::number(minutes) + u'm';
}

QColor StudioPresenter::studioAccent()
{
    return PelkProductPalette(PelkProductPalette::deepCobalt).accentColor();
}

QColor StudioPresenter::studioFocusAccent()
{
    return PelkProductPalette(PelkProductPalette::deepEmerald).accentColor();
}

QColor StudioPresenter::tinted(const QColor &color, double opacity)
{
    return pelkColor(color.rgb() & 0xFFFFFFu, opacity);
}
