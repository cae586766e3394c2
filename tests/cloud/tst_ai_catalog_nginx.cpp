// The catalogue's conditional download against a real web server: nginx
// from the distribution, run in the foreground as one process with a
// private prefix, serving a catalogue file from a temporary folder.

#include "AIRegistryRig.h"
#include "PeerProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace PelkTest::AICatalog;
using PelkTest::await;
using PelkTest::freeLoopbackPort;

namespace {

// A fixed path, not a PATH search; the test is skipped when no executable is found here.
const char nginxPath[] = "/usr/sbin/nginx";

// One nginx process serving `root`; its access log names each request's
// status and the entity tag it was asked to match.
class Nginx {
public:
    // Writes the configuration, launches nginx and returns true once its port accepts connections.
    // A false return means the folders, the configuration, the launch or the wait failed.
    bool start()
    {
        // The www path must exist before serve() writes into it, and tmp is the parent of the five
        // temp paths, of which nginx creates just the last level itself.
        if (!m_prefix.isValid() || !QDir(m_prefix.path()).mkpath("www/api/v1/ai") || !QDir(m_prefix.path()).mkpath("tmp"))
            return false;
        m_port = freeLoopbackPort();
        const QString p = m_prefix.path();
        QFile conf(p + "/nginx.conf");
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        // With daemon and master process off, the process that QProcess started is the server
        // itself, so handling that one process is enough. The first arg() fills every %1 with the
        // prefix and the second puts the port into the listen address.
        conf.write(QStringLiteral(
            "daemon off;\nmaster_process off;\nworker_processes 1;\npid %1/nginx.pid;\nerror_log %1/error.log;\n"
            "events { worker_connections 16; }\n"
            "http {\n"
            "  log_format probe '$status \"$http_if_none_match\"';\n"
            "  access_log %1/access.log probe;\n"
            "  client_body_temp_path %1/tmp/body;\n  proxy_temp_path %1/tmp/proxy;\n  fastcgi_temp_path %1/tmp/fastcgi;\n"
            "  uwsgi_temp_path %1/tmp/uwsgi;\n  scgi_temp_path %1/tmp/scgi;\n"
            "  server { listen 127.0.0.1:%2; root %1/www; default_type application/json; }\n"
            "}\n").arg(p).arg(m_port).toUtf8());
        // Closing flushes the text to disk before nginx reads it.
        conf.close();
        QProcess &process = m_peer.process();
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The -e option covers messages that nginx logs before it has read error_log from the
        // configuration.
        process.start(QLatin1String(nginxPath), {"-p", p, "-c", p + "/nginx.conf", "-e", p + "/error.log"});
        if (!process.waitForStarted(5000))
            return false;
        // A started process is not yet a listening one, so the port is tried repeatedly, with up
        // to 100 ms for each connection and about 5 s in total.
        return QTest::qWaitFor([this] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            return socket.waitForConnected(100);
        }, 5000);
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1/api/v1/ai/models.json").arg(m_port); }
    void serve(const QByteArray &body) const
    {
        QFile file(m_prefix.filePath("www/api/v1/ai/models.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
            qFatal("cannot write the served catalogue");
    }
    QStringList accessLog() const
    {
        QFile file(m_prefix.filePath("access.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    // Members are destroyed in reverse order, so m_peer goes before the folder that holds nginx's
    // files.
    QTemporaryDir m_prefix;
    quint16 m_port = 0;
    PelkTest::PeerProcess m_peer;
};

} // namespace

class TestAICatalogNginx : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void conditionalDownloadAgainstNginx();
};

void TestAICatalogNginx::conditionalDownloadAgainstNginx()
{
    if (!QFileInfo(QLatin1String(nginxPath)).isExecutable())
        QSKIP("nginx-light is not installed (.ci/run installs it)");
    Nginx nginx;
    QVERIFY(nginx.start());
    const QByteArray first = bytes(documentWithModels(2, "v1", 3600));
    nginx.serve(first);

    RegistryRig rig;
    auto registry = rig.registry(nginx.address());

    // First sync: the bytes as served and the server's entity tag.
    const PelkAIModelRegistry::SyncResult downloaded = await(registry->syncIfNeeded(false));
    QVERIFY(downloaded.updated);
    QCOMPARE(rig.readCacheFile("models.json"), first);
    const std::optional<QString> etag = downloaded.meta.etag;
    // The tag is kept with its quotation marks, ready to be sent back unchanged.
    QVERIFY(etag && etag->startsWith(u'"') && etag->endsWith(u'"'));
    QCOMPARE(downloaded.meta.catalogVersion, std::optional(QStringLiteral("v1")));
    // Remembered so that the 304 below can be shown to leave models.json unwritten, not just equal
    // in content.
    const QDateTime modelsWritten = QFileInfo(rig.cacheFile("models.json")).lastModified();

    // Due again: a conditional request that nginx answers with 304.
    rig.clock.advance(3600);
    const PelkAIModelRegistry::SyncResult notModified = await(registry->syncIfNeeded(false));
    QVERIFY(!notModified.updated);
    // After a 304 the time of the check is the one field that moves; tag, version and sync time
    // stay as downloaded.
    PelkAIModelSyncMeta expected = downloaded.meta;
    expected.lastCheckedAt = QStringLiteral("2026-03-02T10:00:00Z");
    QCOMPARE(notModified.meta, expected);
    QCOMPARE(notModified.document, downloaded.document);
    QCOMPARE(rig.readCacheFile("sync-meta.json"), expected.encoded());
    QCOMPARE(rig.readCacheFile("models.json"), first);
    QCOMPARE(QFileInfo(rig.cacheFile("models.json")).lastModified(), modelsWritten);

    // The file changes on the server: a 200 with a new tag.
    const QByteArray second = bytes(documentWithModels(3, "v2-longer", 3600));
    // nginx builds its tag from modification time and length. The longer version text and third
    // model change the length, so the tag differs even when both writes fall in the same second.
    nginx.serve(second);
    rig.clock.advance(3600);
    const PelkAIModelRegistry::SyncResult changed = await(registry->syncIfNeeded(false));
    QVERIFY(changed.updated);
    QVERIFY(changed.meta.etag && changed.meta.etag != etag);
    QCOMPARE(changed.document.models.size(), 3);
    QCOMPARE(rig.readCacheFile("models.json"), second);
    // No temporary files may be left beside the two cache files.
    QCOMPARE(rig.cacheEntries(), (QStringList{"models.json", "sync-meta.json"}));

    // nginx writes a quotation mark inside a logged variable as \x22, so a tag "abc" appears as
    // \x22abc\x22.
    const QString tagSent = QString(*etag).replace(u'"', QLatin1String("\\x22"));
    // The first request had no tag, logged as a dash. The third still carries the first tag,
    // because the 304 did not replace it. The bare connections made by start() send no request and
    // leave no log line.
    QCOMPARE(nginx.accessLog(), (QStringList{"200 \"-\"", "304 \"" + tagSent + "\"", "200 \"" + tagSent + "\""}));
}

QTEST_GUILESS_MAIN(TestAICatalogNginx)
#include "tst_ai_catalog_nginx.moc"
