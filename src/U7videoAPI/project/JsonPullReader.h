#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Reads JSON text value by value, straight into the caller's variables, without building a document. It accepts
/// exactly the grammar that nlohmann's parser accepts (UTF-8 checked, no comments, a leading byte-order mark skipped),
/// and what follows the first value is not read.
///
/// It stops at the first thing it does not expect, whether the text is malformed or a value has the wrong type; Ok()
/// then stays false, and every later call does nothing. A plain value that one thread owns.
class JsonPullReader {
public:
    /// A number as nlohmann's parser classifies it.
    struct Number {
        enum class Kind : std::uint8_t { Integer, Unsigned, Float };
        Kind kind = Kind::Integer;
        std::int64_t integer = 0;
        std::uint64_t unsignedInteger = 0;
        double floating = 0;
    };

    explicit JsonPullReader(std::string_view text);

    bool Ok() const { return m_ok; }

    /// Whether the next value is null; if so it is read.
    bool TakeNull();
    /// Reads `{`. Then call NextKey() until it answers false, reading or skipping one value after each key.
    bool BeginObject();
    /// The next key of the object, or false after its `}`. The key is valid until the next call.
    bool NextKey(std::string_view& key);
    /// Reads `[`. Then call NextElement() before each element, until it answers false.
    bool BeginArray();
    bool NextElement();

    bool Read(std::string& value);
    bool Read(bool& value);
    bool Read(Number& value);
    /// Reads any value and drops it.
    bool Skip();
    /// The text from the next value on, for a reader of its own to read that value later; empty after a failure.
    std::string_view Rest();
    /// Steps over an object or array by its brackets and quotes alone, and over anything else as Skip() does. Only
    /// for a value that another reader reads later, checked: where that one succeeds, the end found here is the same.
    bool SkipUnchecked();

private:
    static bool Underflows(std::string_view token);
    bool Fail();
    void SkipSpace();
    /// The next byte after white space; 0 at the end of the text.
    char Peek();
    bool Literal(std::string_view word);
    /// Each of these reads a string from its opening quote.
    bool String(std::string& out);
    /// `view` shows the text in the document, or in `buffer` when it has escapes.
    bool StringView(std::string_view& view, std::string& buffer);
    /// After a run of plain text: escapes and further runs up to the closing quote, appended to `out`.
    bool StringRest(std::string& out);
    /// Steps over plain text and well-formed UTF-8; stops at anything else, or fails on a malformed sequence.
    void SkipPlain();
    bool AppendEscape(std::string& out);
    /// Steps over one well-formed UTF-8 sequence of two to four bytes.
    bool SkipMultiByte();
    bool SkipString();
    /// Reads an integer of a few digits, as most numbers are, or leaves the text and answers false.
    bool SmallInteger(Number& value);
    bool NumberToken(std::string_view& token, bool& integral);
    /// After a value inside an object or array: a comma or the closing bracket.
    bool AfterMember(char close, bool& more);

    const char* m_at;
    const char* m_end;
    bool m_ok = true;
    /// Each open object or array: whether a first member has been read.
    std::vector<std::uint8_t> m_started;
    std::string m_key;
};
