#include "clips/U7DecoratedLetterClip.h"

#include "PlatformOpen.h"

#include "clipmodel/StreamIO.h"
#include "clipmodel/U7DraftParam.h"
#include "text/TextStyle.h"

#include <QDir>
#include <QImageReader>
#include <QObject>

#include <atomic>
#include <cmath>

namespace {

constexpr std::int64_t kInitialDurationMs = 10000;
constexpr QSize kMinImageSize(10, 10);
/// The tile type of a plate that keeps the size of its picture instead of following the text.
constexpr int kOriginalSizeTile = 2;
/// How far italic text leans, as a share of its height.
constexpr double kItalicSlant = 0.2;
/// Sizes the bloom of a style that names no font size.
constexpr int kBloomFontSize = 48;

constexpr const char* kTextKey = "text";
constexpr const char* kStyleKey = "plugin";

U7DecoratedLetterPluginManager& Styles()
{
    return *U7DecoratedLetterPluginManager::GetInstance();
}

QString StyleFile(const QString& name)
{
    return name.isEmpty() ? name : QDir(Styles().GetPluginRootDir()).filePath(name);
}

/// Null for a style without that picture; Qt would warn about the empty file name. A style's files are not the
/// program's own: what is not a regular file there is not read, as a pipe would hold the reader for good.
QImage StyleImage(const QString& name)
{
    if (name.isEmpty())
        return {};
    return QImageReader(platform::OpenForReading(StyleFile(name)).get())
        .read()
        .convertToFormat(QImage::Format_RGBA8888);
}

int Scaled(int length, double factor)
{
    return static_cast<int>(length * factor);
}

int Rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

/// A plate's width and height are percentages added to the size that it covers.
QSize PlateSize(const DecoratedLetterPlate& plate, QSize covered)
{
    return {Scaled(covered.width(), plate.width / 100.0 + 1), Scaled(covered.height(), plate.height / 100.0 + 1)};
}

/// The centred area that holds the plate after its offset has moved it.
QSize RoomFor(const DecoratedLetterPlate& plate, QSize size)
{
    return {Scaled(size.width(), std::abs(plate.offsetX) / 50.0 + 1),
            Scaled(size.height(), std::abs(plate.offsetY) / 50.0 + 1)};
}

int BloomPad(const DecoratedLetterPluginDesc& style)
{
    return TextStyle::BloomPadPx(style.bloomRayStyle, style.bloomRange < 0 ? style.bloomBlur : style.bloomRange,
                                 style.fontSize > 0 ? style.fontSize : kBloomFontSize);
}

std::atomic<U7DecoratedLetterClip::FrameWork> s_frameWork = nullptr;
std::atomic<U7DecoratedLetterClip::LetGoOfWork> s_letGoOfWork = nullptr;

} // namespace

U7DecoratedLetterClip::U7DecoratedLetterClip(const U7Material* material) : U7TrackClip(material)
{
    m_hasPreview = true;
    m_styleName = !Styles().HasPlugin(GetLabel()) && Styles().HasPlugin(GetFilepath()) ? GetFilepath() : GetLabel();
    m_style = Styles().GetPluginDesc(m_styleName);
}

U7DecoratedLetterClip::~U7DecoratedLetterClip()
{
    if (const LetGoOfWork letGo = s_letGoOfWork)
        letGo(GetIDString());
}

void U7DecoratedLetterClip::SetFrameWork(FrameWork work, LetGoOfWork letGo)
{
    s_frameWork = work;
    s_letGoOfWork = letGo;
}

void U7DecoratedLetterClip::Play(std::int64_t timeMs, PlayContent)
{
    if (const FrameWork work = s_frameWork)
        work(*this, timeMs);
}

bool U7DecoratedLetterClip::Initialize(const U7PreviewSetting&)
{
    SetRawDuration(kInitialDurationMs);
    m_hasImage = true;
    m_text = QObject::tr("默认文本");
    LoadStyle();
    return true;
}

void U7DecoratedLetterClip::LoadStyle()
{
    m_backgroundImage = StyleImage(m_style.background.texture);
    m_fontTexture = StyleImage(m_style.fontTexture);
    m_frontground.Load(StyleFile(m_style.frontground.texture));
    m_block.SetFont(m_style.font);
    SetFontSize(m_style.fontSize);
}

int U7DecoratedLetterClip::GetFontPixelSize(int points)
{
    return static_cast<int>(points * 96.0 / 72.0);
}

void U7DecoratedLetterClip::SetFontSize(int points)
{
    m_block.SetPixelSize(GetFontPixelSize(points));
    TextLayout();
}

void U7DecoratedLetterClip::SetText(const QString& text)
{
    m_text = text;
    TextLayout();
}

