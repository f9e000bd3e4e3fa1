/*
 * Rewrites GLSL shader text into HLSL by ordered text replacements, without a parser.
 * ConvertGlslToHlsl picks a program kind from marker words, and that kind's converter strips
 * declarations and helper functions, runs the shared RewriteGlslBody and passes the rest to an
 * hlsl_wrap function. ConvertBuiltinGlslToHlsl handles one stage with explicit inputs, texture
 * units and constants, and can report why it fails. Order matters throughout: steps that look for
 * GLSL spellings such as vec4 or sampler2D come before RewriteGlslBody, and steps that look for
 * float4, Texture2D or u7_entry come after it.
 */
#include "render/GlslToHlsl.h"

#include "render/HlslWrappers.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>

using hlsl_wrap::DeferredInit;
using hlsl_wrap::Parameter;

namespace {

using Names = QSet<QString>;

/// GLSL identifiers that are HLSL keywords, and the prefix that renames them.
constexpr const char* kHlslKeywords[] = {"line", "signed", "point"};
const QString kRenamePrefix = QStringLiteral("u7_");

bool IsHlslKeyword(const QString& name)
{
    return std::ranges::any_of(kHlslKeywords, [&](const char* keyword) { return name == QLatin1String(keyword); });
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

void RemoveAll(QString& text, const char* pattern)
{
    text.remove(QRegularExpression(QString::fromLatin1(pattern)));
}

void ReplaceAll(QString& text, const char* pattern, const char* after)
{
    text.replace(QRegularExpression(QString::fromLatin1(pattern)), QString::fromLatin1(after));
}

bool IsOperandChar(QChar c)
{
    return IsWordChar(c) || c == u'.';
}

/// The position after the members that follow `at` (".xy", ".a.b"), or `at` itself.
qsizetype SkipMembers(const QString& text, qsizetype at)
{
    while (at < text.size() && text[at] == u'.') {
        ++at;
        while (at < text.size() && IsWordChar(text[at]))
            ++at;
    }
    return at;
}

/// The position just after the bracket that closes the one at `open`, or -1.
qsizetype MatchingClose(const QString& text, qsizetype open, QChar opening, QChar closing)
{
    // The count starts on the opening bracket itself: "(a(b))" from 0 goes through depths 1, 2, 1,
    // 0 and gives 6, one past the end. The scan knows nothing of comments, so brackets in them
    // count too.
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == opening)
            ++depth;
        else if (text[i] == closing && --depth == 0)
            return i + 1;
    }
    return -1;
}

/// The position of the bracket that opens the one at `close`, or -1.
qsizetype MatchingOpen(const QString& text, qsizetype close, QChar opening, QChar closing)
{
    // The mirror of MatchingClose, except that it gives the bracket's own position: "f(a)" from 3
    // gives 1.
    int depth = 0;
    for (qsizetype i = close; i >= 0; --i) {
        if (text[i] == closing)
            ++depth;
        else if (text[i] == opening && --depth == 0)
            return i;
    }
    return -1;
}

void StripDirectives(QString& text)
{
    RemoveAll(text, "#version[^\\n]*\\n");
    RemoveAll(text, "#extension[^\\n]*\\n");
    // The lazy match stops at the first #endif, so code between two such blocks survives. The
    // whole block goes, an #else branch included.
    RemoveAll(text, "#ifdef\\s+GL_ES[\\s\\S]*?#endif");
}

void StripEngineDeclarations(QString& text)
{
    // HLSL has no precision statement, and its stage inputs and outputs pass through the entry
    // function instead of globals like these. The search is for these exact spellings, spaces
    // included.
    for (const char* declaration : {"precision mediump float;", "precision highp float;", "out vec4 FragColor;",
                                    "in vec2 TexCoord;", "varying vec2 TexCoord;"})
        text.remove(QString::fromLatin1(declaration));
}

void StripRemainingUniforms(QString& text)
{
    // Has to run after whatever still reads the declarations: CollectParameterUniforms, and in
    // ConvertTransition the scan for samplers. It also has to run before RewriteGlslBody, which
    // renames sampler2D. An array uniform matches neither pattern and stays.
    RemoveAll(text, "uniform\\s+sampler2D\\s+\\w+\\s*;");
    RemoveAll(text, "uniform\\s+[A-Za-z_]\\w*\\s+[A-Za-z_]\\w*\\s*;");
}

void GlobalsToStatics(QString& text)
{
    // A plain global in HLSL is an input set from outside, so a constant needs "static" to keep
    // its own value. The match is tied to the start of a line: "const float PI" there becomes
    // "static const float PI", while an indented constant inside a function is left alone.
    ReplaceAll(text, "(^|\\n)const\\s+", "\\1static const ");
}

/// Removes the first definition that starts with `head`, through its closing brace.
bool RemoveFunctionDefinition(QString& text, const QString& head)
{
    // The heads carry GLSL return types, so definitions have to be removed before RewriteGlslBody
    // turns vec4 into float4.
    const qsizetype start = text.indexOf(head);
    if (start < 0)
        return false;
    const qsizetype open = text.indexOf(u'{', start);
    if (open < 0)
        return false;
    // Nothing is cut until the closing brace is found, so unbalanced text stays as it was. The
    // callers here ignore the result, since a source need not define these functions.
    const qsizetype end = MatchingClose(text, open, u'{', u'}');
    if (end < 0)
        return false;
    text.remove(start, end - start);
    return true;
}

std::vector<Parameter> CollectParameterUniforms(QString& text, PluginProgramKind kind)
{
    // Spelled with GLSL type names, so this runs before RewriteGlslBody. "uniform vec2 center;"
    // gives the parameter {float2, center, 2}. The order of the result is the order of
    // declaration, from which ListPacked derives the slot numbers.
    static const QRegularExpression declaration(
        "uniform\\s+(float|vec2|vec3|vec4|int|bool|ivec2|ivec3|ivec4)\\s+(\\w+)\\s*;");
    static const QHash<QString, std::pair<QString, int>> types{
        {"float", {"float", 1}}, {"int", {"int", 1}},     {"bool", {"bool", 1}},
        {"vec2", {"float2", 2}}, {"ivec2", {"int2", 2}},  {"vec3", {"float3", 3}},
        {"ivec3", {"int3", 3}},  {"vec4", {"float4", 4}}, {"ivec4", {"int4", 4}}};
    const QStringList& reserved = EngineFilledUniforms(kind);
    std::vector<Parameter> parameters;
    // A declaration is cut out as soon as it is found, which moves the following text up to its
    // start; the next search therefore goes on from that same position.
    for (QRegularExpressionMatch match = declaration.match(text); match.hasMatch();
         match = declaration.match(text, match.capturedStart())) {
        const QString name = match.captured(2);
        const auto& [type, components] = types.value(match.captured(1));
        text.remove(match.capturedStart(), match.capturedLength());
        // A uniform that the engine fills loses its declaration like the others but does not
        // become a parameter, so it takes no slot.
        if (reserved.contains(name))
            continue;
        // The code's uses of a name that HLSL keeps for itself are renamed; the parameter follows them.
        parameters.push_back({type, IsHlslKeyword(name) ? kRenamePrefix + name : name, components});
    }
    return parameters;
}

