/*
 * Drives the lists of the resource panel in a window that is really shown, and checks what clicks
 * and hovers do to the open draft. A test makes a Panel, reaches a page through its List, acts on
 * the ManagerItem tiles there, and reads the outcome back from the draft's clips or from the
 * tiles. Where a test needs other plug-ins, it opens the plug-in manager on a scratch program
 * folder first, makes the Panel in an inner scope, and opens the shipped folder again once that
 * scope has ended. The manager is reached through static calls, so a folder left open would reach
 * into later tests.
 */
#include "Panel.h"

#include "PlatformPaths.h"
#include "kit/MessageBoxBase.h"
#include "kit/Translations.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "resources/DragPayload.h"
#include "resources/TextStylePresetStore.h"
#include "shell/Features.h"
#include "shell/U7Controller.h"
#include "text/U7TextClip.h"
#include "text/U7TextTemplateClip.h"
#include "text/U7TextTemplatePluginManager.h"

#include "support/LogCapture.h"
#include "support/Media.h"
#include "support/PipeSwap.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QMovie>

#include <sys/stat.h>

using namespace test;

namespace {

// Runs once per entry of kLists. The sub-type of the case matters because entries can share a
// page: BuiltInFilter and LutFilter both open Local_Filter and differ just in which tiles they
// stand for.
class EveryList : public testing::TestWithParam<ListCase> {};

/// Effect plug-ins read from a program folder of this test's own, whose one plug-in is the shipped soft blur, with its
/// moving preview or without; the shipped ones are read again at the end of the scope.
class OneEffectPlugIn {
public:
    // The files are written before OpenInstance, so the manager finds the folder complete when it
    // reads it. `preview` has its value by the time this body runs, although it is declared
    // further down, because members are initialised before the constructor's body.
    explicit OneEffectPlugIn(bool withPreview)
    {
        const QString program = ScratchPath("program");
        const QString shipped = platform::ProgramFolder() + "/effect_plugin";
        WriteFile(program + "/effect_plugin/category.json", ReadFile(shipped + "/category.json"));
        WriteFile(program + "/effect_plugin/blur/soft_blur/soft_blur.json",
                  ReadFile(shipped + "/blur/soft_blur/soft_blur.json"));
        // The two JSON files are there in both cases, so the moving picture is the one difference
        // between the variants.
        if (withPreview)
            WriteFile(preview, ReadFile(shipped + "/blur/soft_blur/soft_blur.gif"));
        U7EffectLocalPluginManager::OpenInstance(program);
    }
    // As a destructor this also runs when a failed ASSERT returns from the test early. Declare the
    // object outside the Panel's scope, so that the panel is gone before the plug-ins are swapped
    // back.
    ~OneEffectPlugIn() { U7EffectLocalPluginManager::OpenInstance(platform::ProgramFolder()); }
    Q_DISABLE_COPY_MOVE(OneEffectPlugIn)

    const QString preview =
        QFileInfo(ScratchPath("program") + "/effect_plugin/blur/soft_blur/soft_blur.gif").absoluteFilePath();
};

/// Moves the pointer onto `tile`, as a hover does, and lets the window answer.
void Hover(QWidget* tile)
{
    // The event goes straight to the tile and the display's pointer stays where it is. Qt wants
    // the local, the window and the global position; the first two are given the same point here.
    const QPointF inside(5, 5);
    QEnterEvent enter(inside, inside, tile->mapToGlobal(inside));
    QCoreApplication::sendEvent(tile, &enter);
    // Work that the hover posts or puts on a timer needs a running event loop to happen at all.
    RunEventsFor(std::chrono::milliseconds(200));
}

/// The effect list's tiles of plug-ins read from the program folder.
QList<ManagerItem*> LocalPlugInTiles(Panel& panel)
{
    QList<ManagerItem*> tiles = Tiles(panel.List(PageType::Effect, PageSubType::Shader_Effect));
    // Works on a copy of the list: the other tiles stay on the page and are merely left out of the
    // result.
    tiles.removeIf([](ManagerItem* item) { return item->GetMaterial()->GetSubType() != ResourceSubType::LocalPlugin; });
    return tiles;
}

} // namespace

