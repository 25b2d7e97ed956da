#pragma once

#include <QByteArray>
#include <QString>

namespace quilvo {

// The ComfyUI workflow the application ships, "quilvo_move.json": kept as it is in the source tree
// and embedded unchanged.
QByteArray workflowFileContent();

// <comfyFolder>/user/default/workflows/quilvo_move.json
QString workflowFilePath(const QString& comfyFolder);

// Writes `content` (the shipped workflow) as the workflow file when none is there (one the user
// changed is kept); creates its folders. True when it wrote the file. Throws a UserFacingError
// with the reason when it cannot be written, or when there is no content to write (the embedded
// workflow could not be read): an empty workflow is never installed.
bool writeWorkflowFileIfAbsent(const QString& comfyFolder, const QByteArray& content = workflowFileContent());

} // namespace quilvo
