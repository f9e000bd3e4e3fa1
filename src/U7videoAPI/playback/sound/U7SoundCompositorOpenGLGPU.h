#pragma once

#include "playback/sound/U7SoundCompositor.h"
#include "render/U7OpenglContext.h"

#include <array>

/// Mixes with a compute shader in an OpenGL context of its own. Without OpenGL 4.3 it mixes on the processor, which
/// gives the same samples. The context is made on the first mix of two sources: it loads the graphics driver, which a
/// film of one sound never needs.
class U7SoundCompositorOpenGLGPU final : public U7SoundCompositorCPU {
public:
    /// Whether it mixes on the GPU, making its context first where no mix has made it yet.
    bool UsesGpu() { return StartContext(); }

protected:
    void Mix(U7Audio& sum, const U7Audio& other) override;

private:
    /// Made once: a context that failed is not tried again for every block.
    bool StartContext();
    bool CreateProgram();

    U7OpenglContext m_context;
    /// The two inputs and the output. They and the program go with the context.
    std::array<unsigned, 3> m_buffers{};
    bool m_tried = false;
    bool m_ready = false;
};
