#pragma once

#include "clipmodel/U7Image.h"
#include "kit/DialogBase.h"
#include "project/U7ExportSetting.h"

class ImageWidget;
class QComboBox;
class QFormLayout;
class QLineEdit;

/// Asks for the file, the settings and the cover of an export. It runs nothing itself.
class ExportPropertyDialog : public DialogBase {
    Q_OBJECT
public:
    explicit ExportPropertyDialog(QWidget* parent = nullptr);

    void SetExportSetting(const U7ExportSetting& setting);
    U7ExportSetting GetExportSetting() const;
    /// An empty image stands for the draft's first frame.
    void SetCoverImage(const U7Image& image);
    const U7Image& GetCoverImage() const { return m_cover; }
    /// Empty unless the user confirmed, and agreed to replace a file of that name.
    QString GetExportFile() const { return m_file; }

private:
    QLayout* MakeCoverColumn();
    QLayout* MakeButtons();
    void AddFileRows();
    void AddSettingRows();
    QLineEdit* MakeField(const QString& name, const QString& text);
    QComboBox* AddChoice(const QString& name, const QString& label, const QStringList& items);

    void EditCover();
    void ChooseFolder();
    /// Puts a folder into the export-to field.
    void ShowFolder(const QString& folder);
    /// While the name is the one proposed, proposes the first stamped name that no file in the folder has with the
    /// chosen container's extension.
    void ProposeName();
    void Confirm();

    QFormLayout* m_form;
    ImageWidget* m_coverView = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_folder = nullptr;
    QComboBox* m_resolution = nullptr;
    QComboBox* m_bitRate = nullptr;
    QLineEdit* m_customBitRate = nullptr;
    QComboBox* m_encode = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_frameRate = nullptr;
    U7Image m_cover;
    QString m_file;
    QString m_stamp;
    QString m_proposed;
};
