/*
 * Adds a popover flag to the language-aware base, so one object carries both the wallet's open
 * state and the language revision that the pill's presenter listens to.
 */
#pragma once
// The header pill's state: whether its wallet is open.

#include "ai/PelkLanguageAwareUIState.h"

class PelkCreditsHeaderPillUIState : public PelkLanguageAwareUIState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isPopoverPresented READ isPopoverPresented WRITE setIsPopoverPresented NOTIFY isPopoverPresentedChanged)
public:
    explicit PelkCreditsHeaderPillUIState(QObject *parent = nullptr) : PelkLanguageAwareUIState(parent) {}

    bool isPopoverPresented() const { return m_isPopoverPresented; }
    void setIsPopoverPresented(bool value);

Q_SIGNALS:
    void isPopoverPresentedChanged();

private:
    bool m_isPopoverPresented = false;
};
