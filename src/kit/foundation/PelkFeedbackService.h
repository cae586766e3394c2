#pragma once
// How the running application names itself to the suite's web services
// (feedback reports, the credits gateway's calling-application header).

#include "PelkBundle.h"

#include <QString>

namespace PelkFeedbackService {

// The display name: the bundle's "CFBundleDisplayName", then "CFBundleName",
// then the process name (each trimmed, the first not blank), else `fallback`
// untrimmed.
QString resolvedCurrentAppName(const PelkBundle &bundle, const QString &fallback);
QString resolvedCurrentAppName(const PelkBundle &bundle, const QString &fallback, const QString &processName);
QString currentProcessName();

} // namespace PelkFeedbackService
