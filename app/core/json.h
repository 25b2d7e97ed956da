#pragma once

#include "core/json_fwd.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace quilvo {

// Deeper documents are refused before parsing: copying, printing and destroying a value recurse
// once per level, and a hostile file or answer could otherwise overflow the stack.
inline constexpr int maxJsonDepth = 256;

// Documents with more values are refused before parsing too: a value takes 16 bytes or more in
// memory however short its text, so 32 MiB of "[0,0,0,…" would otherwise take half a gigabyte.
// Real answers hold a few thousand values.
inline constexpr qsizetype maxJsonValues = 1'000'000;

struct JsonShape {
    int depth = 0;        // the deepest nesting of arrays and objects
    qsizetype values = 0; // an upper bound of the values in it (members and elements included)
};

// The shape of the text, read without parsing it (strings are skipped).
JsonShape jsonShape(const QByteArray& utf8);

// Parses UTF-8 text; an invalid document, one nested deeper than maxJsonDepth or one with more
// than maxJsonValues values gives std::nullopt instead of throwing. Malformed UTF-8 inside it is replaced,
// never rejected.
std::optional<Json> parseJson(const QByteArray& utf8);

inline std::optional<Json> parseJson(const QString& text) {
    return parseJson(text.toUtf8());
}

// A member of an object as text: a JSON text as it is, any other value in its JSON form (120,
// 12.5, true); nothing when the member is missing or null, or `object` is not an object.
std::optional<QString> memberText(const Json& object, const char* key);

// memberText as it may be shown (displayText): only the part that is kept is converted.
std::optional<QString> memberDisplayText(const Json& object, const char* key);

// A JSON integer that fits in 64 bits; nothing for any other value (3.0 included).
std::optional<qint64> exactInteger(const Json& value);
// The whole part of any JSON number (truncated toward zero, kept inside 64 bits); 0 otherwise.
qint64 wholePart(const Json& value);

// Every element of a JSON array read as a Record (Record::fromJson), in order; anything other
// than an array gives none.
template <typename Record> std::vector<Record> readEach(const Json& answer) {
    std::vector<Record> records;
    if (!answer.is_array())
        return records;
    records.reserve(answer.size());
    for (const Json& element : answer)
        records.push_back(Record::fromJson(element));
    return records;
}

inline QString toQString(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
inline std::string toStd(const QString& text) {
    return text.toStdString();
}

} // namespace quilvo
