#pragma once

#include "shell/PageSubType.h"

#include <QMutex>
#include <QObject>
#include <QPointer>

#include <array>
#include <optional>

class PageManagerUI;

/// The AI pages that several categories show: each exists once, and moves to whichever category shows it, so that a
/// half-filled form or a running result list is the same wherever it is opened. It only refers to the pages; the stack
/// of the category that shows one owns it. Pages are made and moved on the GUI thread.
class SharedAIWidgetManager : public QObject {
    Q_OBJECT
public:
    static SharedAIWidgetManager& GetInstance();
    static void ReleaseInstance();

    /// The shared page of `type`, made if need be and taken from the category that showed it. Null for a type that is
    /// not shared, or whose page this build lacks.
    QWidget* addSubPageWidget(PageManagerUI* manager, PageSubType type);
    static bool isSharedSubPage(PageSubType type);
    /// Whether this build can make the page of a shared type.
    static bool CanCreate(PageSubType type);

private:
    static constexpr std::size_t kSlots = 6;

    SharedAIWidgetManager() = default;
    static std::optional<std::size_t> SlotOf(PageSubType type);

    static inline SharedAIWidgetManager* s_instance = nullptr;
    static inline QMutex s_instanceMutex;

    std::array<QPointer<QWidget>, kSlots> sharedPages;
    std::array<QPointer<PageManagerUI>, kSlots> pageOwners;
};
