#include "properties/video/BackgroundFillSection.h"

#include "clipmodel/U7TrackClip.h"
#include "clips/U7BackgroundFill.h"
#include "clips/U7VideoPropertyInterface.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "properties/parts/Switch.h"
#include "properties/video/VideoBasePropertyBaseSub.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

using Fill = U7VideoPropertyInterface::BackgroundFillParam;

constexpr int kDefaultLevel = 40;
constexpr int kLevels[] = {20, 40, 60};
constexpr const char* kPresetColours[] = {"#000000", "#FFFFFF", "#808080", "#FF3B30", "#FF9500",
                                          "#FFCC00", "#34C759", "#007AFF", "#AF52DE"};
constexpr int kPatternColumns = 4;
constexpr auto kSwatchStyle = "QPushButton { background-color: %1; border: 1px solid #4E4E4E; border-radius: 3px; }";

/// The clip's fill, or the defaults of one for a clip without visual properties.
Fill FillOf(const U7TrackClip& clip)
{
    const auto* visual = dynamic_cast<const U7VideoPropertyInterface*>(&clip);
    return visual ? visual->BackgroundFill() : Fill{.patternId = {}};
}

/// The value that every clip shares; none when they differ.
template <class Value>
std::optional<Value> Shared(const std::vector<U7TrackClip*>& clips, Value (*read)(const Fill&))
{
    if (clips.empty())
        return std::nullopt;
    const Value first = read(FillOf(*clips.front()));
    for (const U7TrackClip* clip : clips) {
        if (read(FillOf(*clip)) != first)
            return std::nullopt;
    }
    return first;
}

/// A grey block whose edge softens with the level.
QPixmap BlurLevelIcon(int percent)
{
    constexpr int s = 52;
    QPixmap pixmap(s, s);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x22, 0x22, 0x22));
    painter.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), 8, 8);
    const int layers = std::clamp(percent / 6, 4, 14);
    for (int k = layers; k >= 0; --k) {
        const double t = 1.0 - double(k) / layers;
        const double spread = percent / 100.0 * 11 * t;
        painter.setBrush(QColor(200, 200, 200, 24 + static_cast<int>(170 * t)));
        painter.drawRoundedRect(QRectF(0.3 * s - spread, 0.37 * s - spread, 0.4 * s + 2 * spread, 0.3 * s + 2 * spread),
                                8, 8);
    }
    return pixmap;
}

QWidget* MakeColumn(QWidget* parent, QBoxLayout** layout, int spacing)
{
    auto* widget = new QWidget(parent);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return widget;
}

} // namespace

BackgroundFillSection::BackgroundFillSection(VideoBasePropertyBaseSub& page) : QWidget(&page), m_page(page)
{
    setObjectName("backgroundFill");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet("background-color:#4E4E4E;");
    column->addWidget(line);

    auto* header = new CaptionRow(tr("背景填充"), this);
    column->addWidget(header);
    m_enabled = new Switch(header);
    m_enabled->setObjectName("bgFillEnabled");
    connect(m_enabled, &QCheckBox::clicked, this, [this](bool on) {
        Write("bg_fill_enabled", on ? "1" : "0");
        SyncPanels();
    });

    auto* typeRow = new CaptionRow(tr("类型"), this);
    m_typeRow = typeRow;
    column->addWidget(typeRow);
    m_type = new DarkComboBox(typeRow);
    m_type->setObjectName("bgFillType");
    m_type->setPlaceholderText(tr("多个值"));
    m_type->addItems({tr("模糊"), tr("颜色"), tr("样式")});
    typeRow->Row()->addWidget(m_type, 1);
    connect(m_type, &QComboBox::activated, this, [this](int type) {
        Write("bg_fill_type", QString::number(type));
        SyncPanels();
    });

    // Before the blur row's, which shows only while its panel is open.
    m_page.OnRefresh([this] { Show(); });
    AddBlurPanel();
    AddColourRow();
    AddPatternGrid();
}

void BackgroundFillSection::AddBlurPanel()
{
    QBoxLayout* panel = nullptr;
    m_blurPanel = MakeColumn(this, &panel, 8);
    layout()->addWidget(m_blurPanel);
    auto* levels = new QHBoxLayout;
    levels->setSpacing(12);
    panel->addLayout(levels);
    for (const int level : kLevels) {
        QBoxLayout* cell = nullptr;
        levels->addWidget(MakeColumn(m_blurPanel, &cell, 4));
        auto* button = new U7FixedPushButton(m_blurPanel);
        button->setObjectName(QString("blurLevel%1").arg(level));
        button->setCheckable(true);
        button->setFixedSize(56, 56);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(BlurLevelIcon(level));
        button->setIconSize({48, 48});
        button->setStyleSheet("QPushButton { background-color: #222222; border: 1px solid #2A2A2A; border-radius: 8px; "
                              "padding: 2px; }QPushButton:checked { border: 2px solid #4D8DFF; }");
        button->setProperty("blurPercent", level);
        connect(button, &QPushButton::clicked, this, [this, level] { SetLevel(level); });
        cell->addWidget(button);
        QLabel* caption = MakeLabel(QString("%1%").arg(level), m_blurPanel, "#A0A0A0");
        caption->setAlignment(Qt::AlignCenter);
        cell->addWidget(caption);
        m_levels.push_back(button);
    }
    levels->addStretch();
    QPushButton* reset = MakeIconButton(Theme::Icon("Reset.png"), {14, 14}, m_blurPanel);
    reset->setObjectName("bgFillBlurReset");
    levels->addWidget(reset, 0, Qt::AlignTop);
    connect(reset, &QPushButton::clicked, this, [this] { SetLevel(kDefaultLevel); });

    const ClipValue level{[](U7TrackClip& clip) { return double(FillOf(clip).blurLevel); },
                          ClipValue::Parameter("bg_fill_blur_level", 0).write};
    m_page.AddSectionRow(panel, "bgFillBlur", tr("模糊程度"), {0, 100}, level);
}

