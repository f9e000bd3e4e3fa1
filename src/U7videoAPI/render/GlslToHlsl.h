#pragma once

#include "render/PluginUniforms.h"

#include <QString>

#include <span>
#include <vector>

// Plug-in programs are written once, in GLSL 3.30, for the OpenGL backend. The Direct3D 11 catalog turns such a
// fragment program, as the plug-in managers assemble it (the engine's prelude, the plug-in's code and for some kinds
// the engine's main), into an HLSL pixel shader. The translation is a run of text rewrites that rely on the shape of
// those sources; it never parses GLSL, and what its rules do not cover shows up when the HLSL is compiled.
//
// Every translated program has the registers of its kind (see HlslWrappers.h); the plug-in's own scalar and vector
// uniforms are packed, in declaration order, into the 16 four-float slots of `PluginParamsCB` at b2, the slots the
// managers publish by name (EngineFilledUniforms says which names take none). Pure functions; any thread.

/// Contains "#version", "FragColor" or "sampler2D".
bool IsGlslSource(const QString& source);

/// The kind of the program, by the engine code around it: text animation, clip animation, transition, filter (local
/// filters and texture effects), or anything else.
PluginProgramKind GlslProgramKind(const QString& source);

/// A parameter of the plug-in where the translation packed it: the name the plug-in declared it with, its element of
/// the `u7_pp` array in PluginParamsCB, and how many of that element's four values it takes.
struct PackedParameter {
    QString name;
    int slot = 0;
    int components = 1;
};

/// The HLSL pixel shader, entry "main". Empty when a filter, transition or other program has no entry to call.
/// `packed`, when given, receives the parameters that its main unpacks from their slots.
QString ConvertGlslToHlsl(const QString& source, std::vector<PackedParameter>* packed = nullptr);

/// The texture unit that the draw paths bind a sampler of a built-in program to, by the sampler's name.
struct SamplerUnit {
    const char* name;
    int unit;
};

/// One stage of a built-in program as the OpenGL catalog compiles it (its includes in place, its stage macros still
/// open), in HLSL for the Direct3D 11 catalog. Each sampler takes the register of its unit; the scalar, vector,
/// matrix and array uniforms become the members of one constant buffer (and a uniform block one of its own), which
/// the device fills by name as OpenGL sets uniforms. A vertex stage reads the quad's POSITION and TEXCOORD0 and hands
/// its one output on as TEXCOORD0. Empty, with `error` saying why, when a sampler has no unit or there is no main.
QString ConvertBuiltinGlslToHlsl(const QString& source, bool vertexStage, std::span<const SamplerUnit> units,
                                 QString* error = nullptr);
