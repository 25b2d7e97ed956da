#pragma once

#include <QString>

namespace quilvo {

// An id made into exactly one path segment: "/", "?" and "#" can never change the path.
QString pathSegment(const QString& id);

} // namespace quilvo
