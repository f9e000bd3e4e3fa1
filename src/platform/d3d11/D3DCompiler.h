#pragma once

#include "WinTypes.h"

// The HLSL compiler of the Direct3D 11 layer: HLSL to SPIR-V, then to the GLSL the devices of D3D11.h run. What it
// returns as byte code is the layer's own: only the devices of this layer read it. Results are kept by a hash of
// everything that goes into them (this build of the compiler included), in the process and in the user's cache folder,
// so a program compiled once is not compiled again, in the process or in the next one; what a library translated
// ahead when it was built, under the same keys (ShaderTranslation.h), is taken before either.

/// A block of bytes: compiled byte code, or the text of the compiler's messages (zero-terminated).
class ID3DBlob : public IUnknown {
public:
    VELDRA_INTERFACE_ID(60);
    virtual void* GetBufferPointer() = 0;
    virtual SIZE_T GetBufferSize() = 0;
};
using ID3D10Blob = ID3DBlob;

struct D3D_SHADER_MACRO {
    LPCSTR Name;
    LPCSTR Definition;
};

/// `#include` is not offered: an include handler must be null.
class ID3DInclude;

constexpr UINT D3DCOMPILE_DEBUG = 0x1;
constexpr UINT D3DCOMPILE_SKIP_VALIDATION = 0x2;
constexpr UINT D3DCOMPILE_SKIP_OPTIMIZATION = 0x4;
constexpr UINT D3DCOMPILE_PACK_MATRIX_ROW_MAJOR = 0x8;
constexpr UINT D3DCOMPILE_PACK_MATRIX_COLUMN_MAJOR = 0x10;
constexpr UINT D3DCOMPILE_PREFER_FLOW_CONTROL = 0x400;
constexpr UINT D3DCOMPILE_ENABLE_STRICTNESS = 0x800;
constexpr UINT D3DCOMPILE_OPTIMIZATION_LEVEL0 = 0x4000;
constexpr UINT D3DCOMPILE_OPTIMIZATION_LEVEL1 = 0;
constexpr UINT D3DCOMPILE_OPTIMIZATION_LEVEL2 = 0xC000;
constexpr UINT D3DCOMPILE_OPTIMIZATION_LEVEL3 = 0x8000;
constexpr UINT D3DCOMPILE_WARNINGS_ARE_ERRORS = 0x40000;

/// Compiles `source` (`length` bytes) for `target`: "vs_5_0", "ps_5_0" or "cs_5_0" (4_0 and 4_1 are taken as 5_0).
/// `defines` ends with an entry whose name is null. On failure returns E_FAIL (E_INVALIDARG for a target or include
/// handler out of reach) and, when asked, messages of the form "name(line): error: text". `fmod` keeps the sign of
/// its first argument, as HLSL defines it. The flags change nothing here. Any thread.
HRESULT D3DCompile(LPCVOID source, SIZE_T length, LPCSTR sourceName, const D3D_SHADER_MACRO* defines,
                   ID3DInclude* include, LPCSTR entryPoint, LPCSTR target, UINT flags, UINT effectFlags,
                   ID3DBlob** code, ID3DBlob** errors);

/// A blob of `size` bytes, zeroed.
HRESULT D3DCreateBlob(SIZE_T size, ID3DBlob** blob);
