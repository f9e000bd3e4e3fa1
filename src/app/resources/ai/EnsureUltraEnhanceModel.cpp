#include "resources/ai/EnsureUltraEnhanceModel.h"

#include "aimodels/U7ModelStore.h"
#include "kit/U7UIUtility.h"
#include "shell/controls/ProgressDialog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

/// How long a cancelled download is given to stop before the box closes all the same.
constexpr std::chrono::seconds kSettleLimit{10};
/// The box closes when the store says it is done, never because its bar reached the end.
constexpr int kHighestShownPercent = 99;

} // namespace

bool EnsureUltraEnhanceModel(QWidget* parent, QString* errorMessage, const QObject* wanted)
{
    if (errorMessage)
        errorMessage->clear();
    // A model not looked at yet is looked at on the store's worker, behind the box, as a download is.
    U7EnhanceModelStore& store = U7EnhanceModelStore::Instance();
    if (store.ReadyIfKnown() == true)
        return true;

    // A model still to be looked at may be found good without a download, which then says so itself.
    const QString downloadText = QCoreApplication::translate("EnsureUltraEnhanceModel", "正在下载超清模型...");
    const bool looksFirst = !store.ReadyIfKnown();
    QPointer<ProgressDialog> dialog = new ProgressDialog(
        looksFirst ? QCoreApplication::translate("EnsureUltraEnhanceModel", "正在准备超清模型...") : downloadText,
        parent ? parent : static_cast<QWidget*>(U7UIUtility::GetMainWindow()));
    dialog->setWindowModality(Qt::WindowModal);
    // A cancelled download ends through the store's own report, which closes the box; only then is the store free for
    // the next caller.
    dialog->SetStaysUntilEnded(true);
    bool reported = false;
    bool success = false;
    QString message;
    bool downloadShown = !looksFirst;
    QObject::connect(&store, &U7EnhanceModelStore::progressChanged, dialog, [&, dialog](int percent, const QString&) {
        if (!std::exchange(downloadShown, true))
            dialog->SetText(downloadText);
        dialog->SetProgress(std::min(percent, kHighestShownPercent));
        dialog->repaint();
    });
    QObject::connect(&store, &U7EnhanceModelStore::ready, dialog, [&, dialog](bool ok, const QString& text) {
        reported = true;
        success = ok;
        message = text;
        dialog->accept();
    });
    QObject::connect(dialog, &ProgressDialog::Canceled, &store, [&store, dialog] {
        if (!store.IsDownloading())
            return dialog->done(QDialog::Rejected);
        store.Cancel();
        QTimer::singleShot(kSettleLimit, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    });
    const QPointer<const QObject> stillWanted = wanted;
    bool abandoned = false;
    if (wanted) {
        QObject::connect(wanted, &QObject::destroyed, dialog, [&abandoned, dialog] {
            abandoned = true;
            // Not a cancel of the download, which the store finishes for the next job.
            dialog->done(QDialog::Rejected);
        });
    }

    store.EnsureReady();
    if (!reported && !dialog->IsCancelled() && (!wanted || stillWanted))
        dialog->exec();
    const bool cancelled = dialog && dialog->IsCancelled();
    delete dialog;
    if (abandoned || (wanted && !stillWanted))
        return false;

    if (cancelled)
        return false;
    if (success)
        return true;
    if (errorMessage)
        *errorMessage = !message.isEmpty() ? message
                                           : QCoreApplication::translate("EnsureUltraEnhanceModel",
                                                                         "模型下载失败，请检查网络后重试。");
    return false;
}
