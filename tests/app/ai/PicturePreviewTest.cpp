/*
 * Checks what a user sees of generated pictures: the preview window, the dimming sheet behind it,
 * the result tiles and the input pictures of a result. Several tests judge geometry or painted
 * pixels, so they show the widget and let the event loop lay it out before measuring. One follows
 * a click from a tile through the preview and back: the area opens the preview over a sheet,
 * passes its regenerate signal on and removes the sheet after closing. The others build their
 * widgets directly.
 */
#include "ai/image/agent/ImageResultItem.h"
#include "ai/image/widgets/ImageStackWidget.h"
#include "ai/image/widgets/OverlayWidget.h"
#include "ai/image/widgets/PicturePreviewWindow.h"
#include "shell/controls/ImageWidget.h"

#include "support/AppSession.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QApplication>
#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace test;

namespace {

// topLevelWidgets also lists hidden windows, hence the check for visibility. Null means that no
// preview is showing, which lets callers use the result as a condition to wait for.
PicturePreviewWindow* OpenPreview()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<PicturePreviewWindow*>(window); preview && preview->isVisible())
            return preview;
    }
    return nullptr;
}

TEST(PicturePreview, ArrowsStopAtTheEndsAndRegenerateKeepsTheWindowOpen)
{
    const Sandbox sandbox;
    const AppSession session;
    PicturePreviewWindow window;
    const QStringList pictures = {MakePicture("a.png", {40, 30}, 1), MakePicture("b.png", {40, 30}, 2),
                                  MakePicture("c.png", {40, 30}, 3)};
    // The two lists run in parallel, one address for each picture. The index is set after the list
    // it points into.
    window.SetImages(pictures, {"u1", "u2", "u3"});
    window.SetCurImageIndex(0);
    window.show();
    auto* left = window.findChild<QPushButton*>("pushButton_left");
    auto* right = window.findChild<QPushButton*>("pushButton_right");
    EXPECT_FALSE(left->isEnabled());
    EXPECT_TRUE(right->isEnabled());
    right->click();
    right->click();
    // Two clicks from index 0 reach 2, the last of three, where the right arrow goes dead and the
    // left one is live again.
    EXPECT_EQ(window.curImageIndex(), 2);
    EXPECT_FALSE(right->isEnabled());
    EXPECT_TRUE(left->isEnabled());

    QSignalSpy again(&window, &PicturePreviewWindow::regenerate);
    window.findChild<QPushButton*>("pushButton_gen")->click();
    window.findChild<QPushButton*>("pushButton_gen")->click();
    EXPECT_EQ(again.size(), 2);
    EXPECT_TRUE(window.isVisible());

    // With one picture there is nowhere to go, so the arrows disappear instead of being disabled.
    window.SetImages({pictures[0]}, {"u1"});
    window.SetCurImageIndex(0);
    EXPECT_FALSE(left->isVisibleTo(&window));
    EXPECT_FALSE(right->isVisibleTo(&window));
}

