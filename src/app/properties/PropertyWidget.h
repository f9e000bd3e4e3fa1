#pragma once

#include "properties/PropertySelectionModel.h"

#include <QWidget>

#include <map>

class PropertyWidgetBase;
class QStackedWidget;
class U7Transition;

/// The editor's property panel. Shows the host that fits the selection, made when first needed, and keeps it in step
/// with the draft and the play head. GUI thread.
class PropertyWidget : public QWidget {
    Q_OBJECT

public:
    explicit PropertyWidget(QWidget* parent = nullptr);

    /// Shows the project page and lets go of every clip.
    void ResetProperty() { ShowPropety({}); }
    /// Opens that page for the selection; with nothing selected it selects `clip`. Null when the page is not offered.
    QWidget* changeToPage(PropertyPageId page, U7TrackClip* clip);
    /// The page on show; the notice of a selection without a common host is none.
    QWidget* CurrentPage() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    PropertyWidgetBase* GetPropertyWidget(PropertyWidgetType type);
    void ShowSelection();
    void ShowPropety(const std::vector<U7TrackClip*>& clips, U7Transition* transition = nullptr);
    void Unbind();
    /// Clips can leave the selection, and the draft, without a notice of their own.
    bool IsBindingCurrent() const;
    void RefreshPage();
    void TimeChanged();

    QStackedWidget* m_stack;
    std::map<PropertyWidgetType, PropertyWidgetBase*> m_hosts;
    QWidget* m_notice;
    /// Null while the notice shows.
    PropertyWidgetBase* m_host = nullptr;
    std::vector<U7TrackClip*> m_clips;
    U7Transition* m_transition = nullptr;
};
