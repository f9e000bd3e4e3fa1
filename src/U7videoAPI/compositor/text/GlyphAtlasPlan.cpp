/*
 * Gives each glyph the first tile where its box, effects included, is clear of the glyphs already
 * there, then arranges the tiles as a grid. Tile layouts and the animation's table are read off
 * that plan afterwards. They pair its glyphs with the characters by order alone, so they need the
 * same text and size the plan was made from.
 */
#include "compositor/text/GlyphAtlasPlan.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxGroups = 16;
constexpr int kMaxAtlasSide = 8192;
constexpr std::size_t kLayerKindsInTable = 8;
constexpr double kGlyphMarginPx = 8;

// Listed from the bottom up with the fill last, so the list is never empty. The extrusion must
// stay ahead of the outlines, because rings around a solid are cut from a field made with it.
std::vector<GlyphAtlasPlan::Layer> LayersOf(const TextEffects& effects)
{
    std::vector<GlyphAtlasPlan::Layer> layers;
    if (effects.shadow)
        layers.push_back({GlyphLayerKind::Shadow});
    if (effects.extrusion)
        layers.push_back({GlyphLayerKind::Extrusion});
    if (effects.bloom)
        layers.push_back({GlyphLayerKind::Glow});
    const auto outlineKind =
        effects.OutlineOutsideExtrude() ? GlyphLayerKind::OutlineOutsideExtrude : GlyphLayerKind::Outline;
    for (const Outline& outline : effects.outlines)
        layers.push_back({outlineKind, outline});
    layers.push_back({GlyphLayerKind::Fill});
    return layers;
}

/// All that a glyph and its effects can cover of the image.
QRectF ExtendedBox(QRectF glyph, const DecoratedLetterParam& param, const TextEffects& effects)
{
    // The whole image is sheared, so a glyph leans and also moves the further the higher it stands.
    const double margin = glyph.height() * param.Slant() + kGlyphMarginPx;
    // With y upward, a slant of 0.25 moves a glyph whose box starts at y 200 by 50 to the right;
    // the lean over its own height is in the margin.
    glyph.translate(glyph.y() * param.Slant(), 0);

    const int outline = WidestOutline(effects.outlines);
    const bool aroundSolid = effects.OutlineOutsideExtrude();
    QRectF box = InflateBox(glyph, margin + (aroundSolid ? 0 : outline));
    // A ring around the solid starts from the swept box, so its width is added only after the
    // union with the extrusion's far end. Otherwise the first box already holds it.
    if (const auto& solid = effects.extrusion)
        box = InflateBox(box | box.translated(solid->Direction() * solid->Depth()), (aroundSolid ? outline : 0) + 1);
    if (const auto& shadow = effects.shadow) {
        // A blur of 25 reaches 36 pixels; a negative one counts as 0, which keeps the root
        // defined.
        const double softness = std::sqrt(std::max(shadow->blur, 0)) * 7.2;
        box |= InflateBox(glyph, softness + shadow->Radius() + 2 + margin).translated(shadow->Shift());
    }
    if (effects.bloom)
        box |= InflateBox(glyph, effects.bloom->Reach() + margin);
    return box & QRectF(QPointF(), param.size);
}

// Ends at the latest at a tile without glyphs. If B overlaps A and C is clear of A, they get tiles
// 0, 1 and 0.
int FirstTileWithRoom(const GlyphAtlasPlan& plan, const QRectF& box)
{
    int tile = 0;
    const auto isInTheWay = [&](const GlyphAtlasPlan::Glyph& other) {
        return other.tile == tile && other.box.intersects(InflateBox(box, 1));
    };
    while (std::ranges::any_of(plan.glyphs, isInTheWay))
        ++tile;
    return tile;
}

