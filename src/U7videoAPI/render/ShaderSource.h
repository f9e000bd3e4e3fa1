#pragma once

#include "render/IU7ShaderCatalog.h"

#include <QByteArray>

#include <span>

class QString;

// Where the built-in programs' GLSL stages are, and how their text is read. Both catalogs build from these texts: the
// OpenGL one as they stand, the Direct3D 11 one from their translation. Any thread.

/// The text of a shader resource. Each line `#include "Name"` is replaced by :/shader/Common/Name, and `defines` goes
/// after the version line. Empty, with a warning, when a resource is missing.
QByteArray LoadShaderSource(const QString& resourcePath, const QByteArray& defines = {});

inline constexpr char kVideoStage[] = ":/shader/Shader/VideoVS.glsl";
inline constexpr char kTextStage[] = ":/shader/Shader/TextVS.glsl";
inline constexpr char kBlurStage[] = ":/shader/Shader/GaussBlurVS.glsl";
inline constexpr char kCropStage[] = ":/shader/Shader/CropImageVS.glsl";
/// The video program, whose stages are switched on by the macros of kVideoFeatureMacros.
inline constexpr char kVideoFragment[] = ":/shader/Shader/VideoPS.glsl";
inline constexpr char kImageFragment[] = ":/shader/Shader/ImagePS.glsl";

/// The two stages of a built-in program other than the video program.
struct U7BuiltinProgramSource {
    U7BuiltinProgram program;
    const char* vertex;
    const char* fragment;
};
std::span<const U7BuiltinProgramSource> BuiltinProgramSources();
/// Null for the video program, whose variants are built from kVideoStage and kVideoFragment.
const U7BuiltinProgramSource* FindBuiltinProgramSource(U7BuiltinProgram program);
