#pragma once

#include <QByteArray>

#include <array>
#include <string>
#include <string_view>
#include <vector>

/// Where the named constants of one Direct3D 11 pixel shader live in its constant buffers, so that a draw can set them
/// by the names the OpenGL programs give the same values. Read from the shader's HLSL text with HLSL's packing: a
/// value never straddles a 16-byte register, and every element of an array starts a register of its own.
///
/// Built by the shader catalog when it compiles a program and read-only afterwards; any thread may read it.
class D3D11ConstantLayout {
public:
    static constexpr int kSlots = 8;

    struct Constant {
        std::string name;
        /// The b register of its buffer.
        int slot = 0;
        int offset = 0;
        /// 1 for a value that is not an array.
        int elements = 1;
        /// Per element.
        int components = 1;
        /// int or bool: values are converted, as OpenGL converts them for such a uniform.
        bool isInteger = false;
    };

    /// The constants of every `cbuffer` block in the text. Blocks it cannot read are left out.
    static D3D11ConstantLayout FromHlsl(std::string_view hlsl);

    /// Gives one more name to a constant, for a value the OpenGL programs call otherwise. Nothing when it is absent.
    void AddAlias(std::string_view name, std::string_view existing);
    /// A constant of its own, such as one of the parameter slots of a translated plug-in.
    void Add(Constant constant);

    const Constant* Find(std::string_view name) const;
    const std::vector<Constant>& Constants() const { return m_constants; }
    /// Bytes the block at a b register takes, rounded up to 16; 0 when the shader has none there.
    int BufferSize(int slot) const;

private:
    std::vector<Constant> m_constants;
    std::array<int, kSlots> m_bufferSizes{};
};
