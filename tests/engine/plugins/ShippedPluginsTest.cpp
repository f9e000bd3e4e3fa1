/*
 * Checks the plug-ins in the content folder against the registries that load them and against what
 * they draw. The fixture opens seven registries on that folder and shares one Gpu among the
 * helpers. The tests list the plug-ins, compile their shaders, search the shader text, and draw a
 * 64 by 32 picture at the ends of each animation or transition. The drawing tests set the uniforms
 * by hand and allow one level of rounding in a channel.
 */
#include "PluginFixtures.h"

#include "plugins/U7ClipAnimPluginManager.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7LutFilterManager.h"
#include "plugins/U7TransitionPluginManager.h"
#include "plugins/kit/PluginFiles.h"
#include "support/Sandbox.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <QDirIterator>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

#include <gmock/gmock.h>

using testing::IsEmpty;

namespace {

constexpr QSize kSize(64, 32);

// Red rises by 4 a column and green by 8 a row, up to 252 and 248, so no two pixels are alike and
// a shift by one pixel already exceeds the tolerance of 1. Blue tells whole pictures apart.
QImage Gradient(int blue)
{
    QImage image(kSize, QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, {x * 4, y * 8, blue});
    }
    return image;
}

/// The largest difference that shows in any channel.
int Difference(const QImage& a, const QImage& b)
{
    // Premultiplied, pixels with no alpha compare equal whatever colour they carry. Both images
    // must have the same size, as the loop runs over the first one's bytes and reads the second at
    // the same index.
    const QImage first = a.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage second = b.convertToFormat(first.format());
    int largest = 0;
    for (qsizetype i = 0; i < first.sizeInBytes(); ++i)
        largest = std::max(largest, std::abs(first.bits()[i] - second.bits()[i]));
    return largest;
}

void SetDefaults(IU7RenderDevice& device, const std::vector<ParamDef>& params)
{
    for (const ParamDef& param : params)
        device.SetUniform(param.shaderName, param.values[0], param.values[1], param.values[2], param.values[3]);
}

class Shipped : public testing::Test {
protected:
    /// Every manifest below the folders gave a plug-in with a Chinese name and a picture for its card.
    template <class Registry>
    void ExpectAllListed(const Registry& registry, const QStringList& names, const QStringList& folders,
                         QString (Registry::*picture)(const QString&) const = &Registry::GetPluginGif)
    {
        // Several folders may feed one registry, so their manifests are counted together;
        // category.json describes a category and yields no plug-in.
        QFileInfoList manifests;
        for (const QString& folder : folders)
            manifests += PluginFiles::JsonFilesBelow(content + folder);
        manifests.removeIf([](const QFileInfo& file) { return file.fileName() == u"category.json"; });
        // A manifest the registry refused, or one whose name another already took, leaves fewer
        // names than files.
        EXPECT_EQ(names.size(), manifests.size()) << qPrintable(folders[0]);

        for (const QString& name : names) {
            EXPECT_NE(registry.GetPlugin(name)->nameCn, "") << qPrintable(name);
            EXPECT_TRUE(QImageReader((registry.*picture)(name)).canRead()) << qPrintable(name);
        }
        for (const QString& category : registry.GetCategories()) {
            EXPECT_NE(registry.GetCategoryDisplayName(category, false), category);
            // Qualified because a registry's own GetPluginList, such as the one by slot, hides the
            // base class's overload by category.
            EXPECT_THAT(registry.PluginRegistry::GetPluginList(category), testing::Not(IsEmpty()));
        }
    }

    /// Every pass compiles, and every parameter has a uniform to go to.
    template <class Registry>
    void ExpectCompiles(Registry& registry, const QString& name)
    {
        const auto desc = registry.GetPlugin(name);
        std::vector<std::string> uniforms{"speed"}; // which the registry itself takes
        // A plug-in without a list of passes still has one program, asked for as pass 0. The
        // uniforms of all passes are gathered before a parameter is checked, since one pass may
        // use it and another not.
        for (int pass = 0; pass < std::max<int>(static_cast<int>(desc->passes.size()), 1); ++pass) {
            EXPECT_TRUE(registry.GetPassProgram(gpu.Catalog(), name, pass)) << qPrintable(name);
            std::ranges::copy(registry.GetPassD3dParamSlotNames(name, pass), std::back_inserter(uniforms));
        }
        for (const ParamDef& param : desc->params)
            EXPECT_THAT(uniforms, testing::Contains(param.shaderName)) << qPrintable(name);
    }

