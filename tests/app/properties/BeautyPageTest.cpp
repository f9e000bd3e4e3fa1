/*
 * Drives the beauty page inside the video property panel with mouse and key input, then compares
 * what the page shows with what the draft stores. Open selects the clips, switches the panel's
 * host to the beauty sub page and checks that Page() answers, so the clips and their stored values
 * have to be in place before it. Tests that edit keep the saved draft from before the edit and
 * compare it after one Undo, which shows that the whole edit was a single step. BeautyModels adds
 * a loopback model server, to be filled before Open because binding a clip starts the downloads.
 * The last two tests build the page alone, without the panel.
 */
#include "VideoPageFixture.h"

#include "aimodels/U7BeautyRetouchParams.h"
#include "aimodels/U7LocalAi.h"
#include "aimodels/U7ModelStore.h"
#include "properties/PropertyWidgetBase.h"
#include "properties/video/VideoBeautyRetouchPropertySub.h"
#include "shell/controls/AnimPropertyWidget.h"
#include "shell/controls/U7Slider.h"
#include "support/EngineFaces.h"
#include "support/ModelServer.h"
#include "support/Wait.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <chrono>
#include <cmath>

using enum PropertyPageId;

namespace {

using enum BeautyParam;

// The enumerator's position is the offset from the first id, so a parameter at position 3 is
// stored under kFirstId + 3. Moving an enumerator changes the id.
int IdOf(BeautyParam param)
{
    return U7BeautyRetouchParams::kFirstId + static_cast<int>(param);
}

// The key does two jobs: it names the stored value in draft.Set, and it is the object name of the
// row on the page. The lookup relies on kBeautyParams standing in the order of the enum; an entry
// out of place would give another parameter's key without any error.
const char* KeyOf(BeautyParam param)
{
    return kBeautyParams[static_cast<std::size_t>(param)].key;
}

class BeautyPage : public test::VideoPanel {
protected:
    // A failed ASSERT returns from this function alone, not from the test that called it.
    void Open(const std::vector<U7TrackClip*>& clips)
    {
        draft->SelectTrackClip(clips);
        Settle();
        auto* host = qobject_cast<PropertyWidgetBase*>(panel.CurrentHost());
        ASSERT_TRUE(host);
        ASSERT_TRUE(host->SwitchToSubPage(Video_Beauty));
        Settle();
        ASSERT_TRUE(Page());
    }
    // Looked up afresh at each call; null while the panel shows a page of another type.
    VideoBeautyRetouchPropertySub* Page() { return qobject_cast<VideoBeautyRetouchPropertySub*>(panel.CurrentPage()); }
    QCheckBox* FaceSwitch() { return Find<QCheckBox>("beautySwitch"); }
    QLabel* Status() { return Find<QLabel>("beautyStatus"); }
    static std::string Value(U7TrackClip* clip, BeautyParam param) { return Animated(clip, IdOf(param)); }
    // Writes the switch straight into the draft instead of clicking it, so the page meets it as an
    // existing state when it is bound.
    U7TrackClip* VideoWithBeauty(bool on)
    {
        U7TrackClip* clip = draft.Add(Video());
        draft.Set(clip, {{"beauty_enabled", on ? "1" : "0"}});
        return clip;
    }
};

TEST_F(BeautyPage, ASwitchOfTwoClipsThatDisagreeIsMixedAndOneClickTurnsBothOn)
{
    U7TrackClip* on = VideoWithBeauty(true);
    U7TrackClip* off = VideoWithBeauty(false);
    Open({on, off});
    EXPECT_EQ(FaceSwitch()->checkState(), Qt::PartiallyChecked);
    // A mixed switch leaves the rows as disabled as one that is off.
    EXPECT_FALSE(Find<QWidget>("beautyPanel0")->isEnabled());
    const std::string before = draft.Saved();
    QTest::mouseClick(FaceSwitch(), Qt::LeftButton, {}, FaceSwitch()->rect().center());
    EXPECT_EQ(Stored(on, "beauty_enabled"), "1");
    EXPECT_EQ(Stored(off, "beauty_enabled"), "1");
    EXPECT_TRUE(Find<QWidget>("beautyPanel0")->isEnabled());
    // One Undo has to take back the writes to both clips; a step for each clip would leave one of
    // them changed.
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(BeautyPage, ValuesThatDifferAreMixedAndADragOverBothIsOneStepBack)
{
    U7TrackClip* first = VideoWithBeauty(true);
    U7TrackClip* second = VideoWithBeauty(true);
    draft.Set(first, {{KeyOf(SlimFace), "30"}});
    draft.Set(second, {{KeyOf(SlimFace), "70"}});
    Open({first, second});
    Click("beautyCategory1");
    EXPECT_TRUE(IsMixed(KeyOf(SlimFace)));
    // 50 is neither clip's value, so a slider that simply took the first clip's 30 or the second
    // one's 70 fails here.
    EXPECT_EQ(Find(KeyOf(SlimFace))->Slider()->value(), 50);
    // isHidden asks for the widget's own flag, whatever its parents show. The animation control is
    // put away for two clips and offered for one, as the next test checks.
    EXPECT_TRUE(Find<QWidget>(KeyOf(SlimFace))->findChild<AnimPropertyWidget*>()->isHidden());
    const std::string before = draft.Saved();
    Drag(KeyOf(SlimFace));
    EXPECT_EQ(Value(first, SlimFace), Value(second, SlimFace));
    // Equal values could also come from copying the first clip's 30 to the second; this shows that
    // the drag moved the first one too.
    EXPECT_NE(Value(first, SlimFace), "30");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(BeautyPage, ATypedValueOfOneClipIsOneStepAtThePlayHead)
{
    U7TrackClip* video = VideoWithBeauty(true);
    Open({video});
    Click("beautyCategory4");
    EXPECT_FALSE(Find<QWidget>(KeyOf(Teeth))->findChild<AnimPropertyWidget*>()->isHidden());
    // Taken after the category was opened, so that the comparison after the undo covers the typed
    // value alone.
    const std::string before = draft.Saved();
    Type(KeyOf(Teeth), "40");
    EXPECT_EQ(Value(video, Teeth), "40");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(BeautyPage, ResetPutsEveryFaceValueBackInOneStepAndKeepsTheSwitches)
{
    U7TrackClip* video = VideoWithBeauty(true);
    // A face value that goes back to 0, one whose resting point is 50, and one of the body, which
    // the reset leaves at 60.
    draft.Set(video, {{KeyOf(Smooth), "80"}, {KeyOf(BrowPeak), "10"}, {KeyOf(BodySlim), "60"}});
    Open({video});
    Click("beautyCategory5");
    const std::string before = draft.Saved();
    Press("resetBtn");
    EXPECT_EQ(Value(video, Smooth), "0");
    EXPECT_EQ(Value(video, BrowPeak), "50");
    EXPECT_EQ(Value(video, BodySlim), "60");
    EXPECT_EQ(Stored(video, "beauty_enabled"), "1");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(BeautyPage, EachCategoryShowsItsOwnRows)
{
    Open({VideoWithBeauty(true)});
    // For each of four categories, one row that belongs to it and one that does not. The second
    // catches a page that shows its rows all at once.
    const struct {
        int category;
        BeautyParam shown;
        BeautyParam hidden;
    } cases[] = {{0, Pouch, SlimFace}, {2, EyeTilt, Smooth}, {4, Teeth, NoseRoot}, {5, BrowPeak, MouthSize}};
    for (const auto& [category, shown, hidden] : cases) {
        Click(QString("beautyCategory%1").arg(category));
        EXPECT_EQ(Page()->FaceCategory(), category);
        EXPECT_TRUE(Find<QWidget>(KeyOf(shown))->isVisible()) << KeyOf(shown);
        EXPECT_FALSE(Find<QWidget>(KeyOf(hidden))->isVisible()) << KeyOf(hidden);
    }
    EXPECT_TRUE(Find<QWidget>(KeyOf(SmallHead))->isVisible()) << "the body's rows show with every category";
}

/// The model files the beauty store fetches, served by the loopback model server.
class BeautyModels : public BeautyPage {
protected:
    // GTEST_SKIP returns from this function alone, so a test that calls it has to ask IsSkipped()
    // and return by itself. Otherwise it would run on with models missing from the server.
    void ServeAll()
    {
        // The real files where there are any; the face parser and the body pose have none here.
        for (const char* model : {U7BeautyRetouchModelStore::kYuNetFile, U7BeautyRetouchModelStore::kLandmarkerFile,
                                  U7BeautyRetouchModelStore::kPersonDetFile}) {
            const QString real = test::SharedModelAs(model);
            if (real.isEmpty())
                GTEST_SKIP() << "the real " << model << " is not in the shared models folder beside the source tree";
            server.Serve(model, real);
        }
        for (const char* model : {U7BeautyRetouchModelStore::kParsingFile, U7BeautyRetouchModelStore::kPoseFile})
            server.Serve(model, test::MakeStandInModel(model));
    }
    // As a member of the derived class it is destroyed before the panel and the draft of the base
    // class.
    test::ModelServer server;
};

TEST_F(BeautyModels, BindingAClipFetchesTheFiveModelsAndShowsTheProgress)
{
    ServeAll();
    if (IsSkipped())
        return;
    QStringList texts;
    // Connected before Open, since binding the clip starts the download and a later connection
    // could miss the first texts.
    QObject::connect(&U7BeautyRetouchModelStore::Instance(), &U7ModelStore::progressChanged, &panel,
                     [&](int, const QString& text) { texts << text; });
    // The switch is off: the fetch hangs on the binding of a clip, not on beauty being turned on.
    Open({VideoWithBeauty(false)});
    EXPECT_TRUE(Status()->isVisible());
    ASSERT_TRUE(test::WaitUntil([&] { return U7BeautyRetouchModelStore::ModelsReady(); }, std::chrono::minutes(1)));
    // The store can be ready a moment before the page has taken it in, hence a second wait, for
    // the page itself.
    ASSERT_TRUE(test::WaitUntil([&] { return !Find<QProgressBar>("beautyProgress")->isVisible(); }));
    EXPECT_TRUE(Status()->isVisible());
    EXPECT_EQ(Status()->text(), "模型已就绪");
    // The text of the last of the five files is looked up among the collected ones, because the
    // label has moved on to the ready message by now.
    EXPECT_TRUE(texts.contains("正在下载美颜模型（5/5）…")) << texts.join(" | ").toStdString();
    for (const char* model : {U7BeautyRetouchModelStore::kYuNetFile, U7BeautyRetouchModelStore::kLandmarkerFile,
                              U7BeautyRetouchModelStore::kParsingFile, U7BeautyRetouchModelStore::kPersonDetFile,
                              U7BeautyRetouchModelStore::kPoseFile}) {
        // A second request for a file would mean that its download was started twice.
        EXPECT_EQ(server.Requests(model).size(), 1) << model;
        EXPECT_TRUE(QFile::exists(U7ModelStore::ModelPath(model))) << model;
    }
    // The engine takes them up on the next frame that needs them.
    IU7LocalAi* features = U7LocalAi::Load();
    ASSERT_NE(features, nullptr);
    // Face and body are asked about in separate states, so that one that works cannot cover for
    // the other.
    U7BeautyRetouchState face;
    face.faceEnabled = true;
    face.values[static_cast<std::size_t>(BeautyParam::Smooth)] = 80;
    EXPECT_TRUE(features->WouldRetouch(face, true));
    U7BeautyRetouchState body;
    body.bodyEnabled = true;
    body.values[static_cast<std::size_t>(BeautyParam::BodySlim)] = 80;
    EXPECT_TRUE(features->WouldRetouch(body, true));
}

TEST_F(BeautyModels, AFailedDownloadLeavesTheStoresMessageAndTheValuesStillEditable)
{
    ServeAll();
    if (IsSkipped())
        return;
    // Comes after ServeAll, so that one file of the five fails while the others can still be
    // fetched.
    server.Script(U7BeautyRetouchModelStore::kParsingFile, {.status = 500});
    U7TrackClip* video = VideoWithBeauty(true);
    Open({video});
    // Waits for the store to stop instead of for ModelsReady, which a run with a failed file does
    // not reach.
    ASSERT_TRUE(test::WaitUntil([&] { return !U7BeautyRetouchModelStore::Instance().IsDownloading(); },
                                std::chrono::minutes(1)));
    Settle();
    EXPECT_TRUE(Status()->isVisible());
    EXPECT_THAT(Status()->text().toStdString(), testing::StartsWith("下载错误"));
    // A download that ended shows no progress bar stopped part of the way.
    EXPECT_FALSE(Find<QProgressBar>("beautyProgress")->isVisible());
    // A file left behind by the failed answer could be taken for an installed model at the next
    // start.
    EXPECT_FALSE(QFile::exists(U7ModelStore::ModelPath(U7BeautyRetouchModelStore::kParsingFile)));
    Type(KeyOf(Whiten), "35");
    EXPECT_EQ(Value(video, Whiten), "35");
}

// Models installed before this run are loaded to tell whether they are models, which takes a while: the page opens at
// once, says that it prepares them, and once they are found good says nothing more, as when they were known.
TEST_F(BeautyModels, ModelsStillToBeLookedAtLetThePageOpenAtOnceAndThenShowItReady)
{
    for (const char* model : {U7BeautyRetouchModelStore::kYuNetFile, U7BeautyRetouchModelStore::kLandmarkerFile,
                              U7BeautyRetouchModelStore::kPersonDetFile}) {
        const QString real = test::SharedModelAs(model);
        if (real.isEmpty())
            GTEST_SKIP() << "the real " << model << " is not in the shared models folder beside the source tree";
        test::InstallModel(model, real);
    }
    for (const char* model : {U7BeautyRetouchModelStore::kParsingFile, U7BeautyRetouchModelStore::kPoseFile})
        test::InstallModel(model, test::MakeStandInModel(model));
    U7TrackClip* video = VideoWithBeauty(false);
    // Two seconds for a load against the one second allowed below: an Open that waited for a model
    // to load would go past its bound.
    U7LocalAi::SetTestLoadDelay(std::chrono::seconds(2));
    const test::HeldUpTime held;
    Open({video});
    EXPECT_LT(held.Elapsed(), std::chrono::seconds(1));
    EXPECT_TRUE(Status()->isVisible());
    EXPECT_EQ(Status()->text(), "正在准备美颜模型…");
    const bool answered = test::WaitUntil([&] { return !Status()->isVisible(); }, std::chrono::minutes(1));
    // Put back before the assertion, because a failed ASSERT_TRUE returns at once and the static
    // delay would go on slowing the tests that follow.
    U7LocalAi::SetTestLoadDelay({});
    ASSERT_TRUE(answered) << Status()->text().toStdString();
    EXPECT_FALSE(Find<QProgressBar>("beautyProgress")->isVisible());
    EXPECT_EQ(U7BeautyRetouchModelStore::Instance().ReadyIfKnown(), true);
    EXPECT_TRUE(server.Requests(U7BeautyRetouchModelStore::kYuNetFile).isEmpty());
}

/// How far apart the lightest and darkest pixels of a picture are, as the ratio of their relative luminance.
double Contrast(const QImage& picture)
{
    // Undoes the sRGB curve before the channels are weighed. Channels up to 10 take the straight
    // branch (10 / 255 = 0.0392); 128 gives about 0.216, far less than half of the light.
    const auto luminance = [](QRgb pixel) {
        const auto linear = [](int channel) {
            const double c = channel / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        // The weights add up to 1, so black gives 0 and white 1.
        return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
    };
    // Both start at the opposite end, so the first pixel sets both. A picture without pixels
    // leaves them there and gives 0.05 / 1.05, about 0.05, which fails the bound of the test
    // below.
    double darkest = 1;
    double lightest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const double l = luminance(picture.pixel(x, y));
            darkest = std::min(darkest, l);
            lightest = std::max(lightest, l);
        }
    }
    // The 0.05 keeps the divisor above zero. One flat colour gives 1; black on white gives 1.05 /
    // 0.05 = 21.
    return (lightest + 0.05) / (darkest + 0.05);
}

TEST(BeautyPageLook, TheChosenCategoryStaysReadableWhileBeautyIsOff)
{
    const test::AppDraft draft;
    VideoBeautyRetouchPropertySub page;
    page.resize(400, 600);
    page.show();
    auto* chosen = page.findChild<QPushButton*>("beautyCategory0");
    ASSERT_TRUE(chosen);
    // Chosen and disabled at once is the state in question; without both, the measurement below
    // would tell nothing about it.
    ASSERT_TRUE(chosen->isChecked());
    ASSERT_FALSE(chosen->isEnabled());
    // Inside the rounded corners, so that only the button's own colours are measured.
    const QImage face = chosen->grab(chosen->rect().adjusted(4, 4, -4, -4)).toImage();
    // A caption that faded into its ground would bring the ratio towards 1.
    EXPECT_GE(Contrast(face), 2.5);
}

TEST(BeautyPageLanguage, EnglishWidensTheCaptions)
{
    // The draft brings the language, so each round makes a new draft and then a new page under it.
    for (const auto& [language, width] : {std::pair{test::Language::Chinese, 60}, {test::Language::English, 120}}) {
        test::AppDraft draft(language);
        VideoBeautyRetouchPropertySub page;
        const auto* row = page.findChild<PropertyRow*>(KeyOf(EyeSize));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Caption()->width(), width);
        EXPECT_EQ(row->Caption()->text(), language == test::Language::English ? "Bigger eyes" : "大眼");
    }
}

} // namespace
