// Bindings through PelkI18n follow the interface language live.
#include "design/PelkEngineSetup.h"
#include "design/PelkI18nState.h"
#include "localization/PelkLanguage.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

// Each test gets its own engine from init(), loads a small QML text bound to PelkI18n, changes a
// language and reads the text straight back.
class I18nTest : public QObject {
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;
    // Looked up on each call because the engine is replaced for every test; valid only between
    // init() and cleanup().
    QObject *i18n() const
    {
        return PelkEngineSetup::i18n(*m_engine);
    }
    // Compiles and creates the object, which the caller then owns. On a QML error it logs the
    // reason and returns null, so callers check before use. The tests hold it in a local
    // unique_ptr, which is gone before cleanup() deletes the engine.
    QObject *load(const QByteArray &qml)
    {
        QQmlComponent component(m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Binding.qml")));
        QObject *object = component.create();
        if (!object)
            qWarning().noquote() << component.errorString();
        return object;
    }

private Q_SLOTS:
    void init()
    {
        m_engine = new QQmlEngine;
        PelkEngineSetup::prepare(*m_engine);
        // Gives every test the same English start, whatever the machine's language is.
        i18n()->setProperty("language", QStringLiteral("en"));
    }
    void cleanup()
    {
        delete m_engine;
        m_engine = nullptr;
    }

    void bindingFlipsWithTheLanguage()
    {
        std::unique_ptr<QObject> text(load("import QtQuick\nimport PelkKit.UI\n"
                                          "Text { text: PelkI18n.t(\"Today\", \"Bugün\") }\n"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Today"));
        // Both arguments of t() are constants, so the text can change only if the binding runs
        // again when the language does. It is read at once, with no wait for the event loop.
        i18n()->setProperty("language", QStringLiteral("tr"));
        QCOMPARE(text->property("text").toString(), QStringLiteral("Bugün"));
        i18n()->setProperty("language", QStringLiteral("en"));
        QCOMPARE(text->property("text").toString(), QStringLiteral("Today"));
    }

    void followsTheKitsLanguageAnnouncement()
    {
        std::unique_ptr<QObject> text(load("import QtQuick\nimport PelkKit.UI\n"
                                          "Text { text: PelkI18n.t(\"Done\", \"Tamamlandı\") }\n"));
        QVERIFY(text);
        // The string form of the signal is needed because i18n() returns a plain QObject.
        QSignalSpy changed(i18n(), SIGNAL(languageChanged()));
        // The change is made on the kit's static language, not on the QML property: the
        // announcement has to reach PelkI18n, and exactly once.
        PelkLanguage::setCurrent(PelkLanguage::tr);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Tamamlandı"));
        // Also leaves the static language at English for the tests that follow.
        PelkLanguage::setCurrent(PelkLanguage::en);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Done"));
    }

    void explicitLanguageIgnoresTheCurrentOne()
    {
        // Kit views that are handed a language resolve in it, whatever the app shows.
        std::unique_ptr<QObject> text(load("import QtQuick\nimport PelkKit.UI\n"
                                          "Text { property string language: \"tr\"\n"
                                          "       text: PelkI18n.tIn(language, \"Close\", \"Kapat\") }\n"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Kapat"));
        // PelkI18n itself stays English throughout; only the object's own property moves the text.
        text->setProperty("language", QStringLiteral("en"));
        QCOMPARE(text->property("text").toString(), QStringLiteral("Close"));
    }

    void codesAreNormalised_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("turkish") << "tr" << "tr" << false;
        QTest::newRow("arabic mirrors") << "ar" << "ar" << true;
        QTest::newRow("unknown is english") << "xx" << "en" << false;
        QTest::newRow("empty is english") << "" << "en" << false;
    }
    void codesAreNormalised()
    {
        QFETCH(QString, code);
        QFETCH(QString, language);
        QFETCH(bool, rightToLeft);
        PelkI18nState state;
        state.setLanguage(code);
        // Reads back the normalised code, not the one given: "xx" comes back as "en".
        QCOMPARE(state.language(), language);
        QCOMPARE(state.rightToLeft(), rightToLeft);
    }
};

QTEST_MAIN(I18nTest)
#include "tst_i18n.moc"
