/*
 * Collects what an export needs: file name, folder, encoding settings and cover. The constructor
 * builds the rows, loads the default settings and proposes a name, which is proposed anew when the
 * format or the folder changes, for as long as the user leaves it alone. SetExportSetting and
 * GetExportSetting move a setting into and out of the combo boxes by index, so the items must keep
 * the order of their enums. Confirm joins folder, name and format into the target file, asks
 * before replacing an existing one and only then accepts.
 */
#include "editor/dialogs/ExportPropertyDialog.h"

#include "editor/EditorServices.h"
#include "editor/dialogs/CoverSelectDialog.h"
#include "foundation/TimeAlgor.h"
#include "foundation/U7FileUtility.h"
#include "kit/Labels.h"
#include "kit/LineEdit.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "session/U7ProjectManager.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ImageWidget.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QIntValidator>
#include <QSignalBlocker>

#include <algorithm>

using namespace editor;

namespace {

constexpr int kMinBitRate = 100;
constexpr int kMaxBitRate = 100000;
constexpr int kRowHeight = 26;

// Each list of choices is in the order of its enum.
template <class Enum>
void Choose(QComboBox* box, Enum value)
{
    box->setCurrentIndex(static_cast<int>(value));
}

// A box with nothing chosen has index -1 and leaves `value` as it was, which in GetExportSetting
// is the default of U7ExportSetting.
template <class Enum>
void Read(const QComboBox* box, Enum& value)
{
    if (box->currentIndex() >= 0)
        value = static_cast<Enum>(box->currentIndex());
}

} // namespace

// The order of the steps counts. MakeButtons connects to the name and folder fields, so
// AddFileRows has to run before it. The format box is connected after the defaults are loaded, so
// loading them proposes nothing; the explicit ProposeName call then fills in the first name.
ExportPropertyDialog::ExportPropertyDialog(QWidget* parent) : DialogBase(parent), m_form(new QFormLayout)
{
    setFixedSize(709, 552);
    m_form->setHorizontalSpacing(12);
    m_form->setVerticalSpacing(15);
    AddFileRows();
    AddSettingRows();
    auto* body = new QHBoxLayout;
    body->addLayout(MakeCoverColumn());
    body->addLayout(m_form, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 16);
    column->setSpacing(18);
    column->addWidget(new StrongBodyLabel(tr("导出"), this));
    column->addLayout(body, 1);
    column->addLayout(MakeButtons());
    SetExportSetting({});
    connect(m_format, &QComboBox::currentIndexChanged, this, &ExportPropertyDialog::ProposeName);
    ProposeName();
    ReportUse("PropertyPageId::Dialog_Export@Show");
}

void ExportPropertyDialog::SetExportSetting(const U7ExportSetting& setting)
{
    Choose(m_resolution, setting.resolution);
    Choose(m_bitRate, setting.bitRate);
    Choose(m_encode, setting.encode);
    Choose(m_format, setting.format);
    Choose(m_frameRate, setting.frameRate);
    m_customBitRate->setText(QString::number(setting.customizedBitRate));
}

// An unfinished or empty number is brought into range: both "50" and an empty field give 100.
// Unless the bit rate is Customized, the number in the field is ignored and the default stays.
U7ExportSetting ExportPropertyDialog::GetExportSetting() const
{
    U7ExportSetting setting;
    Read(m_resolution, setting.resolution);
    Read(m_bitRate, setting.bitRate);
    Read(m_encode, setting.encode);
    Read(m_format, setting.format);
    Read(m_frameRate, setting.frameRate);
    // The validator lets an unfinished number stand.
    if (setting.bitRate == ExportBitRate::Customized)
        setting.customizedBitRate = std::clamp(m_customBitRate->text().toInt(), kMinBitRate, kMaxBitRate);
    return setting;
}

// An empty image stands for no cover of the user's own; a thumbnail of the draft takes its place,
// so m_cover holds what the preview shows.
void ExportPropertyDialog::SetCoverImage(const U7Image& image)
{
    m_cover = image.IsEmpty() ? U7Image::FromQImage(Cutter().GetThumbnail({})) : image;
    m_coverView->SetImage(m_cover.ToQImage());
}