TEST(PicturePreview, AWideBannerShowsWholeWithItsEdgesInSight)
{
    const Sandbox sandbox;
    const AppSession session;
    // 4:1, a red band down its left edge and a green one down its right.
    QImage banner(400, 100, QImage::Format_RGB32);
    banner.fill(Qt::blue);
    for (int y = 0; y < banner.height(); ++y) {
        for (int x = 0; x < 20; ++x) {
            banner.setPixel(x, y, qRgb(255, 0, 0));
            banner.setPixel(banner.width() - 1 - x, y, qRgb(0, 255, 0));
        }
    }
    const QString path = ScratchPath("banner.png");
    ASSERT_TRUE(banner.save(path));
    PicturePreviewWindow window;
    window.SetImages({path}, {"u"});
    window.SetCurImageIndex(0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* area = window.findChild<ImageWidget*>("area_picture");
    ASSERT_TRUE(area);
    // The later samples assume an area wider than tall but less wide than the banner's 4:1, which
    // leaves free strips above and below.
    ASSERT_GT(area->width(), area->height());
    // Keeps the button from covering a sampled point, since grab draws child widgets too.
    window.findChild<QPushButton*>("pushButton_close")->hide();
    // On a scaled display the grabbed image has more pixels than the widget has units. Scaling it
    // to the widget's size lets the samples use widget coordinates.
    const QImage shown = area->grab().toImage().scaled(area->size());
    const int middle = shown.height() / 2;
    // Scaling blends neighbouring colours, so each channel may be off by up to 39: a red of 220
    // passes for 255, one of 215 does not.
    const auto near = [](QRgb pixel, QRgb wanted) {
        return std::abs(qRed(pixel) - qRed(wanted)) < 40 && std::abs(qGreen(pixel) - qGreen(wanted)) < 40 &&
               std::abs(qBlue(pixel) - qBlue(wanted)) < 40;
    };
    // If the banner fills an area 800 wide, its 20-pixel bands become 40 wide, and a point 12 from
    // the edge lies well inside. Cropping the sides to fill the height would push the bands out of
    // view.
    EXPECT_TRUE(near(shown.pixel(12, middle), qRgb(255, 0, 0)));
    EXPECT_TRUE(near(shown.pixel(shown.width() - 12, middle), qRgb(0, 255, 0)));
    // The plate shows above and below it.
    EXPECT_TRUE(near(shown.pixel(shown.width() / 2, 12), qRgb(0, 0, 0)));
}

TEST(Overlay, OneSheetPerControllerOverTheOutermostWindow)
{
    const AppSession session;
    QWidget window;
    window.resize(500, 300);
    // Two levels deep, so that a sheet sized to the widget or to its direct parent would fail the
    // size checks.
    auto* inner = new QWidget(new QWidget(&window));
    window.show();
    OverlayWidgetController controller;
    // Hiding before a sheet exists has to be harmless.
    controller.hideOverlay();
    controller.showOverlay(inner);
    OverlayWidget* sheet = controller.overlay();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->size(), QSize(500, 300));
    window.resize(600, 400);
    // A second call keeps the same sheet and fits it to the window's present size.
    controller.showOverlay(inner);
    EXPECT_EQ(controller.overlay(), sheet);
    EXPECT_EQ(sheet->size(), QSize(600, 400));
    controller.hideOverlay();
    // The controller lets go of its sheet on hiding, so the local pointer is not used from here
    // on. A later show has to provide a sheet again.
    EXPECT_FALSE(controller.overlay());
    controller.showOverlay(inner);
    EXPECT_TRUE(controller.overlay());
    controller.hideOverlay();
}

TEST(ResultTiles, AClickOpensOnlyTheFinishedPicturesAtTheClickedOne)
{
    const Sandbox sandbox;
    const AppSession session;
    ImageResultImageArea area;
    area.resize(900, 500);
    area.setGenerateNum(3);
    area.show();
    area.addResultImageAt(0, MakePicture("first.png", {40, 30}, 1), "u1");
    area.addResultImageAt(2, MakePicture("third.png", {40, 30}, 3), "u3");
    // The middle tile has a text but no picture, so it leaves a gap in the preview's list. Tiles 0
    // and 2 become entries 0 and 1, which is why a click on tile 2 must open at index 1.
    area.setTileFailed(1, false, "生成中 50%");
    QSignalSpy again(&area, &ImageResultImageArea::regenerate);

    int shownIndex = -1;
    bool dimmed = false;
    // Scheduled before the click, because opening the preview blocks until it is closed. The
    // callback therefore reads the state, presses the button and closes the window itself.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitUntil([] { return OpenPreview(); }));
        PicturePreviewWindow* preview = OpenPreview();
        shownIndex = preview->curImageIndex();
        dimmed = std::ranges::any_of(QApplication::topLevelWidgets(), [](QWidget* window) {
            return qobject_cast<OverlayWidget*>(window) && window->isVisible();
        });
        preview->findChild<QPushButton*>("pushButton_gen")->click();
        preview->close();
    });
    Q_EMIT area.tiles()[2]->findChild<ImageWidget*>("resultPicture")->clicked();
    EXPECT_EQ(shownIndex, 1);
    EXPECT_TRUE(dimmed);
    EXPECT_EQ(again.size(), 1);
    // The sheet may go through deleteLater; running those deletions now makes the next check see
    // the final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(std::ranges::any_of(QApplication::topLevelWidgets(), [](QWidget* window) {
        return qobject_cast<OverlayWidget*>(window) && window->isVisible();
    }));
}

TEST(ResultTiles, TwoStandSideBySideOnlyInAWideArea)
{
    const Sandbox sandbox;
    const AppSession session;
    // Equal y means one row. The switch to a column lies somewhere between 700 and 900 wide; the
    // test does not fix the exact point.
    for (const auto& [size, sideBySide] : {std::pair{QSize(900, 500), true}, std::pair{QSize(700, 500), false}}) {
        ImageResultImageArea area;
        area.setGenerateNum(2);
        area.resize(size);
        area.show();
        QCoreApplication::processEvents();
        const QList<ImageResultImage*> tiles = area.tiles();
        EXPECT_EQ(tiles[0]->y() == tiles[1]->y(), sideBySide) << size.width();
    }
}

