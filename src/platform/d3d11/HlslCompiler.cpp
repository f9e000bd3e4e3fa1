/*
 * Turns HLSL source into the layer's own byte code: glslang makes SPIR-V, the SPIR-V optimizer
 * inlines it, and SPIRV-Cross writes GLSL with the bindings the devices expect. D3DCompile builds
 * a request whose key is a hash of all its inputs, then asks the process cache, the prepared
 * programs and the user's store in that order before it translates. Successful translations go to
 * the store; the process cache keeps failures as well. The caches lock for themselves, and
 * translations run one at a time in the process. RequestOf and Translate are separate so that
 * programs can be translated ahead under the same keys.
 */
#include "ComObject.h"
#include "D3DCompiler.h"
#include "ShaderBytecode.h"
#include "ShaderStore.h"
#include "ShaderTranslation.h"

// glslang's headers declare its HLSL options only when told that the library was built with them.
#define ENABLE_HLSL
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv-tools/optimizer.hpp>
#include <spirv_cross/spirv_glsl.hpp>

#include <QCryptographicHash>

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

using namespace d3d11_detail;

namespace {

// The bytes are not resized after construction, so the pointer from GetBufferPointer holds as long
// as the blob does.
class Blob final : public ID3DBlob {
public:
    explicit Blob(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    virtual ~Blob() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override { return QueryAmong<ID3DBlob>(this, iid, object); }
    VELDRA_REFCOUNTED
    void* GetBufferPointer() override { return m_bytes.data(); }
    SIZE_T GetBufferSize() override { return m_bytes.size(); }

private:
    RefCount m_refs;
    std::vector<std::uint8_t> m_bytes;
};

// A null slot means that the caller did not ask, and the bytes are dropped. Otherwise the caller
// owns the blob's first reference.
void HandOut(std::vector<std::uint8_t> bytes, ID3DBlob** slot)
{
    if (slot)
        *slot = new Blob(std::move(bytes));
}

// The closing zero counts in the blob's size: "ab" gives three bytes.
std::vector<std::uint8_t> TextBytes(const std::string& text)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

/// HLSL's fmod keeps the sign of x; the SPIR-V translation would give GLSL's mod, which follows y.
constexpr char kTruncatingFmod[] = R"(
float veldra_fmod(float x, float y) { return x - y * trunc(x / y); }
float2 veldra_fmod(float2 x, float2 y) { return x - y * trunc(x / y); }
float3 veldra_fmod(float3 x, float3 y) { return x - y * trunc(x / y); }
float4 veldra_fmod(float4 x, float4 y) { return x - y * trunc(x / y); }
)";

// The match is exact and minds case; other targets give nothing. Shader models 4_0 and 4_1 lead to
// the same stage as 5_0.
std::optional<ShaderStage> StageOf(const std::string& target)
{
    static const std::map<std::string, ShaderStage> kTargets = {
        {"vs_5_0", ShaderStage::Vertex},  {"vs_4_0", ShaderStage::Vertex},  {"vs_4_1", ShaderStage::Vertex},
        {"ps_5_0", ShaderStage::Pixel},   {"ps_4_0", ShaderStage::Pixel},   {"ps_4_1", ShaderStage::Pixel},
        {"cs_5_0", ShaderStage::Compute}, {"cs_4_0", ShaderStage::Compute}, {"cs_4_1", ShaderStage::Compute},
    };
    const auto found = kTargets.find(target);
    return found == kTargets.end() ? std::nullopt : std::optional(found->second);
}

EShLanguage LanguageOf(ShaderStage stage)
{
    switch (stage) {
    case ShaderStage::Vertex: return EShLangVertex;
    case ShaderStage::Pixel: return EShLangFragment;
    case ShaderStage::Compute: return EShLangCompute;
    }
    return EShLangFragment;
}

/// glslang's "ERROR: name:12: text" as "name(12): error: text"; its closing count of errors is left out.
std::string DescribeMessages(const std::string& log)
{
    static const std::regex kLocated(R"(^(ERROR|WARNING): (.*):(\d+): (.*)$)");
    std::string out;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        // A last line without a newline ends at the end of the log; start then lies past the end
        // and the loop stops.
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        start = end + 1;
        std::smatch match;
        if (std::regex_match(line, match, kLocated)) {
            out += match[2].str() + "(" + match[3].str() + "): " + (match[1] == "ERROR" ? "error" : "warning") + ": " +
                   match[4].str() + "\n";
        } else if (!line.empty() && line.find("compilation errors") == std::string::npos) {
            // Lines of another form pass unchanged, so that no message is lost.
            out += line + "\n";
        }
    }
    return out;
}

