/*
 * Collects replacements for lost media files and passes them to MediaLinkManager only after the
 * dialog is accepted. ShowMediaLinkDialog gathers the lost paths and runs the dialog. A pick goes
 * through linkSelectedOrPrompt to linkRow, which asks CheckReplacement before it stores the path;
 * with the box ticked, linkViaFolder then tries the picked file's folder for the remaining rows.
 * The table, the counter and the link button are all derived from m_entries, so a change to it has
 * to be followed by Refresh. Table rows and indexes of m_entries are the same numbers.
 */
#include "resources/dialogs/MediaLinkDialog.h"

#include "clipmodel/MediaLinkManager.h"
#include "kit/Buttons.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "resources/MediaFiles.h"
#include "shell/controls/U7CheckBox.h"

#include <QBoxLayout>
#include <QDir>
#include <QHeaderView>
#include <QPropertyAnimation>
#include <QTableWidget>

namespace {

// kColumnCount stays last: it sizes the table and the texts array in Refresh. That array and the
// header labels have to list the columns in this order.
enum Column { kName, kPath, kDuration, kColumnCount };

constexpr QColor kLinkedColor{0x8B, 0xC1, 0xC1};
constexpr QColor kCurrentColor{0x02, 0xC7, 0xDE};
constexpr char kHintName[] = "linkFailureHint";
// %1 takes the text colour of the selected row; the @names are left for Theme::SetStyle to
// resolve.
constexpr char kTableStyle[] =
    "#tableFrame { background: @dialog; border: 1px solid @line; border-radius: 8px; }"
    "QTableWidget { background: @panel; gridline-color: @hover; font-size: 12px; border: none; outline: none; }"
    "QTableWidget::item { padding: 6px 8px; border: none; }"
    "QTableWidget::item:selected { background: @hover; color: %1; }"
    "QHeaderView::section { background: @button; color: @text; font-size: 12px; padding: 8px; border: none;"
    " border-bottom: 1px solid @line; }";

bool IsLinked(const MediaLinkEntry& entry)
{
    return !entry.linkedPath.isEmpty();
}

} // namespace

MediaLinkDialog::MediaLinkDialog(QWidget* parent)
    : DialogBase(parent), m_autoMatch(new U7CheckBox(this)), m_link(new PrimaryPushButton(tr("链接媒体"), this))
{
    setFixedSize(720, 480);
    // Set before the heading below is made, as that takes its text from windowTitle().
    setWindowTitle(tr("链接媒体"));
    m_autoMatch->setText(tr("链接文件夹时自动匹配丢失媒体"));
    m_autoMatch->setChecked(true);
    m_link->setMinimumSize(96, 30);
    m_link->setDefault(true);
    auto* close = new PushButton(tr("关闭"), this);
    close->setMinimumSize(72, 30);
    connect(m_link, &QPushButton::clicked, this, &MediaLinkDialog::linkSelectedOrPrompt);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_autoMatch, 1);
    buttons->addWidget(m_link);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(new StrongBodyLabel(windowTitle(), this));
    layout->addWidget(MakeLabel(tr("检测到以下媒体丢失，请重新链接后再剪辑"), this, "@dimText"));
    layout->addWidget(MakeTableFrame(), 1);
    layout->addLayout(buttons);
}

