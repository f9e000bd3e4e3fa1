#pragma once

#include "plugins/ParamDef.h"
#include "plugins/kit/PluginRegistry.h"
#include "plugins/kit/ProgramCache.h"

#include <cstdint>

/// One render pass: its shader file and the names of the pictures on its texture units, as the manifest has them.
struct PluginPassDesc {
    QString shader;
    std::string in0;
    std::string in1;
    std::string in2;
};

struct ShaderPluginDesc : PluginDesc {
    QString shader; ///< the fragment shader file, as the manifest has it
    std::vector<PluginPassDesc> passes;
    std::vector<ParamDef> params;
};

/// A registry of plug-ins that bring GPU programs. A program is compiled when a catalog first asks for it, on the
/// calling thread. A null catalog, an unknown name or a broken shader gives the empty handle.
template <class Desc>
class ShaderPluginRegistry : public PluginRegistry<Desc> {
public:
    std::vector<ParamDef> GetParamDefs(const QString& name) const { return this->Field(name, &Desc::params); }

    /// Null for an index outside the plug-in's passes.
    std::shared_ptr<const PluginPassDesc> GetPassDesc(const QString& name, int pass) const
    {
        const auto desc = this->GetPlugin(name);
        if (!desc || pass < 0 || pass >= std::ssize(desc->passes))
            return nullptr;
        return {desc, &desc->passes[static_cast<std::size_t>(pass)]};
    }

    /// The program of the plug-in's shader, or of its first pass when it is drawn in passes.
    U7GpuHandle GetPluginProgram(IU7ShaderCatalog* catalog, const QString& name)
    {
        const auto desc = this->GetPlugin(name);
        if (!catalog || !desc)
            return {};
        if (IsDrawnInPasses(*desc))
            return GetPassProgram(catalog, name, 0);
        return m_programs.Get(*catalog, {name, kWholePlugin}, [&] { return LoadSource(*desc, desc->shader); });
    }

    /// The OpenGL name of GetPluginProgram's program.
    std::uint32_t GetPluginPragma(IU7ShaderCatalog* catalog, const QString& name)
    {
        return static_cast<std::uint32_t>(GetPluginProgram(catalog, name).id);
    }

    /// For a plug-in without passes, pass 0 is its only program.
    U7GpuHandle GetPassProgram(IU7ShaderCatalog* catalog, const QString& name, int pass)
    {
        const auto desc = this->GetPlugin(name);
        if (!catalog || !desc)
            return {};
        if (desc->passes.empty())
            return pass == 0 ? GetPluginProgram(catalog, name) : U7GpuHandle();
        const auto passDesc = GetPassDesc(name, pass);
        if (!passDesc)
            return {};
        return m_programs.Get(*catalog, {name, pass}, [&] { return LoadSource(*desc, passDesc->shader); });
    }

    /// The uniforms that fill the Direct3D parameter block, in slot order; empty until the program is compiled.
    std::vector<std::string> GetD3dParamSlotNames(const QString& name) const
    {
        const auto desc = this->GetPlugin(name);
        return m_programs.SlotNames({name, desc && IsDrawnInPasses(*desc) ? 0 : kWholePlugin});
    }

    std::vector<std::string> GetPassD3dParamSlotNames(const QString& name, int pass) const
    {
        return GetPassDesc(name, pass) ? m_programs.SlotNames({name, pass}) : GetD3dParamSlotNames(name);
    }

    /// Forgets the programs of a catalog that is going away, or those of all catalogs.
    virtual void ResetPluginPragma(const IU7ShaderCatalog* catalog = nullptr) { m_programs.Forget(catalog); }

protected:
    ShaderPluginRegistry(QString rootDir, const char* logName)
        : PluginRegistry<Desc>(std::move(rootDir)),
          m_programs(QLatin1String(logName) + QLatin1String(": compile failed"))
    {
    }

    /// Reads one of the plug-in's shader files and completes it to a program.
    virtual ProgramSource LoadSource(const Desc& desc, const QString& shader) const = 0;
    virtual bool IsDrawnInPasses(const Desc& desc) const { return !desc.passes.empty(); }

    /// Forgets plug-ins and programs, so that the next query reads the folder again.
    void ClearPlugins()
    {
        this->Unload();
        ResetPluginPragma();
    }

private:
    static constexpr int kWholePlugin = -1;

    ProgramCache m_programs;
};
