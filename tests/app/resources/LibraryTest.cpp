/*
 * Drives the real editor panel from import to timeline, with files made on the spot, and checks
 * tiles, clips and prompts after the user's steps. Dialogs and file choosers are answered in
 * advance: a test queues files in panel.prompts.files and arms WhenShown, then takes the step that
 * opens the dialog. Reopen closes the draft and loads it again, and runs its callback in between,
 * which is where the lost-media tests move or delete files. Loading then marks the tile or clip as
 * lost, and the link dialog gives it a new path. Thumbnails, downloads and some messages arrive
 * later through the event loop, so the tests wait for these with WaitUntil.
 */
#include "Panel.h"

#include "Audio/U7AudioClip.h"
#include "clipmodel/DraftFolder.h"
#include "clipmodel/MediaLinkManager.h"
#include "clipmodel/MediaMeasure.h"
#include "clipmodel/U7TrackClip.h"
#include "clips/VisualClip.h"
#include "editing/U7CommandManager.h"
#include "resources/DragPayload.h"
#include "resources/dialogs/DeleteLibraryItemDialog.h"
#include "resources/dialogs/DownloadMessageBox.h"
#include "resources/dialogs/MaterialIncompatibleDialog.h"
#include "resources/dialogs/MediaLinkDialog.h"
#include "shell/U7Controller.h"

#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTableWidget>

#include <sys/stat.h>

using namespace test;

// Covers the whole way of an imported file: tile, thumbnail, preview, clip, saved draft. A path
// given twice must give one tile.
TEST(Library, ImportedMediaPreviewReachTheTimelineAndAreBackAfterReopening)
{
    Panel panel;
    panel->InitializeOutput(nullptr);
    const QStringList files{MakeVideo("片段.mp4"), MakeSound("tone.wav", 2), MakePicture("still.png")};
    // Six paths go in but three tiles are expected, because the second half repeats the first.
    panel.Import(files + files, 3);

    // The click starts a preview of the material, and adding it to the timeline must end that
    // preview. Otherwise the player would go on showing the material instead of the timeline.
    for (ManagerItem* item : Tiles(panel.Media())) {
        ASSERT_TRUE(WaitUntil([&] { return !item->picture.isNull(); }));
        QTest::mouseClick(item, Qt::LeftButton);
        EXPECT_TRUE(U7Controller::GetU7Controller()->IsPreviewingMaterial());
        ClickAddIcon(item);
        EXPECT_FALSE(U7Controller::GetU7Controller()->IsPreviewingMaterial());
    }
    // Tiles stand in the order of import, so the first one is the video.
    EXPECT_EQ(Tiles(panel.Media())[0]->duration, 2000);

    // The callback sees an empty list while the draft is closed, so the names checked next come
    // from the saved draft and are not left over from before.
    Reopen([&] { EXPECT_TRUE(Tiles(panel.Media()).isEmpty()); });
    EXPECT_EQ(Names(panel.Media()), (QStringList{"片段.mp4", "tone.wav", "still.png"}));
    EXPECT_EQ(panel->GetClips().size(), 3);
}

