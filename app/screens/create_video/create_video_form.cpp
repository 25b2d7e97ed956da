/*
 * Supplies the fixed duration and quality choices and the presence check on the two addresses, all
 * without state.
 */
#include "screens/create_video/create_video_form.h"

namespace quilvo {

const std::array<Choice, 4>& CreateVideoForm::durations() {
    // defaultDuration is an index into this array, so reordering it changes the default; index 1
    // is "10".
    static const std::array<Choice, 4> all{{{QStringLiteral("5 giây"), QStringLiteral("5")},
                                            {QStringLiteral("10 giây"), QStringLiteral("10")},
                                            {QStringLiteral("15 giây"), QStringLiteral("15")},
                                            {QStringLiteral("20 giây"), QStringLiteral("20")}}};
    return all;
}

const std::array<Choice, 2>& CreateVideoForm::qualities() {
    static const std::array<Choice, 2> all{{{QStringLiteral("Lite (720p)"), QStringLiteral("lite")},
                                            {QStringLiteral("Pro (1080p)"), QStringLiteral("pro")}}};
    return all;
}

std::optional<QString> CreateVideoForm::validate(const QString& photoUrl, const QString& videoUrl) {
    // Only emptiness is tested, so "abc" passes as an address.
    if (photoUrl.trimmed().isEmpty() || videoUrl.trimmed().isEmpty())
        return QStringLiteral("Nhập đủ URL ảnh + video mẫu.");
    return std::nullopt;
}

} // namespace quilvo
