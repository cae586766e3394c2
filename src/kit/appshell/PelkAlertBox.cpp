/*
 * Builds a warning box from a list of answers, runs it and turns the clicked button back into its
 * index in that list. The index travels on the button itself as a property.
 */
#include "PelkAlertBox.h"

#include "PelkMnemonicText.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace PelkAlertBox {
namespace {
// Each button's place among the answers: the box lists its buttons by role.
constexpr const char *answerProperty = "pelkAnswer";

std::unique_ptr<QMessageBox> make(const QString &title, const QString &message, const QString &informative,
                                  const QStringList &buttons)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, title, message);
    box->setInformativeText(informative);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // Three answers get the roles accept, accept, reject and the properties 0, 1, 2. A single
        // answer is both the default and the reject button.
        QPushButton *button = box->addButton(PelkMnemonicText::literal(buttons[i]),
                                             i == buttons.size() - 1 ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        button->setProperty(answerProperty, int(i));
        if (i == 0)
            box->setDefaultButton(button);
    }
    return box;
}
} // namespace

int run(const QString &title, const QString &message, const QString &informative, const QStringList &buttons)
{
    const std::unique_ptr<QMessageBox> box = make(title, message, informative, buttons);
    box->exec();
    const QAbstractButton *clicked = box->clickedButton();
    // Without a clicked button the result is -1, which cannot be taken for answer 0.
    return clicked ? clicked->property(answerProperty).toInt() : -1;
}

} // namespace PelkAlertBox