// "TEXCOORD3" gives {"TEXCOORD", 3}, and "POSITION" gives {"POSITION", 0}, so a name without a
// number equals the same name with 0, as in HLSL. A number too large for stoul throws, which
// Compile reports as an error.
std::pair<std::string, std::uint32_t> SplitSemantic(std::string semantic)
{
    std::size_t digits = semantic.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1])))
        --digits;
    const std::uint32_t index = digits < semantic.size() ? std::stoul(semantic.substr(digits)) : 0;
    semantic.resize(digits);
    return {semantic, index};
}

/// HLSL packs a vector into what is left of a 16-byte register; OpenGL's blocks start a vector on a multiple of
/// its own size (16 bytes for three or four components, arrays and matrices). The first member that breaks this.
std::optional<std::string> UnplaceableMember(const spirv_cross::CompilerGLSL& compiler,
                                             const spirv_cross::Resource& block)
{
    const auto& type = compiler.get_type(block.base_type_id);
    for (std::uint32_t i = 0; i < type.member_types.size(); ++i) {
        const auto& member = compiler.get_type(type.member_types[i]);
        const std::uint32_t offset = compiler.type_struct_member_offset(type, i);
        // A float2 packed behind a single float sits at byte 4 and needs a multiple of 8, so it is
        // reported; a float3 there needs 16 and is reported too. A second float at byte 4 is fine.
        const bool wide = !member.array.empty() || member.columns > 1 || member.vecsize > 2 ||
                          member.basetype == spirv_cross::SPIRType::Struct;
        const std::uint32_t alignment = wide ? 16 : member.vecsize * 4;
        if (offset % alignment != 0)
            return "cbuffer " + compiler.get_name(block.base_type_id) + ": " +
                   compiler.get_member_name(block.base_type_id, i) + " at byte " + std::to_string(offset) +
                   ", which OpenGL cannot place; pad the members before it to whole vectors";
    }
    return std::nullopt;
}

// Types without a case of their own, structs included, are described as Float.
ConstantKind KindOf(spirv_cross::SPIRType::BaseType type)
{
    switch (type) {
    case spirv_cross::SPIRType::Int: return ConstantKind::Int;
    case spirv_cross::SPIRType::UInt: return ConstantKind::UInt;
    case spirv_cross::SPIRType::Boolean: return ConstantKind::Bool;
    default: return ConstantKind::Float;
    }
}

/// Where HLSL put each member of a constant buffer, for the reflection that callers ask for.
ConstantBlock DescribeBlock(const spirv_cross::CompilerGLSL& compiler, const spirv_cross::Resource& block,
                            std::uint32_t reg)
{
    const auto& type = compiler.get_type(block.base_type_id);
    ConstantBlock described;
    described.name = compiler.get_name(block.base_type_id);
    // Passed in as HLSL's register, because TranslateToGlsl replaces the binding in the SPIR-V
    // with OpenGL's.
    described.bRegister = reg;
    described.size = static_cast<std::uint32_t>(compiler.get_declared_struct_size(type));
    for (std::uint32_t i = 0; i < type.member_types.size(); ++i) {
        const auto& member = compiler.get_type(type.member_types[i]);
        ConstantMember out;
        out.name = compiler.get_member_name(block.base_type_id, i);
        out.offset = compiler.type_struct_member_offset(type, i);
        out.size = static_cast<std::uint32_t>(compiler.get_declared_struct_member_size(type, i));
        out.kind = KindOf(member.basetype);
        // For a float4 this gives 4 rows and 1 column.
        out.rows = member.vecsize;
        out.columns = member.columns;
        // 0 marks a member that is no array, which keeps it apart from an array of one element.
        out.elements = member.array.empty() ? 0 : member.array.front();
        described.members.push_back(std::move(out));
    }
    return described;
}

