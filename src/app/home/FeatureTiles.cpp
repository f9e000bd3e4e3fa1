/*
 * Turns constant tables of features into rows and grids of clickable tiles, each of which emits
 * its position in its table. The two grids share FillGrid, which casts that position to the grid's
 * own enum, so table and enum must keep the same order. The strip emits the bare position and
 * scrolls sideways through an animation of its hidden scroll bar, whose signals in turn update the
 * arrows.
 */
#include "home/FeatureTiles.h"

#include "home/Tile.h"
#include "kit/Buttons.h"
#include "kit/FlowLayout.h"
#include "kit/Theme.h"
#include "shell/U7Controller.h"

#include <QPropertyAnimation>
#include <QScrollBar>

#include <algorithm>
#include <span>

namespace {

struct Feature {
    // The file name alone; MakeTile adds the folder and the extension.
    const char* picture;
    // Source text, only marked for translation here.
    const char* caption;
};

// In the order of FunctionWidget2::FuncType: "erase_watermark" is at index 3, which is
// RemoveWaterMarker. A new entry needs its enumerator at the same place.
constexpr Feature kFunctions[] = {
    {"ai_bubbling", QT_TR_NOOP("AI配音")},      {"voice_clone", QT_TR_NOOP("声音克隆")},
    {"video_gen", QT_TR_NOOP("文生视频")},      {"erase_watermark", QT_TR_NOOP("AI去水印")},
    {"erase_subtitle", QT_TR_NOOP("AI去字幕")}, {"video_compress", QT_TR_NOOP("视频压缩")},
    {"video_highres", QT_TR_NOOP("高清放大")},
};

// In the order of RecommendFuncWidget::FuncType, on which HideFunc relies as well.
constexpr Feature kRecommendations[] = {
    {"ai_digital_man", QT_TR_NOOP("AI数字人")},
    {"article_video", QT_TR_NOOP("AI商品视频")},
    {"picture_agent", QT_TR_NOOP("AI图片")},
    {"video_translate", QT_TR_NOOP("AI视频翻译")},
};

struct StripFeature {
    Feature feature;
    const char* background;
    const char* color;
    // A tile that is not offered is still made and keeps its index, so "video_compress" reports 7
    // although it is the first one visible.
    bool offered = false;
};

constexpr StripFeature kStrip[] = {
    {{"digital_man", QT_TR_NOOP("高真数字人")}, "@stripSlate", "@stripSlateText"},
    {{"ai_rubber", QT_TR_NOOP("智能橡皮")}, "@stripRose", "@stripRoseText"},
    {{"ai_bubbling", QT_TR_NOOP("智能配音")}, "@stripIndigo", "@stripIndigoText"},
    {{"ai_subtitle", QT_TR_NOOP("智能字幕")}, "@stripClay", "@stripClayText"},
    {{"ai_script", QT_TR_NOOP("AI脚本")}, "@stripSea", "@stripSeaText"},
    {{"ai_title", QT_TR_NOOP("智能标题")}, "@stripMoss", "@stripMossText"},
    {{"gen_video", QT_TR_NOOP("视频生成")}, "@stripSea", "@stripSeaText"},
    {{"video_compress", QT_TR_NOOP("无损压缩")}, "@stripIndigo", "@stripIndigoText", true},
    {{"video_highres", QT_TR_NOOP("高清转化")}, "@stripSea", "@stripSeaText", true},
    {{"video_transcode", QT_TR_NOOP("格式转化")}, "@stripIndigo", "@stripIndigoText", true},
};

constexpr int kStripStep = 400;

Tile* MakeTile(const Feature& feature, const Tile::Look& look, const QSize& size, QWidget* parent)
{
    auto* tile = new Tile(look, Theme::Icon("homePage/") + feature.picture + ".png", feature.caption, parent);
    tile->setObjectName("func_widget");
    tile->setFixedSize(size);
    return tile;
}

// A template because each grid has its own FuncType and its own doFunction signal.
template <class Grid>
void FillGrid(Grid* grid, std::span<const Feature> features, const Tile::Look& look, const QSize& size)
{
    auto* layout = new FlowLayout(grid, true, true);
    layout->setContentsMargins({});
    for (int index = 0; const Feature& feature : features) {
        Tile* tile = MakeTile(feature, look, size, grid);
        tile->hide();
        layout->addWidget(tile);
        const auto function = static_cast<typename Grid::FuncType>(index++);
        QObject::connect(tile, &Tile::clicked, grid, [grid, function] { Q_EMIT grid->doFunction(function); });
    }
}

} // namespace

