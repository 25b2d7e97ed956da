#pragma once

#include "engine/install_error.h"
#include "engine/install_progress.h"
#include "test_context.h"

#include <QList>
#include <QStringList>
#include <QThread>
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
    QList<qint64> transferred; // the byte counts, as handed over
    // A report or count that arrived on another thread than the recorder's: a screen would have
    // been touched from there.
    bool offThread = false;
    QThread* home = QThread::currentThread();

    ProgressCallback callback() {
        return [this](const QString& title, std::optional<double> fraction, const QString& message) {
            offThread = offThread || QThread::currentThread() != home;
            reports.append({title, fraction, message});
        };
    }
    TransferCallback transferCallback() {
        return [this](const QString&, qint64 received, qint64) {
            offThread = offThread || QThread::currentThread() != home;
            transferred.append(received);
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
