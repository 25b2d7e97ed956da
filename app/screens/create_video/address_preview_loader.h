#pragma once

#include "core/timings.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

namespace quilvo {

class VideoFrames;

// What an address in the create dialog points at, small: a picture, or a video's first frame.
enum class PreviewKind { picture, video };

struct PreviewOutcome {
    QImage picture; // scaled to fit the preview's box; null when there is none
    QString line;   // a short grey line under the field: why there is no picture; empty with one
};

// What is read of an address at most.
constexpr qint64 picturePreviewBytes = 10 * 1024 * 1024;
constexpr qint64 videoPreviewBytes = 4 * 1024 * 1024;

// Fetches `address` (an http or https address, without anything of the session) and makes its
// preview, decoded away from the UI thread and scaled to fit `box`. `frames` makes a video's
// poster; without it a video gets a line only. The fetch ends when `abandonWith` goes. Never
// throws.
QCoro::Task<PreviewOutcome> loadPreview(PreviewKind kind, QString address, QSize box, Millis timeLimit,
                                        VideoFrames* frames, QPointer<QObject> abandonWith = {});

} // namespace quilvo
