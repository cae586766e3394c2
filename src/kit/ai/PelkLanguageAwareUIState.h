#pragma once
// The base of the credits pill's and wallet's view states: turns each
// language change into a new revision, so their texts are resolved again.
// The bump is queued, so it lands after the work that changed the language;
// a state that is gone by then is simply skipped.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class PelkLanguageAwareUIState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views create one of its subclasses")
    Q_PROPERTY(int languageRevision READ languageRevision NOTIFY languageRevisionChanged)
public:
    explicit PelkLanguageAwareUIState(QObject *parent = nullptr);

    int languageRevision() const { return m_languageRevision; }

Q_SIGNALS:
    void languageRevisionChanged();

private:
    int m_languageRevision = 0;
};
