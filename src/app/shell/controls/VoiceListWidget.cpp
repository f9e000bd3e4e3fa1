/*
 * Shows voices as tiles that can be chosen and heard, with a button above them that starts the
 * cloning of a new one. Answers from U7VoiceActing arrive in SetVioceList, which matches tiles by
 * id, adds the missing ones, keeps one selected and lets FitRows set the height. A tile owns a
 * player only while the pointer is over it: a click fetches the demo through the VoiceDemoFetch
 * that the tiles share, and Play opens the local file. Since that object handles one demo at a
 * time, a fetch for one tile ends that of another.
 */
#include "shell/controls/VoiceListWidget.h"

#include "kit/FlowLayout.h"
#include "kit/MediaPlayer.h"
#include "kit/Spinner.h"
#include "kit/Theme.h"
#include "shell/U7VoiceActing.h"
#include "shell/controls/U7FixedPushButton.h"
#include "shell/controls/U7ScrollArea.h"
#include "shell/controls/VoiceCloneFlow.h"
#include "shell/controls/VoiceDemoFetch.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr QSize kTileSize{80, 50};
constexpr int kNamePixels = 10;
constexpr int kMinimumHeight = 160;
constexpr int kMaximumHeight = 320;

} // namespace

VoiceUIItem::VoiceUIItem(QWidget* parent)
    : ClickableWidget(parent),
      m_play(new U7FixedPushButton(this)),
      m_playState(new QLabel(this)),
      m_fetching(new Spinner(this, 12))
{
    setFixedSize(kTileSize);
    // Has Qt send the HoverEnter and HoverLeave events on which the play button and the player
    // depend.
    setAttribute(Qt::WA_Hover);
    m_play->setObjectName("pushButton_play");
    m_play->setGeometry(16, 32, 12, 12);
    m_play->setIcon(QIcon(":/icon/resources/icon/Play2x.png"));
    m_play->setIconSize({12, 12});
    m_play->setCursor(Qt::PointingHandCursor);
    m_play->hide();
    m_playState->setObjectName("playStateLabel");
    m_playState->setGeometry(32, 34, 29, 9);
    m_playState->setPixmap(
        QPixmap(":/icon/resources/icon/ReadPlay.png").scaled(29, 9, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_playState->hide();
    m_fetching->move(m_play->pos());
    m_fetching->hide();
    StyleButtons();
    connect(m_play, &QPushButton::clicked, this, &VoiceUIItem::onPlayClicked);
}

VoiceUIItem::~VoiceUIItem()
{
    // Ends a download that nobody waits for any more; the tile's callback is not called.
    if (m_demos)
        m_demos->Cancel(this);
}

void VoiceUIItem::SetDemos(VoiceDemoFetch* demos)
{
    m_demos = demos;
}

void VoiceUIItem::SetSelected(bool selectedNow)
{
    // Restyles the two buttons only; the border and fill are painted, so the caller also asks for
    // an update.
    selected = selectedNow;
    StyleButtons();
}

void VoiceUIItem::StyleButtons()
{
    // The same choice as the fill in paintEvent, so that the buttons blend into the tile.
    const bool dark = selected || m_hovered;
    Theme::SetStyle(m_play, dark ? "#pushButton_play { border: none; background-color: @well; }"
                                 : "#pushButton_play { border: none; background-color: @button; }");
    Theme::SetStyle(m_playState, dark ? "#playStateLabel { border: none; background-color: @well; }"
                                      : "#playStateLabel { border: none; background-color: @button; }");
}

bool VoiceUIItem::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        SetHovered(event->type() == QEvent::HoverEnter);
    return ClickableWidget::event(event);
}

void VoiceUIItem::SetHovered(bool hovered)
{
    m_hovered = hovered;
    if (hovered) {
        raise();
        if (!m_player) {
            m_player = MakeMediaPlayer(this);
            connect(m_player, &QMediaPlayer::playbackStateChanged, this, &VoiceUIItem::onPlaybackStateChanged);
            connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &VoiceUIItem::onMediaStatusChanged);
            connect(m_player, &QMediaPlayer::errorOccurred, this, &VoiceUIItem::onPlayerError);
        }
        m_play->show();
        m_play->raise();
        m_playState->show();
    } else {
        // The demo is heard only while the pointer stays on its tile, and is fetched only for that long.
        if (m_demos)
            m_demos->Cancel(this);
        // Cancel does not call the callback, so the spinner has to be hidden here.
        ShowFetching(false);
        if (m_player) {
            m_player->stop();
            // The pointer is cleared before the player is destroyed, so a slot called meanwhile
            // finds none.
            delete std::exchange(m_player, nullptr);
        }
        // The next player starts without a source, so a click must not take the demo for loaded.
        m_playerAddress.clear();
        m_playing = false;
        m_play->setIcon(QIcon(":/icon/resources/icon/Play2x.png"));
        m_play->hide();
        m_playState->hide();
    }
    StyleButtons();
    update();
}

