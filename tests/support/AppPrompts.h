#pragma once

#include "kit/Prompts.h"

namespace test {

/// Answers every message box and file and colour dialog in the user's place while it lives.
class ScriptedPrompts : public Prompts {
public:
    /// The answers to come, each used once. With none left, the first button is pressed and a choice is cancelled.
    QList<int> buttons;
    QList<QStringList> files;
    QList<QColor> colors;

    /// The text of every box that was shown.
    QStringList texts;

protected:
    int ShowMessage(QWidget*, const Message& message) override
    {
        texts.append(message.text);
        return Next(buttons);
    }
    void OpenMessage(QWidget*, const Message& message) override { texts.append(message.text); }
    QStringList ChooseFiles(QWidget*, FileChoice, const QString&, const QString&, const QString&) override
    {
        return Next(files);
    }
    QColor ChooseColor(QWidget*, const QString&, const QColor&, bool) override { return Next(colors); }

private:
    template <typename Answer>
    static Answer Next(QList<Answer>& answers)
    {
        return answers.isEmpty() ? Answer() : answers.takeFirst();
    }
};

} // namespace test
