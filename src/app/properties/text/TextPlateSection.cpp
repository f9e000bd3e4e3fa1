/*
 * Builds and refreshes the section of one plate, background or foreground, with shared code
 * steered by a constant TextPlateKind. Rows that map straight to a parameter come from the two row
 * tables, some with a condition that decides when they show. When the section is built, AddOwnRows
 * inserts what the tables do not hold: the media rows, the foreground's source list and the
 * background's colour button. The clips hold the state, and each refresh reads their common source
 * and path. Object names are the keys by which the steps find rows.
 */
#include "properties/text/TextPlateSection.h"

#include "editing/U7Cutter.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "properties/PropertyMixedUi.h"
#include "properties/parts/FoldableSection.h"
#include "properties/text/TextPageKit.h"
#include "properties/text/TextPropertySub.h"
#include "shell/controls/AnimPropertyWidget.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/U7FixedPushButton.h"
#include "text/TextParams.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

using Source = TextBackgroundSource;
using namespace TextParam;

/// What tells the two plates apart.
struct TextPlateKind {
    const SectionSpec& spec;
    const TextPlate& (TextStyle::*plate)() const;
    /// The plate's frame at a time of the timeline.
    QImage (U7TextClip::*frameAt)(std::int64_t timeMs) const;
    /// When the picture row and the video row show.
    bool (*textureShown)(const std::vector<U7TrackClip*>& clips);
    bool (*videoShown)(const std::vector<U7TrackClip*>& clips);
    // The parameters that hold the file paths; writing an empty value forgets the file.
    const char* textureKey;
    const char* videoKey;
    /// The buttons that choose and forget the picture, and those of the video.
    const char* mediaButtons[2][2];
    /// The row above which the picture row goes, and the one above which the video row goes.
    const char* beforeTexture;
    const char* beforeVideo;
};

