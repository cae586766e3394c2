/*
 * Checks that a posted notification reaches observers of the same name, inside one process and
 * from a second one. The binary has two roles: main() reads PELK_TEST_POST_AND_EXIT before it
 * starts any test, and a name found there makes the process post once and leave with exit code 0
 * or 3. The tests start that role by running selfPath() and judge it by the exit code and by what
 * their own observers collect.
 */
#include "TestSupport.h"
#include "services/PelkDistributedNotification.h"

#include <QtTest>

class DistributedNotificationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void observersReceiveTheirNameOnly();
    void shortLivedPosterIsDelivered();
    void withoutBusNothingHappens();
};

namespace {

using Received = QList<std::optional<QString>>;

QString selfPath()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace

void DistributedNotificationTest::observersReceiveTheirNameOnly()
{
    // Declared before the observers whose callbacks hold references to them, so the lists are
    // destroyed after the observers.
    Received first, other;
    auto a = std::make_unique<PelkDistributedNotification>(QStringLiteral("com.quespoon.test.first"),
                                                           [&](const std::optional<QString> &o) { first << o; });
    PelkDistributedNotification b(QStringLiteral("com.quespoon.test.other"), [&](const std::optional<QString> &o) { other << o; });
    QVERIFY(a->isObserving());

    QVERIFY(PelkDistributedNotification::post(QStringLiteral("com.quespoon.test.first"), QStringLiteral("4242")));
    QVERIFY(PelkDistributedNotification::post(QStringLiteral("com.quespoon.test.first")));
    QVERIFY(PelkDistributedNotification::post(QStringLiteral("com.quespoon.test.first"), QString()));
    QTRY_COMPARE_WITH_TIMEOUT(first.size(), 3, PelkTest::stateWaitMs);
    // An absent object and a present but empty text must stay apart: the second post arrives as
    // nullopt, the third as an optional holding an empty string.
    QCOMPARE(first, (Received{QStringLiteral("4242"), std::nullopt, QString()}));
    QVERIFY(other.isEmpty());

    // A finished observation hears nothing more.
    a.reset();
    PelkDistributedNotification::post(QStringLiteral("com.quespoon.test.first"), QStringLiteral("late"));
    // Serves as a marker: once this later post has arrived, the earlier one has had its turn, so
    // the unchanged count of 3 means something.
    PelkDistributedNotification::post(QStringLiteral("com.quespoon.test.other"));
    QTRY_COMPARE_WITH_TIMEOUT(other.size(), 1, PelkTest::stateWaitMs);
    QCOMPARE(first.size(), 3);
}

void DistributedNotificationTest::shortLivedPosterIsDelivered()
{
    // Another process posts and exits at once: the flush in post() is what
    // gets the signal out before the connection dies.
    Received got;
    PelkDistributedNotification observer(QStringLiteral("com.quespoon.test.exit"), [&](const std::optional<QString> &o) { got << o; });
    for (int i = 0; i < 5; ++i) {
        const auto r = PelkTest::runProcess(selfPath(), {}, {QStringLiteral("PELK_TEST_POST_AND_EXIT=com.quespoon.test.exit")});
        QCOMPARE(r.exitCode, 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 5, PelkTest::stateWaitMs);
    QCOMPARE(got.first(), std::optional<QString>(QStringLiteral("from child")));
}

void DistributedNotificationTest::withoutBusNothingHappens()
{
    // The address names a socket that does not exist, so post() must return false, which main()
    // turns into 3.
    const auto r = PelkTest::runProcess(selfPath(), {},
                                        {QStringLiteral("PELK_TEST_POST_AND_EXIT=com.quespoon.test.exit"),
                                         QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus")});
    QCOMPARE(r.exitCode, 3);
}

int main(int argc, char **argv)
{
    const QString postName = qEnvironmentVariable("PELK_TEST_POST_AND_EXIT");
    if (!postName.isEmpty()) {
        QCoreApplication app(argc, argv);
        return PelkDistributedNotification::post(postName, QStringLiteral("from child")) ? 0 : 3;
    }
    QCoreApplication app(argc, argv);
    DistributedNotificationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_distributednotification_dbus.moc"
