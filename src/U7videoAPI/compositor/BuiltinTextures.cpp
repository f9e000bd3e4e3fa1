/*
 * Makes textures of the engine's built-in pictures on demand and keeps them in one map. The
 * getters turn a type, pattern or size into a string key and a function that makes the image,
 * which runs when the map has no texture for that key. Resource paths and caption keys share the
 * map, so a key has to identify its picture completely.
 */
#include "compositor/BuiltinTextures.h"

#include "clips/U7BackgroundFill.h"
#include "clips/U7MaskProperty.h"
#include "foundation/U7ImageUtility.h"
#include "plugins/U7FilterLocal.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

constexpr std::pair<FilterType, const char*> kLutPictures[] = {
    {FilterType::Filte1977, ":/lut/Filter/lut/1977.png"},  {FilterType::Amaro, ":/lut/Filter/lut/Amaro.png"},
    {FilterType::Brannan, ":/lut/Filter/lut/Brannan.png"}, {FilterType::FairyTale, ":/lut/Filter/lut/FairyTale.png"},
    {FilterType::Hudson, ":/lut/Filter/lut/Hudson.png"},   {FilterType::Nashville, ":/lut/Filter/lut/Nashville.png"},
    {FilterType::Sierra, ":/lut/Filter/lut/Sierra.png"},   {FilterType::Vertigo, ":/lut/Filter/lut/Vertigo.png"},
};

constexpr std::pair<MaskType, const char*> kMaskPictures[] = {
    {MaskType::Line, ":/mask/Shader/Mask/line.png"},    {MaskType::Band, ":/mask/Shader/Mask/rectangle.png"},
    {MaskType::Circle, ":/mask/Shader/Mask/round.png"}, {MaskType::Rectangle, ":/mask/Shader/Mask/square.png"},
    {MaskType::Heart, ":/mask/Shader/Mask/heart.png"},  {MaskType::Star, ":/mask/Shader/Mask/star.png"},
};

/// Null for a type without a picture.
const char* PathOf(const auto& table, auto type)
{
    // A type missing from the table ends as an empty handle in the getters, without adding an
    // entry to the cache.
    const auto row = std::ranges::find_if(table, [type](const auto& entry) { return entry.first == type; });
    return row == std::end(table) ? nullptr : row->second;
}

QString MaterialLostText()
{
    return QCoreApplication::translate("U7VideoOutputBase", "媒体丢失");
}

// Measuring and drawing both take their font from here; if they differed, the caption might not
// fit its image.
QFont MaterialLostFont(int pixelSize)
{
    QFont font;
    font.setPixelSize(pixelSize);
    return font;
}

QImage CreateMaterialLostTextImage(const QString& text, int pixelSize)
{
    const QFont font = MaterialLostFont(pixelSize);
    QImage image(BuiltinTextures::MaterialLostTextSize(pixelSize), QImage::Format_RGBA8888);
    // A new QImage has undefined pixels, so it must be cleared before the text is painted.
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

} // namespace

U7GpuHandle BuiltinTextures::GetLutTextureHandle(FilterType type)
{
    const char* path = PathOf(kLutPictures, type);
    return path ? Load(path) : U7GpuHandle();
}

U7GpuHandle BuiltinTextures::GetMaskTextureHandle(MaskType type)
{
    const char* path = PathOf(kMaskPictures, type);
    // The path is the key, as in Load, but the stored texture is the distance field. Loading the
    // same path through Load as well would make the result depend on which call came first.
    return path ? Cached(path, [path] { return U7ImageUtility::BuildMaskFeatherSdf(QImage(path)); }) : U7GpuHandle();
}

U7GpuHandle BuiltinTextures::GetBackgroundFillPatternTexture(const QString& patternId)
{
    return Load(U7BackgroundFillPatternPath(patternId));
}

U7GpuHandle BuiltinTextures::GetRotateTexture()
{
    return Load(":/manip/Shader/Manip/Rotate.png");
}

U7GpuHandle BuiltinTextures::GetMaterialLostTextTexture(int pixelSize)
{
    const QString text = MaterialLostText();
    // The key holds the translated text, so after a change of language a new caption is made
    // instead of the old one being found.
    return Cached(text + QString::number(pixelSize), [&] { return CreateMaterialLostTextImage(text, pixelSize); });
}

QSize BuiltinTextures::MaterialLostTextSize(int pixelSize)
{
    constexpr QSize kPadding(16, 16);
    // The padding is the total for both sides; as the text is centred, about 8 pixels remain on
    // each.
    return QFontMetrics(MaterialLostFont(pixelSize)).boundingRect(MaterialLostText()).size() + kPadding;
}

U7GpuHandle BuiltinTextures::Load(const QString& resourcePath)
{
    return Cached(resourcePath, [&] { return QImage(resourcePath); });
}

U7GpuHandle BuiltinTextures::Cached(const QString& key, const std::function<QImage()>& make)
{
    // Looking up a new key inserts an empty texture, which the test below then fills. An entry
    // that is still empty is tried again at the next call.
    GpuTexture& texture = m_textures[key];
    if (!texture)
        texture = GpuTexture(m_device, make());
    return texture.Handle();
}
