#pragma once

#include "core/user_facing_error.h"

#include <QString>

namespace quilvo {

// The failure of one exchange with the service. `code` is the HTTP status of the answer, 0 when
// no answer arrived, 200 when a successful answer had the wrong shape. `message` is shown to the
// user as it is.
class ApiError : public UserFacingError {
public:
    ApiError(int code, const QString& message)
        : UserFacingError(message)
        , code(code)
        , message(message) {}

    int code;
    QString message;
};

} // namespace quilvo
