#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <atomic>
#include <mutex>

class QWidget;
class SharedPropertyPageHost;

/// Keeps one instance of each page that several hosts show, and lends it to the host that asks; the host that held it
/// is told to let it go first. A host asks again each time the page's button is pressed. One process-wide instance;
/// `GetInstance` and `ReleaseInstance` may be called from any thread, the rest on the GUI thread only.
class SharedPropertyWidgetManager : public QObject {
    Q_OBJECT

public:
    enum SharedWidgetType {
        Shared_ClipAnim = 0,
        Shared_VideoAdjust = 1,
        Shared_VideoBase = 2,
        Shared_ColorFilter = 3,
        Shared_Mask = 4,
        Shared_BeautyRetouch = 5,
    };
    static constexpr int kTypeCount = 6;

    static SharedPropertyWidgetManager* GetInstance();
    static void ReleaseInstance();

    /// The page of that type for `host`, made by `factory` when there is none yet; null for a bad argument or when
    /// the factory makes none. The caller puts the page into its own stack.
    QWidget* acquire(SharedWidgetType type, SharedPropertyPageHost* host, QWidget* (*factory)());
    /// The same with the factory that makes a `Page` without a parent.
    template <class Page>
    QWidget* acquire(SharedWidgetType type, SharedPropertyPageHost* host)
    {
        return acquire(type, host, &createWidget<Page>);
    }
    /// Null when that page is not made, or not held.
    SharedPropertyPageHost* OwnerOf(SharedWidgetType type) const;

    ~SharedPropertyWidgetManager() override;

private:
    SharedPropertyWidgetManager() = default;

    template <class Page>
    static QWidget* createWidget()
    {
        return new Page(nullptr);
    }
    /// Where pages wait between hosts: hidden, never on screen.
    QWidget* parkingWidget();

    static inline std::mutex s_mutex;
    static inline std::atomic<SharedPropertyWidgetManager*> s_instance = nullptr;

    QPointer<QWidget> m_parking;
    std::array<QPointer<QWidget>, kTypeCount> m_pages{};
    std::array<SharedPropertyPageHost*, kTypeCount> m_owners{};
    /// The owners as objects, so that one that is gone is never told anything.
    std::array<QPointer<QObject>, kTypeCount> m_ownerObjects{};
    std::array<bool, kTypeCount> m_ownerIsObject{};
};