QLayout* ExportPropertyDialog::MakeCoverColumn()
{
    m_coverView = new ImageWidget(this);
    m_coverView->setObjectName("widget_page");
    m_coverView->setFixedSize(340, 228);
    // The whole cover, whatever the draft's shape, as the export will carry it.
    m_coverView->SetWholeMode();
    m_coverView->SetBorderRadius(Theme::kWindowRadius);
    auto* edit = new PushButton(tr("编辑封面"), this);
    edit->setObjectName("editCoverBtn");
    // An auto-default button takes over Enter while it has the focus. Switching that off here and
    // on the browse button leaves Enter to the export button, the dialog's default.
    edit->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, &ExportPropertyDialog::EditCover);
    auto* column = new QVBoxLayout;
    column->addWidget(m_coverView);
    column->addWidget(edit, 0, Qt::AlignHCenter);
    column->addStretch();
    return column;
}

QLayout* ExportPropertyDialog::MakeButtons()
{
    auto* cancel = new PushButton(tr("取消"), this);
    cancel->setObjectName("pushButton_cancel");
    cancel->setFixedSize(84, 30);
    connect(cancel, &QPushButton::clicked, this, [this] {
        LogEvent("export_dialog_cancel");
        reject();
    });
    auto* confirm = new PrimaryPushButton(tr("导出"), this);
    confirm->setObjectName("pushButton_export");
    confirm->setFixedSize(130, 30);
    confirm->setDefault(true);
    connect(confirm, &QPushButton::clicked, this, &ExportPropertyDialog::Confirm);
    // Both fields share one check, as either of them can become empty. It runs on textChanged, so
    // it does not run when ProposeName sets the name with signals blocked.
    for (const QLineEdit* field : {m_name, m_folder}) {
        connect(field, &QLineEdit::textChanged, this,
                [this, confirm] { confirm->setEnabled(!m_name->text().isEmpty() && !m_folder->text().isEmpty()); });
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(confirm);
    return row;
}

void ExportPropertyDialog::AddFileRows()
{
    const QString folder = U7ProjectManager::Instance().GetProjectPath();
    // Taken once, so that the names proposed later differ by folder and format and not by the time
    // at which they were made.
    m_stamp = QString::fromStdString(TimeAlgor::getTimeStamp(true, Controller().GetUiLanguage()));
    m_name = MakeField("lineEdit", {});
    // Tells of names the user types; ProposeName blocks the signal for its own. Clearing the field
    // is not logged.
    connect(m_name, &QLineEdit::textChanged, this, [](const QString& name) {
        if (!name.isEmpty())
            LogEvent("export_filename_changed");
    });
    m_form->addRow(MakeLabel(tr("名称"), this, "@softText"), m_name);

    m_folder = MakeField("lineEdit_2", {});
    ShowFolder(folder);
    QPushButton* browse = MakeIconButton(Theme::Icon("Browse.png"), {kRowHeight, kRowHeight}, this);
    browse->setObjectName("pushButton_browser");
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &ExportPropertyDialog::ChooseFolder);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(m_folder, 1);
    row->addWidget(browse);
    m_form->addRow(MakeLabel(tr("导出至"), this, "@softText"), row);

    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    Theme::SetStyle(line, "background: @line;");
    m_form->addRow(line);
}

