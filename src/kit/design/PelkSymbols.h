#pragma once
// The symbol catalogue: each symbol name the suite uses (names in the style
// "checkmark.circle.fill", kept as data in records and files) maps to a
// ligature of the Material Icons font with the same meaning. A name the
// catalogue does not know (a project's symbol read from a file, say) shows a
// neutral glyph instead.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class PelkSymbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ family CONSTANT)
public:
    explicit PelkSymbols(QObject *parent = nullptr) : QObject(parent) {}

    static QString family() { return QStringLiteral("Material Icons"); }
    static QString fallbackLigature() { return QStringLiteral("circle"); }

    static bool contains(const QString &name);
    // The ligature to draw; the neutral fallback for an unknown or empty name.
    static QString ligatureFor(const QString &name);
    // Every mapped name, sorted.
    static QStringList names();

    Q_INVOKABLE QString ligature(const QString &name) const { return ligatureFor(name); }
    Q_INVOKABLE bool isMapped(const QString &name) const { return contains(name); }
};