// The picture is a sound file in itself but dropped on the wrong page: the local audio page takes
// sounds only, so it is refused together with the text file and the broken mp3.
TEST(Library, UnsupportedDamagedAndMisplacedFilesAreRefusedInOneMessage)
{
    Panel panel;
    QWidget* music = panel.widget.changeToPage(PageType::Audio, PageSubType::Local_Audio);
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : {WriteFile(ScratchPath("notes.txt"), "a"), WriteFile(ScratchPath("bad.mp3"), "noise"),
                                MakePicture("still.png"), MakeSound("tone.wav", 1)})
        urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    QDragEnterEvent enter({9, 9}, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    // Shift makes Qt propose a move. The page must answer with a copy all the same, since a file
    // manager that is told of a move may delete the user's originals.
    QDropEvent drop({9, 9}, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(music, &enter);
    QApplication::sendEvent(music, &drop);

    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    ASSERT_TRUE(WaitUntil([&] { return !panel.prompts.texts.isEmpty(); }));
    // The refused names stand in one text, in the order of the drop, and the good tone.wav is not
    // among them.
    EXPECT_TRUE(panel.prompts.texts[0].endsWith("\nnotes.txt\nbad.mp3\nstill.png"));
    EXPECT_EQ(Names(music), QStringList{"tone.wav"});
    // A sound taken in by the audio page must not turn up on the media page as well.
    EXPECT_TRUE(Tiles(panel.Media()).isEmpty());
}

// Both broken files keep a valid name and can be opened, so only a look at the samples themselves
// tells them from whole.mp4. They must not stop the good file beside them.
TEST(Library, MediaThatOpenButWhoseSamplesHoldNothingAreRefused)
{
    Panel panel;
    const QString video = EmptySamples(MakeVideo("empty.mp4"));
    const QString sound = EmptySamples(MakeSound("empty.m4a", 1));
    panel.Import({video, sound, MakeVideo("whole.mp4")}, 1);

    ASSERT_TRUE(WaitUntil([&] { return !panel.prompts.texts.isEmpty(); }));
    EXPECT_TRUE(panel.prompts.texts[0].endsWith("以下文件不受支持或已损坏：\nempty.mp4\nempty.m4a"))
        << panel.prompts.texts[0].toStdString();
    EXPECT_EQ(Names(panel.Media()), QStringList{"whole.mp4"});
}

TEST(Library, APictureTooLargeToHoldWholeIsImportedScaledDown)
{
    Panel panel;
    // At four bytes a pixel, 20000 by 20000 pixels take 1.6 GB when decoded whole.
    panel.Import({MakeFlatPng("huge.png", {20000, 20000}, qRgb(40, 90, 200))}, 1);

    EXPECT_TRUE(panel.prompts.texts.isEmpty()) << panel.prompts.texts.join(" | ").toStdString();
    ASSERT_EQ(Tiles(panel.Media()).size(), 1);
    ManagerItem* tile = Tiles(panel.Media())[0];
    // Decoding this many pixels is slow, hence the longer limit.
    ASSERT_TRUE(WaitUntil([&] { return !tile->picture.isNull(); }, std::chrono::minutes(1)));
    EXPECT_EQ(tile->picture.width(), tile->picture.height());
    // A picture of one flat colour keeps that colour at any scale, so the centre can be compared
    // exactly. Equal sides show that the shape was kept too.
    EXPECT_EQ(tile->picture.pixel(tile->picture.rect().center()), qRgb(40, 90, 200));
}

TEST(Library, TheEventLoopRunsThroughALongImportAndClosingTheDraftEndsIt)
{
    Panel panel;
    const QString video = MakeVideo("video.mp4", {.frames = 5});
    QStringList files;
    // Each copy needs a path of its own, since a repeated path adds no second tile.
    for (int i = 0; i < 200; ++i)
        files << WriteFile(ScratchPath(QString("many/%1.mp4").arg(i)), ReadFile(video));

    std::set<qsizetype> countsSeen;
    QTimer pulse;
    QWidget* page = panel.Media();
    // A timer of zero interval fires whenever the event loop gets a turn, and notes how many tiles
    // there are. An import that blocked the loop and added everything at once would leave hardly
    // more than the counts 0 and 200; more than 50 different counts show that tiles came in bit by
    // bit.
    QObject::connect(&pulse, &QTimer::timeout, [&] { countsSeen.insert(Tiles(page).size()); });
    pulse.start(0);
    panel.Import(files, 200);
    EXPECT_GT(countsSeen.size(), 50);

    // This path is not among the 200 copies, so an import that outlived the closing of its draft
    // would show up as tile 201. Events run for a while after reopening to give such a late result
    // time to arrive.
    panel.prompts.files << QStringList{video};
    panel.widget.onImportMedia();
    Reopen();
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Tiles(page).size(), 200);
}

