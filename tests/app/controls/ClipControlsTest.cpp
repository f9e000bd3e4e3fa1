/*
 * Drives three controls through real mouse clicks and checks what reaches the draft, the font
 * manager and the session. The key buttons act on clip properties, so a click shows up as keys, as
 * the current time and as one step to undo. The font chooser talks to a scripted cloud service,
 * and the generate button asks the session whether a user is logged in. Service and session are
 * created before the control that needs them.
 */
#include "shell/controls/AnimPropertyWidget.h"
#include "shell/controls/FontListPopup.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/U7FontComboBox.h"

#include "services/U7CloudFontManager.h"
#include "support/AppInput.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Wait.h"
#include "text/U7FontDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <gtest/gtest.h>

using test::Frame;

TEST(KeyframeButtons, KeyBoundPropertiesTogetherInOneStepAndJumpBetweenKeys)
{
    test::AppDraft draft;
    U7TrackClip* clip = draft.Add(test::MakeVideo("footage.mp4"));
    U7AnimPropertyInterface* width = clip->GetAnimProperty(U7TrackClip::kScaleXId);
    U7AnimPropertyInterface* height = clip->GetAnimProperty(U7TrackClip::kScaleYId);
    width->AddKey(10, 333);
    height->AddKey(40, 1333);
    AnimPropertyWidget buttons;
    // The null between the two properties is deliberate: a list with gaps can be bound.
    buttons.BindProperties(clip, {width, nullptr, height});
    const auto click = [&](const char* name) {
        // The buttons are told the current frame before each click, because the click before may
        // have moved the time.
        buttons.UpdateProperty(draft->GetCurTime().getFrameNo());
        QTest::mouseClick(buttons.findChild<QPushButton*>(name), Qt::LeftButton);
    };

    // Width has its key at 10 and height at 40. The first click on label_key adds the key that
    // height lacks at 10, the second removes both, and a single undo brings both back.
    click("label_next");
    EXPECT_EQ(draft->GetCurTime(), Frame(10));
    click("label_key");
    EXPECT_EQ(height->GetKeyTimes(), (std::vector{10, 40}));
    click("label_key");
    EXPECT_FALSE(width->HasKey(10) || height->HasKey(10));
    draft.Undo();
    EXPECT_TRUE(width->HasKey(10) && height->HasKey(10));

    draft->Preview(Frame(50));
    buttons.BindProperty(clip, width);
    buttons.BindAssociateProperty(height, [](U7TrackClip*) { return true; });
    click("label_key");
    EXPECT_TRUE(width->HasKey(50) && height->HasKey(50));
    // Height also has a key at 40, nearer to 50 than the one at 10. Landing on 10 shows that the
    // jump follows the keys of the bound property, not those of its associate.
    click("label_pre");
    EXPECT_EQ(draft->GetCurTime(), Frame(10));
}

TEST(FontChooser, SearchesAndSelectsACloudFontOnlyOnceItIsDownloaded)
{
    const QString cloudFont = "云端黑体";
    const test::CloudService service;
    const test::AppSession session;
    ASSERT_TRUE(test::WaitUntil([&] { return U7CloudFontManager::GetInstance()->IsCloudFont(cloudFont); }));
    U7FontComboBox chooser;
    ASSERT_TRUE(test::ShowActive(chooser));
    const QSignalSpy changes(&chooser, &U7FontComboBox::fontChanged);
    const auto pick = [&](const QString& search) {
        // The popup may not exist before the first opening and may still be showing after a failed
        // pick, so the button is clicked only when no popup is visible.
        if (!chooser.findChild<FontListPopup*>() || !chooser.findChild<FontListPopup*>()->isVisible())
            QTest::mouseClick(chooser.findChild<QPushButton*>(), Qt::LeftButton);
        chooser.findChild<QLineEdit*>()->setText(search);
        // The click lands near the top of the list, so the search must have brought the wanted
        // font there.
        QTest::mouseClick(chooser.findChild<QListWidget*>()->viewport(), Qt::LeftButton, {}, {60, 15});
    };

    pick("dejavu ser");
    EXPECT_EQ(chooser.currentFont(), "DejaVu Serif");

    const QString path = QUrl(U7CloudFontManager::GetInstance()->GetFontUrl(cloudFont)).path();
    service.Script(path, {.status = 404, .times = test::Fault::kAlways});
    pick(cloudFont);
    EXPECT_TRUE(test::WaitUntil([&] {
        return std::ranges::any_of(chooser.findChildren<QLabel*>(),
                                   [](QLabel* label) { return label->text() == "下载失败" && !label->isHidden(); });
    }));
    // The one change is the earlier pick of DejaVu Serif; the failed download reports none.
    EXPECT_EQ(changes.size(), 1);

    service.Release(path);
    pick(cloudFont);
    EXPECT_TRUE(test::WaitUntil([&] { return chooser.currentFont() == cloudFont; }));
    EXPECT_TRUE(U7FontDatabase::GetInstance()->HasFont(cloudFont));
}

TEST(GenerateButton, LetsOnlyALoggedInUserThrough)
{
    const test::CloudService service;
    test::AppSession session;
    ProcessButtonWidget strip("开始生成");
    EXPECT_FALSE(strip.checkProcessBtnClicked());
    EXPECT_EQ(session.prompts.texts.last(), "请先登录以使用该功能");
    session.LogIn(service.SignIn());
    EXPECT_TRUE(strip.checkProcessBtnClicked());
}