    QStringList ClipAnimations() const
    {
        return clipAnims.GetPluginList(ClipAnimSlot::In) + clipAnims.GetPluginList(ClipAnimSlot::Out);
    }

    QStringList TextAnimations() const
    {
        return textAnims.GetPluginList(TextAnimSlot::Enter) + textAnims.GetPluginList(TextAnimSlot::Exit) +
               textAnims.GetPluginList(TextAnimSlot::Loop);
    }

    // Must stay above the registries: members are built in the order of declaration, and each
    // registry takes this path.
    const QString content = test::SourcePath("content");
    U7ClipAnimPluginManager clipAnims{content};
    U7TextAnimPluginManager textAnims{content};
    U7EffectLocalPluginManager filters{content};
    U7EffectPluginManager effects{content};
    U7TransitionPluginManager transitions{content};
    U7LutFilterManager luts{content};
    U7DecoratedLetterPluginManager styles{content};
    Gpu gpu;
};

TEST_F(Shipped, EveryManifestRegisters)
{
    const QStringList reports = ReportsOf([&] {
        ExpectAllListed(clipAnims, ClipAnimations(), {"/clip_anim_plugin"});
        ExpectAllListed(textAnims, TextAnimations(), {"/text_anim_plugin"});
        ExpectAllListed(filters, filters.GetPluginList(), {"/effect_plugin"});
        // The effect registry also lists what lies in the filters' folder, so those plug-ins are
        // counted by both.
        ExpectAllListed(effects, effects.GetPluginList(), {"/effect_plugin", "/effect_tex_plugin"});
        ExpectAllListed(transitions, transitions.GetPluginList(), {"/transition_plugin"});
        ExpectAllListed(luts, luts.GetPluginList(), {"/lut_filter"}, &U7LutFilterManager::GetCover);
        ExpectAllListed(styles,
                        styles.GetPluginList(DecoratedLetterType::Decorated) +
                            styles.GetPluginList(DecoratedLetterType::Bubble),
                        {"/decorated_letter_plugins"}, &U7DecoratedLetterPluginManager::GetPluginImage);
    });
    EXPECT_THAT(reports, IsEmpty());

    // The engine knows these by name.
    EXPECT_THAT(ClipAnimations(), testing::IsSupersetOf({"fade_in", "fade_out", "zoom_in", "zoom_out"}));
    EXPECT_THAT(TextAnimations(), testing::IsSupersetOf({"arc_up", "color_rush", "lightning_glow", "reveal_up",
                                                         "reveal_down", "reveal_left", "reveal_right"}));
}

TEST_F(Shipped, EveryShaderCompilesAndEveryPictureLoads)
{
    const QStringList reports = ReportsOf([&] {
        for (const QString& name : ClipAnimations())
            ExpectCompiles(clipAnims, name);
        for (const QString& name : TextAnimations())
            ExpectCompiles(textAnims, name);
        for (const QString& name : transitions.GetPluginList()) {
            ExpectCompiles(transitions, name);
            // The texture is not checked, since a transition need not have a mask; a picture that
            // fails to load can show here by its report alone.
            transitions.GetMaskTexture(gpu.Device(), name, 0);
        }
        for (const QString& name : effects.GetPluginList()) {
            effects.GetPluginTextures(gpu.Device(), name);
            // A name that both registries hold is compiled through the filter registry, and a
            // built-in filter is not compiled here.
            if (!filters.HasPlugin(name))
                ExpectCompiles(effects, name);
            else if (!filters.GetPlugin(name)->IsBuiltin())
                ExpectCompiles(filters, name);
        }
        for (const QString& name : luts.GetPluginList())
            EXPECT_TRUE(luts.EnsureGpuTextures(gpu.Device(), name));
    });
    EXPECT_THAT(reports, IsEmpty());
}

