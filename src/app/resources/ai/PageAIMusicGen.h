#pragma once

#include <QStringList>
#include <QWidget>

class DarkComboBox;
class PromptTextEdit;
class QLabel;
class QStackedWidget;
class TextWriterDialogs;
class U7CheckBox;
class U7SegmentControlButton;
class U7TextEdit;

/// The music styles, as the service is sent them: the names of the interface's language when they were first asked
/// for, which stay for the rest of the process.
const QStringList& musicStyleApiKeys();

/// The controls of the music form's content: the switch between song and instrumental above the two forms.
class Ui_PageAIMusicGenClass {
public:
    U7SegmentControlButton* segmentBtn = nullptr;
    QStackedWidget* stackedWidget = nullptr;

    void setupUi(QWidget* form, QWidget* songForm, QWidget* instrumentalForm);
};

/// The controls of the song form.
class Ui_PageAIMusicGenLyricsClass {
public:
    U7TextEdit* textEdit_prompt = nullptr;
    QLabel* label = nullptr;
    DarkComboBox* comboBox = nullptr;
    U7CheckBox* checkBox = nullptr;
    PromptTextEdit* textEdit_Lyrics = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

/// The controls of the instrumental form.
class Ui_PageAIMusicGenBGMClass {
public:
    U7TextEdit* textEdit_prompt = nullptr;
    QLabel* label = nullptr;
    DarkComboBox* comboBox = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

/// The song form: what the music is about, its style, and its lyrics, which the user writes or has the text service
/// write ("智能歌词"), or leaves to the service when custom lyrics are off. GUI thread; the text service's stream
/// arrives there too, one request at a time.
class PageAIMusicGenLyrics : public QWidget {
    Q_OBJECT
public:
    explicit PageAIMusicGenLyrics(QWidget* parent = nullptr);

    /// As typed.
    QString getPromptText() const;
    QString getLyricsText() const;
    /// Empty when no style is chosen.
    QString getStyle() const;
    void retranslateUi();

Q_SIGNALS:
    void lyricsEnabled(bool enabled);

private Q_SLOTS:
    void onLyricsBtnClicked(const QString& prompt);
    void onLyricsResultBtnClicked(const QString& text);

private:
    void onCustomLyricsToggled(bool checked);
    void ShowLyricsPrompt();

    Ui_PageAIMusicGenLyricsClass ui;
    TextWriterDialogs* m_writer;
};

/// The instrumental form: what the music is about and its style. GUI thread.
class PageAIMusicGenBGM : public QWidget {
    Q_OBJECT
public:
    explicit PageAIMusicGenBGM(QWidget* parent = nullptr);

    QString getPromptText() const;
    QString getStyle() const;
    void retranslateUi();

private:
    Ui_PageAIMusicGenBGMClass ui;
};