bool IsConstantExpression(QString expression)
{
    // Works by erasure on its own copy: what may stand in a constant is removed, and anything left
    // over makes the answer false. "float2(0.5, 1.0) * 2.0" loses "float2(", the three numbers and
    // then the punctuation, and is constant. "time * 2.0" leaves "time", and "sin(1.0)" leaves
    // "sin", so both are assigned later.
    RemoveAll(expression, "\\b(?:float[2-4](?:x[2-4])?|float|int[2-4]?|bool[2-4]?)\\s*\\(");
    // Numbers go after the constructors, because taking digits first would turn "float2x2(" into
    // "floatx(", which the constructor pattern does not know.
    RemoveAll(expression, "[-+]?(?:(?:[0-9]+\\.[0-9]*)|(?:\\.[0-9]+)|(?:[0-9]+))(?:[eE][-+]?[0-9]+)?[fF]?");
    RemoveAll(expression, "\\b(?:true|false)\\b");
    RemoveAll(expression, "[-+*/().,<>=!&|?: \\t\\n\\r]");
    return expression.isEmpty();
}

/// Global declarations with an initialiser become statics; those that are no constant are assigned in main.
std::vector<DeferredInit> HoistGlobalInitializers(QString& text)
{
    // Looks for HLSL type names and an optional "static const", so it has to follow
    // RewriteGlslBody and GlobalsToStatics.
    static const QRegularExpression declaration(
        "(?:static\\s+)?(?:const\\s+)?(float(?:[2-4](?:x[2-4])?)?|int[2-4]?|bool[2-4]?)\\s+(\\w+)\\s*=\\s*");
    std::vector<DeferredInit> deferred;
    QString out;
    out.reserve(text.size());
    // The text is copied to `out` piece by piece while the braces are counted. Declarations are
    // sought at depth 0 alone, so that locals of a function keep their initialisers.
    int depth = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // Comments are copied whole and before the braces are looked at, so a brace inside one
        // does not upset the depth.
        if (text.mid(i, 2) == u"//") {
            const qsizetype end = text.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? text.size() : end;
            out += text.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (text.mid(i, 2) == u"/*") {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? text.size() : end + 2;
            out += text.mid(i, stop - i);
            i = stop;
            continue;
        }
        const QChar c = text[i];
        if (c == u'{' || c == u'}') {
            depth += c == u'{' ? 1 : -1;
            out += c;
            ++i;
            continue;
        }
        if (depth != 0) {
            out += c;
            ++i;
            continue;
        }
        // A directive at global level is copied through to the end of its line, so a declaration
        // or brace in a macro's text is neither hoisted nor counted.
        if (c == u'#') {
            const qsizetype end = text.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? text.size() : end;
            out += text.mid(i, stop - i);
            i = stop;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && text[j].isSpace())
            ++j;
        // A declaration starts a word: "myfloat x = 1" is no declaration of x.
        const bool wordStart = j == 0 || !IsWordChar(text[j - 1]);
        // The match has to begin exactly at `j`, the first character after the white space. If it
        // fails, one character is copied and the attempt is repeated from the next.
        const QRegularExpressionMatch match =
            declaration.match(text, j, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        qsizetype semicolon = -1;
        if (wordStart && match.hasMatch()) {
            // The initialiser runs to the first semicolon outside parentheses. Without one,
            // `semicolon` stays -1 and the text is copied unchanged.
            int parens = 0;
            for (qsizetype k = match.capturedEnd(); k < text.size(); ++k) {
                if (text[k] == u'(')
                    ++parens;
                else if (text[k] == u')')
                    --parens;
                else if (text[k] == u';' && parens == 0) {
                    semicolon = k;
                    break;
                }
            }
        }
        if (semicolon < 0) {
            out += c;
            ++i;
            continue;
        }
        const QString initializer = text.mid(match.capturedEnd(), semicolon - match.capturedEnd()).trimmed();
        const QString type = match.captured(1);
        const QString name = match.captured(2);
        const bool constant = IsConstantExpression(initializer);
        // Three cases: "static const float k = 0.5;" is copied as it stands; "float k = 0.5;"
        // becomes "static float k = 0.5;"; and "float k = time * 2.0;" becomes "static float k;"
        // with its value deferred.
        if (constant && match.captured(0).contains(u"const ")) {
            out += text.mid(i, semicolon + 1 - i);
        } else if (constant) {
            out += text.mid(i, j - i) + QStringLiteral("static %1 %2 = %3;\n").arg(type, name, initializer);
        } else {
            // A const is lost here on purpose of the later assignment: main could not write to a
            // constant. The deferred entries keep the source order, so one that reads an earlier
            // one comes after it.
            out += text.mid(i, j - i) + QStringLiteral("static %1 %2;\n").arg(type, name);
            deferred.push_back({type, name, initializer});
        }
        i = semicolon + 1;
    }
    text = out;
    return deferred;
}

/// Whether `argument` is a vector already: a known vector, an element of a known array of vectors, or a call of a
/// function that the code declares to return one.
bool IsKnownVector(const QString& argument, const Names& vectors)
{
    static const QRegularExpression named("^([A-Za-z_]\\w*)\\s*([\\[(]?)");
    const QRegularExpressionMatch match = named.match(argument);
    if (!match.hasMatch() || !vectors.contains(match.captured(1)))
        return false;
    const QString bracket = match.captured(2);
    // Without a bracket the name has to be the whole argument: "p" passes, but "p.x" matches one
    // character of three and counts as a scalar.
    if (bracket.isEmpty())
        return match.capturedLength() == argument.size();
    // The bracket must close at the end of the argument: "f(x).x" and "a[i] * b" are no vectors of their own.
    const QChar closing = bracket == u"(" ? u')' : u']';
    return MatchingClose(argument, match.capturedEnd() - 1, bracket[0], closing) == argument.size();
}

/// vec3(x) from one scalar repeats it, as GLSL does; a known vector or a swizzle of one stays a vector.
void ExpandScalarConstructors(QString& text, const QString& type, int components, const Names& vectors)
{
    // An argument that ends in one of these swizzles replaces the whole constructor:
    // "float3(c.rgb)" becomes "c.rgb". A single component such as ".x" is not listed, so it is
    // repeated like other scalars.
    static const QRegularExpression swizzle("\\.(?:rgb|xyz|rgba|xyzw|xy)\\s*$");
    const QString head = type + u'(';
    for (qsizetype at = text.indexOf(head); at >= 0; at = text.indexOf(head, at + 1)) {
        // The type must start a word, or the tail of a longer name such as "myfloat3(" would be
        // taken for a constructor.
        if (at > 0 && IsWordChar(text[at - 1]))
            continue;
        const qsizetype open = at + type.size();
        int depth = 0;
        bool comma = false;
        qsizetype close = -1;
        for (qsizetype k = open; k < text.size(); ++k) {
            if (text[k] == u'(') {
                ++depth;
            } else if (text[k] == u')') {
                if (--depth == 0) {
                    close = k;
                    break;
                }
            } else if (text[k] == u',' && depth == 1) {
                // A comma separates the constructor's own arguments at depth 1 alone. In
                // "float3(max(a, b))" the comma lies at depth 2, so there is one argument, and the
                // result is "float3(max(a, b), max(a, b), max(a, b))".
                comma = true;
            }
        }
        // With several arguments the constructor already means the same in HLSL, and without a
        // closing bracket its extent is unknown; both stay.
        if (close < 0 || comma)
            continue;
        const QString argument = text.mid(open + 1, close - open - 1).trimmed();
        if (argument.isEmpty() || IsKnownVector(argument, vectors))
            continue;
        QString replacement;
        if (swizzle.match(argument).hasMatch()) {
            replacement = argument;
        } else {
            QStringList copies;
            for (int n = 0; n < components; ++n)
                copies << argument;
            replacement = type + u'(' + copies.join(QStringLiteral(", ")) + u')';
        }
        text.replace(at, close + 1 - at, replacement);
        // Go on just after this constructor's "(", or where the bare argument now starts.
        at = replacement == argument ? at - 1 : at + type.size();
    }
}

/// GLSL fills matrices by columns and HLSL by rows, so every matrix here is the transpose of its GLSL self; a
/// product a * b is therefore mul(b, a), which gives the GLSL result (also for vector times matrix).
void RewriteMatrixProducts(QString& text)
{
    static const QRegularExpression declaration("\\b(float[2-4]x[2-4])\\s+(\\w+)\\s*([=(;])");
    static const QRegularExpression constructor("^float[2-4]x[2-4]\\s*\\(");
    static const QRegularExpression call("^(\\w+)\\s*\\(");
    Names variables;
    Names functions;
    // The character after the name tells the two apart: "float2x2 rot(" declares a function that
    // returns a matrix, "float2x2 m =" or "float2x2 m;" a variable.
    for (const QRegularExpressionMatch& match : declaration.globalMatch(text))
        (match.captured(3) == u"(" ? functions : variables).insert(match.captured(2));
    // Most of the work below is a scan of the whole text for each product, so it is skipped where
    // no matrix type occurs.
    if (variables.isEmpty() && functions.isEmpty() && !text.contains(QStringLiteral("float2x2")) &&
        !text.contains(QStringLiteral("float3x3")) && !text.contains(QStringLiteral("float4x4")))
        return;

    // An operand that starts with "mul(" counts as a matrix even when the product is a vector, so
    // that a chain of products is carried on from an earlier rewrite.
    const auto isMatrix = [&](const QString& operand) {
        if (operand.startsWith(u"mul(") || constructor.match(operand).hasMatch() || variables.contains(operand))
            return true;
        const QRegularExpressionMatch named = call.match(operand);
        return named.hasMatch() && functions.contains(named.captured(1));
    };

    // One product is rewritten per pass and the scan then starts afresh, since positions have
    // moved and the result may be an operand of the next product. With matrices rot and m, "p *
    // rot * m" becomes "mul(rot, p) * m" and then "mul(m, mul(rot, p))". The limit bounds the
    // number of passes.
    constexpr int kMostRewrites = 64;
    for (int rewrites = 0; rewrites < kMostRewrites; ++rewrites) {
        bool rewritten = false;
        for (qsizetype p = 0; p < text.size() && !rewritten; ++p) {
            // An asterisk inside a comment is no product, and those of the comment marks
            // themselves must not be read as one.
            if (text.mid(p, 2) == u"//") {
                p = text.indexOf(u'\n', p);
                if (p < 0)
                    break;
                continue;
            }
            if (text.mid(p, 2) == u"/*") {
                p = text.indexOf(QStringLiteral("*/"), p + 2);
                if (p < 0)
                    break;
                ++p;
                continue;
            }
            if (text[p] != u'*' || (p + 1 < text.size() && text[p + 1] == u'='))
                continue;

            // An operand is a name, a number or a bracket, with the members it is read by ("p.xy", "0.5", "f(x).y").
            qsizetype left = p - 1;
            while (left >= 0 && text[left].isSpace())
                --left;
            const qsizetype runEnd = left;
            while (left >= 0 && IsOperandChar(text[left]))
                --left;
            // Tells whether the operand ends in a bracket. For "f(x).y * m" the run read backwards
            // is ".y", which starts with a point and follows a ")", so the bracket and the name
            // before it belong to the operand too. For "p.xy * m" the run is the whole operand.
            const bool member = left == runEnd || text[left + 1] == u'.';
            if (member && left >= 0 && text[left] == u')') {
                left = MatchingOpen(text, left, u'(', u')');
                if (left < 0) {
                    left = 0;
                } else {
                    --left;
                    while (left >= 0 && text[left].isSpace())
                        --left;
                    while (left >= 0 && IsWordChar(text[left]))
                        --left;
                    ++left;
                }
            } else {
                ++left;
            }

            qsizetype right = p + 1;
            while (right < text.size() && text[right].isSpace())
                ++right;
            // Takes the bracket together with the members read from it, so that "m * (a + b).xy"
            // has "(a + b).xy" as its right operand. It gives -1 if the bracket is not closed.
            const auto afterBracket = [&](qsizetype open) {
                const qsizetype end = MatchingClose(text, open, u'(', u')');
                return end < 0 ? -1 : SkipMembers(text, end);
            };
            if (right < text.size() && text[right] == u'(') {
                const qsizetype end = afterBracket(right);
                right = end < 0 ? right : end;
            } else {
                const qsizetype runStart = right;
                while (right < text.size() && IsOperandChar(text[right]))
                    ++right;
                qsizetype next = right;
                while (next < text.size() && text[next].isSpace())
                    ++next;
                // A run with a point in it is a number or a member, not the name of a function, so
                // a bracket after it is not drawn in. "rot(a)" has no point in "rot" and is taken
                // as a call.
                const bool call = !text.mid(runStart, right - runStart).contains(u'.');
                if (call && next < text.size() && text[next] == u'(') {
                    const qsizetype end = afterBracket(next);
                    right = end < 0 ? right : end;
                }
            }
            if (left < 0 || right <= p + 1)
                continue;
            const QString a = text.mid(left, p - left).trimmed();
            const QString b = text.mid(p + 1, right - p - 1).trimmed();
            // Products of scalars and vectors keep their asterisk, which means the same
            // componentwise product in HLSL. One matrix operand is enough for a rewrite, as mul
            // also takes a scalar or a vector beside it.
            if (a.isEmpty() || b.isEmpty() || !(isMatrix(a) || isMatrix(b)))
                continue;
            // The operands swap places here: "m * v" becomes "mul(v, m)".
            text.replace(left, right - left, QStringLiteral("mul(%1, %2)").arg(b, a));
            rewritten = true;
        }
        if (!rewritten)
            return;
    }
}

/// A local variable named like its function would hide the function in HLSL; uses other than calls get a prefix.
void RenameFunctionShadows(QString& text)
{
    static const QRegularExpression head(
        "\\b(?:void|float[2-4]?|int[2-4]?|bool[2-4]?|float[2-4]x[2-4])\\s+(\\w+)\\s*\\(");
    // The heads are gathered first, because the loop below changes the text they were found in.
    std::vector<std::pair<qsizetype, QString>> heads;
    for (const QRegularExpressionMatch& match : head.globalMatch(text))
        heads.emplace_back(match.capturedStart(), match.captured(1));
    // Goes from the last function to the first: a rename lengthens the text after its own head, so
    // the positions of the earlier heads stay valid.
    for (auto it = heads.rbegin(); it != heads.rend(); ++it) {
        const qsizetype open = text.indexOf(u'(', it->first);
        if (open < 0)
            continue;
        qsizetype after = MatchingClose(text, open, u'(', u')');
        if (after < 0)
            continue;
        while (after < text.size() && text[after].isSpace())
            ++after;
        // A prototype has a semicolon here instead of a body, and there is nothing in it to
        // rename.
        if (after >= text.size() || text[after] != u'{')
            continue;
        const qsizetype end = MatchingClose(text, after, u'{', u'}');
        if (end < 0 || end - after < 8)
            continue;
        QString body = text.mid(after, end - after);
        // The lookahead spares calls. In a function noise, "float noise = p.x; return noise;"
        // becomes "float u7_noise = p.x; return u7_noise;", while "noise(q)" keeps its name.
        const QRegularExpression use("\\b" + QRegularExpression::escape(it->second) + "\\b(?!\\s*\\()");
        const QString renamed = QString(body).replace(use, QStringLiteral("u7_") + it->second);
        if (renamed != body)
            text.replace(after, end - after, renamed);
    }
}

/// The rewrites every kind shares, in order.
void RewriteGlslBody(QString& text, Names vectors)
{
    text.replace(QStringLiteral("sampler2D"), QStringLiteral("Texture2D"));
    // These go before the plain "vec" below, which also occurs inside them: "ivec2" would
    // otherwise turn into "ifloat2".
    for (const auto& [from, to] : {std::pair{"bvec", "bool"}, {"ivec", "int"}}) {
        for (const char n : {'2', '3', '4'})
            text.replace(QString::fromLatin1(from) + n, QString::fromLatin1(to) + n);
    }
    for (const char n : {'2', '3', '4'})
        text.replace(QStringLiteral("mat") + n, QStringLiteral("float%1x%1").arg(n));
    for (const char n : {'2', '3', '4'})
        text.replace(QStringLiteral("vec") + n, QStringLiteral("float") + n);
    text.replace(QStringLiteral("mix("), QStringLiteral("lerp("));
    text.replace(QStringLiteral("fract("), QStringLiteral("frac("));
    // HLSL's fmod is no substitute, because its result takes the sign of the first operand:
    // fmod(-1.0, 3.0) is -1.0, where GLSL's mod gives 2.0. The call therefore gets a name of its
    // own.
    ReplaceAll(text, "\\bmod\\s*\\(", "u7_mod(");
    text.replace(QStringLiteral("inversesqrt("), QStringLiteral("rsqrt("));
    // Whole words only, so "line" is renamed but "outline" is not. CollectParameterUniforms gives
    // a parameter of such a name the same prefix, and the two have to agree.
    for (const char* keyword : kHlslKeywords)
        text.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(keyword))),
                     kRenamePrefix + keyword);
    // GLSL overloads atan, while HLSL has a separate atan2: "atan(p.y, p.x)" becomes "atan2(p.y,
    // p.x)". The form with one argument does not match and keeps its name.
    ReplaceAll(text, "\\batan\\s*\\(\\s*([^,()]+)\\s*,\\s*([^,()]+)\\s*\\)", "atan2(\\1, \\2)");
    for (const auto& [from, to] : {std::pair{"dFdxFine(", "ddx_fine("},
                                   {"dFdyFine(", "ddy_fine("},
                                   {"dFdxCoarse(", "ddx_coarse("},
                                   {"dFdyCoarse(", "ddy_coarse("},
                                   {"dFdx(", "ddx("},
                                   {"dFdy(", "ddy("}})
        text.replace(QString::fromLatin1(from), QString::fromLatin1(to));
    // Brings the older spelling to the newer one first, so that the single Sample rewrite below
    // serves both.
    text.replace(QStringLiteral("texture2D("), QStringLiteral("texture("));
    text.replace(QStringLiteral("gl_FragColor"), QStringLiteral("u7_fragColor"));
    // "texture(texture1, uv)" becomes "texture1.Sample(samp0, uv)".
    ReplaceAll(text, "texture\\s*\\(\\s*(\\w+)\\s*,", "\\1.Sample(samp0,");
    // `texture` is a reserved word in HLSL, so what is left of it gets a new name. This has to
    // follow the Sample rewrite, which would no longer find its calls.
    ReplaceAll(text, "\\btexture\\b", "u7_textureFn");
    // The lookbehind keeps longer names that end in FragColor whole. "gl_FragColor" has been
    // replaced by now, and "u7_fragColor" has a small f, so neither is matched again.
    ReplaceAll(text, "(?<![A-Za-z0-9_])FragColor\\b", "u7_fragColor");
    ReplaceAll(text, "void\\s+main\\s*\\(\\s*(?:void)?\\s*\\)", "void u7_entry()");
    RemoveAll(text, "\\b(?:highp|mediump|lowp)\\s+");

    const QString number = "[-+]?(?:(?:[0-9]+\\.[0-9]*)|(?:\\.[0-9]+)|(?:[0-9]+))(?:[eE][-+]?[0-9]+)?";
    // HLSL needs a constructor to name as many components as the type has: "float3(0.5)" becomes
    // "float3(0.5, 0.5, 0.5)".
    text.replace(QRegularExpression("float2\\s*\\(\\s*(" + number + ")\\s*\\)"), "float2(\\1, \\1)");
    text.replace(QRegularExpression("float3\\s*\\(\\s*(" + number + ")\\s*\\)"), "float3(\\1, \\1, \\1)");
    text.replace(QRegularExpression("float4\\s*\\(\\s*(" + number + ")\\s*\\)"), "float4(\\1, \\1, \\1, \\1)");
    // Completes a number that ends in its point, "1." to "1.0". The lookarounds leave "1.5", "1.f"
    // and the member access in "v2.x" alone.
    ReplaceAll(text, "(?<![A-Za-z0-9_])(\\d+)\\.(?![0-9A-Za-z_])", "\\1.0");
    // Adds the float suffix to a number with an exponent, "1e-3" to "1e-3f", unless it has one.
    ReplaceAll(text, "(?<![A-Za-z0-9_])((?:\\d+\\.\\d*|\\.\\d+|\\d+)[eE][+-]?\\d+)(?![A-Za-z0-9_fF])", "\\1f");

    // Variables, parameters and members declared as vectors, and the functions that return one.
    static const QRegularExpression vectorDeclaration("\\b(?:float[2-4]|int[2-4]|bool[2-4])\\s+(\\w+)\\b");
    for (const QRegularExpressionMatch& match : vectorDeclaration.globalMatch(text))
        vectors.insert(match.captured(1));
    ExpandScalarConstructors(text, QStringLiteral("float2"), 2, vectors);
    ExpandScalarConstructors(text, QStringLiteral("float3"), 3, vectors);
    ExpandScalarConstructors(text, QStringLiteral("float4"), 4, vectors);

    // Parameters are inputs by default in HLSL, so the word can go; "inout" and "out" are not
    // matched and keep their meaning.
    ReplaceAll(text, "\\bin\\s+(?=float|int|bool)", "");
    // HLSL writes the size after the name: "float[3] w" becomes "float w[3]".
    ReplaceAll(text, "\\b(float[2-4]|int[2-4]|bool[2-4]|float|int|bool)\\s*\\[\\s*(\\d+)\\s*\\]\\s+(\\w+)",
               "\\1 \\3[\\2]");
    // Comes after the type renames because it recognises matrices by names such as float3x3.
    RewriteMatrixProducts(text);
    RenameFunctionShadows(text);
    // Asks the HLSL compiler to write out the passes of a loop that counts in floats. Loops that
    // count in integers are not touched here.
    ReplaceAll(text, "\\bfor\\s*\\(\\s*float\\b", "[unroll] for (float");
}