TEST_P(EveryList, HasCoversAndItsFirstItemChangesTheFrame)
{
    Panel panel;
    ASSERT_TRUE(panel->InitializeOutput(nullptr));
    panel.Add(MakeVideo("first.mp4", {.frames = 30}));
    // Frame 30 is where the 30 frames of the first clip end, so the two meet in a cut. The flip
    // makes their pictures differ, which gives a transition something to mix; frame 28, compared
    // below, lies just before the cut.
    panel.Add(MakeVideo("second.mp4", {.options = {"-vf", "vflip"}}), Frame(30), 0);
    const QImage before = panel->GetThumbnail(Frame(28));
    ASSERT_FALSE(before.isNull());
    panel->Preview(Frame(0));

    QList<ManagerItem*> items = Tiles(panel.List(GetParam().category, GetParam().tab));
    // A page can mix sub-types, so items[0] is the first tile of the case's own kind and not
    // necessarily the first on the page.
    items.removeIf([](ManagerItem* item) { return item->GetMaterial()->GetSubType() != GetParam().subType; });
    ASSERT_FALSE(items.isEmpty());
    for (const ManagerItem* item : items)
        EXPECT_FALSE(item->picture.isNull()) << qPrintable(item->GetText());
    // The first click lands on the middle of the tile, the second on its add icon.
    QTest::mouseClick(items[0], Qt::LeftButton);
    ClickAddIcon(items[0]);

    const QImage after = panel->GetThumbnail(Frame(28));
    // Images of different size compare as unequal whatever they show, so the sizes have to match
    // for the next check to speak about the content.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(after != before) << panel.Layout();
}

// The case's name becomes the end of the test's name, as in
// HasCoversAndItsFirstItemChangesTheFrame/LutFilter, so it must be unique within kLists and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(, EveryList, testing::ValuesIn(kLists), [](const auto& info) { return info.param.name; });

TEST(Lists, NoEffectIsListedTwiceAndACategoryNarrowsTheList)
{
    Panel panel;
    QStringList effects = Names(panel.List(PageType::Effect, PageSubType::Shader_Effect)) +
                          Names(panel.List(PageType::Effect, PageSubType::Texture_Effect));
    // removeDuplicates returns how many entries it took out. The two tabs are joined first, so a
    // name that stands once in each of them is caught as well.
    EXPECT_EQ(effects.removeDuplicates(), 0);

    EXPECT_FALSE(Button(&panel.widget, "画面特效")->isChecked());

    QWidget* filters = panel.List(PageType::Filter, PageSubType::Local_Filter);
    // List waits for tiles only; the category buttons may come later, and Press fails on a button
    // that is not there yet.
    ASSERT_TRUE(WaitUntil([&] { return Button(filters, "内置"); }));
    Press(filters, "内置");
    for (ManagerItem* item : Tiles(filters))
        EXPECT_EQ(item->isVisible(), item->GetMaterial()->GetSubType() == ResourceSubType::Local);
}