TEST(Library, DeletingAUsedItemAsksAndTakesItsClipsInOneStep)
{
    Panel panel;
    const QString video = MakeVideo("video.mp4");
    panel.Import({video}, 1);
    panel.Add(video);
    panel.Add(video, Frame(90));
    panel.AddText("stays");
    const std::string before = panel.Layout();
    // The answer is armed before the action is emitted, because the checks follow directly on the
    // call. The tile is looked up anew each time, since deletion and undo change the list.
    const auto deleteAnswering = [&](const QString& answer) {
        WhenShown<DeleteLibraryItemDialog>([answer](auto* dialog) { Press(dialog, answer); });
        ManagerItem* item = Tiles(panel.Media())[0];
        Q_EMIT item->actionTriggered(ManagerItem::Delete, item);
    };

    deleteAnswering("取消");
    EXPECT_EQ(panel.Layout(), before);
    deleteAnswering("删除");
    // Of three clips only the text is left. The item leaves the draft, but its file stays on the
    // disk.
    EXPECT_EQ(panel->GetClips().size(), 1);
    EXPECT_TRUE(Tiles(panel.Media()).isEmpty());
    EXPECT_TRUE(QFile::exists(video));

    // A single undo must bring back both clips and the tile, so the deletion has to be one command
    // and not one for each clip.
    panel.Undo();
    EXPECT_EQ(panel.Layout(), before);
    EXPECT_EQ(Names(panel.Media()), QStringList{"video.mp4"});
}

// Relinking has to change the tile, the clip and the list of lost materials together, and undo has
// to take back all three.
TEST(LostMedia, RelinkingMendsTileAndClipAndCanBeUndone)
{
    Panel panel;
    const QString video = MakeVideo("video.mp4");
    panel.Import({video}, 1);
    panel.Add(video);
    QString moved;
    Reopen([&] { moved = MoveAway(video); });
    // Looked up at each use, because a pointer kept from before would not follow the draft through
    // Reopen.
    const auto clip = [&] { return dynamic_cast<VisualClip*>(panel->GetClip(0, 0)); };
    ManagerItem* item = Tiles(panel.Media())[0];
    ASSERT_TRUE(item->IsLost());
    ASSERT_TRUE(clip()->IsMaterialLost());

    // Two choices are queued for two presses: a video of another size, which is refused and leaves
    // the count at 0, then the moved original.
    panel.prompts.files = {{MakeVideo("other.mp4", {.size = {160, 90}})}, {moved}};
    WhenShown<MaterialIncompatibleDialog>([](auto* dialog) { Press(dialog, "重新连接"); });
    WhenShown<MediaLinkDialog>([](MediaLinkDialog* dialog) {
        Press(dialog, "链接媒体");
        EXPECT_EQ(dialog->linkedCount(), 0);
        Press(dialog, "链接媒体");
    });
    QTest::mouseClick(item, Qt::LeftButton);
    EXPECT_FALSE(item->IsLost());
    EXPECT_EQ(clip()->GetFilepath(), moved);
    EXPECT_FALSE(clip()->IsMaterialLost());

    panel.Undo();
    EXPECT_TRUE(item->IsLost());
    EXPECT_EQ(clip()->GetFilepath(), video);
    EXPECT_TRUE(MediaLinkManager::GetInstance().HasLostMaterial(video));

    // Reopening after the redo shows that the new path was saved with the draft and not just set
    // in memory.
    panel.Redo();
    Reopen();
    EXPECT_FALSE(MediaLinkManager::GetInstance().HasLostMaterial());
    EXPECT_EQ(clip()->GetFilepath(), moved);
}

