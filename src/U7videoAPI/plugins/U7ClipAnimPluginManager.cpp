/*
 * Scans the clip animation folder for JSON manifests and files each one under the enter or the
 * exit slot. Scan reads the common fields first, then the clip-specific ones through
 * ReadAnimation, and adds a record once its shader file is found on disk. The list, preview and
 * blend queries answer from those records, and LoadSource wraps a shader's text into a program
 * source.
 */
#include "plugins/U7ClipAnimPluginManager.h"

#include "plugins/kit/AnimManifest.h"
#include "plugins/kit/PluginFiles.h"
#include "plugins/kit/ShaderWrapper.h"

#include <QtDebug>

namespace {

using namespace Manifest;

constexpr char kLogName[] = "U7ClipAnimPluginManager";

void ReadOpacityRamp(const Json& opacity, ClipAnimPluginDesc& desc)
{
    const auto read = [&](const char* key, float& field) {
        // A key without a number leaves the field alone, so a manifest with no opacity ramp keeps
        // the defaults: 1 to 1 over 0 to 1, which is constant full opacity.
        field = static_cast<float>(NumberIf(opacity, key).value_or(field));
    };
    read("from", desc.opacityFrom);
    read("to", desc.opacityTo);
    read("start", desc.opacityStart);
    read("end", desc.opacityEnd);
    desc.opacityEase = TextIf(opacity, {"ease"}).value_or(QString());
}

void ReadAnimation(const QFileInfo& file, const Json& json, ClipAnimPluginDesc& desc)
{
    const bool exit = AnimManifest::IsExitSlot(AnimManifest::SlotName(file, json));
    desc.slot = exit ? ClipAnimSlot::Out : ClipAnimSlot::In;
    desc.duration = static_cast<float>(NumberIf(json, "duration").value_or(0));
    desc.ease = TextIf(json, {"ease"}).value_or(exit ? "easeIn" : "easeOut");
    // This fallback uses the name, so the common fields have to be read before this function runs.
    desc.preview = TextIf(json, {"preview"}).value_or(desc.name);
    desc.shader = TextIf(json, {"shader", "ps-shader"}).value_or(QString());
    // When there is no boolean, the text decides, and only the exact word "false" turns blending
    // off. An absent key or "False" leaves it on.
    desc.blend = BoolIf(json, "blend").value_or(TextIf(json, {"blend"}) != u"false");
    ReadOpacityRamp(ObjectIf(json, "opacity"), desc);
}

} // namespace

U7ClipAnimPluginManager::U7ClipAnimPluginManager(const QString& programDir)
    : ShaderPluginRegistry(programDir + "/clip_anim_plugin", kLogName)
{
}

QStringList U7ClipAnimPluginManager::GetPluginList(ClipAnimSlot slot) const
{
    // Any value other than Out counts as In, so a stray number cast to the enum lists the enter
    // animations.
    const ClipAnimSlot wanted = slot == ClipAnimSlot::Out ? slot : ClipAnimSlot::In;
    return ListWhere([&](const ClipAnimPluginDesc& desc) { return desc.slot == wanted; });
}

QString U7ClipAnimPluginManager::GetPreviewKind(const QString& name) const
{
    const QString kind = Field(name, &ClipAnimPluginDesc::preview);
    return kind.isEmpty() ? name : kind;
}

bool U7ClipAnimPluginManager::PluginNeedsBlend(const QString& name) const
{
    const auto desc = GetPlugin(name);
    return desc && desc->blend;
}

void U7ClipAnimPluginManager::Scan(PluginTable<ClipAnimPluginDesc>& table) const
{
    const QString& root = GetPluginRootDir();
    ReadEach(PluginFiles::JsonFilesBelow(root), Warn(kLogName), [&](const QFileInfo& file, const Json& json) {
        ClipAnimPluginDesc desc;
        if (!AnimManifest::ReadCommon(file, json, {root}, desc))
            return;
        ReadAnimation(file, json, desc);

        // LoadSource resolves the name again with these same two folders; keep both lists alike,
        // or a record accepted here may not find its shader later.
        const QString shader = PluginFiles::Resolve(desc.shader, {desc.folder, root});
        if (shader.isEmpty())
            qWarning("%s: skip '%s' (missing shader)", kLogName, qUtf8Printable(desc.name));
        else if (!QFileInfo::exists(shader))
            qWarning("%s: skip '%s' (shader not found: %s)", kLogName, qUtf8Printable(desc.name),
                     qUtf8Printable(shader));
        else
            table.Add(desc);
    });
}

ProgramSource U7ClipAnimPluginManager::LoadSource(const ClipAnimPluginDesc& desc, const QString& shader) const
{
    return ShaderWrapper::ClipAnim().Wrap(
        ReadShaderText(PluginFiles::Resolve(shader, {desc.folder, GetPluginRootDir()})));
}

QString U7ClipAnimPluginManager::EnglishName(const QString& name) const
{
    return AnimManifest::PrettifyPluginName(name);
}
