#include "clips/U7DecalClip.h"

#include "aimodels/U7FacePrivacyAnalyzer.h"

#include "clipmodel/ArrivedMedia.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/ParamTable.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7Track.h"
#include "clips/DraftPathText.h"
#include "clips/FrameDecodes.h"
#include "clips/U7DecalImageExtractor.h"
#include "clips/VisualParams.h"
#include "foundation/FileStamp.h"
#include "foundation/StandInDelay.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7ImageScaleAndBlur.h"
#include "media/AnimatedImage.h"

#include <QFileInfo>
#include <QHash>

#include <condition_variable>
#include <mutex>

namespace {

constexpr std::int64_t kMinInitialDurationMs = 5000;

constexpr const char* kEnhanceLevelKey = "decal_enhance_level";
constexpr const char* kEnhanceOriginKey = "decal_enhance_origin";

U7Material MaterialOfFile(const QString& path)
{
    return {ResourceType::Decal, path, QFileInfo(path).completeBaseName()};
}

StandInDelay& ReadDelay()
{
    static StandInDelay delay;
    return delay;
}

bool LooksOpaque(const QImage& picture)
{
    if (picture.isNull())
        return false;
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    const uchar* const pixels = rgba.constBits();
    std::uint8_t lowest = 0xFF;
    for (qsizetype alpha = 3; alpha < rgba.sizeInBytes(); alpha += 4)
        lowest &= pixels[alpha];
    return lowest == 0xFF;
}

/// The picture of a still file, shared by every sticker that shows that version of the file as it is, so that a
/// hundred stacked tracks of one picture hold it once and read it once. It lives for as long as a sticker holds it.
/// Empty when the file is gone or is no longer a still, as one that cannot be decoded shows nothing.
std::shared_ptr<const U7Image> ReadStill(const QString& path)
{
    struct Known {
        FileStamp stamp;
        std::weak_ptr<const U7Image> picture;
    };
    static std::mutex mutex;
    static QHash<QString, Known> known;

    scene_waits::MayWorkSlowly("U7DecalClip: a still picture's read from its file");
    const FileStamp stamp = FileStamp::Of(path);
    std::unique_lock lock(mutex);
    if (const auto found = known.constFind(path); found != known.cend() && found->stamp == stamp) {
        if (auto picture = found->picture.lock())
            return picture;
    }
    lock.unlock();
    ReadDelay().Serve();
    const auto source = AnimatedImage::Open(path);
    if (!source || !source->IsStill())
        return std::make_shared<const U7Image>();
    auto picture = std::make_shared<const U7Image>(U7Image::FromQImage(source->Frame(0)));
    if (picture->IsEmpty())
        return picture;
    lock.lock();
    // Another sticker may have read the same version meanwhile: one copy is kept.
    Known& entry = known[path];
    if (auto other = entry.picture.lock(); other && entry.stamp == stamp)
        return other;
    entry = {stamp, picture};
    known.removeIf([](const auto& item) { return item.value().picture.expired(); });
    return picture;
}

QImage FirstFrameOf(const QString& path)
{
    const auto image = AnimatedImage::Open(path);
    return image ? image->Frame(0) : QImage();
}

} // namespace

/// The frames of an animation, shared by its sticker and by the work of a frame that decodes one of them. Its timing
/// is fixed once opened and read by any thread; its frames are decoded by one thread at a time.
struct U7DecalClip::Frames {
    explicit Frames(std::unique_ptr<AnimatedImage> opened) : image(std::move(opened)) {}

    U7Image Decode(int index)
    {
        scene_waits::MayWorkSlowly("U7DecalClip: an animation's frame decode");
        const std::scoped_lock lock(decoding);
        ReadDelay().Serve();
        return U7Image::FromQImage(image->Frame(index));
    }

    const std::unique_ptr<AnimatedImage> image;
    std::mutex decoding;
};

/// A picture that the work of a frame makes for a sticker, and what it is made from: frame `index` of `frames`, or
/// the still of `stillPath` where `frames` is null. Written by the work and read by the sticker, under `mutex`.
struct U7DecalClip::Awaited {
    std::shared_ptr<Frames> frames;
    int index = 0;
    QString stillPath;

