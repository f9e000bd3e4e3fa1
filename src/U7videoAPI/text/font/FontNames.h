#pragma once

#include "text/font/FreeTypeLibrary.h"

#include <QString>
#include <QStringList>

#include <map>

// Names and languages from a font's OpenType naming table. A language is one of the codes of `languageIdMap`; a name
// that the table lacks, or a damaged table, gives an empty result.

extern const std::map<QString, unsigned short> languageIdMap;

/// The first family record in that language; empty when that record's encoding is not known.
QString getFontFamilyName(FT_Face face, const QString& language);
/// The first record of that id and language whose encoding is known.
QString getFontNameByNameId(FT_Face face, unsigned short nameId, const QString& language);
/// That name, else the full name, else the PostScript name.
QString getVariableFontInstanceName(FT_Face face, unsigned int nameId, const QString& language);
/// The languages that the font names its family or style in.
QStringList getFontSupportedLanguages(FT_Face face);
bool isBoldOrItalicVariant(const QString& style);
