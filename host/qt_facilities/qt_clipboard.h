/*
 * Declares the Clipboard implementation backed by the desktop's own clipboard.
 */
#pragma once

#include "platform/clipboard.h"

namespace quilvo {

class QtClipboard : public Clipboard {
public:
    void setText(const QString& text) override;
};

} // namespace quilvo
