#include "Panel.h"

#include "clips/VisualClip.h"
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
    explicit FileSource(const QStringList& files) : m_files(files)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setGeometry(0, 0, 80, 80);
        show();
    }

protected:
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

class Window : public testing::Test {
protected:
    QWidget* Media() { return editor.window.switchPage(PageType::Media, PageSubType::Local_Media); }
    QPoint OnTimeline(int x) const
    {
        const TimelineView* view = editor.window.timelineWidget()->GetView();
        return view->mapToGlobal(QPoint(x, view->height() / 2));
    }
    [[nodiscard]] bool TilesAre(qsizetype count)
    {
        return WaitUntil([&] { return Tiles(Media()).size() == count; }, std::chrono::minutes(1));
    }
    /// Saves and closes the draft as the user does, and opens it again.
    void CloseAndOpen(const std::function<void()>& whileClosed = [] {})
    {
        const QString folder = editor->GetProjectPath();
        editor.window.close();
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

    editor.prompts.files << QStringList{video} << QStringList{sound, WriteFile(ScratchPath("bad.mp4"), "noise")};
    Press(Media(), "导入");
    ASSERT_TRUE(TilesAre(1));
    editor.Press(Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(TilesAre(2));
    ASSERT_TRUE(WaitUntil([&] { return !editor.prompts.texts.isEmpty(); }));
    EXPECT_THAT(editor.prompts.texts[0].toStdString(), testing::EndsWith("\nbad.mp4"));
    const FileSource files({picture});
    DragOnScreen(files.mapToGlobal(QPoint(40, 40)), Media()->mapToGlobal(QPoint(200, 300)));
    ASSERT_TRUE(TilesAre(3));
    EXPECT_EQ(Names(Media()), (QStringList{"video.mp4", "tone.wav", "still.png"}));

    const QList<ManagerItem*> tiles = Tiles(Media());
    QTest::mouseClick(tiles[2], Qt::LeftButton);
    EXPECT_TRUE(editor.MonitorShows(kPictureNumber));
    QTest::mouseClick(tiles[0], Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return NumberOf(editor.Monitor()) > 0; }));

    int x = 150;
    for (ManagerItem* tile : tiles) {
        const std::size_t count = editor->GetClips().size();
        DragOnScreen(tile->mapToGlobal(QPoint(20, 20)), OnTimeline(x += 60));
        ASSERT_TRUE(WaitUntil([&] { return editor->GetClips().size() == count + 1; })) << qPrintable(tile->GetText());
    }
    EXPECT_FALSE(U7Controller::GetU7Controller()->IsPreviewingMaterial());
    const std::string saved = editor.Saved();

    CloseAndOpen();
    EXPECT_EQ(Names(Media()), (QStringList{"video.mp4", "tone.wav", "still.png"}));
    EXPECT_EQ(editor.Saved(), saved);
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
    CloseAndOpen([&] { moved = MoveAway(video); });
    ManagerItem* tile = Tiles(Media())[0];
    const auto clip = [&] { return dynamic_cast<VisualClip*>(editor->GetClip(0, 0)); };
    EXPECT_TRUE(tile->IsLost());
    EXPECT_TRUE(clip()->IsMaterialLost());

    editor.prompts.files = {{moved}};
    WhenShown<MediaLinkDialog>([](MediaLinkDialog* dialog) { Press(dialog, "链接媒体"); });
    editor.window.showMediaLinkDialog();
    EXPECT_FALSE(tile->IsLost());
    EXPECT_EQ(clip()->GetFilepath(), moved);
    editor->Preview(Frame(10));
    EXPECT_TRUE(editor.MonitorShows(10));
}

TEST_F(Window, AFilterFromItsListChangesTheExportedFilm)
{
    editor.Add(MakeVideo("video.mp4", {.frames = 30}));
    auto* filters = editor.window.switchPage(PageType::Filter, PageSubType::Local_Filter);
    ASSERT_TRUE(WaitUntil([&] { return !Tiles(filters).isEmpty(); }));
    ClickAddIcon(Tiles(filters)[0]);
    ASSERT_EQ(editor->GetClips().size(), 2);

    const QString file = ScratchPath("film.mp4");
    editor.Export(file);
    const std::vector<QImage> frames = DecodeFrames(file);
    ASSERT_FALSE(frames.empty());
    const QRgb seen = frames[0].pixel(40, 60);
    const int change = std::abs(qRed(seen) - qRed(kTopLeft)) + std::abs(qGreen(seen) - qGreen(kTopLeft)) +
                       std::abs(qBlue(seen) - qBlue(kTopLeft));
    EXPECT_GT(change, 30) << qRed(seen) << " " << qGreen(seen) << " " << qBlue(seen);
}

} // namespace
