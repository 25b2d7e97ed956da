#include "service/failure_text.h"

#include "service/api_error.h"

namespace quilvo {

QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        return error.message;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("Đã xảy ra lỗi.");
}

std::optional<int> apiErrorCode(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        return error.code;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace quilvo