bool HasEntry(const QString& code)
{
    // Both names are written by RewriteGlslBody, so the test has a meaning only after it has run.
    return code.contains(QStringLiteral("u7_fragColor")) || code.contains(QStringLiteral("u7_entry"));
}

/// The name that a packed parameter had in the GLSL source: the translation renames those that HLSL keeps for itself.
QString GlslParameterName(const QString& hlslName)
{
    // The prefix alone does not prove a rename: "u7_line" goes back to "line", but "u7_speed"
    // stays, since "speed" is no keyword and the source must have spelled it so.
    const QString unprefixed = hlslName.mid(kRenamePrefix.size());
    return hlslName.startsWith(kRenamePrefix) && IsHlslKeyword(unprefixed) ? unprefixed : hlslName;
}

/// The slots the wrapper's main unpacks, one a parameter in declaration order, as far as there are slots.
void ListPacked(const std::vector<Parameter>& parameters, std::vector<PackedParameter>* packed)
{
    if (!packed)
        return;
    // Parameters beyond the last slot are left out of the list, so the caller sees just those that
    // have a slot.
    const int count = std::min<int>(static_cast<int>(parameters.size()), hlsl_wrap::kParameterSlots);
    for (int slot = 0; slot < count; ++slot) {
        const Parameter& parameter = parameters[static_cast<std::size_t>(slot)];
        packed->push_back({GlslParameterName(parameter.name), slot, parameter.components});
    }
}

