/*
 * Adds to the video page a foldable section that edits the background fill of the bound clips: its
 * type, blur level, colour or pattern. The section's plain rows come from a table; the level
 * buttons, swatches and pattern buttons are added once the section signals that it is built. Their
 * clicks go through Write, which skips edits that change nothing, and Show goes the other way,
 * reading the clips' shared values into the buttons. Where clips differ in a value, there is no
 * shared one and no level or pattern button is checked for it.
 */
#include "properties/video/BackgroundFillSection.h"

#include "clipmodel/U7TrackClip.h"
#include "clips/U7BackgroundFill.h"
#include "clips/U7VideoPropertyInterface.h"
#include "clips/VisualParams.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "properties/PropertyMixedUi.h"
#include "properties/parts/FoldableSection.h"
#include "properties/video/VideoBasePropertyBaseSub.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QGridLayout>
#include <QPainter>

#include <algorithm>

namespace {

using Fill = U7VideoPropertyInterface::BackgroundFillParam;
using FillType = U7VideoPropertyInterface::BackgroundFillType;

// The percentage that the reset button writes. It is one of kLevels, so a reset has a level button
// to match.
constexpr int kDefaultLevel = 40;
constexpr int kLevels[] = {20, 40, 60};
constexpr const char* kPresetColours[] = {"#000000", "#FFFFFF", "#808080", "#FF3B30", "#FF9500",
                                          "#FFCC00", "#34C759", "#007AFF", "#AF52DE"};
constexpr int kPatternColumns = 4;
constexpr auto kSwatchStyle = "QPushButton { background-color: %1; border: 1px solid @edge; border-radius: 3px; }";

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
    // `read` is a plain function pointer, so callers pass lambdas without captures and name Value
    // themselves.
    return PropertyMixedUi::CommonValue<Value>(clips, [&](U7TrackClip* clip) { return read(FillOf(*clip)); });
}

bool AllOfType(const std::vector<U7TrackClip*>& clips, FillType type)
{
    // Differing clips give an empty optional, which equals no type, so a mixed selection is false
    // whatever type is asked for.
    return Shared<int>(clips, [](const Fill& fill) { return int(fill.type); }) == int(type);
}

// A function of its own, so that the blur row in the constant table can point to it.
bool AllBlurred(const std::vector<U7TrackClip*>& clips)
{
    return AllOfType(clips, FillType::Blur);
}

constexpr SectionRow kFillRows[] = {
    {"bgFillType", &VisualParam::kFillType},
    {"bgFillBlur", &VisualParam::kFillBlurLevel, AllBlurred},
};
constexpr SectionSpec kFill{.name = "backgroundFill",
                            .caption = QT_TR_NOOP("背景填充"),
                            .enableKey = VisualParam::kFillEnabledKey,
                            .rows = kFillRows,
                            .rowsFollowSwitch = true};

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
    // Levels 20, 40 and 60 give 4 (3 raised by the clamp), 6 and 10 layers. The lower bound also
    // keeps the division below from dividing by zero.
    const int layers = std::clamp(percent / 6, 4, 14);
    for (int k = layers; k >= 0; --k) {
        const double t = 1.0 - double(k) / layers;
        // t runs from 0 to 1 as k falls, so the rectangles grow and get denser: at 60 percent the
        // spread goes from 0 to 6.6 pixels and the alpha from 24 to 194.
        const double spread = percent / 100.0 * 11 * t;
        painter.setBrush(QColor(200, 200, 200, 24 + static_cast<int>(170 * t)));
        painter.drawRoundedRect(QRectF(0.3 * s - spread, 0.37 * s - spread, 0.4 * s + 2 * spread, 0.3 * s + 2 * spread),
                                8, 8);
    }
    return pixmap;
}

// Returns the widget, owned by `parent`, and hands its layout back through `layout` for the caller
// to fill.
QWidget* MakeColumn(QWidget* parent, QBoxLayout** layout, int spacing)
{
    auto* widget = new QWidget(parent);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return widget;
}

} // namespace

