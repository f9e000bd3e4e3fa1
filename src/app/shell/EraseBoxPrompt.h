#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

/// The box that the user marks on a frame of a local video, asked through the editor's erase box dialog, which lies
/// above the pages that ask for it. GUI thread.
namespace EraseBoxPrompt {

struct Answer {
    enum class Outcome { Chosen, Cancelled, Unreadable, TooLong, Unavailable };
    Outcome outcome = Outcome::Unavailable;
    /// In the video's pixels, within the picture of size `frame`.
    QRect box;
    QSize frame;
    std::int64_t durationMs = 0;
};

/// The dialog's own texts stay where these are empty, as for a box to erase.
struct Texts {
    QString title;
    QString button;
};

/// Runs the dialog over `parent`; a video longer than `maxDurationMs` is refused before it shows.
using Asker =
    std::function<Answer(QWidget* parent, const QString& video, std::int64_t maxDurationMs, const Texts& texts)>;

void SetAsker(Asker asker);
/// Unavailable while nobody has set an asker.
Answer Ask(QWidget* parent, const QString& video, std::int64_t maxDurationMs, const Texts& texts = {});

} // namespace EraseBoxPrompt
