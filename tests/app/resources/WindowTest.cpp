/*
 * Works the editor's whole window as a user does: importing and dragging media, closing and
 * reopening the draft, relinking a moved file and switching between categories. The Window fixture
 * holds the editor and helpers that turn pages and timeline positions into screen points; two drag
 * sources supply files from inside and outside the process. Tests on page switching keep page
 * pointers and count show events, to catch a page that flashes up and is hidden again. The
 * parameterized suite exports a short film before and after adding one item from a list and
 * compares a frame pixel by pixel.
 */
#include "Panel.h"

#include "clipmodel/U7TrackClip.h"
#include "clips/VisualClip.h"
#include "editor/dialogs/ExportSuccessDialog.h"
#include "kit/Translations.h"
#include "resources/MaterialListPage.h"
#include "resources/dialogs/MediaLinkDialog.h"
#include "shell/U7Controller.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelineWidget.h"

#include "support/AppEditor.h"
#include "support/Media.h"

#include <QDrag>
#include <QMimeData>
#include <gmock/gmock.h>

using namespace test;

namespace {

/// Stands for a file manager: a press on it drags the files.
class FileSource : public QLabel {
public:
    // Frameless, so the widget's own area begins at the screen's corner, and on top, so that the
    // editor's window does not cover the place where the press lands.
    explicit FileSource(const QStringList& files) : m_files(files)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setGeometry(0, 0, 80, 80);
        show();
    }

protected:
    // exec returns only when the drag is over, so the press handler lasts until the drop. The drag
    // takes ownership of the mime data.
    void mousePressEvent(QMouseEvent* /*event*/) override
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& file : m_files)
            urls << QUrl::fromLocalFile(file);
        data->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::MoveAction);
    }

private:
    QStringList m_files;
};

/// Another program's window at the top left of the screen, from which a press drags the files.
class OutsideSource {
public:
    // Waits until the program reports its window, since a press made earlier would hit whatever
    // else is there. EXPECT is used because ASSERT returns from the function, which a constructor
    // does not allow.
    explicit OutsideSource(const QStringList& files)
    {
        m_program.start(QCoreApplication::applicationDirPath() + "/DragSource", files);
        EXPECT_TRUE(Says("shown"));
    }
    ~OutsideSource()
    {
        // Killed rather than asked to close, then waited for, so that the process has ended before
        // its QProcess is destroyed.
        m_program.kill();
        m_program.waitForFinished();
    }
    Q_DISABLE_COPY_MOVE(OutsideSource)

    static QPoint Grip() { return {40, 40}; }
    /// Whether it has said that word on a line of its own.
    [[nodiscard]] bool Says(const QByteArray& word)
    {
        return WaitUntil([&] {
            // Output can arrive in pieces, so it is collected before being split: "sho" and then
            // "wn\n" still give the line "shown". Earlier lines are kept, so a word said before
            // the call counts too.
            m_said += m_program.readAllStandardOutput();
            return m_said.split('\n').contains(word);
        });
    }

private:
    QProcess m_program;
    QByteArray m_said;
};

class Window : public testing::Test {
protected:
    // Switches the window to the local media page as well as returning it, so each call can change
    // what is on show.
    QWidget* Media() { return editor.window.switchPage(PageType::Media, PageSubType::Local_Media); }
    // Takes x in the view's own pixels and halfway down its height, and returns the point on the
    // screen that a drag needs.
    QPoint OnTimeline(int x) const
    {
        const TimelineView* view = editor.window.timelineWidget()->GetView();
        return view->mapToGlobal(QPoint(x, view->height() / 2));
    }
    [[nodiscard]] bool TilesAre(qsizetype count)
    {
        // Importing goes on after the action that started it, hence the wait of up to a minute.
        return WaitUntil([&] { return Tiles(Media()).size() == count; }, std::chrono::minutes(1));
    }
    /// Saves and closes the draft as the user does, and opens it again.
    void CloseAndOpen(const std::function<void()>& whileClosed = [] {})
    {
        // Read while the draft is still open, since the path is needed to open it again.
        const QString folder = editor->GetProjectPath();
        editor.window.close();
        // Runs between closing and opening, when a test can change files without the editor having
        // the draft open.
        whileClosed();
        ASSERT_TRUE(editor.window.openProject(folder));
        editor.window.showWhenPreviewReady();
        ASSERT_TRUE(WaitUntil([&] { return editor.window.isVisible(); }));
    }

    AppEditor editor;
};