    std::mutex mutex;
    bool done = false;
    std::shared_ptr<const U7Image> picture;

    bool IsFor(const std::shared_ptr<Frames>& wantedFrames, int wantedIndex, const QString& wantedStill) const
    {
        return frames == wantedFrames && index == wantedIndex && stillPath == wantedStill;
    }
};

void U7DecalClip::SetTestReadDelay(std::chrono::milliseconds delay)
{
    ReadDelay().Set(delay);
}

U7DecalClip::U7DecalClip(const U7Material* material) : VisualClip(material) {}

U7DecalClip::~U7DecalClip() = default;

bool U7DecalClip::Initialize(const U7PreviewSetting& setting)
{
    ReloadMovieSource(setting);
    TakeSizeAndLength(setting);
    return true;
}

void U7DecalClip::TakeSizeAndLength(const U7PreviewSetting& setting)
{
    ImageParam placement;
    std::tie(placement.width, placement.height) = GetImageSize(setting.width, setting.height);
    SetImageParam(placement, 0);
    const std::int64_t loop = m_animation ? U7Time(m_animation->image->Length()).toNormalTime() : 0;
    // A picture that cannot be read has no length, as a video has none, so that it is not added. A draft's record gives
    // a lost one its length back.
    SetRawDuration(m_materialLost ? 0 : std::max(loop, kMinInitialDurationMs));
}

bool U7DecalClip::TakeOwnLengthWhenItComes()
{
    if (!m_materialLost || !m_fetch.Waits() || GetRawDuration() > 0)
        return false;
    m_takesOwnLength = true;
    SetRawDuration(PendingMedia::kLengthUntilItComesMs);
    return true;
}

bool U7DecalClip::RelinkMaterial(const U7Material& material, const U7PreviewSetting&)
{
    m_material = material;
    m_extractor.reset();
    m_previewImages.clear();
    if (IsMaterialPathLost(GetFilepath()))
        ClearMovieSource();
    else
        ReloadMovieSource();
    return true;
}

void U7DecalClip::ClearMovieSource()
{
    m_fetch.Drop();
    m_fetchFailed = false;
    m_takesOwnLength = false;
    m_ownLengthCut = 0;
    m_materialLost = true;
    m_animation.reset();
    m_cutoutAnimation.reset();
    m_frameIndex = 0;
    SetPicture(U7Image());
}

void U7DecalClip::ReloadMovieSource(const std::optional<U7PreviewSetting>& canvas)
{
    ClearMovieSource();
    if (ArrivedMedia::WaitsHere()) {
        OpenSource(WaitForSource());
        // A cloud file that could not be had is unreadable rather than missing: a film made without it is not whole.
        m_fetchFailed = m_materialLost && CloudMediaManager::NamesCloudFile(&m_material);
        return;
    }
    // The window goes on while a cloud file comes, and the sticker draws as a lost one until it is there.
    const auto local = m_fetch.Fetch(m_material, [this, canvas](const QString& arrived) {
        OpenSource(arrived);
        m_fetchFailed = m_materialLost;
        const bool standsIn = std::exchange(m_takesOwnLength, false);
        // A file that could not be had, or does not open, leaves the sticker lost at the length it has: one that took
        // no length from it would be gone from sight, and would stand where no other clip can.
        if (!canvas || m_materialLost)
            return;
        // Made while its file was on its way (or a library material looked at, which has no length).
        if (standsIn) {
            // A length that the user gave it meanwhile, as with a trim, stays; only its size comes from the picture.
            const std::int64_t given = GetRawDuration();
            TakeSizeAndLength(*canvas);
            if (given != PendingMedia::kLengthUntilItComesMs) {
                SetRawDuration(given);
                return;
            }
            // Its own length, up to the clip after it on its track, which stays where it is unless the editing facade
            // gives the sticker the rest (TakeOwnLengthCut) and pushes it, as an add with the file at hand does.
            if (const auto room = GetTrack() ? GetTrack()->RoomFor(this) : std::nullopt;
                room && GetRawDuration() > *room) {
                m_ownLengthCut = GetRawDuration();
                SetRawDuration(*room);
            }
        } else if (GetRawDuration() == 0) {
            TakeSizeAndLength(*canvas);
        }
    });
    if (local)
        OpenSource(*local);
}

