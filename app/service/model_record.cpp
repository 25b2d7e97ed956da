#include "service/model_record.h"

#include "core/json.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quilvo {

namespace {

QString text(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
}

std::optional<qint64> integer(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value);
    }
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    return std::nullopt;
}

// The whole part of any JSON number, kept inside the range of qint64.
qint64 wholeNumber(const Json& object, const char* key) {
    if (const auto exact = integer(object, key))
        return *exact;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_float())
        return 0;
    const double value = std::trunc(it->get<double>());
    if (!std::isfinite(value))
        return 0;
    constexpr double limit = 9.0e18; // inside qint64 on both sides
    return qint64(std::clamp(value, -limit, limit));
}

} // namespace

ModelRecord ModelRecord::fromJson(const Json& value) {
    ModelRecord model;
    if (!value.is_object())
        return model;
    model.id = integer(value, "id");
    model.title = text(value, "title");
    model.desc = text(value, "desc");
    model.cost = wholeNumber(value, "cost");
    const auto active = value.find("active");
    model.active = active != value.end() && active->is_boolean() && active->get<bool>();
    model.label = text(value, "label");
    model.engine = text(value, "engine");
    const auto cats = value.find("cats");
    if (cats != value.end() && cats->is_array()) {
        for (const Json& cat : *cats)
            if (cat.is_string() && !cat.get<std::string>().empty())
                model.cats.append(toQString(cat.get<std::string>()));
    }
    return model;
}

std::vector<ModelRecord> readModels(const Json& answer) {
    return readEach<ModelRecord>(answer);
}

} // namespace quilvo
