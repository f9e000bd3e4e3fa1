#include "text/U7TextClip.h"

#include "text/U7FontDatabase.h"
#include "text/U7TextGroupManager.h"
#include "text/clip/SubtitleWrap.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr std::int64_t kDefaultDurationMs = 2500;
constexpr std::int64_t kMinMsPerAnim = 100;
/// From the lower edge of a landscape canvas to that of a subtitle.
constexpr int kSubtitleMarginPx = 40;

std::atomic<U7TextClip::FrameWork> s_frameWork = nullptr;
std::atomic<U7TextClip::LetGoOfWork> s_letGoOfWork = nullptr;

} // namespace

U7TextClip::U7TextClip(const U7Material* material) : U7TrackClip(material)
{
    m_hasImage = true;
    m_hasPreview = true;
    // The ids run up to TextStyle's extrusion angle: the table is made once at its full size.
    ReserveAnimProperties(kAnimPropertyIds);
    BindAnimProperties({&m_style.m_fontSize, &m_style.m_fontColor, &m_style.m_gradientAngle,
                        &m_style.m_blendTransparent, &m_style.m_backgroundColor});
    BindAnimProperties({&m_style.m_shadowColor, &m_style.m_shadowAlpha, &m_style.m_shadowBlur,
                        &m_style.m_shadowDistance, &m_style.m_shadowAngle});
    BindAnimProperties({&m_style.m_extrudeColor, &m_style.m_extrudeThickness, &m_style.m_extrudeAngle});
    BindAnimProperties({&m_style.m_bloomColor, &m_style.m_bloomBlur, &m_style.m_bloomRange, &m_style.m_bloomAngleH,
                        &m_style.m_bloomAngleV});
    for (TextStyle::OutlineArr& layer : m_style.m_outlines)
        BindAnimProperties({&layer.color, &layer.width});
    for (TextPlate* plate : {&m_style.m_background, &m_style.m_frontground})
        BindAnimProperties(
            {&plate->alpha, &plate->radius, &plate->width, &plate->height, &plate->offsetX, &plate->offsetY});
    // The parameter map's keys are found for the ids below kAnimPropertyIds only.
    if (m_animProperties.size() > kAnimPropertyIds)
        qFatal("U7TextClip: a property id at or above kAnimPropertyIds");
}

U7TextClip::~U7TextClip()
{
    SetGroupIndex(-1);
    if (const LetGoOfWork letGo = s_letGoOfWork)
        letGo(GetIDString());
}

bool U7TextClip::Initialize(const U7PreviewSetting& setting)
{
    SetInitialState(setting);
    SetImageParam({.width = setting.width, .height = setting.height}, 0);
    AfterChangeParam();
    return ReportFont();
}

bool U7TextClip::InitializeForRecord(const U7PreviewSetting& setting)
{
    // A new clip is placed at the centre, unturned and unscaled, which the record then overrides.
    SetInitialState(setting, false);
    std::tie(m_imageWidth, m_imageHeight) = std::pair(setting.width, setting.height);
    LoadFontIfChanged();
    m_layout = LayoutState::Deferred;
    return ReportFont();
}

void U7TextClip::SetInitialState(const U7PreviewSetting& setting, bool withDefaultText)
{
    if (withDefaultText)
        m_style.m_text = TextStyle::DefaultText();
    m_textAwaitsRecord = !withDefaultText;
    m_style.m_font = U7FontDatabase::DefaultFamily();
    m_resolution = {setting.width, setting.height};
    SetRawDuration(kDefaultDurationMs);
    m_loadedFont.reset();
}

bool U7TextClip::ReportFont() const
{
    if (!m_block.HasFont())
        qDebug("Text Clip: font initialization failed, _face or _defaultFace is null");
    return m_block.HasFont();
}

void U7TextClip::Unitialize()
{
    const std::lock_guard lock(m_layoutMutex);
    m_block = {};
    m_loadedFont.reset();
    // Without a font there is nothing to lay out.
    m_layout = LayoutState::Done;
}

