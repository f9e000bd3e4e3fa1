#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The fixed HLSL around a translated plug-in program: the registers of its kind, the parameter declarations, the
// helpers that stand in for the engine's GLSL ones, and a main that sets up what the GLSL code expects.
//
// Registers, by kind (the draw paths bind to these):
//   clip animation   t0 texture1, t2 maskScreen; b1 ImageCB; b2 PluginParamsCB
//   filter           t0 texture1, t1 texture2, t2 texture3, with the effect mask t3 effectMask and b3 EffectMaskCB;
//                    b1 FilterCB; b2 PluginParamsCB
//   transition       t0 texture1, t1 texture2, t2 texture3, then the program's own textures from t3; b1 TransitionCB;
//                    b2 PluginParamsCB
//   text animation   t0 texture1, t1 glyphTex, t2 glyphLayerTex; b1 ImageCB
//   other            the program's own textures from t0; b1 ImageCB (f, mirror)
// Every kind samples with s0.

namespace hlsl_wrap {

/// One packed uniform of the plug-in, in declaration order: slot i belongs to the i-th.
struct Parameter {
    QString type; ///< HLSL: float, int, bool, float2 ... int4
    QString name;
    int components = 1;
};

/// A global whose GLSL initialiser is no constant: declared bare, assigned at the start of main.
struct DeferredInit {
    QString type;
    QString name;
    QString initializer;
};

/// At most this many parameters are declared and unpacked; a program with more does not compile.
constexpr int kParameterSlots = 16;

struct Program {
    QString code; ///< the rewritten GLSL code
    std::vector<Parameter> parameters;
    std::vector<DeferredInit> deferred;
};

QString ClipAnim(const Program& program);
/// `effectMask`: the program reads the texture effect's mask through SampleEffectMap.
QString Filter(const Program& program, bool effectMask);
/// `extraTextures`: the program's own textures beyond texture1 to texture3, from t3 on.
QString Transition(const Program& program, const QStringList& extraTextures);
QString TextAnim(const QString& code);
/// `textureDeclarations`: one "Texture2D name : register(tN);" line per texture of the program.
QString Generic(const QString& code, const QString& textureDeclarations);

} // namespace hlsl_wrap
