#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace quilvo {

// The system's "save as" dialog.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    // Offers `suggestedName` (no type filter, no start folder); gives the chosen path, or nothing
    // when the user cancels.
    virtual QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName) = 0;
};

} // namespace quilvo
