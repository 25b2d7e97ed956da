#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace quilvo {

// Keeps member order, and integers stay integers.
using Json = nlohmann::ordered_json;

// Parses UTF-8 text; an invalid document gives std::nullopt instead of throwing.
inline std::optional<Json> parseJson(const QByteArray& utf8) {
    Json value = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

inline std::optional<Json> parseJson(const QString& text) {
    return parseJson(text.toUtf8());
}

inline QString toQString(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
inline std::string toStd(const QString& text) {
    return text.toStdString();
}

} // namespace quilvo