QString U7DecalClip::WaitForSource() const
{
    const QString file = TryGetLocalFilePath(false);
    if (file.isEmpty() || U7FileUtility::IsLocalPath(file))
        return file;
    // Under a script the cache has begun to download the file with the draft's others, and its own wait, which runs no
    // events and ends with theirs, brings it; a file that it did not bring leaves the sticker lost, as a video. So does
    // one that the cache downloads, or tried to, for the window. Off the main thread the cache starts no download, and
    // a file it was never asked for comes here.
    if (ArrivedMedia::Current().waitForFiles || CloudMediaManager::GetInstance().Fetches(file))
        return TryGetLocalFilePath(true);
    QString downloadFolder;
    return U7FileUtility::ToLocalFile(file, downloadFolder, DownloadKind::CloudMedium);
}

void U7DecalClip::OpenSource(const QString& local)
{
    m_sourcePath = local;
    auto source = AnimatedImage::Open(m_sourcePath);
    if (!source)
        return;

    m_materialLost = false;
    m_sourceSize = source->Size();
    if (source->IsStill()) {
        m_stillLooksOpaque = LooksOpaque(source->Frame(0));
        m_stillUnread = true;
        ++m_frameGeneration;
    } else {
        SetPicture(source->Frame(0));
        m_animation = std::make_shared<Frames>(std::move(source));
    }
    if (m_cutout.IsShown())
        CutOutChanged();
}

void U7DecalClip::SetPicture(const QImage& picture)
{
    SetPicture(U7Image::FromQImage(picture));
}

void U7DecalClip::SetPicture(U7Image picture)
{
    m_still.reset();
    m_stillUnread = false;
    m_stillReadFailed = false;
    m_awaited.reset();
    m_picture = std::move(picture);
    ++m_frameGeneration;
}

const U7Image& U7DecalClip::Picture() const
{
    if (!m_stillUnread)
        return m_picture;
    if (FrameDecodes* frame = FrameDecodes::Collecting()) {
        TakeStillReadFor(*frame);
        return m_picture;
    }
    m_still = ReadStill(m_sourcePath);
    m_picture = *m_still;
    m_stillUnread = false;
    m_stillReadFailed = m_picture.IsEmpty();
    // The file may have been written again while its picture was let go.
    ++m_frameGeneration;
    return m_picture;
}

std::shared_ptr<const U7Image> U7DecalClip::AwaitPicture(FrameDecodes& frame, const std::shared_ptr<Frames>& frames,
                                                         int index) const
{
    const QString still = frames ? QString() : m_sourcePath;
    if (m_awaited && !m_awaited->IsFor(frames, index, still))
        m_awaited.reset();
    if (!m_awaited) {
        m_awaited = std::make_shared<Awaited>();
        std::tie(m_awaited->frames, m_awaited->index, m_awaited->stillPath) = std::tie(frames, index, still);
    }
    // The slot, with its mutex, goes only once the mutex is let go of.
    const std::shared_ptr<Awaited> slot = m_awaited;
    {
        const std::scoped_lock lock(slot->mutex);
        if (slot->done) {
            m_awaited.reset();
            return std::move(slot->picture);
        }
    }
    // The work holds only the slot: the sticker may be edited or deleted while it runs.
    frame.WantWork([awaited = m_awaited] {
        auto picture = awaited->frames ? std::make_shared<const U7Image>(awaited->frames->Decode(awaited->index))
                                       : ReadStill(awaited->stillPath);
        const std::scoped_lock lock(awaited->mutex);
        awaited->picture = std::move(picture);
        awaited->done = true;
    });
    return nullptr;
}

bool U7DecalClip::TakeStillReadFor(FrameDecodes& frame) const
{
    auto still = AwaitPicture(frame, nullptr, 0);
    if (!still)
        return false;
    m_still = std::move(still);
    m_picture = *m_still;
    m_stillUnread = false;
    m_stillReadFailed = m_picture.IsEmpty();
    ++m_frameGeneration;
    return true;
}

