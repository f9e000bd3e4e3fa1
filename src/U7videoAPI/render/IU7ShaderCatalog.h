#pragma once

#include "render/U7GpuTypes.h"

class QString;

/// The programs that ship with the engine; their sources are under resources/shader.
enum class U7BuiltinProgram {
    Video,
    Image,
    Blend,
    YUVToRGB,
    MaterialLostOverlay,
    Mask,
    EffectMaskMix,
    Lut,
    Lut3D,
    LutStrip2D,
    LutSkinBg,
    CropImage,
    BlackWhite,
    Nostalgia,
    YellowTone,
    TransitionFade,
    TransitionHMove,
    TransitionVMove,
    TransitionDiagonal,
    TransitionDiagonal2,
    TransitionHLouver,
    TransitionVLouver,
    TransitionIRound,
    TransitionORound,
    TransitionLayer,
    Text,
    UnderLine,
    TextDecal,
    TextBackground,
    Blur,
    Sample,
    GlowComposite,
    RayGlow,
    Outline,
    OutlineField,
    Overlay,
    BloomBright,
    BloomComposite,
    SoftenDirectional,
    SoftenComposite,
};

/// The GPU programs of one render device. Owns them all, and lives on the thread that draws.
/// A program that is not available is the empty handle.
class IU7ShaderCatalog {
public:
    virtual ~IU7ShaderCatalog() = default;

    /// Compiles every built-in program now rather than at its first use.
    virtual void CompileAll() = 0;
    virtual U7GpuHandle GetProgram(U7BuiltinProgram program) const = 0;
    /// The video program with only the given stages.
    virtual U7GpuHandle GetVideoProgramVariant(U7VideoFeatures features) const = 0;

    /// Builds a program from GLSL text. Exactly one source is given: a fragment source is paired with the video
    /// vertex stage, a vertex source with the image fragment stage. Empty when it does not compile or link.
    /// The same text gives the same program.
    virtual U7GpuHandle CompilePluginProgram(const QString& fragmentSource, const QString& vertexSource) = 0;
};
