/*
 * Looks up names in a font's naming table by name id and language, and tells bold or slanted
 * styles by their words. Each lookup builds a NamingTable, which copies the table out of the face
 * and parses its records; Find then picks a record by its ids and decodes its text. A language
 * code counts only if languageIdMap holds it. A table that fails to load leaves no records, so
 * lookups give empty results rather than errors.
 */
#include "text/font/FontNames.h"

#include <QStringDecoder>
#include <QtEndian>
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <optional>
#include <vector>

const std::map<QString, unsigned short> languageIdMap = {
    {"en", 1033}, {"zh", 2052}, {"zh-TW", 1028}, {"ja", 1041}, {"ko", 1042}, {"fr", 1036}, {"de", 1031}, {"es", 1034},
};

namespace {

QString DecodeMacRoman(QByteArrayView bytes)
{
    static constexpr char16_t kUpperHalf[] =
        u"ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûü†°¢£§•¶ß®©™´¨≠ÆØ∞±≤≥¥µ∂∑∏π∫ªºΩæø"
        u"¿¡¬√ƒ≈∆«»…\u00A0ÀÃÕŒœ–—“”‘’÷◊ÿŸ⁄€‹›ﬁﬂ‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ\uF8FFÒÚÛÙıˆ˜¯˘˙˚¸˝˛ˇ";
    // The literal's closing null is the one extra. A character lost or added would shift the
    // entries after it, and this stops the build.
    static_assert(std::size(kUpperHalf) == 128 + 1);
    QString text;
    for (const unsigned char byte : bytes)
        text += QChar(byte < 128 ? char16_t{byte} : kUpperHalf[byte - 128]);
    return text;
}

class NamingTable {
public:
    // The members stand in the order in which the table stores them, since the constructor fills
    // them by position. `offset` counts from the string storage, not from the table's start.
    struct Record {
        quint16 platform, encoding, language, nameId, length, offset;
    };

    explicit NamingTable(FT_Face face)
    {
        FT_ULong length = 0;
        // With no buffer and a length of 0, FreeType only reports the table's size; the second
        // call reads the bytes.
        if (FT_Load_Sfnt_Table(face, TTAG_name, 0, nullptr, &length) || length < kHeaderSize)
            return;
        m_bytes.resize(static_cast<qsizetype>(length));
        if (FT_Load_Sfnt_Table(face, TTAG_name, 0, reinterpret_cast<FT_Byte*>(m_bytes.data()), &length))
            return;
        m_storage = Field(4);
        // The real size bounds the loop as well as the stored count, so a count that is too high
        // cannot read past the end. In a table of 30 bytes the record at 6 is taken (18 < 30) and
        // one at 18 is not (30 < 30).
        for (qsizetype i = 0, at = kHeaderSize; i < Field(2) && at + kRecordSize < m_bytes.size();
             ++i, at += kRecordSize)
            m_records.push_back(
                {Field(at), Field(at + 2), Field(at + 4), Field(at + 6), Field(at + 8), Field(at + 10)});
    }

    const std::vector<Record>& Records() const { return m_records; }

    QString Find(unsigned int nameId, const QString& language, bool skipUnknownEncodings) const
    {
        const auto languageId = languageIdMap.find(language);
        if (languageId == languageIdMap.end())
            return {};
        for (const Record& record : m_records) {
            if (record.nameId != nameId || record.language != languageId->second)
                continue;
            // One matching record that points outside the table ends the whole search, even if a
            // later one would do.
            if (m_storage + record.offset + record.length > m_bytes.size())
                return {};
            const std::optional<QString> name = Decode(record);
            if (name || !skipUnknownEncodings)
                return name.value_or(QString());
        }
        return {};
    }

private:
    static constexpr int kHeaderSize = 6;
    static constexpr int kRecordSize = 12;

    // Checks no bounds: the caller makes sure that both bytes lie within m_bytes.
    quint16 Field(qsizetype at) const { return qFromBigEndian<quint16>(m_bytes.constData() + at); }

    std::optional<QString> Decode(const Record& record) const
    {
        const QByteArrayView bytes(m_bytes.constData() + m_storage + record.offset, record.length);
        // UTF-16 takes two bytes a unit, so an odd last byte is dropped: of 7 bytes, 6 are
        // decoded.
        if (record.platform == TT_PLATFORM_APPLE_UNICODE ||
            (record.platform == TT_PLATFORM_MICROSOFT && record.encoding == TT_MS_ID_UNICODE_CS))
            return QString(QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.first(bytes.size() / 2 * 2)));
        if (record.platform == TT_PLATFORM_MACINTOSH && record.encoding == TT_MAC_ID_ROMAN)
            return DecodeMacRoman(bytes);
        return std::nullopt;
    }

    QByteArray m_bytes;
    qsizetype m_storage = 0;
    std::vector<Record> m_records;
};

} // namespace

QString getFontFamilyName(FT_Face face, const QString& language)
{
    return NamingTable(face).Find(TT_NAME_ID_FONT_FAMILY, language, false);
}

QString getFontNameByNameId(FT_Face face, unsigned short nameId, const QString& language)
{
    return NamingTable(face).Find(nameId, language, true);
}

QString getVariableFontInstanceName(FT_Face face, unsigned int nameId, const QString& language)
{
    for (const unsigned int id : {nameId, unsigned{TT_NAME_ID_FULL_NAME}, unsigned{TT_NAME_ID_PS_NAME}}) {
        const QString name = getFontNameByNameId(face, static_cast<unsigned short>(id), language);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

// Only looks for records and decodes none, so the family name in a listed language can still come
// back empty. The codes come in the map's key order, each at most once.
QStringList getFontSupportedLanguages(FT_Face face)
{
    const NamingTable table(face);
    QStringList languages;
    for (const auto& language : languageIdMap) {
        const bool named = std::ranges::any_of(table.Records(), [&](const NamingTable::Record& record) {
            return record.language == language.second &&
                   (record.nameId == TT_NAME_ID_FONT_FAMILY || record.nameId == TT_NAME_ID_FONT_SUBFAMILY);
        });
        if (named)
            languages << language.first;
    }
    return languages;
}

bool isBoldOrItalicVariant(const QString& style)
{
    // These must equal a whole word of the lower-cased style, as in "Bold Italic"; the tests below
    // also look inside a word.
    static const QStringList kWords = {"bold", "heavy", "black", "extra", "ultra", "italic", "oblique", "slant"};
    return std::ranges::any_of(style.toLower().split(u' '), [](const QString& word) {
        return kWords.contains(word) || word.contains(u"demibold") ||
               (word.contains(u"medium") && word.contains(u"bold"));
    });
}
