#pragma once

#include <QObject>

class FoldableSection;
class QComboBox;
class QPushButton;
class QVBoxLayout;
class TextPropertySub;
struct TextPlateKind;

/// A plate of the bound texts, a foldable section of the text page: the background behind the words, of a colour, a
/// picture or a video, or the foreground over them, of a picture or a video. Its source, media and their options,
/// and its keyframed opacity, corner radius, size and offsets. The rows of another source hide; the media stay
/// stored. Its rows are made when it first opens. Owned by its page, on the GUI thread.
class TextPlateSection : public QObject {
    Q_OBJECT

public:
    enum class Plate { Background, Foreground };

    TextPlateSection(TextPropertySub& page, Plate plate);

    FoldableSection* Section() const { return m_section; }

private:
    void AddOwnRows();
    void AddForegroundSource(QVBoxLayout* body);
    /// The colour button of a plate of colour sits beside the choice of source.
    void JoinColourToSource();
    void NarrowChoices();
    void IndentOptions();
    /// A row with a button that chooses the file of `key` and shows it, and one that forgets it.
    void AddMediaRow(QVBoxLayout* body, int at, const QString& caption, bool video);
    void Choose(bool video);
    void ShowMedia(bool video);

    TextPropertySub& m_page;
    const TextPlateKind& m_kind;
    FoldableSection* m_section;
    QPushButton* m_media[2] = {};
    QWidget* m_mediaRows[2] = {};
};
