#include "project/JsonPullReader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Text is looked at many bytes at a time, for the bytes of one kind. `Word` gives a mask with the high bit of every
// such byte of a word: the byte lowest in value that it marks is always one of them; above it a borrow may mark others.
// Where there is SSE2, `Block` marks them exactly, sixteen at a time.

std::uint64_t BytesEqual(std::uint64_t word, char byte)
{
    const std::uint64_t other = word ^ (static_cast<unsigned char>(byte) * kOnes);
    return (other - kOnes) & ~other & kHighBits;
}

#if defined(__SSE2__)
__m128i BytesEqual(__m128i block, char byte)
{
    return _mm_cmpeq_epi8(block, _mm_set1_epi8(byte));
}
#endif

/// The bytes that end a run of plain text in a string: the quote, the backslash, control characters, and the first
/// bytes of multi-byte sequences, which are checked.
struct SpecialBytes {
    static std::uint64_t Word(std::uint64_t word)
    {
        // Below 0x20, where the high bit is not set.
        const std::uint64_t control = (word - 0x20 * kOnes) & ~word & kHighBits;
        return (word & kHighBits) | control | BytesEqual(word, '"') | BytesEqual(word, '\\');
    }
#if defined(__SSE2__)
    static __m128i Block(__m128i block)
    {
        // Compared as signed, the bytes from 0x80 on are below 0x20 too.
        const __m128i controlOrHigh = _mm_cmplt_epi8(block, _mm_set1_epi8(0x20));
        return _mm_or_si128(controlOrHigh, _mm_or_si128(BytesEqual(block, '"'), BytesEqual(block, '\\')));
    }
#endif
};

/// Where the quotes, backslashes and brackets lie in up to 64 bytes, one bit a byte, the first byte lowest.
struct StructureMarks {
    static constexpr int kBytes = 64;

    std::uint64_t quotes = 0;
    std::uint64_t backslashes = 0;
    /// '{' and '['.
    std::uint64_t opens = 0;
    /// '}' and ']'.
    std::uint64_t closes = 0;

    static StructureMarks Of(const char* at, int count)
    {
        StructureMarks marks;
        int i = 0;
#if defined(__SSE2__)
        const auto block = [&marks, at](int offset) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset));
            // With bit 5 set, '[' and ']' read as '{' and '}', and no other byte does.
            const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
            const auto bits = [offset](__m128i found) {
                return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(found))} << offset;
            };
            marks.quotes |= bits(BytesEqual(bytes, '"'));
            marks.backslashes |= bits(BytesEqual(bytes, '\\'));
            marks.opens |= bits(BytesEqual(folded, '{'));
            marks.closes |= bits(BytesEqual(folded, '}'));
        };
        // Whole blocks, the common case, at offsets known when compiled.
        if (count == kBytes) {
            block(0);
            block(16);
            block(32);
            block(48);
            return marks;
        }
        for (; count - i >= 16; i += 16)
            block(i);
#endif
        for (; i < count; ++i) {
            const std::uint64_t bit = std::uint64_t{1} << i;
            switch (at[i]) {
            case '"': marks.quotes |= bit; break;
            case '\\': marks.backslashes |= bit; break;
            case '{':
            case '[': marks.opens |= bit; break;
            case '}':
            case ']': marks.closes |= bit; break;
            default: break;
            }
        }
        return marks;
    }

    void DropFirst()
    {
        constexpr std::uint64_t kAllButFirst = ~std::uint64_t{1};
        quotes &= kAllButFirst;
        backslashes &= kAllButFirst;
        opens &= kAllButFirst;
        closes &= kAllButFirst;
    }
};

/// Each bit set where an odd number of bits are set from the lowest up to it: between a quote and the next, the bytes
/// of a string.
std::uint64_t PrefixXor(std::uint64_t bits)
{
    for (int shift = 1; shift < 64; shift *= 2)
        bits ^= bits << shift;
    return bits;
}

/// The first byte from `at` on of the kind that `Marks` looks for, or `end`.
template <class Marks>
const char* FindFirst(const char* at, const char* end)
{
#if defined(__SSE2__)
    for (; end - at >= 16; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(Marks::Block(block))))
            return at + std::countr_zero(found);
    }
