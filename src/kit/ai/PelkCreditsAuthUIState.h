/*
 * A passive holder of flags and text that QML and the block's presenter both read and write. It
 * enforces no relation between the flags; the presenter combines them when deciding what is
 * visible.
 */
#pragma once
// The sign-in block's own state: which options are open, the pasted
// connection code, and whether the device code was copied. Created by the
// block's view and gone with it.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PelkCreditsAuthUIState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showOtherOptions READ showOtherOptions WRITE setShowOtherOptions NOTIFY changed)
    Q_PROPERTY(bool showManualToken READ showManualToken WRITE setShowManualToken NOTIFY changed)
    Q_PROPERTY(QString manualTokenInput READ manualTokenInput WRITE setManualTokenInput NOTIFY changed)
    Q_PROPERTY(bool showReconnectOptions READ showReconnectOptions WRITE setShowReconnectOptions NOTIFY changed)
    Q_PROPERTY(bool copiedCode READ copiedCode WRITE setCopiedCode NOTIFY changed)
public:
    // Starts with everything folded, no input and nothing marked as copied.
    explicit PelkCreditsAuthUIState(QObject *parent = nullptr) : QObject(parent) {}

    bool showOtherOptions() const { return m_showOtherOptions; }
    void setShowOtherOptions(bool value);
    bool showManualToken() const { return m_showManualToken; }
    void setShowManualToken(bool value);
    QString manualTokenInput() const { return m_manualTokenInput; }
    void setManualTokenInput(const QString &value);
    bool showReconnectOptions() const { return m_showReconnectOptions; }
    void setShowReconnectOptions(bool value);
    bool copiedCode() const { return m_copiedCode; }
    void setCopiedCode(bool value);

Q_SIGNALS:
    // Shared by all five properties, so one change makes bindings on the others re-evaluate as
    // well.
    void changed();

private:
    bool m_showOtherOptions = false;
    // Has a visible effect only while m_showOtherOptions is also true, and keeps its value when
    // that one is closed.
    bool m_showManualToken = false;
    QString m_manualTokenInput;
    // Matters only when signed in, as the options are shown anyway when signed out.
    bool m_showReconnectOptions = false;
    bool m_copiedCode = false;
};
