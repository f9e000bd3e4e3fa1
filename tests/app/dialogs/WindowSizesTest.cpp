/*
 * Opens each dialog under test in Chinese and in English and measures what is on the screen. A
 * test parameter pairs a dialog's maker and expected size with a language; the test starts a
 * session in that language, then makes and shows the dialog. Sizes are read once the window is
 * exposed, because a layout that has not run proves nothing.
 */
#include "editor/dialogs/AboutWindow.h"
#include "editor/dialogs/FeedbackDialog.h"
#include "resources/dialogs/DeleteLibraryItemDialog.h"
#include "resources/dialogs/MaterialIncompatibleDialog.h"
#include "resources/dialogs/TextFeatureConflictDialog.h"
#include "support/AppSession.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace test;

namespace {

struct SizedDialog {
    const char* name;
    // A maker, not a dialog: parameters are built outside the test body, and the dialog has to
    // wait for its own test's session.
    std::function<QDialog*()> make;
    QSize size;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in a failure, not the
// struct's bytes.
void PrintTo(const SizedDialog& dialog, std::ostream* out)
{
    *out << dialog.name;
}

class EveryDialog : public testing::TestWithParam<std::tuple<SizedDialog, Language>> {};

// A dialog that is given a size keeps it on the screen, in either language, and every text and button in it is whole.
TEST_P(EveryDialog, OpensAtItsOwnSizeWithNothingCutOff)
{
    const auto& [sized, language] = GetParam();
    AppSession session(language);
    std::unique_ptr<QDialog> dialog(sized.make());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Lets the event loop take in any resize or layout that follows the exposure.
    QTest::qWait(50);
    const QSize shown = dialog->windowHandle()->size();
    EXPECT_EQ(shown, sized.size) << shown.width() << " x " << shown.height();
    EXPECT_EQ(dialog->size(), shown);
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // A wrapped label's height depends on the width it was given, so its plain size hint would
        // not do.
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_LE(needed, label->height()) << label->text().toStdString();
        if (!label->wordWrap())
            EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
    }
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible())
            EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, EveryDialog,
    testing::Combine(
        testing::Values(
            SizedDialog{"DeleteLibraryItem", [] { return new DeleteLibraryItemDialog; }, {480, 188}},
            SizedDialog{"MaterialIncompatible", [] { return new MaterialIncompatibleDialog; }, {480, 168}},
            SizedDialog{"TextFeatureConflict", [] { return new TextFeatureConflictDialog("文本动画"); }, {480, 168}},
            SizedDialog{"Feedback", [] { return new FeedbackDialog; }, {400, 300}},
            SizedDialog{"About", [] { return new AboutWindow(nullptr); }, {539, 409}}),
        testing::Values(Language::Chinese, Language::English)),
    [](const auto& info) {
        // Gives names such as "About" and "AboutInEnglish": a suite's names have to differ.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Language::English ? "InEnglish" : "");
    });

} // namespace
