/*
 * Installs the embedded workflow into a ComfyUI folder at most once. An existing file ends the
 * call before the content is looked at, so empty content is an error only when there is something
 * to write.
 */
#include "engine/workflow_file.h"

#include "core/failure_words.h"
#include "core/user_facing_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace quilvo {

QByteArray workflowFileContent() {
    QFile file(QStringLiteral(":/engine/quilvo_move.json"));
    // An unreadable resource gives an empty array, which writeWorkflowFileIfAbsent turns into an
    // error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString workflowFilePath(const QString& comfyFolder) {
    return QDir(comfyFolder).filePath(QStringLiteral("user/default/workflows/quilvo_move.json"));
}

bool writeWorkflowFileIfAbsent(const QString& comfyFolder, const QByteArray& content) {
    const QString path = workflowFilePath(comfyFolder);
    if (QFileInfo::exists(path))
        return false;
    if (content.isEmpty())
        throw UserFacingError(QStringLiteral("Không đọc được workflow quilvo_move.json đi kèm chương trình"));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw UserFacingError(
            QStringLiteral("Không tạo được thư mục %1").arg(QFileInfo(path).absolutePath()));
    // QSaveFile writes to a temporary file and renames it in commit(), so a failed or short write
    // leaves no partial workflow behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw UserFacingError(fileFailureWords(file.errorString()));
    return true;
}

} // namespace quilvo
