/*
 * Shows the open draft's name, place, ratio and resolution as rows of caption and value. The rows
 * are made once, in the constructor; later only their texts change. Signals of the project manager
 * and the cutter drive those changes, and `Refresh` reads everything again.
 */
#include "properties/pages/DefaultWidget.h"

#include "editing/U7Cutter.h"
#include "kit/Labels.h"
#include "properties/parts/PropertyRow.h"
#include "session/U7ProjectManager.h"

#include <QFileInfo>
#include <QHBoxLayout>

// `SetupUI` runs inside the first initialiser because `AddFact` needs the column that it makes.
// Members are initialised in the order of their declaration, so the order of the fields in the
// class is also the order of the rows.
DefaultWidget::DefaultWidget(PropertyPageId id, QWidget* parent)
    : PropertyContentWidgetBase(id, parent),
      m_name((SetupUI(DefaultWidget::SetupContentUI()), AddFact(tr("草稿名称:")))),
      m_location(AddFact(tr("保存位置:"))),
      m_ratio(AddFact(tr("比例:"))),
      m_resolution(AddFact(tr("分辨率:")))
{
    AddFact(tr("草稿帧率:"), "30" + tr("帧/秒"));
    AddFact(tr("导入方式:"), tr("保留在原有位置"));
    m_ratio->setText(tr("适应"));
    connect(&U7ProjectManager::Instance(), &U7ProjectManager::ProjectJsonPathChanged, this,
            &DefaultWidget::UpdateProjectInfo);
    connect(&U7Cutter::Instance(), &U7Cutter::resolutionChanged, this, &DefaultWidget::UpdateProjectInfo);
    connect(&U7Cutter::Instance(), &U7Cutter::ratioSetted, this, &DefaultWidget::UpdateRatio);
}

QLabel* DefaultWidget::AddFact(const QString& caption, const QString& value)
{
    // Made in the column: made elsewhere and moved there, every widget of the row would take its style again.
    auto* row = Add(new CaptionRow(caption, Column()->parentWidget()));
    QLabel* label = MakeLabel(value, row, "@softText");
    label->setWordWrap(true);
    // A long path must not widen the page.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->Row()->addWidget(label, 1);
    return label;
}

void DefaultWidget::Refresh()
{
    UpdateProjectInfo();
    UpdateRatio(U7Cutter::Instance().GetRatio());
}

void DefaultWidget::UpdateProjectInfo()
{
    const QString path = U7ProjectManager::Instance().GetProjectPath();
    m_name->setText(QFileInfo(path).fileName());
    m_location->setText(path);
    m_location->setToolTip(path);
    const U7PreviewSetting& canvas = U7Cutter::Instance().GetPreviewSettings();
    m_resolution->setText(QString("%1x%2").arg(canvas.width).arg(canvas.height));
}

void DefaultWidget::UpdateRatio(U7PreviewSetting::RatioType type)
{
    const QStringList ratios{tr("适应"), "16:9", "4:3", "2:1", "9:16", "3:4", "1:1"};
    // An index outside the list falls back to the text already shown: 1 gives "16:9", while 7
    // changes nothing.
    m_ratio->setText(ratios.value(static_cast<int>(type), m_ratio->text()));
}