QString ConvertClipAnim(QString text, std::vector<PackedParameter>* packed)
{
    StripDirectives(text);
    StripEngineDeclarations(text);
    // Only the definitions go; calls of these functions stay in the code and need definitions from
    // the wrapper.
    for (const char* head : {"vec4 SampleTexture", "vec4 getFromColor", "vec4 ApplyScreenMask", "void main"})
        RemoveFunctionDefinition(text, QString::fromLatin1(head));
    hlsl_wrap::Program program;
    // Takes the parameters out first, because the next step deletes the remaining uniform
    // declarations without recording them.
    program.parameters = CollectParameterUniforms(text, PluginProgramKind::ClipAnim);
    StripRemainingUniforms(text);
    RewriteGlslBody(text, {});
    GlobalsToStatics(text);
    program.deferred = HoistGlobalInitializers(text);
    program.code = text;
    ListPacked(program.parameters, packed);
    return hlsl_wrap::ClipAnim(program);
}

QString ConvertFilter(QString text, std::vector<PackedParameter>* packed)
{
    StripDirectives(text);
    RemoveAll(text, "//precision[^\\n]*\\n");
    StripEngineDeclarations(text);
    RemoveFunctionDefinition(text, QStringLiteral("vec4 SampleTexture"));
    // Has to be noted before the removal, since the definition may be the one place that mentions
    // the name.
    const bool effectMask = text.contains(QStringLiteral("SampleEffectMap"));
    if (effectMask)
        RemoveFunctionDefinition(text, QStringLiteral("vec4 SampleEffectMap"));
    hlsl_wrap::Program program;
    program.parameters = CollectParameterUniforms(text, PluginProgramKind::Filter);
    StripRemainingUniforms(text);
    RewriteGlslBody(text, {});
    GlobalsToStatics(text);
    program.deferred = HoistGlobalInitializers(text);
    // Without an output or a main there is nothing to wrap. The result is then a null string, and
    // `packed` is not filled.
    if (!HasEntry(text))
        return {};

    // The drawn frames: texture1 always; a local filter's second input is the scene or an earlier pass, while a
    // texture effect's other textures are its pictures.
    QStringList frames{QStringLiteral("texture1")};
    if (!effectMask)
        frames << QStringLiteral("texture2");
    for (const QString& frame : frames) {
        // Works on what RewriteGlslBody left: "texture(texture1, uv)" is "texture1.Sample(samp0,
        // uv)" by now and becomes "u7_SampleFrame(texture1, uv)". A sampler that is not in
        // `frames` keeps its plain Sample.
        text.replace(QRegularExpression("\\b" + frame + "\\.Sample\\(samp0,"), "u7_SampleFrame(" + frame + ",");
        text.replace(QRegularExpression("\\bSampleTexture\\s*\\(\\s*" + frame + "\\s*,"),
                     "u7_SampleFrameOriented(" + frame + ",");
        text.replace(QRegularExpression("\\bSampleEffectMap\\s*\\(\\s*" + frame + "\\s*,"),
                     "u7_SampleEffectMapFrame(" + frame + ",");
    }
    program.code = text;
    ListPacked(program.parameters, packed);
    return hlsl_wrap::Filter(program, effectMask);
}