std::int64_t U7TextClip::NextSyncCount()
{
    static std::atomic<std::int64_t> count = 0;
    return ++count;
}

void U7TextClip::SetFrameWork(FrameWork work, LetGoOfWork letGo)
{
    s_frameWork = work;
    s_letGoOfWork = letGo;
}

void U7TextClip::Play(std::int64_t timeMs, PlayContent)
{
    EnsureLaidOut();
    if (!m_block.HasFont())
        return;
    const int fontSize = m_style.GetFontSize(FrameAt(timeMs));
    if (GetFontPixelSize(fontSize) != m_block.PixelSize())
        SetFontSize(fontSize);
    AdjustImageSize(timeMs);
    if (const FrameWork work = s_frameWork)
        work(*this, timeMs);
}

void U7TextClip::AdaptToResolution(std::pair<int, int> oldSize, int width, int height)
{
    EnsureLaidOut();
    m_resolution = {width, height};
    if (m_block.HasFont() && GetFontPixelSize(m_style.GetFontSize()) != m_block.PixelSize())
        Relayout();
    U7TrackClip::AdaptToResolution(oldSize, width, height);
}

U7Time U7TextClip::MinTimelineDuration() const
{
    if (!HasTextAnim())
        return U7TrackClip::MinTimelineDuration();
    return U7Time(HasTextEnterAnim() && HasTextExitAnim() ? 2 * kMinMsPerAnim : kMinMsPerAnim, true);
}

void U7TextClip::AfterDurationChanged()
{
    U7TrackClip::AfterDurationChanged();
    m_anims.ClampToClip(ClipDurationSec());
}

ImageParam U7TextClip::GetDefaultParam(int canvasWidth, int canvasHeight)
{
    EnsureLaidOut();
    return GetDefaultImageParam(canvasWidth, canvasHeight, m_imageWidth, m_imageHeight);
}

void U7TextClip::SetText(const QString& text)
{
    m_style.m_text = text;
    Relayout();
}

void U7TextClip::SetFont(const QString& family)
{
    if (!U7FontDatabase::GetInstance()->HasFont(family))
        return;
    m_style.m_font = family;
    AfterChangeParam();
}

void U7TextClip::SetFontSize(int size)
{
    m_style.m_fontSize.SetValue(size);
    Relayout();
}

void U7TextClip::SetItalic(bool on)
{
    m_style.m_italic = on;
    Relayout();
}

void U7TextClip::SetPosForSubtitle(int canvasWidth, int canvasHeight)
{
    if (m_style.m_text.isEmpty())
        return;
    EnsureLaidOut();
    if (m_imageWidth > canvasWidth) {
        SetText(WrapSubtitle(m_style.m_text, m_imageWidth, canvasWidth));
        Play(0, PlayContent::All);
    }
    const bool portrait = canvasHeight > canvasWidth;
    m_position.SetValue({0, portrait ? -canvasHeight / 6 : m_imageHeight / 2 - canvasHeight / 2 + kSubtitleMarginPx});
}

void U7TextClip::SetGroupIndex(int index)
{
    if (index == m_groupIndex)
        return;
    U7TextGroupManager* groups = U7TextGroupManager::GetInstance();
    groups->RemoveClipFromGroup(m_groupIndex, this);
    m_groupIndex = index;
    groups->AddClipToGroup(index, this);
}

TextPlate::Moment U7TextClip::MomentAt(std::int64_t timeMs) const
{
    return {ConvertToClipTime(U7Time(timeMs, true)), GetDuration().toNormalTime()};
}

int U7TextClip::GetFontPixelSize(int fontSize) const
{
    // Points at 96 dpi, scaled so that a text takes the same share of the canvas at every resolution.
    const int shorterSide = std::min(m_resolution.width(), m_resolution.height());
    const double pixels = shorterSide * (fontSize * 96.0 / 72) / 1080 * (16.0 / 9);
    return static_cast<int>(std::clamp<double>(pixels, 1, UINT16_MAX));
}

