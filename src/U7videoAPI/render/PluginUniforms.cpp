#include "render/PluginUniforms.h"

const QStringList& EngineFilledUniforms(PluginProgramKind kind)
{
    // The vertex stage's transform ("vf", "offset", ...) is set by name on OpenGL and is out of a pixel shader's
    // reach on Direct3D 11, so a clip animation gets no slot for it either. "blendMode" is an ordinary slot: the
    // texture-effect path hands it over like the plug-in's own parameters.
    static const QStringList clipAnim{"texture1",       "texture2",     "maskScreen", "f",       "vf",
                                      "mirror",         "useMask",      "invert",     "feather", "useTexture",
                                      "mosaicProgress", "clipAnimMode", "progress",   "ratio",   "iResolution",
                                      "TexCoord",       "FragColor",    "Time",       "time",    "offset",
                                      "scalar",         "scale",        "rotation"};
    static const QStringList filter{"texture1",  "texture2",      "texture3",        "effectMask",  "f",
                                    "Time",      "time",          "intensity",       "iResolution", "TexCoord",
                                    "FragColor", "useEffectMask", "effectMaskInvert"};
    static const QStringList transition{"texture1", "texture2", "texture3", "progress",
                                        "ratio",    "f",        "TexCoord", "FragColor"};
    static const QStringList none;
    switch (kind) {
    case PluginProgramKind::ClipAnim: return clipAnim;
    case PluginProgramKind::Filter: return filter;
    case PluginProgramKind::Transition: return transition;
    case PluginProgramKind::TextAnim:
    case PluginProgramKind::Generic: break;
    }
    return none;
}
