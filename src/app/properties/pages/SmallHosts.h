#pragma once

#include "properties/PropertyWidgetBase.h"

class DefaultWidget;
class QLabel;
class TransitionPropety;
class U7Transition;
class VideoBasePropertyBaseSub;

/// The project page, shown while nothing is selected: the facts of the open draft.
class DefaultPropertyWidget : public PropertyWidgetBase {
    Q_OBJECT

public:
    explicit DefaultPropertyWidget(QWidget* parent);

protected:
    void retranslateSubPageTitles() override;
};

/// The notice that the selected clips have no host in common, such as a video and a sound.
class MultiSelectEmptyPropertyWidget : public PropertyWidgetBase {
    Q_OBJECT

public:
    explicit MultiSelectEmptyPropertyWidget(QWidget* parent);

protected:
    void retranslateSubPageTitles() override;

private:
    QLabel* m_title;
    QLabel* m_description;
};

/// Clips of several visual kinds: the placement of the transform page, applied to them all.
class CommonTransformPropertyWidget : public PropertyWidgetBase, public SinglePageClipPropertyWidget {
    Q_OBJECT

public:
    explicit CommonTransformPropertyWidget(QWidget* parent);

protected:
    void retranslateSubPageTitles() override;

private:
    explicit CommonTransformPropertyWidget(QWidget* parent, VideoBasePropertyBaseSub* page);
};

/// The host of a selected transition.
class TransitionPropertyWidget : public PropertyWidgetBase {
    Q_OBJECT

public:
    explicit TransitionPropertyWidget(QWidget* parent);

    void BindTransition(U7Transition* transition);
    /// A non-null transition replaces the bound one.
    void UpdateTransition(U7Transition* transition);

protected:
    void retranslateSubPageTitles() override;

private:
    TransitionPropety* m_page;
};
