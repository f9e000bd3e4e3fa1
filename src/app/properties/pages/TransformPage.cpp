/*
 * Puts a text box above the placement rows. Typing writes the clip's "text" parameter through
 * Apply, and a refresh reads it back into the box.
 */
#include "properties/pages/TransformPage.h"

#include "clipmodel/U7TrackClip.h"
#include "kit/Theme.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TransformPage::TransformPage(PropertyPageId id, QWidget* parent) : VideoBasePropertyBaseSub(id, parent)
{
    AddWording();
}

void TransformPage::AddWording()
{
    // Above the placement.
    auto* edit = new QPlainTextEdit;
    Column()->insertWidget(0, edit);
    edit->setObjectName("wording");
    edit->setFixedHeight(76);
    edit->setUndoRedoEnabled(false);
    Theme::SetStyle(edit, "QPlainTextEdit { background: @field; color: @text; border: none; border-radius: 4px; }");
    connect(edit, &QPlainTextEdit::textChanged, this, [=, this] {
        Apply([&](U7TrackClip&) { return ClipChange{.parameters = {{"text", edit->toPlainText().toStdString()}}}; });
    });
    OnRefresh([=, this] {
        edit->setVisible(Clips().size() == 1);
        ParamMap parameters;
        Clips().back()->GetParameters(parameters, false);
        // Keeps textChanged silent while the box is filled; otherwise showing a clip's text would
        // run Apply as though the user had typed it.
        const QSignalBlocker quiet(edit);
        // Filled only when the text differs, because setPlainText moves the cursor back to the
        // start.
        if (const QString text = QString::fromStdString(parameters["text"]); text != edit->toPlainText())
            edit->setPlainText(text);
    });
}