QString ConvertTransition(QString text, std::vector<PackedParameter>* packed)
{
    StripDirectives(text);
    StripEngineDeclarations(text);
    for (const char* head : {"vec4 SampleTexture", "vec4 getFromColor", "vec4 getToColor"})
        RemoveFunctionDefinition(text, QString::fromLatin1(head));
    hlsl_wrap::Program program;
    program.parameters = CollectParameterUniforms(text, PluginProgramKind::Transition);
    // Samplers other than the three fixed ones are listed once each, in order of declaration, for
    // the wrapper to declare. This has to happen before StripRemainingUniforms deletes the
    // declarations.
    QStringList extraTextures;
    static const QRegularExpression sampler("uniform\\s+sampler2D\\s+(\\w+)\\s*;");
    for (const QRegularExpressionMatch& match : sampler.globalMatch(text)) {
        const QString name = match.captured(1);
        if (name != u"texture1" && name != u"texture2" && name != u"texture3" && !extraTextures.contains(name))
            extraTextures << name;
    }
    StripRemainingUniforms(text);
    Names vectors;
    // The parameters' declarations have left the text, so RewriteGlslBody cannot see that they are
    // vectors. Without their names, "vec3(tint)" for a vec3 tint would become "float3(tint, tint,
    // tint)", nine components instead of three.
    for (const Parameter& parameter : program.parameters) {
        if (parameter.components > 1)
            vectors.insert(parameter.name);
    }
    RewriteGlslBody(text, vectors);
    GlobalsToStatics(text);
    program.deferred = HoistGlobalInitializers(text);
    if (!HasEntry(text))
        return {};
    program.code = text;
    ListPacked(program.parameters, packed);
    return hlsl_wrap::Transition(program, extraTextures);
}

