/*
 * Turns the JSON description of a layered text effect into plain records and evaluates them at one
 * progress. ParseTextFxPackage leaves the tracks sorted and with at least one value in each key,
 * and Evaluate relies on both when it searches and indexes them. EvalTextFx samples the tracks at
 * a progress held to 0..1 and parts the layers into those beneath and those over the text.
 * AppendTextFxShaderParams then flattens a part of that result into bytes, while
 * TextFxLayerDisplaySize works from a layer alone. Nothing is remembered between calls.
 */
#include "text/TextFxPackage.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using nlohmann::json;

float Unit(float value)
{
    return std::clamp(value, 0.f, 1.f);
}

/// The member, or null when there is none or `object` is no object.
const json& Member(const json& object, const char* name)
{
    // The null is static so that a reference to it outlives the call, and lookups can be chained
    // through missing members. Other results point into `object` and last only as long as it does.
    static const json kNull;
    const auto found = object.find(name);
    return found == object.end() ? kNull : *found;
}

// Anything but a number leaves `result` at the default it came with.
void ReadUnitNumber(const json& value, float& result)
{
    if (value.is_number())
        result = Unit(value.get<float>());
}

TextFxTrack ReadTrack(const json& curve)
{
    const json& keys = Member(curve, "keys");
    TextFxTrack track;
    if (!keys.is_array())
        return track;
    for (const json& element : keys) {
        // contains() is false for an element that is no object, so stray entries are passed over
        // along with incomplete keys.
        if (!element.contains("t") || !element.contains("v"))
            continue;
        TextFxKey key;
        key.time = Unit(element["t"].get<float>());
        // A bare number is wrapped, so "v": 0.5 and "v": [0.5] read alike.
        const json values = element["v"].is_number() ? json::array({element["v"]}) : element["v"];
        if (!values.is_array() || values.empty())
            continue;
        // At most four values are kept and, after the check above, at least one. Evaluate indexes
        // with count - 1 and needs that.
        key.count = static_cast<int>(std::min(values.size(), key.values.size()));
        for (int i = 0; i < key.count; ++i)
            key.values[i] = values[i].is_number() ? values[i].get<float>() : 0;
        track.push_back(key);
    }
    // The stable sort keeps keys of equal time in file order, which allows jumps: of two keys at
    // 0.5, the first ends the curve before it and the second starts the one after.
    std::ranges::stable_sort(track, {}, &TextFxKey::time);
    return track;
}

void ReadText(const json& text, TextFxPackage& package)
{
    // `text` may be null here, which leaves every field at its default. The is_object test is
    // needed because value() throws on anything else.
    if (const json& selector = Member(text, "selector"); selector.is_object()) {
        if (selector.value("mode", "all") == "range")
            package.selectorMode = TextFxPackage::SelectorMode::Range;
        if (selector.value("shape", "ramp") == "hard")
            package.selectorShape = TextFxPackage::SelectorShape::Hard;
        ReadUnitNumber(Member(selector, "start"), package.selectorStart);
        ReadUnitNumber(Member(selector, "end"), package.selectorEnd);
        package.selectorOffset = ReadTrack(Member(selector, "offset"));
    }
    package.scale = ReadTrack(Member(text, "scale"));
    package.color = ReadTrack(Member(text, "color"));
    package.opacity = ReadTrack(Member(text, "opacity"));
    if (const json& blur = Member(text, "blur"); blur.is_object()) {
        package.blurEnable = blur.value("enable", false);
        package.blurRadius = ReadTrack(Member(blur, "radius"));
    }
}

