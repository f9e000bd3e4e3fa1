/*
 * Compiles shader source into program records and hands out handles that name them. Built-in
 * programs, video variants and plug-ins all end in AddProgram and differ in the source, defines
 * and flags they bring to it. The shared vertex shader and input layout have to exist first,
 * because each record takes its own references to them. Lookups go through maps that keep failed
 * compiles as empty handles, so a bad source is not tried again on every request. Shutdown empties
 * these maps and restarts the numbering.
 */
#include "render/U7D3D11ShaderCatalog.h"

#include "d3d11/D3DCompiler.h"
#include "render/GlslToHlsl.h"
#include "render/U7D3D11BuiltinPrograms.h"

#include <QElapsedTimer>

#include <algorithm>
#include <iterator>

namespace {

using enum U7BuiltinProgram;

/// Programs that are another one here, and those that stand in for a program that failed.
constexpr std::pair<U7BuiltinProgram, U7BuiltinProgram> kSameAs[] = {
    {CropImage, Image},
    {Text, Image},
    {Sample, Image},
    {Outline, Image},
};
constexpr std::pair<U7BuiltinProgram, U7BuiltinProgram> kStandIns[] = {
    {YUVToRGB, Image}, {MaterialLostOverlay, Image}, {Lut3D, Lut}, {LutStrip2D, Lut}, {LutSkinBg, Lut}, {Blur, Image},
};

U7VideoFeatures WithYuv(U7VideoFeatures features)
{
    features.yuv = true;
    return features;
}

/// The one place that calls D3DCompile.
bool RunD3DCompile(const QByteArray& source, const char* target, ComPtr<ID3DBlob>& code,
                   const D3D_SHADER_MACRO* defines, UINT flags, const char* name)
{
    QElapsedTimer timer;
    timer.start();
    if (name)
        qInfo("U7D3D11ShaderCatalog: D3DCompile start '%s' (%s)", name, target);
    ComPtr<ID3DBlob> errors;
    // There is no include handler, so a source with an #include fails to compile. The entry point
    // is "main" for both stages.
    const HRESULT result = D3DCompile(source.constData(), static_cast<SIZE_T>(source.size()), name, defines, nullptr,
                                      "main", target, flags, 0, &code, &errors);
    if (name)
        qInfo("U7D3D11ShaderCatalog: D3DCompile done '%s' in %lld ms hr=0x%08lx", name,
              static_cast<long long>(timer.elapsed()), static_cast<unsigned long>(result));
    // Anything but a plain S_OK with byte code counts as a failure, and the code is then reset so
    // that the caller is left with no blob.
    if (result == S_OK && code)
        return true;
    if (errors)
        qWarning("D3DCompile failed (%s): %s", target, static_cast<const char*>(errors->GetBufferPointer()));
    else
        qWarning("D3DCompile failed (%s) hr=0x%08lx", target, static_cast<unsigned long>(result));
    code.Reset();
    return false;
}

/// The names the OpenGL programs give values that sit under another name here: the second resolution member takes
/// the second value of "iResolution".
const U7D3D11Alias kOpenGlNames[] = {
    {.name = "progress", .member = "mosaicProgress"},
    {.name = "uColor", .member = "overlayColor"},
    {.name = "Time", .member = "time"},
    {.name = "f", .member = "u7_f"},
    {.name = "fullRange", .member = "full_range"},
    {.name = "iResolution", .member = "resolutionX"},
    {.name = "iResolution", .member = "resolutionY", .firstValue = 1},
};

/// A translated plug-in's parameters, by the names it declared them with, in the slots the translation packed them in.
void AddParameterSlots(std::vector<U7D3D11Alias>& aliases, const std::vector<PackedParameter>& packed)
{
    // A three-component parameter packed in slot 2 becomes an alias to element 2 of u7_pp that
    // takes three values.
    for (const PackedParameter& parameter : packed)
        aliases.push_back({.name = parameter.name.toStdString(),
                           .member = "u7_pp",
                           .element = static_cast<UINT>(parameter.slot),
                           .components = static_cast<UINT>(parameter.components)});
}

} // namespace

U7D3D11ShaderCatalog::U7D3D11ShaderCatalog() = default;

U7D3D11ShaderCatalog::~U7D3D11ShaderCatalog()
{
    // This releases the objects in the normal way. An owner whose device may be gone calls
    // Shutdown(true) first, after which nothing is left to release here.
    Shutdown(false);
}

bool U7D3D11ShaderCatalog::Initialize(ID3D11Device* device)
{
    // Programs of an earlier device go first, even when the new device is null, so handles issued
    // before this call are no longer valid.
    Shutdown(false);
    if (!device)
        return false;
    // The device has to be set before compiling, as AddProgram gives back an empty handle without
    // one.
    m_device = device;
    U7D3D11AddBuiltinTranslations();
    // The order matters: the first call makes the vertex shader, layout and vertex code that the
    // second one copies into its records.
    if (CompileImageProgram() && CompileBuiltinPixelShaders())
        return true;
    Shutdown(false);
    return false;
}