TEST_F(Window, MediaComeInThreeWaysPreviewGoOnTheTimelineAndAreBackWithTheDraft)
{
    constexpr int kPictureNumber = 77;
    const QString video = MakeVideo("video.mp4");
    const QString sound = MakeSound("tone.wav", 2);
    const QString picture = MakePicture("still.png", {1920, 1080}, kPictureNumber);

    // Two answers for two prompts: the button takes the video, the shortcut takes the sound
    // together with a file that is no media.
    editor.prompts.files << QStringList{video} << QStringList{sound, WriteFile(ScratchPath("bad.mp4"), "noise")};
    Press(Media(), "导入");
    ASSERT_TRUE(TilesAre(1));
    editor.Press(Qt::Key_I, Qt::ControlModifier);
    // The second choice held two files but adds one tile; the bad one is named in a message
    // instead.
    ASSERT_TRUE(TilesAre(2));
    ASSERT_TRUE(WaitUntil([&] { return !editor.prompts.texts.isEmpty(); }));
    EXPECT_THAT(editor.prompts.texts[0].toStdString(), testing::EndsWith("\nbad.mp4"));
    const FileSource files({picture});
    DragOnScreen(files.mapToGlobal(QPoint(40, 40)), Media()->mapToGlobal(QPoint(200, 300)));
    ASSERT_TRUE(TilesAre(3));
    EXPECT_EQ(Names(Media()), (QStringList{"video.mp4", "tone.wav", "still.png"}));

    const QList<ManagerItem*> tiles = Tiles(Media());
    QTest::mouseClick(tiles[2], Qt::LeftButton);
    // The number drawn in the picture shows that the monitor has this very file, not just some
    // image.
    EXPECT_TRUE(editor.MonitorShows(kPictureNumber));
    QTest::mouseClick(tiles[0], Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return NumberOf(editor.Monitor()) > 0; }));

    int x = 150;
    for (ManagerItem* tile : tiles) {
        const std::size_t count = editor->GetClips().size();
        // x grows before each use, so the three drops land at 210, 270 and 330 pixels.
        DragOnScreen(tile->mapToGlobal(QPoint(20, 20)), OnTimeline(x += 60));
        ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == count + 1; })) << qPrintable(tile->GetText());
    }
    // The clicks on the tiles began a preview of the material, which must be over once clips are
    // on the timeline.
    EXPECT_FALSE(U7Controller::GetU7Controller()->IsPreviewingMaterial());
    const std::string saved = editor.Saved();

    CloseAndOpen();
    EXPECT_EQ(Names(Media()), (QStringList{"video.mp4", "tone.wav", "still.png"}));
    // Equality of the whole saved text means that closing and reopening may not alter anything
    // that is stored.
    EXPECT_EQ(editor.Saved(), saved);
}

TEST_F(Window, FilesDraggedFromAnotherProgramGoOnTheTimelineAndIntoTheMedia)
{
    const QStringList files{MakeVideo("video.mp4"), MakeSound("tone.mp3", 2), MakePicture("still.png")};
    {
        // The other program says "copied" as soon as it has let go, but the editor asks it for the files only when it
        // takes the drop: like a file manager, it stays open until they are in.
        OutsideSource source(files);
        DragOnScreen(OutsideSource::Grip(), OnTimeline(300));
        ASSERT_TRUE(source.Says("copied"));
        ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == 3; }));
    }
    QStringList placed;
    for (const U7TrackClip* clip : editor->GetClips())
        placed << clip->GetFilepath();
    // The order of the clips is left open; only that each file was placed once is checked.
    EXPECT_THAT(placed, testing::UnorderedElementsAreArray(files));
    // Files dropped on the timeline must also turn up among the media.
    ASSERT_TRUE(TilesAre(3));

    const QString picture = MakePicture("other.png");
    // The first source has ended with its scope, so its window no longer lies under the same grip
    // point.
    OutsideSource source({picture});
    DragOnScreen(OutsideSource::Grip(), Media()->mapToGlobal(QPoint(200, 300)));
    ASSERT_TRUE(source.Says("copied"));
    ASSERT_TRUE(TilesAre(4));
    EXPECT_EQ(Names(Media()).last(), "other.png");
    // A drop on the media page must leave the timeline as it was.
    EXPECT_EQ(editor->GetClips().size(), 3);
}

