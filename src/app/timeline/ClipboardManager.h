#pragma once

#include <QByteArray>

#include <vector>

class U7TrackClip;
class U7Transition;

/// Copies clips to the system clipboard and pastes them from it, also between two running editors. GUI thread.
class ClipboardManager {
public:
    /// The clipboard formats of copied clips: the first without label colours and transitions, the second with them.
    static constexpr char MIME_TYPE[] = "application/x-clip-objects";
    static constexpr char MIME_TYPE_V2[] = "application/x-clip-objects-v2";

    static ClipboardManager* GetInstance();

    /// A transition is copied only together with both of its clips, and always with them.
    void copyObjects(const std::vector<U7TrackClip*>& clips, const std::vector<U7Transition*>& transitions);
    bool canPaste() const { return pasteFormatVersion() != 0; }
    /// 2 with label colours and transitions, 1 without, 0 when the clipboard holds no clips.
    int pasteFormatVersion() const;
    QByteArray pasteableData() const;
    /// Pastes at the play head as one undo step. False when nothing was pasted.
    bool Paste() const;
};
