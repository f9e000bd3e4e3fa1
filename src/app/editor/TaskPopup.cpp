/*
 * Lists the jobs of GenerationTaskManager in a scrolling table, and holds the small button with an
 * icon and a text. The first show that finds jobs builds the header and the rows and connects
 * updateTasks, which afterwards adds a row for an unknown id or changes the status of a known one.
 * The rows list keeps each job's data with pointers to its status labels, and rowIndex maps the
 * full job id to a position in that list, so the two must grow together.
 */
#include "editor/TaskPopup.h"

#include "kit/GenerationTaskManager.h"
#include "kit/Theme.h"
#include "shell/controls/ElideLabel.h"
#include "shell/controls/U7ScrollArea.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <numeric>

namespace {

using Jobs = GenerationTaskManager;

// The header and each row are separate grids; sharing these stretches is what lines their columns
// up.
constexpr int kColumnStretches[] = {2, 4, 5, 8, 8};

// An entry of kLooks has either an icon or a badge, and ShowStatus chooses its branch by whether
// the icon is null. The text is only marked for translation here and is translated when shown.
struct StatusLook {
    const char* icon; ///< Null for a badge.
    const char* text;
    const char* badge; ///< The badge's colour name.
};

/// By TaskStatus.
constexpr StatusLook kLooks[] = {
    {"Success.png", QT_TR_NOOP("生成成功"), nullptr},  {"Fail.png", QT_TR_NOOP("失败"), nullptr},
    {"Fail.png", QT_TR_NOOP("失败"), nullptr},         {nullptr, QT_TR_NOOP("提交中"), "@taskWaiting"},
    {nullptr, QT_TR_NOOP("排队中"), "@taskWaiting"},   {nullptr, QT_TR_NOOP("生成中"), "@taskGenerating"},
    {nullptr, QT_TR_NOOP("审核中"), "@taskReviewing"},
};

// kLooks is indexed by the status number without a further check, so a status must pass this
// first. With seven entries, 0 to 6 pass.
bool HasLook(int status)
{
    return status >= 0 && status < static_cast<int>(std::size(kLooks));
}

// Made without a parent; the layout that it is inserted into takes ownership.
QGridLayout* MakeGrid()
{
    auto* grid = new QGridLayout();
    for (int column = 0; column < static_cast<int>(std::size(kColumnStretches)); ++column)
        grid->setColumnStretch(column, kColumnStretches[column]);
    return grid;
}

} // namespace

TaskManagerButton::TaskManagerButton(QWidget* parent)
    : ClickableWidget(parent), iconLabel(new QLabel(this)), textLabel(new QLabel(this))
{
    setObjectName("TaskManagerButton");
    setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    iconLabel->setObjectName("iconLabel");
    iconLabel->setPixmap(QPixmap(":/icon/resources/icon/TaskStatus.png"));
    textLabel->setObjectName("textLabel");
    // The selectors match the object names set above, so a name and its rule must change together.
    Theme::SetStyle(this, "#TaskManagerButton { background: transparent; border: none; }"
                          "#iconLabel { background: transparent; }"
                          "#textLabel { background: transparent; color: @text; font-size: 12px; }");
    // As wide as its text, at the end of the monitor's title bar.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    row->addWidget(iconLabel);
    row->addWidget(textLabel);
    row->addStretch();
}

void TaskManagerButton::setText(const QString& text)
{
    textLabel->setText(text);
}

TaskPopup::TaskPopup(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    // Lets whatever lies behind show through outside the rounded corners that paintEvent draws.
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName("popupWidget");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new U7ScrollArea(this);
    scroll->setObjectName("popupScroll");
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* table = new QWidget(scroll);
    table->setObjectName("taskTable");
    tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(10, 10, 10, 10);
    tableLayout->setSpacing(8);
    scroll->setWidget(table);
    layout->addWidget(scroll);
    Theme::SetStyle(this, "#popupWidget { background: @button; border: none; border-radius: 4px; }"
                          "#popupScroll { border: none; border-radius: 4px; background: transparent; }"
                          "#taskTable { background: @button; border-radius: 4px; }"
                          "#taskTable QLabel { color: @taskText; font-size: 12px; }");
}

