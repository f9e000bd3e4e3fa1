#include "TimelineHands.h"

#include "editing/U7CommandManager.h"
#include "editor/MainWindow.h"
#include "editor/dialogs/ExportSuccessDialog.h"
#include "home/DraftItem.h"
#include "home/InitialWidget.h"
#include "kit/Translations.h"
#include "plugins/U7FilterClip.h"
#include "plugins/U7Transition.h"
#include "properties/PropertyWidget.h"
#include "resources/ItemGrid.h"
#include "resources/ManagerItem.h"
#include "session/U7ProjectManager.h"
#include "shell/PageSubType.h"
#include "shell/PageType.h"
#include "shell/controls/ClickableLabel.h"
#include "shell/controls/NumberBox.h"
#include "support/AppEditor.h"
#include "support/AppSession.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace test;

namespace {

/// The start window over the editor's real window, as the launcher makes them, with a new draft open in it.
class MainRoad : public testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        U7ProjectManager::MarkNewUserOnboardingFinished();
        home.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));
        QTest::mouseClick(home.findChild<QWidget*>("widget_create"), Qt::LeftButton);
        ASSERT_TRUE(EditorIsUp());
        hands.emplace(Editor()->timelineWidget());
    }

    MainWindow* Editor() const { return static_cast<MainWindow*>(home.Editor()); }
    bool EditorIsUp() const
    {
        return WaitUntil([&] { return Editor() && Editor()->isVisible() && !home.isVisible(); });
    }
    static std::vector<U7TrackClip*> Clips(ResourceType type)
    {
        std::vector<U7TrackClip*> clips;
        for (U7TrackClip* clip : U7Cutter::Instance().GetClips()) {
            if (clip->GetType() == type)
                clips.push_back(clip);
        }
        return clips;
    }
    static void Settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    /// @name The resource panel
    /// @{
    static QList<ManagerItem*> TilesOf(QWidget* page)
    {
        auto* grid = qobject_cast<ItemGrid*>(page);
        grid = grid ? grid : page->findChild<ItemGrid*>();
        return grid ? grid->Items() : QList<ManagerItem*>();
    }
    /// By its caption, or by the name of its material where the caption is that of the other language.
    ManagerItem* Tile(PageType category, PageSubType tab, const QString& name) const
    {
        QWidget* page = Editor()->switchPage(category, tab);
        ManagerItem* found = nullptr;
        (void)WaitUntil([&] {
            for (ManagerItem* item : TilesOf(page)) {
                if (item->GetText() == Tr(qPrintable(name)) || item->GetMaterial()->GetFilePath() == name)
                    found = item;
            }
            return found != nullptr;
        });
        return found;
    }
    /// With the page's import button and the file dialog.
    ManagerItem* Import(PageType category, PageSubType tab, const QString& file)
    {
        QWidget* page = Editor()->switchPage(category, tab);
        const qsizetype before = TilesOf(page).size();
        session.prompts.files << QStringList{file};
        for (QPushButton* button : page->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text() == Tr("导入"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
        if (!WaitUntil([&] { return TilesOf(page).size() > before; }, std::chrono::minutes(1)))
            return nullptr;
        return TilesOf(page).last();
    }
    /// What a drag of the tile carries, let go there.
    void DropTile(ManagerItem* item, const QPoint& point) const
    {
        const std::unique_ptr<QMimeData> data(item->MakeDragData());
        hands->Drop(*data, point);
    }
    /// Onto a new track at the top; returns the clip of that kind that is new.
    U7TrackClip* DropOnTop(ManagerItem* item, int frame) const
    {
        if (!item)
            return nullptr;
        const ResourceType type = item->GetMaterial()->GetType();
        const std::size_t before = Clips(type).size();
        DropTile(item, {hands->XOf(frame), 2});
        const auto after = Clips(type);
        return after.size() > before ? after.back() : nullptr;
    }
    /// @}

    /// @name The property panel
    /// @{
    PropertyWidget* Panel() const { return Editor()->findChild<PropertyWidget*>(); }
    template <class Widget = QWidget>
    Widget* Find(const QString& name) const
    {
        Settle();
        for (Widget* widget : Panel()->findChildren<Widget*>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }
    /// A title button of a host or, below it, of a page; `which` counts those that read the same.
    void Open(const char* title, int which = 0) const
    {
        Settle();
        for (QPushButton* button : Panel()->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text() == Tr(title) && which-- == 0) {
                QTest::mouseClick(button, Qt::LeftButton);
                Settle();
                return;
            }
        }
        ADD_FAILURE() << "no title " << title;
    }
    void Type(const QString& row, const QString& text) const
    {
        QWidget* shown = Find(row);
        ASSERT_TRUE(shown) << qPrintable(row);
        auto* edit = shown->findChild<QLineEdit*>();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        Settle();
    }
    void Click(const QString& name) const
    {
        QWidget* shown = Find(name);
        ASSERT_TRUE(shown) << qPrintable(name);
        QTest::mouseClick(shown, Qt::LeftButton);
        Settle();
    }
    /// @}

    /// @name The film
    /// Frames at 30 a second: a numbered video cut at 40, its first part at double speed and its second slowed in
    /// the middle by a curve, in grey, a slide between them; an old-film filter over the first part, a vignette
    /// over the slide, a green title from 1 s with a fade, a round magenta sticker low in the picture that moves
    /// from left to right, a blinking sticker at the bottom left after the video, and music from 1 s for 2 s.
    /// @{
    void MakeFilm()
    {
        U7TrackClip* film = DropOnTop(Import(PageType::Media, PageSubType::Local_Media, Film()), 0);
        ASSERT_TRUE(film);
        hands->Seek(kCut);
        hands->Click(film);
        QTest::keyClick(Editor(), Qt::Key_B, Qt::ControlModifier);
        ASSERT_EQ(Draft::Layout(), "0-40 40-120");
        U7TrackClip* fast = U7Cutter::Instance().GetClip(0, 0);
        U7TrackClip* slowed = U7Cutter::Instance().GetClip(0, 1);

        hands->Click(fast);
        Open("Speed");
        auto* speed = Find<NumberBox>("speedBox");
        ASSERT_TRUE(speed);
        for (int step = 0; step < 10; ++step)
            QTest::mouseClick(speed->findChild<QPushButton*>("upBtn"), Qt::LeftButton);
        hands->Click(slowed);
        Open("Speed");
        Open("曲线变速");
        QWidget* bulletTime = Find("BulletTime.png");
        ASSERT_TRUE(bulletTime);
        QTest::mouseClick(bulletTime->findChild<ClickableLabel*>(), Qt::LeftButton);
        Settle();
        // The faster part leaves a gap, which the second closes.
        hands->DragBy(hands->BlockOf(slowed).center(), hands->Travel(-kCut / 2));
        ASSERT_EQ(Draft::Layout(), "0-20 20-59");

        Open("Adjust");
        Type("saturation", "-100");

        const QPoint cut(hands->XOf(kSeam), hands->BlockOf(fast).center().y());
        DropTile(Tile(PageType::Transition, PageSubType::Local_Transition, "水平平移"), cut - QPoint(3, 0));
        ASSERT_TRUE(fast->GetTransition(false));
        DragThrough(hands->Viewport(), {cut});
        Type("timeLen", "0.4");

        U7TrackClip* filter = DropOnTop(Tile(PageType::Filter, PageSubType::Local_Filter, "怀旧"), 0);
        ASSERT_TRUE(filter);
        hands->TrimTo(filter, kSeam - 3);
        Type("intensity", "90");
        U7TrackClip* vignette = DropOnTop(Tile(PageType::Effect, PageSubType::Shader_Effect, "Vignette"), kSeam - 3);
        ASSERT_TRUE(vignette);
        hands->TrimTo(vignette, 6);

        U7TrackClip* title = DropOnTop(Tile(PageType::Text, PageSubType::Default_Text, "默认文本"), kTitleFrom);
        ASSERT_TRUE(title);
        hands->Click(title);
        auto* words = Find<QTextEdit>("textEdit");
        ASSERT_TRUE(words);
        words->selectAll();
        QTest::keyClicks(words, "TITLE");
        Type("fontSize", "100");
        session.prompts.colors << QColor(0, 255, 0);
        Click("color_btn");
        Open("动画");
        Open("入场");
        Click("fade_in");

        U7TrackClip* sticker = DropOnTop(Import(PageType::Decal, PageSubType::Local_Decal, Sticker()), 0);
        ASSERT_TRUE(sticker);
        hands->TrimTo(sticker, 60);
        hands->Seek(0);
        hands->Click(sticker);
        Type("y", "-300");
        Type("x", "-300");
        QWidget* x = Find("x");
        ASSERT_TRUE(x);
        QTest::mouseClick(x->findChild<QWidget*>("label_key"), Qt::LeftButton);
        hands->Seek(kStickerRight);
        hands->Click(sticker);
        Type("x", "300");
        Open("Mask");
        Click("maskShape3");

        U7TrackClip* blink = DropOnTop(Import(PageType::Decal, PageSubType::Local_Decal, Blink()), kBlinkFrom);
        ASSERT_TRUE(blink);
        hands->TrimTo(blink, 45);
        hands->Click(blink);
        // The sticker page was left at the mask.
        Open("基础", 1);
        Type("x", "-600");
        Type("y", "-300");

        ASSERT_TRUE(
            DropOnTop(Import(PageType::Audio, PageSubType::Local_Audio, MakeSound("music.wav", 2)), kMusicFrom));
        ASSERT_EQ(session.prompts.texts.join('|').toStdString(), "");
    }
    static QString Film() { return MakeVideo("film.mp4", {.frames = 120}); }
    static QString Sticker()
    {
        const QString file = ScratchPath("sticker.png");
        Ffmpeg({"-f", "lavfi", "-i", "color=c=0xff00ff:s=480x360", "-frames:v", "1", "-y", file});
        return file;
    }
    /// A moving sticker: red for half a second, then blue, over and over.
    static QString Blink()
    {
        const QString file = ScratchPath("blink.gif");
        Ffmpeg({"-f", "lavfi", "-i",
                "color=c=red:s=120x120:r=10:d=0.5[a];color=c=blue:s=120x120:r=10:d=0.5[b];[a][b]concat=n=2:v=1[out0]",
                "-loop", "0", "-y", file});
        return file;
    }
    /// Saves and leaves the editor for the start window; returns the draft's item in its list.
    DraftItem* Leave()
    {
        const QString folder = U7Cutter::Instance().GetProjectPath();
        QTest::keyClick(Editor(), Qt::Key_S, Qt::ControlModifier);
        Editor()->close();
        if (!WaitUntil([&] { return home.isVisible() && !Editor()->isVisible(); }))
            return nullptr;
        for (DraftItem* item : home.findChildren<DraftItem*>()) {
            if (item->Folder() == folder)
                return item;
        }
        return nullptr;
    }
    /// Its press opens it, and the list that held it may go with the start window's next look at the drafts.
    static void OpenFromList(DraftItem* draft)
    {
        const QPointer<QWidget> thumbnail = draft->findChild<QWidget*>("thumbnail");
        QTest::mousePress(thumbnail, Qt::LeftButton);
        if (thumbnail)
            QTest::mouseRelease(thumbnail, Qt::LeftButton);
    }
    /// Saves and leaves the editor, and opens the draft again from the list of the start window.
    void Reopen()
    {
        const QString folder = U7Cutter::Instance().GetProjectPath();
        DraftItem* draft = Leave();
        ASSERT_TRUE(draft);
        OpenFromList(draft);
        ASSERT_TRUE(EditorIsUp());
        ASSERT_EQ(U7Cutter::Instance().GetProjectPath(), folder);
    }
    /// The edits as the user made them, read from the draft.
    static std::vector<std::string> Edits()
    {
        std::vector<std::string> edits{Draft::Layout()};
        const auto add = [&](const QString& edit) { edits.push_back(edit.toStdString()); };
        for (U7TrackClip* clip : U7Cutter::Instance().GetClips()) {
            ParamMap stored;
            clip->GetParameters(stored, false);
            const auto value = [&](const char* key) { return QString::fromStdString(stored[key]); };
            const QString at = QString::number(clip->GetTrackPos().frameNum()) + ": ";
            switch (clip->GetType()) {
            case ResourceType::Video:
                add(at + "speed " + value("play_speed") + " curve " + value("speed_curve_type") + " saturation " +
                    value("saturation"));
                if (const U7Transition* slide = clip->GetTransition(false))
                    add(at + "transition " + slide->GetTransitionName() + " " + QString::number(slide->GetTimeLen()) +
                        " ms");
                break;
            case ResourceType::Text:
                add(at + "text " + value("text") + " size " + value("fontSize") + " colour " + value("color_r") + "," +
                    value("color_g") + "," + value("color_b") + " enter " + value("text_enter_anim"));
                break;
            case ResourceType::Decal: {
                QStringList keys;
                for (const int key : clip->GetAnimProperty(U7TrackClip::kPositionId)->GetKeyTimes())
                    keys << QString::number(key);
                add(at + "sticker mask " + value("mask_type") + " moved at " + keys.join(","));
                break;
            }
            case ResourceType::Filter:
                add(at + "filter " + static_cast<const U7FilterClip*>(clip)->GetFilterName() + " " +
                    QString::number(static_cast<const U7FilterClip*>(clip)->GetIntensity()));
                break;
            default: add(at + QFileInfo(clip->GetFilepath()).fileName()); break;
            }
        }
        return edits;
    }
    static constexpr int kCut = 40;
    /// Where the first part ends at double speed.
    static constexpr int kSeam = 20;
    static constexpr int kTitleFrom = 30;
    static constexpr int kMusicFrom = 30;
    static constexpr int kStickerRight = 50;
    static constexpr int kBlinkFrom = 60;
    /// @}

    AppSession session{GetParam()};
    InitialWidget home{{}, [] { return std::make_unique<MainWindow>(); }};
    std::optional<TimelineHands> hands;
};

TEST_P(MainRoad, EveryEditOfTheFilmIsThereAfterReopeningItFromTheStartWindow)
{
    ASSERT_NO_FATAL_FAILURE(MakeFilm());
    const auto made = Edits();
    EXPECT_EQ(made, (std::vector<std::string>{
                        "30-90 | 0-20 ~ 20-59 | 0-17 | 17-23 | 30-105 | 0-60 | 60-105",
                        "30: music.wav",
                        "0: speed 2.000000 curve 0 saturation 0.000000",
                        "0: transition " + Tr("水平平移").toStdString() + " 400 ms",
                        "20: speed 1.000000 curve 4 saturation -1.000000",
                        "0: filter " + Tr("怀旧").toStdString() + " 0.9",
                        "17: Vignette",
                        "30: text TITLE size 100 colour 0,255,0 enter fade_in",
                        "0: sticker mask 3 moved at 0,50",
                        "60: sticker mask 0 moved at ",
                    }));
    const std::string saved = Draft::Saved();
    DraftItem* draft = Leave();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->findChildren<QLabel*>().last()->text(), "00:00:03.15");
    OpenFromList(draft);
    ASSERT_TRUE(EditorIsUp());
    EXPECT_EQ(Edits(), made);
    EXPECT_EQ(Draft::Saved(), saved);
    // And what was imported is still at hand.
    const struct {
        PageType category;
        PageSubType tab;
        const char* name;
    } imported[] = {{PageType::Media, PageSubType::Local_Media, "film.mp4"},
                    {PageType::Decal, PageSubType::Local_Decal, "sticker.png"},
                    {PageType::Audio, PageSubType::Local_Audio, "music.wav"}};
    for (const auto& [category, tab, name] : imported) {
        QStringList names;
        (void)WaitUntil(
            [&] {
                names.clear();
                for (const ManagerItem* item : TilesOf(Editor()->switchPage(category, tab)))
                    names << item->GetText();
                return names.contains(name);
            },
            std::chrono::seconds(5));
        EXPECT_TRUE(names.contains(name)) << qPrintable(names.join(' ')) << " for " << qPrintable(name);
    }

    // The sticker's keyframe buttons lead from one of its two places to the other.
    U7TrackClip* sticker = Clips(ResourceType::Decal).front();
    hands->Seek(kStickerRight / 2);
    hands->Click(sticker);
    Open("基础", 1);
    ASSERT_TRUE(Find("x"));
    for (const auto& [button, frame] : {std::pair{"label_next", kStickerRight}, std::pair{"label_pre", 0}}) {
        QTest::mouseClick(Find("x")->findChild<QWidget*>(button), Qt::LeftButton);
        EXPECT_EQ(U7Cutter::Instance().GetCurTime(), Frame(frame)) << button;
    }
}

