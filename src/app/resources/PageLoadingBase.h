#pragma once

#include "shell/controls/PropertyContentWidgetBase.h"

#include <thread>

class ItemGrid;
class QVBoxLayout;
class Spinner;

/// A content page of tiles whose content is read on a thread of its own when the page is first shown.
class PageLoadingBase : public PropertyContentWidgetBase {
    Q_OBJECT
public:
    explicit PageLoadingBase(QWidget* parent = nullptr);

    /// The tiles, which scroll by themselves, under an optional header.
    QWidget* SetupContentUI() override;

protected:
    /// Runs on the GUI thread, just before the loader starts.
    virtual void PrepareLoad() {}
    /// Runs on the loader thread. A subclass calls `WaitForLoader` in its destructor.
    virtual void LoadContent() = 0;
    /// Follows on the GUI thread, and hides the loading indicator.
    virtual void onContentLoaded();
    /// Loads again: now, or when the page is next shown.
    void Reload();
    void WaitForLoader();

    ItemGrid& Grid() const { return *m_grid; }
    /// Puts a widget above the tiles.
    void SetHeader(QWidget* header);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadIfNeeded();

    QVBoxLayout* m_layout = nullptr;
    ItemGrid* m_grid = nullptr;
    Spinner* m_spinner;
    std::jthread m_loader;
    bool m_stale = true;
};
