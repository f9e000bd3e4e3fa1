/*
 * Turns a plug-in's shader text into a full GLSL program by joining a fixed header, that text and,
 * for some kinds, a fixed main. The headers declare inputs and sampling helpers for the plug-in to
 * use, and a fixed main calls the one function that the plug-in has to define, such as
 * `transition`. Each kind has one shared wrapper, built on first use; its Wrap joins the parts and
 * lists the plug-in's own uniforms as parameter names. ReadShaderText loads shader text from a
 * path, and the text animation header comes from it.
 */
#include "plugins/kit/ShaderWrapper.h"

#include "PlatformOpen.h"

#include "render/PluginUniforms.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QtDebug>

namespace {

// The picture is read as it lies when `f` is positive and upside down otherwise: with `f` at 0, a
// `uv.y` of 0.25 reads the row at 0.75. The text uses `f` without declaring it, so a header must
// declare it first.
constexpr char kOrientingSampler[] = "vec4 SampleTexture(sampler2D tex, vec2 uv)\n"
                                     "{\n"
                                     "\tvec4 color;\n"
                                     "\n"
                                     "\tif (f > 0)\n"
                                     "\t{\n"
                                     "\t\tcolor = vec4(texture(tex, uv).rgba);\n"
                                     "\t}\n"
                                     "\telse\n"
                                     "\t{\n"
                                     "\t\tvec2 t = uv;\n"
                                     "\t\tt.y = 1.0 - t.y;\n"
                                     "\t\tcolor = vec4(texture(tex, t).rgba);\n"
                                     "\t}\n"
                                     "\n"
                                     "\treturn color;\n"
                                     "}\n";

// SampleTexture ignores `f` here because ClipAnimShaderMain turns the coordinates; with the
// orienting sampler as well, the picture would be turned over for either sign of `f`. The mask is
// fetched by window pixel, so it stays in place while the picture moves, and it scales alpha
// alone.
constexpr char ClipAnimShaderHeader[] = "#version 330 core\n"
                                        "\n"
                                        "out vec4 FragColor;\n"
                                        "in vec2 TexCoord;\n"
                                        "uniform int f;\n"
                                        "uniform int mirror;\n"
                                        "uniform sampler2D texture1;\n"
                                        "uniform sampler2D maskScreen;\n"
                                        "uniform int useMask;\n"
                                        "uniform int invert;\n"
                                        "uniform vec2 iResolution;\n"
                                        "uniform float progress;\n"
                                        "uniform float ratio;\n"
                                        "\n"
                                        "vec4 SampleTexture(sampler2D tex, vec2 uv)\n"
                                        "{\n"
                                        "\treturn texture(tex, uv);\n"
                                        "}\n"
                                        "\n"
                                        "vec4 getFromColor(vec2 uv)\n"
                                        "{\n"
                                        "\treturn SampleTexture(texture1, uv);\n"
                                        "}\n"
                                        "\n"
                                        "vec4 ApplyScreenMask(vec4 color)\n"
                                        "{\n"
                                        "\tif (useMask > 0)\n"
                                        "\t{\n"
                                        "\t\tfloat m = texelFetch(maskScreen, ivec2(gl_FragCoord.xy), 0).r;\n"
                                        "\t\tif (invert > 0)\n"
                                        "\t\t{\n"
                                        "\t\t\tm = 1.0 - m;\n"
                                        "\t\t}\n"
                                        "\t\tcolor.a *= m;\n"
                                        "\t}\n"
                                        "\treturn color;\n"
                                        "}\n";

// Here a positive `f` turns the picture over, the opposite of the orienting sampler.
constexpr char ClipAnimShaderMain[] = "\n"
                                      "void main()\n"
                                      "{\n"
                                      "\tvec2 uv = TexCoord;\n"
                                      "\tif (f > 0)\n"
                                      "\t{\n"
                                      "\t\tuv.y = 1.0 - uv.y;\n"
                                      "\t}\n"
                                      "\tif (mirror > 0)\n"
                                      "\t{\n"
                                      "\t\tuv.x = 1.0 - uv.x;\n"
                                      "\t}\n"
                                      "\tFragColor = ApplyScreenMask(clipAnim(uv));\n"
                                      "}\n";

// Filters and effects draw one picture over another.
constexpr char kTwoPictureInputs[] = "#version 330 core\n"
                                     "\n"
                                     "out vec4 FragColor;\n"
                                     "in vec2 TexCoord;\n"
                                     "uniform int f;\n"
                                     "uniform sampler2D texture1;\n"
                                     "uniform sampler2D texture2;\n";

QString LocalFilterShaderHeader()
{
    // Made a QString first, since two character pointers cannot be added. This part also has to
    // lead, because GLSL allows only comments and white space before `#version`.
    return QString(kTwoPictureInputs) +
           "uniform float Time;\n"
           "uniform vec2 iResolution;\n"
           "\n" +
           kOrientingSampler;
}

// SampleEffectMap scales all four channels by the mask. The mask coordinate is the window pixel
// divided by the mask's own size, so a mask as large as the target covers it one to one: pixel
// centre 100.5 in a mask 200 wide reads at 0.5025. Colours taken through plain SampleTexture are
// not masked.
QString EffectShaderHeader()
{
    return QString(kTwoPictureInputs) +
           "uniform sampler2D texture3;\n"
           "//时间戳\n"
           "uniform float Time;\n"
           "\n" +
           kOrientingSampler +
           "\n"
           "uniform sampler2D effectMask;\n"
           "uniform int useEffectMask;\n"
           "uniform int effectMaskInvert;\n"
           "\n"
           "vec4 SampleEffectMap(sampler2D tex, vec2 uv)\n"
           "{\n"
           "\tvec4 color = SampleTexture(tex, uv);\n"
           "\tif (useEffectMask != 0)\n"
           "\t{\n"
           "\t\tvec2 maskUv = gl_FragCoord.xy / vec2(textureSize(effectMask, 0));\n"
           "\t\tfloat m = texture(effectMask, maskUv).r;\n"
           "\t\tif (effectMaskInvert != 0)\n"
           "\t\t{\n"
           "\t\t\tm = 1.0 - m;\n"
           "\t\t}\n"
           "\t\tcolor *= m;\n"
           "\t}\n"
           "\treturn color;\n"
           "}\n";
}

QString TransitionShaderHeader()
{
    // Both colour helpers go through the orienting sampler, so a transition that uses them need
    // not look at `f` itself.
    return QString("#version 330 core\n"
                   "out vec4 FragColor;\n"
                   "in vec2 TexCoord;\n"
                   "uniform int f;\n"
                   "\n"
                   "uniform sampler2D texture1;\n"
                   "uniform sampler2D texture2;\n"
                   "uniform sampler2D texture3;\n"
                   "uniform float progress;\n"
                   "uniform float ratio;\n"
                   "\n") +
           kOrientingSampler +
           "\n"
           "vec4 getFromColor(vec2 uv)\n"
           "{\n"
           "\treturn SampleTexture(texture1, uv);\n"
           "}\n"
           "\n"
           "vec4 getToColor(vec2 uv)\n"
           "{\n"
           "\treturn SampleTexture(texture2, uv);\n"
           "}\n";
}

constexpr char TransitionShaderMain[] = "\nvoid main()\n{\t\n\tFragColor = transition(TexCoord);\n}\n";
constexpr char TextAnimShaderMain[] = "\nvoid main()\n{\n\tFragColor = textAnim(TexCoord);\n}\n";

// Names come in the order of their declarations. `uniform float speed;` yields `speed`, while
// `uniform sampler2D noise;` yields nothing, as samplers are not among the listed types. The
// semicolon must follow a single name, so an array, a list of names or a default value does not
// match.
std::vector<std::string> ExtractParamUniformNames(const QString& text, const QStringList& reserved)
{
    static const QRegularExpression declaration(
        R"(uniform\s+(?:float|vec2|vec3|vec4|int|bool|ivec2|ivec3|ivec4)\s+(\w+)\s*;)");
    std::vector<std::string> names;
    for (const QRegularExpressionMatch& match : declaration.globalMatch(text)) {
        if (!reserved.contains(match.captured(1)))
            names.push_back(match.captured(1).toStdString());
    }
    return names;
}

} // namespace

