#pragma once

#include "clipmodel/ParamMap.h"
#include "properties/PropertyContentWidgetBase.h"

class GeneratedRows;
class PropertyRow;
class U7Transition;

/// The name, the length and the parameters of a transition. The panel unbinds it before the transition goes.
class TransitionPropety : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    TransitionPropety(PropertyPageId id, QWidget* parent);

    void BindTransition(U7Transition* transition);
    void Refresh() override;
    QWidget* SetupContentUI() override { return MakeColumnContent(); }

private:
    void Write(const std::string& key, const std::string& value, bool record);

    U7Transition* m_transition = nullptr;
    PropertyRow* m_length = nullptr;
    GeneratedRows* m_parameters = nullptr;
    ParamMap m_beforeDrag;
};
