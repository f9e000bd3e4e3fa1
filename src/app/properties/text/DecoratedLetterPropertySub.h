#pragma once

#include "properties/video/VideoBasePropertyBaseSub.h"

class QTextEdit;

/// The page of decorated letters: the words of one letter above the placement that every page of pictures shares
/// (scale with its ratio lock, position, rotation and alignment on the canvas), each edit one undo step for all bound
/// letters. The style of the letters is chosen elsewhere. Owned by its host, on the GUI thread; unbinding drops every
/// clip that it and its rows hold.
class DecoratedLetterPropertySub : public VideoBasePropertyBaseSub {
    Q_OBJECT

public:
    explicit DecoratedLetterPropertySub(QWidget* parent = nullptr);

    /// The edit of the words, which the read-aloud page reads.
    QTextEdit* textEdit() const { return m_text; }

private:
    void AddWording();

    QTextEdit* m_text = nullptr;
};
