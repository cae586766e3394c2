#pragma once
// The kit's services build some texts outside any view (runner errors, bus
// results). They all resolve their English/Turkish pair here, in the current
// interface language, so there is one place to follow the user's choice.

#include <QString>

QString pelkKitText(const QString &en, const QString &tr);