void U7DecoratedLetterClip::SetContent(const QString& text, const QString& styleName)
{
    if (styleName != m_styleName) {
        m_text = text;
        m_styleName = styleName;
        m_style = Styles().GetPluginDesc(styleName);
        LoadStyle();
    } else if (text != m_text) {
        SetText(text);
    }
}

void U7DecoratedLetterClip::TextLayout()
{
    m_block.LayOut(m_text, {static_cast<TextDirection>(m_style.textDirection),
                            static_cast<TextAlign>(m_style.textAlign), m_style.charDistance, m_style.lineDistance});
    AdjustImageSize();
    // Counted over all letters: a letter's picture is known by its id and this, and the letters of a template used
    // twice have the same ids.
    static std::atomic<std::int64_t> layouts = 0;
    m_syncCount = ++layouts;
}

void U7DecoratedLetterClip::AdjustImageSize()
{
    const QSize text = m_block.Size();
    const DecoratedLetterPlate& back = m_style.background;
    const DecoratedLetterPlate& front = m_style.frontground;
    const bool backFollowsText = m_backgroundImage.isNull() || back.tileType != kOriginalSizeTile;
    QSize image = text.expandedTo(kMinImageSize);

    m_backgroundSize = m_frontgroundSize = {0, 0};
    if (back.enabled) {
        m_backgroundSize = PlateSize(back, backFollowsText ? text : m_backgroundImage.size());
        image = image.expandedTo(RoomFor(back, m_backgroundSize));
    }
    if (front.enabled && m_frontground.IsLoaded()) {
        const QSize picture(m_frontground.GetWidth(), m_frontground.GetHeight());
        m_frontgroundSize = PlateSize(front, front.tileType == kOriginalSizeTile ? picture : image);
        image = image.expandedTo(RoomFor(front, m_frontgroundSize));
    }
    if (m_style.italic) {
        const int lean = std::max(Rounded(text.height() * kItalicSlant), 1);
        if (back.enabled && backFollowsText)
            m_backgroundSize.rwidth() += Rounded((back.width / 100.0 + 1) * lean);
        image.setWidth(std::max({image.width(), RoomFor(back, m_backgroundSize).width(), text.width() + lean}));
    }
    if (m_style.enableBloom)
        image += 2 * BloomPad(m_style) * QSize(1, 1);

    m_imageWidth = image.width();
    m_imageHeight = image.height();
    m_centerOffset = {(image.width() - text.width()) / 2, (image.height() - text.height()) / 2};
    if (m_style.italic)
        m_centerOffset.rx() -= Rounded(image.height() * kItalicSlant / 2);
}

/// Centred in the image, then moved by the plate's offset in percent of its own size.
QPoint U7DecoratedLetterClip::PlateOrigin(const DecoratedLetterPlate& plate, QSize size) const
{
    const auto along = [](int image, int length, int offset) {
        return static_cast<int>(length * (offset / 50.0) * 0.5 + (image - length) * 0.5);
    };
    return {along(m_imageWidth, size.width(), plate.offsetX), along(m_imageHeight, size.height(), plate.offsetY)};
}

std::pair<int, int> U7DecoratedLetterClip::GetImageSize(int, int)
{
    return {m_imageWidth, m_imageHeight};
}

ImageParam U7DecoratedLetterClip::GetDefaultParam(int canvasWidth, int canvasHeight)
{
    return GetDefaultImageParam(canvasWidth, canvasHeight, m_imageWidth, m_imageHeight);
}

void U7DecoratedLetterClip::GetParameters(ParamMap& params, bool onlyIfChanged) const
{
    U7TrackClip::GetParameters(params, onlyIfChanged);
    U7ImageInterface::SaveScene(params, onlyIfChanged);
    SaveScaleSameRatio(params, onlyIfChanged);
    params.emplace(kTextKey, m_text.toStdString());
    params.emplace(kStyleKey, m_styleName.toStdString());
}

void U7DecoratedLetterClip::SetParameters(const ParamMap& params)
{
    U7TrackClip::SetParameters(params);
    U7ImageInterface::LoadScene(params);
    LoadScaleSameRatio(params);
    SetContent(U7DraftParam::GetOr(params, kTextKey, m_text), U7DraftParam::GetOr(params, kStyleKey, m_styleName));
}

void U7DecoratedLetterClip::serialize(QDataStream& stream) const
{
    U7TrackClip::serialize(stream);
    U7ImageInterface::serialize(stream);
    StreamWriter{stream}(m_scaleSameRatio, m_text, m_styleName);
}

void U7DecoratedLetterClip::deserialize(QDataStream& stream)
{
    U7TrackClip::deserialize(stream);
    U7ImageInterface::deserialize(stream);
    QString text;
    QString styleName;
    if (StreamReader{stream}(m_scaleSameRatio, text, styleName))
        SetContent(text, styleName);
}