bool U7DecalClip::TakeFrameDecodedFor(FrameDecodes& frame, int index)
{
    const auto picture = AwaitPicture(frame, ShownFrames(), index);
    if (!picture)
        return false;
    m_frameIndex = index;
    SetPicture(*picture);
    return true;
}

void U7DecalClip::LetGoOfStill()
{
    // A still that a frame's work read and no frame took yet goes too: it is the file as it was then.
    if (m_stillUnread)
        m_awaited.reset();
    if (!m_still)
        return;
    m_still.reset();
    m_picture = {};
    m_stillUnread = true;
    m_awaited.reset();
}

bool U7DecalClip::MediaReadFailed() const
{
    // A cloud file that was not had, its address not told included, leaves the film not whole.
    return m_stillReadFailed || (m_materialLost && (m_fetchFailed || CloudMediaManager::HasNoAddress(&m_material)));
}

bool U7DecalClip::ShowsOpaquePicture() const
{
    const U7Image& picture = Picture();
    // While the frame's work reads the still, the look of the file when it was opened tells; the gathering after the
    // read finds out for sure.
    if (m_stillUnread)
        return m_stillLooksOpaque;
    if (m_opaqueGeneration != m_frameGeneration) {
        const std::uint8_t* const pixels = picture.Data();
        std::uint8_t lowest = 0xFF;
        for (std::int64_t alpha = 3; alpha < picture.DataLength(); alpha += U7Image::PPB())
            lowest &= pixels[alpha];
        m_opaque = !picture.IsEmpty() && lowest == 0xFF;
        m_opaqueGeneration = m_frameGeneration;
    }
    return m_opaque;
}

void U7DecalClip::ShowFrame(int index)
{
    m_frameIndex = index;
    SetPicture(ShownFrames()->Decode(index));
}

void U7DecalClip::Play(std::int64_t ms, PlayContent)
{
    Preview(U7Time(ms, true));
}

void U7DecalClip::Preview(const U7Time& time)
{
    NoteBeautyTime(time);
    FrameDecodes* frame = FrameDecodes::Collecting();
    // Asked for at any time: a transition draws the still of the clip that it leaves past that clip's end. Until the
    // frame's work has read it, or decoded the animation's frame below, the frame waits for it, and the effects on the
    // picture are asked for by the gathering that finds it.
    if (frame && m_stillUnread && !TakeStillReadFor(*frame))
        return;
    if (time > GetEndPos())
        return;
    if (m_animation) {
        if (const int index = m_animation->image->FrameIndexAt(ConvertToClipTime(time)); index != m_frameIndex) {
            // Under a scene's lock outside a frame, as where an export puts the play head back, the decode is left to
            // the next frame gathered, whose work makes it: the picture shown is that frame's.
            if (!frame) {
                if (scene_waits::SlowWorkAllowedHere())
                    ShowFrame(index);
            } else if (!TakeFrameDecodedFor(*frame, index))
                return;
        }
    }
    // The effects on the picture are the work of the frame being gathered, done as its decodes are.
    if (frame) {
        if (std::optional<FrameEffects> effects = FrameEffectsNow()) {
            m_cpuEffects.Want(
                *frame, effects->source,
                [picture = effects->picture]() -> std::optional<U7Image> {
                    // Its pixels are never written again: a new picture of the clip comes in pixels of its own.
                    return picture;
                },
                std::move(effects->effects));
        }
    }
}

std::optional<U7DecalClip::FrameEffects> U7DecalClip::FrameEffectsNow() const
{
    const bool retouch = RetouchesNow();
    const auto analysis = FacePrivacy().enabled ? U7FacePrivacyAnalyzer::Instance()->GetResult(GetIDString()) : nullptr;
    const bool cover =
        analysis && analysis->ok && !U7FacePrivacyAnalyzer::BoxesAtTime(*analysis, 0, FacePrivacy(), true).empty();
    if (!retouch && !cover)
        return std::nullopt;
    const U7Image& picture = Picture();
    // A picture, still or animated, is analysed as one picture: its faces stay where they were found. Its time is
    // left out, so a still picture is covered once; a new frame of an animation is a new picture.
    return FrameEffects{picture,
                        {picture.Data(), m_frameGeneration, CpuEffectsKey(analysis.get()), nullptr, analysis},
                        CpuEffects(analysis, 0, true)};
}

