/*
 * Puts a lookup of kept binaries in front of the GLSL build: both sources make a key, a hit
 * returns the loaded program, and a miss compiles, links and hands the result to the keeper. An
 * object exists only where a keeper could be made for the current context, so the other methods
 * use it without a null test.
 */
#include "render/GlProgramBinaries.h"

#include "d3d11/KeptPrograms.h"
#include "d3d11/ShaderStore.h"
#include "render/GlslProgram.h"

using d3d11_detail::KeptPrograms;
using d3d11_detail::ShaderStore;

GlProgramBinaries::GlProgramBinaries(std::unique_ptr<KeptPrograms> kept) : m_kept(std::move(kept)) {}

GlProgramBinaries::~GlProgramBinaries() = default;

std::unique_ptr<GlProgramBinaries> GlProgramBinaries::ForCurrentContext(std::shared_ptr<ShaderStore> store)
{
    auto kept = KeptPrograms::ForCurrentContext(std::move(store));
    if (!kept)
        return nullptr;
    return std::unique_ptr<GlProgramBinaries>(new GlProgramBinaries(std::move(kept)));
}

QByteArray GlProgramBinaries::KeyOf(const QByteArray& vertexSource, const QByteArray& fragmentSource) const
{
    return m_kept->KeyOf({vertexSource, fragmentSource});
}

unsigned GlProgramBinaries::Build(const QByteArray& vertexSource, const QByteArray& fragmentSource)
{
    if (vertexSource.isEmpty() || fragmentSource.isEmpty())
        return 0;
    const QByteArray key = KeyOf(vertexSource, fragmentSource);
    if (const unsigned program = m_kept->Load(key))
        return program;
    // The link has to be told beforehand that the binary will be read back. A failed build is not
    // kept, so the next call compiles again.
    const unsigned program = BuildGlslProgram(vertexSource, fragmentSource, GlslBinary::Retrievable);
    if (program)
        m_kept->Keep(key, program);
    return program;
}