namespace {

constexpr QSize kMediaButton{20, 20};
// Stands for bound clips whose sources differ; rows that depend on the source then hide.
constexpr int kNoSource = -1;

/// The source that every bound clip's plate has; none when they differ.
template <const TextPlate& (TextStyle::*plate)() const, Source neutral>
int CommonSource(const std::vector<U7TrackClip*>& clips)
{
    return PropertyMixedUi::CommonValue<int>(clips,
                                             [](U7TrackClip* clip) {
                                                 // A clip that is not text counts as having the
                                                 // neutral source: colour for the background, picture
                                                 // for the foreground.
                                                 const U7TextClip* text = AsText(clip);
                                                 return int(text ? (text->Style().*plate)().source : neutral);
                                             })
        .value_or(kNoSource);
}

// True when the common source is one of those listed. BackgroundHasMedia holds when all clips have
// a picture, or all a video, but a picture clip bound together with a video clip has no common
// source and gives false.
template <const TextPlate& (TextStyle::*plate)() const, Source neutral, Source... shown>
bool SourceIs(const std::vector<U7TrackClip*>& clips)
{
    const int common = CommonSource<plate, neutral>(clips);
    return ((common == int(shown)) || ...);
}

// Takes any common source except video as a picture, which matches the foreground's list, where
// whatever is not video shows as the first entry. Differing clips still give false.
template <const TextPlate& (TextStyle::*plate)() const, Source neutral>
bool SourceIsNotVideo(const std::vector<U7TrackClip*>& clips)
{
    const int common = CommonSource<plate, neutral>(clips);
    return common != kNoSource && common != int(Source::Video);
}

constexpr auto kBackground = &TextStyle::GetBackground;
constexpr auto kForeground = &TextStyle::GetFrontground;
constexpr auto BackgroundIsColour = SourceIs<kBackground, Source::Color, Source::Color>;
constexpr auto BackgroundIsPicture = SourceIs<kBackground, Source::Color, Source::Image>;
constexpr auto BackgroundIsVideo = SourceIs<kBackground, Source::Color, Source::Video>;
constexpr auto BackgroundHasMedia = SourceIs<kBackground, Source::Color, Source::Image, Source::Video>;
constexpr auto ForegroundIsVideo = SourceIs<kForeground, Source::Image, Source::Video>;
constexpr auto ForegroundIsPicture = SourceIsNotVideo<kForeground, Source::Image>;

// A row without a condition does not depend on the source. Several names are also looked up by
// string, in IndentOptions, NarrowChoices, JoinColourToSource and through kBackgroundKind, so a
// row renamed here must be renamed there.
constexpr SectionRow kBackgroundRows[] = {
    {"background_source_combo", &kBackgroundSource},
    {"checkBox_background_per_char", &kBackgroundPerChar, BackgroundIsPicture},
    {"background_video_play_combo", &kBackgroundPlate.playMode, BackgroundIsVideo},
    {"checkbox_background_video_luma", &kBackgroundPlate.lumaAlpha, BackgroundIsVideo},
    {"comboBox_background_align", &kBackgroundPlate.tile, BackgroundHasMedia},
    {"slider_background_alpha", &kBackgroundPlate.alpha},
    {"slider_background_radius", &kBackgroundPlate.radius},
    {"slider_background_width", &kBackgroundPlate.width},
    {"slider_background_height", &kBackgroundPlate.height},
    {"slider_background_offset_x", &kBackgroundPlate.offsetX},
    {"slider_background_offset_y", &kBackgroundPlate.offsetY},
};

// The source is not in this table because its list counts from the picture; AddForegroundSource
// makes it.
constexpr SectionRow kForegroundRows[] = {
    {"frontground_video_play_combo", &kForegroundPlate.playMode, ForegroundIsVideo},
    {"checkbox_frontground_video_luma", &kForegroundPlate.lumaAlpha, ForegroundIsVideo},
    {"slider_frontground_alpha", &kForegroundPlate.alpha},
    {"slider_frontground_radius", &kForegroundPlate.radius},
    {"slider_frontground_width", &kForegroundPlate.width},
    {"slider_frontground_height", &kForegroundPlate.height},
    {"slider_frontground_offset_x", &kForegroundPlate.offsetX},
    {"slider_frontground_offset_y", &kForegroundPlate.offsetY},
    {"comboBox_frontground_align", &kForegroundPlate.tile},
};

// The background opens when it is first switched on; later, a folded one stays folded.
constexpr SectionSpec kBackgroundSpec{"background", QT_TR_NOOP("背景"), kEnableBackgroundKey,
                                      {},           kBackgroundRows,    true};
constexpr SectionSpec kForegroundSpec{"frontground", QT_TR_NOOP("前景"), kEnableForegroundKey, {}, kForegroundRows};

// AddOwnRows tells the plates apart by the address of this object, so m_kind must refer to it and
// not to a copy.
const TextPlateKind kBackgroundKind{
    kBackgroundSpec,
    kBackground,
    &U7TextClip::GetBackgroundImageAt,
    BackgroundIsPicture,
    BackgroundIsVideo,
    kBackgroundTextureKey,
    kBackgroundVideoKey,
    {{"background_texture_btn", "background_texture_delete"}, {"background_video_btn", "background_video_delete"}},
    "checkBox_background_per_char",
    "background_video_play_combo"};
// The null stands where the background names a row for the picture: AddOwnRows puts the
// foreground's at index 1, right after the source list.
const TextPlateKind kForegroundKind{
    kForegroundSpec,
    kForeground,
    &U7TextClip::GetFrontgroundImageAt,
    ForegroundIsPicture,
    ForegroundIsVideo,
    kForegroundTextureKey,
    kForegroundVideoKey,
    {{"frontground_texture_btn", "frontground_texture_delete"}, {"frontground_video_btn", "frontground_video_delete"}},
    nullptr,
    "frontground_video_play_combo"};

} // namespace

