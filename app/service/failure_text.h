#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace quilvo {

// What a failure tells the user: an ApiError's message, any other exception's own text, or
// "Đã xảy ra lỗi." when it carries nothing readable.
QString failureText(const std::exception_ptr& failure);

// The status of a failure that is an ApiError; nothing for any other failure.
std::optional<int> apiErrorCode(const std::exception_ptr& failure);

} // namespace quilvo
