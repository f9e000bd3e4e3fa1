#pragma once

#include "clipmodel/ParamMap.h"
#include "properties/GenerateClipProperty.h"

class PropertyRow;
class QVBoxLayout;
class U7Transition;

/// The name, the length and the parameters of a transition. The panel unbinds it before the transition goes.
class TransitionPropety : public GenerateClipProperty {
    Q_OBJECT

public:
    TransitionPropety(PropertyPageId id, QWidget* parent);

    void BindTransition(U7Transition* transition);
    void Refresh() override;

protected:
    void onPropertyValueChange(const std::string& name, const std::string& value) override;

private:
    void Write(const std::string& key, const std::string& value, bool record);

    U7Transition* m_transition = nullptr;
    PropertyRow* m_length = nullptr;
    QVBoxLayout* m_parameters = nullptr;
    ParamMap m_beforeDrag;
};
