#pragma once

#include "core/json.h"

#include <QString>
#include <memory>

namespace quilvo {

// What one read of the settings file gave.
struct SettingsFileContent {
    Json object = Json::object(); // member names as stored, prefix included
    bool unreadable = false;      // could not be read at all: left in place
};

// Reads the settings file; meant for a worker thread. Never fails: a missing or empty file, or
// valid JSON of another kind, gives no settings. A file that is not JSON, nested too deep or
// larger than `maxBytes` is moved aside (see moveAside) and gives no settings; one that cannot
// be read stays where it is. A file others may read is made owner-only. Each of those cases
// writes one diagnostic line.
std::shared_ptr<SettingsFileContent> readSettingsFile(const QString& path, qint64 maxBytes);

// Renames `path` to the first free name of "<path>.bad", "<path>.bad.2", "<path>.bad.3", …, so
// that no earlier copy is ever replaced. Gives the new path, or an empty text when it failed.
QString moveAside(const QString& path);

} // namespace quilvo
