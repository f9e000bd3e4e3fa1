#pragma once

#include "properties/PropertySelectionModel.h"

#include <QWidget>

#include <map>

class QHBoxLayout;
class QPushButton;
class QStackedWidget;

/// A host of the property panel: titled tabs, each of one or more pages. Pages come from
/// `Features::Pages<PropertyPageId>` when first shown; one without a factory is not offered. Only the page on show is
/// bound to the clips, so the others neither work nor can outlive them.
class PropertyWidgetBase : public QWidget {
    Q_OBJECT

public:
    struct Tab {
        const char* title;
        std::vector<PropertyPageId> pages;
    };

    PropertyWidgetBase(const std::vector<Tab>& tabs, QWidget* parent);

    void BindTrackClips(const std::vector<U7TrackClip*>& clips, const PropertySelectionResult& selection);
    void UnbindTrackClip();
    /// Null when the host does not offer that page for its clips.
    QWidget* SwitchToSubPage(PropertyPageId page);
    QWidget* CurrentPage() const;

private:
    struct Entry {
        PropertyPageId id;
        QPushButton* title;
        QPushButton* button;
        QWidget* page = nullptr;
    };

    bool IsOffered(const Entry& entry) const;
    void Activate(Entry& entry);
    void BindCurrentPage(const std::vector<U7TrackClip*>& clips);

    QWidget* m_buttonRow;
    QStackedWidget* m_stack;
    std::vector<Entry> m_entries;
    std::vector<U7TrackClip*> m_clips;
    PropertySelectionResult m_selection;
};