BackgroundFillSection::BackgroundFillSection(VideoBasePropertyBaseSub& page)
    : QObject(&page), m_page(page), m_section(page.AddSection(kFill))
{
    // The widgets that Show uses do not exist until this signal has come.
    connect(m_section, &FoldableSection::built, this, &BackgroundFillSection::AddOwnRows);
}

void BackgroundFillSection::AddOwnRows()
{
    QVBoxLayout* body = m_section->Body();
    AddBlurLevels(body);
    AddColourRow(body);
    AddPatternGrid(body);
    // Registered last: Show uses the widgets of all three parts without a null check.
    m_page.OnRefresh([this] { Show(); });
}

// The insertion index 1 counts on the rows of kFillRows being in the body already: the buttons go
// after the type row and before the blur row.
void BackgroundFillSection::AddBlurLevels(QVBoxLayout* body)
{
    m_blurLevels = new QWidget(m_section);
    // Above the blur row.
    body->insertWidget(1, m_blurLevels);
    auto* levels = new QHBoxLayout(m_blurLevels);
    levels->setContentsMargins(0, 0, 0, 0);
    levels->setSpacing(12);
    for (const int level : kLevels) {
        QBoxLayout* cell = nullptr;
        levels->addWidget(MakeColumn(m_blurLevels, &cell, 4));
        auto* button = new U7FixedPushButton(m_blurLevels);
        button->setObjectName(QString("blurLevel%1").arg(level));
        button->setCheckable(true);
        button->setFixedSize(56, 56);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(BlurLevelIcon(level));
        button->setIconSize({48, 48});
        Theme::SetStyle(button,
                        "QPushButton { background-color: @blurSwatch; border: 1px solid @choice; border-radius: 8px; "
                        "padding: 2px; }QPushButton:checked { border: 2px solid @info; }");
        button->setProperty("blurPercent", level);
        connect(button, &QPushButton::clicked, this,
                [this, level] { Write(VisualParam::kFillBlurLevel.key, QString::number(level)); });
        cell->addWidget(button);
        QLabel* caption = MakeLabel(QString("%1%").arg(level), m_blurLevels, "@faintCaption");
        caption->setAlignment(Qt::AlignCenter);
        cell->addWidget(caption);
        m_levels.push_back(button);
    }
    levels->addStretch();
    QPushButton* reset = MakeIconButton(Theme::Icon("Reset.png"), {14, 14}, m_blurLevels);
    reset->setObjectName("bgFillBlurReset");
    levels->addWidget(reset, 0, Qt::AlignTop);
    // Goes through Write, so a reset when the clips are at 40 percent already is no edit.
    connect(reset, &QPushButton::clicked, this,
            [this] { Write(VisualParam::kFillBlurLevel.key, QString::number(kDefaultLevel)); });
}

void BackgroundFillSection::AddColourRow(QVBoxLayout* body)
{
    m_colourRow = new QWidget(m_section);
    body->addWidget(m_colourRow);
    auto* swatches = new QHBoxLayout(m_colourRow);
    swatches->setContentsMargins(0, 0, 0, 0);
    swatches->setSpacing(6);
    for (const char* name : kPresetColours) {
        auto* button = new U7FixedPushButton(m_colourRow);
        button->setObjectName(QString("bgFillColour") + name);
        button->setFixedSize(18, 18);
        button->setCursor(Qt::PointingHandCursor);
        Theme::SetStyle(button, QString(kSwatchStyle).arg(name));
        swatches->addWidget(button);
        // QColor::name gives lower case, "#FF3B30" becoming "#ff3b30", the form that ChooseColour
        // writes too. Write compares texts, where case counts.
        connect(button, &QPushButton::clicked, this,
                [this, name] { Write(VisualParam::kFillColorKey, QColor(name).name()); });
    }
    m_customColour = new U7FixedPushButton(m_colourRow);
    m_customColour->setObjectName("bgFillCustomColour");
    m_customColour->setFixedSize(80, 20);
    m_customColour->setCursor(Qt::PointingHandCursor);
    swatches->addWidget(m_customColour);
    swatches->addStretch();
    connect(m_customColour, &QPushButton::clicked, this, &BackgroundFillSection::ChooseColour);
}

