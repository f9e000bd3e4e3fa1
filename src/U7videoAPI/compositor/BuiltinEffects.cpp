/*
 * Draws the bloom and soften effects as chains of shader passes over work targets, reading the
 * frame's texture without writing to the frame. Both put a picture of the scene, possibly reduced,
 * into SoftBlurA, soften it with the help of SoftBlurB, and combine sharp and soft in Scratch,
 * whose slot goes back to the caller. As they use the same three slots, one result has to be
 * consumed before the next effect is drawn. An effect too weak to show, or a pass that cannot
 * begin, gives an empty result.
 */
#include "compositor/BuiltinEffects.h"

#include "compositor/FrameContext.h"
#include "compositor/PluginParams.h"

#include <algorithm>
#include <cmath>

using namespace u7_vout_detail;
using Slot = FrameContext::Slot;

namespace {

/// The sigma of one pass of the blur program, in its steps.
constexpr float kSigmaOfOnePass = 2.425f;
/// The sigma at full strength, as a share of the frame's shorter side.
constexpr float kWidestSigma = 0.06f;
constexpr float kNegligibleShare = 0.0001f;

// The numbers are the programs' "mode".
enum class Motion { None = -1, Streak = 0, Burst = 1, Whirl = 2 };
// None is a real mode here, because the composite pass runs for all kinds. Motion::None never
// reaches a program.
enum class SharpArea { None = 0, Oval = 1, Band = 2 };

struct SoftenKind {
    const char* name;
    Motion motion;
    SharpArea sharpArea;
};

constexpr SoftenKind kSoftenKinds[] = {
    {"even", Motion::None, SharpArea::None},   {"oval", Motion::None, SharpArea::Oval},
    {"band", Motion::None, SharpArea::Band},   {"streak", Motion::Streak, SharpArea::None},
    {"burst", Motion::Burst, SharpArea::None}, {"whirl", Motion::Whirl, SharpArea::None},
};

float ShareOf(double percent)
{
    return static_cast<float>(std::clamp(percent, 0.0, 100.0) / 100);
}

/// A parameter in percent as 0..1.
float Share(const std::vector<ParamDef>& params, std::string_view name, float fallbackPercent)
{
    return ShareOf(NumberParam(params, name, fallbackPercent));
}

int ShortSide(const FrameContext& frame)
{
    return std::min(frame.size.width(), frame.size.height());
}

/// How many times smaller a preview frame is blurred.
int PreviewReduction(const FrameContext& frame)
{
    // The limits themselves belong to the lower step: a short side of 1080 gives 2, 2160 gives 4
    // and 540 gives 1.
    return ShortSide(frame) > 1080 ? 4 : ShortSide(frame) > 540 ? 2 : 1;
}

// GaussianBlur finds its picture by asking again with the same slot and reduction, so a caller
// must pass the reduction it drew with.
const GpuTarget& SoftBlurTarget(const FrameContext& frame, Slot slot, int reduction)
{
    const QSize reduced(frame.size.width() / reduction, frame.size.height() / reduction);
    return frame.targets.Work(slot, reduced.expandedTo({8, 8}));
}

/// Blurs the first soft-blur target by a sigma in output pixels, shared out over several passes.
void GaussianBlur(const FrameContext& frame, int reduction, float sigma)
{
    const GpuTarget& picture = SoftBlurTarget(frame, Slot::SoftBlurA, reduction);
    const int passPairs = frame.isPreview ? 2 : 3;
    // Uses the true ratio of the widths, not 1 / reduction, because the target's size is truncated
    // and held to at least 8.
    const float reducedSigma = sigma * picture.Size().width() / frame.size.width();
    // Variances add up, so n equal passes widen the sigma by the root of n. A reduced sigma of 10
    // over 3 pairs needs a step of 10 / (1.732 * 2.425), about 2.38.
    const float step = reducedSigma / (std::sqrt(static_cast<float>(passPairs)) * kSigmaOfOnePass);
    // A device may widen the smallest blurs.
    frame.Blur(picture, SoftBlurTarget(frame, Slot::SoftBlurB, reduction), passPairs,
               std::max(step, frame.device.SmallestBlurStep()));
}

bool BeginPass(const FrameContext& frame, const GpuTarget& target, U7BuiltinProgram program, const char* effect)
{
    if (!frame.catalog.GetProgram(program))
        qWarning("U7VideoOutputBase: %s shader compile failed", effect);
    // The warning above does not end the call; this result decides, and no uniform is set if the
    // pass cannot begin.
    if (!frame.BeginPass(target, program, frame.WholeTarget()))
        return false;
    frame.device.SetUniform("texture2", 1);
    // This is the full frame's size even when the target is a reduced one, in keeping with
    // uniforms in output pixels such as sigmaPx.
    frame.device.SetUniform("iResolution", frame.size.width(), frame.size.height());
    return true;
}

/// One use of a soften effect.
class Soften {
public:
    // The initializers build on each other in the order of the member declarations: HasSharpArea()
    // reads m_kind, and m_sigma needs m_strength. A spread of 32 on a 1080 pixel short side gives
    // 0.32^1.7 * 0.06 * 1080, a sigma of about 9.3.
    Soften(const FrameContext& frame, const SoftenKind& kind, const std::vector<ParamDef>& params)
        : m_frame(frame),
          m_kind(kind),
          m_params(params),
          m_strength(HasSharpArea() ? Share(params, "outerSpread", 58) : Share(params, "spread", 32)),
          m_keep(HasSharpArea() ? 0 : Share(params, "keep", 0)),
          m_sigma(std::pow(m_strength, 1.7f) * kWidestSigma * ShortSide(frame))
    {
    }

