#pragma once

#include "render/IU7ShaderCatalog.h"

#include <QString>

#include <span>

// The built-in programs of the Direct3D 11 catalog are the OpenGL catalog's, translated from the same GLSL while the
// engine is built (tools/translate_shaders). This says which programs there are and makes their HLSL; what the
// engine compiles is that translation, which the build hands it as U7D3D11BuiltinHlsl (U7D3D11BuiltinPrograms.h).

/// A built-in pixel shader other than the image and clip programs, in the order the catalog compiles them, with the
/// name it is compiled under.
struct U7D3D11BuiltinRow {
    U7BuiltinProgram program;
    const char* name;
};
std::span<const U7D3D11BuiltinRow> U7D3D11BuiltinRows();

/// The HLSL pixel shader of `program`: Image, Video (whose stages stay switched by the macros of
/// kVideoFeatureMacros, YUV among them) or a program of the rows. Empty, with `error` saying why, where the GLSL does
/// not translate.
QString U7D3D11TranslateBuiltinProgram(U7BuiltinProgram program, QString* error = nullptr);
/// The HLSL of the one vertex stage, that of the video family.
QString U7D3D11TranslateVertexStage(QString* error = nullptr);
/// Whether each place where the Direct3D 11 programs differ from the GLSL is still found in it; `missing` receives the
/// first that is not.
bool U7D3D11DifferencesFound(QString* missing = nullptr);
