#pragma once
// The command palette's own state: the typed query. The studio builds a new
// palette, and with it a new state, at every opening, so the query starts
// empty.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class CommandPaletteUIState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)

public:
    explicit CommandPaletteUIState(QObject *parent = nullptr) : QObject(parent) {}

    QString query() const { return m_query; }
    void setQuery(const QString &query)
    {
        if (query == m_query)
            return;
        m_query = query;
        Q_EMIT queryChanged();
    }

Q_SIGNALS:
    void queryChanged();

private:
    QString m_query;
};