    bool IsVisible() const
    {
        // Burst and Whirl show however small the sigma is. For the other kinds, less than a
        // quarter of an output pixel counts as no blur.
        const bool usesSigma = m_kind.motion != Motion::Burst && m_kind.motion != Motion::Whirl;
        return m_strength > kNegligibleShare && m_keep < 0.999f && (m_sigma >= 0.25f || !usesSigma);
    }

    bool Draw(Slot result) const
    {
        const U7GpuHandle sharp = m_frame.targets.Frame().Texture();
        // The soft copy stays in SoftBlurA or SoftBlurB until the composite has read it, so
        // `result` must be another slot.
        const U7GpuHandle soft = DrawSoftCopy(sharp);
        if (!soft || !Begin(m_frame.targets.Work(result), U7BuiltinProgram::SoftenComposite))
            return false;
        IU7RenderDevice& device = m_frame.device;
        const int shortSide = ShortSide(m_frame);
        device.SetUniform("mode", static_cast<int>(m_kind.sharpArea));
        device.SetUniform("keep", m_keep);
        device.SetUniform("radiusUv", Share(m_params, "radiusX", 28), Share(m_params, "radiusY", 36));
        device.SetUniform("bandPos", Share(m_params, "bandPos", 50));
        // The default 34 percent on a short side of 1080 gives 0.34 * 0.5 * 1080 = 183.6 pixels.
        device.SetUniform("halfSpanPx", Share(m_params, "clearSpan", 34) * 0.5f * shortSide);
        device.SetUniform("featherPx", Share(m_params, "transition", 40) * 0.35f * shortSide);
        m_frame.Draw({sharp, soft});
        return true;
    }

private:
    bool HasSharpArea() const { return m_kind.sharpArea != SharpArea::None; }

    /// Wide blurs run on a smaller picture.
    int Reduction() const
    {
        // Doubles the reduction until the sigma fits, up to 8. At full strength on a 2160 pixel
        // short side the sigma is 129.6: an export goes to 4 (32.4), a preview starts at 4 and
        // goes to 8 (16.2).
        const float widestSigma = m_frame.isPreview ? 24 : 48;
        int reduction = m_frame.isPreview ? PreviewReduction(m_frame) : 1;
        while (m_sigma / reduction > widestSigma && reduction < 8)
            reduction *= 2;
        return reduction;
    }

    bool Begin(const GpuTarget& target, U7BuiltinProgram program) const
    {
        if (!BeginPass(m_frame, target, program, "soften"))
            return false;
        const QPointF centre = PointParam(m_params, "center", {50, 50});
        // The parameter's y is turned over: (50, 20) becomes (0.5, 0.8).
        m_frame.device.SetUniform("centerUv", ShareOf(centre.x()), 1 - ShareOf(centre.y()));
        m_frame.device.SetUniform("angleDeg", std::clamp(NumberParam(m_params, "angle", 0), 0.0f, 180.0f));
        return true;
    }

