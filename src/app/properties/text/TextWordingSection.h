#pragma once

#include <QObject>

class QTextEdit;
class TextPropertySub;

/// The words of the text page and how they are set: the text itself (one clip only), font, size, bold, underline and
/// italic, the spacing of characters and lines, and the alignment, which also picks horizontal or vertical writing.
/// Owned by its page.
class TextWordingSection : public QObject {
    Q_OBJECT

public:
    explicit TextWordingSection(TextPropertySub& page);

    QTextEdit* Edit() const { return m_edit; }

private:
    void AddText();
    void AddFont();
    void AddStyle();
    void AddAlignment();

    TextPropertySub& m_page;
    QTextEdit* m_edit = nullptr;
};
