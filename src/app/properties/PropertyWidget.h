#pragma once

#include "properties/PropertySelectionModel.h"

#include <QWidget>

#include <map>

class ClipPropertyWidgetInterface;
class PropertyWidgetBase;
class QStackedWidget;
class TransitionPropertyWidget;
class U7Time;
class U7Transition;
enum class PageSubType;

/// The editor's property panel. Shows the host that fits the selection, each made when first needed, keeps it bound to
/// the selected clips and passes it the draft's changes and the play head. A host of another folder is made by the
/// factory that folder registers in `Features::Pages<PropertyWidgetType>`. Before a host is bound, the one bound before
/// is unbound; a removed clip, a reset or a closed draft unbinds every host, so that no page keeps a clip. GUI thread.
class PropertyWidget : public QWidget {
    Q_OBJECT

public:
    explicit PropertyWidget(QWidget* parent = nullptr);

    /// Resets every host, lets go of every clip and shows the project page.
    void ResetProperty();
    /// Shows that page for the selection (with nothing selected, `clip` is selected); null when it is not offered.
    QWidget* changeToPage(PropertyPageId page, U7TrackClip* clip);
    /// The host on show.
    QWidget* CurrentHost() const;
    /// The page on show inside the host; null for the notice and a host without pages.
    QWidget* CurrentPage() const;

public Q_SLOTS:
    void OnPageChanged(PageSubType subPage);
    void ShowDefaultProperty();

Q_SIGNALS:
    void showProgressBar(QString title, QString text);
    void hideProgressBar(int code);
    void setProgressBar(QString title, QString text);

protected:
    void changeEvent(QEvent* event) override;

private:
    PropertyWidgetBase* GetPropertyWidget(PropertyWidgetType type);
    PropertyWidgetBase* GetClipPropWidget(U7TrackClip* clip);
    PropertyWidgetBase* MakeHost(PropertyWidgetType type);
    void ShowPropety(const std::vector<U7TrackClip*>& clips);
    void ShowPropety(U7TrackClip* clip);
    void ShowTransition(U7Transition* transition, bool rebind);
    void Unbind();
    /// Every host drops its clips, and the transition host its transition.
    void UnbindAll();
    /// Clips can leave the selection, and the draft, without a notice of their own.
    bool IsBindingCurrent() const;
    ClipPropertyWidgetInterface* ShownClipHost() const;
    /// Whether the settings of a resource page's job are on show.
    bool ShowsSidePage() const;

    void TrackClipSelected(U7TrackClip* clip);
    void TrackClipRemoved(int trackIndex, int clipIndex);
    void TrackClipPropertyChanged(U7TrackClip* clip);
    void TimeChanged(const U7Time& time);
    void TransitionSelected(U7Transition* transition);
    void TransitionPropertyChanged(U7Transition* transition, bool isSelected);
    void TransitionRemoved(U7Transition* transition);
    void SceneChanged();

    QStackedWidget* m_stack;
    std::map<PropertyWidgetType, PropertyWidgetBase*> m_hosts;
    std::map<PageSubType, PropertyWidgetType> m_sidePages;
    ClipPropertyWidgetInterface* m_bound = nullptr;
    std::vector<U7TrackClip*> m_boundClips;
    U7Transition* m_transition = nullptr;
    PropertySelectionResult m_lastResult;
};
