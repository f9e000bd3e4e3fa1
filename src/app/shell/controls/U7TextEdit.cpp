/*
 * Sets up a plain-text field with its margin and colours.
 */
#include "shell/controls/U7TextEdit.h"

#include "kit/Theme.h"

U7TextEdit::U7TextEdit(QWidget* parent) : QTextEdit(parent)
{
    // Formatted text that is pasted or dropped comes in as plain text.
    setAcceptRichText(false);
    ApplyStyleSheet();
}

void U7TextEdit::ApplyStyleSheet()
{
    // The margin belongs to the document, so a document set later needs this call again.
    document()->setDocumentMargin(12);
    Theme::SetStyle(this, R"(
        U7TextEdit { background: @well; color: @text; border: none; border-radius: 4px; font-size: 12px; }
        QScrollBar:vertical { width: 6px; })");
}