void ExportPropertyDialog::AddSettingRows()
{
    m_resolution = AddChoice("comboBox_resolution", tr("分辨率"), {"480P", "720P", "1080P", "2K", "4K"});
    m_bitRate = AddChoice("comboBox_bitrate", tr("码率"), {tr("更低"), tr("推荐"), tr("更高"), tr("自定义")});

    m_customBitRate = MakeField("lineEdit_bitRate", {});
    m_customBitRate->setFixedWidth(100);
    auto* digits = new QIntValidator(kMinBitRate, kMaxBitRate, this);
    // toInt reads numbers in the C locale, so the validator has to accept the same form. Under
    // another locale it could pass digits or separators that toInt turns into 0.
    digits->setLocale(QLocale::c());
    m_customBitRate->setValidator(digits);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch();
    row->addWidget(m_customBitRate);
    row->addWidget(MakeLabel("Kbps", this));
    m_form->addRow(row);
    connect(m_bitRate, &QComboBox::currentIndexChanged, this, [this, row](int index) {
        m_form->setRowVisible(row, index == static_cast<int>(ExportBitRate::Customized));
    });
    // addItems has already chosen the first item, before the connection above existed, so the
    // row's first state is set by hand.
    m_form->setRowVisible(row, false);

    m_encode = AddChoice("comboBox_encode", tr("编码"), {"H.264", "HEVC"});
    m_format = AddChoice("comboBox_format", tr("格式"), {"mp4", "mov"});
    m_frameRate =
        AddChoice("comboBox_framerate", tr("帧率"), {"24fps", "25fps", "29.97fps", "30fps", "59.94fps", "60fps"});
}

QLineEdit* ExportPropertyDialog::MakeField(const QString& name, const QString& text)
{
    auto* field = new LineEdit(this);
    field->setObjectName(name);
    field->setFixedHeight(kRowHeight);
    // Appended to the field's own style sheet, since setting the new rule alone would drop what
    // the control brings with it.
    Theme::SetStyle(field, field->styleSheet() + "LineEdit { padding: 0 8px; }");
    field->setText(text);
    return field;
}

// Adds the row at the form's end, so the order of the calls is the order on screen. The items'
// order is the enum's.
QComboBox* ExportPropertyDialog::AddChoice(const QString& name, const QString& label, const QStringList& items)
{
    auto* box = new DarkComboBox(this);
    box->setObjectName(name);
    box->setFixedHeight(kRowHeight);
    box->addItems(items);
    m_form->addRow(MakeLabel(label, this, "@softText"), box);
    return box;
}

// Cancelling keeps the current cover. An accepted choice is never null, so this does not fall back
// to the draft's thumbnail.
void ExportPropertyDialog::EditCover()
{
    CoverSelectDialog dialog(this);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() == QDialog::Accepted)
        SetCoverImage(U7Image::FromQImage(dialog.getCoverImage()));
}

void ExportPropertyDialog::ShowFolder(const QString& folder)
{
    m_folder->setText(folder);
    // A long path reads from its start, as a path does; the whole of it is the field's tip.
    m_folder->setCursorPosition(0);
    m_folder->setToolTip(folder);
}

// The chosen folder is shown before a name is proposed, because ProposeName reads the folder from
// the field to look for files of the same name.
void ExportPropertyDialog::ChooseFolder()
{
    const QString folder = Prompts::Folder(this, {}, m_folder->text());
    if (folder.isEmpty())
        return;
    ShowFolder(folder);
    LogEvent("export_location_changed");
    ProposeName();
}

// The name counts as the user's own once it differs from the last proposal. At first both are
// empty, so the first call fills the field. After that, a typed name survives a change of format
// or folder, while typing the proposal back makes the field follow along again.
void ExportPropertyDialog::ProposeName()
{
    // A name of the user's own stays as it is, even where it names a film that is there: confirming asks first.
    if (m_name->text() != m_proposed)
        return;
    m_proposed = U7FileUtility::EnsureNoDuplicatedFile(m_folder->text(), m_stamp + '.' + m_format->currentText());
    // The user did not change the name, so nothing is told of it.
    const QSignalBlocker quiet(m_name);
    m_name->setText(m_proposed);
}

// Declining to replace the file returns to the open dialog with m_file unchanged and nothing
// logged, so the user can pick another name.
void ExportPropertyDialog::Confirm()
{
    const QString file = m_folder->text() + '/' + m_name->text() + '.' + m_format->currentText();
    if (QFileInfo::exists(file) &&
        !Prompts::Question(this, tr("导出"), tr("“%1”已存在，是否替换？").arg(QFileInfo(file).fileName()), tr("替换")))
        return;
    m_file = file;
    LogEvent("export_confirm");
    ReportUse("PropertyPageId::Dialog_Export@Export");
    accept();
}