TEST(Lists, ADecoratedLetterMakesATextInItsStyle)
{
    Panel panel;
    const auto* styles = U7DecoratedLetterPluginManager::GetInstance();
    int outlined = 0;
    int glowing = 0;
    for (const PageSubType tab : {PageSubType::Decorated_Text, PageSubType::Bubble_Text}) {
        for (ManagerItem* item : Tiles(panel.List(PageType::Text, tab))) {
            // The clips are listed before and after the click, and the new one is found as the
            // difference, so nothing is assumed about where in the list a new clip lands. The size
            // check makes sure there is one to find before the iterator is dereferenced.
            const auto before = panel->GetClips();
            ClickAddIcon(item);
            const auto after = panel->GetClips();
            ASSERT_EQ(after.size(), before.size() + 1) << qPrintable(item->GetText());
            U7TrackClip* made = *std::ranges::find_if(
                after, [&](U7TrackClip* clip) { return std::ranges::find(before, clip) == before.end(); });
            ASSERT_EQ(made->GetType(), ResourceType::Text);

            const DecoratedLetterPluginDesc style = styles->GetPluginDesc(item->GetMaterial()->GetLabel());
            ParamMap stored;
            made->GetParameters(stored, false);
            // Switches are stored as text, with "1" for on. A key the clip did not store reads as
            // an empty string and so counts as off.
            const auto on = [&](const char* key) { return stored[key] == "1"; };
            EXPECT_EQ(on("enable_outline"), style.enableOutline) << qPrintable(item->GetText());
            EXPECT_EQ(on("enable_bloom"), style.enableBloom) << qPrintable(item->GetText());
            EXPECT_EQ(on("enable_background"), style.background.enabled) << qPrintable(item->GetText());
            // A style may leave the colour out, and then there is nothing to compare. Channels are
            // stored as decimal text, so a red of 255 has to read "255".
            if (style.color.isValid())
                EXPECT_EQ(stored["color_r"], std::to_string(style.color.red())) << qPrintable(item->GetText());
            // A bool adds 0 or 1, which makes these counts of the styles that have the feature.
            outlined += style.enableOutline;
            glowing += style.enableBloom;
        }
    }
    // Or the checks above would hold for plain text too.
    EXPECT_GT(outlined, 0);
    EXPECT_GT(glowing, 0);
}

TEST(Lists, ALetterStyleWithoutAPictureShowsTheBuiltInOne)
{
    const QString program = ScratchPath("program");
    // Only the JSON is copied, so the style has no picture beside it in this folder.
    WriteFile(program + "/decorated_letter_plugins/Neon.json",
              ReadFile(platform::ProgramFolder() + "/decorated_letter_plugins/Neon.json"));
    // Has to come before the Panel is made, so that its list is built from the scratch folder with
    // its single style.
    U7DecoratedLetterPluginManager::OpenInstance(program);
    {
        Panel panel;
        const QList<ManagerItem*> tiles = Tiles(panel.List(PageType::Text, PageSubType::Decorated_Text));
        ASSERT_EQ(tiles.size(), 1);
        EXPECT_FALSE(tiles[0]->picture.isNull());
    }
    U7DecoratedLetterPluginManager::OpenInstance(platform::ProgramFolder());
}

TEST(Lists, APlugInWithoutAPreviewShowsTheBuiltInPictureAndOpensNoFile)
{
    const OneEffectPlugIn plugIn(false);
    {
        Panel panel;
        // Starts after the panel is up but before the effect list is opened, so the log holds what
        // showing that list writes.
        const LogCapture log;
        const QList<ManagerItem*> tiles = LocalPlugInTiles(panel);
        ASSERT_EQ(tiles.size(), 1);
        EXPECT_FALSE(tiles[0]->picture.isNull());
        RunEventsFor(std::chrono::milliseconds(200));
        // This is Qt's own warning for opening a QFile whose name is empty. The 200 ms before it
        // let a delayed attempt show up too.
        EXPECT_FALSE(log.Lines().join('\n').contains("No file name specified")) << log.Lines().join('\n').toStdString();
    }
}

TEST(Lists, APreviewThatBecameAPipeIsNotPlayedOnHoverAndTheWindowDoesNotWait)
{
    const OneEffectPlugIn plugIn(true);
    const QString& gif = plugIn.preview;
    {
        Panel panel;
        const QList<ManagerItem*> tiles = LocalPlugInTiles(panel);
        ASSERT_EQ(tiles.size(), 1);
        // The cover must have been read while the file was still a real GIF; otherwise the swap
        // below would disturb the first load and not the hover.
        ASSERT_TRUE(WaitUntil([&] { return !tiles[0]->picture.isNull(); }));
        // Replaced after the list was read, as an update of the plug-in may do while the program runs.
        ASSERT_TRUE(QFile::remove(gif));
        // mkfifo fails on a path that exists, hence the removal first. Opening a pipe for reading
        // blocks until somebody opens it for writing, so a plain open during the hover would
        // freeze the window.
        ASSERT_EQ(mkfifo(QFile::encodeName(gif).constData(), 0600), 0);
        EXPECT_TRUE(ReturnsWhileThePipeIsSilent(gif, [&] { Hover(tiles[0]); }));
    }
}

