#pragma once

#include "platform/feedback_signal.h"
#include "service/json.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace quilvo::test {

class CountingFeedback : public FeedbackSignal {
public:
    void trigger() override { ++count; }
    int count = 0;
};

// A settings file in a temporary folder that points the program at `baseUrl`.
inline QString writeSettingsFile(const QTemporaryDir& dir, const QString& baseUrl) {
    const QString path = dir.filePath(QStringLiteral("quilvo_preferences.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::fromStdString(Json{{"quilvo.quilvo_base_url", baseUrl.toStdString()}}.dump()));
    return path;
}

} // namespace quilvo::test
