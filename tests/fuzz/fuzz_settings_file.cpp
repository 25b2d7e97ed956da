// The settings file as the program reads it at start: any bytes in the file.

#include "service/settings_file.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdint>

using namespace quilvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
        return true;
    }();
    (void)quiet;
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quilvo_preferences.json"));
    // A broken file is moved aside: start each run from an empty folder.
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
        QFile::remove(folder.filePath(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    const auto content = readSettingsFile(path, 1024 * 1024);
    if (!content || !content->object.is_object())
        __builtin_trap(); // always an object, whatever the file held
    return 0;
}