#endif
    // Where the first byte in memory is the lowest in value.
    if constexpr (std::endian::native == std::endian::little) {
        for (std::uint64_t word = 0; end - at >= 8; at += 8) {
            std::memcpy(&word, at, 8);
            if (const std::uint64_t found = Marks::Word(word))
                return at + std::countr_zero(found) / 8;
        }
    }
    while (at != end && (Marks::Word(static_cast<unsigned char>(*at)) & 0x80) == 0)
        ++at;
    return at;
}

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// Leads of three bytes but those whose second byte is bounded further: 0xE0 (no overlong forms) and 0xED (no
/// surrogates).
bool IsThreeByteLeadOfAnyContinuation(char c)
{
    const auto lead = static_cast<unsigned char>(c);
    return lead >= 0xE1 && lead <= 0xEF && lead != 0xED;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

JsonPullReader::JsonPullReader(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size())
{
    // The parser skips a byte-order mark, and refuses the beginning of one.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark))
        m_at += kByteOrderMark.size();
    else if (text.starts_with('\xEF'))
        Fail();
}

bool JsonPullReader::Fail()
{
    m_ok = false;
    m_at = m_end;
    return false;
}

void JsonPullReader::SkipSpace()
{
    // Every byte of white space is below '!', and most bytes that come are not.
    while (m_at != m_end && static_cast<unsigned char>(*m_at) <= ' ' &&
           (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
        ++m_at;
}

char JsonPullReader::Peek()
{
    SkipSpace();
    return m_at == m_end ? '\0' : *m_at;
}

bool JsonPullReader::Literal(std::string_view word)
{
    if (std::string_view(m_at, m_end).starts_with(word)) {
        m_at += word.size();
        return true;
    }
    return Fail();
}

std::string_view JsonPullReader::Rest()
{
    SkipSpace();
    return {m_at, m_end};
}

bool JsonPullReader::TakeNull()
{
    return m_ok && Peek() == 'n' && Literal("null");
}

bool JsonPullReader::BeginObject()
{
    if (!m_ok || Peek() != '{')
        return Fail();
    ++m_at;
    m_started.push_back(0);
    return true;
}

bool JsonPullReader::NextKey(std::string_view& key)
{
    if (!m_ok || m_started.empty())
        return Fail();
    // As a saver writes it: the comma after the member before, if there is one, and a key of plain text followed by
    // the colon, without white space.
    std::uint8_t& started = m_started.back();
    if (const char* quote = m_at + started; m_end - quote >= 2 && (started == 0 || *m_at == ',') && *quote == '"') {
        const char* const text = quote + 1;
        const char* const end = FindFirst<SpecialBytes>(text, m_end);
        if (m_end - end >= 2 && end[0] == '"' && end[1] == ':') {
            started = 1;
            key = std::string_view(text, end);
            m_at = end + 2;
            return true;
        }
    }
    bool more = true;
    if (m_started.back()) {
        if (!AfterMember('}', more) || !more)
            return false;
    } else if (Peek() == '}') {
        ++m_at;
        m_started.pop_back();
        return false;
    }
    m_started.back() = 1;
    if (Peek() != '"' || !StringView(key, m_key) || Peek() != ':')
        return Fail();
    ++m_at;
    return true;
}

bool JsonPullReader::BeginArray()
{
    if (!m_ok || Peek() != '[')
        return Fail();
    ++m_at;
    m_started.push_back(0);
    return true;
}

bool JsonPullReader::NextElement()
{
    if (!m_ok || m_started.empty())
        return Fail();
    if (m_started.back()) {
        bool more = true;
        return AfterMember(']', more) && more;
    }
    if (Peek() == ']') {
        ++m_at;
        m_started.pop_back();
        return false;
    }
    m_started.back() = 1;
    return true;
}

bool JsonPullReader::AfterMember(char close, bool& more)
{
    const char next = Peek();
    if (next == ',') {
        ++m_at;
        more = true;
        return true;
    }
    if (next != close)
        return Fail();
    ++m_at;
    m_started.pop_back();
    more = false;
    return true;
}

bool JsonPullReader::Read(std::string& value)
{
    if (!m_ok || Peek() != '"')
        return Fail();
    return String(value);
}

bool JsonPullReader::Read(bool& value)
{
    if (!m_ok)
        return false;
    switch (Peek()) {
    case 't': value = true; return Literal("true");
    case 'f': value = false; return Literal("false");
    default: return Fail();
    }
}

bool JsonPullReader::Read(Number& value)
{
    if (!m_ok)
        return Fail();
    if (SmallInteger(value))
        return true;
    std::string_view token;
    bool integral = false;
    if (!NumberToken(token, integral))
        return Fail();
    const char* first = token.data();
    const char* last = first + token.size();
    // Like the parser, an integer too large for 64 bits becomes a floating-point number.
    if (integral && token.front() == '-') {
        if (std::from_chars(first, last, value.integer).ec == std::errc()) {
            value.kind = Number::Kind::Integer;
            return true;
        }
    } else if (integral) {
        if (std::from_chars(first, last, value.unsignedInteger).ec == std::errc()) {
            value.kind = Number::Kind::Unsigned;
            return true;
        }
    }
    const std::from_chars_result read = std::from_chars(first, last, value.floating);
    // The parser refuses a number too large for a double, and takes one too small as zero.
    if (read.ec == std::errc::result_out_of_range && Underflows(token))
        value.floating = token.front() == '-' ? -0.0 : 0.0;
    else if (read.ec != std::errc())
        return Fail();
    value.kind = Number::Kind::Float;
    return true;
}

/// Whether a valid number token lies below 1 in magnitude: its first digit other than 0 stands after the point, once
/// the exponent has moved it.
bool JsonPullReader::Underflows(std::string_view token)
{
    const std::size_t exponentAt = std::min(token.find_first_of("eE"), token.size());
    const std::string_view mantissa = token.substr(0, exponentAt);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t firstDigit = mantissa.find_first_of("123456789");
    if (firstDigit == std::string_view::npos)
        return true;
    // Places of the first significant digit before the point, or minus the zeros between the point and it.
    const std::int64_t order = firstDigit < point ? static_cast<std::int64_t>(point - firstDigit)
                                                  : -static_cast<std::int64_t>(firstDigit - point - 1);
    if (exponentAt == token.size())
        return order <= 0;
    std::string_view exponent = token.substr(exponentAt + 1);
    const bool negative = exponent.front() == '-';
    if (exponent.front() == '+' || negative)
        exponent.remove_prefix(1);
    std::int64_t places = 0;
    // An exponent beyond 64 bits decides on its own.
    if (std::from_chars(exponent.data(), exponent.data() + exponent.size(), places).ec != std::errc())
        return negative;
    return negative ? order <= places : places <= -order;
}

bool JsonPullReader::SmallInteger(Number& value)
{
    SkipSpace();
    const char* at = m_at;
    const bool negative = at != m_end && *at == '-';
    if (negative)
        ++at;
    const char* const digits = at;
    // Eighteen digits fit either kind.
    constexpr std::ptrdiff_t kMostDigits = 18;
    std::uint64_t magnitude = 0;
    for (; at != m_end && IsDigit(*at) && at - digits < kMostDigits; ++at)
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(*at - '0');
    const bool ends = at == m_end || (!IsDigit(*at) && *at != '.' && *at != 'e' && *at != 'E');
    // A leading zero is a number of its own, which the general reading refuses as such.
    if (at == digits || !ends || (*digits == '0' && at - digits > 1))
        return false;
    m_at = at;
    if (negative) {
        value.kind = Number::Kind::Integer;
        value.integer = -static_cast<std::int64_t>(magnitude);
    } else {
        value.kind = Number::Kind::Unsigned;
        value.unsignedInteger = magnitude;
    }
    return true;
}

bool JsonPullReader::NumberToken(std::string_view& token, bool& integral)
{
    const char* start = (SkipSpace(), m_at);
    const auto digits = [this] {
        const char* from = m_at;
        while (m_at != m_end && IsDigit(*m_at))
            ++m_at;
        return m_at != from;
    };
    if (m_at != m_end && *m_at == '-')
        ++m_at;
    if (m_at == m_end || !IsDigit(*m_at))
        return false;
    if (*m_at == '0')
        ++m_at;
    else
        digits();
    integral = true;
    if (m_at != m_end && *m_at == '.') {
        ++m_at;
        integral = false;
        if (!digits())
            return false;
    }
    if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
        ++m_at;
        integral = false;
        if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
            ++m_at;
        if (!digits())
            return false;
    }
    token = std::string_view(start, m_at);
    return true;
}

void JsonPullReader::SkipPlain()
{
    // Plain text and whole UTF-8 sequences are stepped over; a run of multi-byte characters, such as a Chinese text,
    // one character after the other.
    for (;;) {
        m_at = FindFirst<SpecialBytes>(m_at, m_end);
        if (m_at == m_end || static_cast<unsigned char>(*m_at) < 0x80)
            return;
        while (m_at != m_end && static_cast<unsigned char>(*m_at) >= 0x80) {
            // Most are characters of three bytes whose first byte lets the others be any continuation bytes, as
            // Chinese ones are: those are checked here, the others in full.
            if (m_end - m_at >= 3 && IsThreeByteLeadOfAnyContinuation(m_at[0]) && IsContinuation(m_at[1]) &&
                IsContinuation(m_at[2])) {
                m_at += 3;
                continue;
            }
            if (!SkipMultiByte())
                return;
        }
    }
}

bool JsonPullReader::String(std::string& out)
{
    ++m_at; // The opening quote.
    const char* run = m_at;
    SkipPlain();
    if (!m_ok)
        return false;
    // Cleared and appended to rather than assigned, which first makes room for a text that may lie in its own memory.
    out.clear();
    out.append(run, static_cast<std::size_t>(m_at - run));
    // Most texts have no escape.
    if (m_at != m_end && *m_at == '"') {
        ++m_at;
        return true;
    }
    return StringRest(out);
}

bool JsonPullReader::StringView(std::string_view& view, std::string& buffer)
{
    ++m_at; // The opening quote.
    const char* run = m_at;
    SkipPlain();
    if (!m_ok)
        return false;
    // Most texts have no escape, and stay where they are.
    if (m_at != m_end && *m_at == '"') {
        view = std::string_view(run, m_at);
        ++m_at;
        return true;
    }
    buffer.assign(run, m_at);
    if (!StringRest(buffer))
        return false;
    view = buffer;
    return true;
}

bool JsonPullReader::StringRest(std::string& out)
{
    for (;;) {
        if (m_at == m_end || *m_at != '\\') {
            if (m_at == m_end || *m_at != '"')
                return Fail();
            ++m_at;
            return true;
        }
        if (!AppendEscape(out))
            return false;
        const char* run = m_at;
        SkipPlain();
        if (!m_ok)
            return false;
        out.append(run, static_cast<std::size_t>(m_at - run));
    }
}

bool JsonPullReader::AppendEscape(std::string& out)
{
    ++m_at; // The backslash.
    if (m_at == m_end)
        return Fail();
    const char kind = *m_at++;
    switch (kind) {
    case '"': out += '"'; return true;
    case '\\': out += '\\'; return true;
    case '/': out += '/'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': break;
    default: return Fail();
    }

    const auto unit = [this](std::uint32_t& value) {
        if (m_end - m_at < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(*m_at++);
            if (digit < 0)
                return false;
            value = value << 4 | static_cast<std::uint32_t>(digit);
        }
        return true;
    };
    std::uint32_t code = 0;
    if (!unit(code) || (code >= 0xDC00 && code <= 0xDFFF))
        return Fail();
    if (code >= 0xD800 && code <= 0xDBFF) {
        // Only a pair of escapes stands for a character beyond the first plane.
        std::uint32_t low = 0;
        if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u')
            return Fail();
        m_at += 2;
        if (!unit(low) || low < 0xDC00 || low > 0xDFFF)
            return Fail();
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, code);
    return true;
}

bool JsonPullReader::SkipMultiByte()
{
    // Well-formed UTF-8 only: no overlong forms, no surrogates, nothing beyond U+10FFFF.
    const auto lead = static_cast<unsigned char>(*m_at);
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    int continuations = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return Fail();
    }
    if (m_end - m_at <= continuations)
        return Fail();
    for (int i = 1; i <= continuations; ++i) {
        const auto byte = static_cast<unsigned char>(m_at[i]);
        if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF))
            return Fail();
    }
    m_at += continuations + 1;
    return true;
}