void U7D3D11ShaderCatalog::Shutdown(bool abandon)
{
    if (abandon) {
        // The device may be gone with everything it made: forget the objects without a word to them.
        m_vertexShader.Abandon();
        m_inputLayout.Abandon();
        // Each record holds its own references to the shared vertex shader and layout, so
        // abandoning the two members alone would still let m_programs.clear() release them. The
        // byte code blobs are plain memory that does not belong to the device, and they are
        // released as usual.
        for (auto& [id, program] : m_programs) {
            program.vertexShader.Abandon();
            program.pixelShader.Abandon();
            program.inputLayout.Abandon();
        }
    }
    m_vertexShader.Reset();
    m_inputLayout.Reset();
    m_vertexCode.Reset();
    m_builtins.clear();
    m_videoVariants.clear();
    m_programs.clear();
    m_pluginPrograms.clear();
    // Numbering starts over, so a handle kept across a shutdown could name a different program
    // afterwards.
    m_nextProgramId = 1;
    m_device = nullptr;
}

const U7D3D11Program* U7D3D11ShaderCatalog::FindProgram(U7GpuHandle program) const
{
    // The pointer given out stays valid while further programs are added, since an unordered_map
    // does not move its elements when it grows. It ends with Shutdown.
    const auto found = m_programs.find(program.id);
    return found != m_programs.end() && program.kind == U7GpuHandle::Kind::Program ? &found->second : nullptr;
}

U7GpuHandle U7D3D11ShaderCatalog::GetProgram(U7BuiltinProgram program) const
{
    if (program == Video)
        return GetVideoProgramVariant(kEveryVideoAdjustment);
    if (program == YUVToRGB) {
        if (const U7GpuHandle yuv = GetVideoProgramVariant(WithYuv(kEveryVideoAdjustment)))
            return yuv;
    }
    // Outline, for example, becomes Image here and is then looked up as Image. No target in the
    // table is itself an entry, so one pass is enough.
    for (const auto& [alias, same] : kSameAs) {
        if (alias == program)
            program = same;
    }
    if (const auto found = m_builtins.find(program); found != m_builtins.end() && found->second)
        return found->second;
    for (const auto& [failed, standIn] : kStandIns) {
        if (failed == program)
            return GetProgram(standIn);
    }
    return {};
}

U7GpuHandle U7D3D11ShaderCatalog::GetVideoProgramVariant(U7VideoFeatures features) const
{
    if (!m_device)
        return {};
    // The entry is made before compiling, so a variant that fails stays behind as an empty handle
    // and the next request for the same features returns it at once.
    const auto [entry, isNew] = m_videoVariants.try_emplace(features);
    if (isNew)
        entry->second = CompileVideoVariant(features, U7D3D11VideoVariantName(features));
    return entry->second;
}

U7GpuHandle U7D3D11ShaderCatalog::CompileVideoVariant(U7VideoFeatures features, const char* name) const
{
    // All variants share the one Video source; the defines derived from the features decide which
    // parts are compiled in.
    return AddProgram(U7D3D11BuiltinHlsl(Video), name, U7D3D11VideoDefines(features), false);
}

U7GpuHandle U7D3D11ShaderCatalog::CompilePluginProgram(const QString& fragmentSource, const QString& vertexSource)
{
    static_cast<void>(vertexSource);
    // This refusal is not stored, unlike a failed compile, so the same source can be tried again
    // once the catalog is ready.
    if (!m_device || fragmentSource.isEmpty()) {
        qWarning("U7D3D11ShaderCatalog::CompilePluginProgram: catalog not ready or empty PS");
        return {};
    }
    if (const auto found = m_pluginPrograms.constFind(fragmentSource); found != m_pluginPrograms.cend())
        return *found;

    U7GpuHandle program;
    // SV_TARGET in any letter case marks the source as HLSL, and this is tested before GLSL, so
    // such a source is not translated.
    if (fragmentSource.contains(QLatin1String("SV_TARGET"), Qt::CaseInsensitive)) {
        program = CompileHlslPixelShader(fragmentSource);
        if (!program)
            qWarning("U7D3D11ShaderCatalog::CompilePluginProgram: HLSL PS compile failed");
    } else if (IsGlslSource(fragmentSource)) {
        std::vector<PackedParameter> packed;
        const QString hlsl = ConvertGlslToHlsl(fragmentSource, &packed);
        if (hlsl.isEmpty()) {
            qWarning("U7D3D11ShaderCatalog::CompilePluginProgram: GLSL->HLSL conversion produced empty shader");
        } else {
            program = CompileHlslPixelShader(hlsl);
            if (program) {
                // AddProgram has given the record only the OpenGL names. The parameter names are
                // known from the translation, so they are appended here, before the handle is
                // handed out.
                AddParameterSlots(m_programs.at(program.id).aliases, packed);
            } else {
                const PluginProgramKind kind = GlslProgramKind(fragmentSource);
                qWarning("U7D3D11ShaderCatalog::CompilePluginProgram: converted GLSL PS compile failed (clipAnim=%d "
                         "transition=%d filter=%d textAnim=%d, hlslChars=%d)",
                         kind == PluginProgramKind::ClipAnim, kind == PluginProgramKind::Transition,
                         kind == PluginProgramKind::Filter, kind == PluginProgramKind::TextAnim,
                         static_cast<int>(hlsl.size()));
            }
        }
    } else {
        qWarning("U7D3D11ShaderCatalog::CompilePluginProgram: unrecognized shader content");
    }
    // Every outcome from here is kept under the exact fragment text, failures included; a source
    // that differs by one character is compiled separately.
    m_pluginPrograms.insert(fragmentSource, program);
    return program;
}