QString ConvertTextAnim(QString text)
{
    RemoveAll(text, "#version[^\\n]*\\n");
    for (const char* declaration : {"out vec4 FragColor;", "in vec2 TexCoord;", "in vec2 TexCoords;"})
        text.remove(QString::fromLatin1(declaration));
    // The brackets in "int textLayer()" set it apart from "int textLayerKind()", which begins with
    // the same letters.
    for (const char* head :
         {"float textLoadFloat",      "vec4 getFromColor",      "vec4 getRawColor",     "vec4 getRawAux",
          "float textEaseOut",        "float textEaseIn",       "int textCount",        "vec4 textContentRect",
          "vec4 textGlyphRect",       "vec2 textAnimPad",       "float textCoreDist",   "bool textGlyphMode",
          "bool glyphOwns",           "vec4 textOver",          "int textGlyphBase()",  "int textLayer()",
          "int textLayerKind()",      "bool textMainLayer()",   "vec4 textGlyphBounds", "vec4 textContentBounds",
          "vec4 getGlyphColor",       "float textCharProgress", "vec2 textPivotCenter", "vec2 textPivotBottom",
          "vec2 textPivotBottomLeft", "vec2 textUnmap",         "vec3 textPalette",     "void main"})
        RemoveFunctionDefinition(text, QString::fromLatin1(head));
    StripRemainingUniforms(text);
    RewriteGlslBody(text, {});
    // The attribute asks the HLSL compiler to keep these as loops rather than unroll them. Both
    // spellings of the head are covered, with and without the space.
    text.replace(QStringLiteral("for (int"), QStringLiteral("[loop] for (int"));
    text.replace(QStringLiteral("for(int"), QStringLiteral("[loop] for(int"));
    return hlsl_wrap::TextAnim(text);
}

QString ConvertGeneric(QString text)
{
    RemoveAll(text, "#version[^\\n]*\\n");
    RemoveAll(text, "#extension[^\\n]*\\n");
    for (const char* declaration :
         {"precision mediump float;", "precision highp float;", "out vec4 FragColor;", "in vec2 TexCoord;",
          "varying vec2 TexCoord;", "uniform int f;", "uniform float intensity;", "uniform float progress;",
          "uniform float ratio;", "uniform float time;", "uniform float Time;", "uniform int mirror;"})
        text.remove(QString::fromLatin1(declaration));
    static const QRegularExpression sampler("uniform\\s+sampler2D\\s+(\\w+)\\s*;");
    QString textures;
    int unit = 0;
    // Textures get their registers in order of declaration: the first sampler becomes t0, the
    // second t1. Cutting out each declaration lets the search start from the beginning again.
    for (QRegularExpressionMatch match = sampler.match(text); match.hasMatch(); match = sampler.match(text)) {
        textures += QStringLiteral("Texture2D %1 : register(t%2);\n").arg(match.captured(1)).arg(unit++);
        text.remove(match.capturedStart(), match.capturedLength());
    }
    RemoveAll(text, "uniform\\s+[A-Za-z_]\\w*\\s+[A-Za-z_]\\w*\\s*;");
    RewriteGlslBody(text, {});
    // Stricter than HasEntry: a main that does not write the output colour is not enough here, and
    // the result is a null string.
    if (!text.contains(QStringLiteral("u7_fragColor")))
        return {};
    return hlsl_wrap::Generic(text, textures);
}

