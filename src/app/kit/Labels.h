#pragma once

#include <QLabel>

/// Emphasised text of 14 pixels.
class StrongBodyLabel : public QLabel {
    Q_OBJECT

public:
    explicit StrongBodyLabel(QWidget* parent = nullptr) : StrongBodyLabel({}, parent) {}
    explicit StrongBodyLabel(const QString& text, QWidget* parent = nullptr);
};

/// A heading of 20 pixels.
class SubtitleLabel : public StrongBodyLabel {
    Q_OBJECT

public:
    explicit SubtitleLabel(const QString& text = {}, QWidget* parent = nullptr);
};

/// The text with a chance to break after each separator of a path or an address and inside any long run without one,
/// for a word-wrapped label of text that the page did not write: a path has no space to break at, and would stretch
/// the label past its row, where it is cut.
QString BreakableAnywhere(const QString& text);

/// A label of plain text with no plate of its own. `color` is as in a style sheet of the theme: "@dimText".
QLabel* MakeLabel(const QString& text, QWidget* parent, const QString& color = "@text", int pixelSize = 12);
