/*
 * Reads the manifests of shader transitions into descriptions and serves their mask frames and
 * shader sources by name. Scan filters the JSON files, has ReadTransition build a description from
 * each manifest, and then settles the category names. GetMaskTexture turns a description's frame
 * paths into textures, kept for each device in a cache until ReleaseGpuResources is called for
 * that device. The order of the frame list matters throughout, because progress is mapped to a
 * position in it.
 */
#include "plugins/U7TransitionPluginManager.h"

#include "PlatformOpen.h"

#include "plugins/kit/Manifest.h"
#include "plugins/kit/PluginFiles.h"
#include "plugins/kit/ShaderWrapper.h"
#include "plugins/kit/Truncate.h"

#include <QDir>
#include <QImage>
#include <QImageReader>

#include <nlohmann/json.hpp>

namespace {

using namespace Manifest;

/// Where the files that a plug-in names are looked for, in order.
QStringList AssetFolders(const TransitionPluginDesc& desc, const QString& root)
{
    // The plug-in's folder, its parent and the root: for "root/wipes/star" these are
    // "root/wipes/star", "root/wipes" and "root". The description's folder must be set before this
    // is called.
    return {desc.folder, QFileInfo(desc.folder).absolutePath(), root};
}

void LoadCategoryConfigs(const QString& root, PluginCategories& categories)
{
    for (const QFileInfo& folder : PluginFiles::CategoryFolders(root)) {
        ReadQuietly(folder.absoluteFilePath() + "/category.json", [&](const Json& json) {
            const QString key = TextIf(json, {"category"}).value_or(QString());
            // A category file that gives no category speaks for the folder it lies in.
            categories.SetName(key.isEmpty() ? folder.fileName() : key,
                               TextIf(json, {"category-cn", "name-cn"}).value_or(QString()));
        });
    }
}

std::vector<TransitionPassDesc> ReadPasses(const Json& json)
{
    std::vector<TransitionPassDesc> passes;
    for (const Json& entry : ArrayIf(json, "passes")) {
        TransitionPassDesc pass;
        // A pass may be a bare shader name, which leaves its inputs empty, or an object that also
        // names up to three inputs.
        if (entry.is_string())
            pass.shader = QString::fromStdString(entry.get<std::string>());
        else if (entry.is_object())
            pass = {Text(entry, "shader", Text(entry, "ps-shader")), entry.value("in0", ""), entry.value("in1", ""),
                    entry.value("in2", "")};
        // Entries without a shader are dropped, so they do not count in GetPassCount.
        if (!pass.shader.isEmpty())
            passes.push_back(std::move(pass));
    }
    return passes;
}

QStringList DiscoverFrames(const Json& json, const QString& pluginFolder)
{
    // Without "textureDir" this is the plug-in's own folder.
    const QDir folder(pluginFolder + u'/' + TextIf(json, {"textureDir"}).value_or(QString()));
    QStringList frames = folder.entryList({TextIf(json, {"texturePattern"}).value_or("*.png")}, QDir::Files);
    // Sorted while the entries are still bare file names. This order becomes the playing order.
    std::sort(frames.begin(), frames.end(), PluginFiles::NaturalLess);
    for (QString& frame : frames)
        frame = folder.filePath(frame);
    return frames;
}

void ReadMask(const Json& json, const QStringList& assetFolders, TransitionPluginDesc& desc)
{
    // Either flag marks a sequence. Frames listed in the manifest keep their order there; the
    // folder is searched only when none are listed.
    if (json.value("sequence", false) || json.value("sequenceFiles", false)) {
        const QStringList listed = Texts(json, "textures");
        for (const QString& frame : listed.isEmpty() ? DiscoverFrames(json, desc.folder) : listed)
            desc.maskFrames << PluginFiles::Resolve(frame, assetFolders);
    }
    desc.redMask = QStringList{"r", "R", "red"}.contains(Text(json, "maskChannel"));

    // Further numbers are ignored. A size with a zero or negative side counts as empty, so [0,
    // 512] is replaced by a measured one below.
    if (const auto size = json.value("maskSize", std::vector<double>()); size.size() >= 2)
        desc.maskSize = {size[0], size[1]};
    // Frames are measured until one gives a usable size, so an unreadable first frame does not
    // leave the size at zero. A size from the manifest ends the loop at once.
    for (const QString& frame : std::as_const(desc.maskFrames)) {
        if (!desc.maskSize.isEmpty())
            break;
        // QImageReader reports -1 by -1 when it cannot tell the size; expandedTo raises that to 0
        // by 0.
        desc.maskSize = QImageReader(platform::OpenForReading(frame).get()).size().expandedTo({0, 0});
    }
}

TransitionPluginDesc ReadTransition(const QFileInfo& file, const Json& json, const QString& root)
{
    TransitionPluginDesc desc;
    desc.name = Text(json, "name");
    desc.nameCn = Text(json, "name-cn");
    desc.category = Text(json, "category", file.dir().dirName());
    desc.categoryCn = Text(json, "category-cn");
    // Set before the preview and the mask are read, because both search the folders that
    // AssetFolders derives from it.
    desc.folder = file.absolutePath();
    desc.shader = Text(json, "shader");
    desc.passes = ReadPasses(json);
    desc.params = ParseParamDefs(json);
    desc.gif = PluginFiles::FindFirst({desc.name + ".gif", desc.name + ".png"}, AssetFolders(desc, root));
    ReadMask(json, AssetFolders(desc, root), desc);
    return desc;
}

TextureCache::Textures LoadMaskTextures(IU7RenderDevice& device, const TransitionPluginDesc& desc)
{
    TextureCache::Textures textures;
    for (const QString& path : desc.maskFrames) {
        const QImage image = QImageReader(platform::OpenForReading(path).get()).read();
        if (image.isNull())
            PrintLine("Transition mask load failed: ", path);
        // An unreadable picture is reported but still takes its place in the list, so the later
        // frames keep their positions.
        textures.push_back(CreateImageTexture(device, image));
    }
    return textures;
}

} // namespace

