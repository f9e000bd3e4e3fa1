/*
 * Answers Direct3D 11 reflection queries about a shader's constant buffers from the blocks that
 * ShaderBytecode::Parse finds in its byte code. D3DReflect moves the parsed result into one
 * reference-counted object, which builds a tree of buffers, variables and types over it. The
 * tree's nodes hold plain pointers into that result and are not counted themselves, so they are
 * valid only while the reflection object lives. A failed buffer or variable lookup gives a shared
 * placeholder instead of null: calls can be chained, and the failure shows as E_FAIL from GetDesc.
 */
#include "ComObject.h"
#include "D3D11Shader.h"
#include "ShaderBytecode.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace d3d11_detail;

namespace {

class Type final : public ID3D11ShaderReflectionType {
public:
    explicit Type(const ConstantMember* member) : m_member(member) {}
    HRESULT GetDesc(D3D11_SHADER_TYPE_DESC* desc) override
    {
        if (!desc || !m_member)
            return E_FAIL;
        // Indexed by the number of the member's kind, so the order has to follow that enumeration:
        // kind 2 gives D3D_SVT_UINT.
        static constexpr D3D_SHADER_VARIABLE_TYPE kTypes[] = {D3D_SVT_FLOAT, D3D_SVT_INT, D3D_SVT_UINT, D3D_SVT_BOOL};
        // Columns decide first: 4 rows by 3 columns is a matrix and keeps both counts, while 3
        // rows by 1 column is a vector, reported as 1 row of 3 columns.
        const bool matrix = m_member->columns > 1;
        const D3D_SHADER_VARIABLE_CLASS shape = matrix               ? D3D_SVC_MATRIX_COLUMNS
                                                : m_member->rows > 1 ? D3D_SVC_VECTOR
                                                                     : D3D_SVC_SCALAR;
        // A vector has one row of components; a matrix's columns are its vectors.
        *desc = {shape,
                 kTypes[static_cast<std::uint32_t>(m_member->kind)],
                 matrix ? m_member->rows : 1,
                 matrix ? m_member->columns : m_member->rows,
                 m_member->elements,
                 0,
                 0,
                 nullptr};
        return S_OK;
    }

private:
    const ConstantMember* m_member;
};

class Variable final : public ID3D11ShaderReflectionVariable {
public:
    // The type takes the same member, so a placeholder variable also hands out a placeholder type.
    Variable(const ConstantMember* member, ID3D11ShaderReflectionConstantBuffer* buffer)
        : m_member(member), m_type(member), m_buffer(buffer)
    {
    }
    HRESULT GetDesc(D3D11_SHADER_VARIABLE_DESC* desc) override
    {
        if (!desc || !m_member)
            return E_FAIL;
        *desc = {m_member->name.c_str(), m_member->offset, m_member->size, 0, nullptr, 0, 0, 0, 0};
        return S_OK;
    }
    ID3D11ShaderReflectionType* GetType() override { return &m_type; }
    ID3D11ShaderReflectionConstantBuffer* GetBuffer() override { return m_buffer; }

private:
    const ConstantMember* m_member;
    Type m_type;
    ID3D11ShaderReflectionConstantBuffer* m_buffer;
};

class Buffer final : public ID3D11ShaderReflectionConstantBuffer {
public:
    explicit Buffer(const ConstantBlock* block) : m_block(block)
    {
        if (block) {
            // Variables are added in member order, so m_variables[i] describes members[i], which
            // Find relies on. Each keeps the address of its member and of this buffer, so neither
            // may move afterwards.
            for (const ConstantMember& member : block->members)
                m_variables.push_back(std::make_unique<Variable>(&member, this));
        }
    }
    HRESULT GetDesc(D3D11_SHADER_BUFFER_DESC* desc) override
    {
        if (!desc || !m_block)
            return E_FAIL;
        *desc = {m_block->name.c_str(), D3D_CT_CBUFFER, static_cast<UINT>(m_block->members.size()), m_block->size, 0};
        return S_OK;
    }
    ID3D11ShaderReflectionVariable* GetVariableByIndex(UINT index) override
    {
        return index < m_variables.size() ? m_variables[index].get() : Missing();
    }
    ID3D11ShaderReflectionVariable* GetVariableByName(LPCSTR name) override
    {
        return name ? FindVariable(name) : Missing();
    }
    /// Null when the buffer has no such member.
    ID3D11ShaderReflectionVariable* Find(LPCSTR name)
    {
        // The block test leaves a placeholder buffer with nothing to search. The name must not be
        // null here; callers check it first.
        for (std::size_t i = 0; m_block && i < m_block->members.size(); ++i) {
            if (m_block->members[i].name == name)
                return m_variables[i].get();
        }
        return nullptr;
    }
    static ID3D11ShaderReflectionVariable* Missing()
    {
        // One instance serves every failed lookup in the process; its GetBuffer gives null.
        static Variable missing(nullptr, nullptr);
        return &missing;
    }

private:
    ID3D11ShaderReflectionVariable* FindVariable(LPCSTR name)
    {
        ID3D11ShaderReflectionVariable* found = Find(name);
        return found ? found : Missing();
    }

