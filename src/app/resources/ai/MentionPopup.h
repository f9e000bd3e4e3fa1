#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QTextEdit;

/// The list that an "@" typed in a prompt opens below the cursor: the references whose label or file name holds what
/// was typed after the "@". A click, Tab or Enter puts the chosen reference's mention in place of the "@" and what
/// follows it; the arrow keys move through the list; Escape, a press elsewhere or a blank before the cursor closes it.
/// Owned by the page that holds the prompt; GUI thread.
class MentionPopup : public QObject {
    Q_OBJECT

public:
    struct Candidate {
        /// What the row says and what the typed text may match, such as "图片2".
        QString label;
        /// The file, whose name may be matched too.
        QString path;
        /// What the choice writes into the prompt, blank included.
        QString mention;
        /// Asked only when the row is made.
        std::function<QImage()> thumbnail;
    };
    struct Source {
        /// The references, in their order.
        std::function<QList<Candidate>()> candidates;
        /// The row that says that there are no references at all.
        std::function<QString()> noneText;
        /// Whether the popup may open now; always when unset.
        std::function<bool()> enabled;
    };

    /// The list, named "refMentionPopup", is a child window of `page`.
    MentionPopup(QTextEdit* prompt, QWidget* page, Source source);
    ~MentionPopup() override;

    /// Opens, moves or closes the popup for the text before the cursor: for a page whose references changed.
    void Update();
    void Close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The "@" before the cursor and what was typed after it, with no blank between.
    bool CurrentRange(int& start, QString& query) const;
    void Rebuild(const QString& query, const QList<Candidate>& candidates);
    void Insert(int index);
    void MoveSelection(int step);
    void onChosen(QListWidgetItem* row);

    QTextEdit* m_prompt;
    QListWidget* m_list;
    Source m_source;
    /// What the rows were made for: the query and the references' files.
    QString m_signature;
    bool m_inserting = false;
    bool m_appFilterInstalled = false;
};
