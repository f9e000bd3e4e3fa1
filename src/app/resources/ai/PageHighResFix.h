#pragma once

#include "shell/controls/PropertyContentWidgetBase.h"

#include <QStringList>

class DarkComboBox;
class FlowLayout;
class ManagerItem;
class QHBoxLayout;
class U7FixedPushButton;

/// Enhances files from the disk without a timeline: each imported video or picture is an item "待修复_…"; the
/// process button enhances them one after another, at HD or ultra HD, into the open draft's media, and each repaired
/// item then shows its result and can be dragged onto the timeline. A tool page of the resource panel; GUI thread.
class PageHighResFix : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    explicit PageHighResFix(QWidget* parent = nullptr);

    QWidget* SetupContentUI() override;

public Q_SLOTS:
    void onImportBtnClicked();
    void onSubmitBtnClicked();

private:
    struct Form {
        QWidget* content;
        U7FixedPushButton* import;
        QHBoxLayout* importRow;
        QWidget* items;
    };
    static Form MakeForm(QWidget* parent);
    void ProcessNextImport();
    void AddClip(const QImage& thumbnail, const QString& description, const QString& path, const QString& label);
    bool handleGeneratedItem(const QString& sourcePath, const QString& resultFile);
    int Level() const;

    U7FixedPushButton* m_import = nullptr;
    DarkComboBox* m_quality = nullptr;
    QStringList m_pending;
    int m_batch = 0;
    FlowLayout* m_flow = nullptr;
    QList<ManagerItem*> m_items;
    QStringList m_imported;
};
