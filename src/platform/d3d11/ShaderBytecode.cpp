/*
 * Turns a ShaderBytecode into one flat run of bytes and back, and gives shader varyings their
 * locations. Serialize appends words and length-prefixed texts through Writer, and Parse takes
 * them off through Reader in exactly the same order, so a change to one needs the same change in
 * the other. Reader remembers its first failure, which lets Parse read straight through and judge
 * the result at the end. VaryingLocation stands apart from both: it works from the semantic and
 * index alone and keeps no state.
 */
#include "ShaderBytecode.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace d3d11_detail {
namespace {

constexpr std::uint32_t kMagic = 0x43584c56; // "VLXC"
// Parse accepts this value only, so a change to the layout needs a new number here, or older bytes
// would be read by the wrong rules.
constexpr std::uint32_t kVersion = 2;

// Words go out in the machine's own byte order with no padding between fields. A text is its
// length and then its characters without a terminator, so "ab" takes 4 + 2 = 6 bytes.
class Writer {
public:
    void Word(std::uint32_t value) { Bytes(&value, sizeof value); }
    void Text(const std::string& text)
    {
        Word(static_cast<std::uint32_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    void Bytes(const void* data, std::size_t size)
    {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), begin, begin + size);
    }
    std::vector<std::uint8_t> m_bytes;
};

/// Reads what Writer wrote; any read past the end leaves it failed.
class Reader {
public:
    Reader(const void* bytes, std::size_t length) : m_at(static_cast<const std::uint8_t*>(bytes)), m_left(length) {}
    bool Failed() const { return m_failed; }
    std::uint32_t Word()
    {
        // Stays 0 when the read fails, so callers get a defined value.
        std::uint32_t value = 0;
        Bytes(&value, sizeof value);
        return value;
    }
    std::string Text()
    {
        const std::uint32_t size = Word();
        // Checked before the string is made, so a damaged length cannot ask for up to 4 GB of
        // memory.
        if (size > m_left) {
            m_failed = true;
            return {};
        }
        std::string text(size, '\0');
        Bytes(text.data(), size);
        return text;
    }
    /// A count of records of at least `recordSize` bytes each that can still be there.
    std::uint32_t Count(std::size_t recordSize)
    {
        const std::uint32_t count = Word();
        // Dividing what is left avoids the overflow that multiplying the count could bring. With
        // 40 bytes left and records of 16, a count of 2 passes and 3 fails.
        if (count > m_left / recordSize)
            m_failed = true;
        return m_failed ? 0 : count;
    }

private:
    void Bytes(void* out, std::size_t size)
    {
        if (m_failed || size > m_left) {
            m_failed = true;
            return;
        }
        std::memcpy(out, m_at, size);
        m_at += size;
        m_left -= size;
    }
    const std::uint8_t* m_at;
    std::size_t m_left;
    bool m_failed = false;
};

} // namespace

std::vector<std::uint8_t> ShaderBytecode::Serialize() const
{
    Writer out;
    out.Word(kMagic);
    out.Word(kVersion);
    out.Word(static_cast<std::uint32_t>(stage));
    out.Text(glsl);
    out.Word(static_cast<std::uint32_t>(units.size()));
    for (const TextureUnit& unit : units) {
        out.Word(unit.unit);
        out.Word(unit.textureRegister);
        // A register of -1 goes out as 0xFFFFFFFF, and the cast in Parse brings it back as -1.
        out.Word(static_cast<std::uint32_t>(unit.samplerRegister));
        out.Word(static_cast<std::uint32_t>(unit.shape));
    }
    out.Word(static_cast<std::uint32_t>(inputs.size()));
    for (const VertexInput& input : inputs) {
        out.Text(input.semantic);
        out.Word(input.semanticIndex);
        out.Word(input.location);
    }
    out.Word(static_cast<std::uint32_t>(blocks.size()));
    for (const ConstantBlock& block : blocks) {
        out.Text(block.name);
        out.Word(block.bRegister);
        out.Word(block.size);
        out.Word(static_cast<std::uint32_t>(block.members.size()));
        for (const ConstantMember& member : block.members) {
            out.Text(member.name);
            // The order in this list is the stored order, which Parse repeats field by field.
            for (const std::uint32_t word : {member.offset, member.size, static_cast<std::uint32_t>(member.kind),
                                             member.rows, member.columns, member.elements})
                out.Word(word);
        }
    }
    return out.Take();
}

