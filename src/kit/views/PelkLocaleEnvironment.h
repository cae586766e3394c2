#pragma once
// A language's locale and writing direction for a view tree: QML sets
// `locale` on the tree's root control and mirrors it with LayoutMirroring
// (childrenInherit) where `isRightToLeft` says so.

#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PelkLocaleEnvironment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit PelkLocaleEnvironment(QObject *parent = nullptr) : QObject(parent) {}

    // The locale named by the language's code ("pt-BR", "zh-Hant"); unknown codes mean English.
    Q_INVOKABLE static QLocale localeFor(const QString &code);
    Q_INVOKABLE static bool isRightToLeft(const QString &code);
};