bool JsonPullReader::SkipString()
{
    std::string_view text;
    return StringView(text, m_key);
}

bool JsonPullReader::SkipUnchecked()
{
    if (!m_ok)
        return false;
    const char first = Peek();
    if (first != '{' && first != '[')
        return Skip();
    // Sixty-four bytes at a time. Where they hold no backslash, the quotes alone tell which bytes lie in a string, and
    // the brackets outside strings are only counted, unless they may close the value; otherwise the marked bytes are
    // taken in order.
    std::size_t depth = 0;
    bool inString = false;
    // The first byte of the next bytes follows a backslash in a string.
    bool escaped = false;
    while (m_at != m_end) {
        const auto count = static_cast<int>(std::min<std::ptrdiff_t>(m_end - m_at, StructureMarks::kBytes));
        StructureMarks marks = StructureMarks::Of(m_at, count);
        if (escaped) {
            marks.DropFirst();
            escaped = false;
        }
        const std::uint64_t last = std::uint64_t{1} << (count - 1);
        if (marks.backslashes == 0) {
            const std::uint64_t strings = PrefixXor(marks.quotes) ^ (inString ? ~std::uint64_t{0} : 0);
            const std::uint64_t opens = marks.opens & ~strings;
            const std::uint64_t closes = marks.closes & ~strings;
            // Most blocks hold no bracket outside a string.
            if (closes == 0 || std::cmp_less(std::popcount(closes), depth)) {
                if (opens != 0)
                    depth += static_cast<std::size_t>(std::popcount(opens));
                if (closes != 0)
                    depth -= static_cast<std::size_t>(std::popcount(closes));
            } else {
                for (std::uint64_t brackets = opens | closes; brackets != 0; brackets &= brackets - 1) {
                    const int at = std::countr_zero(brackets);
                    if ((opens >> at & 1) != 0) {
                        ++depth;
                    } else if (--depth == 0) {
                        m_at += at + 1;
                        return true;
                    }
                }
            }
            inString = (strings & last) != 0;
            m_at += count;
            continue;
        }
        for (std::uint64_t marked = marks.quotes | marks.backslashes | marks.opens | marks.closes; marked != 0;
             marked &= marked - 1) {
            const int at = std::countr_zero(marked);
            const std::uint64_t bit = std::uint64_t{1} << at;
            if (inString) {
                if ((marks.quotes & bit) != 0) {
                    inString = false;
                } else if ((marks.backslashes & bit) != 0) {
                    // Whatever follows is part of the escape.
                    if (bit == last)
                        escaped = true;
                    else
                        marked &= ~(bit << 1);
                }
            } else if ((marks.quotes & bit) != 0) {
                inString = true;
            } else if ((marks.opens & bit) != 0) {
                ++depth;
            } else if ((marks.closes & bit) != 0 && --depth == 0) {
                m_at += at + 1;
                return true;
            }
        }
        m_at += count;
    }
    return Fail();
}

