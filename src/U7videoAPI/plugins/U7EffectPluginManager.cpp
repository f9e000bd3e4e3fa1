/*
 * Registers effects that may carry pictures and supplies their shader source and GPU textures.
 * Scan reads manifests from two roots, and ReadPictures settles frames, atlas and border.
 * EnsureTexturesLoaded builds one cached list per plug-in whose last entry is the border texture
 * or an empty handle. Both texture getters depend on that layout: GetPluginTextures drops the last
 * entry, while GetEffectDrawTextures hands it out as the second texture. LoadSource finds or
 * guesses the shader and sends its picture reads through the mask.
 */
#include "plugins/U7EffectPluginManager.h"

#include "PlatformOpen.h"

#include "plugins/kit/EffectManifest.h"
#include "plugins/kit/PluginFiles.h"
#include "plugins/kit/ShaderWrapper.h"
#include "plugins/kit/Truncate.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace {

using namespace Manifest;

constexpr float kShortestSequence = 0.1f;
constexpr qsizetype kMaxFixedTextures = 4;

bool IsSequence(const Json& json)
{
    return IsTrue(json, "sequence") || IsTrue(json, "sequenceFiles");
}

void ReadPictures(const Json& json, EffectPluginDesc& desc)
{
    // Three spellings are accepted; another mix such as "aDD" keeps the default blend mode.
    if (QStringList{"add", "Add", "ADD"}.contains(Text(json, "blend")))
        desc.blendMode = U7EffectBlendMode::Additive;
    if (EffectManifest::HasTextures(json))
        desc.textures = Texts(json, "textures");
    desc.borderTexture = TextIf(json, {"border", "borderTexture"}).value_or(QString());
    desc.sequence = IsSequence(json);
    const char* durationKey = json.contains("seqDuration") ? "seqDuration" : "seq-duration";
    // The lower limit also keeps SequenceFrame from dividing by zero.
    desc.seqDuration = std::max(kShortestSequence, static_cast<float>(Number(json, durationKey, desc.seqDuration)));

    const Json& atlas = ObjectIf(json, "atlas");
    // Columns and rows are at least 1. Zero frames means "not given", and GetAtlasFrames then
    // multiplies the grid: 4 by 3 gives 12.
    desc.atlasCols = std::max(TruncateToInt(Number(atlas, "cols", 1)), 1);
    desc.atlasRows = std::max(TruncateToInt(Number(atlas, "rows", 1)), 1);
    desc.atlasFrames = std::max(TruncateToInt(Number(atlas, "frames", 0)), 0);

    if (desc.sequence) {
        // A sequence has one file per frame, so its grid is a single cell. Without a frame count,
        // 24 textures give 24 frames.
        desc.atlasCols = desc.atlasRows = 1;
        if (desc.atlasFrames == 0)
            desc.atlasFrames = static_cast<int>(desc.textures.size());
        if (desc.borderTexture.isEmpty())
            desc.borderTexture = "empty_border.png";
    } else if (desc.borderTexture.isEmpty() && desc.textures.size() >= 2) {
        // The last of several still pictures doubles as the border and stays in the list too: with
        // a, b and c, drawing uses a and c.
        desc.borderTexture = desc.textures.last();
    }
}

/// The shader of a manifest that names none: the one named after the plug-in, else the folder's first.
QString GuessShaderFile(const EffectPluginDesc& desc)
{
    const QDir folder(desc.folder);
    const QString named = desc.name + ".glsl";
    // Gives an empty string when the folder holds no such file.
    return folder.exists(named) ? named : folder.entryList({"*.glsl"}, QDir::Files, QDir::Name).value(0);
}

/// Routes every read of the effect's own pictures through the clip's mask.
QString MaskEffectSamples(QString text)
{
    // For example, "texture(texture2, uv)" becomes "SampleEffectMap(texture2, uv)". Reads of other
    // samplers, such as texture0 or texture20, do not match.
    static const QRegularExpression sample(R"(\b(?:texture2D|texture|SampleTexture)\s*\(\s*(texture[23])\b)");
    return text.replace(sample, R"(SampleEffectMap(\1)");
}

std::size_t SequenceFrame(float seconds, float speed, float duration, std::size_t frameCount)
{
    const auto count = static_cast<float>(frameCount);
    // Speeds from 0 to 1 map to rates from 0.5 to 2. At speed 0.5 the rate is 1.25, so 24 frames
    // over 2 seconds show frame 15 after 1 second, and after 2 seconds position 30 wraps to frame
    // 6.
    const float rate = std::clamp(speed, 0.0f, 1.0f) * 1.5f + 0.5f;
    float position = std::fmod(rate * seconds / duration * count, count);
    // fmod keeps the sign of a negative time, so -1 of 24 becomes 23. Adding the count to a tiny
    // negative value can round up to the count itself, which the minimum below catches. The frame
    // count must not be 0.
    if (position < 0)
        position += count;
    return std::min(static_cast<std::size_t>(TruncateToInt(position)), frameCount - 1);
}

} // namespace

U7EffectPluginManager::U7EffectPluginManager(const QString& programDir)
    : EffectRegistry(programDir, "U7EffectPluginManager"), m_programDir(programDir)
{
}

