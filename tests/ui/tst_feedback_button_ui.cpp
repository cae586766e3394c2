// The feedback button drawn offscreen in both looks, in English and Turkish:
// no QML warnings, a screenshot for people to look at, and real clicks that
// reach the desktop's browser hand-off with exactly the page link.
#include "cloud/PelkFeedbackService.h"
#include "localization/PelkLanguage.h"

#include "PelkViewHarness.h"
#include "TestSupport.h"
#include "UrlCatcher.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Both looks side by side on the product ground, with room for the shot.
const char stageSource[] = R"QML(
import QtQuick
import PelkKit.UI
Item {
    id: stage
    property string language: "en"
    property var baseURL
    implicitWidth: 420
    implicitHeight: 88
    PelkGroundBackground { anchors.fill: parent; productPalette: "deepCobalt" }
    Row {
        anchors.centerIn: parent
        spacing: 24
        PelkFeedbackButton {
            objectName: "compactLook"
            anchors.verticalCenter: parent.verticalCenter
            appName: "PelkTask"
            shortVersion: "2.1.0"
            kind: "feature"
            language: stage.language
            buttonStyle: "compactIcon"
            baseURL: stage.baseURL
        }
        PelkFeedbackButton {
            objectName: "pillLook"
            anchors.verticalCenter: parent.verticalCenter
            appName: "PelkTask"
            shortVersion: "2.1.0"
            kind: "bug"
            language: stage.language
            buttonStyle: "labeledPill"
            baseURL: stage.baseURL
        }
    }
}
)QML";

// The end of each expected link. Spaces in the system description are percent-encoded while
// slashes and parentheses stay, and the app name is in lower case.
const QString osQuery = QStringLiteral("&source=desktop_app&os=Debian%20GNU/Linux%2012%20(bookworm)%20(x86_64)"
                                       "&app=pelktask&version=2.1.0");

// Finds a button by its objectName at any depth and returns the item held in its "control"
// property. The result is null when either is missing, so callers check it before use.
QQuickItem *control(QQuickItem *root, const char *look)
{
    auto *button = root->findChild<QQuickItem *>(QString::fromLatin1(look));
    return button ? button->property("control").value<QQuickItem *>() : nullptr;
}

void click(QQuickWindow *window, QQuickItem *item)
{
    // The event is sent in window coordinates, so the item's centre is mapped to the scene first.
    QTest::mouseClick(window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// Every Text under an item that is visible and says something.
QStringList visibleTexts(QQuickItem *item)
{
    QStringList texts;
    // A hidden item ends the search here, so nothing below it is counted.
    if (!item->isVisible())
        return texts;
    // Matching by class name avoids Qt's private headers and also accepts types derived from Text.
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty())
            texts << text;
    }
    for (QQuickItem *child : item->childItems())
        texts << visibleTexts(child);
    return texts;
}

} // namespace