/// The calls of a GLSL function whose first argument is a texture, each rewritten by `rewrite` from its arguments.
void RewriteTextureCalls(QString& text, const QString& function,
                         const std::function<QString(const QString& texture, const QStringList& rest)>& rewrite)
{
    const QRegularExpression head("\\b" + function + "\\s*\\(");
    // The search starts from the beginning after each rewrite, which also reaches calls nested in
    // the arguments of another. The replacement therefore must not contain the same call again, or
    // the loop would not end. "u7_textureSize(" is no match for "textureSize", as no word begins
    // after the underscore.
    for (QRegularExpressionMatch match = head.match(text); match.hasMatch(); match = head.match(text)) {
        const qsizetype open = match.capturedEnd() - 1;
        const qsizetype end = MatchingClose(text, open, u'(', u')');
        // A call that is never closed cannot be replaced and would be found again at once, so the
        // loop has to stop.
        if (end < 0)
            return;
        QStringList arguments;
        int depth = 0;
        qsizetype from = open + 1;
        // Splits at the commas outside inner brackets: "textureLod(t, f(a, b), 0.0)" gives "t",
        // "f(a, b)" and "0.0". The bound end - 1 is the closing bracket itself.
        for (qsizetype i = open + 1; i < end - 1; ++i) {
            if (text[i] == u'(' || text[i] == u'[')
                ++depth;
            else if (text[i] == u')' || text[i] == u']')
                --depth;
            else if (text[i] == u',' && depth == 0) {
                arguments << text.mid(from, i - from).trimmed();
                from = i + 1;
            }
        }
        // The last argument has no comma after it. Adding it here also means that the list is not
        // empty when the first is taken.
        arguments << text.mid(from, end - 1 - from).trimmed();
        const QString texture = arguments.takeFirst();
        text.replace(match.capturedStart(), end - match.capturedStart(), rewrite(texture, arguments));
    }
}

/// `= float[](a, b)` as HLSL's `= {a, b}`.
void RewriteArrayConstructors(QString& text)
{
    static const QRegularExpression head("=\\s*\\w+\\s*\\[\\s*\\d*\\s*\\]\\s*\\(");
    for (QRegularExpressionMatch match = head.match(text); match.hasMatch(); match = head.match(text)) {
        const qsizetype open = match.capturedEnd() - 1;
        const qsizetype end = MatchingClose(text, open, u'(', u')');
        if (end < 0)
            return;
        // `end` is one past the closing bracket, so the contents are end - open - 2 characters
        // long: for "(a, b)" at 0 that is 6 - 0 - 2 = 4, "a, b".
        text.replace(match.capturedStart(), end - match.capturedStart(),
                     "= {" + text.mid(open + 1, end - open - 2) + u'}');
    }
}

/// How many registers' worth a member takes, for the order of a constant buffer: arrays and matrices, which start
/// registers of their own, then the vectors from the widest, then the scalars, so that no vector straddles a register
/// or sits where OpenGL's packing could not put it.
int PackingRank(const hlsl_wrap::Constant& constant)
{
    // The x marks a matrix: "row_major float3x3" ranks 5. "float3" ends in its size and ranks 3,
    // while "float" and "int" end in a letter and rank 1.
    if (!constant.array.isEmpty() || constant.type.contains(u'x'))
        return 5;
    const QChar last = constant.type.back();
    return last.isDigit() ? last.digitValue() : 1;
}

/// Moves the loose uniforms out of the code, as members of the program's constant buffer.
std::vector<hlsl_wrap::Constant> CollectConstants(QString& text)
{
    // Matches a uniform of whatever type, so textures have to be rewritten before this runs, or
    // they would be taken for constants.
    static const QRegularExpression declaration(
        "uniform\\s+(\\w+)\\s+(\\w+)((?:\\s*\\[\\s*\\d+\\s*\\])?)\\s*;[ \\t]*\\n?");
    std::vector<hlsl_wrap::Constant> constants;
    for (QRegularExpressionMatch match = declaration.match(text); match.hasMatch(); match = declaration.match(text)) {
        const QString type = match.captured(1);
        // Matrices arrive column by column as OpenGL takes them: stored by rows, each is its GLSL self transposed,
        // as the matrices the code builds are, and every product is written for that.
        constants.push_back(
            {type.contains(u'x') ? "row_major " + type : type, match.captured(2), match.captured(3).remove(u' ')});
        text.remove(match.capturedStart(), match.capturedLength());
    }
    // Descending and stable: equal ranks keep their order of declaration. The members float a,
    // float3 b, float4x4 m, float c come out as m, b, a, c, where a fills the fourth component of
    // b's register and c starts the next one.
    std::ranges::stable_sort(constants, std::greater<>{}, PackingRank);
    return constants;
}

} // namespace