TEST_F(Window, AMovedFileIsLostUntilItIsRelinkedAndThenPlaysAgain)
{
    const QString video = MakeVideo("video.mp4");
    editor.prompts.files << QStringList{video};
    Press(Media(), "导入");
    ASSERT_TRUE(TilesAre(1));
    ClickAddIcon(Tiles(Media())[0]);
    ASSERT_EQ(editor->GetClips().size(), 1);

    QString moved;
    // The file moves while the draft is closed, so the loss has to be noticed on opening.
    CloseAndOpen([&] { moved = MoveAway(video); });
    ManagerItem* tile = Tiles(Media())[0];
    // Looks the clip up on each call, so the checks after relinking do not depend on a pointer
    // taken before it.
    const auto clip = [&] { return dynamic_cast<VisualClip*>(editor->GetClip(0, 0)); };
    EXPECT_TRUE(tile->IsLost());
    EXPECT_TRUE(clip()->IsMaterialLost());

    editor.prompts.files = {{moved}};
    // The answer to the file prompt and the handler for the dialog are both set before it is
    // shown, because the checks follow as soon as showMediaLinkDialog returns.
    WhenShown<MediaLinkDialog>([](MediaLinkDialog* dialog) { Press(dialog, "链接媒体"); });
    editor.window.showMediaLinkDialog();
    EXPECT_FALSE(tile->IsLost());
    EXPECT_EQ(clip()->GetFilepath(), moved);
    // Asking for frame 10 and finding its number on the monitor proves that the moved file is
    // really decoded, not just that its path was replaced.
    editor->Preview(Frame(10));
    EXPECT_TRUE(editor.MonitorShows(10));
}

TEST_F(Window, ACategoryMakesItsPageWhenFirstShownAndTheLanguageChosenBeforeHolds)
{
    // Only the draft's libraries are made with the panel, to notice its lost files; the lists wait to be shown.
    EXPECT_TRUE(editor.window.findChildren<MaterialListPage*>().isEmpty());
    editor.Add(MakeVideo("video.mp4"));
    // Changed before the filters page exists; the page must come up with the English "Built-in"
    // when it is made later.
    U7Controller::GetU7Controller()->SetUiLanguage(true);
    InstallTranslations(true);
    ASSERT_TRUE(WaitUntil([&] { return Button(&editor.window, "Filters"); }));

    Press(&editor.window, "Filters");
    const QList<MaterialListPage*> made = editor.window.findChildren<MaterialListPage*>();
    ASSERT_EQ(made.size(), 1);
    MaterialListPage* filters = made[0];
    EXPECT_TRUE(filters->isVisible());
    // Switching to the page again must return the one already made, not a second.
    EXPECT_EQ(editor.window.switchPage(PageType::Filter, PageSubType::Local_Filter), filters);
    ASSERT_TRUE(WaitUntil([&] { return Button(filters, "Built-in") && !Tiles(filters).isEmpty(); }));
    ClickAddIcon(Tiles(filters)[0]);
    EXPECT_EQ(editor->GetClips().size(), 2);
    // Another category made no page of its own meanwhile.
    EXPECT_EQ(editor.window.findChildren<MaterialListPage*>().size(), 1);
}

/// Counts the times a widget comes on show.
class ShowCounter : public QObject {
public:
    // The widget is also the counter's parent and deletes it, so the tests need not.
    explicit ShowCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        // The comparison adds 1 for a show event and 0 for others; returning false then lets the
        // widget handle the event as usual.
        shows += event->type() == QEvent::Show;
        return false;
    }
};

TEST_F(Window, ACategoryBackOnItsFirstTabAfterAReopenShowsThatTabsPageAndNoOther)
{
    // Closing the draft puts every category back on its first tab, whose page a category out of sight makes later.
    editor.Add(MakeVideo("video.mp4"));
    // This is not the category's first tab. The pointer is kept to tell later whether the same
    // page comes back.
    QWidget* texture = editor.window.switchPage(PageType::Effect, PageSubType::Texture_Effect);
    ASSERT_TRUE(texture);
    Media();
    ASSERT_NO_FATAL_FAILURE(CloseAndOpen());
    // The tab that was left comes back when asked for.
    ASSERT_EQ(editor.window.switchPage(PageType::Effect, PageSubType::Texture_Effect), texture);
    EXPECT_TRUE(texture->isVisible());

    Media();
    ASSERT_NO_FATAL_FAILURE(CloseAndOpen());
    // Installed after the reopening, so only shows caused by the press and the switch below are
    // counted.
    const auto* counter = new ShowCounter(texture);
    Press(&editor.window, "特效");
    QWidget* shader = editor.window.switchPage(PageType::Effect, PageSubType::Shader_Effect);
    ASSERT_TRUE(shader);
    EXPECT_NE(shader, texture);
    EXPECT_TRUE(shader->isVisible());
    EXPECT_FALSE(texture->isVisible());
    // A brief flash would be over before isVisible is asked; the count catches it.
    EXPECT_EQ(counter->shows, 0);
}

