/*
 * Shows subtitle lines in a table where the times are fixed and the source and translation of each
 * row sit in plain-text editors of their own. SetSubtitleData builds the rows and GetSubtitleData
 * reads the editors back; in between, the edits live only in those editors. Row heights follow the
 * text: typing measures one row again, while a new column width, a resize or a show measures them
 * all. Measuring needs real column widths, so after filling and showing it waits for the event
 * loop.
 */
#include "resources/ai/translation/SubtitleProofreadDialog.h"

#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kRowHeight = 52;
constexpr int kTimeColumnWidth = 200;
/// Room around an editor's document inside its cell.
constexpr int kTextMargin = 16;
constexpr int kRowPadding = 30;

// The values serve as column indices of the table, so their order is the order on screen, and
// kColumns comes out as their count, 3.
enum Column { Time, Source, Translation, kColumns };

// The selector names the header's object name, so the border does not spread to the label and
// buttons inside it.
const char kHeaderStyle[] = "#proofreadHeader { background: @panel; border-bottom: 1px solid @line; }";
const char kTitleStyle[] = "font-size: 16px; font-weight: bold; color: @text; background: transparent;";
const char kCancelStyle[] = "QPushButton { border: 1px solid @accent; border-radius: 6px; color: @text; "
                            "background: rgba(85, 82, 255, 0.12); } QPushButton:hover { background: @hover; }";
const char kSaveStyle[] = "QPushButton { border: none; border-radius: 6px; color: @text; background: @accent; } "
                          "QPushButton:hover { background: @accentHover; }";
const char kTableStyle[] =
    "QTableWidget { background: @panel; color: @softText; font-size: 14px; border: none; gridline-color: @line; } "
    "QTableWidget::item:selected { background: @info; } "
    "QHeaderView::section { background: @button; color: @text; font-size: 14px; font-weight: bold; border: none; "
    "padding: 6px; } "
    "QTextEdit { background: transparent; border: none; color: @softText; font-size: 14px; }";

QPushButton* MakeButton(const QString& text, QSize size, const char* style, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFixedSize(size);
    button->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(button, style);
    return button;
}

QTextEdit* MakeEditor(const QString& text)
{
    auto* editor = new QTextEdit;
    editor->setFrameShape(QFrame::NoFrame);
    // Formatting in pasted text is dropped, so what the user sees is what toPlainText returns
    // later.
    editor->setAcceptRichText(false);
    editor->setPlainText(text);
    return editor;
}

} // namespace

SubtitleProofreadDialog::SubtitleProofreadDialog(QWidget* parent)
    : FramelessResizableDialog(parent), m_table(new QTableWidget(0, kColumns, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(600, 400);
    resize(1000, 600);
    setWindowTitle(tr("字幕校对"));

    auto* header = new QWidget(this);
    header->setObjectName("proofreadHeader");
    header->setAttribute(Qt::WA_StyledBackground);
    header->setFixedHeight(52);
    Theme::SetStyle(header, kHeaderStyle);
    auto* title = new QLabel(tr("字幕校对"), header);
    Theme::SetStyle(title, kTitleStyle);
    auto* cancel = MakeButton(tr("取消"), {80, 36}, kCancelStyle, header);
    auto* save = MakeButton(tr("保存修改"), {100, 36}, kSaveStyle, header);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 0, 20, 0);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(cancel);
    headerRow->addSpacing(12);
    headerRow->addWidget(save);
    setDragableWidget(header);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &SubtitleProofreadDialog::onSaveClicked);

    m_table->setHorizontalHeaderLabels({tr("时间线"), tr("原文"), tr("翻译文")});
    m_table->horizontalHeader()->setSectionResizeMode(Time, QHeaderView::Fixed);
    m_table->setColumnWidth(Time, kTimeColumnWidth);
    m_table->horizontalHeader()->setSectionResizeMode(Source, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(Translation, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The user cannot drag row borders; heights change only through setRowHeight in
    // adjustRowHeight.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    m_table->setAlternatingRowColors(false);
    Theme::SetStyle(m_table, kTableStyle);
    // Both text columns stretch with the window, and a new width wraps their text differently. The
    // time column has no editor, so its changes are ignored.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section == Source || section == Translation)
            AdjustAllRows();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_table, 1);
}

