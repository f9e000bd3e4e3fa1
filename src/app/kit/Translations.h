#pragma once

#include <QString>

/// Puts the interface into English or Chinese, Qt's own texts included, for every text translated from now on.
/// A text has one translation whatever class it appears in, unless a disambiguation tells its meanings apart: see
/// resources/translations.tsv. GUI thread.
void InstallTranslations(bool english);

/// `tr` for code outside a QObject, and for texts that a table holds as QT_TR_NOOP.
QString Tr(const char* text, const char* disambiguation = nullptr);
