#include "core/json.h"

namespace quilvo {

int jsonNestingDepth(const QByteArray& utf8) {
    int depth = 0;
    int deepest = 0;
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
            deepest = qMax(deepest, ++depth);
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

std::optional<Json> parseJson(const QByteArray& utf8) {
    if (jsonNestingDepth(utf8) > maxJsonDepth)
        return std::nullopt;
    // The parser rejects malformed UTF-8; replace it first (rare, so the copy is too).
    const QByteArray valid = utf8.isValidUtf8() ? utf8 : QString::fromUtf8(utf8).toUtf8();
    Json value = Json::parse(valid.constBegin(), valid.constEnd(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

} // namespace quilvo