    const ConstantBlock* m_block;
    std::vector<std::unique_ptr<Variable>> m_variables;
};

class Reflection final : public ID3D11ShaderReflection {
public:
    explicit Reflection(ShaderBytecode code) : m_code(std::move(code))
    {
        // Walks the member, not the moved-from parameter: the buffers keep addresses inside
        // m_code, which must stay unchanged from here on.
        for (const ConstantBlock& block : m_code.blocks)
            m_buffers.push_back(std::make_unique<Buffer>(&block));
    }
    virtual ~Reflection() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return QueryAmong<ID3D11ShaderReflection>(this, iid, object);
    }
    VELDRA_REFCOUNTED

    HRESULT GetDesc(D3D11_SHADER_DESC* desc) override
    {
        if (!desc)
            return E_INVALIDARG;
        // Given as both the buffer count and the bound resource count, since each block is
        // reported as one binding.
        const auto blocks = static_cast<UINT>(m_code.blocks.size());
        *desc = {0x50, "glslang", 0, blocks, blocks, static_cast<UINT>(m_code.inputs.size()), 0};
        return S_OK;
    }
    ID3D11ShaderReflectionConstantBuffer* GetConstantBufferByIndex(UINT index) override
    {
        return index < m_buffers.size() ? m_buffers[index].get() : MissingBuffer();
    }
    ID3D11ShaderReflectionConstantBuffer* GetConstantBufferByName(LPCSTR name) override
    {
        const int index = IndexOf(name);
        return index < 0 ? MissingBuffer() : m_buffers[static_cast<std::size_t>(index)].get();
    }
    HRESULT GetResourceBindingDesc(UINT index, D3D11_SHADER_INPUT_BIND_DESC* desc) override
    {
        if (!desc || index >= m_code.blocks.size())
            return E_INVALIDARG;
        // The index is the block's place in the list, not its register: a first block with
        // bRegister 3 is found at index 0 and reports bind point 3.
        const ConstantBlock& block = m_code.blocks[index];
        *desc = {block.name.c_str(), D3D_SIT_CBUFFER, block.bRegister, 1, 0};
        return S_OK;
    }
    HRESULT GetResourceBindingDescByName(LPCSTR name, D3D11_SHADER_INPUT_BIND_DESC* desc) override
    {
        const int index = IndexOf(name);
        return index < 0 ? E_INVALIDARG : GetResourceBindingDesc(static_cast<UINT>(index), desc);
    }
    ID3D11ShaderReflectionVariable* GetVariableByName(LPCSTR name) override
    {
        // Buffers are searched in order and the first match wins. Find's null, unlike the
        // placeholder, tells the loop to go on.
        for (const auto& buffer : m_buffers) {
            if (ID3D11ShaderReflectionVariable* found = name ? buffer->Find(name) : nullptr)
                return found;
        }
        return Buffer::Missing();
    }

private:
    // The position fits both m_code.blocks and m_buffers, which run in parallel; -1 for a null or
    // unknown name.
    int IndexOf(LPCSTR name) const
    {
        for (std::size_t i = 0; name && i < m_code.blocks.size(); ++i) {
            if (m_code.blocks[i].name == name)
                return static_cast<int>(i);
        }
        return -1;
    }
    static ID3D11ShaderReflectionConstantBuffer* MissingBuffer()
    {
        static Buffer missing(nullptr);
        return &missing;
    }

    RefCount m_refs;
    ShaderBytecode m_code;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
};

} // namespace

HRESULT D3DReflect(LPCVOID code, SIZE_T length, REFIID iid, void** reflector)
{
    if (!reflector)
        return E_POINTER;
    *reflector = nullptr;
    std::optional<ShaderBytecode> parsed = ShaderBytecode::Parse(code, length);
    // Only the reflection interface's own id is accepted, not that of IUnknown; on failure the
    // caller's slot stays null.
    if (!parsed || iid != IidOf<ID3D11ShaderReflection>())
        return E_INVALIDARG;
    *reflector = static_cast<ID3D11ShaderReflection*>(new Reflection(std::move(*parsed)));
    return S_OK;
}
