#pragma once

#include "clipmodel/ParamKeyIndex.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7DraftParam.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Parameters are declared once, and the table both writes and reads them:
//
//     const ParamTable<Backdrop>& Backdrop::Params()
//     {
//         static const ParamTable<Backdrop> table = {
//             Param("enabled", &Backdrop::m_enabled, false),
//             Param("opacity", &Backdrop::m_opacity, 100),          // a keyframed property: its static value
//             Param("blur", &Backdrop::m_blur, 40).Range(0, 100).ResetWhenMissing(),
//             Param("angle", [](auto& self) -> auto& { return self.m_shadow.angle; }, 135),
//             Param("fade_in", &Backdrop::GetFadeIn, &Backdrop::SetFadeIn, 0.0f),
//             Param("tint", &Backdrop::m_tint, Qt::black).As(HexName, ParseHexName),
//         };
//         return table;
//     }
//
// The value's type is the field's or the getter's; its text form is that of U7DraftParam unless As() gives another.
//
// Where a stream record (see StreamIO.h) holds the values of a table's rows in the rows' order, the table writes and
// reads that group too, each value in its own type:
//
//     void serialize(QDataStream& out) const { Backdrop::Params().Stream(*this, StreamWriter(out)); }
//
// A row added to such a table adds a field to that record, in its middle unless the group comes last, and records
// written before must still be read.

namespace ParamDetail {

template <class Field>
auto& Plain(Field& field)
{
    if constexpr (requires { field.StaticValue(); })
        return field.StaticValue();
    else
        return field;
}

template <class Field>
struct FieldAccess {
    const auto& Get(const auto& owner) const { return Plain(std::invoke(field, owner)); }
    void Set(auto& owner, const auto& value) const { Plain(std::invoke(field, owner)) = value; }
    Field field;
};

template <class Getter, class Setter>
struct MethodAccess {
    auto Get(const auto& owner) const { return std::invoke(getter, owner); }
    void Set(auto& owner, const auto& value) const { std::invoke(setter, owner, value); }
    Getter getter;
    Setter setter;
};

struct StandardCodec {
    std::string Write(const auto& value) const { return U7DraftParam::ToText(value); }
    template <class Value>
    std::optional<Value> Read(const std::string& text) const
    {
        Value value = U7DraftParam::FromText<Value>(text);
        if constexpr (std::is_same_v<Value, QColor>) {
            if (!value.isValid())
                return std::nullopt;
        }
        return value;
    }
};

template <class Writer, class Reader>
struct CustomCodec {
    std::string Write(const auto& value) const { return writer(value); }
    template <class Value>
    std::optional<Value> Read(const std::string& text) const
    {
        return reader(text);
    }
    Writer writer;
    Reader reader;
};

struct Rules {
    template <class Value>
    Value Limit(const Value& value) const
    {
        if constexpr (std::is_arithmetic_v<Value> && !std::is_same_v<Value, bool>) {
            // In this order a NaN becomes the lower bound.
            if (range)
                return std::min(std::max(static_cast<Value>(range->first), value), static_cast<Value>(range->second));
        }
        return value;
    }

    std::optional<std::pair<double, double>> range;
    bool resetWhenMissing = false;
    bool always = false;
};

} // namespace ParamDetail

/// One row of a ParamTable; made by Param().
template <class Access, class Default, class Codec = ParamDetail::StandardCodec>
struct ParamRow {
    /// A number that is read is clamped to this range.
    ParamRow Range(double min, double max) &&
    {
        rules.range = {min, max};
        return std::move(*this);
    }
    /// A map without the key sets the default. Otherwise it leaves the value alone.
    ParamRow ResetWhenMissing() &&
    {
        rules.resetWhenMissing = true;
        return std::move(*this);
    }
    /// Written even when it has its default.
    ParamRow Always() &&
    {
        rules.always = true;
        return std::move(*this);
    }
    /// Another text form. `writer` makes a std::string of the value; `reader` makes the value of a std::string, or
    /// a std::optional of it, where nothing leaves the value alone (as a malformed colour does in the standard form).
    template <class Writer, class Reader>
    ParamRow<Access, Default, ParamDetail::CustomCodec<Writer, Reader>> As(Writer writer, Reader reader) &&
    {
        return {std::move(key), access, defaultValue, {writer, reader}, rules};
    }

    std::string key;
    Access access;
    Default defaultValue;
    Codec codec{};
    ParamDetail::Rules rules{};
};

/// `field` is a pointer to a member, or a generic lambda that gives a reference into the owner.
template <class Field, class Default>
ParamRow<ParamDetail::FieldAccess<Field>, Default> Param(std::string key, Field field, Default defaultValue)
{
    return {std::move(key), {field}, defaultValue};
}

/// `getter` and `setter` are member functions, or lambdas that take the owner first.
template <class Getter, class Setter, class Default>
ParamRow<ParamDetail::MethodAccess<Getter, Setter>, Default> Param(std::string key, Getter getter, Setter setter,
                                                                   Default defaultValue)
{
    return {std::move(key), {getter, setter}, defaultValue};
}

