/*
 * Runs label texts through PelkShortcutLabel::rewrite and compares the whole result, so the words
 * around a hint are checked too. The rows pair each text with a kind, because the command sign
 * turns into Ctrl for a menu shortcut but Super for a global hot key.
 */
#include "design/PelkShortcutLabel.h"

#include <QtTest>

Q_DECLARE_METATYPE(PelkShortcutLabel::Kind)

class ShortcutLabelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rewrite_data();
    void rewrite();
};

void ShortcutLabelTest::rewrite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PelkShortcutLabel::Kind>("kind");
    QTest::addColumn<QString>("expected");
    const auto menu = PelkShortcutLabel::MenuShortcut;
    const auto global = PelkShortcutLabel::GlobalHotKey;
    QTest::newRow("menu command") << QString::fromUtf8("Undo (⌘Z)") << menu << "Undo (Ctrl+Z)";
    // Both hints in the text are rewritten, and either symbol order gives Ctrl before Shift.
    QTest::newRow("menu shift command, symbols in any order")
        << QString::fromUtf8("Redo (⇧⌘Z) or (⌘⇧Z)") << menu << "Redo (Ctrl+Shift+Z) or (Ctrl+Shift+Z)";
    QTest::newRow("global option command") << QString::fromUtf8("Hızlı Yakala (⌥⌘T)") << global
                                           << QString::fromUtf8("Hızlı Yakala (Alt+Super+T)");
    // Ctrl leads although the option sign comes first in the text.
    QTest::newRow("menu option command is Ctrl+Alt") << QString::fromUtf8("⌥⌘T") << menu << "Ctrl+Alt+T";
    QTest::newRow("control and command of a global key") << QString::fromUtf8("⌃⌘K") << global << "Ctrl+Super+K";
    QTest::newRow("no hint") << QString::fromUtf8("Mini · K") << menu << QString::fromUtf8("Mini · K");
    QTest::newRow("modifiers without a key stay") << QString::fromUtf8("end ⌘") << menu << QString::fromUtf8("end ⌘");
}

void ShortcutLabelTest::rewrite()
{
    QFETCH(QString, text);
    QFETCH(PelkShortcutLabel::Kind, kind);
    QFETCH(QString, expected);
    QCOMPARE(PelkShortcutLabel::rewrite(text, kind), expected);
}

// Only strings are handled, so no application object is needed.
QTEST_APPLESS_MAIN(ShortcutLabelTest)
#include "tst_shortcut_label.moc"
