/*
 * Splits, classifies and converts texts. The narrow and wide forms of splitting and lower-casing
 * share one template each, so both behave alike. Conversions between string types go through
 * QString, and EncodeString and DecodeString are one byte shift run with opposite signs.
 */
#include "foundation/U7StringUtility.h"

#include <QDebug>
#include <QRegularExpression>

namespace U7StringUtility {
namespace {

constexpr int kByteShift = 47;

template <typename String>
void Split(const String& text, const String& separator, std::vector<String>& pieces)
{
    if (text.empty())
        return;
    std::size_t start = 0;
    // An empty separator would be found at every position without end, so it skips the loop and
    // the text stays one piece. With ",", the text "a,,b" gives "a", "" and "b", and "a," gives
    // "a" and "".
    for (std::size_t end = 0; !separator.empty() && (end = text.find(separator, start)) != String::npos;) {
        pieces.push_back(text.substr(start, end - start));
        start = end + separator.size();
    }
    pieces.push_back(text.substr(start));
}

// Compares code units without a locale, so the bytes of multi-byte UTF-8 characters stay as they
// are.
template <typename String>
String Lower(String text)
{
    for (auto& unit : text) {
        if (unit >= 'A' && unit <= 'Z')
            unit += 'a' - 'A';
    }
    return text;
}

void Shift(std::string& text, int amount)
{
    // The cast wraps modulo 256, which lets the opposite shift restore every byte: 250 becomes 41,
    // and 41 goes back to 250.
    for (char& byte : text)
        byte = static_cast<char>(byte + amount);
}

bool IsChinese(char16_t unit)
{
    return (unit >= 0x4E00 && unit <= 0x9FFF) || (unit >= 0x3400 && unit <= 0x4DBF);
}

} // namespace

void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& pieces)
{
    Split(text, separator, pieces);
}

void SplitWstring(const std::wstring& text, const std::wstring& separator, std::vector<std::wstring>& pieces)
{
    Split(text, separator, pieces);
}

std::vector<TextSegment> advancedSplitByPunctuation(const QString& text)
{
    static const QRegularExpression kRuns("([^。！？；，!?;,]+)|([。！？；，!?;,]+)");
    std::vector<TextSegment> groups;
    for (const QRegularExpressionMatch& run : kRuns.globalMatch(text)) {
        // Trimming changes the text but not the positions: in "Hello, world" the second piece is
        // "world", while its start is 6, the space.
        const QString piece = run.captured().trimmed();
        const bool punctuation = run.hasCaptured(2);
        if (piece.isEmpty())
            continue;
        // A mark at the very start has no clause to join and opens a group: "!Hi" gives "!" and
        // "Hi".
        if (!groups.empty() && (punctuation || piece.size() == 1))
            groups.back().text += piece;
        else
            groups.push_back(
                {piece, static_cast<int>(run.capturedStart()), static_cast<int>(run.capturedEnd()), punctuation});
    }
    return groups;
}

QString CheckStringLanguage(const QString& text)
{
    if (text.isEmpty()) {
        qDebug("CheckStringLanguage: empty string");
        return "zh";
    }
    int chinese = 0;
    int latin = 0;
    for (const QChar unit : text) {
        chinese += IsChinese(unit.unicode());
        // ASCII digits count as Latin too, so "2024" is classified as "en".
        latin += unit.unicode() < 128 && unit.isLetterOrNumber();
    }
    const double total = chinese + latin;
    if (total == 0) {
        qDebug("CheckStringLanguage: no valid alpha/cjk chars, treat as unknown");
        return "zh";
    }
    // Needs at least four characters and 30 percent of those counted. Chinese is tested first: 5
    // ideographs beside 10 letters (0.33) give "zh", but 4 beside 10 (0.29) give "en".
    const auto dominates = [total](int count) { return count > 3 && count / total >= 0.3; };
    const char* language = dominates(chinese) ? "zh" : dominates(latin) ? "en" : "unknown";
    qDebug() << "CheckStringLanguage:"
             << "lang=" << language << "cnCount=" << chinese << "enCount=" << latin << "cnRatio=" << chinese / total
             << "enRatio=" << latin / total;
    return language;
}

std::string UrlEncode(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toPercentEncoding().toStdString();
}

std::string LowerString(std::string text)
{
    return Lower(std::move(text));
}

std::wstring LowerWstring(std::wstring text)
{
    return Lower(std::move(text));
}

std::wstring String2Wstring(const std::string& text, bool utf8)
{
    return (utf8 ? QString::fromUtf8(text.c_str()) : QString::fromLocal8Bit(text.c_str())).toStdWString();
}

std::string Wstring2String(const std::wstring& text, bool utf8)
{
    const QString unicode = QString::fromWCharArray(text.c_str());
    return (utf8 ? unicode.toUtf8() : unicode.toLocal8Bit()).toStdString();
}

void EncodeString(std::string& text)
{
    Shift(text, kByteShift);
}

void DecodeString(std::string& text)
{
    Shift(text, -kByteShift);
}

} // namespace U7StringUtility