void BackgroundFillSection::AddColourRow()
{
    auto* row = new QWidget(this);
    m_colourRow = row;
    layout()->addWidget(row);
    auto* swatches = new QHBoxLayout(row);
    swatches->setContentsMargins(0, 0, 0, 0);
    swatches->setSpacing(6);
    for (const char* name : kPresetColours) {
        auto* button = new U7FixedPushButton(row);
        button->setObjectName(QString("bgFillColour") + name);
        button->setFixedSize(18, 18);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QString(kSwatchStyle).arg(name));
        swatches->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, name] { Write("bg_fill_color", QColor(name).name()); });
    }
    m_customColour = new U7FixedPushButton(row);
    m_customColour->setObjectName("bgFillCustomColour");
    m_customColour->setFixedSize(80, 20);
    m_customColour->setCursor(Qt::PointingHandCursor);
    swatches->addWidget(m_customColour);
    swatches->addStretch();
    connect(m_customColour, &QPushButton::clicked, this, &BackgroundFillSection::ChooseColour);
}

void BackgroundFillSection::AddPatternGrid()
{
    m_patternGrid = new QWidget(this);
    layout()->addWidget(m_patternGrid);
    auto* grid = new QGridLayout(m_patternGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const auto& patterns = U7BackgroundFillPatterns();
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        auto* button = new U7FixedPushButton(m_patternGrid);
        const QString id = patterns[i].id;
        button->setObjectName(id);
        button->setCheckable(true);
        button->setFixedSize(56, 56);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(QIcon(patterns[i].resourcePath));
        button->setIconSize({52, 52});
        button->setStyleSheet("QPushButton { border: 1px solid #4E4E4E; border-radius: 4px; background: #2A2A2A; }"
                              "QPushButton:checked { border: 2px solid #4D8DFF; }");
        button->setProperty("patternId", id);
        connect(button, &QPushButton::clicked, this, [this, id] { Write("bg_fill_pattern_id", id); });
        grid->addWidget(button, static_cast<int>(i) / kPatternColumns, static_cast<int>(i) % kPatternColumns);
        m_patterns.push_back(button);
    }
    grid->setColumnStretch(kPatternColumns, 1);
}

void BackgroundFillSection::Write(const char* key, const QString& text)
{
    m_page.Apply([&](U7TrackClip&) { return ClipChange{.parameters = {{key, text.toStdString()}}}; });
}

void BackgroundFillSection::SetLevel(int level)
{
    Write("bg_fill_blur_level", QString::number(std::clamp(level, 0, 100)));
}

void BackgroundFillSection::ChooseColour()
{
    const U7TrackClip* primary = m_page.Clips().empty() ? nullptr : m_page.Clips().back();
    if (!primary)
        return;
    const QColor colour = Prompts::Color(&m_page, tr("背景颜色"), FillOf(*primary).color);
    if (colour.isValid())
        Write("bg_fill_color", colour.name());
}

void BackgroundFillSection::SyncPanels()
{
    const bool on = m_enabled->checkState() == Qt::Checked;
    const int type = m_type->currentIndex();
    m_typeRow->setVisible(on);
    m_blurPanel->setVisible(on && type == 0);
    m_colourRow->setVisible(on && type == 1);
    m_patternGrid->setVisible(on && type == 2);
}

void BackgroundFillSection::Show()
{
    const auto& clips = m_page.Clips();
    const std::optional<bool> on = Shared<bool>(clips, [](const Fill& fill) { return fill.enabled; });
    m_enabled->ShowValue(on ? std::optional<double>(*on) : std::nullopt);
    const auto type = Shared<int>(clips, [](const Fill& fill) { return int(fill.type); });
    {
        const QSignalBlocker quiet(m_type);
        m_type->setCurrentIndex(type.value_or(-1));
    }
    SyncPanels();
    const auto level = Shared<int>(clips, [](const Fill& fill) { return fill.blurLevel; });
    for (QPushButton* button : m_levels)
        button->setChecked(level && button->property("blurPercent").toInt() == *level);
    const auto colour = Shared<QRgb>(clips, [](const Fill& fill) { return fill.color.rgba(); });
    m_customColour->setStyleSheet(QString(kSwatchStyle).arg(QColor::fromRgba(colour.value_or(qRgb(0, 0, 0))).name()));
    const auto pattern = Shared<QString>(clips, [](const Fill& fill) { return fill.patternId; });
    for (QPushButton* button : m_patterns)
        button->setChecked(pattern && button->property("patternId").toString() == *pattern);
}
