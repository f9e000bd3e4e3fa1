#pragma once

#include "playback/sound/U7SoundCompositor.h"
#include "render/U7OpenglContext.h"

#include <array>

/// Mixes with a compute shader in an OpenGL context of its own. Without OpenGL 4.3 it mixes on the processor, which
/// gives the same samples.
class U7SoundCompositorOpenGLGPU final : public U7SoundCompositorCPU {
public:
    void Initialize() override;
    bool UsesGpu() const { return m_ready; }

protected:
    void Mix(U7Audio& sum, const U7Audio& other) override;

private:
    bool CreateProgram();

    U7OpenglContext m_context;
    /// The two inputs and the output. They and the program go with the context.
    std::array<unsigned, 3> m_buffers{};
    bool m_ready = false;
};
