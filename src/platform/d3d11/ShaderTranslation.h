#pragma once

#include "D3DCompiler.h"
#include "ShaderBytecode.h"
#include "ShaderStore.h"

#include <QByteArray>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

// The steps of D3DCompile one by one, for what translates shaders ahead of a run (the build translates the engine's
// built-in programs) and for what checks such translations: the key a result is kept under, a translation that takes
// nothing kept, and the translations made with the build, which D3DCompile looks at before the store on disk.

namespace d3d11_detail {

/// All that D3DCompile translates: the source, its name, the preamble its defines make, the entry point and the stage,
/// with the key of the result (a hash of them, of the target and flags and of this build of the compiler).
struct ShaderRequest {
    std::string text;
    std::string name;
    std::string preamble;
    std::string entry;
    ShaderStage stage = ShaderStage::Pixel;
    QByteArray key;
};

/// D3DCompile's arguments as a request; nothing for a null source or entry point or an unknown target.
std::optional<ShaderRequest> RequestOf(LPCVOID source, SIZE_T length, LPCSTR sourceName,
                                       const D3D_SHADER_MACRO* defines, LPCSTR entryPoint, LPCSTR target, UINT flags);

/// What a translation made: S_OK with the byte code, or E_FAIL; the compiler's messages either way.
struct Translation {
    HRESULT result = E_FAIL;
    std::vector<std::uint8_t> code;
    std::string messages;
};

/// A translation of its own, neither taken from nor kept in any cache. Any thread; one translation runs at a time.
Translation Translate(const ShaderRequest& request);

/// One translation made when the program was built, under its request's key. The bytes belong to the library that
/// holds them and live as long as the process.
struct PreparedShader {
    const unsigned char* key;
    std::size_t keySize;
    const unsigned char* code;
    std::size_t codeSize;
    const char* messages;
    std::size_t messageSize;
};

/// The translations made with the build. A library adds its own before it compiles them; adding the same table again
/// changes nothing. Any thread.
void AddPreparedShaders(std::span<const PreparedShader> shaders);
std::optional<StoredShader> FindPreparedShader(const QByteArray& key);

} // namespace d3d11_detail