TEST(ResultTiles, ARowTooNarrowForTwoTilesStacksThemWholeInsideIt)
{
    const Sandbox sandbox;
    const AppSession session;
    for (const int count : {2, 3, 4}) {
        // A list as narrow as the start window's at its first size, which gives the row the height it asks for.
        QWidget list;
        auto* rows = new QVBoxLayout(&list);
        rows->setContentsMargins(0, 0, 0, 0);
        auto& item = *new ImageResultItem(&list);
        rows->addWidget(&item);
        // The stretch takes the rest of the 1200 height, so the item is not pulled taller than it
        // asks to be.
        rows->addStretch();
        item.setGenerateNum(count);
        list.resize(388, 1200);
        list.show();
        QCoreApplication::processEvents();
        const QList<ImageResultImage*> tiles = item.area()->tiles();
        ASSERT_EQ(tiles.size(), count);
        for (int i = 0; i < count; ++i) {
            // Tiles sit inside the area, so their corners are mapped into the item before
            // comparing with its rectangle.
            const QRect place(tiles[i]->mapTo(&item, QPoint()), tiles[i]->size());
            EXPECT_TRUE(item.rect().contains(place)) << count << " tiles, tile " << i << " at " << place.x() << ", "
                                                     << place.y() << " of " << item.width() << " x " << item.height();
            // Compares a tile with those before it, so each pair is tested once: six pairs for
            // four tiles.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(place.intersects(QRect(tiles[j]->mapTo(&item, QPoint()), tiles[j]->size())))
                    << count << " tiles, tiles " << j << " and " << i;
        }
    }
}

TEST(ResultTiles, ALongFailureShowsWholeWithinItsTile)
{
    const Sandbox sandbox;
    const AppSession session;
    // The reasons of a failed download, as long as they come.
    const QString reasons[] = {
        "下载错误: 文件大于 2048 MB，不会是所要的文件，下载已停止",
        "Download error: The file is larger than 2048 MB, too large to be the file wanted, so the download was "
        "stopped.",
    };
    for (const QString& reason : reasons) {
        ImageResultImageArea area;
        area.setGenerateNum(2);
        area.resize(900, 300);
        area.show();
        QCoreApplication::processEvents();
        ImageResultImage* tile = area.tiles()[0];
        // Fixes the width on which the rest depends; in a wider tile the long reasons would fit
        // without proving anything.
        ASSERT_EQ(tile->width(), 300);
        tile->setFailed(true, reason);
        QCoreApplication::processEvents();
        const auto* status = tile->findChild<QLabel*>("statusLabel");
        ASSERT_EQ(status->text(), reason);
        const QRect place(status->mapTo(tile, QPoint()), status->size());
        EXPECT_TRUE(tile->rect().contains(place)) << reason.toStdString();
        // Measures the room the wrapped text needs within the label. The check above is not
        // enough, since a label can lie inside its tile and still cut off its text.
        const QRect text =
            status->fontMetrics().boundingRect(status->contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, reason);
        EXPECT_TRUE(status->contentsRect().contains(text))
            << reason.toStdString() << ": " << text.width() << " x " << text.height() << " in " << status->width()
            << " x " << status->height();
    }
}

} // namespace

namespace {

TEST(ResultItem, SeveralInputsShowAsAFanAndOneAsItsPicture)
{
    const Sandbox sandbox;
    const AppSession session;
    ImageResultItem item;
    item.show();
    const QStringList inputs = {MakePicture("a.png", {64, 48}, 1), MakePicture("b.png", {48, 64}, 2)};
    item.setInputImages(inputs);
    auto* stack = item.findChild<ImageStackWidget*>("inputStack");
    ASSERT_TRUE(stack);
    EXPECT_TRUE(stack->isVisible());
    EXPECT_EQ(stack->imagePaths(), inputs);
    EXPECT_TRUE(item.timeText().startsWith("今天 "));
    // The last picture lies on top in the middle of the fan.
    QImage shot(stack->size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    stack->render(&shot);
    EXPECT_GT(qAlpha(shot.pixel(stack->width() / 2 - 10, stack->height() / 2)), 0);

    // Reuses the same item, to show that going from two inputs to one also swaps the fan for the
    // single picture.
    item.setInputImages({inputs[0]});
    EXPECT_FALSE(stack->isVisible());
    EXPECT_TRUE(item.findChild<ImageWidget*>("inputPicture")->isVisible());
}

} // namespace
