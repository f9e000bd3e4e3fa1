/*
 * Works out the byte offset of each shader constant by scanning HLSL text with regular expressions
 * and replaying the packing rules with a running cursor. FromHlsl fills the list of constants and
 * the size of each buffer; Add and AddAlias extend the same list, and Find and BufferSize answer
 * from it. The preprocessor is not run, so blocks inside an #ifdef are listed as well.
 */
#include "render/D3D11ConstantLayout.h"

#include <algorithm>
#include <regex>

namespace {

constexpr int kRegisterBytes = 16;

struct ScalarType {
    std::string_view name;
    bool isInteger;
};

constexpr ScalarType kScalarTypes[] = {{"float", false}, {"int", true}, {"uint", true}, {"bool", true}};

int RoundUp(int value, int step)
{
    // For value >= 0 and step > 0: 20 with step 16 gives 35 / 16 * 16 = 32, while 16 stays 16.
    return (value + step - 1) / step * step;
}

/// "float3" is 3 components, "float4x4" 16 (as four registers); 0 for a type that is none of these.
int ComponentsOf(std::string_view type, bool& isInteger)
{
    // No scalar name is the start of another, so the order of the table does not matter.
    // "float3x3" leaves "3x3" and gives 3 * 4 = 12, a full register per row.
    for (const ScalarType& scalar : kScalarTypes) {
        if (!type.starts_with(scalar.name))
            continue;
        isInteger = scalar.isInteger;
        const std::string_view rest = type.substr(scalar.name.size());
        if (rest.empty())
            return 1;
        if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4')
            return rest[0] - '0';
        if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '1' && rest[0] <= '4' && rest[2] >= '1' && rest[2] <= '4')
            return (rest[0] - '0') * 4;
    }
    return 0;
}

} // namespace

D3D11ConstantLayout D3D11ConstantLayout::FromHlsl(std::string_view hlsl)
{
    static const std::regex block(R"(cbuffer\s+\w+\s*:\s*register\s*\(\s*b(\d+)\s*\)\s*\{([^}]*)\})");
    static const std::regex member(R"(^\s*(\w+)\s+(\w+)\s*(?:\[\s*(\d+)\s*\])?\s*;)");
    static const std::regex comment(R"(//[^\n]*|/\*[\s\S]*?\*/)");

    D3D11ConstantLayout layout;
    // A comment before a member would hide it, and every member after it would be placed too early.
    const std::string text = std::regex_replace(std::string(hlsl), comment, " ");
    // The iterator points into `text`, which therefore has to be a named string that outlives the
    // loop.
    for (auto found = std::sregex_iterator(text.begin(), text.end(), block); found != std::sregex_iterator(); ++found) {
        const int slot = std::stoi((*found)[1].str());
        if (slot < 0 || slot >= kSlots)
            continue;
        int cursor = 0;
        const std::string body = (*found)[2].str();
        std::size_t lineStart = 0;
        while (lineStart < body.size()) {
            // Without a further ';' find gives npos, min turns that into the last index, and the
            // rest of the body becomes the final piece.
            const std::size_t lineEnd = std::min(body.find(';', lineStart), body.size() - 1) + 1;
            const std::string line = body.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd;
            std::smatch parts;
            if (!std::regex_search(line, parts, member))
                continue;
            Constant constant{.name = parts[2].str(), .slot = slot};
            constant.components = ComponentsOf(parts[1].str(), constant.isInteger);
            // The size of an unknown type is unknown too, so no later member of this block could
            // be placed. Those before it are kept.
            if (constant.components == 0)
                break;
            const int bytes = 4 * constant.components;
            const bool isMatrix = constant.components > 4;
            if (parts[3].matched || isMatrix) {
                constant.elements = parts[3].matched ? std::stoi(parts[3].str()) : 1;
                cursor = RoundUp(cursor, kRegisterBytes);
                constant.offset = cursor;
                // The last array element is not padded: int3[8] placed at 80 takes 7 * 16 + 12 =
                // 124 bytes and leaves the cursor at 204.
                cursor += isMatrix ? bytes * constant.elements : kRegisterBytes * (constant.elements - 1) + bytes;
                if (isMatrix) {
                    // Four registers of four floats each: as one run of values.
                    constant.elements = 1;
                }
            } else {
                // An int3 after one that ends at 28 would need 12 + 12 bytes of its register, so
                // it moves to 32.
                if (cursor % kRegisterBytes + bytes > kRegisterBytes)
                    cursor = RoundUp(cursor, kRegisterBytes);
                constant.offset = cursor;
                cursor += bytes;
            }
            layout.m_constants.push_back(std::move(constant));
        }
        layout.m_bufferSizes[static_cast<std::size_t>(slot)] = RoundUp(cursor, kRegisterBytes);
    }
    return layout;
}

void D3D11ConstantLayout::AddAlias(std::string_view name, std::string_view existing)
{
    // The entry is copied before push_back, which may reallocate the vector `found` points into. A
    // name already in use keeps its meaning.
    if (const Constant* found = Find(existing); found && !Find(name)) {
        Constant alias = *found;
        alias.name = name;
        m_constants.push_back(std::move(alias));
    }
}

void D3D11ConstantLayout::Add(Constant constant)
{
    if (constant.slot < 0 || constant.slot >= kSlots || Find(constant.name))
        return;
    const int end = constant.offset + kRegisterBytes * (constant.elements - 1) + 4 * constant.components;
    int& size = m_bufferSizes[static_cast<std::size_t>(constant.slot)];
    // The buffer only grows, so a constant added in a gap leaves the size as it is.
    size = std::max(size, RoundUp(end, kRegisterBytes));
    m_constants.push_back(std::move(constant));
}

const D3D11ConstantLayout::Constant* D3D11ConstantLayout::Find(std::string_view name) const
{
    // The pointer is good until the next Add or AddAlias, which may move the entries.
    const auto found = std::ranges::find(m_constants, name, &Constant::name);
    return found != m_constants.end() ? &*found : nullptr;
}

int D3D11ConstantLayout::BufferSize(int slot) const
{
    return slot >= 0 && slot < kSlots ? m_bufferSizes[static_cast<std::size_t>(slot)] : 0;
}