TEST(LostMedia, AFileThatComesBackIsFoundWhenItsTileIsNextLookedAtOrUsed)
{
    Panel panel;
    const QString picture = MakePicture("still.png", {160, 90});
    const QString video = MakeVideo("video.mp4");
    panel.Import({picture, video}, 2);
    panel.Add(picture);
    QString moved[2];
    Reopen([&] {
        moved[0] = MoveAway(picture);
        moved[1] = MoveAway(video);
    });
    QList<ManagerItem*> tiles = Tiles(panel.Media());
    ASSERT_EQ(tiles.size(), 2);
    // The order of tiles is not taken for granted: from here on index 0 is the picture and index 1
    // the video, to match moved[0] and moved[1].
    if (tiles[0]->GetFilePath() != picture)
        tiles.swapItemsAt(0, 1);
    const auto clip = [&] { return dynamic_cast<VisualClip*>(panel->GetClip(0, 0)); };
    ASSERT_TRUE(tiles[0]->IsLost() && tiles[1]->IsLost());
    ASSERT_TRUE(clip()->IsMaterialLost());
    MediaLinkManager& links = MediaLinkManager::GetInstance();

    // Another picture under the name is not taken for it: the click asks, as before.
    const auto asked = std::make_shared<int>(0);
    // The counter is shared and captured by value because the handler armed the second time is not
    // expected to run, and may stay armed when the locals of this test are gone.
    WhenShown<MaterialIncompatibleDialog>([asked](auto* dialog) {
        ++*asked;
        Press(dialog, "忽略");
    });
    // The impostor has the lost picture's path but measures 90 by 160 instead of 160 by 90, so a
    // check that only asks whether the file exists would take it.
    WriteFile(picture, ReadFile(MakePicture("other.png", {90, 160})));
    QTest::mouseClick(tiles[0], Qt::LeftButton);
    EXPECT_EQ(*asked, 1);
    EXPECT_TRUE(tiles[0]->IsLost());

    // The file itself comes back: a click finds it, and its clip with it, and asks nothing.
    ASSERT_TRUE(QFile::remove(picture) && QFile::rename(moved[0], picture));
    // Armed only so that a dialog shown by mistake is counted and dismissed. The count must stay
    // at 1.
    WhenShown<MaterialIncompatibleDialog>([asked](auto* dialog) {
        ++*asked;
        Press(dialog, "忽略");
    });
    QTest::mouseClick(tiles[0], Qt::LeftButton);
    EXPECT_EQ(*asked, 1);
    EXPECT_FALSE(tiles[0]->IsLost());
    EXPECT_FALSE(clip()->IsMaterialLost());
    EXPECT_FALSE(links.HasLostMaterial(picture));
    // Finding a file again where it used to be changes nothing the user did, so it must leave no
    // undo step.
    EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
    EXPECT_TRUE(WaitUntil([&] { return !tiles[0]->picture.isNull(); }));

    // The page shown again finds the video that came back meanwhile.
    ASSERT_TRUE(QFile::rename(moved[1], video));
    // Leaving the media page and coming back is enough to find the video; its tile is not clicked
    // before the check.
    panel.List(PageType::Text, PageSubType::Default_Text);
    panel.Media();
    EXPECT_FALSE(tiles[1]->IsLost());
    EXPECT_FALSE(links.HasLostMaterial());
    ClickAddIcon(tiles[1]);
    ASSERT_EQ(panel->GetClips().size(), 2);
    EXPECT_FALSE(dynamic_cast<VisualClip*>(panel->GetClips().back())->IsMaterialLost());
}

// The user picks only the new place of a.png; b.wav is found along with it, and c.png, which was
// deleted, stays lost.
TEST(LostMedia, OneChoiceLinksTheRestOfItsFolderAndEscapeLinksNothing)
{
    Panel panel;
    const QStringList files{MakePicture("a.png"), MakeSound("b.wav", 1), MakePicture("c.png")};
    panel.Import(files, 3);
    QString first;
    Reopen([&] {
        first = MoveAway(files[0]);
        MoveAway(files[1]);
        QFile::remove(files[2]);
    });

    // Escape goes first because it must leave everything as it was for the second round. Both
    // rounds show 2 links in the dialog, but Escape drops them and 3 files stay lost, while
    // closing with the button applies them and leaves 3 - 2 = 1.
    for (const bool confirm : {false, true}) {
        panel.prompts.files = {{first}};
        WhenShown<MediaLinkDialog>([confirm](MediaLinkDialog* dialog) {
            Press(dialog, "链接媒体");
            EXPECT_EQ(dialog->linkedCount(), 2);
            confirm ? Press(dialog, "关闭") : QTest::keyClick(dialog, Qt::Key_Escape);
        });
        ShowMediaLinkDialog(&panel.widget, {});
        EXPECT_EQ(MediaLinkManager::GetInstance().GetLostMaterials().size(), confirm ? 1 : 3);
    }
}

