#pragma once

#include "plugins/kit/ProgramCache.h"

#include <QStringList>

/// The fixed GLSL around a plug-in's shader text, which is no complete program by itself.
struct ShaderWrapper {
    QString header;
    QString main;         ///< empty when the plug-in defines its own
    QStringList reserved; ///< uniforms that the engine fills, so they take no parameter slot

    /// An empty text gives a source with nothing to compile.
    ProgramSource Wrap(const QString& pluginText) const;

    static const ShaderWrapper& ClipAnim();
    static const ShaderWrapper& LocalFilter();
    static const ShaderWrapper& Effect();
    static const ShaderWrapper& Transition();
    static const ShaderWrapper& TextAnim();
};

/// The text of a shader file with plain line feeds; empty when it is missing or empty, with a warning the first time
/// for that path. Any thread.
QString ReadShaderText(const QString& path);
