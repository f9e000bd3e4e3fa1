#pragma once

#include "d3d11/D3DCompiler.h"
#include "render/IU7ShaderCatalog.h"
#include "render/U7D3D11BuiltinSources.h"

#include <vector>

// What the Direct3D 11 catalog compiles of its built-in programs as its device starts and for the first frames, with
// the arguments it hands D3DCompile. The build makes their HLSL from the GLSL and translates the same list ahead
// (tools/translate_shaders), and the catalog adds those translations before it compiles, so that even a first start
// with an empty cache translates nothing.

inline constexpr UINT kU7D3D11BuiltinFlags = D3DCOMPILE_ENABLE_STRICTNESS;
inline constexpr UINT kU7D3D11PluginFlags =
    D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_PREFER_FLOW_CONTROL | D3DCOMPILE_SKIP_OPTIMIZATION;

/// The defines of the clip program's stages that `features` asks for, each to be defined as "1".
std::vector<const char*> U7D3D11VideoDefines(U7VideoFeatures features);

/// The name a variant of the clip program is compiled under when it is first asked for.
const char* U7D3D11VideoVariantName(U7VideoFeatures features);

/// One compilation as D3DCompile is given it, the entry point being "main".
struct U7D3D11BuiltinCompilation {
    const char* source;
    const char* name;
    const char* target;
    std::vector<const char*> defines;
    UINT flags;
};
/// Every compilation of a device's start: the vertex shader, the image program, the clip program with every stage
/// and with YUV, then the rows; and the variants of the clip program that draw a picture without adjustments (from
/// RGBA or YUV, filling its target pixel for pixel or not, under a screen mask or not), which the first frame of
/// nearly every draft asks for.
std::vector<U7D3D11BuiltinCompilation> U7D3D11BuiltinCompilations();

/// The HLSL that the build translated from the GLSL of the built-in programs (U7D3D11BuiltinSources.h): the pixel
/// shader of Image, of Video or of a program of the rows; null for any other.
const char* U7D3D11BuiltinHlsl(U7BuiltinProgram program);
/// The one vertex stage.
const char* U7D3D11BuiltinVertexHlsl();

/// Hands the translations the build made of those compilations to the compiler; a second call changes nothing.
void U7D3D11AddBuiltinTranslations();