void U7TextClip::AfterChangeParam()
{
    m_style.LoadChangedMedia();
    if (!m_path.IsPointIndex(m_path.selectedIndex))
        m_path.selectedIndex = -1;
    LoadFontIfChanged();
    if (const LayoutState state = m_layout; state == LayoutState::Deferred || state == LayoutState::Pending) {
        m_layout = LayoutState::Pending;
        return;
    }
    Relayout();
}

bool U7TextClip::LoadFontIfChanged()
{
    // A font that was missing is tried again once it has been installed.
    const QString reference = U7FontDatabase::GetInstance()->GetTtfPath(m_style.m_font);
    if (reference == m_loadedFont)
        return false;
    m_block.SetFont(m_style.m_font, reference);
    m_loadedFont = reference;
    return true;
}

void U7TextClip::Relayout()
{
    const std::lock_guard lock(m_layoutMutex);
    // The size pass below asks for the layout again: while this runs it is what the clip has.
    const LayoutState before = m_layout.exchange(LayoutState::Running);
    m_block.SetPixelSize(GetFontPixelSize(m_style.GetFontSize()));
    m_block.SetNeedsBoxes(NeedsGlyphBoxes());
    m_block.LayOut(m_style.m_text, m_style.GetFlow());
    AdjustImageSize();
    m_layout.store(before == LayoutState::Running ? LayoutState::Running : LayoutState::Done,
                   std::memory_order_release);
}

void U7TextClip::EnsureLaidOut() const
{
    const std::uint64_t fonts = U7FontDatabase::Registrations();
    if (m_layout.load(std::memory_order_acquire) == LayoutState::Done && m_fontsSeen == fonts)
        return;
    const std::lock_guard lock(m_layoutMutex);
    auto* self = const_cast<U7TextClip*>(this);
    // A font that is installed while the text shows, such as a cloud font whose list arrives after the draft opened,
    // draws it from then on: that is no edit. A clip without a font is closed and stays so. Until the count is taken
    // over below, other readers wait here.
    const bool fontsChanged = m_layout == LayoutState::Done && m_fontsSeen != fonts;
    if (fontsChanged && m_loadedFont && self->LoadFontIfChanged())
        m_layout = LayoutState::Pending;
    // Running: this thread is laying the text out right now. Another thread has waited for the lock.
    if (const LayoutState state = m_layout; state == LayoutState::Pending || state == LayoutState::Deferred)
        self->Relayout();
    if (fontsChanged)
        m_fontsSeen = fonts;
}

bool U7TextClip::NeedsGlyphBoxes() const
{
    // Glyph boxes wait for the first drawing, unless the layout or the image size depends on them.
    return m_style.GetTextDirection() != TextDirection::Horizontal || m_path.enabled || m_style.IsEnableExtrude();
}

void U7TextClip::AdjustImageSize(std::optional<std::int64_t> timeMs)
{
    EnsureLaidOut();
    // A path or an extrusion may be switched on without a new layout.
    if (NeedsGlyphBoxes() && !m_block.NeedsBoxes()) {
        m_block.SetNeedsBoxes(true);
        m_block.LayOut(m_style.m_text, m_style.GetFlow());
    }
    TextImageSizer sizer(m_style, m_block, m_anims, timeMs ? OptionalFrame(FrameAt(*timeMs)) : std::nullopt, m_extent);
    if (m_path.enabled) {
        if (m_path.PointCount() < TextPath::kMinPoints)
            ResetDefaultPath();
        sizer.FitToPath(m_path, FrameAt(timeMs.value_or(0)));
    }
    // A frame that changes nothing leaves the renderers their rasters.
    if (!timeMs || sizer.Result() != m_extent)
        m_syncCount = NextSyncCount();
    m_extent = sizer.Result();
    m_imageWidth = m_extent.image.width();
    m_imageHeight = m_extent.image.height();
}