U7Image U7DecalClip::GetPlayFrame()
{
    std::optional<FrameEffects> effects = FrameEffectsNow();
    if (!effects)
        return Picture();
    return m_cpuEffects.Apply(effects->picture, effects->source, effects->effects);
}

U7Image U7DecalClip::GetKeyFrame(const U7Time& time)
{
    if (time > GetEndPos())
        return {};
    // Asked for by whoever wants the picture there and then (a thumbnail, a property page, a template's first frame),
    // under the lock that it holds for the clip: it is read by that caller, not by a frame that an edit waits for.
    const scene_waits::SlowWorkAllowed askedHere;
    Preview(time);
    return Picture();
}

std::pair<int, int> U7DecalClip::GetImageSize(int canvasWidth, int canvasHeight)
{
    // A lost picture keeps the size it had, for when it is found again.
    const QSize size = m_materialLost ? QSize(m_imageWidth, m_imageHeight) : m_sourceSize;
    if (size.width() < canvasWidth && size.height() < canvasHeight)
        return {size.width(), size.height()};
    const ImageParam fitted = GetDefaultImageParam(canvasWidth, canvasHeight, size.width(), size.height());
    return {fitted.width, fitted.height};
}

ImageParam U7DecalClip::GetDefaultParam(int canvasWidth, int canvasHeight)
{
    return GetDefaultImageParam(canvasWidth, canvasHeight, m_imageWidth, m_imageHeight);
}

std::vector<QImage>& U7DecalClip::GetPreviewImage(int height)
{
    if (m_previewImages.empty() && !m_extractor && !m_materialLost) {
        m_extractor = std::make_unique<U7DecalImageExtractor>(m_material);
        m_extractor->Extractor(height);
    }
    return m_previewImages;
}

void U7DecalClip::GetPreviewImageDone()
{
    if (!m_extractor)
        return;
    const bool done = m_extractor->IsDone();
    m_extractor->AppendImages(m_previewImages);
    if (done)
        m_extractor.reset();
}

void U7DecalClip::SetCutoutImage(const QString& image, const QString& mask, const QString& finalMask)
{
    m_cutout.image = image;
    m_cutout.mask = mask;
    m_cutout.finalMask = finalMask;
    CutOutChanged();
}

void U7DecalClip::SetCutout(const Cutout& cutout)
{
    if (std::exchange(m_cutout, cutout) != cutout)
        CutOutChanged();
}

void U7DecalClip::CutOutChanged()
{
    if (m_materialLost)
        return;
    if (!m_animation) {
        SetPicture(m_cutout.IsShown() ? StillCutout() : FirstFrameOf(m_sourcePath));
        return;
    }
    // The edit that changes the cut-out shows its frame at once: it is decoded here, by the thread that edits, as the
    // files of the cut-out are opened here.
    const scene_waits::SlowWorkAllowed edit;
    const QString& file = m_cutout.inverted ? m_cutout.mask : m_cutout.image;
    auto cutout = m_cutout.IsShown() ? AnimatedImage::Open(file) : nullptr;
    m_cutoutAnimation = cutout ? std::make_shared<Frames>(std::move(cutout)) : nullptr;
    ShowFrame(m_frameIndex);
}

QImage U7DecalClip::StillCutout() const
{
    const auto& [enabled, image, mask, finalMask, inverted, blur, edge] = m_cutout;
    if (inverted && mask.isEmpty())
        return {};
    if (blur == 0 && edge == 0)
        return FirstFrameOf(inverted ? finalMask : image);
    return inverted ? U7ImageScaleAndBlur::ScaleMaskImageEdgeWithBlur(finalMask, mask, m_sourcePath, edge, blur)
                    : U7ImageScaleAndBlur::ScaleImageEdgeWithBlur(image, mask, m_sourcePath, edge, blur);
}

void U7DecalClip::GetDraftMediaResource(std::set<QString>& files) const
{
    for (const QString& path : {m_cutout.image, m_cutout.mask, m_cutout.finalMask}) {
        if (!path.isEmpty())
            files.insert(path);
    }
}

