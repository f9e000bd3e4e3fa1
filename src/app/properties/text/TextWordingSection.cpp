/*
 * Fills the text page with the controls for the words, font, size, style, spacing and alignment.
 * The controls built here follow one pattern: a user's action writes a parameter, and a refresh
 * callback registered with the page reads the bound clips back into the control. The two
 * directions must not feed each other, so a refresh blocks the control's signals, or the write
 * hangs on a signal that a refresh does not emit.
 */
#include "properties/text/TextWordingSection.h"

#include "kit/Theme.h"
#include "properties/PropertyBatchApply.h"
#include "properties/text/TextPageKit.h"
#include "properties/text/TextPropertySub.h"
#include "shell/controls/U7FixedPushButton.h"
#include "shell/controls/U7FontComboBox.h"
#include "shell/controls/U7TextEdit.h"
#include "text/TextParams.h"
#include "text/U7FontDatabase.h"

#include <QHBoxLayout>

#include <algorithm>

using Align = TextStyle::TextAlignType;

namespace {

// Describes one toggle: object name, caption, parameter key, and the getter as a member pointer,
// so another toggle needs just a table row.
struct StyleButton {
    const char* name;
    const char* text;
    const char* key;
    bool (TextStyle::*read)() const;
};

constexpr StyleButton kStyleButtons[] = {
    {"b_btn", "B", TextParam::kBoldKey, &TextStyle::IsBold},
    {"u_btn", "U", TextParam::kUnderlineKey, &TextStyle::IsUnderline},
    {"i_btn", "I", TextParam::kItalicKey, &TextStyle::IsItalic},
};

/// One of the six alignments; the other axis becomes none, which also sets the writing direction.
struct AlignButton {
    const char* name;
    const char* onIcon;
    const char* offIcon;
    bool vertical;
    Align align;
};

constexpr AlignButton kAlignButtons[] = {
    {"pushButton_align_left", "Text21.png", "Text21_1.png", false, Align::Start},
    {"pushButton_align_center", "Text24.png", "Text24_1.png", false, Align::Center},
    {"pushButton_align_right", "Text25.png", "Text25_1.png", false, Align::End},
    {"pushButton_align_up", "Text26.png", "Text26_1.png", true, Align::Start},
    {"pushButton_align_vert_center", "Text28.png", "Text28_1.png", true, Align::Center},
    {"pushButton_align_bottom", "Text29.png", "Text29_1.png", true, Align::End},
};

// Falls back to the stored font name when the database has no display name for it. The pick and
// the refresh both go by this name.
QString FontNameOf(const U7TextClip& text)
{
    const QString shown = U7FontDatabase::GetInstance()->GetFontDisplayName(text.Style().GetFont());
    return shown.isEmpty() ? text.Style().GetFont() : shown;
}

// Alignments are written as the enum's number in decimal text.
std::string Number(Align align)
{
    return std::to_string(static_cast<int>(align));
}

} // namespace

// The order of the calls is the order of the rows on the page.
TextWordingSection::TextWordingSection(TextPropertySub& page) : QObject(&page), m_page(page)
{
    AddText();
    AddFont();
    m_page.AddRow("fontSize", TextParam::kFontSize);
    AddStyle();
    m_page.AddRow("charDist", TextParam::kCharDistance);
    m_page.AddRow("lineDist", TextParam::kLineDistance);
    AddAlignment();
}

void TextWordingSection::AddText()
{
    m_edit = m_page.Add(new U7TextEdit);
    m_edit->setObjectName("textEdit");
    m_edit->setAcceptRichText(false);
    m_edit->setFixedHeight(76);
    // With its own history off, the box cannot step back through words apart from the page's undo
    // steps.
    m_edit->setUndoRedoEnabled(false);
    connect(m_edit, &QTextEdit::textChanged, this, [this] {
        // With several clips bound, or one that is not a text, the typed words have no single
        // target and are not written.
        if (!m_page.IsSingle())
            return;
        // The words change the clip's size: the scene is laid out anew.
        PropertyBatchApply::ApplyClipProp(m_page.Clips(), TextParam::kTextKey, m_edit->toPlainText().toStdString(),
                                          true, true);
    });
    m_page.OnRefresh([this] {
        m_edit->setVisible(m_page.Clips().size() <= 1);
        const U7TextClip* text = m_page.IsSingle() ? m_page.BoundText() : nullptr;
        // Plain text: words such as "<b>a</b>" are words, not markup. The same words leave the cursor where it is.
        if (text && text->Style().GetText() != m_edit->toPlainText()) {
            // setPlainText emits textChanged, which would write the clip's own words back to it as
            // an edit.
            const QSignalBlocker quiet(m_edit);
            m_edit->setPlainText(text->Style().GetText());
        }
    });
}

