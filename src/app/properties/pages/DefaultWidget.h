#pragma once

#include "properties/PropertyContentWidgetBase.h"

class QLabel;

/// The facts of the open draft, shown while nothing is selected.
class DefaultWidget : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    DefaultWidget(PropertyPageId id, QWidget* parent);

    void Refresh() override;
    QWidget* SetupContentUI() override { return MakeColumnContent(); }

private:
    QLabel* AddFact(const QString& caption, const QString& value = {});

    QLabel* m_name;
    QLabel* m_location;
    QLabel* m_ratio;
    QLabel* m_resolution;
};
