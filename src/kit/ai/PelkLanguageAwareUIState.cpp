#include "ai/PelkLanguageAwareUIState.h"

#include "localization/PelkLanguageNotifier.h"

#include <QMetaObject>

PelkLanguageAwareUIState::PelkLanguageAwareUIState(QObject *parent) : QObject(parent)
{
    // `this` as the context: the connection and any bump still queued die
    // with the state.
    connect(&PelkLanguageNotifier::shared(), &PelkLanguageNotifier::pelkLanguageDidChange, this, [this] {
        QMetaObject::invokeMethod(this, [this] {
            ++m_languageRevision;
            Q_EMIT languageRevisionChanged();
        }, Qt::QueuedConnection);
    });
}
