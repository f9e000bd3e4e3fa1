/*
 * Collects the scale and the target folder for a cloud super-resolution job, then uploads the
 * source video and submits the job. A press passes the click guard, the button's own gate, the
 * input checks and the login before anything is sent. The uploads and the check of the stored
 * video run one after the other through m_waits, each answer starting the next step. SharedAiData
 * supplies the video, its picture and the folder, while m_ready and m_running keep a second press
 * from starting an overlapping run.
 */
#include "properties/pages/AiHighDefinitionFixPropertyWidget.h"

#include "api/CloudRecords.h"
#include "api/FileClient.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "resources/ai/SharedAiData.h"
#include "shell/U7FileTimeUtil.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ProcessButtonWidget.h"

#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

/// How long a press makes the button deaf, against double clicks.
constexpr int kClickPauseMs = 500;
/// The resource id the service is given for a file that did not go up.
constexpr int kNoResource = 0;

QHBoxLayout* Row(const char* name, QLabel* label, DarkComboBox* box)
{
    // A long folder is cut short rather than widening the panel.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the policy above, the width hint comes from these eight characters instead of the
    // entry's length.
    box->setMinimumContentsLength(8);
    auto* row = new QHBoxLayout;
    row->setObjectName(name);
    row->setSpacing(15);
    row->addWidget(label);
    row->addWidget(box);
    return row;
}

QLabel* Caption(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // As wide as its words, which are longer in some languages; the box beside it takes the rest.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    label->setMinimumHeight(30);
    Theme::SetStyle(label, "color:@text;");
    return label;
}

} // namespace

AiHighDefinitionFixWidget::AiHighDefinitionFixWidget(QWidget* parent)
    : PropertyContentWidgetBase(PropertyPageId::AI_HighRes, parent)
{
    // SetupContentUI runs as an argument here and creates both combo boxes, so this call has to
    // come before the lines that fill them.
    SetupUI(SetupContentUI(), tr("Start Restoration"));
    m_clarity->addItems({tr("2倍高清"), tr("4倍高清")});
    m_clarity->setCurrentIndex(1);
    ShowFolder(DefaultSaveFolder());
    // Stores the folder that the box shows, so a press finds a save path even if the user never
    // chose one.
    SharedAiData::instance().setSavePath(DefaultSaveFolder());

    m_clickTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % late, so that a press just past the pause would still be ignored.
    m_clickTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_clickTimer, &QTimer::timeout, this, &AiHighDefinitionFixWidget::resetButtonState);
    if (ProcessButton())
        connect(ProcessButton(), &QPushButton::pressed, this, &AiHighDefinitionFixWidget::onHighDefinitionFixButton);
    m_saveLocation->installEventFilter(this);
}

QString AiHighDefinitionFixWidget::DefaultSaveFolder()
{
    // Composes the path without creating the folder. value(0) yields an empty string for an empty
    // list, where first() would need an entry to exist.
    return QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0) + "/veldra";
}

QWidget* AiHighDefinitionFixWidget::SetupContentUI()
{
    auto* content = new QWidget(this);
    content->setObjectName("aiHighDefinitionFixWidget");
    auto* column = new QVBoxLayout(content);
    column->setObjectName("verticalLayout");
    m_clarity = new DarkComboBox(content);
    m_clarity->setObjectName("comboBox_clarity");
    m_clarity->setMinimumHeight(30);
    column->addLayout(Row("horizontalLayout_4_clarity", Caption("labelLength", tr("clarity"), content), m_clarity));
    m_saveLocation = new DarkComboBox(content);
    m_saveLocation->setObjectName("comboBox_saveLocation");
    m_saveLocation->setMinimumHeight(30);
    column->addLayout(
        Row("horizontalLayout_1_saveLocation", Caption("labelSize", tr("save location"), content), m_saveLocation));
    column->addItem(new QSpacerItem(20, 245, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return content;
}

void AiHighDefinitionFixWidget::ResetUI()
{
    m_clarity->setCurrentIndex(0);
    ShowFolder(DefaultSaveFolder());
}

void AiHighDefinitionFixWidget::ShowFolder(const QString& folder)
{
    m_saveLocation->clear();
    m_saveLocation->addItem(folder);
    m_saveLocation->setToolTip(folder);
}

bool AiHighDefinitionFixWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_saveLocation && event->type() == QEvent::MouseButtonPress) {
        SelectSavePath();
        // Consuming the press keeps it from reaching the combo box, which would open its list.
        return true;
    }
    return PropertyContentWidgetBase::eventFilter(watched, event);
}

void AiHighDefinitionFixWidget::SelectSavePath()
{
    // The choice starts from the default folder each time, not from the one picked last. An empty
    // answer leaves both the box and the stored path unchanged.
    const QString folder = Prompts::Folder(this, tr("Save veldra project to"), DefaultSaveFolder());
    if (folder.isEmpty())
        return;
    ShowFolder(folder);
    SharedAiData::instance().setSavePath(folder);
}

// Reads the factor from the visible text: "2倍高清" gives "2" and "4倍高清" gives "4". A text with
// neither digit falls back to "2", and one with both gives "4" because that test comes last.
// Translations of the entries must therefore keep the digit.
QString AiHighDefinitionFixWidget::Scale() const
{
    const QString text = m_clarity->currentText();
    QString scale = "2";
    if (text.contains('2'))
        scale = "2";
    if (text.contains('4'))
        scale = "4";
    return scale;
}

