#pragma once
// The interface language as the views see it. It follows the kit's language
// announcements and a host (a test, a window showing another language) may
// set it. The QML singleton PelkI18n wraps it with t() and tIn(): a binding
// that calls them reads `language` on the QML side and so re-evaluates when
// the language changes, which a C++ call alone would not make it do.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PelkI18nState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)
public:
    explicit PelkI18nState(QObject *parent = nullptr);

    QString language() const { return m_language; }
    // Takes a language code ("en", "tr", "pt-BR"); an unknown code means English.
    void setLanguage(const QString &code);
    bool rightToLeft() const;

    // The text in `language`: English and Turkish from the pair, any other
    // language through the catalogues.
    Q_INVOKABLE QString resolve(const QString &language, const QString &en, const QString &tr) const;

Q_SIGNALS:
    void languageChanged();

private:
    QString m_language;
};