bool IsMagenta(QRgb colour)
{
    return qRed(colour) > 200 && qGreen(colour) < 70 && qBlue(colour) > 200;
}

bool IsGrey(QRgb colour)
{
    return std::max({qRed(colour), qGreen(colour), qBlue(colour)}) -
               std::min({qRed(colour), qGreen(colour), qBlue(colour)}) <
           25;
}

/// Of the bright green of the title, in its part of the picture; the green quarter of the video is darker.
int TitlePixels(const QImage& frame)
{
    int count = 0;
    for (int y = 65; y < 120; ++y) {
        for (int x = 90; x < 230; ++x) {
            const QRgb colour = frame.pixel(x, y);
            count += qGreen(colour) > 200 && qRed(colour) < 80 && qBlue(colour) < 80;
        }
    }
    return count;
}

TEST_P(MainRoad, UndoingTheWholeFilmEmptiesTheTimelineAndRedoingItMakesItAgain)
{
    ASSERT_NO_FATAL_FAILURE(MakeFilm());
    const std::string made = Draft::Saved();
    const auto edits = Edits();
    int steps = 0;
    for (; U7CommandManager::Instance()->CanUndo() && steps < 200; ++steps)
        QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Draft::Layout(), "");
    while (U7CommandManager::Instance()->CanRedo() && steps-- > 0)
        QTest::keyClick(Editor(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Edits(), edits);
    EXPECT_EQ(Draft::Saved(), made);
}

