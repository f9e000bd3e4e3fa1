#pragma once

#include <QByteArray>

#include <string>

class QString;

// Loading and building GLSL. Building needs a current OpenGL context.

/// The text of a shader resource. Each line `#include "Name"` is replaced by :/shader/Common/Name, and `defines` goes
/// after the version line. Empty, with a warning, when a resource is missing.
QByteArray LoadShaderSource(const QString& resourcePath, const QByteArray& defines = {});

/// The name of a new program, or 0 after logging why it does not compile or link.
unsigned BuildGlslProgram(const QByteArray& vertexSource, const QByteArray& fragmentSource);

/// Whether a program has linked (`type` "PROGRAM") or a shader has compiled (any other `type`); logs why not.
bool checkCompileErrors(unsigned name, const std::string& type);