TEST(Lists, APreviewSwappedForAPipeAfterItsLookPlaysOnHoverAndTheWindowDoesNotWait)
{
    const OneEffectPlugIn plugIn(true);
    const QString& gif = plugIn.preview;
    {
        Panel panel;
        const QList<ManagerItem*> tiles = LocalPlugInTiles(panel);
        ASSERT_EQ(tiles.size(), 1);
        ASSERT_TRUE(WaitUntil([&] { return !tiles[0]->picture.isNull(); }));
        // Set up only once the cover is there, so the opens that loaded the cover are over before
        // the watch on this path begins.
        const PipeAtWaitingOpen swap(gif);
        EXPECT_TRUE(ReturnsWhileThePipeIsSilent(gif, [&] { Hover(tiles[0]); }));
        EXPECT_FALSE(swap.Swapped()) << "the preview was opened by its name again";
        const auto* movie = tiles[0]->findChild<QMovie*>();
        ASSERT_NE(movie, nullptr);
        EXPECT_TRUE(movie->isValid());
        // More than one frame shows that the moving preview itself is playing and not a still
        // cover.
        EXPECT_GT(movie->frameCount(), 1);
    }
}

TEST(Lists, ADefaultTextKeepsItsWordsInADraftOpenedInTheOtherLanguage)
{
    Panel panel;
    ClickAddIcon(Tiles(panel.List(PageType::Text, PageSubType::Default_Text))[0]);
    ASSERT_EQ(panel->GetClips().size(), 1);
    // Reopen's own ASSERTs return only from Reopen, so the macro is needed to stop this test too.
    // The language changes while the draft is closed, which makes the load itself run under
    // English.
    ASSERT_NO_FATAL_FAILURE(Reopen([] {
        U7Controller::GetU7Controller()->SetUiLanguage(true);
        InstallTranslations(true);
    }));
    ASSERT_EQ(panel->GetClips().size(), 1);
    // The clip was made under Chinese, the Panel's default. Its words belong to the draft and must
    // not be translated on loading.
    EXPECT_EQ(static_cast<U7TextClip*>(panel->GetClips()[0])->Style().GetText().toStdString(), "默认文本");
}

TEST(Lists, ATextTemplateIsNamedOnTheTimelineAsOnItsTile)
{
    Panel panel(Language::English);
    const QList<ManagerItem*> tiles = Tiles(panel.List(PageType::Text, PageSubType::Template_Text));
    ASSERT_FALSE(tiles.isEmpty());
    QStringList names;
    for (ManagerItem* tile : tiles) {
        ClickAddIcon(tile);
        names << tile->GetText();
    }
    // Both sides are sorted, because the order of the clips need not be the order of the tiles.
    names.sort();
    const std::string named = names.join(", ").toStdString();
    const auto shown = [] {
        QStringList shown;
        // Asks for the clips anew on each call, since closing and opening the draft in between
        // makes earlier pointers useless.
        for (U7TrackClip* clip : U7Cutter::Instance().GetClips()) {
            const auto* made = dynamic_cast<U7TextTemplateClip*>(clip);
            // A template clip without any text in it is left out, so a template that came up empty
            // makes the two strings differ.
            if (made && !made->GetTextClips().empty())
                shown << made->GetDisplayName();
        }
        shown.sort();
        return shown.join(", ").toStdString();
    };
    EXPECT_EQ(shown(), named);
    ASSERT_NO_FATAL_FAILURE(Reopen());
    EXPECT_EQ(shown(), named);
}