/// The parameters of an `Owner`. Rows are read in their order. Immutable once built, so any thread may use it.
template <class Owner>
class ParamTable {
public:
    /// A row bound to `Owner`.
    class Entry {
    public:
        template <class Access, class Default, class Codec>
        Entry(const ParamRow<Access, Default, Codec>& row) // NOLINT(google-explicit-constructor)
        {
            using Value = std::remove_cvref_t<decltype(row.access.Get(std::declval<const Owner&>()))>;
            const auto defaultValue = static_cast<Value>(row.defaultValue);
            m_write = [=](const Owner& owner, ParamMap& params, bool onlyIfChanged) {
                const Value& value = row.access.Get(owner);
                if (!onlyIfChanged || row.rules.always || !(value == defaultValue))
                    params[row.key] = row.codec.Write(value);
            };
            m_key = row.key;
            m_readsWhenMissing = row.rules.resetWhenMissing;
            m_read = [=](Owner& owner, const std::string* text) {
                if (text) {
                    if (const auto value = row.codec.template Read<Value>(*text))
                        row.access.Set(owner, row.rules.Limit(*value));
                } else if (row.rules.resetWhenMissing) {
                    row.access.Set(owner, defaultValue);
                }
            };
            m_reset = [=](Owner& owner) { row.access.Set(owner, defaultValue); };
            if constexpr (kStreamable<Value>) {
                m_streamOut = [=](const Owner& owner, StreamWriter& out) { out(row.access.Get(owner)); };
                m_streamIn = [=](Owner& owner, StreamReader& in) {
                    row.access.Set(owner, in.Next<Value>(row.access.Get(owner)));
                };
            }
        }

    private:
        friend class ParamTable;

        std::string m_key;
        bool m_readsWhenMissing = false;
        std::function<void(const Owner&, ParamMap&, bool)> m_write;
        /// With the row's text, or null when the map has none.
        std::function<void(Owner&, const std::string*)> m_read;
        std::function<void(Owner&)> m_reset;
        /// Null for a value that a stream record cannot hold.
        std::function<void(const Owner&, StreamWriter&)> m_streamOut;
        std::function<void(Owner&, StreamReader&)> m_streamIn;
    };

    ParamTable() = default;
    ParamTable(std::initializer_list<Entry> entries)
    {
        for (const Entry& entry : entries)
            Add(entry);
    }
    /// The rows of `rows`, after those that the table has.
    void Add(const ParamTable& rows)
    {
        for (const Entry& entry : rows.m_entries)
            Add(entry);
    }
    /// For rows made in a loop.
    void Add(Entry entry)
    {
        const int index = static_cast<int>(m_entries.size());
        m_byKey.Add(entry.m_key);
        if (entry.m_readsWhenMissing)
            m_readsWhenMissing.push_back(index);
        m_entries.push_back(std::move(entry));
    }

    /// With `onlyIfChanged`, values that equal their default are left out.
    void Write(const Owner& owner, ParamMap& params, bool onlyIfChanged) const
    {
        for (const Entry& entry : m_entries)
            entry.m_write(owner, params, onlyIfChanged);
    }
    void Read(Owner& owner, const ParamMap& params) const
    {
        // Each key of the map finds its rows at once, however many rows a kind has; most maps hold few of them. The
        // rows are then read in their order, as some bound a value by what was read before it.
        struct Found {
            int row;
            const std::string* text;
        };
        std::array<std::byte, 32 * sizeof(Found)> buffer;
        std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
        std::pmr::vector<Found> found(&arena);
        found.reserve(params.size());
        for (const auto& [key, text] : params) {
            for (int row = m_byKey.Find(key); row != ParamKeyIndex::kNone; row = m_byKey.Next(row))
                found.push_back({row, &text});
        }
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.row < b.row; });

        auto missing = m_readsWhenMissing.begin();
        const auto readMissingBefore = [&](int row) {
            for (; missing != m_readsWhenMissing.end() && *missing < row; ++missing)
                m_entries[static_cast<std::size_t>(*missing)].m_read(owner, nullptr);
        };
        for (const auto& [row, text] : found) {
            readMissingBefore(row);
            if (missing != m_readsWhenMissing.end() && *missing == row)
                ++missing;
            m_entries[static_cast<std::size_t>(row)].m_read(owner, text);
        }
        readMissingBefore(static_cast<int>(m_entries.size()));
    }
    /// For a reader that finds the keys of several tables in one walk of a map (see ParamKeyIndex): `texts` holds the
    /// text of each row's key by row, null where the map has none. The same as reading the map.
    void Read(Owner& owner, std::span<const std::string* const> texts) const
    {
        for (std::size_t row = 0; row < m_entries.size(); ++row) {
            if (texts[row] || m_entries[row].m_readsWhenMissing)
                m_entries[row].m_read(owner, texts[row]);
        }
    }
    /// Writes the value of each row, in the rows' order and the values' own types, as a group of a stream record.
    void Stream(const Owner& owner, StreamWriter out) const
    {
        for (const Entry& entry : m_entries)
            Streamed(entry.m_streamOut)(owner, out);
    }
    /// Reads the group that Stream() writes, without the rows' ranges, and true when it was read whole. Each row is set
    /// to what was read, through its setter if it has one; once the stream has failed, to the value it has.
    bool Stream(Owner& owner, StreamReader in) const
    {
        for (const Entry& entry : m_entries)
            Streamed(entry.m_streamIn)(owner, in);
        return in.Ok();
    }
    int Size() const { return static_cast<int>(m_entries.size()); }
    const std::string& Key(int row) const { return m_entries[static_cast<std::size_t>(row)].m_key; }

    /// Gives every parameter its default.
    void Reset(Owner& owner) const
    {
        for (const Entry& entry : m_entries)
            entry.m_reset(owner);
    }

private:
    template <class Function>
    const Function& Streamed(const Function& function) const
    {
        if (!function)
            qFatal("ParamTable: a row whose value a stream record cannot hold");
        return function;
    }

    std::vector<Entry> m_entries;
    /// Indexes of m_entries by their keys.
    ParamKeyIndex m_byKey;
    /// In ascending order: the rows that a map without their key still reads.
    std::vector<int> m_readsWhenMissing;
};