int U7EffectPluginManager::GetAtlasFrames(const QString& name) const
{
    const int frames = Field(name, &EffectPluginDesc::atlasFrames);
    // The product is formed as a double because two large ints could overflow.
    return frames > 0 ? frames : TruncateToInt(static_cast<double>(GetAtlasCols(name)) * GetAtlasRows(name));
}

std::vector<U7GpuHandle> U7EffectPluginManager::GetPluginTextures(IU7RenderDevice* device, const QString& name)
{
    const auto desc = GetPlugin(name);
    if (!device || !desc)
        return {};
    auto textures = EnsureTexturesLoaded(*device, *desc);
    // The list has at least the border entry, so this is valid even for a plug-in without
    // pictures, and it changes just the local copy.
    textures.pop_back();
    return textures;
}

void U7EffectPluginManager::GetEffectDrawTextures(IU7RenderDevice* device, const QString& name, float seconds,
                                                  float speed, U7GpuHandle& first, U7GpuHandle& second)
{
    first = second = {};
    const auto desc = GetPlugin(name);
    if (!device || !desc)
        return;

    auto frames = EnsureTexturesLoaded(*device, *desc);
    second = frames.back();
    frames.pop_back();
    // An effect without pictures still hands out its border as the second texture.
    if (frames.empty())
        return;
    first = frames[desc->sequence ? SequenceFrame(seconds, speed, desc->seqDuration, frames.size()) : 0];
    // ReadPictures gives a still effect with two pictures a border, so this matters when loading
    // that border yielded no handle.
    if (!second && !desc->sequence && frames.size() >= 2)
        second = frames[1];
}

void U7EffectPluginManager::ReleaseGpuResources(IU7RenderDevice* device)
{
    if (device)
        m_textures.Release(*device);
}

void U7EffectPluginManager::Scan(PluginTable<EffectPluginDesc>& table) const
{
    const QString textureRoot = m_programDir + "/effect_tex_plugin";
    const QStringList roots{GetPluginRootDir(), textureRoot};
    for (const QString& root : roots) {
        const auto read = [&](const QFileInfo& file, const Json& json) {
            const bool hasPictures = EffectManifest::HasTextures(json) || IsSequence(json);
            // Under the texture root a manifest needs pictures as well as a name; under the
            // plug-in root the name is enough.
            if (!json.contains("name") || (root == textureRoot && !hasPictures))
                return;
            EffectPluginDesc desc;
            EffectManifest::ReadCommon(file, json, AssetFolders(file.absolutePath()), desc);
            ReadPictures(json, desc);
            // Only a record that the table accepts contributes its category.
            if (!desc.name.isEmpty() && table.Add(desc)) {
                table.categories.Add(desc.category);
                table.categories.SetName(desc.category, desc.categoryCn);
            }
        };
        ReadEach(EffectManifest::CollectManifestFiles(root), Print("Effect plugin parse failed: "), read);
    }
    for (const QString& root : roots)
        EffectManifest::LoadCategoryFolders(root, table);
}

ProgramSource U7EffectPluginManager::LoadSource(const EffectPluginDesc& desc, const QString& shader) const
{
    if (desc.IsBuiltin())
        return {};
    const QString path =
        PluginFiles::Resolve(shader.isEmpty() ? GuessShaderFile(desc) : shader, AssetFolders(desc.folder));
    if (path.isEmpty())
        return {};
    // Resolving can yield a path with no file behind it, so existence is checked separately.
    if (!QFileInfo::exists(path)) {
        PrintLine("Effect shader missing: ", path);
        return {};
    }
    return ShaderWrapper::Effect().Wrap(MaskEffectSamples(ReadShaderText(path)));
}

QStringList U7EffectPluginManager::AssetFolders(const QString& pluginFolder) const
{
    const QString& root = GetPluginRootDir();
    const QString filterRoot = m_programDir + "/filter_plugin";
    // Shaders and pictures are looked up through this one list: the plug-in's folder, the shared
    // folders, then the two roots.
    return {pluginFolder, root + "/common", filterRoot + "/common", root, filterRoot};
}

TextureCache::Textures U7EffectPluginManager::EnsureTexturesLoaded(IU7RenderDevice& device,
                                                                   const EffectPluginDesc& desc)
{
    const auto load = [&](const QString& file) {
        const QString path = PluginFiles::Resolve(file, AssetFolders(desc.folder));
        const QImage image = QImageReader(platform::OpenForReading(path).get()).read();
        // A picture that fails is reported but keeps its place in the list, so later frames do not
        // shift.
        if (image.isNull())
            PrintLine("Effect texture load failed: ", path);
        return CreateImageTexture(device, image);
    };
    return m_textures.Get(device, desc.name, [&] {
        TextureCache::Textures textures;
        // A sequence loads at most its frame count: 10 frames with 24 files load the first 10. A
        // still effect loads up to four pictures.
        for (const QString& file : desc.textures.mid(0, desc.sequence ? desc.atlasFrames : kMaxFixedTextures))
            textures.push_back(load(file));
        // An entry is added even without a border, because callers remove the last one
        // unconditionally.
        textures.push_back(desc.borderTexture.isEmpty() ? U7GpuHandle() : load(desc.borderTexture));
        return textures;
    });
}