TEST(LostMedia, AReplacementIsRefusedForItsOwnReason)
{
    Panel panel;
    const QString pipe = ScratchPath("pipe.mp4");
    // Opening a named pipe for reading blocks until someone writes to it, so the kind of file has
    // to be checked before any attempt to read it, or the dialog would hang.
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const struct {
        QString candidate;
        QString told;
    } cases[] = {
        {pipe, "pipe.mp4 不是普通文件，无法读取"},
        {WriteFile(ScratchPath("broken.mp4"), "x"), "无法读取“broken.mp4”，文件可能已损坏或不完整"},
        {MakeVideo("short.mp4", {.frames = 20}), "关联失败，时长与源文件不一致"},
        {MakeVideo("small.mp4", {.size = {160, 90}}), "关联失败，图片尺寸与源文件不一致"},
    };
    // Puts a lost file straight into the list, with no import or clip. The short candidate differs
    // from it in length, and the small one in size: 160 by 90 against 320 by 180.
    MediaLinkManager::GetInstance().AddLostMaterial(ScratchPath("gone/lost.mp4"), 2000, 320, 180);
    for (const auto& row : cases)
        panel.prompts.files << QStringList{row.candidate};

    QStringList told;
    WhenShown<MediaLinkDialog>([&](MediaLinkDialog* dialog) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            Press(dialog, "链接媒体");
            const auto* hint = dialog->findChild<QLabel*>("linkFailureHint");
            // A missing hint is recorded as an empty text, so the texts stay in step with the rows
            // and the comparison below fails at the right one.
            told << (hint ? hint->text() : QString());
        }
        EXPECT_EQ(dialog->linkedCount(), 0);
        Press(dialog, "关闭");
    });
    ShowMediaLinkDialog(&panel.widget, {});
    // value() gives an empty string for an index that is out of range, so a dialog that never
    // opened makes the comparison fail instead of crashing the test.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(told.value(static_cast<qsizetype>(i)).toStdString(), cases[i].told.toStdString());
}

// Lengths are shown in whole seconds: 95 frames at 30 a second are 3.17 seconds, shown as 00:03. A
// picture has no length and gets dashes.
TEST(LostMedia, ThePromptShowsHowLongEachLostFileWasWhereTheDraftKnows)
{
    Panel panel;
    const QStringList files{MakeSound("tone.wav", 2), MakeVideo("long.mp4", {.frames = 95}), MakePicture("still.png")};
    panel.Import(files, 3);
    Reopen([&] {
        for (const QString& file : files)
            QFile::remove(file);
    });

    QStringList shown;
    WhenShown<MediaLinkDialog>([&](MediaLinkDialog* dialog) {
        const auto* table = dialog->findChild<QTableWidget*>();
        for (int row = 0; row < table->rowCount(); ++row)
            shown << table->item(row, 0)->text() + ' ' + table->item(row, 2)->text();
        Press(dialog, "关闭");
    });
    ShowMediaLinkDialog(&panel.widget, {});
    // Sorted so that the check does not depend on the order of the rows.
    shown.sort();
    EXPECT_EQ(shown.join(", ").toStdString(), "long.mp4 00:03, still.png --:--, tone.wav 00:02");
}

// Add puts the file on the timeline without listing it on the media page, so the clip alone knows
// of the loss.
TEST(LostMedia, AClipWhoseFileTheMediaListLacksIsLinkedFromItsMenu)
{
    Panel panel;
    const QString video = MakeVideo("clip.mp4");
    ASSERT_TRUE(panel.Add(video));
    QString moved;
    Reopen([&] { moved = MoveAway(video); });
    const auto clip = [&] { return dynamic_cast<VisualClip*>(panel->GetClip(0, 0)); };
    ASSERT_TRUE(clip()->IsMaterialLost());
    ASSERT_TRUE(Tiles(panel.Media()).isEmpty());

    // What the clip menu's entry does.
    panel.prompts.files = {{MakeSound("sound.wav", 1)}, {moved}};
    int shown = 0;
    WhenShown<MediaLinkDialog>([&](MediaLinkDialog* dialog) {
        ++shown;
        Press(dialog, "链接媒体");
        EXPECT_EQ(dialog->linkedCount(), 0) << "a file of another kind";
        Press(dialog, "链接媒体");
    });
    // The path names the one file to link, where other tests pass an empty one. Both tries take
    // place in the same dialog, hence one showing.
    ShowMediaLinkDialog(&panel.widget, video);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(clip()->GetFilepath(), moved);
    EXPECT_FALSE(clip()->IsMaterialLost());
}

