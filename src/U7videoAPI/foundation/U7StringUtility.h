#pragma once

#include <QString>

#include <string>
#include <vector>

/// Splitting, classifying and converting texts. No state; any thread.
namespace U7StringUtility {

/// A piece of a text cut at punctuation. `start`, `end` and `punctuation` describe the piece's first run.
struct TextSegment {
    QString text;
    int start = 0;
    int end = 0;
    bool punctuation = false;
};

/// Appends the pieces between separators, empty ones included; an empty text has none.
void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& pieces);
void SplitWstring(const std::wstring& text, const std::wstring& separator, std::vector<std::wstring>& pieces);

/// Cuts a text into clauses. Marks, and clauses of a single character, join the clause before them.
std::vector<TextSegment> advancedSplitByPunctuation(const QString& text);

/// "zh", "en" or "unknown"; a text with nothing to judge by counts as "zh".
QString CheckStringLanguage(const QString& text);

std::string UrlEncode(const std::string& bytes);

/// Only A to Z change.
std::string LowerString(std::string text);
std::wstring LowerWstring(std::wstring text);

/// Without `utf8` the narrow text is in the system's encoding. The result ends at the first NUL.
std::wstring String2Wstring(const std::string& text, bool utf8 = true);
std::string Wstring2String(const std::wstring& text, bool utf8 = true);

/// A reversible shift of every byte. It hides nothing from anyone who looks: never use it for secrets.
void EncodeString(std::string& text);
void DecodeString(std::string& text);

} // namespace U7StringUtility