TEST_P(MainRoad, TheExportedFilmShowsEveryEditAsTheMonitorDoes)
{
    ASSERT_NO_FATAL_FAILURE(MakeFilm());
    ASSERT_NO_FATAL_FAILURE(Reopen());
    // Where the sticker is, in a picture of 320 x 180: 300 below the middle of 1920 x 1080, 300 either side.
    const QPoint left(110, 140);
    const QPoint right(210, 140);

    // Played from the start, the monitor runs on through the slowed shot to the title.
    hands->Seek(0);
    QTest::keyClick(Editor(), Qt::Key_Space);
    EXPECT_TRUE(U7Cutter::Instance().IsPlaying());
    EXPECT_TRUE(WaitUntil([&] { return TitlePixels(MonitorOf(*Editor()).scaled(320, 180)) > 150; }));
    QTest::keyClick(Editor(), Qt::Key_Space);
    EXPECT_TRUE(U7Cutter::Instance().IsPause());
    EXPECT_GT(U7Cutter::Instance().GetCurTime().frameNum(), kTitleFrom);

    const QString file = ScratchPath(QString("成片%1.mp4").arg(int(GetParam())));
    Export(*Editor(), file);
    ASSERT_TRUE(Editor()->findChild<ExportSuccessDialog*>());
    EXPECT_EQ(session.prompts.texts.join('|').toStdString(), "");
    const QJsonObject video = Probe(file)["streams"].toArray().first().toObject();
    EXPECT_EQ(video["codec_name"].toString(), "h264");
    EXPECT_EQ(video["height"].toInt(), 480);
    const auto frames = DecodeFrames(file);
    ASSERT_EQ(frames.size(), 105);
    std::vector<int> numbers;
    for (const QImage& frame : frames)
        numbers.push_back(NumberOf(frame));

    // Double speed up to the slide, which takes the 0.4 s around the seam.
    constexpr int kSlideFrom = kSeam - 6;
    constexpr int kSlideTo = kSeam + 6;
    for (int n = 0; n < kSlideFrom; ++n)
        EXPECT_EQ(numbers[n], 2 * n) << n;
    // Halfway through, the grey second shot has come in from the left over the coloured first.
    EXPECT_TRUE(IsGrey(frames[kSeam].pixel(20, 40)));
    EXPECT_GT(qGreen(frames[kSeam].pixel(300, 40)) - qRed(frames[kSeam].pixel(300, 40)), 40);
    // The vignette over the slide darkens the corners.
    EXPECT_LT(qGray(frames[kSeam].pixel(3, 177)), qGray(frames[kSlideTo + 4].pixel(3, 177)) * 3 / 4);
    // The curve: fast at first, slow in the middle, fast at the end, to the shot's end.
    const auto pace = [&](int from, int to) { return double(numbers[to] - numbers[from]) / (to - from); };
    EXPECT_GT(double(numbers[kSlideTo] - kCut) / (kSlideTo - kSeam), 3) << numbers[kSlideTo];
    EXPECT_LT(pace(kSlideTo + 4, 52), 1);
    EXPECT_GT(pace(53, 58), 3);
    EXPECT_GE(numbers[58], 110);
    EXPECT_TRUE(std::is_sorted(numbers.begin() + kSlideTo, numbers.begin() + 59));
    EXPECT_EQ(numbers[59], 0) << "black after the video";

    for (int n = 0; n < kSlideFrom; ++n) {
        // The old-film filter takes the blue out of the blue quarter.
        const QRgb blue = frames[n].pixel(20, 160);
        EXPECT_GT(qRed(blue), 90) << n;
        EXPECT_LT(qBlue(blue), 150) << n;
    }
    for (int n = kSlideTo; n < 59; ++n) {
        EXPECT_TRUE(IsGrey(frames[n].pixel(280, 40))) << n;
        EXPECT_TRUE(IsGrey(frames[n].pixel(280, 165))) << n;
    }

    // Round, and from left to right.
    EXPECT_TRUE(IsMagenta(frames[0].pixel(left)));
    EXPECT_FALSE(IsMagenta(frames[0].pixel(right)));
    EXPECT_TRUE(IsMagenta(frames[kStickerRight].pixel(right)));
    EXPECT_FALSE(IsMagenta(frames[kStickerRight].pixel(left)));
    for (const QPoint& corner : {QPoint(-36, -26), QPoint(36, 26), QPoint(32, 0)}) {
        EXPECT_FALSE(IsMagenta(frames[0].pixel(left + corner))) << corner.x();
        EXPECT_FALSE(IsMagenta(frames[kStickerRight].pixel(right + corner))) << corner.x();
    }
    EXPECT_FALSE(IsMagenta(frames[60].pixel(right)));

    // The blinking sticker changes colour every half second of its own.
    const QPoint blinking(60, 140);
    for (const auto& [n, red] : {std::pair{kBlinkFrom + 5, true}, {kBlinkFrom + 22, false}, {kBlinkFrom + 37, true}}) {
        const QRgb colour = frames[n].pixel(blinking);
        EXPECT_GT(red ? qRed(colour) : qBlue(colour), 200) << n;
        EXPECT_LT(red ? qBlue(colour) : qRed(colour), 60) << n;
    }
    EXPECT_LT(qGray(frames[kBlinkFrom - 1].pixel(blinking)), 30) << "not before it starts";

    // The title fades in from 1 s and stays to the end.
    EXPECT_EQ(TitlePixels(frames[kTitleFrom - 1]), 0);
    EXPECT_LT(TitlePixels(frames[kTitleFrom]), 10);
    for (const int n : {kTitleFrom + 15, 80, 104})
        EXPECT_GT(TitlePixels(frames[n]), 150) << n;

    // The music, from 1 s for 2 s, is the film's only sound.
    const auto sound = DecodeSound(file);
    EXPECT_NEAR(double(sound.size()) / 44100, 3.5, 0.05);
    const auto peak = [&](double from, double to) {
        return *std::max_element(sound.begin() + qRound(from * 44100), sound.begin() + qRound(to * 44100));
    };
    EXPECT_LT(peak(0.1, 0.9), 100);
    EXPECT_GT(peak(1.1, 2.9), 1000);
    EXPECT_LT(peak(3.1, 3.45), 100);

    // What the monitor shows at those times, once the notice of the export is dismissed.
    auto* done = Editor()->findChild<ExportSuccessDialog*>();
    for (QPushButton* button : done->findChildren<QPushButton*>()) {
        if (button->text() == Tr("知道了"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    ASSERT_TRUE(WaitUntil([&] { return !done->isVisible(); }));
    const QPoint points[] = {left, right, {20, 160}, {20, 40}, {300, 40}, {280, 165}, {240, 100}, {3, 177}};
    for (const int n : {8, kSeam, kTitleFrom + 15, kStickerRight, 80}) {
        hands->Seek(n);
        QString differs;
        EXPECT_TRUE(WaitUntil(
            [&] {
                const QImage monitor = MonitorOf(*Editor()).scaled(320, 180);
                differs.clear();
                for (const QPoint& point : points) {
                    const QRgb seen = monitor.pixel(point);
                    const QRgb made = frames[n].pixel(point);
                    if (std::abs(qRed(seen) - qRed(made)) + std::abs(qGreen(seen) - qGreen(made)) +
                            std::abs(qBlue(seen) - qBlue(made)) >
                        60)
                        differs += QString(" %1,%2: %3 for %4")
                                       .arg(point.x())
                                       .arg(point.y())
                                       .arg(seen, 0, 16)
                                       .arg(made, 0, 16);
                }
                return differs.isEmpty();
            },
            std::chrono::seconds(5)))
            << n << qPrintable(differs);
    }
}

INSTANTIATE_TEST_SUITE_P(In, MainRoad, testing::Values(Language::Chinese, Language::English));

} // namespace