TEST(Library, ALinkInSharedTextIsDownloadedAndAWebPageOrADeadLinkIsNot)
{
    CloudService service;
    Panel panel;
    const auto download = [&](const QString& link) {
        WhenShown<DownloadMessageBox>([link](DownloadMessageBox* box) {
            // The link stands between other words, as in text copied from a sharing app, and has
            // to be picked out of them.
            box->findChild<QLineEdit*>()->setText("看看这个 " + link + " 复制");
            Press(box, "开始下载");
        });
        Press(panel.Media(), "链接下载");
    };

    download(service.Serve("/page", "<html></html>"));
    EXPECT_EQ(panel.prompts.texts.size(), 1);
    // Nothing normally listens on port 1 of the local machine, so the connection is refused at
    // once and no outside network is needed.
    download("http://127.0.0.1:1/gone.mp4");
    ASSERT_EQ(panel.prompts.texts.size(), 2);
    EXPECT_EQ(panel.prompts.texts[1], "下载错误: 无法连接到服务器，请检查网络后重试");
    download(service.ServeFile("/film.mp4", MakeVideo("video.mp4")));
    ASSERT_TRUE(WaitUntil([&] { return Names(panel.Media()) == QStringList{"film.mp4"}; }));
    // The file is named after the link, not after the video.mp4 it was served from. Hidden files
    // are listed too, so that a partial file left by either failed download would be noticed.
    EXPECT_EQ(QDir(DownloadMessageBox::Folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"film.mp4"});
}

// Drag data can outlive the tile it came from, or come from another program, so what it says about
// an item must be checked before it is used.
TEST(DragPayload, OnlyALivingItemResolves)
{
    AppSession session;
    const U7Material material(ResourceType::Filter, "Amaro", "Amaro");
    auto item = std::make_unique<ManagerItem>(&material, QImage(), "", "", false);
    // The press records the point where the tile was gripped, which comes back as the hot spot.
    QTest::mousePress(item.get(), Qt::LeftButton, {}, {30, 20});
    const std::unique_ptr<QMimeData> data(item->MakeDragData());
    ASSERT_TRUE(DragPayload::Resolve(data.get()));
    EXPECT_EQ(DragPayload::Resolve(data.get())->material.GetLabel(), "Amaro");
    EXPECT_EQ(DragPayload::Resolve(data.get())->hotSpot, QPoint(30, 20));
    item.reset();
    EXPECT_FALSE(DragPayload::Resolve(data.get()));

    // A living widget that is not a library item. Its address is a valid pointer, so a resolver
    // that just cast the number would take a label for an item; 4096 would send it to a bad
    // address, and the third text is no number at all.
    const QLabel stranger;
    for (const char* format : {DragPayload::kItem, DragPayload::kSearchCard, DragPayload::kTextStylePreset}) {
        for (const QByteArray& forged :
             {QByteArray("4096"), QByteArray("../.."), QByteArray::number(reinterpret_cast<quintptr>(&stranger))}) {
            QMimeData foreign;
            foreign.setData(format, forged);
            EXPECT_FALSE(DragPayload::Resolve(&foreign)) << format << forged.data();
        }
    }
}