void VoiceUIItem::onPlayClicked()
{
    if (!m_player || previewUrl.isEmpty() || !m_demos || m_demos->IsFetching(this))
        return;
    if (m_playing) {
        m_player->pause();
        return;
    }
    m_play->setToolTip({});
    // The player already holds this demo: play goes on after a pause, or starts over after the
    // end.
    if (m_playerAddress == previewUrl) {
        m_player->play();
        return;
    }
    // The player opens what it is given on this thread: it gets a local file, never an address on the network.
    ShowFetching(true);
    // The spinner is up before this call because a demo that is already there is answered within
    // it. The address is copied: a new list may change previewUrl meanwhile, and the file must be
    // recorded under the address it came from, so that the next click sees the difference and
    // fetches anew. When both strings are empty, another demo was asked for instead, and only the
    // spinner goes.
    m_demos->Fetch(previewUrl, this, [this, address = previewUrl](const QString& file, const QString& failure) {
        ShowFetching(false);
        if (!file.isEmpty())
            Play(address, file);
        else if (!failure.isEmpty())
            ShowFailure(tr("试听加载失败：%1").arg(failure));
    });
}

void VoiceUIItem::Play(const QString& address, const QString& localFile)
{
    if (!m_player)
        return;
    // Recorded before the source is set: onPlayerError may run during that call, and needs the
    // address to forget the file.
    m_playerAddress = address;
    SetLocalSource(*m_player, localFile);
    if (m_player->source().isEmpty()) {
        m_playerAddress.clear();
        return ShowFailure(tr("试听无法播放"));
    }
    // A file that is no sound may fail as it is opened, which has been told then and has cleared the address.
    if (m_playerAddress.isEmpty())
        return;
    m_player->play();
}

void VoiceUIItem::ShowFetching(bool fetching)
{
    m_fetching->setVisible(fetching);
    m_play->setVisible(m_hovered && !fetching);
    if (fetching)
        m_fetching->raise();
}

void VoiceUIItem::ShowFailure(const QString& failure)
{
    // The words stay on the button as its tooltip until the next click; they pop up at once only
    // if the button is in view.
    m_play->setToolTip(failure);
    if (m_play->isVisible())
        QToolTip::showText(m_play->mapToGlobal(m_play->rect().center()), failure, m_play);
}

// Clearing the address does two things: Play sees that opening failed and does not start, and the
// next click goes through Fetch rather than replaying.
void VoiceUIItem::onPlayerError()
{
    // What was downloaded is no sound: the next try downloads it again.
    if (m_demos)
        m_demos->Forget(std::exchange(m_playerAddress, {}));
    // The player may have begun to play before it met the fault: it stops, so that the next click plays anew.
    if (m_player)
        m_player->stop();
    m_playing = false;
    m_play->setIcon(QIcon(":/icon/resources/icon/Play2x.png"));
    ShowFailure(tr("试听无法播放"));
}

