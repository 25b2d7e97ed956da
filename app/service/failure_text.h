#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace quilvo {

// What a failure tells the user: the text of an ApiError or any other failure written for the user;
// "Đã xảy ra lỗi." for anything else (its detail goes to the log).
QString failureText(const std::exception_ptr& failure);

// The status of a failure that is an ApiError; nothing for any other failure.
std::optional<int> apiErrorCode(const std::exception_ptr& failure);

} // namespace quilvo