void AiHighDefinitionFixWidget::onHighDefinitionFixButton()
{
    // The two flags cover different spans: m_ready the short pause after a press, m_running the
    // whole upload and check. An ignored press does not restart the pause.
    if (!m_ready || m_running) {
        qDebug() << "Button clicked too fast, ignoring...";
        return;
    }
    // Set before the checks below, so a press that ends in a message box also starts the 500 ms
    // pause.
    m_ready = false;
    m_clickTimer.start(kClickPauseMs);

    // The gate is the widget around the button, found through its parent. If the button sits in
    // another kind of parent, the press ends here.
    auto* gate = ProcessButton() ? qobject_cast<ProcessButtonWidget*>(ProcessButton()->parentWidget()) : nullptr;
    if (!gate || !gate->checkProcessBtnClicked())
        return;
    const SharedAiData& shared = SharedAiData::instance();
    const QString video = shared.getFilePath();
    const QString scale = Scale();
    if (video.isEmpty()) {
        Prompts::Information(this, tr("Please select video"), tr("Please select video to convert to high definition"));
        return;
    }
    // The folder is only tested here; it is not handed to the upload or the submission and stays
    // in SharedAiData.
    if (shared.getSavePath().isEmpty()) {
        Prompts::Information(this, tr("Please select saving directory"),
                             tr("Please select directory for hight definition video"));
        return;
    }
    if (!QFileInfo::exists(video)) {
        Prompts::Warning(this, tr("Warning"), tr("Video file does not exist."));
        return;
    }
    // A copy: the resource panel may pick another video while the upload runs.
    const QImage picture = shared.getFileImage();
    // The login call below may outlast this page, so self is tested before a member is touched
    // again.
    const QPointer self(this);
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr);
    if (!self || token.isEmpty())
        return;
    // Raised after the last early return, so none of those exits has to clear it. The answer to
    // the resource check does that.
    m_running = true;
    Upload(video, picture, scale, token);
}

// Chains two waits: the uploads first, then the check of the video's id. The button is used
// without a null test because the caller has just reached its gate through it.
void AiHighDefinitionFixWidget::Upload(const QString& video, const QImage& picture, const QString& scale,
                                       const QString& token)
{
    QPushButton* button = ProcessButton();
    button->setText(tr("正在上传..."));
    button->setEnabled(false);
    // The work captures copies and not the page, since it runs off the GUI thread; widgets are
    // touched in the answer alone.
    m_waits.Run(
        [video, picture] {
            // A file that did not get there is resource 0, which the check then answers for like any other.
            const int videoId = std::max(U7FileTimeUtil::uploadFile(video), kNoResource);
            // Negative results are raised to 0: an upload that returns -1 becomes resource 0,
            // while 57 stays 57.
            const int imageId = std::max(U7FileTimeUtil::uploadImageFile(picture, "image_preview.png"), kNoResource);
            return std::pair(videoId, imageId);
        },
        [this, video, scale, token](const std::pair<int, int>& ids) {
            const auto [videoId, imageId] = ids;
            // The button looks ready again before the check has answered, but m_running still
            // turns presses away until then.
            if (QPushButton* button = ProcessButton()) {
                button->setText(tr("开始修复"));
                button->setEnabled(true);
            }
            // Only the video's id is checked; the picture's id travels on to the submission as it
            // is, 0 included.
            m_waits.Run([videoId] { return U7VideoApp::GetU7VideoApp()->Files().CheckResource(videoId); },
                        [this, video, videoId, imageId, scale, token](const ResourceCheckInfo& check) {
                            // Cleared ahead of Submit, so each of its early returns leaves the
                            // page ready for another try.
                            m_running = false;
                            Submit(check, video, videoId, imageId, scale, token);
                        });
        });
}

void AiHighDefinitionFixWidget::Submit(const ResourceCheckInfo& check, const QString& video, int videoId, int imageId,
                                       const QString& scale, const QString& token)
{
    // Each way the check can fail ends in the log alone: the user sees the button ready again.
    if (!check.hasEnvelope) {
        qDebug() << "JSON object is missing expected keys.";
        return;
    }
    if (!check.hasFacts) {
        qDebug() << "Data object is missing expected keys.";
        return;
    }
    // The stored length must equal the local file's size as read now: 900 bytes stored of a
    // 1000-byte file stops the job. A file removed during the upload has size 0 here.
    if (!check.exist || !check.lengthIsNumber || check.contentLength != QFileInfo(video).size()) {
        qDebug() << "Exist is false or contentLength does not match the file size.";
        return;
    }
    U7VideoApp::GetU7VideoApp()->submitMediaProcess("SuperResolution", videoId, imageId, scale, token);
}

AiHighDefinitionFixPropertyWidget::AiHighDefinitionFixPropertyWidget(QWidget* parent) : PropertyWidgetBase(parent, true)
{
    AddSubPage(tr("修复模式"), new AiHighDefinitionFixWidget(this));
}

void AiHighDefinitionFixPropertyWidget::retranslateSubPageTitles()
{
    // The title was translated once when the page was added, so a language change has to set it
    // again.
    if (QLabel* title = singlePageTitleLabel())
        title->setText(tr("修复模式"));
}
