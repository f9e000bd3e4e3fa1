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

/// A member of a built-in program's constant buffer: its HLSL type and name, and "[n]" for an array.
struct Constant {
    QString type;
    QString name;
    QString array;
};

/// An input of a built-in vertex stage: its HLSL type and name, and the location the GLSL gave it.
struct VertexInput {
    QString type;
    QString name;
    int location = 0;
};

/// One stage of a built-in program: its rewritten code (with u7_entry), the members of its constant buffer in their
/// order, the texture coordinate it reads (a pixel stage) or writes (a vertex stage), and a vertex stage's inputs.
struct Stage {
    QString code;
    std::vector<Constant> constants;
    QStringList varyings;
    std::vector<VertexInput> inputs;
};

/// The constants at b1, the pixel position as u7_fragCoord, the colour written to u7_fragColor.
QString BuiltinPixel(const Stage& stage);
/// The constants at b0; the quad's position at location 0 and its texture coordinate at 1; u7_position.
QString BuiltinVertex(const Stage& stage);
/// `textureDeclarations`: one "Texture2D name : register(tN);" line per texture of the program.
QString Generic(const QString& code, const QString& textureDeclarations);

} // namespace hlsl_wrap