QString ConvertBuiltinGlslToHlsl(const QString& source, bool vertexStage, std::span<const SamplerUnit> units,
                                 QString* error)
{
    // The reason is stored if the caller asked for one, and the null string returned marks the
    // failure. `error` is not touched on success.
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    QString text = source;
    RemoveAll(text, "#version[^\\n]*\\n");

    hlsl_wrap::Stage stage;
    // The stage's inputs and outputs become statics that main fills and hands on.
    static const QRegularExpression attribute(
        "layout\\s*\\(\\s*location\\s*=\\s*(\\d+)\\s*\\)\\s*in\\s+(\\w+)\\s+(\\w+)"
        "\\s*;[ \\t]*\\n?");
    // "layout(location = 0) in vec2 pos;" becomes the input {float2, pos, 0}. These are taken
    // first, so an "in" that a vertex stage still has afterwards is one without a location.
    for (QRegularExpressionMatch match = attribute.match(text); match.hasMatch(); match = attribute.match(text)) {
        stage.inputs.push_back({match.captured(2).replace(QStringLiteral("vec"), QStringLiteral("float")),
                                match.captured(3), match.captured(1).toInt()});
        text.remove(match.capturedStart(), match.capturedLength());
    }
    // Anchored to the start of a line, so that an "in" or "out" before a function's parameter is
    // not taken for a declaration of the stage.
    static const QRegularExpression varying("(?:^|(?<=\\n))[ \\t]*(in|out)\\s+(\\w+)\\s+(\\w+)\\s*;[ \\t]*\\n?");
    for (QRegularExpressionMatch match = varying.match(text); match.hasMatch(); match = varying.match(text)) {
        const bool in = match.captured(1) == u"in";
        const QString name = match.captured(3);
        text.remove(match.capturedStart(), match.capturedLength());
        if (vertexStage && in)
            return fail("a vertex input without a location: " + name);
        // A vertex stage's output, or a fragment stage's input: the texture coordinate.
        if (in || vertexStage)
            stage.varyings << name;
        else if (name != u"FragColor")
            text.replace(QRegularExpression("\\b" + name + "\\b"), QStringLiteral("FragColor"));
    }
    text.replace(QStringLiteral("gl_FragCoord"), QStringLiteral("u7_fragCoord"));
    text.replace(QStringLiteral("gl_Position"), QStringLiteral("u7_position"));
    // RewriteGlslBody renames sampler2D but not sampler3D, so that is done here, ahead of the
    // search for texture declarations below.
    text.replace(QStringLiteral("sampler3D"), QStringLiteral("Texture3D"));

    RewriteTextureCalls(text, QStringLiteral("textureLod"), [](const QString& texture, const QStringList& rest) {
        return texture + ".SampleLevel(samp0, " + rest.join(QStringLiteral(", ")) + u')';
    });
    // HLSL's Load takes the level as the last component of the position: "texelFetch(t, ivec2(x,
    // y), 0)" becomes "t.Load(int3(ivec2(x, y), 0))", and the inner ivec2 is renamed later.
    RewriteTextureCalls(text, QStringLiteral("texelFetch"), [](const QString& texture, const QStringList& rest) {
        return texture + ".Load(int3(" + rest.join(QStringLiteral(", ")) + "))";
    });
    // The level of detail is always 0: the textures have one.
    RewriteTextureCalls(text, QStringLiteral("textureSize"),
                        [](const QString& texture, const QStringList&) { return "u7_textureSize(" + texture + u')'; });
    RewriteArrayConstructors(text);
    // The name is passed as a known vector, so that "vec2(textureSize(t, 0))" ends as the
    // conversion "float2(u7_textureSize(t))" instead of having its argument repeated.
    RewriteGlslBody(text, {QStringLiteral("u7_textureSize")});
    // int2(0) as int2(0, 0): the Windows compiler makes no vector of one scalar.
    static const QRegularExpression intOfNumber("\\bint([2-4])\\s*\\(\\s*(-?\\d+)\\s*\\)");
    // The rewritten form has a comma and no longer matches, which ends the loop.
    for (QRegularExpressionMatch match = intOfNumber.match(text); match.hasMatch(); match = intOfNumber.match(text)) {
        const QStringList copies(match.captured(1).toInt(), match.captured(2));
        text.replace(match.capturedStart(), match.capturedLength(),
                     "int" + match.captured(1) + u'(' + copies.join(QStringLiteral(", ")) + u')');
    }

    // Uniform blocks count up from b1 in a vertex stage and from b2 in a fragment stage, in order
    // of declaration: two blocks of a fragment stage get b2 and b3.
    int block = vertexStage ? 1 : 2;
    static const QRegularExpression uniformBlock("layout\\s*\\(\\s*std140\\s*\\)\\s*uniform\\s+(\\w+)\\s*\\{");
    for (QRegularExpressionMatch match = uniformBlock.match(text); match.hasMatch(); match = uniformBlock.match(text))
        text.replace(match.capturedStart(), match.capturedLength(),
                     QStringLiteral("cbuffer %1 : register(b%2)\n{").arg(match.captured(1)).arg(block++));
    static const QRegularExpression sampler("uniform\\s+(Texture[23]D)\\s+(\\w+)\\s*;");
    for (QRegularExpressionMatch match = sampler.match(text); match.hasMatch(); match = sampler.match(text)) {
        const QString name = match.captured(2);
        // The register comes from the caller's table and not from the order of declaration. A
        // sampler the table lacks fails the conversion.
        const auto unit =
            std::ranges::find_if(units, [&](const SamplerUnit& u) { return name == QLatin1String(u.name); });
        if (unit == units.end())
            return fail("no texture unit for the sampler " + name);
        text.replace(match.capturedStart(), match.capturedLength(),
                     QStringLiteral("%1 %2 : register(t%3);").arg(match.captured(1), name).arg(unit->unit));
    }
    stage.constants = CollectConstants(text);
    GlobalsToStatics(text);
    // RewriteGlslBody writes this name in place of main, so its absence means that the source has
    // none in the expected form.
    if (!text.contains(QStringLiteral("u7_entry")))
        return fail(QStringLiteral("no main"));
    stage.code = text;
    return vertexStage ? hlsl_wrap::BuiltinVertex(stage) : hlsl_wrap::BuiltinPixel(stage);
}

namespace {

bool IsClipAnimSource(const QString& source)
{
    return source.contains(QStringLiteral("clipAnim(")) || source.contains(QStringLiteral("vec4 clipAnim"));
}

bool IsTransitionSource(const QString& source)
{
    // Clip animations are ruled out first because they may name getFromColor too.
    return !IsClipAnimSource(source) && source.contains(QStringLiteral("getFromColor")) &&
           (source.contains(QStringLiteral("transition")) || source.contains(QStringLiteral("texture1")));
}

} // namespace

bool IsGlslSource(const QString& source)
{
    // One of the marks is enough. "FragColor" also covers the older "gl_FragColor", which contains
    // it.
    return source.contains(QStringLiteral("#version")) || source.contains(QStringLiteral("FragColor")) ||
           source.contains(QStringLiteral("sampler2D"));
}

PluginProgramKind GlslProgramKind(const QString& source)
{
    // The order of the tests decides, since the marks overlap: a source with getFromColor and
    // texture1 is a transition, though texture1 by itself would make it a filter. A source with
    // none of the marks is generic.
    if (source.contains(QStringLiteral("textAnim(")) || source.contains(QStringLiteral("vec4 textAnim")))
        return PluginProgramKind::TextAnim;
    if (IsClipAnimSource(source))
        return PluginProgramKind::ClipAnim;
    if (IsTransitionSource(source))
        return PluginProgramKind::Transition;
    for (const char* sign : {"texture1", "texture2D", "gl_FragColor", "SampleTexture"}) {
        if (source.contains(QString::fromLatin1(sign)))
            return PluginProgramKind::Filter;
    }
    return PluginProgramKind::Generic;
}

QString ConvertGlslToHlsl(const QString& source, std::vector<PackedParameter>* packed)
{
    // Cleared before the kind is known, so that a failed conversion, or a kind that does not take
    // `packed`, leaves an empty list and not that of an earlier call.
    if (packed)
        packed->clear();
    switch (GlslProgramKind(source)) {
    case PluginProgramKind::TextAnim: return ConvertTextAnim(source);
    case PluginProgramKind::ClipAnim: return ConvertClipAnim(source, packed);
    case PluginProgramKind::Transition: return ConvertTransition(source, packed);
    case PluginProgramKind::Filter: return ConvertFilter(source, packed);
    case PluginProgramKind::Generic: break;
    }
    return ConvertGeneric(source);
}