QWidget* MediaLinkDialog::MakeTableFrame()
{
    auto* frame = new QFrame(this);
    frame->setObjectName("tableFrame");
    Theme::SetStyle(frame, QString(kTableStyle).arg(kCurrentColor.name()));

    m_table = new QTableWidget(0, kColumnCount, frame);
    m_table->setHorizontalHeaderLabels({tr("媒体名称"), tr("源地址"), tr("时长")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(40);
    QHeaderView* header = m_table->horizontalHeader();
    header->setHighlightSections(false);
    // Without an index the mode goes to all columns, so kPath is set to stretch after it. The path
    // gets what the others leave: 720 less 40 and 24 of margins, 160 and 88 gives about 400
    // pixels.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(kPath, QHeaderView::Stretch);
    header->resizeSection(kName, 160);
    header->resizeSection(kDuration, 88);
    m_status = MakeLabel({}, frame, "@warning");

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setSpacing(8);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_status, 0, Qt::AlignRight);
    return frame;
}

void MediaLinkDialog::setEntries(const QList<MediaLinkEntry>& entries)
{
    m_entries = entries;
    Refresh();
}

int MediaLinkDialog::linkedCount() const
{
    return static_cast<int>(std::ranges::count_if(m_entries, IsLinked));
}

bool MediaLinkDialog::autoMatchFolder() const
{
    return m_autoMatch->isChecked();
}

// The row to work on next, or -1 when nothing is left to link, which is also the answer for an
// empty list.
int MediaLinkDialog::firstUnlinkedRow() const
{
    const auto found = std::ranges::find_if_not(m_entries, IsLinked);
    return found == m_entries.end() ? -1 : static_cast<int>(found - m_entries.begin());
}

// Rebuilds the cells from m_entries and moves the current row to the first unlinked one, so that
// repeated linking walks down the list. With three entries and the first two linked, row 2 becomes
// current, the status reads 2/3 and the button stays enabled. With none left, row 0 is current and
// the button is off.
void MediaLinkDialog::Refresh()
{
    m_table->setRowCount(static_cast<int>(m_entries.size()));
    for (int row = 0; row < m_entries.size(); ++row) {
        const MediaLinkEntry& entry = m_entries[row];
        const QString texts[kColumnCount] = {entry.name, IsLinked(entry) ? entry.linkedPath : entry.sourcePath,
                                             MediaFiles::FormatDuration(entry.duration)};
        for (int column = 0; column < kColumnCount; ++column) {
            auto* cell = new QTableWidgetItem(texts[column]);
            cell->setForeground(IsLinked(entry) ? kLinkedColor : Theme::kSoftText);
            if (column == kDuration)
                cell->setTextAlignment(Qt::AlignCenter);
            else
                cell->setToolTip(texts[column]);
            // The table owns the cell and deletes the one it replaces.
            m_table->setItem(row, column, cell);
        }
    }
    m_table->setCurrentCell(std::max(firstUnlinkedRow(), 0), kName);
    m_status->setText(tr("%1/%2条媒体已链接").arg(linkedCount()).arg(m_entries.size()));
    m_link->setEnabled(firstUnlinkedRow() >= 0);
}

void MediaLinkDialog::linkSelectedOrPrompt()
{
    // The user may have selected a row that is linked already; its replacement is then chosen
    // anew.
    const int row = m_table->currentRow() >= 0 ? m_table->currentRow() : firstUnlinkedRow();
    if (row < 0)
        return;
    const QString lost = m_entries[row].sourcePath;
    const ResourceType kind = GetMediaType(lost);
    const QString picked = Prompts::OpenFile(this, tr("链接媒体"), QFileInfo(lost).path(), MediaFiles::Filter(kind));
    if (picked.isEmpty())
        return;
    // When the lost file's kind is None there is nothing to compare here, and the verdict is left
    // to CheckReplacement in linkRow. The folder is searched only after the pick itself was
    // linked.
    if (kind != ResourceType::None && GetMediaType(picked) != kind)
        Prompts::Warning(this, windowTitle(), tr("所选文件类型与当前素材不匹配。"));
    else if (linkRow(row, picked) && autoMatchFolder())
        linkViaFolder(QFileInfo(picked).path());

    // Also reached after a warning or a refusal, when unlinked rows normally remain and the dialog
    // stays open for another try.
    if (firstUnlinkedRow() < 0)
        accept();
}

// Tries the files of one folder, without its subfolders, on the rows still unlinked; links already
// made are not touched. A matching name is only a candidate, since linkRow can still refuse it.
// Entries that share a file name are offered the same file.
void MediaLinkDialog::linkViaFolder(const QString& folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (int row = 0; row < m_entries.size(); ++row) {
        if (IsLinked(m_entries[row]))
            continue;
        const QString name = m_entries[row].name;
        // Names that differ only in case are different files here, so the exact one comes first.
        auto found = std::ranges::find(files, name, &QFileInfo::fileName);
        if (found == files.end()) {
            // Without an exact match, "Clip.MP4" accepts "clip.mp4"; of several such files the
            // first in name order is taken.
            found = std::ranges::find_if(
                files, [&](const QFileInfo& file) { return file.fileName().compare(name, Qt::CaseInsensitive) == 0; });
        }
        if (found != files.end())
            linkRow(row, found->absoluteFilePath());
    }
}

// Stores the file only if it exists and CheckReplacement finds that it matches. A missing file
// fails silently, a refused one shows its reason. True means that m_entries has changed and the
// table was rebuilt, so the current row may have moved.
bool MediaLinkDialog::linkRow(int row, const QString& file)
{
    if (!QFileInfo::exists(file))
        return false;
    const auto found = MediaLinkManager::GetInstance().CheckReplacement(m_entries[row].sourcePath, file);
    if (found != MediaLinkManager::Replacement::Matches) {
        showLinkFailureHint(RefusalText(found, file));
        return false;
    }
    m_entries[row].linkedPath = file;
    Refresh();
    return true;
}

// Matches gives an empty text; linkRow asks only about the other outcomes.
QString MediaLinkDialog::RefusalText(MediaLinkManager::Replacement found, const QString& file)
{
    using Replacement = MediaLinkManager::Replacement;
    const QString name = QFileInfo(file).fileName();
    switch (found) {
    case Replacement::Matches: break;
    case Replacement::NotLost: return tr("关联失败");
    case Replacement::OtherKind: return tr("所选文件类型与当前素材不匹配。");
    case Replacement::NotAFile: return tr("%1 不是普通文件，无法读取").arg(name);
    case Replacement::Unreadable: return tr("无法读取“%1”，文件可能已损坏或不完整").arg(name);
    case Replacement::OtherLength: return tr("关联失败，时长与源文件不一致");
    case Replacement::OtherSize: return tr("关联失败，图片尺寸与源文件不一致");
    }
    return {};
}

void MediaLinkDialog::showLinkFailureHint(const QString& text)
{
    // The old hint takes its animation along, which is its child. So hints do not pile up when
    // linkViaFolder has several files refused in a row; the last reason stays in view. With no old
    // hint this deletes null, which does nothing.
    delete findChild<QLabel*>(kHintName);
    auto* hint = new QLabel(text, this);
    hint->setObjectName(kHintName);
    // The hint slides across the table, and clicks in its way go to the widgets below.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    Theme::SetStyle(hint, "QLabel { color: @text; background: rgba(80, 26, 26, 230); border: 1px solid @warning;"
                          " border-radius: 6px; padding: 8px 16px; font-size: 12px; }");
    // Text and style are set by now, so the size includes the padding. The x below needs it: a
    // hint 320 wide in the 720 wide dialog starts at 200.
    hint->adjustSize();
    hint->show();

    const int x = (width() - hint->width()) / 2;
    auto* slide = new QPropertyAnimation(hint, "pos", hint);
    slide->setStartValue(QPoint(x, 36));
    slide->setEndValue(QPoint(x, 236));
    slide->setDuration(3000);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide, &QAbstractAnimation::finished, hint, &QObject::deleteLater);
    slide->start();
}

void ShowMediaLinkDialog(QWidget* parent, const QString& path)
{
    MediaLinkManager& links = MediaLinkManager::GetInstance();
    // A clip's file that the draft's media list lacks was never measured: it is lost all the same, and linked on what
    // the candidate's kind alone can tell.
    if (!path.isEmpty() && !QFileInfo::exists(path))
        links.AddLostMaterial(path, 0, 0, 0);
    if (!links.HasLostMaterial())
        return;
    QList<MediaLinkEntry> entries;
    // With a path given the list has that one entry, even when more files are lost.
    for (const QString& lost : path.isEmpty() ? links.GetLostMaterials() : std::vector{path})
        entries.append({QFileInfo(lost).fileName(), lost, links.LostDurationMs(lost)});

    MediaLinkDialog dialog(parent);
    dialog.setEntries(entries);
    // The close button accepts as well, so links made before it are applied. Rejecting the dialog
    // drops the choices.
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (const MediaLinkEntry& entry : dialog.entries())
        links.FixLostMaterial(entry.sourcePath, entry.linkedPath);
}
