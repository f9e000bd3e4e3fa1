#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class EditorWindow;
class QLabel;
class QPushButton;

/// The three-step tour of the editor: it dims all but one control and explains that in a bubble. A child of the
/// editor's window, which deletes itself when it is finished or skipped.
class NewUserOnboardingGuide : public QObject {
    Q_OBJECT

public:
    explicit NewUserOnboardingGuide(EditorWindow* editor);
    ~NewUserOnboardingGuide() override;

    /// Starts, or starts again, at the import button.
    void presentStep1Import(QWidget* anchor, const QString& text);
    /// Takes the tour off the screen, without marking it as seen.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureWidgets();
    void present(int step, QWidget* anchor, const QString& text);
    void onNextClicked();
    void finish();
    void updateLayout();
    /// The draft's frame at the play head, which the shades show where the monitor lies.
    void takeFrame();

    EditorWindow* m_editor;
    int m_step = 1;
    QPointer<QWidget> m_anchor;
    /// Above, below, left and right of the anchor.
    std::array<QPointer<QWidget>, 4> m_shades;
    /// The windows that paint themselves on the screen (the monitor), which the shades paint over themselves.
    std::vector<QPointer<QWidget>> m_onScreen;
    /// The monitor paints itself on the screen, under the shades: they paint this frame there in its place.
    std::shared_ptr<QImage> m_frame = std::make_shared<QImage>();
    QTimer m_frameDue;
    QPointer<QWidget> m_bubble;
    QLabel* m_text = nullptr;
    QLabel* m_counter = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_next = nullptr;
};
