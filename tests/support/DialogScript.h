#pragma once

#include "widgets/gui/DialogRunner.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QStringList>

#include <deque>
#include <functional>

namespace vesk::test {

// Answers the modal dialogs of windows under test instead of a user: message boxes are
// recorded and answered from `answers` (their escape button when it runs dry); any other
// dialog goes to `other` (rejected when unset).
struct DialogScript {
    QStringList boxes;  // texts of the boxes, in order
    QStringList titles; // their titles
    std::deque<QMessageBox::StandardButton> answers;
    std::function<void(QDialog&)> other;

    DialogRunner runner() {
        return [this](QDialog& dialog) { handle(dialog); };
    }

    void handle(QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            boxes << box->text();
            titles << box->windowTitle();
            if (!answers.empty()) {
                const QMessageBox::StandardButton answer = answers.front();
                answers.pop_front();
                if (QAbstractButton* button = box->button(answer)) {
                    button->click();
                    return;
                }
            }
            box->reject();
            return;
        }
        if (other)
            other(dialog);
        else
            dialog.reject();
    }
};

} // namespace vesk::test
