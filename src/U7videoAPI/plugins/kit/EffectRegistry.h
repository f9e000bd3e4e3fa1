#pragma once

#include "plugins/kit/ShaderPluginRegistry.h"

#include <QFileInfo>

struct EffectDesc : ShaderPluginDesc {
    QString builtinId; ///< "bloom" and "blur" name effects that the compositor draws itself
    QString blurKind;
    QString vertexShader;

    bool IsBuiltin() const { return builtinId == u"blur" || builtinId == u"bloom"; }
};

/// What the two registries of the folder "effect_plugin" have in common.
template <class Desc>
class EffectRegistry : public ShaderPluginRegistry<Desc> {
public:
    /// The plug-in named by a key or by a file's base name; the argument itself when there is none.
    QString ResolvePluginName(const QString& nameOrPath) const
    {
        if (this->HasPlugin(nameOrPath))
            return nameOrPath;
        const QString baseName = QFileInfo(nameOrPath).completeBaseName();
        return !baseName.isEmpty() && this->HasPlugin(baseName) ? baseName : nameOrPath;
    }

    QString GetBuiltinId(const QString& name) const { return this->Field(name, &Desc::builtinId); }

    /// Empty unless the plug-in is the built-in blur.
    QString GetBuiltinBlurKind(const QString& name) const
    {
        return GetBuiltinId(name) == u"blur" ? this->Field(name, &Desc::blurKind) : QString();
    }

protected:
    EffectRegistry(const QString& programDir, const char* logName)
        : ShaderPluginRegistry<Desc>(programDir + QLatin1String("/effect_plugin"), logName)
    {
    }
};
