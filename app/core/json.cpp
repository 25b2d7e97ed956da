#include "core/json.h"

#include "core/display_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quilvo {

JsonShape jsonShape(const QByteArray& utf8) {
    int depth = 0;
    JsonShape shape{0, 1};
    bool inString = false;
    bool escaped = false;
    for (const char c : utf8) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            shape.depth = qMax(shape.depth, ++depth);
            ++shape.values;
            break;
        case ',':
            ++shape.values;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return shape;
}

std::optional<Json> parseJson(const QByteArray& utf8) {
    const JsonShape shape = jsonShape(utf8);
    if (shape.depth > maxJsonDepth || shape.values > maxJsonValues)
        return std::nullopt;
    // The parser rejects malformed UTF-8; replace it first (rare, so the copy is too).
    const QByteArray valid = utf8.isValidUtf8() ? utf8 : QString::fromUtf8(utf8).toUtf8();
    Json value = Json::parse(valid.constBegin(), valid.constEnd(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

namespace {

// A member that is there and not null.
const Json* presentMember(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

} // namespace

std::optional<QString> memberText(const Json& object, const char* key) {
    const Json* member = presentMember(object, key);
    if (!member)
        return std::nullopt;
    return QString::fromStdString(member->is_string() ? member->get<std::string>() : member->dump());
}

std::optional<QString> memberDisplayText(const Json& object, const char* key) {
    const Json* member = presentMember(object, key);
    if (!member)
        return std::nullopt;
    return member->is_string() ? displayTextFromUtf8(member->get_ref<const std::string&>())
                               : displayTextFromUtf8(member->dump());
}

std::optional<qint64> exactInteger(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

qint64 wholePart(const Json& value) {
    if (value.is_number_unsigned())
        return exactInteger(value).value_or(std::numeric_limits<qint64>::max());
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (!value.is_number_float())
        return 0;
    const double number = std::trunc(value.get<double>());
    if (!std::isfinite(number))
        return 0;
    constexpr double limit = 9.0e18; // inside qint64 on both sides
    return qint64(std::clamp(number, -limit, limit));
}

} // namespace quilvo