void BackgroundFillSection::AddPatternGrid(QVBoxLayout* body)
{
    m_patternGrid = new QWidget(m_section);
    body->addWidget(m_patternGrid);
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
        Theme::SetStyle(button, "QPushButton { border: 1px solid @edge; border-radius: 4px; background: @choice; }"
                                "QPushButton:checked { border: 2px solid @info; }");
        button->setProperty("patternId", id);
        connect(button, &QPushButton::clicked, this, [this, id] { Write(VisualParam::kFillPatternKey, id); });
        // Filled row by row: pattern 5, counted from 0, lands in row 1, column 1.
        grid->addWidget(button, static_cast<int>(i) / kPatternColumns, static_cast<int>(i) % kPatternColumns);
        m_patterns.push_back(button);
    }
    // The column after the last pattern takes the spare width, so the buttons stay together at the
    // left.
    grid->setColumnStretch(kPatternColumns, 1);
}

// Writes one parameter to the bound clips unless they all hold that text already. A checkable
// button flips itself on a click, so pressing the lit one would leave it unlit; Show restores it.
void BackgroundFillSection::Write(const char* key, const QString& text)
{
    if (m_page.Clips().empty())
        return;
    const std::string value = text.toStdString();
    // One differing clip is enough for an edit: with levels 20 and 40 bound, pressing 20 goes on
    // to Apply. A missing key reads as empty text.
    const bool unchanged = std::ranges::all_of(m_page.Clips(), [&](U7TrackClip* clip) {
        ParamMap parameters;
        clip->GetParameters(parameters, false);
        return parameters[key] == value;
    });
    // A click on what every clip has already is no edit: the clicked button is only put right again.
    if (unchanged)
        return Show();
    m_page.Apply([&](U7TrackClip&) { return ClipChange{.parameters = {{key, value}}}; });
}

void BackgroundFillSection::ChooseColour()
{
    if (m_page.Clips().empty())
        return;
    // The dialog starts from the last bound clip's colour, hence the check for no clips above.
    const QColor colour = Prompts::Color(&m_page, tr("背景颜色"), FillOf(*m_page.Clips().back()).color);
    // An invalid colour writes nothing. name() leaves the alpha out.
    if (colour.isValid())
        Write(VisualParam::kFillColorKey, colour.name());
}

// Each of the three parts shows when all clips have its type, so a mixed selection hides them all.
// setChecked does not emit clicked, so setting the buttons does not lead back to Write.
void BackgroundFillSection::Show()
{
    const auto& clips = m_page.Clips();
    m_blurLevels->setVisible(AllOfType(clips, FillType::Blur));
    m_colourRow->setVisible(AllOfType(clips, FillType::Color));
    m_patternGrid->setVisible(AllOfType(clips, FillType::Pattern));
    const auto level = Shared<int>(clips, [](const Fill& fill) { return fill.blurLevel; });
    // The match is exact: a shared level of 35 lights no button.
    for (QPushButton* button : m_levels)
        button->setChecked(level && button->property("blurPercent").toInt() == *level);
    // Compared with alpha, though the swatch shows none: clips that differ in alpha alone count as
    // different, and the button turns black.
    const auto colour = Shared<QRgb>(clips, [](const Fill& fill) { return fill.color.rgba(); });
    if (const QString sheet = QString(kSwatchStyle).arg(QColor::fromRgba(colour.value_or(qRgb(0, 0, 0))).name());
        m_customColour->styleSheet() != sheet)
        Theme::SetStyle(m_customColour, sheet);
    const auto pattern = Shared<QString>(clips, [](const Fill& fill) { return fill.patternId; });
    for (QPushButton* button : m_patterns)
        button->setChecked(pattern && button->property("patternId").toString() == *pattern);
}
