#pragma once

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <functional>

namespace quilvo {

using FailureHandler = std::function<void(const QString& text)>;

// Lets a started task run on by itself (a button's action, the start-up check, the monitor's
// replay) without losing what it throws: the failure is logged through `category` and handed
// to `onFailure` (a screen's message, where one is shown). Nothing escapes further.
void runDetached(QCoro::Task<> task, const QLoggingCategory& category, FailureHandler onFailure = {});

} // namespace quilvo