TEST_F(Shipped, ShadersKeepToThePortableSubset)
{
    // The last alternative finds an array constructor such as float[2](1.0, 2.0). The whole text
    // is searched, so these words in a shader's comment fail too.
    const QRegularExpression unportable(R"(gl_FragCoord|texelFetch|textureSize|textureLod|\batan\b|\]\s*\()");
    for (QDirIterator files(content, {"*.glsl"}, QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
        const QString path = files.next();
        EXPECT_EQ(unportable.match(test::ReadFile(path)).captured(), "") << qPrintable(path);
    }
}

TEST_F(Shipped, ClipAnimationsMeetTheRestingClipWithoutAJump)
{
    const QImage picture = Gradient(0);
    for (const QString& name : ClipAnimations()) {
        const QImage drawn = gpu.Draw(
            clipAnims.GetPluginProgram(gpu.Catalog(), name), {gpu.Texture(picture)},
            [&](IU7RenderDevice& device) {
                // The resting end is 1 for an animation that brings the clip in and 0 for one that
                // takes it out.
                device.SetUniform("progress", clipAnims.GetPlugin(name)->slot == ClipAnimSlot::In);
                // The picture's 64 / 32, so it must change with kSize.
                device.SetUniform("ratio", 2);
            },
            kSize);
        EXPECT_LE(Difference(drawn, picture), 1) << qPrintable(name);
    }
}

TEST_F(Shipped, TextAnimationsRunBetweenNothingAndTheRestingText)
{
    // Two glyphs side by side, each with 8 pixels of padding.
    QImage nothing(kSize, QImage::Format_RGBA8888);
    nothing.fill(0);
    QImage text = nothing;
    // Glyphs of 16 by 16 in cells of 32 by 32: columns 8 to 23 and 40 to 55, rows 8 to 23.
    // Painting detaches the copy, so the empty picture stays empty.
    for (const int left : {8, 40})
        QPainter(&text).drawImage(left, 8, Gradient(200), left, 8, 16, 16);
    // The text goes in upside down, yet the frame is compared with the upright one. The table has
    // to fit the picture: 0 to 0.5 and 0.5 to 1 are the two cells, and the last pair is the
    // padding, 8/64 = 0.125 and 8/32 = 0.25.
    const std::vector textures{gpu.Texture(text.mirrored()),
                               gpu.FloatTable({0, 0, 1, 1, 0, 0, 0.5f, 1, 0.5f, 0, 1, 1, 0.125f, 0.25f})};

    for (const TextAnimSlot slot : {TextAnimSlot::Enter, TextAnimSlot::Exit}) {
        for (const QString& name : textAnims.GetPluginList(slot)) {
            for (const bool atRest : {false, true}) {
                const QImage drawn = gpu.Draw(
                    textAnims.GetPluginProgram(gpu.Catalog(), name), textures,
                    [&](IU7RenderDevice& device) {
                        // Entering gives 1 at rest and 0 at the empty end; leaving gives 0 at rest
                        // and 1 at the empty end.
                        device.SetUniform("progress", atRest == (slot == TextAnimSlot::Enter));
                        device.SetUniform("glyphCount", 2);
                    },
                    kSize);
                EXPECT_LE(Difference(drawn, atRest ? text : nothing), 1) << qPrintable(name);
            }
            // Nor may the blur, glow and media layers of a composite one be seen at rest.
            const TextFxEval rest = EvalTextFx(textAnims.GetPlugin(name)->package, slot == TextAnimSlot::Enter);
            EXPECT_LT(rest.blurRadius, 0.4f) << qPrintable(name);
            EXPECT_LT(rest.glowIntensity, 0.01f) << qPrintable(name);
            for (const auto& layer : rest.foregroundLayers)
                EXPECT_LT(layer.opacity, 0.001f) << qPrintable(name) << " layer " << layer.index;
            for (const auto& layer : rest.backgroundLayers)
                EXPECT_LT(layer.opacity, 0.001f) << qPrintable(name) << " layer " << layer.index;
        }
    }
}

TEST_F(Shipped, TransitionsStartOnOnePictureAndEndOnTheOther)
{
    // The two differ by 255 in blue and nowhere else, so even one hundredth of the wrong picture,
    // about 2.5 levels, exceeds the tolerance.
    const QImage pictures[] = {Gradient(0), Gradient(255)};
    for (const QString& name : transitions.GetPluginList()) {
        for (const int end : {0, 1}) {
            const auto mask = transitions.GetMaskTexture(gpu.Device(), name, static_cast<float>(end));
            QImage drawn = pictures[0];
            // Passes are chained: the first reads the outgoing picture and each later one the
            // frame before it, while the incoming picture and the mask stay the same. The
            // comparison waits for the last frame.
            for (int pass = 0; pass < std::max(transitions.GetPassCount(name), 1); ++pass) {
                drawn = gpu.Draw(
                    transitions.GetPassProgram(gpu.Catalog(), name, pass),
                    {gpu.Texture(drawn), gpu.Texture(pictures[1]), mask},
                    [&](IU7RenderDevice& device) {
                        device.SetTransitionDrawParams({1, static_cast<float>(end), 2});
                        device.SetUniform("useRed", transitions.UseRedMask(name));
                        SetDefaults(device, transitions.GetParamDefs(name));
                    },
                    kSize);
            }
            EXPECT_LE(Difference(drawn, pictures[end]), 1) << qPrintable(name) << " at " << end;
        }
    }
}

} // namespace