void VoiceUIItem::onPlaybackStateChanged()
{
    m_playing = m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
    m_play->setIcon(QIcon(m_playing ? ":/icon/resources/icon/Pause2x.png" : ":/icon/resources/icon/Play2x.png"));
}

void VoiceUIItem::onMediaStatusChanged()
{
    if (m_player && m_player->mediaStatus() == QMediaPlayer::EndOfMedia) {
        m_playing = false;
        m_play->setIcon(QIcon(":/icon/resources/icon/Play2x.png"));
    }
}

void VoiceUIItem::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool lit = selected || m_hovered;
    const int penWidth = selected ? 2 : 1;
    painter.setPen(QPen(selected ? Theme::kAccent : lit ? Theme::kWell : Theme::kButton, penWidth));
    painter.setBrush(lit ? Theme::kWell : Theme::kButton);
    // Half the pen's width inwards, so that the border is not cut off: the 2 pixel pen of a
    // selected tile insets by 1, giving 78 by 48 inside 80 by 50.
    painter.drawRoundedRect(QRectF(rect()).adjusted(penWidth / 2.0, penWidth / 2.0, -penWidth / 2.0, -penWidth / 2.0),
                            4, 4);
    QFont font = painter.font();
    font.setPixelSize(kNamePixels);
    painter.setFont(font);
    painter.setPen(Theme::kText);
    painter.drawText(rect(), Qt::AlignCenter, name);
}

VoiceListWidget::VoiceListWidget(QWidget* parent)
    : QWidget(parent),
      m_title(new QLabel(this)),
      m_add(new QPushButton(this)),
      m_scroll(new U7ScrollArea(this)),
      m_clone(new VoiceCloneFlow(this)),
      m_demos(new VoiceDemoFetch(this))
{
    setObjectName("VoiceWidget");
    setMinimumHeight(kMinimumHeight);
    setMaximumHeight(kMaximumHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins({});
    auto* header = new QHBoxLayout;
    m_title->setObjectName("label_voice");
    m_title->setFixedSize(50, 16);
    Theme::SetStyle(m_title, "color: @softText; background: transparent; font-size: 12px;");
    header->addWidget(m_title);
    header->addStretch(1);
    m_add->setObjectName("pushButton_add");
    m_add->setFixedSize(104, 28);
    m_add->setIcon(QIcon(":/icon/resources/icon/PlusMedia.png"));
    Theme::SetStyle(m_add, "QPushButton { color: @softText; background: @field; font-size: 12px;"
                           " border: 1px solid @faintLine; border-radius: 5px; }");
    m_add->setCursor(Qt::PointingHandCursor);
    header->addWidget(m_add);
    column->addLayout(header);

    m_scroll->setObjectName("scrollArea_voice");
    m_scroll->setWidgetResizable(true);
    Theme::SetStyle(m_scroll, "U7ScrollArea { border: none; background: transparent; }");
    auto* contents = new QWidget(m_scroll);
    contents->setObjectName("scrollAreaWidgetContents");
    contents->setAttribute(Qt::WA_TranslucentBackground);
    contents->resize(400, contents->height());
    m_flow = new FlowLayout(contents);
    m_flow->setContentsMargins({});
    m_scroll->setWidget(contents);
    column->addWidget(m_scroll, 1);
    // The rows are laid out anew whenever the width they have changes.
    contents->installEventFilter(this);
    FitRows();

    connect(m_add, &QPushButton::clicked, this, &VoiceListWidget::onAddButtonClicked);
    connect(U7VoiceActing::GetU7VoiceActing(), &U7VoiceActing::submitGetVoiceListFinished, this,
            &VoiceListWidget::SetVioceList);
    retranslateUi();
}

int VoiceListWidget::GetSelectedVoice() const
{
    for (const VoiceUIItem* tile : m_tiles) {
        if (tile->selected)
            return tile->voiceId;
    }
    // Reached while no voices have come, as SetVioceList selects a tile as soon as there is one.
    return -1;
}

void VoiceListWidget::retranslateUi()
{
    setWindowTitle("Form");
    m_title->setText(tr("音色"));
    m_add->setText(tr("增加克隆音色"));
}

void VoiceListWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Asks only while the list is empty; later showings keep the tiles and the choice.
    if (!m_tiles.isEmpty())
        return;
    // The clone flow counts the answers to the two requests below: one each takes the budget from
    // 3 to 1, short of the point where it cancels.
    m_clone->SetPollBudget(3);
    // The service's own voices, and with a session the user's too.
    U7VoiceActing::GetU7VoiceActing()->GetVoiceList(true);
    U7VoiceActing::GetU7VoiceActing()->GetVoiceList(false);
    update();
}

