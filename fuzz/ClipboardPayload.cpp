// Clips on the system clipboard, as another editor may have left them there, pasted as the timeline pastes them,
// then undone and done again. The first byte picks the format: even for the one with transitions, odd for the old.

#include "Environment.h"

#include "editing/U7CommandManager.h"
#include "timeline/ClipboardManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    auto* copied = new QMimeData;
    const bool legacy = data[0] % 2 != 0;
    copied->setData(legacy ? ClipboardManager::MIME_TYPE : ClipboardManager::MIME_TYPE_V2,
                    fuzz::Bytes(data + 1, size - 1));
    QGuiApplication::clipboard()->setMimeData(copied);

    U7CommandManager& history = *U7CommandManager::Instance();
    if (!ClipboardManager::GetInstance()->Paste())
        return 0;
    fuzz::RequireSoundScene();
    history.Undo();
    fuzz::RequireSoundScene();
    history.Redo();
    fuzz::RequireSoundScene();
    history.Undo();
    history.ClearAllCommands();
    return 0;
}
