/*
 * Runs a Node server as a child process for tests: it picks a port, passes it on through the
 * environment, and polls an HTTP endpoint until the server answers or dies. Prerequisites are
 * checked before anything is launched, and url() is meaningful only after start() has chosen the
 * port. Stopping goes through PeerProcess, so the child also ends with its owner.
 */
#include "PeerProcess.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace PelkTest {

quint16 freeLoopbackPort()
{
    // Listening without a port number lets the system choose one. The socket closes when this
    // local goes out of scope, which frees the port for the child to bind.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        qFatal("no loopback port");
    return server.serverPort();
}

void PeerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Can block for about seven seconds: five for a voluntary exit and two more after the kill.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

namespace {

const char mockLLMDir[] = PELK_BINARY_DIR "/test-peers/mock-llm";

QString nodeExecutable()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    return node.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("nodejs")) : node;
}

QString mockLLMMain()
{
    return QLatin1String(mockLLMDir) + QLatin1String("/node_modules/@dwmkerr/mock-llm/dist/main.js");
}

// One GET of /ready: whether it answered 200.
bool answersReady(QNetworkAccessManager &network, const QUrl &url)
{
    QNetworkRequest request(url);
    // Limits one attempt to about a second; a timed-out reply also emits finished, so the loop
    // below ends.
    request.setTransferTimeout(1000);
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ready = reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    reply->deleteLater();
    return ready;
}

} // namespace

QString MockLLMServer::missingPieces()
{
    QStringList missing;
    if (nodeExecutable().isEmpty())
        missing << QStringLiteral("node is not installed");
    if (!QFileInfo::exists(mockLLMMain()))
        missing << QStringLiteral("the mock server is not installed in %1").arg(QLatin1String(mockLLMDir));
    if (missing.isEmpty())
        return {};
    return missing.join(QLatin1String("; ")) + QStringLiteral(" (scripts/install-test-peers.sh installs what is missing)");
}

bool MockLLMServer::start(const QString &configPath)
{
    m_error = missingPieces();
    if (!m_error.isEmpty())
        return false;
    m_port = freeLoopbackPort();
    QProcess &process = m_peer.process();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    environment.insert(QStringLiteral("PORT"), QString::number(m_port));
    process.setProcessEnvironment(environment);
    // Folds stderr into stdout, so the failure text built from readAll() carries both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(QLatin1String(mockLLMDir));
    process.start(nodeExecutable(), {mockLLMMain(), QStringLiteral("--config"), configPath});
    if (!process.waitForStarted(5000)) {
        m_error = QStringLiteral("node did not start: ") + process.errorString();
        return false;
    }
    QNetworkAccessManager network;
    const QUrl ready(url(QStringLiteral("/ready")));
    const bool answered = QTest::qWaitFor([&] {
        // A dead process also ends the wait, so a crash at startup is reported without using up
        // the twenty seconds. That is why the state is checked again afterwards.
        return process.state() != QProcess::Running || answersReady(network, ready);
    }, 20000);
    if (answered && process.state() == QProcess::Running)
        return true;
    // Stopping first means the message includes what the server printed while shutting down.
    m_peer.stop();
    m_error = QStringLiteral("the mock server never became ready; it said:\n") + QString::fromUtf8(process.readAll());
    return false;
}

QString MockLLMServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

} // namespace PelkTest
