#pragma once

#include <QString>

/// Breaks a subtitle that is `textWidth` pixels wide into lines for a frame that is `frameWidth` pixels wide:
/// after punctuation where there is some, else between words, else between characters.
QString WrapSubtitle(const QString& text, int textWidth, int frameWidth);
