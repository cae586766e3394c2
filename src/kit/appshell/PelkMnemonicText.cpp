#include "PelkMnemonicText.h"

namespace PelkMnemonicText {

QString literal(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace PelkMnemonicText