TaskPopup::~TaskPopup()
{
    // Done here because the rows and their index are destroyed before the QObject base class would
    // drop the connection.
    disconnect(Jobs::GetInstance(), &Jobs::GenerateStatusChanged, this, &TaskPopup::updateTasks);
}

void TaskPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The table is built once. If there are no jobs yet, nothing is made or connected, and the
    // next show tries again.
    if (!rows.isEmpty())
        return;
    std::vector<Jobs::TaskInfo> tasks;
    Jobs::GetInstance()->GetAllTasks(tasks);
    if (tasks.empty())
        return;
    // A second connection would run updateTasks twice for each signal; the unique type rules that
    // out.
    connect(Jobs::GetInstance(), &Jobs::GenerateStatusChanged, this, &TaskPopup::updateTasks, Qt::UniqueConnection);

    QGridLayout* header = MakeGrid();
    const char* titles[] = {QT_TR_NOOP("任务"), QT_TR_NOOP("创建时间"), QT_TR_NOOP("任务类型"), QT_TR_NOOP("任务详情"),
                            QT_TR_NOOP("进度")};
    for (int column = 0; column < static_cast<int>(std::size(titles)); ++column) {
        auto* title = new QLabel(tr(titles[column]));
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Theme::SetStyle(title, "QLabel { font-size: 13px; font-weight: 600; color: @taskHeader; }");
        header->addWidget(title, 0, column);
    }
    tableLayout->addLayout(header);
    // The header stays at index 0 and this spacer stays last, pushing the rows to the top. Rows go
    // in at index 1, between the two.
    tableLayout->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    QList<TaskRow> made;
    QStringList ids;
    for (const Jobs::TaskInfo& task : tasks) {
        // The number on show is the id without its first four characters. The full id goes into
        // ids at the same position, because GenerateStatusChanged reports jobs by the full one.
        made.append({task.id.mid(4), task.startTime, Jobs::GetTypeString(task.type), task.prompt, task.status});
        ids << task.id;
    }
    // Positions are sorted instead of the rows, so that made and ids stay parallel.
    QList<int> order(made.size());
    std::iota(order.begin(), order.end(), 0);
    // Compared as numbers, because as text "10" would come before "9". A number that does not
    // parse counts as 0.
    std::ranges::sort(order, {}, [&](int index) { return made[index].number.toInt(); });
    for (const int index : order) {
        // Inserting at index 1 pushes earlier rows down, so the ascending order 1, 2, 3 appears as
        // 3, 2, 1 with the highest number on top.
        tableLayout->insertLayout(1, AddOneTask(made[index]));
        // The index is the position in rows, not in the layout, and is taken before the append:
        // the first job gets 0.
        rowIndex.insert(ids[index], static_cast<int>(rows.size()));
        rows.append(made[index]);
    }
}

// The id decides between a new row and an update. A new row goes on top and is numbered by the
// count of rows, so after three rows it becomes 4.
void TaskPopup::updateTasks(int type, const QString& id)
{
    const auto jobType = static_cast<Jobs::GenerationType>(type);
    if (!rowIndex.contains(id)) {
        TaskRow row;
        row.status = Jobs::GetInstance()->GetTaskInfo(jobType, id, row.createdTime, row.details);
        row.number = QString::number(rows.size() + 1);
        row.kind = Jobs::GetTypeString(jobType);
        tableLayout->insertLayout(1, AddOneTask(row));
        rowIndex.insert(id, static_cast<int>(rows.size()));
        rows.append(row);
        return;
    }
    TaskRow& row = rows[rowIndex.value(id)];
    const int status = Jobs::GetInstance()->GetTaskStatus(jobType, id);
    // A status without a look leaves the row as it was, and so does a row that was built without a
    // status cell and has no label to change.
    if (!HasLook(status) || !row.statusText)
        return;
    row.status = status;
    ShowStatus(row, false);
}

