/*
 * Resolves a text pair in the language current at each call.
 */
#include "PelkKitText.h"

#include "localization/PelkLanguage.h"
#include "localization/PelkLocalizationStore.h"

QString pelkKitText(const QString &en, const QString &tr)
{
    return pelkText(en, tr, PelkLanguage::current());
}
