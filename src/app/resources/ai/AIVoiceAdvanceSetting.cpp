/*
 * Builds the prompt line and the rows of chips from kRows, then keeps the chosen chips and the
 * words in the line in step. A choice is held twice: in the chip's ClickedState and in the tags
 * around its text, which IsChosen reads. A click reaches Toggled through the slot of its group,
 * and Toggled adds or removes the word and releases the group's other chosen chip. Words are
 * matched by their displayed text.
 */
#include "resources/ai/AIVoiceAdvanceSetting.h"

#include "kit/FlowLayout.h"
#include "kit/Theme.h"
#include "shell/controls/ClickableLabel.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

namespace {

// Must equal the context written out in the table below, as Translated looks the words up under
// it.
constexpr char kContext[] = "AIVoiceAdvanceSettingProperty";
constexpr char kChosenStart[] = "<u><b>";
constexpr char kChosenEnd[] = "</b></u>";

/// The words as the service is to hear them, in the interface's language.
struct ChipRow {
    // Names the list of the form that this row fills, so that one loop can build or retranslate
    // all rows.
    QList<ClickableLabel*> Ui_AIVoiceAdvanceSettingPropety::*chips;
    std::vector<const char*> words;
};

const ChipRow kRows[] = {
    {&Ui_AIVoiceAdvanceSettingPropety::dialects,
     {QT_TRANSLATE_NOOP("AIVoiceAdvanceSettingProperty", "四川话"),
      QT_TRANSLATE_NOOP("AIVoiceAdvanceSettingProperty", "粤语"),
      QT_TRANSLATE_NOOP("AIVoiceAdvanceSettingProperty", "郑州话"),
      QT_TRANSLATE_NOOP("AIVoiceAdvanceSettingProperty", "上海话")}},
    {&Ui_AIVoiceAdvanceSettingPropety::paces,
     {QT_TRANSLATE_NOOP("AIVoiceAdvanceSettingProperty", "快速"),
      QT_TRANSLATE_NOOP("AIVoiceAdvanceSettingProperty", "高亢"),
      QT_TRANSLATE_NOOP("AIVoiceAdvanceSettingProperty", "缓慢")}},
    {&Ui_AIVoiceAdvanceSettingPropety::expressions,
     {QT_TRANSLATE_NOOP("AIVoiceAdvanceSettingProperty", "惊讶的"),
      QT_TRANSLATE_NOOP("AIVoiceAdvanceSettingProperty", "哀伤的"),
      QT_TRANSLATE_NOOP("AIVoiceAdvanceSettingProperty", "怀疑的"),
      QT_TRANSLATE_NOOP("AIVoiceAdvanceSettingProperty", "悄悄的")}},
};

QString Translated(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

bool IsChosen(const QLabel* chip)
{
    return chip->text().startsWith(QLatin1StringView(kChosenStart));
}

/// Its word, without the mark of a chosen chip.
QString WordOf(const QLabel* chip)
{
    const QString text = chip->text();
    if (!IsChosen(chip))
        return text;
    // The tags take 6 and 8 characters. A chosen chip with a word of 2 characters has a text of
    // 16, and mid(6, 16 - 6 - 8) gives those 2 back.
    return text.mid(qstrlen(kChosenStart), text.size() - qstrlen(kChosenStart) - qstrlen(kChosenEnd));
}

} // namespace

void SetLabelUnclicked(QLabel* chip)
{
    chip->setText(WordOf(chip));
}

void Ui_AIVoiceAdvanceSettingPropety::setupUi(QWidget* container)
{
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins({});
    column->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    title = new QLabel(container);
    subtitle = new QLabel(container);
    for (QLabel* label : {title, subtitle}) {
        Theme::SetStyle(label, "color: @text; font-size: 12px;");
        titleRow->addWidget(label);
    }
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    prompt = new QLineEdit(container);
    prompt->setObjectName("promptLineEdit");
    prompt->setMinimumHeight(26);
    Theme::SetStyle(prompt, "QLineEdit { background: @button; border: none; border-radius: 2px; font-size: 12px;"
                            " color: @text; padding: 0 6px; }");
    column->addWidget(prompt);
    for (const ChipRow& row : kRows) {
        // The row wraps, as the words of some languages do not fit the panel's width on one line.
        auto* lineWidget = new QWidget(container);
        auto* line = new FlowLayout(lineWidget);
        line->setContentsMargins({});
        line->setHorizontalSpacing(12);
        line->setVerticalSpacing(6);
        auto* plus = new QLabel("+", container);
        Theme::SetStyle(plus, "color: @dimText; font-size: 14px;");
        line->addWidget(plus);
        for (const char* word : row.words) {
            auto* chip = new ClickableLabel(container);
            // The untranslated word serves as the name, so it stays the same in every language.
            chip->setObjectName(word);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setTextFormat(Qt::RichText);
            Theme::SetStyle(chip, "color: @softText; font-size: 12px;");
            line->addWidget(chip);
            (this->*row.chips).append(chip);
        }
        column->addWidget(lineWidget);
    }
    // The chips have no text until this call, which gives them their words.
    retranslateUi();
}

void Ui_AIVoiceAdvanceSettingPropety::retranslateUi()
{
    title->setText(QCoreApplication::translate("AIVoiceAdvanceSettingProperty", "高级设置"));
    subtitle->setText(QCoreApplication::translate("AIVoiceAdvanceSettingProperty", "（可配置方言、语气等）"));
    for (const ChipRow& row : kRows) {
        const QList<ClickableLabel*>& chips = this->*row.chips;
        auto word = row.words.begin();
        for (ClickableLabel* chip : chips) {
            // Relies on setupUi having appended one chip for each word, in the same order.
            const QString text = Translated(*word++);
            // The mark is read from the old text before that is replaced, so a chosen chip still
            // looks chosen in the new language.
            chip->setText(IsChosen(chip) ? kChosenStart + text + kChosenEnd : text);
        }
    }
}

// The form must have been set up before, since only chips already in its lists are connected. It
// is not owned here and has to outlive this object.
AIVoiceAdvanceSetting::AIVoiceAdvanceSetting(Ui_AIVoiceAdvanceSettingPropety* form, QObject* parent)
    : QObject(parent), m_form(form)
{
    for (ClickableLabel* chip : m_form->dialects)
        connect(chip, &ClickableLabel::clicked, this, &AIVoiceAdvanceSetting::languageClicked);
    for (ClickableLabel* chip : m_form->paces)
        connect(chip, &ClickableLabel::clicked, this, &AIVoiceAdvanceSetting::toneClicked);
    for (ClickableLabel* chip : m_form->expressions)
        connect(chip, &ClickableLabel::clicked, this, &AIVoiceAdvanceSetting::expressionClicked);
}

void AIVoiceAdvanceSetting::ResetUI()
{
    for (const auto& group : {m_form->dialects, m_form->paces, m_form->expressions}) {
        for (ClickableLabel* chip : group) {
            if (chip->ClickedState()) {
                // Release clears only the mark and the word in the line, so the clicked state has
                // to be changed separately.
                chip->SetClicked();
                Release(chip);
            }
        }
    }
}

void AIVoiceAdvanceSetting::Toggled(ClickableLabel* chip, const QList<ClickableLabel*>& group)
{
    // The state is read as it stands after the click: no longer clicked means that the user has
    // just released this chip.
    if (!chip->ClickedState())
        return Release(chip);
    // The new word goes in before the old one comes out. With "粤语" chosen, a click on "四川话" makes
    // the line "粤语,四川话" and then "四川话".
    AddLabel(WordOf(chip));
    chip->setText(kChosenStart + WordOf(chip) + kChosenEnd);
    for (ClickableLabel* other : group) {
        if (other != chip && other->ClickedState()) {
            other->SetClicked();
            Release(other);
        }
    }
}

void AIVoiceAdvanceSetting::Release(ClickableLabel* chip)
{
    // The mark has to go first, because the next line looks for the bare word.
    SetLabelUnclicked(chip);
    RemoveLabel(chip->text());
}

void AIVoiceAdvanceSetting::AddLabel(const QString& word)
{
    QString line = m_form->prompt->text();
    // The comma goes only between words: an empty line becomes "快速", while "粤语" becomes "粤语,快速".
    if (!line.isEmpty())
        line += ",";
    m_form->prompt->setText(line + word);
}

void AIVoiceAdvanceSetting::RemoveLabel(const QString& word)
{
    QStringList parts = m_form->prompt->text().split(u',');
    // Only whole parts that match exactly are removed: taking "粤语" out of "说粤语,粤语" leaves "说粤语". A
    // part typed by the user that equals the word goes too, as does each repetition.
    parts.removeAll(word);
    m_form->prompt->setText(parts.join(u','));
}