/// Gives every resource of the SPIR-V its OpenGL binding, records the texture units and the vertex inputs, and
/// writes the GLSL.
void TranslateToGlsl(std::vector<std::uint32_t> spirv, ShaderStage stage, ShaderBytecode& code)
{
    spirv_cross::CompilerGLSL compiler(std::move(spirv));
    spirv_cross::CompilerGLSL::Options options;
    options.version = 450;
    options.es = false;
    options.vulkan_semantics = false;
    options.enable_420pack_extension = true;
    compiler.set_common_options(options);

    // Texture reads without a sampler (Load, GetDimensions) still need one in GLSL.
    const spirv_cross::VariableID dummySampler = compiler.build_dummy_sampler_for_combined_images();
    // SPIR-V for Vulkan keeps textures and samplers apart, as HLSL does, while OpenGL's GLSL has
    // only the two combined. The dummy sampler must exist before this call, which pairs it with
    // the reads that name no sampler.
    compiler.build_combined_image_samplers();
    const auto resources = compiler.get_shader_resources();

    // Vertex and pixel programs each have their own b0, but OpenGL's uniform bindings are shared
    // by all stages, so each gets its own range. Compute programs use the vertex range.
    const std::uint32_t uniformBase = stage == ShaderStage::Pixel ? kPixelUniformBase : kVertexUniformBase;
    for (const auto& block : resources.uniform_buffers) {
        if (const auto problem = UnplaceableMember(compiler, block))
            throw std::runtime_error(*problem);
        // The register must be read before the decoration is overwritten below; afterwards only
        // the OpenGL binding is left.
        const std::uint32_t reg = compiler.get_decoration(block.id, spv::DecorationBinding);
        code.blocks.push_back(DescribeBlock(compiler, block, reg));
        compiler.set_decoration(block.id, spv::DecorationBinding, uniformBase + reg);
    }
    for (const auto& buffer : resources.storage_buffers) {
        const std::uint32_t reg = compiler.get_decoration(buffer.id, spv::DecorationBinding);
        // The read-only mark may sit on the members of the block instead of the variable, so the
        // flags are gathered from the whole block. Read-only buffers keep their t register;
        // writable ones move up by kUavBindingBase, so that t0 and u0 do not meet at binding 0.
        const bool readOnly = compiler.get_buffer_block_flags(buffer.id).get(spv::DecorationNonWritable);
        compiler.set_decoration(buffer.id, spv::DecorationBinding, readOnly ? reg : kUavBindingBase + reg);
    }

    // Each pair of texture and sampler gets a unit of its own: t0 read through s0 and s1 takes two
    // units, both with textureRegister 0. The device needs this list to know what to bind where.
    // Compute programs count from the pixel base.
    std::uint32_t nextUnit = stage == ShaderStage::Vertex ? kVertexUnitBase : kPixelUnitBase;
    for (const auto& pair : compiler.get_combined_image_samplers()) {
        TextureUnit unit;
        unit.unit = nextUnit++;
        unit.textureRegister = compiler.get_decoration(pair.image_id, spv::DecorationBinding);
        // -1 tells the device that the program reads this texture without a sampler of its own.
        unit.samplerRegister =
            pair.sampler_id == dummySampler
                ? -1
                : static_cast<std::int32_t>(compiler.get_decoration(pair.sampler_id, spv::DecorationBinding));
        const auto& type = compiler.get_type(compiler.get_type_from_variable(pair.image_id).self);
        unit.shape = type.image.dim == spv::Dim3D ? SamplerShape::Volume : SamplerShape::Flat;
        compiler.set_decoration(pair.combined_id, spv::DecorationBinding, unit.unit);
        code.units.push_back(unit);
    }

    for (const auto& input : resources.stage_inputs) {
        const auto [semantic, index] =
            SplitSemantic(compiler.get_decoration_string(input.id, spv::DecorationHlslSemanticGOOGLE));
        // Vertex inputs keep the location glslang gave them and are recorded by semantic, so that
        // an input layout can be matched to them. Pixel inputs get their location from the
        // semantic alone.
        if (stage == ShaderStage::Vertex) {
            code.inputs.push_back({semantic, index, compiler.get_decoration(input.id, spv::DecorationLocation)});
        } else if (!semantic.empty()) {
            compiler.set_decoration(input.id, spv::DecorationLocation, VaryingLocation(semantic, index));
        }
    }
    // Vertex and pixel programs are compiled apart and meet later. Both sides take the location
    // from VaryingLocation, so TEXCOORD1 written by one is TEXCOORD1 read by the other, whatever
    // order each declares its members in.
    if (stage == ShaderStage::Vertex) {
        for (const auto& output : resources.stage_outputs) {
            const auto [semantic, index] =
                SplitSemantic(compiler.get_decoration_string(output.id, spv::DecorationHlslSemanticGOOGLE));
            if (!semantic.empty())
                compiler.set_decoration(output.id, spv::DecorationLocation, VaryingLocation(semantic, index));
        }
    }
    // Comes last, because the text is written from the decorations set above.
    code.glsl = compiler.compile();
}

