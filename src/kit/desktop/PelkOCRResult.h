/*
 * Carries the lines recognised in an image and rebuilds the full text from them.
 */
#pragma once

#include "desktop/PelkOCRLine.h"

#include <QList>
#include <QStringList>

struct PelkOCRResult {
    QList<PelkOCRLine> lines;

    // The lines' texts joined with line feeds.
    QString fullText() const
    {
        QStringList texts;
        texts.reserve(lines.size());
        for (const PelkOCRLine &line : lines)
            texts.append(line.text);
        // No line feed follows the last text, and no lines give an empty string.
        return texts.join(u'\n');
    }

    friend bool operator==(const PelkOCRResult &, const PelkOCRResult &) = default;
};