// Loads one QML stage holding both looks and inspects it from a prepare callback, which gets the
// root item and the window. What the callback sees is stored by language and compared after the
// view has run, when the results for both languages are there. Opened links collect in one catcher
// that is emptied before each data row.
class FeedbackButtonUiTest : public QObject {
    Q_OBJECT

private:
    // Holds the stage and the language settings file, and removes them when the test object goes.
    QTemporaryDir m_dir;
    QString m_stage;
    PelkTest::UrlCatcher m_catcher;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_stage = m_dir.filePath(QStringLiteral("FeedbackButtonStage.qml"));
        PelkTest::writeFile(m_stage, stageSource);
        // Language settings go to a file in the temporary directory, and the system's language
        // list is fixed to English, so the result does not depend on the user's own setup.
        PelkLanguage::setEnvironment({m_dir.filePath(QStringLiteral("language.ini")), [] { return QStringList{"en"}; }});
        // Fixes the system description, which otherwise would differ between machines; osQuery has
        // to match this text.
        PelkFeedbackService::setOSDescriptionOverride(QStringLiteral("Debian GNU/Linux 12 (bookworm) (x86_64)"));
        // An address left in the environment would take the place of the built-in one and break
        // the first row.
        qunsetenv(PelkFeedbackService::baseURLEnvironmentVariable);
        m_catcher.install();
    }

    void init() { m_catcher.clear(); }

    void looksTextsAndClicks_data()
    {
        QTest::addColumn<QVariant>("baseURL");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("screenshot");
        QTest::newRow("built-in address") << QVariant() << "https://quespoon.com" << "feedback-button";
        // The spaces and the final slash are there on purpose: the expected origin has neither.
        QTest::newRow("override") << QVariant(QStringLiteral(" https://feedback.example.org/ ")) << "https://feedback.example.org"
                                  << "";
        // An empty origin tells the test that no link may be opened.
        QTest::newRow("unsafe override opens nothing") << QVariant(QStringLiteral("javascript:alert(1)")) << "" << "";
    }
    void looksTextsAndClicks()
    {
        QFETCH(QVariant, baseURL);
        QFETCH(QString, origin);
        QFETCH(QString, screenshot);
        PelkTest::ViewRequest request;
        request.url = QUrl::fromLocalFile(m_stage);
        request.name = screenshot;
        // Without an override the property is not set at all, so the stage's baseURL stays
        // undefined and the built-in address applies.
        if (baseURL.isValid())
            request.initialProperties = {{QStringLiteral("baseURL"), baseURL}};
        QHash<QString, QStringList> shown;
        // The checks inside return from the callback only. If one fails, the texts or links are
        // missing and the comparisons after the view fail too.
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            const QString language = root->property("language").toString();
            QQuickItem *compact = control(root, "compactLook");
            QQuickItem *pill = control(root, "pillLook");
            QVERIFY(compact && pill);
            QVERIFY(compact->isVisible() && pill->isVisible());
            shown[language + u"/compact"] = visibleTexts(compact);
            shown[language + u"/pill"] = visibleTexts(pill);
            // The click order matters: the expected list has the compact look's "feature" link
            // before the pill's "bug" link.
            click(window, compact);
            click(window, pill);
        };
        PELK_VERIFY_VIEW(request);

        // The compact look carries only the symbol; its text is for screen readers.
        QCOMPARE(shown.value(QStringLiteral("en/compact")).size(), 1);
        // A missing key would give an empty list, so a size of 1 also proves that the callback ran
        // in Turkish. The one text is the symbol itself.
        QCOMPARE(shown.value(QStringLiteral("tr/compact")).size(), 1);
        QVERIFY(shown.value(QStringLiteral("en/pill")).contains(QStringLiteral("Send Feedback & Ideas")));
        QVERIFY(shown.value(QStringLiteral("tr/pill")).contains(QStringLiteral("Geri Bildirim & Fikir Gönder")));

        if (origin.isEmpty()) {
            // The links and the count for other schemes must both be empty, so the address has not
            // slipped out by another handler.
            QCOMPARE(m_catcher.urls(), QStringList());
            QCOMPARE(m_catcher.otherSchemes(), 0);
            return;
        }
        // The comparison is exact in number and order: two clicks per language, English first. A
        // callback run twice, or a click that opened two pages, would fail here.
        QCOMPARE(m_catcher.urls(), (QStringList{
                                       origin + u"/en/feedback?type=feature" + osQuery,
                                       origin + u"/en/feedback?type=bug" + osQuery,
                                       origin + u"/tr/geri-bildirim?type=feature" + osQuery,
                                       origin + u"/tr/geri-bildirim?type=bug" + osQuery,
                                   }));
    }

    // Screen readers announce the compact look by its help text, which shows
    // on hover over either look.
    void helpTextOnHoverAndForScreenReaders()
    {
        PelkTest::ViewRequest request;
        request.url = QUrl::fromLocalFile(m_stage);
        request.name = QStringLiteral("feedback-button-hover");
        request.size = QSize(420, 120);
        QHash<QString, QString> seen;
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            const QString language = root->property("language").toString();
            QQuickItem *compact = control(root, "compactLook");
            QVERIFY(compact);
            // Asks through the accessibility layer, as a screen reader would, instead of reading
            // the property from QML.
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(compact);
            QVERIFY(accessible);
            seen[language + u"/name"] = accessible->text(QAccessible::Name);
            QObject *tip = nullptr;
            // A tool tip is a popup and not a QQuickItem, so it has to be looked for among the
            // QObject children.
            for (QObject *child : compact->findChildren<QObject *>())
                if (child->inherits("QQuickToolTip"))
                    tip = child;
            QVERIFY(tip);
            // Hidden before the pointer moves, so its later appearance must come from the hover.
            QVERIFY(!tip->property("visible").toBool());
            QTest::mouseMove(window, compact->mapToScene(QPointF(compact->width() / 2, compact->height() / 2)).toPoint());
            // Keeps handling events until the tip shows, for up to three seconds, because it need
            // not appear at once.
            QTRY_VERIFY_WITH_TIMEOUT(tip->property("visible").toBool(), 3000);
            seen[language + u"/tip"] = tip->property("text").toString();
        };
        PELK_VERIFY_VIEW(request);
        QCOMPARE(seen.value(QStringLiteral("en/name")), QStringLiteral("Listening to you — Report a bug or share an idea"));
        // The tip is compared with the name just checked, so the two cannot drift apart.
        QCOMPARE(seen.value(QStringLiteral("en/tip")), seen.value(QStringLiteral("en/name")));
        QCOMPARE(seen.value(QStringLiteral("tr/name")), QStringLiteral("Sizi dinliyoruz — Hata bildir veya fikir paylaş"));
        QCOMPARE(seen.value(QStringLiteral("tr/tip")), seen.value(QStringLiteral("tr/name")));
    }
};

QTEST_MAIN(FeedbackButtonUiTest)
#include "tst_feedback_button_ui.moc"