TEST(Lists, ASavedTemplatePresetJoinsTheTemplatesAndCanBeUsedRenamedAndDeleted)
{
    Panel panel;
    auto* clip = static_cast<U7TextClip*>(panel.AddText("片头"));
    QWidget* page = panel.List(PageType::Text, PageSubType::Template_Text);
    const qsizetype builtIn = Tiles(page).size();
    ASSERT_TRUE(U7TextTemplatePluginManager::GetInstance()->SaveUserPreset(clip));
    // Waits for the tile and the category button together, as the button is pressed next.
    ASSERT_TRUE(WaitUntil([&] { return Tiles(page).size() == builtIn + 1 && Button(page, "我的预设"); }));
    Press(page, "我的预设");
    // Unlike Names, this skips hidden tiles, so it shows what the chosen category leaves on the
    // page.
    const auto shown = [&] {
        QStringList names;
        for (const ManagerItem* item : Tiles(page)) {
            if (item->isVisible())
                names << item->GetText();
        }
        return names;
    };
    ASSERT_EQ(shown(), QStringList{"模板预设1"});

    ClickAddIcon(Tiles(page).last());
    ASSERT_EQ(panel->GetClips().size(), 2);
    EXPECT_EQ(panel->GetClips().back()->GetType(), ResourceType::TextTemplate);

    // Must be armed before the rename is triggered: the dialog is modal and runs its own event
    // loop, so the lines after the signal are reached only when it has closed.
    WhenShown<MessageBoxBase>([](MessageBoxBase* box) {
        box->findChild<QLineEdit*>()->setText("我的片头");
        QTest::mouseClick(box->yesButton(), Qt::LeftButton);
    });
    Q_EMIT Tiles(page).last()->actionTriggered(ManagerItem::Rename, Tiles(page).last());
    ASSERT_TRUE(WaitUntil([&] { return Names(page).contains("我的片头"); }));

    // With 1 as the prompt's answer, the first Delete has to leave the preset in place, and the
    // 200 ms give a late removal time to show. The second Delete then has to remove it.
    panel.prompts.buttons = {1};
    Q_EMIT Tiles(page).last()->actionTriggered(ManagerItem::Delete, Tiles(page).last());
    RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(Tiles(page).size(), builtIn + 1);
    Q_EMIT Tiles(page).last()->actionTriggered(ManagerItem::Delete, Tiles(page).last());
    EXPECT_TRUE(WaitUntil([&] { return Tiles(page).size() == builtIn; }));
}

TEST(Frame, ShowsOnlyTabsThatHaveAPageAndFollowsTheLanguage)
{
    // Registered before the Panel is made. A plain QLabel is enough to prove that the tab opens
    // the page registered for it, while AI_I2V is refused and so never appears in `shown`.
    Features::Pages<PageSubType>::Register(PageSubType::Subtitle, [](QWidget* parent) { return new QLabel(parent); });
    Panel panel;
    QList<PageSubType> shown;
    QObject::connect(&panel.widget, &SplitManager::switchToSubPage, [&](PageSubType tab) { shown << tab; });

    EXPECT_FALSE(panel.widget.changeToPage(PageType::AI, PageSubType::AI_I2V));
    EXPECT_TRUE(qobject_cast<QLabel*>(panel.widget.changeToPage(PageType::Text, PageSubType::Subtitle)));
    QWidget* filters = panel.List(PageType::Filter, PageSubType::Local_Filter);
    // Three steps on from the filters lead through the AI and tool pages and round to the media
    // page, which is why the list below ends with Local_Media and why "Import" can be looked for
    // next.
    panel.widget.onSwitchPanel();
    panel.widget.onSwitchPanel();
    panel.widget.onSwitchPanel();
    EXPECT_EQ(shown, (QList{PageSubType::Subtitle, PageSubType::Local_Filter, PageSubType::AI_Script,
                            PageSubType::Tool_VideoCompress, PageSubType::Local_Media}));

    U7Controller::GetU7Controller()->SetUiLanguage(true);
    InstallTranslations(true);
    EXPECT_TRUE(WaitUntil([&] { return Button(&panel.widget, "Import"); }));
    panel.widget.changeToPage(PageType::Filter, PageSubType::Local_Filter);
    // `filters` was taken before the switch, so this checks that a page built in Chinese changes
    // its words in place.
    EXPECT_TRUE(WaitUntil([&] { return Button(filters, "Built-in"); }));
}

