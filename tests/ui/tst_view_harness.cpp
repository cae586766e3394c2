// The view harness itself: a clean view passes and is saved in both
// languages; a binding error or an unknown type fails the load.
#include "PelkViewHarness.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

// Checks the helper that loads a QML view, runs a callback on it and saves a picture per language.
// Each test writes a small QML source into a temporary folder with writeView(), puts its URL in a
// request and passes that to showView(); allShotsOk() then gives the verdict and the message. Good
// views are judged by what the callback read from the live items, faulty ones by whether the
// message names the fault.
class ViewHarnessTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QUrl writeView(const QString &name, const QByteArray &qml)
    {
        // WriteOnly replaces an existing file, so each view needs a name of its own. The QFile
        // closes when the method returns, which puts the bytes on disk before a view loads the
        // URL.
        const QString path = m_dir.filePath(name + QStringLiteral(".qml"));
        QFile file(path);
        // A short write counts as a failure too. QVERIFY cannot be used here, since it returns
        // without a value and this method returns a QUrl.
        if (!file.open(QIODevice::WriteOnly) || file.write(qml) != qml.size())
            qFatal("cannot write %s", qPrintable(path));
        return QUrl::fromLocalFile(path);
    }

private Q_SLOTS:
    void cleanViewIsSavedInEachLanguage()
    {
        PelkTest::ViewRequest request;
        request.url = writeView(QStringLiteral("Clean"), "import QtQuick\n"
            "import PelkKit.UI\n"
            "Rectangle {\n"
            "    property string caption\n"
            "    implicitWidth: 240; implicitHeight: 60; color: \"#16335E\"\n"
            "    Text { objectName: \"label\"; anchors.centerIn: parent; color: \"white\"\n"
            "           text: caption + \" \" + PelkI18n.t(\"Today\", \"Bugün\") }\n"
            "}\n");
        request.name = QStringLiteral("harness-selftest");
        request.initialProperties = {{QStringLiteral("caption"), QStringLiteral("·")}};
        QStringList labels;
        // Called once per language with the loaded view. The labels therefore come out in language
        // order, and each shows both the initial property and the translated word.
        request.prepare = [&labels](QQuickItem *root, QQuickWindow *) {
            labels.append(root->findChild<QObject *>(QStringLiteral("label"))->property("text").toString());
        };
        const auto shots = PelkTest::showView(request);
        QString message;
        QVERIFY2(PelkTest::allShotsOk(shots, &message), qPrintable(message));
        QCOMPARE(shots.size(), 2);
        QCOMPARE(labels, (QStringList{QStringLiteral("· Today"), QStringLiteral("· Bugün")}));
        for (const auto &shot : shots) {
            // The image is measured in device pixels. On a screen with ratio 2 it is 480 x 120,
            // and dividing gives the implicit 240 x 60 again.
            QCOMPARE(shot.image.size() / shot.image.devicePixelRatio(), QSize(240, 60));
            QVERIFY(QFile::exists(shot.savedPath));
            QVERIFY(shot.savedPath.endsWith(QStringLiteral("harness-selftest-") + shot.language + QStringLiteral(".png")));
        }
    }

    void faultyViewsFail_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("expected");
        QTest::newRow("binding error") << QByteArray("import QtQuick\nItem { width: 10; height: noSuchThing.size }\n")
                                       << QStringLiteral("noSuchThing");
        QTest::newRow("unknown type") << QByteArray("import QtQuick\nItem { NoSuchType { } }\n")
                                      << QStringLiteral("NoSuchType");
        // This view loads without an error and only warns once it is complete; a warning alone
        // must be enough to fail it.
        QTest::newRow("warning while drawing")
            << QByteArray("import QtQuick\nItem { width: 10; height: 10\n"
                          "  Component.onCompleted: console.warn(\"late warning\") }\n")
            << QStringLiteral("late warning");
        // The QML itself is fine. The fault comes from faultyViewsFail(), which for this row
        // passes a caption that the Item does not declare.
        QTest::newRow("unknown initial property") << QByteArray("import QtQuick\nItem { width: 10; height: 10 }\n")
                                                  << QStringLiteral("caption");
    }
    void faultyViewsFail()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QString, expected);
        PelkTest::ViewRequest request;
        // The row's tag becomes the file name, "binding error" giving binding_error.qml, so no two
        // rows share a file.
        request.url = writeView(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')), qml);
        // currentDataTag() is a plain char pointer; the QByteArray on the other side makes this
        // compare the text and not the addresses.
        if (QTest::currentDataTag() == QByteArray("unknown initial property"))
            request.initialProperties = {{QStringLiteral("caption"), QStringLiteral("x")}};
        request.languages = {QStringLiteral("en")};
        QString message;
        QVERIFY(!PelkTest::allShotsOk(PelkTest::showView(request), &message));
        QVERIFY2(message.contains(expected), qPrintable(message));
    }

    void rightToLeftLanguageMirrorsTheLayout()
    {
        PelkTest::ViewRequest request;
        request.url = writeView(QStringLiteral("Mirrored"), "import QtQuick\n"
            "Item {\n"
            "    implicitWidth: 200; implicitHeight: 40\n"
            "    Rectangle { objectName: \"lead\"; anchors.left: parent.left; width: 50; height: 40; color: \"red\" }\n"
            "}\n");
        request.languages = {QStringLiteral("en"), QStringLiteral("ar")};
        QList<qreal> leadX;
        request.prepare = [&leadX](QQuickItem *root, QQuickWindow *) {
            // The rectangle is anchored to the left in both languages. Under Arabic the mirrored
            // anchor puts it at the right edge, 200 - 50 = 150, against 0 in English.
            auto *lead = root->findChild<QQuickItem *>(QStringLiteral("lead"));
            leadX.append(lead->mapToScene(QPointF(0, 0)).x());
        };
        QString message;
        QVERIFY2(PelkTest::allShotsOk(PelkTest::showView(request), &message), qPrintable(message));
        QCOMPARE(leadX, (QList<qreal>{0, 150}));
    }
};

QTEST_MAIN(ViewHarnessTest)
#include "tst_view_harness.moc"