U7TransitionPluginManager::U7TransitionPluginManager(const QString& programDir)
    : ShaderPluginRegistry(programDir + "/transition_plugin", "U7TransitionPluginManager")
{
}

// An unknown name gives 0 too. A manifest with one pass gives 1, although IsDrawnInPasses asks for
// at least two.
int U7TransitionPluginManager::GetPassCount(const QString& name) const
{
    const auto desc = GetPlugin(name);
    return desc ? static_cast<int>(desc->passes.size()) : 0;
}

bool U7TransitionPluginManager::IsMaskSequence(const QString& name) const
{
    // Decided by the frames, not by the manifest's flag: a flagged plug-in for which no frames
    // were found is not a sequence.
    return !Field(name, &TransitionPluginDesc::maskFrames).isEmpty();
}

float U7TransitionPluginManager::GetMaskWidth(const QString& name) const
{
    return static_cast<float>(Field(name, &TransitionPluginDesc::maskSize).width());
}

float U7TransitionPluginManager::GetMaskHeight(const QString& name) const
{
    return static_cast<float>(Field(name, &TransitionPluginDesc::maskSize).height());
}

U7GpuHandle U7TransitionPluginManager::GetMaskTexture(IU7RenderDevice* device, const QString& name, float progress)
{
    const auto desc = GetPlugin(name);
    // The frame check also keeps the count below from becoming -1.
    if (!device || !desc || desc->maskFrames.isEmpty())
        return {};
    const auto frames = m_masks.Get(*device, name, [&] { return LoadMaskTextures(*device, *desc); });
    // Progress 0 is the first frame and 1 the last. Adding a half picks the nearest: with 5
    // frames, 0.4 gives 4 * 0.4 = 1.6, then 2.1, hence index 2.
    const float position = static_cast<float>(frames.size() - 1) * std::clamp(progress, 0.0f, 1.0f);
    return frames[static_cast<std::size_t>(TruncateToInt(position + 0.5f))];
}

void U7TransitionPluginManager::ReleaseGpuResources(IU7RenderDevice* device)
{
    if (device)
        m_masks.Release(*device);
}

void U7TransitionPluginManager::Scan(PluginTable<TransitionPluginDesc>& table) const
{
    const QString& root = GetPluginRootDir();
    QFileInfoList files = PluginFiles::JsonFilesBelow(root);
    // Category files are read separately below, and files directly in a shared folder are not
    // plug-ins.
    files.removeIf([](const QFileInfo& file) {
        return file.fileName().toLower() == u"category.json" || PluginFiles::IsSharedFolder(file.dir().dirName());
    });
    ReadEach(files, Print(kParseFailed), [&](const QFileInfo& file, const Json& json) {
        // Other JSON files may lie among the manifests. A plug-in drawn in passes needs the
        // "shader" member as well.
        if (!json.contains("name") || !json.contains("shader"))
            return;
        const TransitionPluginDesc desc = ReadTransition(file, json, root);
        table.Add(desc);
        table.categories.Add(desc.category);
    });

    // Category files come first, so the "category-cn" of a plug-in only fills in a name that they
    // left missing.
    LoadCategoryConfigs(root, table.categories);
    for (const auto& [name, desc] : table.plugins)
        table.categories.SetNameIfMissing(desc->category, desc->categoryCn);
}

ProgramSource U7TransitionPluginManager::LoadSource(const TransitionPluginDesc& desc, const QString& shader) const
{
    // The shader is searched for in the same folders as the other assets, so plug-ins can share
    // one from the parent folder or the root.
    const QString path = PluginFiles::Resolve(shader, AssetFolders(desc, GetPluginRootDir()));
    return ShaderWrapper::Transition().Wrap(ReadShaderText(path));
}
