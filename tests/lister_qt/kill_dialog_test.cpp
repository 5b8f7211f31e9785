/*
 * Presses each button of the modal kill question and checks the answer AskKill gives back, then
 * builds the dialog for a single row to see its kill-all choice disabled. The press is queued
 * before AskKill is called, since that call returns only after the dialog has closed.
 */
#include "lister/qt/kill_dialog.h"

#include <QPushButton>
#include <QtTest/QTest>

#include "lister/lister_texts.h"
#include "tests/lister_qt/lister_qt_fixture.h"

namespace {

using namespace qim;

TEST(KillDialog, AnswersAndTheKillAllButton) {
    struct Case {
        const char* button;
        int selected;
        int answer;
    };
    const std::vector<Case> cases = {
        {"button1", 3, KILL_OK},
        {"button2", 3, KILL_CANCEL},
        {"button103", 3, KILL_ALL},
        {"button9", 3, KILL_CANCEL},  // Help does nothing; closing the dialog cancels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        test::OnNextDialog<KILLDIAL>([&](KILLDIAL* dialog) {
            EXPECT_EQ(dialog->windowTitle().toStdString(), "Kill Msg");
            EXPECT_EQ(dialog->Question().toStdString(), "Kill 123.MSG ?");
            EXPECT_TRUE(dialog->KillAllEnabled());
            dialog->findChild<QPushButton*>(c.button)->click();
            // The Help button leaves the dialog open, and without this close AskKill would never
            // return.
            if (dialog->isVisible()) dialog->close();
        });
        EXPECT_EQ(KillDialogQuestion(nullptr).AskKill(lister_text::KillQuestion(123), c.selected),
                  c.answer);
    }

    // One selected row: "Kill All" cannot be pressed.
    KILLDIAL single(nullptr, lister_text::KillQuestion(7), 1);
    EXPECT_FALSE(single.KillAllEnabled());
    EXPECT_EQ(single.SelectedCount(), 1);
}

}  // namespace