// With no tile to ask, the size and length to compare with must come from what the draft keeps for
// the clip itself.
TEST(LostMedia, AFileOfAnotherSizeOrLengthIsRefusedAlsoForAClipThatTheMediaListLacks)
{
    Panel panel;
    const QString video = MakeVideo("clip.mp4", {.size = {192, 108}});
    ASSERT_TRUE(panel.Add(video));
    QString moved;
    Reopen([&] { moved = MoveAway(video); });
    const auto clip = [&] { return dynamic_cast<VisualClip*>(panel->GetClip(0, 0)); };
    ASSERT_TRUE(clip()->IsMaterialLost());
    ASSERT_TRUE(Tiles(panel.Media()).isEmpty());

    // Of the same shape and length, or of the same size: only the size, or only the length, tells it from the lost
    // file.
    panel.prompts.files = {{MakeVideo("smaller.mp4", {.size = {128, 72}})},
                           {MakeVideo("longer.mp4", {.size = {192, 108}, .frames = 150})},
                           {moved}};
    // The first candidate, 128 by 72, has the same 16:9 shape as 192 by 108, so comparing
    // proportions would not be enough.
    WhenShown<MediaLinkDialog>([&](MediaLinkDialog* dialog) {
        Press(dialog, "链接媒体");
        EXPECT_EQ(dialog->linkedCount(), 0) << "a video of another size";
        Press(dialog, "链接媒体");
        EXPECT_EQ(dialog->linkedCount(), 0) << "a video three seconds longer";
        Press(dialog, "链接媒体");
    });
    ShowMediaLinkDialog(&panel.widget, {});
    EXPECT_EQ(clip()->GetFilepath(), moved);
    EXPECT_FALSE(clip()->IsMaterialLost());
}

// The same rule for sound, where length is the only measure: 6 seconds are offered for a lost 2.
TEST(LostMedia, ASoundOfAnotherLengthIsRefusedAlsoForAClipThatTheMediaListLacks)
{
    Panel panel;
    const QString sound = MakeSound("voice.wav", 2);
    ASSERT_TRUE(panel.Add(sound));
    QString moved;
    Reopen([&] { moved = MoveAway(sound); });
    const auto clip = [&] { return dynamic_cast<U7AudioClip*>(panel->GetClips().at(0)); };
    ASSERT_TRUE(clip() && clip()->IsMaterialLost());
    ASSERT_TRUE(Tiles(panel.Media()).isEmpty());

    panel.prompts.files = {{MakeSound("longer.wav", 6)}, {moved}};
    WhenShown<MediaLinkDialog>([&](MediaLinkDialog* dialog) {
        Press(dialog, "链接媒体");
        EXPECT_EQ(dialog->linkedCount(), 0) << "a sound four seconds longer";
        Press(dialog, "链接媒体");
    });
    ShowMediaLinkDialog(&panel.widget, {});
    EXPECT_EQ(clip()->GetFilepath(), moved);
    EXPECT_FALSE(clip()->IsMaterialLost());
}

TEST(LostMedia, ASoundClipOfADraftThatKeptNoLengthIsStillLinkedToAnyLength)
{
    Panel panel;
    const QString sound = MakeSound("voice.wav", 2);
    ASSERT_TRUE(panel.Add(sound));
    // The path is read while the draft is still open; the file is then edited in the callback,
    // after closing and before loading, so that the loader meets the changed text.
    const QString scene = DraftFolder(U7Cutter::Instance().GetProjectPath()).FindProjectJson();
    Reopen([&] {
        MoveAway(sound);
        // As drafts were saved before a clip kept its file's length.
        QFile file(scene);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        const qsizetype at = text.indexOf(MediaMeasure::kDurationKey);
        // Without this check a renamed key would leave the draft untouched, and the test would no
        // longer cover a missing length.
        ASSERT_GE(at, 0);
        text.replace(at, qstrlen(MediaMeasure::kDurationKey), "media_unknown_");
        WriteFile(scene, text);
    });
    const auto clip = [&] { return dynamic_cast<U7AudioClip*>(panel->GetClips().at(0)); };
    ASSERT_TRUE(clip() && clip()->IsMaterialLost());

    // Three times the original length, yet accepted: with no length on record there is nothing to
    // compare, and refusing would leave clips of such drafts impossible to relink.
    const QString longer = MakeSound("longer.wav", 6);
    panel.prompts.files = {{longer}};
    WhenShown<MediaLinkDialog>([&](MediaLinkDialog* dialog) { Press(dialog, "链接媒体"); });
    ShowMediaLinkDialog(&panel.widget, {});
    EXPECT_EQ(clip()->GetFilepath(), longer);
    EXPECT_FALSE(clip()->IsMaterialLost());
}
