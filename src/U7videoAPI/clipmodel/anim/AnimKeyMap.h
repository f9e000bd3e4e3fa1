#pragma once

#include <cstddef>
#include <memory>
#include <utility>

/// The keys of a keyframed property: an ordered map that is made only when it is first changed or walked for a
/// change. A clip has a few dozen keyframed properties and most of them never get a key, so an empty one costs a
/// pointer instead of a map.
///
/// Reading through a const reference never makes the map. Any other access makes it first, so that the iterators
/// that one call of a member function sees all belong to the same map. Copies share nothing.
template <class Map>
class AnimKeyMap {
public:
    using key_type = typename Map::key_type;
    using mapped_type = typename Map::mapped_type;
    using value_type = typename Map::value_type;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;

    AnimKeyMap() = default;
    AnimKeyMap(const AnimKeyMap& other) : m_map(other.empty() ? nullptr : std::make_unique<Map>(*other.m_map)) {}
    AnimKeyMap(AnimKeyMap&&) noexcept = default;
    AnimKeyMap& operator=(const AnimKeyMap& other)
    {
        if (this != &other)
            m_map = other.empty() ? nullptr : std::make_unique<Map>(*other.m_map);
        return *this;
    }
    AnimKeyMap& operator=(AnimKeyMap&&) noexcept = default;
    AnimKeyMap& operator=(Map&& map)
    {
        if (map.empty())
            clear();
        else
            Edit() = std::move(map);
        return *this;
    }

    // Reading, without making the map.

    bool empty() const { return !m_map || m_map->empty(); }
    std::size_t size() const { return m_map ? m_map->size() : 0; }
    bool contains(const key_type& key) const { return m_map && m_map->contains(key); }
    const Map& View() const { return m_map ? *m_map : Empty(); }
    operator const Map&() const { return View(); } // NOLINT(google-explicit-constructor)
    const_iterator begin() const { return View().begin(); }
    const_iterator end() const { return View().end(); }
    auto rbegin() const { return View().rbegin(); }
    auto rend() const { return View().rend(); }
    const_iterator find(const key_type& key) const { return View().find(key); }
    const_iterator lower_bound(const key_type& key) const { return View().lower_bound(key); }
    const_iterator upper_bound(const key_type& key) const { return View().upper_bound(key); }

    // Everything else works on the map, which it makes first.

    Map& Edit()
    {
        if (!m_map)
            m_map = std::make_unique<Map>();
        return *m_map;
    }
    operator Map&() { return Edit(); } // NOLINT(google-explicit-constructor)
    iterator begin() { return Edit().begin(); }
    iterator end() { return Edit().end(); }
    auto rbegin() { return Edit().rbegin(); }
    auto rend() { return Edit().rend(); }
    iterator find(const key_type& key) { return Edit().find(key); }
    iterator lower_bound(const key_type& key) { return Edit().lower_bound(key); }
    iterator upper_bound(const key_type& key) { return Edit().upper_bound(key); }
    template <class... Args>
    iterator emplace_hint(const_iterator hint, Args&&... args)
    {
        return Edit().emplace_hint(hint, std::forward<Args>(args)...);
    }
    template <class... Args>
    auto try_emplace(const key_type& key, Args&&... args)
    {
        return Edit().try_emplace(key, std::forward<Args>(args)...);
    }
    template <class Value>
    auto insert_or_assign(const key_type& key, Value&& value)
    {
        return Edit().insert_or_assign(key, std::forward<Value>(value));
    }
    auto erase(const_iterator position) { return Edit().erase(position); }
    auto erase(const_iterator first, const_iterator last) { return Edit().erase(first, last); }
    std::size_t erase(const key_type& key) { return m_map ? m_map->erase(key) : 0; }
    auto extract(const key_type& key) { return Edit().extract(key); }
    void clear()
    {
        if (m_map)
            m_map->clear();
    }

private:
    static const Map& Empty()
    {
        static const Map empty;
        return empty;
    }

    std::unique_ptr<Map> m_map;
};