std::optional<ShaderBytecode> ShaderBytecode::Parse(const void* bytes, std::size_t length)
{
    if (!bytes)
        return std::nullopt;
    Reader in(bytes, length);
    if (in.Word() != kMagic || in.Word() != kVersion)
        return std::nullopt;
    ShaderBytecode code;
    const std::uint32_t stage = in.Word();
    if (stage > static_cast<std::uint32_t>(ShaderStage::Compute))
        return std::nullopt;
    code.stage = static_cast<ShaderStage>(stage);
    code.glsl = in.Text();
    // The smallest record is four words. The other counts follow the same rule with empty texts:
    // 12 for an input, 16 for a block with no members, 28 for a member.
    const std::uint32_t unitCount = in.Count(16);
    for (std::uint32_t i = 0; i < unitCount; ++i) {
        TextureUnit unit;
        unit.unit = in.Word();
        unit.textureRegister = in.Word();
        unit.samplerRegister = static_cast<std::int32_t>(in.Word());
        unit.shape =
            in.Word() == static_cast<std::uint32_t>(SamplerShape::Volume) ? SamplerShape::Volume : SamplerShape::Flat;
        code.units.push_back(unit);
    }
    const std::uint32_t inputCount = in.Count(12);
    for (std::uint32_t i = 0; i < inputCount; ++i) {
        VertexInput input;
        input.semantic = in.Text();
        input.semanticIndex = in.Word();
        input.location = in.Word();
        code.inputs.push_back(std::move(input));
    }
    const std::uint32_t blockCount = in.Count(16);
    for (std::uint32_t i = 0; i < blockCount; ++i) {
        ConstantBlock block;
        block.name = in.Text();
        block.bRegister = in.Word();
        block.size = in.Word();
        const std::uint32_t memberCount = in.Count(28);
        for (std::uint32_t m = 0; m < memberCount; ++m) {
            ConstantMember member;
            member.name = in.Text();
            member.offset = in.Word();
            member.size = in.Word();
            // Clamped to the last kind, Bool, so that the enum never holds a value without a name:
            // a stored 7 becomes 3.
            member.kind = static_cast<ConstantKind>(std::min<std::uint32_t>(in.Word(), 3));
            member.rows = in.Word();
            member.columns = in.Word();
            member.elements = in.Word();
            block.members.push_back(std::move(member));
        }
        code.blocks.push_back(std::move(block));
    }
    // One check covers every read above, since a failed Reader yields only zeros, empty texts and
    // zero counts. Empty GLSL is refused as well, even when all the reads succeeded.
    if (in.Failed() || code.glsl.empty())
        return std::nullopt;
    return code;
}

std::uint32_t VaryingLocation(const std::string& semantic, std::uint32_t index)
{
    std::string upper = semantic;
    // Upper case makes "TexCoord" and "TEXCOORD" meet in the same location. The unsigned char
    // parameter matters, because toupper is undefined for negative values other than EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (upper == "TEXCOORD")
        return std::min(index, 15u);
    // Locations 16 to 19, just after the 0 to 15 of TEXCOORD; a COLOR index of 5 is held to 3 and
    // gives 19.
    if (upper == "COLOR")
        return 16 + std::min(index, 3u);
    // Any other name: a slot of its own from a hash of the name, away from the two above.
    std::uint32_t hash = 2166136261u;
    for (const char c : upper)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // Falls in 20 to 29. A hash ending in the digit 8 with index 3 gives 20 + 1 = 21.
    return 20 + (hash + index) % 10;
}

} // namespace d3d11_detail
