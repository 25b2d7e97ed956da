/*
 * Reads a captured exception in two ways: as text for the user and as the code of an ApiError.
 */
#include "service/failure_text.h"

#include "core/logging.h"
#include "core/user_facing_error.h"
#include "service/api_error.h"

namespace quilvo {

QString failureText(const std::exception_ptr& failure) {
    return userFacingText(failure, lcService());
}

std::optional<int> apiErrorCode(const std::exception_ptr& failure) {
    try {
        // The type behind an exception_ptr shows only when it is rethrown; a null one must not get
        // here.
        std::rethrow_exception(failure);
    } catch (const ApiError& error) {
        return error.code;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace quilvo
