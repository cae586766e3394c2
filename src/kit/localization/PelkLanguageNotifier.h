#pragma once
// The in-process announcement that the interface language changed, so that
// views redraw. Emitted synchronously on the thread that changed the
// language; receivers living on other threads get it queued.

#include "localization/PelkLanguage.h"

#include <QObject>

class PelkLanguageNotifier : public QObject {
    Q_OBJECT
public:
    static PelkLanguageNotifier &shared();

Q_SIGNALS:
    // Carries the language now in effect; sent even when it did not change.
    void pelkLanguageDidChange(PelkLanguage language);

private:
    PelkLanguageNotifier() = default;
    friend struct PelkLanguage;
};