    // Leaves the result in SoftBlurA for a Gaussian blur and in SoftBlurB for a motion, since that
    // pass reads A and needs another target to write. Repeated calls of Reduction() agree because
    // nothing it reads changes.
    U7GpuHandle DrawSoftCopy(U7GpuHandle sharp) const
    {
        const GpuTarget& reduced = SoftBlurTarget(m_frame, Slot::SoftBlurA, Reduction());
        m_frame.DrawTexturedQuadRhi(reduced, sharp, m_frame.WholeTarget());
        if (m_kind.motion == Motion::None) {
            GaussianBlur(m_frame, Reduction(), m_sigma);
            return reduced.Texture();
        }

        const GpuTarget& moved = SoftBlurTarget(m_frame, Slot::SoftBlurB, Reduction());
        if (!Begin(moved, U7BuiltinProgram::SoftenDirectional))
            return {};
        IU7RenderDevice& device = m_frame.device;
        device.SetUniform("mode", static_cast<int>(m_kind.motion));
        device.SetUniform("sigmaPx", m_sigma);
        // Runs from 8 at no strength to 24 at full strength; 0.32 gives 8 + 5 = 13.
        device.SetUniform("tapCount", 8 + std::lround(m_strength * 16));
        device.SetUniform("amount", m_kind.motion == Motion::Burst ? std::pow(m_strength, 1.5f) * 0.28f
                                                                   : std::pow(m_strength, 1.4f) * 36);
        m_frame.Draw({reduced.Texture()});
        return moved.Texture();
    }

    // These are references, so a Soften must not outlive the arguments it was built from.
    const FrameContext& m_frame;
    const SoftenKind& m_kind;
    const std::vector<ParamDef>& m_params;
    float m_strength;
    float m_keep;
    /// Output pixels.
    float m_sigma;
};

} // namespace

std::optional<Slot> TryDrawBuiltinBloom(const FrameContext& frame, const std::vector<ParamDef>& params)
{
    const float returnAmount = NumberParam(params, "returnAmt", 42);
    // The clamped share serves this test alone; the program gets the amount in percent, as it was
    // given.
    if (ShareOf(returnAmount) <= kNegligibleShare)
        return {};

    const U7GpuHandle scene = frame.targets.Frame().Texture();
    const int reduction = frame.isPreview ? PreviewReduction(frame) : ShortSide(frame) > 1080 ? 2 : 1;
    const GpuTarget& glow = SoftBlurTarget(frame, Slot::SoftBlurA, reduction);
    if (!BeginPass(frame, glow, U7BuiltinProgram::BloomBright, "bloom"))
        return {};
    frame.device.SetUniform("gate", NumberParam(params, "gate", 64));
    frame.Draw({scene});

    // The default reach on a 1080 pixel short side gives 0.34^1.4 * 0.06 * 1080, a sigma of about
    // 14.3 output pixels.
    GaussianBlur(frame, reduction, std::pow(Share(params, "reach", 34), 1.4f) * kWidestSigma * ShortSide(frame));

    if (!BeginPass(frame, frame.targets.Work(Slot::Scratch), U7BuiltinProgram::BloomComposite, "bloom"))
        return {};
    frame.device.SetUniform("returnAmt", returnAmount);
    frame.Draw({scene, glow.Texture()});
    return Slot::Scratch;
}

std::optional<Slot> TryDrawBuiltinSoftBlur(const FrameContext& frame, const QString& kind,
                                           const std::vector<ParamDef>& params)
{
    const auto row = std::ranges::find_if(kSoftenKinds, [&](const SoftenKind& known) { return kind == known.name; });
    if (row == std::end(kSoftenKinds)) {
        qWarning("U7VideoOutputBase: unknown soften kind %s", qPrintable(kind));
        return {};
    }
    const Soften soften(frame, *row, params);
    // Visibility is tested first, so that an effect without a result costs no pass.
    return soften.IsVisible() && soften.Draw(Slot::Scratch) ? std::optional(Slot::Scratch) : std::nullopt;
}