Tile* MakeCreateBanner(QWidget* parent)
{
    const Tile::Look look{QBoxLayout::TopToBottom, 28, R"(
        Tile { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 @bannerStart, stop:0.5 @bannerMiddle, stop:1 @accent); }
        Tile:hover {
            background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 @bannerStartHover, stop:0.5 @bannerMiddleHover, stop:1 @accentHover);
        })"};
    auto* banner = new Tile(look, Theme::Icon("homePage/start_new.png"), QT_TR_NOOP("开始创作"), parent);
    banner->setObjectName("widget_create");
    banner->setFixedHeight(122);
    return banner;
}

FunctionWidget2::FunctionWidget2(QWidget* parent) : QWidget(parent)
{
    QString style = "Tile { background: @panel; border: 1px solid @outline; border-radius: 10px; }";
    if (U7Controller::GetU7Controller()->GetUiLanguage())
        style += "QLabel { font-size: 14px; }";
    FillGrid(this, kFunctions, {QBoxLayout::TopToBottom, 46, style}, {110, 110});
}

RecommendFuncWidget::RecommendFuncWidget(QWidget* parent) : QWidget(parent)
{
    const QString style =
        "Tile { background: rgba(130, 128, 255, 0.15); border: 1px solid @edge; border-radius: 10px; }";
    FillGrid(this, kRecommendations, {QBoxLayout::TopToBottom, 72, style}, {220, 150});
}

void RecommendFuncWidget::HideFunc(FuncType function)
{
    // FillGrid adds exactly one layout item per feature, so the enum value is also the layout
    // index.
    layout()->itemAt(function)->widget()->hide();
}

// The arrows are children of the scroll area, not of the strip, so they stay put while the tiles
// move beneath them.
FunctionWidget::FunctionWidget(QWidget* parent)
    : SingleDirectionScrollArea(parent, Qt::Horizontal),
      m_scroll(new QPropertyAnimation(horizontalScrollBar(), "value", this)),
      m_left(MakeArrow(Theme::Icon("homePage/left_arrow.png"), -kStripStep)),
      m_right(MakeArrow(Theme::Icon("homePage/right_arrow.png"), kStripStep))
{
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 5, 0);
    for (int index = 0; const StripFeature& entry : kStrip) {
        const QString style =
            QString("Tile { background: %1; } QLabel { color: %2; }").arg(entry.background, entry.color);
        Tile* tile = MakeTile(entry.feature, {QBoxLayout::LeftToRight, 40, style}, {182, 76}, strip);
        row->addWidget(tile);
        // Comes after the tile has its parent, as showing a parentless widget would open it as a
        // window.
        tile->setVisible(entry.offered);
        // The capture takes the index as it is in this round, then advances it for the next tile.
        connect(tile, &Tile::clicked, this, [this, chosen = index++] { Q_EMIT doFunction(chosen); });
    }
    row->addStretch();
    // The scroll area takes ownership of the strip here.
    setWidget(strip);
    setWidgetResizable(true);
    setFixedHeight(126);
    // Hidden, the bar still holds the range and the value that the animation and the arrows work
    // with.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_scroll->setDuration(300);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &FunctionWidget::UpdateButtonStates);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &FunctionWidget::UpdateButtonStates);
}

// The bar's signals do not cover a resize that leaves its range and value alone, yet the right
// arrow still has to move.
void FunctionWidget::resizeEvent(QResizeEvent* event)
{
    SingleDirectionScrollArea::resizeEvent(event);
    UpdateButtonStates();
}

QToolButton* FunctionWidget::MakeArrow(const QString& picture, int distance)
{
    auto* arrow = new TransparentToolButton(QIcon(picture), this);
    arrow->setFixedSize(26, 26);
    arrow->setIconSize(arrow->size());
    connect(arrow, &QToolButton::clicked, this,
            [this, distance] { AnimateScroll(horizontalScrollBar()->value() + distance); });
    return arrow;
}

// No start value is set, so each run begins wherever the bar stands, even when it interrupts
// another. With a maximum of 500, a click to the right at 300 aims for 700 and is held to 500; one
// to the left aims for -100 and is held to 0.
void FunctionWidget::AnimateScroll(int target)
{
    m_scroll->stop();
    m_scroll->setEndValue(std::clamp(target, 0, horizontalScrollBar()->maximum()));
    m_scroll->start();
}

// An arrow shows only while there is something to scroll to on its side. When all tiles fit, the
// range is empty and both are hidden.
void FunctionWidget::UpdateButtonStates()
{
    const QScrollBar* bar = horizontalScrollBar();
    const int y = (height() - m_left->height()) / 2;
    m_left->move(2, y);
    m_right->move(width() - m_right->width() - 2, y);
    m_left->setVisible(bar->value() > 0);
    m_right->setVisible(bar->value() < bar->maximum());
}
