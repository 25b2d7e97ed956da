#pragma once

#include "engine/install_error.h"
#include "engine/install_progress.h"
#include "test_context.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace quilvo::test {

// One progress report as an installer or downloader gave it.
struct Report {
    QString title;
    std::optional<double> fraction;
    QString message;
};

// Records every progress report, in order.
struct ProgressRecorder {
    QList<Report> reports;

    ProgressCallback callback() {
        return [this](const QString& title, std::optional<double> fraction, const QString& message) {
            reports.append({title, fraction, message});
        };
    }
    QStringList messages() const {
        QStringList out;
        for (const Report& r : reports)
            out << r.message;
        return out;
    }
    QStringList lines() const { // "title | message"
        QStringList out;
        for (const Report& r : reports)
            out << r.title + QStringLiteral(" | ") + r.message;
        return out;
    }
    // Every line but the downloads' percentages.
    QStringList steps() const {
        QStringList out;
        for (const QString& line : lines())
            if (!line.contains(QLatin1Char('%')))
                out << line;
        return out;
    }
};

} // namespace quilvo::test
