#include "editor/dialogs/CoverSelectDialog.h"
#include "editor/dialogs/ExportPropertyDialog.h"
#include "editor/dialogs/ExportSuccessDialog.h"
#include "properties/PropertyWidget.h"
#include "shell/controls/NumberField.h"
#include "support/AppEditor.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace test;
using namespace std::chrono_literals;

namespace {

void Click(QWidget& dialog, const char* button)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
}

class Export : public testing::Test {
protected:
    Export() { editor.Add(MakeVideo("film.mp4", {.frames = 25})); }

    bool Succeeded() const { return editor.window.findChild<ExportSuccessDialog*>(); }

    AppEditor editor;
    const QString file = ScratchPath("out/影片.mov");
};

TEST_F(Export, AnExistingFileIsReplacedOnlyWithConsent)
{
    WriteFile(file, "precious");
    editor.prompts.buttons = {1, 0};
    editor.Export(file);
    EXPECT_EQ(ReadFile(file), "precious");
    EXPECT_FALSE(Succeeded());

    editor.Export(file, [](QWidget& dialog) {
        dialog.findChild<QComboBox*>("comboBox_bitrate")->setCurrentIndex(3);
        dialog.findChild<QLineEdit*>("lineEdit_bitRate")->setText("7");
    });
    EXPECT_TRUE(Succeeded());
    EXPECT_EQ(DecodeFrames(file).size(), 25);
    EXPECT_EQ(editor->GetExportSetting().customizedBitRate, 100);
}

TEST_F(Export, AFailureIsReportedAndTheMonitorGoesOn)
{
    editor.Export(WriteFile(ScratchPath("file"), "x") + "/film.mp4");
    EXPECT_EQ(editor.prompts.texts.size(), 1);
    EXPECT_FALSE(Succeeded());
    editor->Preview(Frame(7));
    EXPECT_TRUE(editor.MonitorShows(7));
}

TEST_F(Export, ACancelLeavesNoFile)
{
    WhenDialogOpens("ProgressDialog", [](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    editor.Export(file);
    EXPECT_TRUE(QFileInfo(file).dir().isEmpty());
    EXPECT_FALSE(Succeeded());
    EXPECT_TRUE(editor.prompts.texts.isEmpty());
}

TEST_F(Export, AChosenCoverOutlivesACancelledDialog)
{
    WhenDialogOpens("CoverSelectDialog", [](QWidget& dialog) {
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&dialog, Qt::Key_Right);
        RunEventsFor(200ms);
        Click(dialog, "button_select");
    });
    WhenDialogOpens("ExportPropertyDialog", [](QWidget& dialog) {
        Click(dialog, "editCoverBtn");
        Click(dialog, "pushButton_cancel");
    });
    editor.window.DoExport(&editor.window);
    editor.Export(file, [](QWidget& dialog) {
        EXPECT_EQ(NumberOf(dynamic_cast<ExportPropertyDialog&>(dialog).GetCoverImage().ToQImage()), 3);
    });
}

TEST_F(Export, CtrlEExportsAlsoFromANumberBoxOfThePropertyPanel)
{
    editor->SelectTrackClip({editor->GetClip(0, 0)});
    QLineEdit* edit = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (NumberField* box : editor.window.findChild<PropertyWidget*>()->findChildren<NumberField*>()) {
            if (box->isVisible() && box->GetEdit()->isEnabled())
                edit = box->GetEdit();
        }
        return edit != nullptr;
    }));
    edit->setFocus();

    test::Export(*edit, file);
    EXPECT_TRUE(Succeeded());
    EXPECT_EQ(DecodeFrames(file).size(), 25);
}

TEST_F(Export, ACoverFileMustBeAPicture)
{
    CoverSelectDialog dialog(&editor.window);
    dialog.show();
    editor.prompts.files = {{WriteFile(ScratchPath("broken.png"), "x")}, {MakePicture("cover.png", {160, 90}, 9)}};
    for (const char* button : {"button_local", "pushButton_browser", "button_select"})
        Click(dialog, button);
    EXPECT_TRUE(dialog.isVisible());
    for (const char* button : {"pushButton_browser", "button_select"})
        Click(dialog, button);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(NumberOf(dialog.getCoverImage()), 9);
}

} // namespace
