/*
 * Produces repeatable input for feedback tests: byte patterns, attachments made from them, and
 * reports put together by chained setters. Each setter alters the one report inside the builder
 * and hands the builder back, while build() and the implicit conversion copy that report out. One
 * builder can therefore yield several reports that differ step by step.
 */
#pragma once
// Builders for feedback reports and attachments. A default report passes
// every check, so a test changes only the field it is about.

#include "cloud/PelkFeedbackReport.h"
#include "cloud/PelkFeedbackScreenshot.h"

#include <QByteArray>
#include <QUuid>

namespace PelkTest {

// `size` bytes of a repeating, non-text pattern.
inline QByteArray patternBytes(qsizetype size, int seed = 7)
{
    QByteArray out(size, Qt::Uninitialized);
    // For a seed of zero or more the values stay within 0 to 250 and repeat after 251 bytes; seed
    // 7 gives 7, 138, 18 and so on. The buffer starts uninitialized, so the loop has to write
    // every index.
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char((i * 131 + seed) % 251);
    return out;
}

inline PelkFeedbackScreenshot screenshot(const QString &filename, QByteArray data,
                                         const QString &mimeType = QStringLiteral("image/png"))
{
    // Draws a new UUID per call, so attachments built from equal arguments still differ in it.
    return PelkFeedbackScreenshot{QUuid::createUuid(), filename, mimeType, std::move(data)};
}

class FeedbackReportBuilder {
public:
    FeedbackReportBuilder()
    {
        m_report.appName = QStringLiteral("PelkTask");
        m_report.version = PelkAppVersion(QStringLiteral("1.4.2"), QStringLiteral("412"));
        m_report.kind = PelkFeedbackKind::bug;
        m_report.email = QStringLiteral("ada@example.com");
        m_report.senderName = QStringLiteral("Ada");
        m_report.subject = QStringLiteral("Timer stops");
        m_report.message = QStringLiteral("The focus timer stops after a minute.");
        m_report.language = PelkLanguage::en;
    }

    FeedbackReportBuilder &appName(QString v) { m_report.appName = std::move(v); return *this; }
    // Replaces the short version alone and keeps the rest of the version set in the constructor.
    FeedbackReportBuilder &version(QString shortVersion) { m_report.version.shortVersion = std::move(shortVersion); return *this; }
    FeedbackReportBuilder &kind(PelkFeedbackKind v) { m_report.kind = v; return *this; }
    FeedbackReportBuilder &email(QString v) { m_report.email = std::move(v); return *this; }
    FeedbackReportBuilder &senderName(QString v) { m_report.senderName = std::move(v); return *this; }
    FeedbackReportBuilder &subject(QString v) { m_report.subject = std::move(v); return *this; }
    FeedbackReportBuilder &message(QString v) { m_report.message = std::move(v); return *this; }
    FeedbackReportBuilder &language(PelkLanguage v) { m_report.language = v; return *this; }
    FeedbackReportBuilder &baseURL(const QString &v) { m_report.baseURL.emplace(v); return *this; }
    FeedbackReportBuilder &attach(PelkFeedbackScreenshot shot) { m_report.screenshots.append(std::move(shot)); return *this; }
    // `count` small PNG-named attachments.
    FeedbackReportBuilder &attachSmall(int count)
    {
        // Names count from 1 and sizes from 64: attachSmall(2) appends shot-1.png with 64 bytes
        // and shot-2.png with 65, with different contents. A second call starts again at
        // shot-1.png.
        for (int i = 0; i < count; ++i)
            attach(screenshot(QStringLiteral("shot-%1.png").arg(i + 1), patternBytes(64 + i, i)));
        return *this;
    }

    PelkFeedbackReport build() const { return m_report; }
    operator PelkFeedbackReport() const { return m_report; }

private:
    PelkFeedbackReport m_report;
};

} // namespace PelkTest