// Parses and links the HLSL, makes SPIR-V, inlines it and writes the GLSL. Each failing step
// returns early with messages; only the end sets S_OK, so until then the result keeps the value a
// Translation starts with.
Translation Compile(const std::string& source, const std::string& name, const std::string& preamble,
                    const std::string& entry, ShaderStage stage)
{
    // glslang keeps tables of the process; one compile at a time keeps them whole.
    static std::mutex compiling;
    std::lock_guard lock(compiling);
    static std::once_flag initialized;
    std::call_once(initialized, [] { glslang::InitializeProcess(); });

    Translation result;
    const EShLanguage language = LanguageOf(stage);
    glslang::TShader shader(language);
    const char* text = source.c_str();
    const int length = static_cast<int>(source.size());
    const char* sourceName = name.c_str();
    // glslang keeps these pointers instead of copying the strings, so the source, name and
    // preamble must live until the parse is over. The name is what its messages begin with.
    shader.setStringsWithLengthsAndNames(&text, &length, &sourceName, 1);
    shader.setPreamble(preamble.c_str());
    shader.setEntryPoint(entry.c_str());
    shader.setSourceEntryPoint(entry.c_str());
    // Vulkan is the target although OpenGL runs the result: its rules allow separate textures and
    // samplers, which TranslateToGlsl combines afterwards.
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Writes the HLSL semantics into the SPIR-V. TranslateToGlsl reads them to name the vertex
    // inputs and to place the varyings; without this they would come back empty.
    shader.setEnvTargetHlslFunctionality1();
    // Resources without a register in the source get a binding, and inputs and outputs a location.
    // The work is done by mapIO after the link, so bindings are not complete before that.
    shader.setHlslIoMapping(true);
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    // HLSL's own packing of constant buffers, so that their bytes are uploaded as the caller wrote them.
    const auto messages =
        static_cast<EShMessages>(EShMsgReadHlsl | EShMsgSpvRules | EShMsgVulkanRules | EShMsgHlslOffsets);
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
        result.messages = DescribeMessages(shader.getInfoLog());
        return result;
    }
    // Declared after the shader, so that it is destroyed first: a program refers to the shaders
    // added to it.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO()) {
        result.messages = DescribeMessages(program.getInfoLog());
        return result;
    }
    std::vector<std::uint32_t> spirv;
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv);
    // HLSL passes textures to functions, which SPIR-V for OpenGL cannot: inlining them lets each sample name the
    // texture it reads, where it would otherwise take the one of register 0.
    spvtools::Optimizer legaliser(SPV_ENV_VULKAN_1_0);
    legaliser.RegisterLegalizationPasses();
    std::vector<std::uint32_t> legal;
    // If the passes fail, the SPIR-V goes on as glslang wrote it.
    if (legaliser.Run(spirv.data(), spirv.size(), &legal))
        spirv.swap(legal);

    ShaderBytecode code;
    code.stage = stage;
    // A constant buffer OpenGL cannot place, a semantic number out of range and errors of
    // SPIRV-Cross all arrive as exceptions. They become a message without a line number, since the
    // SPIR-V no longer tells one.
    try {
        TranslateToGlsl(std::move(spirv), stage, code);
    } catch (const std::exception& error) {
        result.messages = name + ": error: " + error.what() + "\n";
        return result;
    }
    result.result = S_OK;
    result.code = code.Serialize();
    // Messages are kept on success as well, so that warnings reach the caller.
    result.messages = DescribeMessages(shader.getInfoLog());
    return result;
}