bool JsonPullReader::Skip()
{
    if (!m_ok)
        return false;
    // Iterative, as a damaged file may nest as deep as it likes.
    std::vector<char> closers;
    const auto keyAndColon = [this] {
        if (Peek() != '"' || !SkipString() || Peek() != ':')
            return Fail();
        ++m_at;
        return true;
    };
    for (;;) {
        const char next = Peek();
        if (next == '{' || next == '[') {
            ++m_at;
            const char close = next == '{' ? '}' : ']';
            if (Peek() == close) {
                ++m_at;
            } else {
                closers.push_back(close);
                if (close == '}' && !keyAndColon())
                    return false;
                continue;
            }
        } else if (next == '"') {
            if (!SkipString())
                return false;
        } else if (next == 't' || next == 'f' || next == 'n') {
            if (!Literal(next == 't' ? "true" : next == 'f' ? "false" : "null"))
                return false;
        } else {
            Number number;
            if (!Read(number))
                return false;
        }

        // A value is complete: close what it completes, or go on to the next member.
        for (;;) {
            if (closers.empty())
                return true;
            const char after = Peek();
            if (after == ',') {
                ++m_at;
                if (closers.back() == '}' && !keyAndColon())
                    return false;
                break;
            }
            if (after != closers.back())
                return Fail();
            ++m_at;
            closers.pop_back();
        }
    }
}