// Builds the widgets of one row and stores the two status labels in the row passed in. Callers
// must therefore append the row to the list afterwards; a copy made earlier would lack the
// pointers that updateTasks needs.
QGridLayout* TaskPopup::AddOneTask(TaskRow& row)
{
    QGridLayout* grid = MakeGrid();
    const auto label = [](const QString& text, Qt::Alignment alignment) {
        auto* made = new QLabel(text);
        made->setAlignment(alignment);
        return made;
    };
    grid->addWidget(label(row.number, Qt::AlignLeft | Qt::AlignVCenter), 0, 0);
    grid->addWidget(label(row.createdTime, Qt::AlignCenter), 0, 1);
    grid->addWidget(label(row.kind, Qt::AlignLeft | Qt::AlignVCenter), 0, 2);
    auto* details = new ElideLabel();
    details->setElideMode(Qt::ElideRight);
    details->setMaxWidth(120);
    // One line in its cell: a prompt written over several lines (the product-video job's is a JSON document) would
    // otherwise show the tops and bottoms of two lines.
    details->setText(row.details.simplified());
    details->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(details, 0, 3);
    // The fifth column then stays empty and the row gets no status labels.
    if (!HasLook(row.status))
        return grid;

    auto* cell = new QWidget();
    cell->setFixedHeight(24);
    Theme::SetStyle(cell, "QWidget { background: transparent; border: none; }");
    auto* cellLayout = new QHBoxLayout(cell);
    cellLayout->setContentsMargins(0, 0, 0, 0);
    cellLayout->setSpacing(2);
    row.statusIcon = new QLabel(cell);
    row.statusIcon->setFixedSize(16, 16);
    row.statusText = new QLabel(cell);
    row.statusText->setObjectName("status_label");
    row.statusText->setFixedHeight(24);
    cellLayout->addWidget(row.statusIcon);
    cellLayout->addWidget(row.statusText);
    ShowStatus(row, true);
    // A hidden widget takes no room in the layout, so the badge begins at the left edge of the
    // cell.
    if (!kLooks[row.status].icon)
        row.statusIcon->hide();
    grid->addWidget(cell, 0, 4, Qt::AlignLeft);
    return grid;
}

// Needs a status that passed HasLook, and both labels made. AddOneTask sets withSelector, which
// also sets the alignment and limits the badge's style to the label's object name; updateTasks
// leaves the alignment alone and passes bare declarations.
void TaskPopup::ShowStatus(TaskRow& row, bool withSelector)
{
    const StatusLook& look = kLooks[row.status];
    row.statusText->setText(tr(look.text));
    if (look.icon) {
        row.statusIcon->setPixmap(QPixmap(QString(":/icon/resources/icon/") + look.icon)
                                      .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        row.statusIcon->show();
        if (withSelector)
            row.statusText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Theme::SetStyle(row.statusText, "background: transparent; color: @text; border: none; font-size: 12px;"
                                        " padding: 0;");
        return;
    }
    if (withSelector)
        row.statusText->setAlignment(Qt::AlignCenter);
    // The radius of 12 is half the label's fixed height of 24, which gives the badge round ends;
    // change the two together.
    const QString badge = QString("background-color: %1; color: @text; border-radius: 12px; font-size: 12px;"
                                  " padding: 0 12px;")
                              .arg(look.badge);
    Theme::SetStyle(row.statusText, withSelector ? QString("#status_label { %1 }").arg(badge) : badge);
}

void TaskPopup::focusOutEvent(QFocusEvent* /*event*/)
{
    // The popup does not hide itself; that is left to whoever listens to the signal.
    Q_EMIT focusLost();
}

void TaskPopup::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shadow;
    shadow.addRoundedRect(QRectF(5, 5, width() - 10, height() - 10), 5, 5);
    constexpr int kAlphas[] = {40, 32, 24, 16, 8};
    // Each outline is fainter than the one before and half a pixel further right and down: the
    // first has alpha 40 and no shift, the fifth alpha 8 and a shift of 2 pixels.
    for (int step = 0; step < static_cast<int>(std::size(kAlphas)); ++step) {
        painter.setPen(QPen(QColor(0, 0, 0, kAlphas[step]), 1));
        painter.drawPath(shadow.translated(step * 0.5, step * 0.5));
    }
    painter.setPen(QPen(Theme::kTaskPopupEdge, 1));
    // Set only now, since the outlines above must be drawn without a fill.
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(2, 2, width() - 4, height() - 4), 4, 4);
}
