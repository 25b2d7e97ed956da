#pragma once

#include "core/json_fwd.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace quilvo {

// One generation model of the models list, read tolerantly from one element of the answer of
// fetchModels: a missing, null or wrongly typed member gives the default below, never an error.
struct ModelRecord {
    std::optional<qint64> id; // only a JSON integer that fits
    QString title;            // only a JSON text; empty otherwise
    QString desc;             // only a JSON text
    qint64 cost = 0;          // a JSON number, its whole part (truncated); 0 otherwise
    bool active = false;      // only the JSON value true
    QString label;            // only a JSON text
    QString engine;           // only a JSON text
    QStringList cats;         // the non-empty texts of a JSON array, in order; other elements skipped

    static ModelRecord fromJson(const Json& value); // a non-object gives the defaults
};

// Every element of a JSON array, in order; anything else gives no models.
std::vector<ModelRecord> readModels(const Json& answer);

} // namespace quilvo