U7GpuHandle U7D3D11ShaderCatalog::CompileHlslPixelShader(const QString& source) const
{
    return AddProgram(source.toUtf8(), "PluginPS", {"PLUGIN_PS"}, true);
}

U7GpuHandle U7D3D11ShaderCatalog::AddProgram(const QByteArray& source, const char* name,
                                             const std::vector<const char*>& defines, bool plugin) const
{
    if (!m_device || source.isEmpty())
        return {};
    std::vector<D3D_SHADER_MACRO> macros;
    for (const char* define : defines)
        macros.push_back({define, "1"});
    // D3DCompile reads the macros up to a null pair. The single define "PLUGIN_PS" thus gives two
    // entries, while no defines leave just the terminator, for which null is passed below.
    macros.push_back({nullptr, nullptr});

    ComPtr<ID3DBlob> code;
    if (!RunD3DCompile(source, "ps_5_0", code, macros.size() > 1 ? macros.data() : nullptr,
                       plugin ? kU7D3D11PluginFlags : kU7D3D11BuiltinFlags, name)) {
        qWarning("U7D3D11ShaderCatalog: failed to compile PS '%s'", name ? name : "(null)");
        return {};
    }
    U7D3D11Program program;
    if (m_device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &program.pixelShader) !=
            S_OK ||
        !program.pixelShader) {
        qWarning("U7D3D11ShaderCatalog: CreatePixelShader failed for '%s'", name ? name : "(null)");
        return {};
    }
    program.vertexShader = m_vertexShader;
    program.inputLayout = m_inputLayout;
    program.vertexCode = m_vertexCode;
    // The blob is moved only now, since CreatePixelShader above still reads from it.
    program.pixelCode = std::move(code);
    program.aliases.assign(std::begin(kOpenGlNames), std::end(kOpenGlNames));
    const U7GpuHandle handle{m_nextProgramId++, U7GpuHandle::Kind::Program};
    m_programs.insert_or_assign(handle.id, std::move(program));
    return handle;
}

bool U7D3D11ShaderCatalog::CompileImageProgram()
{
    ComPtr<ID3DBlob> code;
    if (!RunD3DCompile(QByteArray(U7D3D11BuiltinVertexHlsl()), "vs_5_0", code, nullptr, kU7D3D11BuiltinFlags,
                       "ImageVS"))
        return false;
    m_vertexShader.Reset();
    if (m_device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &m_vertexShader) != S_OK)
        return false;
    // The shared quad and every other geometry: a position of three floats, then a texture coordinate of two.
    const D3D11_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    m_inputLayout.Reset();
    // Direct3D checks the layout against the vertex shader's input signature, so the byte code is
    // needed here and is moved into m_vertexCode only afterwards.
    if (m_device->CreateInputLayout(elements, static_cast<UINT>(std::size(elements)), code->GetBufferPointer(),
                                    code->GetBufferSize(), &m_inputLayout) != S_OK)
        return false;
    m_vertexCode = std::move(code);

    // The record copies the three shared members, so this has to follow their creation.
    const U7GpuHandle image = AddProgram(U7D3D11BuiltinHlsl(Image), "ImagePS", {}, false);
    if (!image)
        return false;
    m_builtins[Image] = image;
    return true;
}

bool U7D3D11ShaderCatalog::CompileBuiltinPixelShaders()
{
    bool all = true;
    const auto variant = [&](U7VideoFeatures features, const char* name) {
        const U7GpuHandle program = CompileVideoVariant(features, name);
        // Stored under the same key that GetVideoProgramVariant looks up, so a later request for
        // these features does not compile again.
        m_videoVariants[features] = program;
        all = all && program;
    };
    variant(kEveryVideoAdjustment, "VideoPS");
    variant(WithYuv(kEveryVideoAdjustment), "Nv12PS");
    for (const U7D3D11BuiltinRow& row : U7D3D11BuiltinRows()) {
        const U7GpuHandle program = AddProgram(U7D3D11BuiltinHlsl(row.program), row.name, {}, false);
        m_builtins[row.program] = program;
        // The program is compiled before the flag is combined, so one failure does not stop the
        // rest and a single run logs every shader that fails.
        all = all && program;
    }
    if (!all)
        qWarning("U7D3D11ShaderCatalog: one or more built-in pixel shaders failed to compile");
    return all;
}
