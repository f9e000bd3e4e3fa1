#pragma once

#include "render/ShaderSource.h"

#include <QByteArray>

#include <string>

// Loading and building GLSL. Building needs a current OpenGL context.

/// Whether the driver is to keep a program's binary for reading back (`glGetProgramBinary`).
enum class GlslBinary { NotRead, Retrievable };

/// The name of a new program, or 0 after logging why it does not compile or link.
unsigned BuildGlslProgram(const QByteArray& vertexSource, const QByteArray& fragmentSource,
                          GlslBinary binary = GlslBinary::NotRead);

/// Whether a program has linked (`type` "PROGRAM") or a shader has compiled (any other `type`); logs why not.
bool checkCompileErrors(unsigned name, const std::string& type);