/// The character alone, with the stretch of its line from its own start to the next one's.
LineLayout OwnLine(const LineLayout& line, Character character, bool horizontal)
{
    const auto position = horizontal ? &Character::x : &Character::y;
    const int extent = std::max(horizontal ? line.width : line.height, 0);
    const int start = std::clamp(character.*position, 0, extent);
    // The first character also takes what lies before it, and the last runs to the line's end.
    // Starts of 5, 40 and 80 in a width of 120 give 0 to 40, 40 to 80 and 80 to 120.
    int begin = 0;
    int end = extent;
    for (const Character& other : line.characters) {
        const int otherStart = std::clamp(other.*position, 0, extent);
        if (otherStart < start)
            begin = start;
        else if (otherStart > start)
            end = std::min(end, otherStart);
    }

    // The line's origin moves forward by the same amount, so the glyph stays where it was in the
    // image.
    character.*position -= begin;
    if (horizontal)
        return {line.x + begin, line.y, end - begin, line.height, {character}};
    return {line.x, line.y + begin, line.width, end - begin, {character}};
}

} // namespace

std::optional<GlyphAtlasPlan> PlanGlyphLayerAtlas(const DecoratedLetterParam& param, const TextEffects& effects)
{
    GlyphAtlasPlan plan;
    plan.layers = LayersOf(effects);
    for (const LineLayout& line : param.lines) {
        for (const Character& character : line.characters) {
            if (std::ssize(plan.glyphs) == GlyphTable::kMaxGlyphs)
                return std::nullopt;
            const QRectF box = ExtendedBox(GlyphBoxPx(param, line, character), param, effects);
            plan.glyphs.push_back({FirstTileWithRoom(plan, box), box});
            plan.groupCount = std::max(plan.groupCount, plan.glyphs.back().tile + 1);
        }
    }
    // An empty or too wide image must be refused before the divisions below, which need at least
    // one column.
    if (plan.glyphs.empty() || plan.groupCount > kMaxGroups || param.size.isEmpty() ||
        param.size.width() > kMaxAtlasSide)
        return std::nullopt;

    // Five tiles of an image 1920 wide give 8192 / 1920 = 4 columns and (5 + 3) / 4 = 2 rows, so
    // the height may be at most 4096.
    plan.columns = std::min(kMaxAtlasSide / param.size.width(), plan.groupCount);
    plan.rows = (plan.groupCount + plan.columns - 1) / plan.columns;
    if (param.size.height() > kMaxAtlasSide / plan.rows)
        return std::nullopt;
    return plan;
}

std::vector<LineLayout> GlyphGroupLayout(const DecoratedLetterParam& param, const GlyphAtlasPlan& plan, int group)
{
    std::vector<LineLayout> lines;
    auto glyph = plan.glyphs.begin();
    for (const LineLayout& line : param.lines) {
        for (const Character& character : line.characters) {
            // The iterator advances for characters of other tiles too, or the pairing would slip.
            if ((glyph++)->tile == group)
                lines.push_back(OwnLine(line, character, param.horizontal));
        }
    }
    return lines;
}

void AppendAtlasToGlyphTable(GlyphTable& table, const GlyphAtlasPlan& plan, QSize size)
{
    const auto append = [&](auto number) { table.values.push_back(static_cast<float>(number)); };
    append(plan.columns);
    append(plan.rows);
    append(plan.layers.size());
    append(0);
    // Unused slots are filled with 0, so the boxes that follow start at a fixed place; the count
    // above tells a filler from a shadow, which is 0 as well.
    for (std::size_t index = 0; index < kLayerKindsInTable; ++index)
        append(index < plan.layers.size() ? static_cast<int>(plan.layers[index].kind) : 0);

    QRectF content;
    for (const GlyphAtlasPlan::Glyph& glyph : plan.glyphs)
        content |= glyph.box;
    table.Append(BoxToUv(content, size));
    for (const GlyphAtlasPlan::Glyph& glyph : plan.glyphs) {
        append(glyph.tile);
        table.Append(BoxToUv(glyph.box, size));
    }
}
