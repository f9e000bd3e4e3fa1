#pragma once

#include "clipmodel/U7PreviewSetting.h"
#include "shell/controls/PropertyContentWidgetBase.h"

class QLabel;

/// The facts of the open draft, shown while nothing is selected.
class DefaultWidget : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    DefaultWidget(PropertyPageId id, QWidget* parent);

    /// Shows the facts anew, the ratio included.
    void Refresh() override;
    QWidget* SetupContentUI() override { return MakeColumnContent(); }

private Q_SLOTS:
    void UpdateProjectInfo();
    /// A type outside the known ones leaves the ratio as it is.
    void UpdateRatio(U7PreviewSetting::RatioType type);

private:
    QLabel* AddFact(const QString& caption, const QString& value = {});

    QLabel* m_name;
    QLabel* m_location;
    QLabel* m_ratio;
    QLabel* m_resolution;
};
