/*
 * Mixes two blocks per call with a compute shader. Mix starts the context on its first call,
 * uploads both blocks, runs the shader and reads the sum back into the first; where the context
 * cannot be used it adds on the processor. StartContext and Mix each release the context after
 * using it, so every mix makes it current again.
 */
#include "playback/sound/U7SoundCompositorOpenGLGPU.h"

#include <GL/glew.h>
#include <QDebug>

#include <utility>

namespace {

constexpr int kGroupSize = 64;

// One word is one sample frame: the left channel in its low half, the right one in its high half.
constexpr const char* kMixShader = R"(#version 430
layout(local_size_x = 64) in;
layout(std430, binding = 0) readonly buffer First { int data1[]; };
layout(std430, binding = 1) readonly buffer Second { int data2[]; };
layout(std430, binding = 2) writeonly buffer Sum { int outData[]; };

ivec2 channels(int frame)
{
    return ivec2(bitfieldExtract(frame, 0, 16), frame >> 16);
}

void main()
{
    int i = int(gl_GlobalInvocationID.x);
    if (i >= outData.length())
        return;
    ivec2 sum = clamp(channels(data1[i]) + channels(data2[i]), -32768, 32767);
    outData[i] = (sum.y << 16) | (sum.x & 0xFFFF);
}
)";

} // namespace

bool U7SoundCompositorOpenGLGPU::StartContext()
{
    // Setting m_tried first makes later calls return the stored result, which stays false after a
    // failed start.
    if (std::exchange(m_tried, true) || !m_context.SetUpContext(nullptr))
        return m_ready;
    // The version is tested first, as CreateProgram calls functions that older drivers lack.
    m_ready = GLEW_VERSION_4_3 && CreateProgram();
    m_context.DoneCurrent();
    return m_ready;
}

bool U7SoundCompositorOpenGLGPU::CreateProgram()
{
    const GLuint program = glCreateShaderProgramv(GL_COMPUTE_SHADER, 1, &kMixShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        std::array<char, 1024> log{};
        glGetProgramInfoLog(program, log.size(), nullptr, log.data());
        qWarning() << "U7SoundCompositorOpenGLGPU: mixing on the processor:" << log.data();
        return false;
    }
    // The program stays in use in this context, so Mix need not select it.
    glUseProgram(program);
    glGenBuffers(static_cast<GLsizei>(m_buffers.size()), m_buffers.data());
    return true;
}

void U7SoundCompositorOpenGLGPU::Mix(U7Audio& sum, const U7Audio& other)
{
    if (!StartContext() || !m_context.MakeCurrent())
        return U7SoundCompositorCPU::Mix(sum, other);

    const auto bytes = static_cast<GLsizeiptr>(sum.Values().size_bytes());
    const std::array<const void*, 3> contents{sum.Data(), other.Data(), nullptr};
    // The index is also the shader's binding number. The shader stops at outData.length(), so the
    // buffers are sized anew to exactly this mix.
    for (GLuint binding = 0; binding < m_buffers.size(); ++binding) {
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, m_buffers[binding]);
        glBufferData(GL_SHADER_STORAGE_BUFFER, bytes, contents[binding], GL_DYNAMIC_COPY);
    }
    glDispatchCompute((sum.SampleCount() + kGroupSize - 1) / kGroupSize, 1, 1);
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    // Reads the buffer bound last, which is the output at binding 2.
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, bytes, sum.Values().data());
    m_context.DoneCurrent();
}