void TextWordingSection::AddFont()
{
    auto* row = m_page.Add(new CaptionRow(tr("Font"), m_page.Place()));
    auto* box = new U7FontComboBox(row);
    box->setObjectName("fontBox");
    box->setMinimumWidth(200);
    box->setMaximumWidth(300);
    row->Row()->addWidget(box, 1);
    connect(box, &U7FontComboBox::fontChanged, this, [this](const QString& family) {
        if (!U7FontDatabase::GetInstance()->HasFont(family))
            return;
        // A pick of the family that every text has already is no step.
        const std::vector<U7TextClip*> texts = m_page.BoundTexts();
        // With no text bound this is false too. Texts in fonts A and B with A picked give true,
        // and A is written.
        if (std::ranges::any_of(texts, [&](const U7TextClip* text) { return FontNameOf(*text) != family; }))
            m_page.ApplyParameter(TextParam::kFontKey, family.toStdString());
    });
    m_page.OnRefresh([this, box] {
        const std::optional<QString> font = m_page.Common<QString>(FontNameOf);
        const QSignalBlocker quiet(box);
        // A shared font that the database lacks changes nothing: the box keeps what it showed
        // before.
        if (!font)
            box->setMixed();
        else if (U7FontDatabase::GetInstance()->HasFont(*font))
            box->setCurrentFont(*font);
    });
}

void TextWordingSection::AddStyle()
{
    auto* row = m_page.Add(new CaptionRow(tr("Style"), m_page.Place()));
    row->Row()->addStretch();
    for (const StyleButton& style : kStyleButtons) {
        auto* button = new U7FixedPushButton(style.text, row);
        button->setObjectName(style.name);
        button->setCheckable(true);
        button->setFixedSize(32, 24);
        row->Row()->addWidget(button);
        // setChecked does not emit clicked, so showing a state during a refresh writes nothing.
        connect(button, &QPushButton::clicked, this,
                [this, key = style.key](bool on) { m_page.ApplyParameter(key, on ? "1" : "0"); });
        m_page.OnRefresh([this, button, read = style.read] {
            TextPageKit::ShowToggle(
                button, m_page.Common<bool>([read](const U7TextClip& text) { return (text.Style().*read)(); }));
        });
    }
}

void TextWordingSection::AddAlignment()
{
    auto* row = m_page.Add(new CaptionRow(tr("Alignment"), m_page.Place()));
    row->Row()->addStretch();
    auto* frame = new QWidget(row);
    frame->setObjectName("widget_5");
    Theme::SetStyle(frame, "#widget_5 { border: 1px solid @faintLine; border-radius: 4px; }");
    auto* buttons = new QHBoxLayout(frame);
    buttons->setContentsMargins(8, 2, 8, 2);
    buttons->setSpacing(10);
    row->Row()->addWidget(frame);
    for (const AlignButton& align : kAlignButtons) {
        QPushButton* button = MakeIconButton(TextPageKit::Icon(align.offIcon), {22, 22}, frame);
        button->setObjectName(align.name);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, align] {
            // Both axes go in one call and so in one undo step. The up button writes None for the
            // horizontal key and Start for the vertical one; the left button writes Start
            // horizontally and None vertically.
            const std::string chosen = Number(align.align);
            const std::string none = Number(Align::None);
            m_page.ApplyParameters({{TextParam::kHorizontalAlignKey, align.vertical ? none : chosen},
                                    {TextParam::kVerticalAlignKey, align.vertical ? chosen : none}});
        });
        m_page.OnRefresh([this, button, align] {
            const std::optional<Align> common = m_page.Common<Align>([vertical = align.vertical](const U7TextClip& t) {
                return vertical ? t.Style().GetTextVAlign() : t.Style().GetTextHAlign();
            });
            // An empty optional equals no alignment, so texts that differ on this axis light none
            // of its buttons. A text with Start vertically and None horizontally lights just the
            // up button.
            const bool on = common == align.align;
            button->setIcon(QIcon(TextPageKit::Icon(on ? align.onIcon : align.offIcon)));
        });
    }
}
