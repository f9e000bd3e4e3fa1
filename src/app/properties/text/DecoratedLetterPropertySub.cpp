#include "properties/text/DecoratedLetterPropertySub.h"

#include "clips/U7DecoratedLetterClip.h"
#include "properties/PropertyBatchApply.h"
#include "shell/controls/U7TextEdit.h"

#include <QVBoxLayout>

namespace {

constexpr QSize kTextEditSize{200, 121};

U7DecoratedLetterClip* AsLetter(U7TrackClip* clip)
{
    return clip && clip->GetType() == ResourceType::Decoratedletter ? dynamic_cast<U7DecoratedLetterClip*>(clip)
                                                                    : nullptr;
}

} // namespace

DecoratedLetterPropertySub::DecoratedLetterPropertySub(QWidget* parent)
    : VideoBasePropertyBaseSub(PropertyPageId::DecoratedLetter, parent)
{
    // A letter has no blending of its own: property 4 is its font size.
    SetNonTransformSectionsVisible(false);
    AddWording();
}

void DecoratedLetterPropertySub::AddWording()
{
    m_text = new U7TextEdit;
    // Above the placement.
    Column()->insertWidget(0, m_text);
    m_text->setObjectName("textEdit");
    m_text->setMinimumSize(kTextEditSize);
    m_text->setAcceptRichText(false);
    // Ctrl+Z belongs to the draft's history, where each change of the words is a step.
    m_text->setUndoRedoEnabled(false);
    connect(m_text, &QTextEdit::textChanged, this, [this] {
        if (Clips().size() != 1 || !AsLetter(Clips().back()))
            return;
        // New words change the letter's size: the scene is laid out anew.
        PropertyBatchApply::ApplyClipProp(Clips(), "text", m_text->toPlainText().toStdString(), true, true);
    });
    OnRefresh([this] {
        m_text->setVisible(Clips().size() == 1);
        const U7DecoratedLetterClip* letter = AsLetter(Clips().back());
        if (Clips().size() != 1 || !letter)
            return;
        const QSignalBlocker quiet(m_text);
        // Plain, so that words such as "<b>a</b>" stay words; equal words leave the caret where the user types.
        if (letter->GetText() != m_text->toPlainText())
            m_text->setPlainText(letter->GetText());
    });
}
