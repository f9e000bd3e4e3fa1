/*
 * Finds LUT filters by their lut.json manifests and turns their lookup files into GPU textures on
 * request. Scan() reads the category folders first, then the manifests, and accepts a filter only
 * if the files its mode requires exist. GetGpuTextures() takes the textures from a cache keyed by
 * filter name, which calls LoadTextures() to fill an entry. The mode fixes how many textures there
 * are and in which order, and the functions here depend on that layout.
 */
#include "plugins/U7LutFilterManager.h"

#include "PlatformOpen.h"

#include "plugins/U7CubeLutParser.h"
#include "plugins/kit/Manifest.h"
#include "plugins/kit/PluginFiles.h"
#include "plugins/kit/Truncate.h"
#include "render/IU7RenderDevice.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QtDebug>

#include <nlohmann/json.hpp>

namespace {

using namespace Manifest;

constexpr char kLogName[] = "U7LutFilterManager";

LutFilterMode ParseMode(const QString& type)
{
    static const QMap<QString, LutFilterMode> modes{
        {"strip2d", LutFilterMode::Strip2D},     {"strip", LutFilterMode::Strip2D},
        {"skin_bg", LutFilterMode::SkinBg},      {"skinbg", LutFilterMode::SkinBg},
        {"blur_skin_bg", LutFilterMode::SkinBg}, {"dual_strip", LutFilterMode::DualStrip},
        {"dualstrip", LutFilterMode::DualStrip},
    };
    // The spelling must match exactly; a missing or unknown type, even "Strip2D" with capitals,
    // counts as Cube3D.
    return modes.value(type, LutFilterMode::Cube3D);
}

/// The lookup files that the filter's mode cannot do without.
QStringList RequiredFiles(const LutFilterDesc& desc)
{
    if (desc.mode == LutFilterMode::Cube3D)
        return {desc.lutPath};
    if (desc.mode == LutFilterMode::Strip2D)
        return {desc.stripLutPath};
    // SkinBg and DualStrip both come here. Background before skin is the order in which
    // GetGpuTextures() hands the textures out.
    return {desc.lutBgPath, desc.lutSkinPath};
}

LutFilterDesc ReadFilter(const QFileInfo& file, const Json& json)
{
    const QDir folder = file.absoluteDir();
    LutFilterDesc desc;
    desc.folder = folder.path();
    desc.name = Text(json, "name");
    if (desc.name.isEmpty())
        desc.name = folder.dirName();
    desc.nameCn = Text(json, "name-cn");
    // The folders stand in for missing entries: Warm/Sunset/lut.json gives the name "Sunset" and
    // the category "Warm".
    desc.category = Text(json, "category", QFileInfo(desc.folder).dir().dirName());
    desc.categoryCn = Text(json, "category-cn");
    desc.defaultIntensity = json.value("defaultIntensity", desc.defaultIntensity);
    desc.blurRadius = json.value("blurRadius", desc.blurRadius);
    desc.skinOnly = json.value("skinOnly", desc.skinOnly);
    desc.mode = ParseMode(Text(json, "type"));

    // A relative name is taken from the manifest's folder; QDir::filePath() returns an absolute
    // one unchanged.
    const auto path = [&](const char* key, const char* usual) { return folder.filePath(Text(json, key, usual)); };
    desc.lutPath = path("lut", "filter.cube");
    desc.stripLutPath = path("stripLut", "filter.png");
    desc.lutBgPath = path("lutBg", "filter_bg.png");
    desc.lutSkinPath = path("lutSkin", "filter_skin.png");
    desc.maskPath = path("mask", "facemask.png");
    desc.coverPath = path("cover", "cover.png");
    desc.hasMask = QFileInfo(desc.maskPath).isFile();
    // Has to follow the assignments above, since the paths set there serve as the second choice
    // after the fixed file names.
    if (desc.mode == LutFilterMode::DualStrip) {
        desc.lutBgPath = PluginFiles::FindFirst({"bgfilter.png", desc.lutBgPath}, {desc.folder});
        desc.lutSkinPath = PluginFiles::FindFirst({"mattingfilter.png", desc.lutSkinPath}, {desc.folder});
    }
    return desc;
}

void ReadCategoryFolders(const QString& root, PluginCategories& categories)
{
    constexpr int kDefaultOrder = 100000;
    std::vector<std::tuple<int, QString, QString>> ranked;
    for (const QFileInfo& folder : PluginFiles::CategoryFolders(root)) {
        const QString name = folder.fileName();
        int order = kDefaultOrder;
        ReadQuietly(folder.absoluteFilePath() + "/category.json", [&](const Json& json) {
            categories.SetName(name, Text(json, "name-cn"));
            // Only a JSON integer counts; 1.5 or "3" in quotes leaves the folder at the default
            // order.
            if (json.value("order", Json()).is_number_integer())
                order = TruncateToInt(Number(json.at("order")));
        });
        // Tuples compare from left to right: order first, then the name regardless of case, then
        // the exact name to settle what is left. Folders with orders 2, 1 and none come out as 1,
        // 2, none.
        ranked.emplace_back(order, name.toLower(), name);
    }
    std::sort(ranked.begin(), ranked.end());
    for (const auto& [order, lowered, name] : ranked)
        categories.Add(name);
}

U7GpuHandle LoadTexture3D(IU7RenderDevice& device, const QString& path)
{
    U7CubeLutData cube;
    // An empty handle tells LoadTextures() that the filter cannot be used.
    if (!U7CubeLutParser::ParseFile(path, cube))
        return {};
    return device.CreateTexture3D({cube.size, cube.size, cube.size}, cube.rgba.data());
}

/// One texture per required file and then the mask's; none at all when a required one cannot be made.
TextureCache::Textures LoadTextures(IU7RenderDevice& device, const LutFilterDesc& desc)
{
    TextureCache::Textures textures;
    for (const QString& path : RequiredFiles(desc)) {
        textures.push_back(desc.mode == LutFilterMode::Cube3D
                               ? LoadTexture3D(device, path)
                               : CreateImageTexture(device, QImageReader(platform::OpenForReading(path).get()).read()));
        if (!textures.back()) {
            qWarning("%s: cannot load '%s'", kLogName, qUtf8Printable(path));
            // The list is not returned in this case, so textures made before the failure would
            // have no owner left to destroy them.
            for (U7GpuHandle& texture : textures)
                device.DestroyTexture(texture);
            return {};
        }
    }
    // Only the modes with a background and a skin table have two entries here. They always get a
    // third, empty if there is no mask, because GetGpuTextures() reads index 2 unconditionally. A
    // mask that fails to load does not reject the filter.
    if (textures.size() > 1)
        textures.push_back(
            desc.hasMask
                ? CreateImageTexture(device, QImageReader(platform::OpenForReading(desc.maskPath).get()).read())
                : U7GpuHandle());
    return textures;
}

} // namespace