/// Results by the hash of all that goes into them; the oldest go first.
class CompileCache {
public:
    static constexpr std::size_t kCapacity = 512;

    // Returns a copy, as another thread may push the entry out once the lock is released.
    std::optional<Translation> Find(const QByteArray& key)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_results.find(key);
        return found == m_results.end() ? std::nullopt : std::optional(found->second);
    }
    // The first result for a key stays. Returning here for a known key keeps each key once in
    // m_order, so the two containers hold the same keys. Age counts from the first Keep, not from
    // the last use: the 513th key pushes out the first, however often that was found.
    void Keep(const QByteArray& key, const Translation& result)
    {
        std::lock_guard lock(m_mutex);
        if (!m_results.emplace(key, result).second)
            return;
        m_order.push_back(key);
        if (m_order.size() > kCapacity) {
            m_results.erase(m_order.front());
            m_order.pop_front();
        }
    }

private:
    std::mutex m_mutex;
    std::map<QByteArray, Translation> m_results;
    std::deque<QByteArray> m_order;
};

CompileCache& Cache()
{
    static CompileCache cache;
    return cache;
}

/// A fresh process takes what an earlier one translated: translating every built-in program again made the first
/// start of a device dear.
std::optional<Translation> FromDisk(const QByteArray& key)
{
    std::optional<StoredShader> stored = ShaderStore::OfUser()->Find(key);
    if (!stored)
        return std::nullopt;
    // The store is given successful translations only, so whatever it finds counts as S_OK.
    return Translation{S_OK, std::move(stored->code), std::move(stored->messages)};
}

/// The built-in programs of the engine were translated when it was built: even the very first start of a device takes
/// them as they are.
std::optional<Translation> Prepared(const QByteArray& key)
{
    std::optional<StoredShader> prepared = FindPreparedShader(key);
    if (!prepared)
        return std::nullopt;
    return Translation{S_OK, std::move(prepared->code), std::move(prepared->messages)};
}

class PreparedTable {
public:
    // Keeps pointers to the caller's entries and copies only their keys, so the entries and the
    // bytes they point to must stay for the life of the process. The first entry for a key wins.
    void Add(std::span<const PreparedShader> shaders)
    {
        std::lock_guard lock(m_mutex);
        for (const PreparedShader& shader : shaders)
            m_shaders.try_emplace(QByteArray(reinterpret_cast<const char*>(shader.key), qsizetype(shader.keySize)),
                                  &shader);
    }
    std::optional<StoredShader> Find(const QByteArray& key)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_shaders.find(key);
        if (found == m_shaders.end())
            return std::nullopt;
        const PreparedShader& shader = *found->second;
        // Copies code and messages out of the prepared data, so the result can be changed or moved
        // freely.
        return StoredShader{.code = {shader.code, shader.code + shader.codeSize},
                            .messages = {shader.messages, shader.messageSize}};
    }

private:
    std::mutex m_mutex;
    std::map<QByteArray, const PreparedShader*> m_shaders;
};

// Made at first use, so shaders can be added while other static objects are still being set up.
PreparedTable& PreparedShaders()
{
    static PreparedTable table;
    return table;
}

// For fmod(-5.5, 2) the helper gives -5.5 - 2 * trunc(-2.75) = -1.5, where GLSL's mod would give
// 0.5. The word boundary leaves names such as myfmod alone. Only the caller's text goes through
// here; the helper functions come with the preamble.
std::string WithTruncatingFmod(std::string source)
{
    static const std::regex kFmod(R"(\bfmod\s*\()");
    return std::regex_replace(source, kFmod, "veldra_fmod(");
}

} // namespace

