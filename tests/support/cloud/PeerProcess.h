#pragma once
// Real servers that network tests start as processes of their own on a
// loopback port, and always stop again.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace PelkTest {

// A loopback port that was free a moment ago.
quint16 freeLoopbackPort();

// A server process that ends with the object: asked politely first, then
// killed.
class PeerProcess {
public:
    PeerProcess() = default;
    ~PeerProcess() { stop(); }
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    QProcess &process() { return m_process; }
    void stop();

private:
    QProcess m_process;
};

// The OpenAI-compatible mock chat server from npm, installed by
// scripts/install-test-peers.sh into the build folder, serving the rules of
// `configPath` on 127.0.0.1.
class MockLLMServer {
public:
    // Empty when the server can run; otherwise why it cannot.
    static QString missingPieces();
    // Starts the server and waits until it says it is ready; on failure
    // `error()` says why, with what the server printed.
    bool start(const QString &configPath);
    void stop() { m_peer.stop(); }
    QString error() const { return m_error; }
    QString url(const QString &path) const;

private:
    PeerProcess m_peer;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace PelkTest