TEST_F(Window, ACategoryTakesBackASharedPageWithoutShowingAnotherOnTheWay)
{
    QWidget* library = Media();
    QWidget* drawing = editor.window.switchPage(PageType::Media, PageSubType::AI_Draw);
    ASSERT_TRUE(drawing);
    // Both categories must hand out the same page, so showing it under one takes it from the
    // other.
    ASSERT_EQ(editor.window.switchPage(PageType::AI, PageSubType::AI_Draw), drawing);
    const auto* counter = new ShowCounter(library);
    // The media category was last left on the drawing page and has to fetch it back, without
    // putting its library on show first.
    Press(&editor.window, "媒体");
    EXPECT_TRUE(drawing->isVisible());
    EXPECT_FALSE(library->isVisible());
    EXPECT_EQ(counter->shows, 0);
}

/// One item of each list, put on a film of two clips with its add icon, changes the exported frame near the cut.
class EveryListInTheWindow : public Window, public testing::WithParamInterface<ListCase> {
protected:
    // Returns a null image when the export has fewer than 29 frames, which the caller has to check
    // before comparing.
    QImage ExportedFrame(const QString& name)
    {
        const QString file = ScratchPath(name);
        editor.Export(file);
        // It would keep the keys of the next export.
        for (ExportSuccessDialog* done : editor.window.findChildren<ExportSuccessDialog*>())
            delete done;
        const std::vector<QImage> frames = DecodeFrames(file);
        return frames.size() > kNearTheCut ? frames[kNearTheCut] : QImage();
    }

    // Two frames before the cut at frame 30, so an item that acts only around the cut can change
    // it as well as one laid over the film.
    static constexpr std::size_t kNearTheCut = 28;
    static constexpr int kFilmLength = 40;
};

TEST_P(EveryListInTheWindow, ChangesTheExportedFrame)
{
    editor.Add(MakeVideo("first.mp4", {.frames = 30}));
    // Fills frames 30 to 39. It is flipped upside down so that the pictures on the two sides of
    // the cut differ and a blend of them is visible.
    editor.Add(MakeVideo("second.mp4", {.frames = kFilmLength - 30, .options = {"-vf", "vflip"}}), Frame(30), 0);
    const QImage before = ExportedFrame("before.mp4");
    ASSERT_FALSE(before.isNull());

    QWidget* page = editor.window.switchPage(GetParam().category, GetParam().tab);
    ASSERT_TRUE(WaitUntil([&] { return !Tiles(page).isEmpty(); }));
    QList<ManagerItem*> items = Tiles(page);
    // A tab may list several kinds of material, so only the kind under test is kept.
    items.removeIf([](ManagerItem* item) { return item->GetMaterial()->GetSubType() != GetParam().subType; });
    ASSERT_FALSE(items.isEmpty());
    ClickAddIcon(items[0]);
    // What a list gives lasts longer than the film, and an export of ten seconds through software GL is slow.
    for (U7TrackClip* clip : editor->GetClips()) {
        // A clip that starts at 30 and runs past the end is cut to 40 - 30 = 10 frames, one that
        // starts at 0 to 40.
        if (clip->GetEndPos() > Frame(kFilmLength))
            clip->SetDuration(Frame(kFilmLength) - clip->GetTrackPos(), true);
    }
    editor->RefreshLength();

    const QImage after = ExportedFrame("after.mp4");
    // Fatal, because the loop reads both images at the same coordinates.
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            const QRgb a = after.pixel(x, y);
            const QRgb b = before.pixel(x, y);
            // A pixel counts when its most changed channel differs by more than 8, which leaves
            // out small encoding noise: differences of 4, 9 and 0 count, 4, 8 and 0 do not.
            changed += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))}) > 8;
        }
    }
    EXPECT_GT(changed, 50) << qPrintable(items[0]->GetText()) << " " << editor.Layout();
}

// With an empty prefix the tests are named EveryListInTheWindow.ChangesTheExportedFrame/ followed
// by the list's name.
INSTANTIATE_TEST_SUITE_P(, EveryListInTheWindow, testing::ValuesIn(kLists),
                         [](const auto& info) { return info.param.name; });

} // namespace
