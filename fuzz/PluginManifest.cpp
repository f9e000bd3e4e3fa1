// A plug-in's manifest and its category file, as each registry finds them in the program's folder.

#include "Environment.h"

#include "plugins/U7ClipAnimPluginManager.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7LutFilterManager.h"
#include "plugins/U7TransitionPluginManager.h"
#include "support/Sandbox.h"
#include "text/anim/U7TextAnimPluginManager.h"

namespace {

// Every path gets the same bytes, so one input is tried as a category file and as a manifest of
// each kind. The paths are fixed, so each input is written to the same places as the one before.
constexpr const char* kManifests[] = {
    "effect_plugin/a/category.json", "effect_plugin/a/b/b.json",          "effect_tex_plugin/a/category.json",
    "effect_tex_plugin/a/b/b.json",  "transition_plugin/a/category.json", "transition_plugin/a/b/b.json",
    "lut_filter/a/category.json",    "lut_filter/a/b/lut.json",           "clip_anim_plugin/in/b.json",
    "text_anim_plugin/in/b.json",    "decorated_letter_plugins/b.json",
};

/// Asks a registry all that the pages ask of each of its plug-ins.
template <class Registry, class Each>
void AskEverything(const Registry& registry, const QStringList& names, Each each)
{
    // The answers are dropped: the target looks for crashes and sanitizer reports while they are
    // worked out, not for particular values.
    for (const QString& category : registry.GetCategories())
        registry.GetCategoryDisplayName(category, false);
    // The caller passes the names because some registries list their plug-ins by slot or type and
    // others all at once. The last argument adds the questions that only one kind of registry can
    // answer.
    for (const QString& name : names) {
        registry.GetDisplayName(name, false);
        registry.GetDisplayName(name, true);
        registry.GetPluginGif(name);
        each(name);
    }
}

} // namespace

// libFuzzer calls this once before the first input, so the sandbox and the application exist
// before any registry is built.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString root = test::ScratchPath("program");
    const QByteArray manifest = fuzz::Bytes(data, size);
    // All files are written before the first registry is made, so each one is built over a folder
    // that already holds this input.
    for (const char* file : kManifests)
        test::WriteFile(root + '/' + file, manifest);

    // The registries are locals, built anew for each input, so what one has read from an earlier
    // manifest cannot carry over to the next.
    const U7EffectLocalPluginManager filters(root);
    AskEverything(filters, filters.GetPluginList(), [&](const QString& name) { filters.GetPassCount(name); });
    const U7EffectPluginManager effects(root);
    AskEverything(effects, effects.GetPluginList(), [&](const QString& name) {
        effects.GetBlendMode(name);
        effects.GetAtlasFrames(name);
        effects.IsSequenceFiles(name);
    });
    const U7TransitionPluginManager transitions(root);
    AskEverything(transitions, transitions.GetPluginList(), [&](const QString& name) {
        transitions.GetPassCount(name);
        transitions.IsMaskSequence(name);
        transitions.GetMaskWidth(name);
        transitions.GetMaskHeight(name);
    });
    const U7LutFilterManager luts(root);
    AskEverything(luts, luts.GetPluginList(), [&](const QString& name) {
        luts.GetCover(name);
        luts.GetDefaultIntensity(name);
        luts.GetFilterMode(name);
    });
    const U7ClipAnimPluginManager clipAnims(root);
    // The lists of both slots are joined, so a name found in both is asked about twice, which does
    // no harm as the questions only read.
    AskEverything(clipAnims, clipAnims.GetPluginList(ClipAnimSlot::In) + clipAnims.GetPluginList(ClipAnimSlot::Out),
                  [&](const QString& name) {
                      clipAnims.GetPreviewKind(name);
                      clipAnims.PluginNeedsBlend(name);
                  });
    const U7TextAnimPluginManager textAnims(root);
    QStringList textAnimNames;
    // All three slots are gathered first, so that one call covers them. The empty function below
    // means that text animations get only the common questions.
    for (const TextAnimSlot slot : {TextAnimSlot::Enter, TextAnimSlot::Exit, TextAnimSlot::Loop})
        textAnimNames += textAnims.GetPluginList(slot);
    AskEverything(textAnims, textAnimNames, [](const QString&) {});
    const U7DecoratedLetterPluginManager letters(root);
    // Decorated letters and bubbles come from the same registry but are listed by type, so both
    // lists are needed to reach every name.
    AskEverything(letters,
                  letters.GetPluginList(DecoratedLetterType::Decorated) +
                      letters.GetPluginList(DecoratedLetterType::Bubble),
                  [&](const QString& name) {
                      letters.GetPluginDesc(name);
                      letters.GetPluginImage(name);
                  });
    // Zero is returned even when the registries take nothing from the input, which leaves
    // libFuzzer free to keep it in the corpus if it reached new code.
    return 0;
}
