#pragma once

#include "plugins/kit/PluginSingleton.h"
#include "plugins/kit/ShaderPluginRegistry.h"
#include "text/TextFxPackage.h"

enum class TextAnimSlot : std::int32_t { Enter = 0, Exit = 1, Loop = 2 };

/// A text animation has a shader, is composite, or both.
struct TextAnimPluginDesc : ShaderPluginDesc {
    TextAnimSlot slot = TextAnimSlot::Enter;
    float duration = 0.5f;  ///< seconds
    float cycle = 0.5f;     ///< the period of a loop in seconds
    bool composite = false; ///< it carries an effect package
    bool glyph = false;     ///< the shader runs once per glyph layer
    TextFxPackage package;
};

/// The registry of text enter, exit and loop animations, read from "text_anim_plugin".
/// See the base classes for records, names and programs.
class U7TextAnimPluginManager final : public ShaderPluginRegistry<TextAnimPluginDesc>,
                                      public PluginSingleton<U7TextAnimPluginManager> {
public:
    explicit U7TextAnimPluginManager(const QString& programDir);

    /// The names of a slot in display order.
    QStringList GetPluginList(TextAnimSlot slot) const;
    /// One of the compositor's own text passes, compiled once per name and catalog. Like a plug-in's shader, `body`
    /// follows the text animation prelude and defines `vec4 textAnim(vec2 uv)`.
    U7GpuHandle GetBuiltinProgram(IU7ShaderCatalog* catalog, const QString& name, const char* body);
    void ResetPluginPragma(const IU7ShaderCatalog* catalog = nullptr) override;
    using ShaderPluginRegistry::ClearPlugins;

private:
    void Scan(PluginTable<TextAnimPluginDesc>& table) const override;
    ProgramSource LoadSource(const TextAnimPluginDesc& desc, const QString& shader) const override;
    QString EnglishName(const QString& name) const override;

    ProgramCache m_builtinPrograms;
};