// m_kind has to be initialised ahead of m_section, whose initialiser reads the spec from it; the
// order of the member declarations ensures that.
TextPlateSection::TextPlateSection(TextPropertySub& page, Plate plate)
    : QObject(&page),
      m_page(page),
      m_kind(plate == Plate::Background ? kBackgroundKind : kForegroundKind),
      m_section(page.AddSection(m_kind.spec))
{
    // removeWidget only takes the section out of the page's own column, without deleting it; it
    // then goes to the shared column of effects.
    page.Column()->removeWidget(m_section);
    page.EffectSections()->addWidget(m_section);
    connect(m_section, &FoldableSection::built, this, &TextPlateSection::AddOwnRows);
}

// Runs when the section reports that it is built, since it places its rows relative to those of
// the table. The order matters: the foreground's source list has to be at 0 before the picture
// goes to 1, and the index for the video is looked up only after the picture row has shifted the
// rest. The background thus reads source, picture, per-character option, video, play mode.
void TextPlateSection::AddOwnRows()
{
    QVBoxLayout* body = m_section->Body();
    const bool background = &m_kind == &kBackgroundKind;
    if (!background)
        AddForegroundSource(body);
    const int texture = background ? body->indexOf(m_section->Rows().Row(m_kind.beforeTexture)) : 1;
    AddMediaRow(body, texture, tr("贴图"), false);
    AddMediaRow(body, body->indexOf(m_section->Rows().Row(m_kind.beforeVideo)), tr("视频"), true);
    NarrowChoices();
    IndentOptions();
    if (background)
        JoinColourToSource();
}

void TextPlateSection::IndentOptions()
{
    // An option of the picture sits under its row, as the media rows do; those of the video one step further in.
    constexpr std::pair<const char*, int> kIndents[] = {{"checkBox_background_per_char", 16},
                                                        {"background_video_play_combo", 32},
                                                        {"checkbox_background_video_luma", 32},
                                                        {"frontground_video_play_combo", 32},
                                                        {"checkbox_frontground_video_luma", 32}};
    // The list names rows of both plates; one that this plate lacks comes back null and is
    // skipped.
    for (const auto& [name, indent] : kIndents) {
        if (CaptionRow* row = m_section->Rows().Row(name))
            row->Row()->setContentsMargins(indent, 0, 0, 0);
    }
}

void TextPlateSection::NarrowChoices()
{
    constexpr struct {
        const char* suffix;
        int width;
        int english;
    } kWidths[] = {{"_source_combo", 88, 104}, {"_video_play_combo", 112, 140}};
    // The full name joins the spec's name and the suffix: "background" and "_source_combo" give
    // "background_source_combo", 88 wide, or 104 in English.
    for (const auto& [suffix, width, english] : kWidths)
        TextPageKit::NarrowChoice(m_section->Rows().ControlAs<QComboBox>(QString(m_kind.spec.name) + suffix), width,
                                  english);
    for (const char* align : {"comboBox_background_align", "comboBox_frontground_align"}) {
        if (auto* box = m_section->Rows().ControlAs<QComboBox>(align))
            TextPageKit::NarrowChoice(box, 100, 100);
    }
}

void TextPlateSection::JoinColourToSource()
{
    // Made in a row of its own, which then gives the button and its keyframe buttons to the row of the source.
    QPushButton* colour = m_page.AddColour("background_color_btn", kBackgroundColour);
    auto* made = static_cast<CaptionRow*>(colour->parentWidget());
    AnimPropertyWidget* keys = made->KeyButtons();
    CaptionRow* source = m_section->Rows().Row("background_source_combo");
    // Adding the widgets to the other row's layout makes that row their parent, so deleting the
    // made row afterwards does not take them with it. Deleting it first would destroy both.
    source->Row()->addWidget(colour);
    source->Row()->addWidget(keys);
    delete made;
    m_page.OnRefresh(
        [this, colour, keys] {
            const bool shown = BackgroundIsColour(m_page.Clips());
            colour->setVisible(shown);
            // The keyframe buttons need exactly one clip, while the colour button also serves
            // several that are all of colour.
            keys->setVisible(shown && m_page.Clips().size() == 1);
        },
        true);
}