bool U7DecalClip::ApplyEnhancedImage(const QString& path, int level, const U7PreviewSetting& setting)
{
    if (level <= 0 || !QFileInfo::exists(path))
        return false;
    const U7Material previous = m_material;
    const QString previousFile = m_sourcePath.isEmpty() ? GetFilepath() : m_sourcePath;
    RelinkMaterial(MaterialOfFile(path), setting);
    if (m_materialLost) {
        m_material = previous;
        ReloadMovieSource();
        return false;
    }
    if (m_enhanceOriginPath.isEmpty())
        m_enhanceOriginPath = previousFile;
    m_enhanceLevel = level;
    return true;
}

bool U7DecalClip::ClearEnhancedImage(const U7PreviewSetting& setting)
{
    if (m_enhanceLevel == 0 && m_enhanceOriginPath.isEmpty())
        return false;
    m_enhanceLevel = 0;
    if (const QString origin = std::exchange(m_enhanceOriginPath, {}); QFileInfo::exists(origin))
        RelinkMaterial(MaterialOfFile(origin), setting);
    return true;
}

QString U7DecalClip::GetEnhanceSourcePath() const
{
    return QFileInfo::exists(m_enhanceOriginPath) ? m_enhanceOriginPath : GetFilepath();
}

VisualClip::AnalysedMedia U7DecalClip::GetAnalysedMedia() const
{
    return {GetFilepath(), 0, m_rawDuration};
}

const ParamTable<U7DecalClip::Cutout>& U7DecalClip::Cutout::Params()
{
    const auto file = [](const char* key, QString Cutout::*path) {
        return Param(key, path, "").As(DraftPathText::Write, DraftPathText::Read);
    };
    static const ParamTable<Cutout> table = {
        Param(VisualParam::kCutoutKey, &Cutout::enabled, false),
        file("cut_out_image", &Cutout::image),
        file("cut_out_mask", &Cutout::mask),
        file("cut_out_final_mask", &Cutout::finalMask),
        Param(VisualParam::kCutoutReverseKey, &Cutout::inverted, false),
        Param(VisualParam::kCutoutBlur.key, &Cutout::blur, 0),
        Param(VisualParam::kCutoutEdge.key, &Cutout::edge, 0),
    };
    return table;
}

void U7DecalClip::GetParameters(ParamMap& params, bool onlyIfChanged) const
{
    VisualClip::GetParameters(params, onlyIfChanged);
    if (!onlyIfChanged || m_cutout.enabled)
        Cutout::Params().Write(m_cutout, params, false);
    if (m_enhanceLevel > 0) {
        params[kEnhanceLevelKey] = U7DraftParam::ToText(m_enhanceLevel);
        params[kEnhanceOriginKey] = DraftPathText::Write(m_enhanceOriginPath);
    }
}

void U7DecalClip::SetParameters(const ParamMap& params)
{
    VisualClip::SetParameters(params);
    if (params.contains(VisualParam::kCutoutKey)) {
        Cutout cutout = m_cutout;
        Cutout::Params().Read(cutout, params);
        // Only `SetCutoutImage` replaces a file that the clip has.
        for (QString Cutout::*file : {&Cutout::image, &Cutout::mask, &Cutout::finalMask}) {
            if (!(m_cutout.*file).isEmpty())
                cutout.*file = m_cutout.*file;
        }
        SetCutout(cutout);
    }
    U7DraftParam::Get(params, kEnhanceLevelKey, m_enhanceLevel);
    if (const std::string* origin = U7DraftParam::Find(params, kEnhanceOriginKey))
        m_enhanceOriginPath = DraftPathText::Read(*origin);
    RestoreFaceAnalysis(params);
}

void U7DecalClip::serialize(QDataStream& stream) const
{
    VisualClip::serialize(stream);
    StreamWriter{stream}(m_scaleSameRatio);
    Cutout::Params().Stream(m_cutout, StreamWriter(stream));
    SerializeFaceSettings(stream);
}

void U7DecalClip::deserialize(QDataStream& stream)
{
    VisualClip::deserialize(stream);
    StreamReader{stream}(m_scaleSameRatio);
    Cutout cutout = m_cutout;
    Cutout::Params().Stream(cutout, StreamReader(stream));
    SetCutout(cutout);
    DeserializeFaceSettings(stream);
}
