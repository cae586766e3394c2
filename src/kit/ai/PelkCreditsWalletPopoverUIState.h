#pragma once
// The wallet's state: only the language revision.

#include "ai/PelkLanguageAwareUIState.h"

class PelkCreditsWalletPopoverUIState : public PelkLanguageAwareUIState {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit PelkCreditsWalletPopoverUIState(QObject *parent = nullptr) : PelkLanguageAwareUIState(parent) {}
};
