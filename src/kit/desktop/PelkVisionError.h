#pragma once

#include <QString>

#include <stdexcept>

// A failure of the image services: a domain naming who failed, a code within
// it and an English description.
class PelkVisionError : public std::runtime_error {
public:
    PelkVisionError(QString domain, int code, const QString &description)
        : std::runtime_error(description.toStdString()), m_domain(std::move(domain)), m_code(code)
    {
    }
    QString domain() const { return m_domain; }
    int code() const { return m_code; }
    QString description() const { return QString::fromStdString(what()); }

private:
    QString m_domain;
    int m_code;
};
