/*
 * Builds model records from parsed JSON, member by member. The helpers look a key up and fall back
 * to an empty text, no value or 0, so one bad member leaves the rest of the record intact.
 */
#include "service/model_record.h"

#include "core/display_text.h"
#include "core/json.h"

namespace quilvo {

namespace {

// Only a JSON text, cut to a display length: every text of a model is only shown.
QString text(const Json& object, const char* key) {
    // The type test must come before get_ref, which throws on a value that is not a string.
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? displayTextFromUtf8(it->get_ref<const std::string&>())
                                                 : QString();
}

std::optional<qint64> integer(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : exactInteger(*it);
}

// Unlike integer(), a missing key gives 0, which the caller cannot tell from a real 0.
qint64 wholeNumber(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? 0 : wholePart(*it);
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
    // get<bool>() throws on another type, hence the test before it; 1 or "true" leaves the model
    // inactive.
    model.active = active != value.end() && active->is_boolean() && active->get<bool>();
    model.label = text(value, "label");
    model.engine = text(value, "engine");
    const auto cats = value.find("cats");
    if (cats != value.end() && cats->is_array()) {
        // ["a", "", 3, "a"] gives two entries: duplicates stay, and emptiness is judged on the raw
        // text.
        for (const Json& cat : *cats)
            if (cat.is_string() && !cat.get_ref<const std::string&>().empty())
                model.cats.append(displayTextFromUtf8(cat.get_ref<const std::string&>()));
    }
    return model;
}

std::vector<ModelRecord> readModels(const Json& answer) {
    return readEach<ModelRecord>(answer);
}

} // namespace quilvo
