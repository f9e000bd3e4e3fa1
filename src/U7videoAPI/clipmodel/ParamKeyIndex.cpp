#include "clipmodel/ParamKeyIndex.h"

#include <algorithm>
#include <cstring>

namespace {

/// Parameter keys are short, and differ mostly at their two ends, so their first and last eight bytes and their
/// length make a hash that is cheap to compute. Keys that share all three only cost a further comparison.
std::uint64_t HashKey(std::string_view key)
{
    constexpr std::size_t kPart = sizeof(std::uint64_t);
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    // Copies of a fixed length, which compile to a load: a draft's maps are looked up by the thousand.
    if (key.size() >= kPart) {
        std::memcpy(&head, key.data(), kPart);
        std::memcpy(&tail, key.data() + key.size() - kPart, kPart);
    } else {
        for (std::size_t i = 0; i < key.size(); ++i)
            head |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * i);
    }
    std::uint64_t hash = head * 0x9E3779B97F4A7C15ULL ^ (tail + key.size()) * 0xC2B2AE3D27D4EB4FULL;
    hash ^= hash >> 29;
    return hash * 0x165667B19E3779F9ULL;
}

} // namespace

void ParamKeyIndex::Add(std::string key)
{
    const int position = Size();
    if (const int first = Find(key); first != kNone) {
        int last = first;
        while (m_next[static_cast<std::size_t>(last)] != kNone)
            last = m_next[static_cast<std::size_t>(last)];
        m_next[static_cast<std::size_t>(last)] = position;
        m_keys.push_back(std::move(key));
        m_next.push_back(kNone);
        return;
    }
    m_keys.push_back(std::move(key));
    m_next.push_back(kNone);
    // At most half full, so that a search meets a free slot soon.
    if (m_slots.size() < 2 * m_keys.size()) {
        Rehash();
        return;
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = HashKey(m_keys.back()) & mask;
    while (m_slots[slot] != kNone)
        slot = (slot + 1) & mask;
    m_slots[slot] = position;
}

void ParamKeyIndex::Rehash()
{
    std::size_t size = 16;
    while (size < 4 * m_keys.size())
        size *= 2;
    m_slots.assign(size, kNone);
    const std::size_t mask = size - 1;
    for (int position = 0; position < Size(); ++position) {
        const std::string& key = m_keys[static_cast<std::size_t>(position)];
        std::size_t slot = HashKey(key) & mask;
        bool repeated = false;
        for (; m_slots[slot] != kNone; slot = (slot + 1) & mask) {
            if (m_keys[static_cast<std::size_t>(m_slots[slot])] == key) {
                repeated = true;
                break;
            }
        }
        if (!repeated)
            m_slots[slot] = position;
    }
}

int ParamKeyIndex::Find(std::string_view key) const
{
    if (m_slots.empty())
        return kNone;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = HashKey(key) & mask;; slot = (slot + 1) & mask) {
        const int position = m_slots[slot];
        if (position == kNone || m_keys[static_cast<std::size_t>(position)] == key)
            return position;
    }
}

void ParamKeyIndex::Collect(const ParamMap& params, std::span<const std::string*> texts) const
{
    std::fill(texts.begin(), texts.end(), nullptr);
    for (const auto& [key, text] : params) {
        for (int position = Find(key); position != kNone; position = Next(position))
            texts[static_cast<std::size_t>(position)] = &text;
    }
}