namespace d3d11_detail {

// Gathers the inputs of a translation and their key; nothing is compiled. Empty when the source or
// entry point is null, or the target is null or unknown.
std::optional<ShaderRequest> RequestOf(LPCVOID source, SIZE_T length, LPCSTR sourceName,
                                       const D3D_SHADER_MACRO* defines, LPCSTR entryPoint, LPCSTR target, UINT flags)
{
    const auto stage = target ? StageOf(target) : std::nullopt;
    if (!source || !entryPoint || !stage)
        return std::nullopt;
    ShaderRequest request;
    request.name = sourceName ? sourceName : "shader";
    request.entry = entryPoint;
    request.stage = *stage;
    // {"COUNT", "4"} becomes "#define COUNT 4"; a null definition defines the name as empty. The
    // order of the macros is part of the key.
    for (const D3D_SHADER_MACRO* define = defines; define && define->Name; ++define)
        request.preamble +=
            "#define " + std::string(define->Name) + " " + (define->Definition ? define->Definition : "") + "\n";
    request.preamble += kTruncatingFmod;
    // Stops at the first zero byte, so a source passed with its terminator gets the same key as
    // one passed without.
    request.text.assign(static_cast<const char*>(source), strnlen(static_cast<const char*>(source), length));

    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The zero after each part keeps the borders: without it "ab", "c" and "a", "bc" would give
    // one key. The text is hashed before fmod is renamed, so a change to that renaming has to show
    // in the compiler stamp.
    for (const std::string& part : {request.text, request.name, request.preamble, request.entry, std::string(target)}) {
        hash.addData(QByteArrayView(part.data(), static_cast<qsizetype>(part.size())));
        hash.addData(QByteArrayView("\0", 1));
    }
    // The flags change nothing in the translation, yet two calls that differ only in them have
    // separate keys.
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&flags), sizeof flags));
    hash.addData(ShaderStore::CompilerStamp());
    request.key = hash.result();
    return request;
}

// Compiles each time it is called: looking up and keeping results is D3DCompile's part.
Translation Translate(const ShaderRequest& request)
{
    return Compile(WithTruncatingFmod(request.text), request.name, request.preamble, request.entry, request.stage);
}

void AddPreparedShaders(std::span<const PreparedShader> shaders)
{
    PreparedShaders().Add(shaders);
}

std::optional<StoredShader> FindPreparedShader(const QByteArray& key)
{
    return PreparedShaders().Find(key);
}

} // namespace d3d11_detail

// The caller owns the blob. A size of 0 gives an empty one.
HRESULT D3DCreateBlob(SIZE_T size, ID3DBlob** blob)
{
    if (!blob)
        return E_POINTER;
    *blob = new Blob(std::vector<std::uint8_t>(size, 0));
    return S_OK;
}

HRESULT D3DCompile(LPCVOID source, SIZE_T length, LPCSTR sourceName, const D3D_SHADER_MACRO* defines,
                   ID3DInclude* include, LPCSTR entryPoint, LPCSTR target, UINT flags, UINT /*effectFlags*/,
                   ID3DBlob** code, ID3DBlob** errors)
{
    if (code)
        *code = nullptr;
    if (errors)
        *errors = nullptr;
    const std::string name = sourceName ? sourceName : "shader";
    const auto stage = target ? StageOf(target) : std::nullopt;
    if (!source || !entryPoint || !code || include || !stage) {
        // The unknown target is named only when one was given; a null target falls under the
        // general message.
        HandOut(TextBytes(name + ": error: " +
                          (stage || !target ? std::string("arguments out of reach (source, entry point, output or "
                                                          "include handler)")
                                            : "unknown target '" + std::string(target) + "'") +
                          "\n"),
                errors);
        return E_INVALIDARG;
    }

    // Has a value here, since the check above already refused everything RequestOf refuses.
    const std::optional<ShaderRequest> request =
        RequestOf(source, length, sourceName, defines, entryPoint, target, flags);
    const QByteArray& key = request->key;

    std::optional<Translation> result = Cache().Find(key);
    if (!result)
        result = Prepared(key);
    if (!result)
        result = FromDisk(key);
    // Two threads that miss the same key at once both translate it; the process cache keeps
    // whichever arrives first.
    if (!result) {
        result = Translate(*request);
        // Failures are not written to disk, so a later process tries them again.
        if (SUCCEEDED(result->result))
            ShaderStore::OfUser()->Keep(key, {result->code, result->messages});
    }
    // Failures are kept too, so a broken program asked for again in this process gets its messages
    // without another compile. For a result that came from this cache, the call changes nothing.
    Cache().Keep(key, *result);
    if (SUCCEEDED(result->result))
        HandOut(result->code, code);
    // Not tied to failure: a successful compile hands out its warnings here.
    if (!result->messages.empty())
        HandOut(TextBytes(result->messages), errors);
    return result->result;
}
