#pragma once

#include <QString>

namespace quilvo {

// The system clipboard, for plain text.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
};

} // namespace quilvo