// The caller has already checked that "src" is a non-empty string.
TextFxLayer ReadLayer(const json& object)
{
    TextFxLayer layer;
    layer.src = QString::fromStdString(object["src"].get<std::string>());
    if (object.value("role", "foreground") == "background")
        layer.role = TextFxLayer::Role::Background;
    if (object.value("alpha", "straight") == "split-horizontal")
        layer.alphaMode = TextFxLayer::AlphaMode::SplitHorizontal;
    // Passing the field as its own fallback keeps the defaults in the struct alone.
    layer.px = object.value("px", layer.px);
    layer.py = object.value("py", layer.py);
    layer.sx = object.value("sx", layer.sx);
    layer.sy = object.value("sy", layer.sy);
    if (const json& play = Member(object, "play"); play.is_object()) {
        layer.playFrom = Unit(play.value("from", layer.playFrom));
        layer.playTo = Unit(play.value("to", layer.playTo));
    }
    layer.opacity = ReadTrack(Member(object, "opacity"));
    return layer;
}

void ReadGlow(const json& glow, TextFxPackage& package)
{
    package.glowEnable = glow.value("enable", false);
    // A colour with fewer than three channels keeps the default, and a fourth channel is ignored.
    if (const json& color = Member(glow, "color"); color.is_array() && color.size() >= 3)
        package.glowColor = {color[0].get<float>(), color[1].get<float>(), color[2].get<float>()};
    package.glowIntensity = ReadTrack(Member(glow, "intensity"));
    ReadUnitNumber(Member(glow, "thresholdLow"), package.glowThresholdLow);
}

/// A uniform Catmull-Rom spline through the keys, so values may overshoot between them.
float Evaluate(const TextFxTrack& track, float time, float fallback, int component = 0)
{
    if (track.empty())
        return fallback;
    const int last = static_cast<int>(track.size()) - 1;
    // The index is clamped, so the first and last keys stand in for neighbours that do not exist.
    // The component is held to count - 1: a colour key with the single value 0.5 gives 0.5 for all
    // four channels.
    const auto value = [&](int index) {
        const TextFxKey& key = track[std::clamp(index, 0, last)];
        return key.values[std::min(component, key.count - 1)];
    };
    // Before the first key and after the last the curve is flat. Beyond these two returns the time
    // lies strictly between the ends, so there are at least two keys and the search below stops
    // inside the track.
    if (time <= track.front().time)
        return value(0);
    if (time >= track.back().time)
        return value(last);

    int next = 1;
    while (time > track[next].time)
        ++next;
    constexpr float kStep = 0.000001f;
    const float span = track[next].time - track[next - 1].time;
    // Keys this close together would make the division useless, so the later one wins.
    if (span <= kStep)
        return value(next);
    // Only the position within the span counts; the spline treats the keys as evenly spaced. For
    // values 0 at time 0 and 1 at time 1, the time 0.25 gives about 0.203 and 0.5 gives 0.5.
    const float u = (time - track[next - 1].time) / span;
    const float p0 = value(next - 2), p1 = value(next - 1), p2 = value(next), p3 = value(next + 1);
    return 0.5f *
           (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u + (3 * p1 - p0 - 3 * p2 + p3) * u * u * u);
}

} // namespace

// Starts from a default package, so absent members are no error. The result is always true; a
// failure shows as an exception, which leaves `package` partly filled.
bool ParseTextFxPackage(const json& manifest, TextFxPackage& package)
{
    package = {};
    // The expansion never goes below 1: [0.5, 2] gives 1 and 2.
    if (const json& expand = Member(manifest, "expand"); expand.is_array() && expand.size() >= 2) {
        package.expandX = std::max(expand[0].get<float>(), 1.f);
        package.expandY = std::max(expand[1].get<float>(), 1.f);
    }
    ReadText(Member(manifest, "text"), package);
    if (const json& layers = Member(manifest, "layers"); layers.is_array()) {
        for (const json& layer : layers) {
            // Member must confirm "src" first, because operator[] on a const object requires the
            // key to exist. Layers without a source are dropped, so later indices count only those
            // kept.
            if (Member(layer, "src").is_string() && layer["src"] != "")
                package.layers.push_back(ReadLayer(layer));
        }
    }
    if (const json& glow = Member(manifest, "glow"); glow.is_object())
        ReadGlow(glow, package);
    return true;
}

