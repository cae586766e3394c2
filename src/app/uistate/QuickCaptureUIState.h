#pragma once
// The quick-capture panel's own state: the line as typed and the start-focus
// switch. The panel builds a new one with every showing, so both start empty
// and off.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QuickCaptureUIState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(bool startFocusImmediately READ startFocusImmediately WRITE setStartFocusImmediately
                   NOTIFY startFocusImmediatelyChanged)

public:
    explicit QuickCaptureUIState(QObject *parent = nullptr) : QObject(parent) {}

    QString inputText() const { return m_inputText; }
    void setInputText(const QString &text)
    {
        if (text == m_inputText)
            return;
        m_inputText = text;
        Q_EMIT inputTextChanged();
    }
    bool startFocusImmediately() const { return m_startFocusImmediately; }
    void setStartFocusImmediately(bool value)
    {
        if (value == m_startFocusImmediately)
            return;
        m_startFocusImmediately = value;
        Q_EMIT startFocusImmediatelyChanged();
    }

Q_SIGNALS:
    void inputTextChanged();
    void startFocusImmediatelyChanged();

private:
    QString m_inputText;
    bool m_startFocusImmediately = false;
};
