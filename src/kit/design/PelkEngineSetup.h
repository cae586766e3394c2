#pragma once
// Everything a QML engine needs before it loads a view of the suite: the
// static modules' import path and the packaged fonts. The program and every
// view test go through here, so both render with the same fonts.

#include <QStringList>

class PelkI18nState;
class QQmlEngine;

class PelkEngineSetup {
public:
    // Registers the fonts (once per process), adds "qrc:/" to the import path
    // and has Enter press a focused button as Space does (PelkButtonKeys).
    static void prepare(QQmlEngine &engine);

    // The engine's PelkI18n singleton, so a host can set the language its
    // views show; null when the module cannot be loaded.
    static PelkI18nState *i18n(QQmlEngine &engine);
    // The engine's PelkI18n once i18n() found it; null before.
    static PelkI18nState *knownI18n(const QQmlEngine *engine);

    // The packaged font files the kit draws with: Inter from regular to black,
    // JetBrains Mono for figures that must line up, the icon font.
    static QStringList packagedFontFiles();

    // Registers the packaged fonts with the application's font database; safe
    // to call more than once. Returns the files that could not be registered.
    static QStringList registerPackagedFonts();

    // Registers the given files; each one that is missing or unreadable is
    // logged as an error and returned.
    static QStringList registerFontFiles(const QStringList &files);
};
