#pragma once
// Sandboxing for tests of the credits account: a private folder, user
// defaults and environment that the account reads, restored afterwards.

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace PelkTest {

// Clears QUESPOON_ACCOUNT_DIR, QUESPOSEO_ACCOUNT_DIR and QUESPOON_API_URL,
// points the program's user defaults at a file in a temporary folder and a
// fixed English system language; everything is put back on destruction.
class CreditsSandbox {
public:
    CreditsSandbox();
    ~CreditsSandbox();
    CreditsSandbox(const CreditsSandbox &) = delete;
    CreditsSandbox &operator=(const CreditsSandbox &) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    // Sets (or, with nullopt, unsets) a variable until the sandbox ends.
    void setEnvironment(const char *name, const std::optional<QByteArray> &value);
    // Stores a user-defaults value the way the program would.
    void setDefault(const QString &key, const QVariant &value);

private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_savedEnvironment;
};

// Spins the event loop until the future is done; fails the test on time-out.
template <typename T>
T await(QFuture<T> future, int timeoutMs = 8000)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs))
        qFatal("future did not finish in %d ms", timeoutMs);
    return future.result();
}

// The same for futures without a value.
inline void await(QFuture<void> future, int timeoutMs = 8000)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs))
        qFatal("future did not finish in %d ms", timeoutMs);
}

// A network access manager that remembers the requests it was handed, so a
// test sees what the wire does not carry (time-outs, redirect policies).
class RecordingNetworkAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;
    QList<QNetworkRequest> requests;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override
    {
        requests.append(request);
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    }
};

} // namespace PelkTest
