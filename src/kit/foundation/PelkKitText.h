#pragma once
// The kit's services build some texts outside any view (runner errors, bus
// results). They all resolve their English/Turkish pair here, in the current
// interface language, so there is one place to follow the user's choice.

#include <QString>

QString pelkKitText(const QString &en, const QString &tr);

// The words the kit itself says to assistive technology, whatever view it
// serves: each an English and Turkish pair with its catalogue key, so other
// languages' catalogues can word them too.
struct PelkKitWord {
    const char *key;
    const char *en;
    const char *tr;
};

namespace PelkKitWords {
// Where a row stands among its list's rows, told after its name: "2 of 9".
inline constexpr PelkKitWord listPosition{"kit.listPosition", "%1 of %2", "%1. sıra, toplam %2"};
// A scroll bar whose view has no name of its own is named by its direction.
inline constexpr PelkKitWord verticalScrollBar{"kit.verticalScrollBar", "Vertical", "Dikey"};
inline constexpr PelkKitWord horizontalScrollBar{"kit.horizontalScrollBar", "Horizontal", "Yatay"};
} // namespace PelkKitWords
