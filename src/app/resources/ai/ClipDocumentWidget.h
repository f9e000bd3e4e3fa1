#pragma once

#include "resources/ai/SceneDocDataUtil.h"
#include "resources/ai/TextService.h"

#include <QList>
#include <QVariant>
#include <QWidget>

class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

/// The prompt guide's scene step: has the text service write three storyboard concepts for `articleInfo`, one after
/// the other, shows them side by side, and lets the user take one as it is or edited. Lives on the GUI thread as a
/// child of the guide.
///
/// A card waits until its answer, then shows its concept. An answer that holds no concept, as when the service failed
/// or fell silent, leaves the card's record empty: the card shows empty labels and can still be chosen or edited. Each
/// set starts from empty records, and answers of an earlier set are dropped, so that a card never shows a concept
/// written for other product information.
class ClipDocumentWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDocumentCount = 3;

    explicit ClipDocumentWidget(QWidget* parent = nullptr);

    /// Written by the guide before each new set.
    ArticleInfo articleInfo;
    int silenceLimitMs = textservice::SilenceLimitMs();

    /// `GenerateDoc(0)` starts a new set of three; each answer asks for the next index.
    void GenerateDoc(int index);
    void SetEditDocument(const OneDocPage& doc);

Q_SIGNALS:
    void documentSelected(const OneDocPage& doc);

private Q_SLOTS:
    void onRemoveAction();
    void onAddAction();
    void onCancelEdit();
    void onConfirmEdit();

private:
    void onScriptGenerateFinished(int set, int code, const QString& message, const QVariant& result);
    void SetupUI();
    void SetupEditUI(QWidget* page);
    void SetupLoadingUI(int index);
    void SetupOneUI(int index);
    QVBoxLayout* EmptyCard(int index);
    void AddActionRow(const QString& text);

    QStackedWidget* m_stack = nullptr;
    QWidget* m_listPage = nullptr;
    QWidget* m_editPage = nullptr;
    QList<QWidget*> m_cards;
    QList<OneDocPage> m_documents;
    int m_set = 0; ///< Counts the sets started; an answer carries the number of its own.
    QLineEdit* m_sceneEdit = nullptr;
    QLineEdit* m_subjectEdit = nullptr;
    QLineEdit* m_lightingEdit = nullptr;
    QLineEdit* m_lensEdit = nullptr;
    QLineEdit* m_voiceoverStyleEdit = nullptr;
    QVBoxLayout* m_actionRows = nullptr;
    OneDocPage m_editing;
};