void SubtitleProofreadDialog::SetSubtitleData(const std::vector<Subtitle>& subtitles,
                                              const QList<QString>& translations)
{
    // Each row indexes both lists, so the shorter one sets the count: 5 lines with 3 translations
    // give 3 rows.
    const int rows = static_cast<int>(std::min(subtitles.size(), static_cast<std::size_t>(translations.size())));
    m_table->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const Subtitle& line = subtitles[static_cast<std::size_t>(row)];
        auto* time = new QTableWidgetItem(SrtSubtitle::FormatTime(line.start.toNormalTime()) + " - " +
                                          SrtSubtitle::FormatTime(line.end.toNormalTime()));
        // Items are editable by default and the table opens them on a double click, so the flag is
        // cleared to keep the times fixed.
        time->setFlags(time->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(row, Time, time);
        for (const auto& [column, text] : {std::pair{Source, line.text}, std::pair{Translation, translations[row]}}) {
            QTextEdit* editor = MakeEditor(text);
            // The table owns the editor and drops the one that was in the cell before, so filling
            // the dialog again leaves no old editors behind.
            m_table->setCellWidget(row, column, editor);
            // Connected after the text was set, so filling does not trigger a measurement per
            // cell. The captured row stays right because rows are neither moved nor removed
            // between fills.
            connect(editor, &QTextEdit::textChanged, this, [this, row] { adjustRowHeight(row); });
        }
    }
    // Runs on the next turn of the event loop, when the layout has had a chance to set the column
    // widths. With this as the context, a dialog destroyed earlier is not called.
    QTimer::singleShot(0, this, &SubtitleProofreadDialog::AdjustAllRows);
}

void SubtitleProofreadDialog::GetSubtitleData(QList<QString>& sources, QList<QString>& translations) const
{
    sources.clear();
    translations.clear();
    // A cell without an editor gives an empty string instead of being skipped, so both lists keep
    // the same length and the indices match the rows.
    const auto textOf = [this](int row, int column) {
        const auto* editor = qobject_cast<const QTextEdit*>(m_table->cellWidget(row, column));
        return editor ? editor->toPlainText() : QString();
    };
    for (int row = 0; row < m_table->rowCount(); ++row) {
        sources.append(textOf(row, Source));
        translations.append(textOf(row, Translation));
    }
}

void SubtitleProofreadDialog::onSaveClicked()
{
    // Only ends exec with Accepted; the texts stay in the editors until the caller fetches them.
    accept();
}

void SubtitleProofreadDialog::adjustRowHeight(int row)
{
    int height = kRowHeight;
    for (const int column : {Source, Translation}) {
        auto* editor = qobject_cast<QTextEdit*>(m_table->cellWidget(row, column));
        const int width = m_table->columnWidth(column);
        // A column that cannot be measured is left out, and the other one still counts.
        if (!editor || width <= 0)
            continue;
        // The document's height is known only for a given wrapping width: a column of 400 pixels
        // wraps its text at 384.
        editor->document()->setTextWidth(width - kTextMargin);
        // The taller editor decides. A document 66 high asks for 96, while one 20 high asks for 50
        // and leaves the row at 52.
        height = std::max(height, static_cast<int>(editor->document()->size().height()) + kRowPadding);
    }
    m_table->setRowHeight(row, height);
}

void SubtitleProofreadDialog::AdjustAllRows()
{
    // Before the layout has given both columns a width, a pass would reset rows to the default
    // height, so the heights are left alone.
    if (m_table->columnWidth(Source) <= 0 || m_table->columnWidth(Translation) <= 0)
        return;
    for (int row = 0; row < m_table->rowCount(); ++row)
        adjustRowHeight(row);
}

void SubtitleProofreadDialog::resizeEvent(QResizeEvent* event)
{
    FramelessResizableDialog::resizeEvent(event);
    // Running this again after sectionResized is harmless, as each height is worked out afresh
    // from text and width.
    AdjustAllRows();
}

void SubtitleProofreadDialog::showEvent(QShowEvent* event)
{
    FramelessResizableDialog::showEvent(event);
    // Rows filled while the dialog was hidden may have been measured at other widths, so they are
    // measured again once it is up.
    if (m_table->rowCount() > 0)
        QTimer::singleShot(0, this, &SubtitleProofreadDialog::AdjustAllRows);
}
