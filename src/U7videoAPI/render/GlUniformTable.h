#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

/// The uniforms of one linked OpenGL program, looked up once.
class GlUniformTable {
public:
    explicit GlUniformTable(unsigned program);

    /// Sets a uniform of the program, which must be in use, converting the values to its declared type.
    void Set(std::string_view name, std::span<const float> values) const;

private:
    struct Uniform {
        int location;
        int arraySize;
        int components;
        bool isFloat;
    };

    std::map<std::string, Uniform, std::less<>> m_uniforms;
};
