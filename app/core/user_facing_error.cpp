#include "core/user_facing_error.h"

#include <QLoggingCategory>

namespace quilvo {

QString userFacingText(const std::exception_ptr& failure, const QLoggingCategory& category,
                       const QString& general) {
    try {
        std::rethrow_exception(failure);
    } catch (const UserFacingError& error) {
        return error.message();
    } catch (const std::exception& error) {
        qCWarning(category).noquote() << "failed:" << error.what();
    } catch (...) {
        qCWarning(category) << "failed with something that is not an exception";
    }
    return general;
}

} // namespace quilvo
