#include "qt_facilities/qt_save_file_dialog.h"

#include <QCoro/QCoroFuture>
#include <QFileDialog>
#include <QHeaderView>
#include <QPromise>
#include <QTreeView>

namespace quilvo {

namespace {

// The dialog's result, also when the dialog is destroyed before it finishes (the window closed):
// a wait on the dialog's own signal would then never end.
QFuture<int> resultOf(QDialog* dialog) {
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    const auto settle = [promise](int result) {
        if (promise->future().isFinished())
            return;
        promise->addResult(result);
        promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, settle);
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    return promise->future();
}

} // namespace

QtSaveFileDialog::QtSaveFileDialog(QWidget* window)
    : m_window(window) {}

QCoro::Task<std::optional<QString>> QtSaveFileDialog::askSavePath(QString suggestedName) {
    QPointer<QFileDialog> dialog = new QFileDialog(m_window, QString(), suggestedName);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
    // Wide enough for the name, size, type and date columns side by side; the columns but the
    // name take what their texts need, so neither a heading nor a date is cut, and the name has
    // the rest. (Only Qt's own dialog has this view; a platform's dialog lays itself out.)
    dialog->resize(QSize(820, 520).boundedTo(m_window ? m_window->size() : QSize(820, 520)));
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    const QFuture<int> result = resultOf(dialog);
    dialog->open();
    const int answer = co_await result;
    std::optional<QString> path;
    if (dialog && answer == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        path = dialog->selectedFiles().constFirst();
    delete dialog;
    co_return path;
}

} // namespace quilvo
