#include "PelkKitText.h"

QString pelkKitText(const QString &en, const QString &tr)
{
    // Until the interface-language choice is available to the kit, English is
    // the language every text falls back to.
    Q_UNUSED(tr);
    return en;
}
