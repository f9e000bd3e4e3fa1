#pragma once

#include "ai/fission/FissionRecords.h"

#include <QList>
#include <QWidget>

#include <memory>

struct ArticleImageInfo2;
class ClickableLabel;
class DarkComboBox;
class ImagePreviewItem2;
class QLineEdit;
class QPushButton;
class QTimer;

/// The form in which the user describes the product that new videos will sell: up to three pictures, its name, the
/// target customers and market, one main and up to two secondary selling points. A product analysis of the pictures by
/// the cloud service fills it, and the user corrects what they like. Part of the wizard's first step; GUI thread.
class GoodsInfoForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxPictures = 3;

    explicit GoodsInfoForm(QWidget* parent = nullptr);

    /// Whether a product analysis of pictures that are still shown has succeeded and a name is filled in: only such a
    /// product can be started.
    bool isComplete() const;
    /// The product as the fields show it now, with the pictures of the current tiles.
    const FissionGoodsInfo& updateGoodsInfo();
    const FissionGoodsInfo& goodsInfo() const { return m_goods; }
    bool isBusy() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void onAnalyzeGoodsImage();
    void onImageInfoFinished(int code, const QString& msg, const ArticleImageInfo2& info);
    void onTagClicked(ClickableLabel* tag);
    void onSelectedTagClicked(ClickableLabel* chosen);
    void onCustomizeTagBtnClicked();
    void onAddCustomizeTagBtnClicked();
    void refreshGoodsAnalyzeSpinIcon();

private:
    void addPictures();
    void removeTile(ImagePreviewItem2* tile);
    QStringList tilePaths() const;
    void refreshUploadButton();
    void beginGoodsAnalyzeBusyState();
    void endGoodsAnalyzeBusyState();
    void styleTag(ClickableLabel* tag);
    void showChosen(ClickableLabel* chosen, const QString& text);
    static QString ChosenText(const ClickableLabel* chosen);

    FissionGoodsInfo m_goods;
    QList<ImagePreviewItem2*> m_tiles;
    ClickableLabel* m_tags[3] = {};
    ClickableLabel* m_chosen[2] = {};
    QWidget* m_pictureRow = nullptr;
    QPushButton* m_upload = nullptr;
    QPushButton* m_analyze = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_customer = nullptr;
    DarkComboBox* m_market = nullptr;
    DarkComboBox* m_mainPoint = nullptr;
    QLineEdit* m_customMain = nullptr;
    QPushButton* m_customToggle = nullptr;
    QLineEdit* m_customSecond = nullptr;
    QPushButton* m_addSecond = nullptr;
    QWidget* m_overlay = nullptr;
    QTimer* m_spinTimer = nullptr;
    int m_spinAngle = 0;
    /// The pictures of the last analysis that succeeded.
    QStringList m_analysedPaths;
    /// The context of the analysis that is out; gone at its end, and with it an answer still due.
    std::unique_ptr<QObject> m_analysis;
};
