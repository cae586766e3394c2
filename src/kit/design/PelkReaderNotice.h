#pragma once
// A message shown away from the keyboard's focus (a toast, a notice at the
// top of a window) is read as an alert with its text, and a screen reader
// hears it without going to look: the item showing is told by Qt itself
// (a reader says an alert that shows); a new text while it stays shown (a
// toast that replaces the one before, the notice in another language) is
// told here as that alert showing again, since a changed name alone is said
// only of the focused control.
//   PelkReaderNotice { item: banner; text: banner.message; shown: banner.visible }

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PelkReaderNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)

public:
    explicit PelkReaderNotice(QObject *parent = nullptr) : QObject(parent) {}

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

Q_SIGNALS:
    void itemChanged();
    void textChanged();
    void shownChanged();

private:
    void tellShownAgain();

    QPointer<QQuickItem> m_item;
    QString m_text;
    bool m_shown = false;
};