bool VoiceListWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->widget() && event->type() == QEvent::Resize)
        FitRows();
    return QWidget::eventFilter(watched, event);
}

void VoiceListWidget::FitRows()
{
    // As tall as its rows between the list's least and greatest height, so that the page's next section follows them;
    // what the least height leaves below a single row belongs to the scroll area.
    const int rows = std::max(m_flow->heightForWidth(m_scroll->viewport()->width()), kTileSize.height());
    // With a spacing of 6, this is 28 + 6 = 34 and the scroll area may be 126 to 286 tall: one row
    // of 50 gives 126, rows of 400 in all give 286.
    const int above = m_add->height() + layout()->spacing();
    const int height = std::clamp(rows, kMinimumHeight - above, kMaximumHeight - above);
    // Setting the height may resize the contents, which leads back here through eventFilter; the
    // check ends that round.
    if (m_scroll->minimumHeight() != height || m_scroll->maximumHeight() != height)
        m_scroll->setFixedHeight(height);
}

void VoiceListWidget::SetVioceList(int code, const std::vector<U7VoiceTemplate>& voices)
{
    if (code != 0)
        return;
    QWidget* contents = m_flow->parentWidget();
    // Tiles missing from an answer stay: the service's voices and the user's are asked for
    // separately, so one answer need not hold them all.
    for (const U7VoiceTemplate& voice : voices) {
        // Names may repeat, and a clone gets its name only once its recording is in: the id is what stays.
        const auto known = std::ranges::find(m_tiles, voice.id, &VoiceUIItem::voiceId);
        if (known != m_tiles.end()) {
            VoiceUIItem* tile = *known;
            // Changed in place, so the tile keeps its position and selection. A demo already
            // loaded from an old address no longer matches previewUrl, so the next click fetches
            // the new one.
            if (tile->name != voice.name || tile->previewUrl != voice.previewUrl) {
                tile->name = voice.name;
                tile->previewUrl = voice.previewUrl;
                tile->setObjectName(voice.name);
                tile->setToolTip(voice.name);
                tile->update();
            }
            continue;
        }
        auto* tile = new VoiceUIItem(contents);
        tile->setObjectName(voice.name);
        tile->name = voice.name;
        tile->voiceId = voice.id;
        tile->previewUrl = voice.previewUrl;
        tile->SetDemos(m_demos);
        tile->setToolTip(voice.name);
        connect(tile, &ClickableWidget::clicked, this, [this, tile] { ChangeSelectedItem(tile); });
        m_flow->addWidget(tile);
        m_tiles << tile;
    }
    // An answer that someone else asked for must not take the user's choice away.
    if (!m_tiles.isEmpty() && std::ranges::none_of(m_tiles, &VoiceUIItem::selected))
        ChangeSelectedItem(m_tiles.first());
    // Last, as the new tiles may have added a row.
    FitRows();
}

void VoiceListWidget::onAddButtonClicked()
{
    m_clone->Start();
}

void VoiceListWidget::ChangeSelectedItem(VoiceUIItem* item)
{
    // Every tile is set, so one at most is selected, and a click on the selected tile leaves it
    // selected.
    for (VoiceUIItem* tile : m_tiles) {
        tile->SetSelected(tile == item);
        tile->update();
    }
}
