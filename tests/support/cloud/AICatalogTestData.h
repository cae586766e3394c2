#pragma once
// Small catalogue JSON builders for tests: a complete provider, model and
// document that each test bends to the case at hand (a key removed, set to
// null or to another type).

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace PelkTest::AICatalog {

QJsonObject localizedText(const QString &tr = QStringLiteral("Türkçe"), const QString &en = QStringLiteral("English"));
QJsonObject capabilities(bool toolCalling = true, bool vision = false);
QJsonObject provider(const QString &id = QStringLiteral("openai"));
// A cloud model with every required key and none of the optional ones.
QJsonObject model(const QString &id, const QString &providerId = QStringLiteral("openai"),
                  const QStringList &aliases = {});
QJsonObject localModel(const QString &id, const QJsonObject &localSpecs = {});
QJsonObject document(const QJsonArray &models, const QJsonArray &providers = {QJsonArray{provider()}},
                     const QString &catalogVersion = QStringLiteral("2026.03"), qint64 ttlSeconds = 3600);
// A document whose models are "m-<index>" (the first `count`).
QJsonObject documentWithModels(int count, const QString &catalogVersion = QStringLiteral("2026.03"),
                               qint64 ttlSeconds = 3600);

QByteArray bytes(const QJsonObject &object);
// `object` with `key` replaced (or removed when `value` is undefined).
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value);

// The fixed instant the registry tests start from, and a clock that a test
// moves forward.
QDateTime pinnedNow();
struct FakeClock {
    QDateTime now = pinnedNow();
    std::function<QDateTime()> function()
    {
        return [this] { return now; };
    }
    void advance(qint64 seconds) { now = now.addSecs(seconds); }
};

} // namespace PelkTest::AICatalog
