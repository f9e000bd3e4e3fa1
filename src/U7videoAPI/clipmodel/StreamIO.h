#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>

#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The binary records of clips, keyframes and snapshots. They also arrive through the clipboard, so a reader trusts
// nothing. Writer and reader are called alike, so one list of fields can serve both directions:
//
//     static void Fields(auto& self, auto io) { io(self.m_enabled, self.m_opacity.StaticValue(), self.m_points); }
//     void serialize(QDataStream& out) const { Fields(*this, StreamWriter(out)); }
//     void deserialize(QDataStream& in) { Fields(*this, StreamReader(in)); }
//
// Beyond what QDataStream knows: std::int64_t; an enum as its underlying integer; a std::string as a QByteArray; a
// std::vector, std::set or QList as a 32-bit count and its elements.

/// A QDataStream over bytes in memory, in the one version that all records use.
class RecordStream : public QDataStream {
public:
    /// Writes into `bytes`.
    explicit RecordStream(QByteArray* bytes) : QDataStream(bytes, QIODevice::WriteOnly) { setVersion(kVersion); }
    /// Reads `bytes`.
    explicit RecordStream(const QByteArray& bytes) : QDataStream(bytes) { setVersion(kVersion); }

private:
    static constexpr Version kVersion = Qt_6_0;
};

namespace StreamDetail {

template <class T>
inline constexpr bool kIsList = false;
template <class T>
inline constexpr bool kIsList<std::vector<T>> = true;
template <class T>
inline constexpr bool kIsList<std::set<T>> = true;
template <class T>
inline constexpr bool kIsList<QList<T>> = true;

template <class T>
constexpr bool IsStreamable()
{
    if constexpr (std::is_enum_v<T> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::string>)
        return true;
    else if constexpr (kIsList<T>)
        return IsStreamable<typename T::value_type>();
    else
        return requires(QDataStream& stream, T& value, const T& given) {
            stream << given;
            stream >> value;
        };
}

} // namespace StreamDetail

/// Whether StreamWriter and StreamReader know the type.
template <class T>
inline constexpr bool kStreamable = StreamDetail::IsStreamable<T>();

class StreamWriter {
public:
    explicit StreamWriter(QDataStream& stream) : m_stream(stream) {}

    void operator()(const auto&... fields) { (WriteField(fields), ...); }
    void Count(std::size_t count) { m_stream << static_cast<qint32>(count); }

private:
    template <class T>
    void WriteField(const T& field)
    {
        if constexpr (std::is_enum_v<T>) {
            WriteField(static_cast<std::underlying_type_t<T>>(field));
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            m_stream << static_cast<qint64>(field);
        } else if constexpr (std::is_same_v<T, std::string>) {
            m_stream << QByteArray::fromStdString(field);
        } else if constexpr (StreamDetail::kIsList<T>) {
            Count(static_cast<std::size_t>(field.size()));
            for (const typename T::value_type& element : field)
                WriteField(element);
        } else {
            m_stream << field;
        }
    }

    QDataStream& m_stream;
};

/// Once a read has failed the stream stays failed, and that field and all later ones keep their values.
class StreamReader {
public:
    explicit StreamReader(QDataStream& stream) : m_stream(stream) {}

    /// True when every field was read.
    bool operator()(auto&... fields)
    {
        (ReadField(fields), ...);
        return Ok();
    }
    /// `fallback` when the read fails.
    template <class T>
    T Next(T fallback = {})
    {
        ReadField(fallback);
        return fallback;
    }
    /// A 32-bit count of items that take at least `minItemBytes` each. A count that is negative, or too large for
    /// the rest of the stream, fails the stream and gives 0.
    int Count(int minItemBytes = 1) { return Bound(Next<qint32>(), minItemBytes); }
    /// The same check for a count that was read some other way.
    int Bound(int count, int minItemBytes)
    {
        if (Ok() && count >= 0 && qint64{count} * minItemBytes <= m_stream.device()->bytesAvailable())
            return count;
        Fail();
        return 0;
    }

    bool Ok() const { return m_stream.device() && m_stream.status() == QDataStream::Ok; }
    /// Whether an optional trailing group follows.
    bool HasMore() const { return Ok() && !m_stream.atEnd(); }
    void Fail() { m_stream.setStatus(QDataStream::ReadCorruptData); }

private:
    template <class T>
    void ReadField(T& field)
    {
        if (!Ok())
            return;
        T value = ReadValue<T>();
        if (Ok())
            field = std::move(value);
    }

    template <class T>
    T ReadValue()
    {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(ReadValue<std::underlying_type_t<T>>());
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return ReadValue<qint64>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            return ReadValue<QByteArray>().toStdString();
        } else if constexpr (StreamDetail::kIsList<T>) {
            T list;
            for (int left = Count(); left > 0 && Ok(); --left)
                list.insert(list.end(), ReadValue<typename T::value_type>());
            return list;
        } else {
            T value{};
            m_stream >> value;
            return value;
        }
    }

    QDataStream& m_stream;
};
