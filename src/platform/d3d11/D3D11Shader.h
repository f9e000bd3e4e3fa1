#pragma once

#include "WinTypes.h"

// What a compiled shader declares, as the compiler's reflection tells it: its constant buffers, where each of their
// members lies, and the registers the buffers take. Textures, samplers and signatures are not described here.

enum D3D_SHADER_VARIABLE_CLASS : UINT {
    D3D_SVC_SCALAR = 0,
    D3D_SVC_VECTOR = 1,
    D3D_SVC_MATRIX_ROWS = 2,
    D3D_SVC_MATRIX_COLUMNS = 3,
};

enum D3D_SHADER_VARIABLE_TYPE : UINT {
    D3D_SVT_VOID = 0,
    D3D_SVT_BOOL = 1,
    D3D_SVT_INT = 2,
    D3D_SVT_FLOAT = 3,
    D3D_SVT_UINT = 19,
};

enum D3D_CBUFFER_TYPE : UINT { D3D_CT_CBUFFER = 0 };
enum D3D_SHADER_INPUT_TYPE : UINT { D3D_SIT_CBUFFER = 0 };

struct D3D11_SHADER_DESC {
    UINT Version;
    LPCSTR Creator;
    UINT Flags;
    UINT ConstantBuffers;
    UINT BoundResources;
    UINT InputParameters;
    UINT OutputParameters;
};

struct D3D11_SHADER_BUFFER_DESC {
    LPCSTR Name;
    D3D_CBUFFER_TYPE Type;
    UINT Variables;
    UINT Size;
    UINT uFlags;
};

struct D3D11_SHADER_VARIABLE_DESC {
    LPCSTR Name;
    UINT StartOffset;
    UINT Size;
    UINT uFlags;
    void* DefaultValue;
    UINT StartTexture;
    UINT TextureSize;
    UINT StartSampler;
    UINT SamplerSize;
};

struct D3D11_SHADER_TYPE_DESC {
    D3D_SHADER_VARIABLE_CLASS Class;
    D3D_SHADER_VARIABLE_TYPE Type;
    UINT Rows;
    UINT Columns;
    /// 0 for a variable that is not an array.
    UINT Elements;
    UINT Members;
    UINT Offset;
    LPCSTR Name;
};

struct D3D11_SHADER_INPUT_BIND_DESC {
    LPCSTR Name;
    D3D_SHADER_INPUT_TYPE Type;
    UINT BindPoint;
    UINT BindCount;
    UINT uFlags;
};

class ID3D11ShaderReflectionConstantBuffer;

/// Owned by the reflection that handed it out, as are the buffers and variables.
class ID3D11ShaderReflectionType {
public:
    virtual HRESULT GetDesc(D3D11_SHADER_TYPE_DESC* desc) = 0;

protected:
    ~ID3D11ShaderReflectionType() = default;
};

class ID3D11ShaderReflectionVariable {
public:
    /// E_FAIL for a variable that was not found.
    virtual HRESULT GetDesc(D3D11_SHADER_VARIABLE_DESC* desc) = 0;
    virtual ID3D11ShaderReflectionType* GetType() = 0;
    virtual ID3D11ShaderReflectionConstantBuffer* GetBuffer() = 0;

protected:
    ~ID3D11ShaderReflectionVariable() = default;
};

class ID3D11ShaderReflectionConstantBuffer {
public:
    /// E_FAIL for a buffer that was not found.
    virtual HRESULT GetDesc(D3D11_SHADER_BUFFER_DESC* desc) = 0;
    /// Never null: a variable that is not there answers GetDesc with E_FAIL.
    virtual ID3D11ShaderReflectionVariable* GetVariableByIndex(UINT index) = 0;
    virtual ID3D11ShaderReflectionVariable* GetVariableByName(LPCSTR name) = 0;

protected:
    ~ID3D11ShaderReflectionConstantBuffer() = default;
};

class ID3D11ShaderReflection : public IUnknown {
public:
    VELDRA_INTERFACE_ID(61);
    virtual HRESULT GetDesc(D3D11_SHADER_DESC* desc) = 0;
    /// Never null: a buffer that is not there answers GetDesc with E_FAIL.
    virtual ID3D11ShaderReflectionConstantBuffer* GetConstantBufferByIndex(UINT index) = 0;
    virtual ID3D11ShaderReflectionConstantBuffer* GetConstantBufferByName(LPCSTR name) = 0;
    /// The constant buffers' registers, in the order of GetConstantBufferByIndex.
    virtual HRESULT GetResourceBindingDesc(UINT index, D3D11_SHADER_INPUT_BIND_DESC* desc) = 0;
    virtual HRESULT GetResourceBindingDescByName(LPCSTR name, D3D11_SHADER_INPUT_BIND_DESC* desc) = 0;
    /// A member of any constant buffer.
    virtual ID3D11ShaderReflectionVariable* GetVariableByName(LPCSTR name) = 0;
};

/// Reflects byte code that D3DCompile made; E_INVALIDARG for anything else or an interface other than
/// ID3D11ShaderReflection. Any thread.
HRESULT D3DReflect(LPCVOID code, SIZE_T length, REFIID iid, void** reflector);