// Parameters are looked for in the plug-in's text alone, so what the header declares takes no
// slot; `reserved` matters when the plug-in declares an engine uniform itself.
ProgramSource ShaderWrapper::Wrap(const QString& pluginText) const
{
    if (pluginText.isEmpty())
        return {};
    // The line feeds keep the parts apart: a header from a file that ends in a `//` comment would
    // otherwise swallow the plug-in's first line.
    return {header + u'\n' + pluginText + u'\n' + main, {}, ExtractParamUniformNames(pluginText, reserved)};
}

const ShaderWrapper& ShaderWrapper::ClipAnim()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // it lives until the program ends, so callers may keep the reference. The other wrappers are
    // built the same way.
    static const ShaderWrapper wrapper{ClipAnimShaderHeader, ClipAnimShaderMain,
                                       EngineFilledUniforms(PluginProgramKind::ClipAnim)};
    return wrapper;
}

const ShaderWrapper& ShaderWrapper::LocalFilter()
{
    static const ShaderWrapper wrapper{LocalFilterShaderHeader(), {}, EngineFilledUniforms(PluginProgramKind::Filter)};
    return wrapper;
}

const ShaderWrapper& ShaderWrapper::Effect()
{
    static const ShaderWrapper wrapper{EffectShaderHeader(), {}, EngineFilledUniforms(PluginProgramKind::Filter)};
    return wrapper;
}

const ShaderWrapper& ShaderWrapper::Transition()
{
    static const ShaderWrapper wrapper{TransitionShaderHeader(), TransitionShaderMain,
                                       EngineFilledUniforms(PluginProgramKind::Transition)};
    return wrapper;
}

const ShaderWrapper& ShaderWrapper::TextAnim()
{
    // The prelude is read at the first call and then kept. Nothing is reserved, so every uniform
    // that the scan finds in the plug-in's text becomes a parameter.
    static const ShaderWrapper wrapper{ReadShaderText(":/shader/TextAnimPrelude.glsl"), TextAnimShaderMain, {}};
    return wrapper;
}

QString ReadShaderText(const QString& path)
{
    QFile file(path);
    // Text mode turns CR LF into a single line feed. A file that does not open and one without
    // content both end as an empty string, so one check covers the two.
    const QString text =
        platform::OpenForReading(file, QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
    if (text.isEmpty()) {
        // A missing shader is looked for again at each request, which may come with every frame drawn.
        static QMutex mutex;
        static QSet<QString> reported;
        // Looking up and inserting happen under one lock, so two threads that miss the same file
        // warn once between them. A successful read never waits here.
        const QMutexLocker lock(&mutex);
        if (!reported.contains(path)) {
            reported.insert(path);
            qWarning("ShaderWrapper: '%s' is missing or empty", qUtf8Printable(path));
        }
    }
    return text;
}
