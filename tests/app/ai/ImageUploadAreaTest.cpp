/*
 * Checks which files the upload area accepts, by drop, by its select button and by its add tile,
 * and which size belongs to a named ratio. The UploadArea fixture queues a choice in
 * session.prompts.files, clicks, and then compares three things: the pictures held, the notices in
 * session.prompts.texts and the counts signalled by the area. Refusals are tested as all or
 * nothing for a number above the limit, but file by file for a wrong size or kind. The last two
 * tests cover an area built for one picture and the tile's guard against double clicks.
 */
#include "ai/image/agent/ImageUploadArea.h"
#include "ai/image/widgets/UploadImageWidget.h"
#include "shell/PictureAgent2Util.h"

#include "support/AppSession.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace test;

namespace {

// The name has to match exactly: "21:9" gives 1568 x 672, but "21:9 " with a trailing space falls
// back to 1920 x 1080, as "auto" does. GetNearestResolution answers the same 21:9 ratio with 2520
// x 1080, so the two size tables must not be taken for one.
struct RatioCase {
    const char* ratio;
    std::pair<int, int> size;
};

class Resolutions : public testing::TestWithParam<RatioCase> {};

TEST_P(Resolutions, GiveTheSizeOfTheRatioWidthFirst)
{
    EXPECT_EQ(PictureAgent2Util::GetResolution(GetParam().ratio), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(EveryRatio, Resolutions,
                         testing::Values(RatioCase{"1:1", {1080, 1080}}, RatioCase{"3:4", {1440, 1920}},
                                         RatioCase{"4:3", {1920, 1440}}, RatioCase{"9:16", {1080, 1920}},
                                         RatioCase{"16:9", {1920, 1080}}, RatioCase{"21:9", {1568, 672}},
                                         RatioCase{"auto", {1920, 1080}}, RatioCase{"", {1920, 1080}},
                                         RatioCase{"16:9 ", {1920, 1080}}, RatioCase{"21:9 ", {1920, 1080}}));

/// A file of exactly this many bytes with a picture's name.
QString FileOfSize(const QString& name, qint64 bytes)
{
    const QString path = ScratchPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing sets the length without writing picture data. What accepts such a file goes by its
    // name and size, not by its contents.
    file.resize(bytes);
    return path;
}

void Drop(QWidget* target, const QStringList& files)
{
    // QDropEvent keeps a bare pointer to the data, so the data must live until the event has been
    // delivered at the end of this function.
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.append(QUrl::fromLocalFile(file));
    data->setUrls(urls);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Straight to the widget: the application routes a drop only while a drag of its own runs.
    static_cast<QObject*>(target)->event(&drop);
}

class UploadArea : public testing::Test {
protected:
    void Pick(const QStringList& files)
    {
        session.prompts.files = {files};
        QTest::mouseClick(area.findChild<QPushButton*>("pushButton_select_file"), Qt::LeftButton);
    }
    void AddThroughTile(const QStringList& files)
    {
        session.prompts.files = {files};
        auto* tile = area.findChild<UploadImageWidget*>("widget_add_image");
        // Two clicks 200 ms apart count as one on this tile, as the UploadTile test shows. The
        // pause keeps a second call of this helper clear of the click before it.
        QTest::qWait(310);
        QTest::mouseClick(tile, Qt::LeftButton);
        // The tile reports a click in the next pass of the event loop.
        ASSERT_TRUE(WaitUntil([&] { return session.prompts.files.isEmpty(); }));
    }
    QWidget* EmptyFace() { return area.findChild<QWidget*>("uploadAreaEmpty"); }
    QStringList Pictures(int count)
    {
        QStringList paths;
        for (int number = 0; number < count; ++number)
            paths.append(MakePicture(QString("p%1.png").arg(number), {40, 30}, number));
        return paths;
    }

    // The order matters: the session stands before the area is built, and the spy comes last
    // because it connects to an area that must already exist.
    Sandbox sandbox;
    AppSession session;
    ImageUploadArea area;
    QSignalSpy counts{&area, &ImageUploadArea::imageCountChanged};
};

TEST_F(UploadArea, DropTakesPicturesUpToTenMegabytesAndOfTheFourKinds)
{
    // 10485760 is 10 x 1024 x 1024 bytes and still fits; one byte more is refused. The suffix is
    // compared without regard to case, so moving.GIF passes. Unfit files are left out while the
    // others stay, with one signal for the whole drop.
    const QString fits = FileOfSize("fits.png", 10485760);
    const QString tooBig = FileOfSize("big.png", 10485761);
    const QString gif = FileOfSize("moving.GIF", 100);
    const QString text = FileOfSize("notes.txt", 100);
    area.show();
    Drop(EmptyFace(), {fits, tooBig, gif, text});
    EXPECT_EQ(area.getImages(), (QList<QString>{fits, gif}));
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts[0][0].toInt(), 2);
}

TEST_F(UploadArea, DropOfMoreThanTheMaximumIsRefusedWithTheBoxOfAPick)
{
    area.setMaxImageCount(3);
    area.show();
    // Four against a maximum of three adds none, rather than the first three. The drop of exactly
    // three afterwards shows that the limit itself is allowed.
    Drop(EmptyFace(), Pictures(4));
    EXPECT_EQ(session.prompts.texts, QStringList{"上传图片总数量不能超过3张"});
    EXPECT_EQ(area.getImageCount(), 0);
    EXPECT_TRUE(EmptyFace()->isVisible());
    Drop(EmptyFace(), Pictures(3));
    EXPECT_EQ(area.getImageCount(), 3);
}

TEST_F(UploadArea, PickOfMoreThanFiveIsRefusedWhateverTheMaximum)
{
    // The maximum is set to 1, yet the notice for six files names 5: a single pick has its own
    // limit, apart from the area's maximum.
    area.setMaxImageCount(1);
    area.show();
    Pick(Pictures(6));
    EXPECT_EQ(session.prompts.texts, QStringList{"上传图片总数量不能超过5张"});
    EXPECT_EQ(area.getImageCount(), 0);
    EXPECT_TRUE(counts.isEmpty());
}

TEST_F(UploadArea, AddTileRefusesWhatWouldPassTheMaximumAndHidesAtIt)
{
    area.show();
    const QStringList pictures = Pictures(6);
    Pick(pictures.mid(0, 3));
    ASSERT_EQ(area.getImages(), pictures.mid(0, 3));
    // Three held and three new make six, so the whole choice is refused and the notice gives both
    // numbers. The next choice of two makes exactly five, which is accepted and hides the tile.
    AddThroughTile(pictures.mid(3, 3));
    EXPECT_EQ(session.prompts.texts, QStringList{"上传图片总数量不能超过5张。已有图片3张，新上传图片3张"});
    EXPECT_EQ(area.getImageCount(), 3);
    AddThroughTile(pictures.mid(3, 2));
    EXPECT_EQ(area.getImages(), pictures.mid(0, 5));
    EXPECT_FALSE(area.findChild<UploadImageWidget*>("widget_add_image")->isVisible());
}

TEST_F(UploadArea, DeletingTheLastThumbnailGoesBackToTheEmptyFace)
{
    area.show();
    Pick(Pictures(2));
    ASSERT_EQ(area.getImageCount(), 2);
    for (int left = 2; left > 0; --left) {
        auto* del = area.findChildren<QPushButton*>("pushButton_del").value(0);
        ASSERT_TRUE(del);
        del->click();
        // Runs pending deleteLater calls now. Otherwise the next round could find the button of a
        // thumbnail that was already removed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(counts.last()[0].toInt(), 0);
    EXPECT_EQ(area.getImageCount(), 0);
    EXPECT_TRUE(EmptyFace()->isVisible());
    EXPECT_TRUE(area.getImages().isEmpty());
}

TEST_F(UploadArea, SetImagesShowsThemSilentlyAndClearEmptiesTheArea)
{
    area.show();
    const QStringList pictures = Pictures(2);
    area.setImages(pictures);
    // Checked before clear(), so the silence is required of setImages alone.
    EXPECT_TRUE(counts.isEmpty());
    EXPECT_EQ(area.getImages(), pictures);
    area.clear();
    EXPECT_EQ(area.getImageCount(), 0);
    EXPECT_TRUE(EmptyFace()->isVisible());
}

TEST(OnePictureArea, KeepsOnlyTheFirstOfSeveral)
{
    Sandbox sandbox;
    AppSession session;
    ImageUploadArea area(1, nullptr);
    area.show();
    const QStringList pictures = {MakePicture("a.png", {40, 30}, 1), MakePicture("b.png", {40, 30}, 2),
                                  MakePicture("c.png", {40, 30}, 3)};
    // Three files exceed this area's single place but not the limit of five on a pick, so the
    // surplus is dropped without a notice.
    session.prompts.files = {pictures};
    QTest::mouseClick(area.findChild<QPushButton*>("pushButton_select_file"), Qt::LeftButton);
    EXPECT_EQ(area.getImages(), QList<QString>{pictures[0]});
    EXPECT_EQ(area.getImageCount(), 1);
    EXPECT_TRUE(session.prompts.texts.isEmpty());
}

TEST(UploadTile, ReportsOneClickForTwoWithinItsGuard)
{
    Sandbox sandbox;
    AppSession session;
    UploadImageWidget tile;
    tile.show();
    QSignalSpy clicks(&tile, &UploadImageWidget::clicked);
    QTest::mouseClick(&tile, Qt::LeftButton);
    QTest::qWait(200);
    QTest::mouseClick(&tile, Qt::LeftButton);
    EXPECT_EQ(tile.size(), QSize(90, 120));
    EXPECT_TRUE(WaitUntil([&] { return clicks.size() == 1; }));
    // Gives a late second signal time to arrive; the wait above ends as soon as the first one is
    // there.
    QTest::qWait(50);
    EXPECT_EQ(clicks.size(), 1);
    // The caption is drawn in its band under the icon.
    const QImage shot = tile.grab().toImage();
    bool written = false;
    // Looks for one light pixel in rows 72 to 91 over the full width, which relies on the caption
    // being lighter than what lies behind it.
    for (int y = 72; y < 92; ++y)
        for (int x = 0; x < shot.width(); ++x)
            written = written || shot.pixelColor(x, y).lightness() > 120;
    EXPECT_TRUE(written);
}

} // namespace