TextFxEval EvalTextFx(const TextFxPackage& package, float progress)
{
    const float time = Unit(progress);
    TextFxEval eval;
    // The spline can overshoot below 0, hence the floor here and for the blur radius and glow
    // intensity; opacities are held to 0..1. Colour channels and the selector's offset pass
    // unbounded.
    eval.scale = std::max(Evaluate(package.scale, time, 1), 0.f);
    for (int component = 0; component < 4; ++component)
        eval.color[component] = Evaluate(package.color, time, 1, component);
    // Tells a colour track that happens to be white from no track at all.
    eval.colorKeyed = !package.color.empty();
    eval.opacity = Unit(Evaluate(package.opacity, time, 1));
    eval.blurEnable = package.blurEnable;
    eval.blurRadius = std::max(Evaluate(package.blurRadius, time, 0), 0.f);
    eval.selectorRange = package.selectorMode == TextFxPackage::SelectorMode::Range ? 1 : 0;
    eval.selectorRamp = package.selectorShape == TextFxPackage::SelectorShape::Ramp ? 1 : 0;
    eval.selectorOffset = Evaluate(package.selectorOffset, time, 0);
    eval.selectorStart = package.selectorStart;
    eval.selectorEnd = package.selectorEnd;
    eval.glowEnable = package.glowEnable;
    eval.glowColor = package.glowColor;
    eval.glowIntensity = std::max(Evaluate(package.glowIntensity, time, 0), 0.f);
    eval.glowThresholdLow = package.glowThresholdLow;

    // The index runs on across both lists, so it still points into package.layers: background,
    // foreground, background gives 0 and 2 in one list and 1 in the other.
    int index = 0;
    for (const TextFxLayer& layer : package.layers) {
        // The media's progress runs linearly from playFrom to playTo and may run backwards: from 1
        // to 0, a time of 0.25 gives 0.75.
        const bool foreground = layer.role == TextFxLayer::Role::Foreground;
        (foreground ? eval.foregroundLayers : eval.backgroundLayers)
            .push_back({index++, Unit(Evaluate(layer.opacity, time, 1)),
                        Unit(layer.playFrom + (layer.playTo - layer.playFrom) * time), foreground});
    }
    return eval;
}

void AppendTextFxShaderParams(std::vector<std::uint8_t>& bytes, const TextFxEval& eval)
{
    // The order is a contract with whatever reads the bytes. Twelve floats of 4 bytes are copied
    // as they lie in memory, 48 bytes in all; blur and glow are not among them.
    const float values[] = {eval.scale,          eval.color[0],      eval.color[1],      eval.color[2],
                            eval.color[3],       eval.opacity,       eval.selectorRange, eval.selectorRamp,
                            eval.selectorOffset, eval.selectorStart, eval.selectorEnd,   eval.colorKeyed ? 1.f : 0.f};
    const auto* first = reinterpret_cast<const std::uint8_t*>(values);
    bytes.insert(bytes.end(), first, first + sizeof(values));
}

void TextFxLayerDisplaySize(const TextFxLayer& layer, int mediaWidth, int mediaHeight, float baseWidth, float& width,
                            float& height)
{
    // The floors of 1 keep the division below defined for media of unknown size. A split frame
    // shows only half its width: 1920x540 counts as 960x540, so over a text 400 wide with both
    // scales at 1 the layer is 400x225.
    float pictureWidth = static_cast<float>(std::max(mediaWidth, 1));
    if (layer.alphaMode == TextFxLayer::AlphaMode::SplitHorizontal)
        pictureWidth /= 2;
    width = std::max(layer.sx, 0.f) * std::max(baseWidth, 1.f);
    height =
        static_cast<float>(std::max(mediaHeight, 1)) / std::max(pictureWidth, 1.f) * width * std::max(layer.sy, 0.f);
}