U7LutFilterManager::U7LutFilterManager(const QString& programDir) : PluginRegistry(programDir + "/lut_filter") {}

QString U7LutFilterManager::GetCover(const QString& name) const
{
    const QString path = Field(name, &LutFilterDesc::coverPath);
    return QFileInfo(path).isFile() ? path : QString();
}

void U7LutFilterManager::ClearPlugins()
{
    Unload();
    // The cache goes by filter name, so without this a filter loaded again under the same name
    // could still get its old textures.
    m_textures.Retire();
}

LutFilterTextures U7LutFilterManager::GetGpuTextures(IU7RenderDevice* device, const QString& name)
{
    const auto desc = GetDesc(name);
    if (!device || !desc)
        return {};
    const auto loaded = m_textures.Get(*device, name, [&] { return LoadTextures(*device, *desc); });
    if (loaded.empty())
        return {};
    // Three entries mean background, skin and mask; a single one is a cube or a strip, which only
    // the mode can tell apart.
    if (loaded.size() > 1)
        return {.bgTexture = loaded[0], .skinTexture = loaded[1], .maskTexture = loaded[2]};
    if (desc->mode == LutFilterMode::Cube3D)
        return {.lut3dTexture = loaded[0]};
    return {.stripTexture = loaded[0]};
}

bool U7LutFilterManager::EnsureGpuTextures(IU7RenderDevice* device, const QString& name)
{
    const LutFilterTextures textures = GetGpuTextures(device, name);
    // The background also answers for the skin table, as LoadTextures() returns both or nothing. A
    // missing mask does not matter here.
    return textures.lut3dTexture || textures.stripTexture || textures.bgTexture;
}

U7GpuHandle U7LutFilterManager::GetOrCreateLutTexture(IU7RenderDevice* device, const QString& name)
{
    // Empty for a filter of any mode other than Cube3D, even when its textures are loaded.
    return GetGpuTextures(device, name).lut3dTexture;
}

void U7LutFilterManager::ReleaseGpuResources(IU7RenderDevice* device)
{
    if (device)
        m_textures.Release(*device);
}

void U7LutFilterManager::Scan(PluginTable<LutFilterDesc>& table) const
{
    // Runs before the manifests are read, so that ranked folders come ahead of categories that
    // only a manifest mentions.
    ReadCategoryFolders(GetPluginRootDir(), table.categories);

    QFileInfoList files = PluginFiles::JsonFilesBelow(GetPluginRootDir());
    files.removeIf([](const QFileInfo& file) {
        // The file name may be in any case, and manifests directly inside a shared folder are left
        // out.
        return file.fileName().toLower() != u"lut.json" || PluginFiles::IsSharedFolder(file.dir().dirName());
    });
    ReadEach(files, Warn(kLogName), [&](const QFileInfo& file, const Json& json) {
        const LutFilterDesc desc = ReadFilter(file, json);
        // The check comes before Replace(), so a filter with a missing file never gets into the
        // table.
        for (const QString& path : RequiredFiles(desc)) {
            if (!QFileInfo(path).isFile())
                throw std::runtime_error("lookup file not found");
        }
        table.Replace(desc);
        table.categories.Add(desc.category);
        // A name that category.json has already set wins over the manifest's.
        table.categories.SetNameIfMissing(desc.category, desc.categoryCn);
    });
}

QString U7LutFilterManager::EnglishCategoryName(const QString& category) const
{
    // Changes only the first letter: "warmTone" becomes "WarmTone", and an empty category stays
    // empty.
    return category.left(1).toUpper() + category.mid(1);
}
