#pragma once

#include "properties/video/VideoBasePropertySub.h"

/// The "基础" tab of the sticker host: the placement, cut-out, mask and beauty pages that it shares with the video
/// host's base tab, under the sticker's own names. It borrows, binds and refreshes them as that tab does: the
/// placement with the sticker host, the others when first opened; the cut-out and the mask follow one sticker and keep
/// it under a multi-selection. GUI thread.
class DecalBasePropertySub : public VideoBasePropertySub {
    Q_OBJECT

public:
    explicit DecalBasePropertySub(QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;

private:
    void SetTitles();
};