void TextPlateSection::AddForegroundSource(QVBoxLayout* body)
{
    // The foreground's list starts at the picture: its index is one below the stored source.
    const ClipValue source{
        [](U7TrackClip& clip) {
            const U7TextClip* text = AsText(&clip);
            // Video reads as 1 and everything else as 0. On writing, index 0 is stored as 1 and
            // index 1 as 2.
            return double(text && text->Style().GetFrontground().source == Source::Video);
        },
        [](U7TrackClip&, double index) {
            return ClipChange{.parameters = {{kForegroundSourceKey, std::to_string(int(index) + 1)}}};
        }};
    QComboBox* box = m_page.AddChoice("frontground_source_combo", tr("贴图"), {tr("贴图"), tr("视频")}, source);
    body->insertWidget(0, box->parentWidget());
}

void TextPlateSection::AddMediaRow(QVBoxLayout* body, int at, const QString& caption, bool video)
{
    auto* row = new CaptionRow(caption);
    body->insertWidget(at, row);
    row->Row()->setContentsMargins(16, 0, 0, 0);
    row->Row()->addStretch();
    auto* choose = new U7FixedPushButton(row);
    // The flag doubles as an index: false picks the picture's entry and true the video's, here and
    // in m_media and m_mediaRows.
    choose->setObjectName(m_kind.mediaButtons[video][0]);
    choose->setFixedSize(kMediaButton);
    choose->setIconSize(kMediaButton);
    choose->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(choose, "background-color:@panel;");
    QPushButton* forget = MakeIconButton(Theme::Icon("Remove.png"), kMediaButton, row);
    forget->setObjectName(m_kind.mediaButtons[video][1]);
    Theme::SetStyle(forget, "background-color:@panel;");
    row->Row()->addWidget(choose);
    row->Row()->addWidget(forget);
    connect(choose, &QPushButton::clicked, this, [this, video] { Choose(video); });
    connect(forget, &QPushButton::clicked, this,
            [this, video] { m_page.ApplyParameter(video ? m_kind.videoKey : m_kind.textureKey, {}); });
    m_media[video] = choose;
    m_mediaRows[video] = row;
    // The video's thumbnail is its frame at the play head.
    m_page.OnRefresh([this, video] { ShowMedia(video); }, video);
}

void TextPlateSection::Choose(bool video)
{
    if (m_page.Clips().empty())
        return;
    const QString path = video ? Prompts::OpenFile(&m_page, tr("选择视频"), QDir::homePath(),
                                                   tr("视频文件(*.mp4 *.mov *.mkv *.webm *.avi)"))
                               : Prompts::OpenFile(&m_page, tr("选择图片"), QDir::homePath(), {});
    // Going on with an empty path would do what the forget button does and clear the stored file.
    if (path.isEmpty())
        return;
    // The clip keeps the path as chosen; nothing is copied.
    m_page.ApplyParameter(video ? m_kind.videoKey : m_kind.textureKey, path.toStdString());
}

void TextPlateSection::ShowMedia(bool video)
{
    const std::vector<U7TrackClip*>& clips = m_page.Clips();
    m_mediaRows[video]->setVisible((video ? m_kind.videoShown : m_kind.textureShown)(clips));

    const auto path = PropertyMixedUi::CommonValue<QString>(clips, [&](U7TrackClip* clip) {
        const U7TextClip* text = AsText(clip);
        return text ? (video ? (text->Style().*m_kind.plate)().video : (text->Style().*m_kind.plate)().texture)
                    : QString();
    });
    const U7TextClip* bound = m_page.BoundText();
    QImage frame;
    if (path && !path->isEmpty() && bound) {
        // The image comes from the last bound clip, which shares its path with the others. A video
        // is asked for its frame at the timeline's current time, a picture for its frame at 0.
        frame = video ? (bound->*m_kind.frameAt)(U7Cutter::Instance().GetCurTime().toNormalTime())
                      : (bound->Style().*m_kind.plate)().Image().Play(0);
    }
    // A null frame covers the cases with nothing to show: no file, files that differ between
    // clips, or a file that yields no image.
    m_media[video]->setIcon(frame.isNull() ? QIcon(Theme::Icon("AddImage.png")) : QIcon(QPixmap::fromImage(frame)));
}
