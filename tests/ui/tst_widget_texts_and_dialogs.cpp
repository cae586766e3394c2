// What the suite hands to widgets: texts drawn as written in widgets that
// read mnemonics (an "&" is no accelerator marker), answers of the warning
// box in the order they were given, and file dialogs that open in the home
// folder or the last folder used, never in the process's working folder.
#include "appshell/PelkAlertBox.h"
#include "appshell/PelkDialogFolder.h"
#include "appshell/PelkMnemonicText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs `act` on the modal dialog once it is up (a modal loop blocks the test).
void whenModal(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(0, qApp, [act = std::move(act)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            whenModal(act);
            return;
        }
        act(modal);
    });
}

QString choose(QFileDialog &dialog, const QString &file, QString *openedIn)
{
    whenModal([&](QWidget *modal) {
        auto *shown = qobject_cast<QFileDialog *>(modal);
        *openedIn = shown ? shown->directory().absolutePath() : QString();
        if (shown && !file.isEmpty()) {
            shown->selectFile(file);
            QMetaObject::invokeMethod(shown, "accept");
        } else if (modal) {
            modal->close();
        }
    });
    const QStringList chosen = PelkDialogFolder::run(dialog);
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}

// Whatever an earlier dialog of this process remembered is let go as a user
// would lose it: a folder remembered, then removed.
void forgetTheLastFolder()
{
    QTemporaryDir gone;
    QVERIFY(gone.isValid());
    PelkDialogFolder::remember(gone.filePath(QStringLiteral("chosen.csv")));
    QVERIFY(gone.remove());
}

} // namespace

class WidgetTextsAndDialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void literalTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "Quit" << "Quit";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("one ampersand") << "Save & Quit" << "Save && Quit";
        QTest::newRow("inside a word") << "R&D" << "R&&D";
        QTest::newRow("several") << "A & B & C" << "A && B && C";
        QTest::newRow("already doubled stays literal") << "a && b" << "a &&&& b";
        QTest::newRow("at the end") << "Docs &" << "Docs &&";
        QTest::newRow("turkish") << "Geri Bildirim & Fikir Gönder…" << "Geri Bildirim && Fikir Gönder…";
    }
    void literalTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(PelkMnemonicText::literal(text), escaped);
        // No letter becomes an accelerator.
        QVERIFY(QKeySequence::mnemonic(PelkMnemonicText::literal(text)).isEmpty());
    }

    // The quit question during a focus session: its buttons read as written,
    // the first is the default, and each answers its own place.
    // A menu's accelerators: a word's first letter when free, "&" still
    // drawn as written, dotless and dotted i one key (as a menu matches a
    // typed letter), no letter outside the Latin alphabet, none when every
    // letter is taken.
    void accelerators_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("word starts") << QStringList{"File", "Edit", "Window"} << QStringList{"&File", "&Edit", "&Window"};
        QTest::newRow("taken first letter: the next word, then any letter")
            << QStringList{"Workspace", "Window", "Wow"} << QStringList{"&Workspace", "W&indow", "W&ow"};
        QTest::newRow("ampersand kept literal") << QStringList{"Save & Quit", "Send Feedback & Ideas…"}
                                                << QStringList{"&Save && Quit", "Send &Feedback && Ideas…"};
        QTest::newRow("dotless i and i are one key")
            << QStringList{"ılık", "İleri", "iz"} << QStringList{"&ılık", "İ&leri", "i&z"};
        QTest::newRow("Turkish letters skipped") << QStringList{"Üç", "Çalışma Alanı"} << QStringList{"Üç", "Çalışma &Alanı"};
        QTest::newRow("no free letter") << QStringList{"ab", "ba", "a"} << QStringList{"&ab", "&ba", "a"};
    }
    void accelerators()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, marked);
        QCOMPARE(PelkMnemonicText::withAccelerators(titles), marked);
        for (qsizetype i = 0; i < titles.size(); ++i)
            QCOMPARE(PelkMnemonicText::plain(marked.at(i)), titles.at(i));
    }

    void alertButtons_data()
    {
        QTest::addColumn<int>("pressed");
        QTest::newRow("keep") << 0;
        QTest::newRow("save and quit") << 1;
        QTest::newRow("cancel") << 2;
    }
    void alertButtons()
    {
        QFETCH(int, pressed);
        const QStringList titles{QStringLiteral("Keep in System Tray"), QStringLiteral("Save & Quit"),
                                 QStringLiteral("Cancel")};
        // Read on the box as it is shown, then answered.
        QStringList shown;
        QString defaultTitle;
        bool mnemonicFree = true;
        whenModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (box) {
                for (QAbstractButton *button : box->buttons()) {
                    mnemonicFree = mnemonicFree && QKeySequence::mnemonic(button->text()).isEmpty();
                    shown << button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
                }
                if (box->defaultButton())
                    defaultTitle = box->defaultButton()->text();
            }
            for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
                if (button->text() == PelkMnemonicText::literal(titles[pressed]))
                    button->click();
        });
        QCOMPARE(PelkAlertBox::run(QStringLiteral("PelkTask"), QStringLiteral("Focus Session in Progress"), QString(),
                                   titles),
                 pressed);
        QVERIFY(mnemonicFree);
        shown.sort();
        QStringList expected = titles;
        expected.sort();
        QCOMPARE(shown, expected);
        QCOMPARE(defaultTitle, PelkMnemonicText::literal(titles.first()));
    }

    void dialogsOpenAtHomeThenWhereLastUsed()
    {
        QTemporaryDir home, working, elsewhere;
        QVERIFY(home.isValid() && working.isValid() && elsewhere.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
        QVERIFY(QDir::setCurrent(working.path()));
        forgetTheLastFolder();

        QFileDialog first;
        first.setOption(QFileDialog::DontUseNativeDialog);
        QString openedIn;
        QCOMPARE(choose(first, QString(), &openedIn), QString()); // cancelled
        QCOMPARE(openedIn, QDir(home.path()).absolutePath());

        // A file chosen elsewhere: the next dialog opens there.
        const QString exported = elsewhere.filePath(QStringLiteral("tasks.csv"));
        QFileDialog save;
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(choose(save, exported, &openedIn), exported);
        QCOMPARE(openedIn, QDir(home.path()).absolutePath());
        QFileDialog next;
        next.setOption(QFileDialog::DontUseNativeDialog);
        choose(next, QString(), &openedIn);
        QCOMPARE(openedIn, QDir(elsewhere.path()).absolutePath());

        // The folder is gone since: home again.
        const QString gone = elsewhere.path();
        QVERIFY(elsewhere.remove());
        QCOMPARE(PelkDialogFolder::start(), QDir::homePath());
        QVERIFY(!QFileInfo::exists(gone));
    }
};

QTEST_MAIN(WidgetTextsAndDialogsTest)
#include "tst_widget_texts_and_dialogs.moc"
