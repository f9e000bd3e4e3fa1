#pragma once

#include "clipmodel/ParamMap.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The positions of a fixed list of parameter keys, found by hash. A reader that knows many keys walks the few
/// entries of a map once and finds each of them here, instead of looking every key it knows up in the map.
///
/// Built once, then immutable, so any thread may use it.
class ParamKeyIndex {
public:
    static constexpr int kNone = -1;

    /// The key gets the next position, 0 for the first. A key may be added more than once.
    void Add(std::string key);
    int Size() const { return static_cast<int>(m_keys.size()); }
    const std::string& Key(int position) const { return m_keys[static_cast<std::size_t>(position)]; }

    /// The first position of `key`, or kNone.
    int Find(std::string_view key) const;
    /// The next position with the same key as `position`, or kNone.
    int Next(int position) const { return m_next[static_cast<std::size_t>(position)]; }

    /// Puts into `texts`, by position, the text of each key that `params` holds, and null for every other key.
    /// `texts` holds at least Size() entries.
    void Collect(const ParamMap& params, std::span<const std::string*> texts) const;

private:
    void Rehash();

    std::vector<std::string> m_keys;
    /// By position: the next position of the same key.
    std::vector<int> m_next;
    /// Open addressing: the first position of each distinct key, kNone where free. A power of two in size.
    std::vector<int> m_slots;
};
