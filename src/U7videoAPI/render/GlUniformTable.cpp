/*
 * Reads the active uniforms of a linked program once, into a map from name to location, array
 * length and component count, so that Set need not ask the driver for them again. Uniforms without
 * a location or of a type missing from kTypes are left out, and Set passes over a name it does not
 * find, so a caller may set one that the linker dropped.
 */
#include "render/GlUniformTable.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int kMatrixComponents = 16;

struct TypeRow {
    GLenum type;
    int components;
    bool isFloat;
};

// A bool goes through the float setter, which OpenGL accepts: 0.0 is false, other values are true.
constexpr TypeRow kTypes[] = {
    {GL_FLOAT, 1, true},      {GL_FLOAT_VEC2, 2, true},  {GL_FLOAT_VEC3, 3, true},
    {GL_FLOAT_VEC4, 4, true}, {GL_BOOL, 1, true},        {GL_FLOAT_MAT4, kMatrixComponents, true},
    {GL_INT, 1, false},       {GL_INT_VEC2, 2, false},   {GL_INT_VEC3, 3, false},
    {GL_INT_VEC4, 4, false},  {GL_SAMPLER_2D, 1, false}, {GL_SAMPLER_3D, 1, false},
};

} // namespace

GlUniformTable::GlUniformTable(unsigned program)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint index = 0; index < count; ++index) {
        std::array<char, 256> name{};
        GLint arraySize = 0;
        GLenum type = 0;
        glGetActiveUniform(program, index, name.size(), nullptr, &arraySize, &type, name.data());
        const GLint location = glGetUniformLocation(program, name.data());
        const auto row = std::ranges::find(kTypes, type, &TypeRow::type);
        if (location < 0 || row == std::end(kTypes))
            continue;
        std::string_view key = name.data();
        // OpenGL reports an array as "weights[0]"; without the suffix, Set finds it as "weights".
        if (key.ends_with("[0]"))
            key.remove_suffix(3);
        m_uniforms.emplace(key, Uniform{location, arraySize, row->components, row->isFloat});
    }
}

void GlUniformTable::Set(std::string_view name, std::span<const float> values) const
{
    const auto found = m_uniforms.find(name);
    if (found == m_uniforms.end())
        return;
    const Uniform& uniform = found->second;
    // Whole elements, and no more than are declared: 7 floats for a vec3[4] give min(4, 7 / 3) =
    // 2. Fewer floats than one element give 0.
    const int count = std::min(uniform.arraySize, static_cast<int>(values.size()) / uniform.components);
    if (count == 0)
        return;

    if (uniform.components == kMatrixComponents) {
        glUniformMatrix4fv(uniform.location, count, GL_FALSE, values.data());
    } else if (uniform.isFloat) {
        const std::array setters = {glUniform1fv, glUniform2fv, glUniform3fv, glUniform4fv};
        setters[uniform.components - 1](uniform.location, count, values.data());
    } else {
        const std::vector<GLint> integers(values.begin(), values.end());
        const std::array setters = {glUniform1iv, glUniform2iv, glUniform3iv, glUniform4iv};
        setters[uniform.components - 1](uniform.location, count, integers.data());
    }
}
