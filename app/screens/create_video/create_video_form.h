#pragma once

#include <QString>
#include <array>
#include <optional>

namespace quilvo {

// A choice of a drop-down field: what is shown and the text that is sent.
struct Choice {
    QString label;
    QString value;
};

// The rules of the create-video form, without a window.
struct CreateVideoForm {
    static const std::array<Choice, 4>& durations(); // "5 giây" … "20 giây"; values "5" … "20"
    static const std::array<Choice, 2>& qualities(); // "Lite (720p)", "Pro (1080p)"
    static constexpr int defaultDuration = 1;        // "10"
    static constexpr int defaultQuality = 0;         // "lite"

    // The error for the two addresses as typed (surrounding white space does not count), or
    // nothing when both are given.
    static std::optional<QString> validate(const QString& photoUrl, const QString& videoUrl);
};

} // namespace quilvo
