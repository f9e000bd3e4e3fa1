#pragma once

#include <QList>
#include <QObject>

class ClickableLabel;
class QLabel;
class QLineEdit;
class QWidget;

/// Takes the mark of a chosen chip off its text.
void SetLabelUnclicked(QLabel* chip);

/// The style words under the voice list of the dubbing page: the prompt line, and three rows of chips (dialect, pace,
/// expression), each word in the interface's language. Built into a container that the page owns.
struct Ui_AIVoiceAdvanceSettingPropety {
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QLineEdit* prompt = nullptr;
    QList<ClickableLabel*> dialects;
    QList<ClickableLabel*> paces;
    QList<ClickableLabel*> expressions;

    void setupUi(QWidget* container);
    void retranslateUi();
};

/// Keeps the prompt line in step with the chips: a chosen chip's word is appended, with "," between words, and one
/// chip of a group at most is chosen. What the user types into the line stays. GUI thread.
class AIVoiceAdvanceSetting : public QObject {
    Q_OBJECT

public:
    explicit AIVoiceAdvanceSetting(Ui_AIVoiceAdvanceSettingPropety* form, QObject* parent = nullptr);

    /// Releases every chosen chip, which takes its word out of the line.
    void ResetUI();

private:
    void languageClicked(ClickableLabel* chip) { Toggled(chip, m_form->dialects); }
    void toneClicked(ClickableLabel* chip) { Toggled(chip, m_form->paces); }
    void expressionClicked(ClickableLabel* chip) { Toggled(chip, m_form->expressions); }
    void Toggled(ClickableLabel* chip, const QList<ClickableLabel*>& group);
    void Release(ClickableLabel* chip);
    void AddLabel(const QString& word);
    void RemoveLabel(const QString& word);

    Ui_AIVoiceAdvanceSettingPropety* m_form;
};
