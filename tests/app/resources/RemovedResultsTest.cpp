// A draft that holds results of the cloud pages whose files have been removed since, and whose service is gone.
#include "Panel.h"

#include "Audio/U7AudioClip.h"
#include "clipmodel/MediaLinkManager.h"
#include "clips/VisualClip.h"
#include "resources/ManagerAIVoiceItem.h"
#include "resources/ai/AiTextToAudioResultWidget.h"
#include "resources/ai/AiTextToVideoResultWidget.h"
#include "resources/ai/PageI2VWidget.h"
#include "resources/ai/PageT2MWidget.h"
#include "resources/dialogs/MediaLinkDialog.h"

#include "support/AppCloudPages.h"
#include "support/AppEditor.h"
#include "support/CloudService.h"
#include "support/Media.h"

#include <QTextEdit>

using namespace test;

namespace {

using namespace std::chrono_literals;

// Null while there is no tile yet, or when the first is of another kind, so it can be polled from
// the start.
ManagerAiItem* FirstResult(QWidget* results)
{
    const QList<ManagerItem*> tiles = Tiles(results);
    return tiles.isEmpty() ? nullptr : qobject_cast<ManagerAiItem*>(tiles.first());
}

// Takes null as not finished, so a wait goes on until the tile exists.
bool Finished(const ManagerAiItem* item)
{
    return item && item->state() == ItemState::Finished;
}

// Visual and audio clips are asked through their own types. A clip that is neither, or null,
// counts as not lost.
bool Lost(const U7TrackClip* clip)
{
    if (const auto* visual = dynamic_cast<const VisualClip*>(clip))
        return visual->IsMaterialLost();
    const auto* audio = dynamic_cast<const U7AudioClip*>(clip);
    return audio && audio->IsMaterialLost();
}

} // namespace

TEST(RemovedResults, ADraftWhoseResultsAreGoneOpensNamesEachAndExportsWithoutThem)
{
    // Optional so that the service can be destroyed halfway, while the editor lives on.
    std::optional<CloudService> service(std::in_place);
    AppEditor editor;
    editor.LogIn(service->SignIn());
    auto* panel = editor.window.findChild<SplitManager*>();

    auto* video = ShowPage<PageI2VWidget>(*panel, PageType::AI, PageSubType::AI_GenVideo);
    // The page has a text box for each of its two modes; only the visible one's is filled.
    const bool refMode = video->findChild<QWidget*>("page_single")->isVisible();
    video->findChild<QTextEdit*>(refMode ? "textEdit_single" : "textEdit_two")->setPlainText("海边的日落");
    // The button takes no second click within 500 ms, so this waits just past that.
    RunEventsFor(550ms);
    Press(video, "开始生成");
    auto* videoResults = video->findChild<AII2VResultWidget*>();
    ASSERT_TRUE(WaitUntil([&] { return Finished(FirstResult(videoResults)); }));
    ClickAddIcon(FirstResult(videoResults));
    // The clip joins the timeline some time after the click. The music is added only then, so the
    // count of 2 below can only mean that both are in.
    ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 1; }));

    auto* music = ShowPage<PageT2MWidget>(*panel, PageType::AI, PageSubType::AIMusicGen_Audio);
    Press(music, "AI音乐");
    Press(music, "纯音乐");
    music->findChild<PageAIMusicGenBGM*>()->findChild<QTextEdit*>("textEdit_prompt")->setPlainText("鼓点");
    Press(music, "开始生成");
    auto* musicResults = music->findChild<AiTextToAudioResultWidget*>();
    ASSERT_TRUE(WaitUntil([&] { return Finished(FirstResult(musicResults)); }, 20s));
    ClickAddIcon(FirstResult(musicResults));
    ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 2; }));

    QStringList files;
    for (const U7TrackClip* clip : editor->GetClips())
        files << clip->GetFilepath();
    // Gone before the draft is opened again, so no result can be fetched from it a second time.
    service.reset();
    Reopen([&] {
        for (const QString& file : files)
            EXPECT_TRUE(QFile::remove(file)) << qPrintable(file);
    });

    // Asked for again after the reopening; the clips seen before it are not used any more.
    const std::vector<U7TrackClip*> clips = editor->GetClips();
    ASSERT_EQ(clips.size(), 2U);
    for (const U7TrackClip* clip : clips) {
        EXPECT_TRUE(Lost(clip)) << qPrintable(clip->GetFilepath());
        EXPECT_TRUE(MediaLinkManager::GetInstance().HasLostMaterial(clip->GetFilepath()))
            << qPrintable(clip->GetFilepath());
    }
    // As the editor asks once the draft is on show.
    qsizetype listed = 0;
    // Registered before the dialog is asked for, because the count is checked as soon as
    // ShowMediaLinkDialog returns. Rejecting links nothing, so both clips are still lost at the
    // export.
    WhenShown<MediaLinkDialog>([&](MediaLinkDialog* dialog) {
        listed = dialog->entries().size();
        dialog->reject();
    });
    ShowMediaLinkDialog(&editor.window, {});
    EXPECT_EQ(listed, 2);

    const QString film = ScratchPath("film.mp4");
    editor.Export(film);
    // Both clips are lost, yet the film must come out with a length of its own.
    EXPECT_GT(ProbedSeconds(film), 0.5);
}