TEST(TextStylePresets, ASavedStyleOutlivesItsPicturesAndMakesAClipLikeIt)
{
    Panel panel;
    auto* clip = static_cast<U7TextClip*>(panel.AddText("标题"));
    const QString texture = MakePicture("texture.png");
    panel.Set(clip, {{"fontSize", "77"}, {"font_texture", texture.toStdString()}});
    QWidget* page = panel.widget.changeToPage(PageType::Text, PageSubType::Preset_Text);
    ASSERT_TRUE(TextStylePresetStore::Instance().SaveFromClip(clip));
    // The clip's texture is gone from here on, so clips made from the preset cannot depend on the
    // original file.
    QFile::remove(texture);
    ASSERT_TRUE(WaitUntil([&] { return Names(page) == QStringList{"文本预设1"}; }));

    const std::unique_ptr<QMimeData> data(Tiles(page)[0]->MakeDragData());
    // Once as the timeline takes a drop, once by the add icon.
    panel.Add(DragPayload::Resolve(data.get()).value().material);
    ClickAddIcon(Tiles(page)[0]);
    // The original text, the one made from the drag data and the one made by the add icon.
    ASSERT_EQ(panel->GetClips().size(), 3);
    for (const U7TrackClip* made : panel->GetClips()) {
        if (made == clip)
            continue;
        ParamMap style;
        made->GetParameters(style, false);
        EXPECT_EQ(style["text"], "标题");
        EXPECT_EQ(style["fontSize"], "77");
        // Checked only for being set, as the path need not be the one given to the first clip.
        EXPECT_FALSE(style["font_texture"].empty());
    }

    Q_EMIT Tiles(page)[0]->actionTriggered(ManagerItem::Delete, Tiles(page)[0]);
    EXPECT_TRUE(WaitUntil([&] { return Tiles(page).isEmpty(); }));
    // The drag data was made while the preset existed and outlives it; once the preset is deleted
    // it must resolve to nothing.
    EXPECT_FALSE(DragPayload::Resolve(data.get()));
}

TEST(TextStylePresets, TheIndexIsReadBackWithoutStrayIdsAndAFailedSaveLeavesNothing)
{
    AppDraft draft;
    auto* clip = static_cast<U7TextClip*>(draft.AddText("words"));
    const QString root = ScratchPath("presets");
    // As a folder name, ".." would lead out of the store's root, so the entry must be dropped on
    // reading. Remove then finds no such preset and answers false.
    WriteFile(root + "/index.json", R"({"presets": [{"id": "..", "name": "escape"}]})");
    TextStylePresetStore store(root);
    EXPECT_FALSE(store.Remove(".."));
    {
        // Limited to this scope, so the saves further down can write again.
        const FullDisk full(10);
        EXPECT_FALSE(store.SaveFromClip(clip));
    }
    // Lists folders only; index.json in the same place does not count.
    EXPECT_TRUE(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    ASSERT_TRUE(store.SaveFromClip(clip));
    ASSERT_TRUE(store.SaveFromClip(clip));
    // A second store on the same root has only the disk to go by. Two presets, not three, also
    // shows that the stray entry did not come back, and saving one clip twice gives two presets.
    const TextStylePresetStore again(root);
    ASSERT_EQ(again.Presets().size(), 2);
    EXPECT_EQ(again.Presets()[1].name, "文本预设2");
    EXPECT_EQ(again.PresetText(again.Presets()[1].id), "words");
}
