#pragma once
// The design system's log category: missing fonts, unknown palette names.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPelkDesign)
