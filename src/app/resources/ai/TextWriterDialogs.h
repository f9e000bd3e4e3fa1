#pragma once

#include <QObject>
#include <QString>

class LyricGenDialogWidget;
class LyricGenResultDialogWidget;
class QWidget;
class TextEventStream;

/// The two dialogs through which a page has the text service write a text (lyrics, a speech): the one that asks what to
/// write, and the one into which the answer streams, whose buttons are held while it streams so that nothing half
/// written is sent. The dialogs are made when first shown, as children of the widget given. A child of its page; GUI
/// thread.
class TextWriterDialogs : public QObject {
    Q_OBJECT

public:
    /// `path` is the text service's route; `dialogParent` also owns this object.
    TextWriterDialogs(const QString& path, QWidget* dialogParent);

    /// The asking dialog's own title and placeholder, untranslated; without them it asks for lyrics.
    void SetPromptTexts(const QString& title, const QString& placeholder);
    void ShowPrompt();
    /// Hides the asking dialog and streams what the service writes for `prompt` into the result dialog.
    void Write(const QString& prompt);
    /// Hides the result dialog, if there is one.
    void HideResult();
    void retranslateUi();

Q_SIGNALS:
    /// The user asked for a text with that prompt.
    void promptSent(const QString& prompt);
    /// The user took the text written.
    void resultSent(const QString& text);

private:
    QString m_path;
    QWidget* m_dialogParent;
    QString m_title;
    QString m_placeholder;
    TextEventStream* m_writer;
    LyricGenDialogWidget* m_promptDialog = nullptr;
    LyricGenResultDialogWidget* m_resultDialog = nullptr;
};
