#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

class QLoggingCategory;

namespace quilvo {

// A failure whose text is written for the user: a Vietnamese sentence or phrase, shown as it is.
// It is the only kind of failure whose text a screen shows; any other (a library's, a broken
// promise of our own) shows a general sentence, its detail left in the log.
class UserFacingError : public std::runtime_error {
public:
    explicit UserFacingError(const QString& message)
        : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromStdString(what()); }
};

// Fails with `text`, written for the user.
[[noreturn]] inline void throwUserFacing(const QString& text) {
    throw UserFacingError(text);
}

// What a failure that is not written for the user says to them.
inline QString generalFailureText() {
    return QStringLiteral("Đã xảy ra lỗi.");
}

// What `failure` tells the user: a UserFacingError's text; for anything else `general`, with the
// failure's own text written to `category`'s log.
QString userFacingText(const std::exception_ptr& failure, const QLoggingCategory& category,
                       const QString& general = generalFailureText());

} // namespace quilvo
