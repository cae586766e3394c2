// Building the feedback upload's multipart body at its largest: five
// attachments of 5 MiB each plus every form field. Target: under 40 ms.
#include "cloud/PelkFeedbackService.h"

#include <benchmark/benchmark.h>

namespace {

// Takes both the number and the size of the attachments from the service's own limits, so the load
// follows those constants when they change.
QList<PelkFeedbackScreenshot> largestAttachments()
{
    QList<PelkFeedbackScreenshot> shots;
    for (int i = 0; i < PelkFeedbackService::maxScreenshots; ++i) {
        // Qt::Uninitialized skips the zero fill; the loop below must therefore write every byte
        // before the data is read.
        QByteArray data(PelkFeedbackService::maxScreenshotBytes, Qt::Uninitialized);
        // The index i shifts the pattern, so no two attachments are equal: bytes 0, 1 and 2 are 0,
        // 131 and 11 in the first, 1, 132 and 12 in the second.
        for (qsizetype b = 0; b < data.size(); ++b)
            data[b] = char((b * 131 + i) % 251);
        shots.append({QUuid::createUuid(), QStringLiteral("ekran görüntüsü %1.png").arg(i), QStringLiteral("image/png"),
                      data});
    }
    return shots;
}

PelkFeedbackReport fullReport()
{
    PelkFeedbackReport report;
    report.appName = QStringLiteral("PelkTask");
    report.version = PelkAppVersion(QStringLiteral("2.1.0"), QStringLiteral("210"));
    report.kind = PelkFeedbackKind::bug;
    report.email = QStringLiteral("ada@example.com");
    report.senderName = QStringLiteral("Ada Lovelace");
    report.subject = QStringLiteral("Zamanlayıcı bir dakika sonra duruyor");
    report.message = QString(QStringLiteral("Odak zamanlayıcısı bir dakika sonra duruyor. ")).repeated(40);
    report.language = PelkLanguage::tr;
    return report;
}

void BM_MultipartBodyLargest(benchmark::State &state)
{
    PelkFeedbackService::setOSDescriptionOverride(QStringLiteral("Debian GNU/Linux 12 (bookworm) (x86_64)"));
    const QList<PelkFeedbackScreenshot> shots = largestAttachments();
    const PelkFeedbackReport report = fullReport();
    const QString boundary = PelkFeedbackService::newBoundary();
    // The attachments, report and boundary are made once above; a turn times the form fields and
    // the body, including freeing it.
    for (auto _ : state) {
        QByteArray body = PelkFeedbackService::buildMultipartBody(boundary, PelkFeedbackService::formFields(report), shots);
        benchmark::DoNotOptimize(body.data());
        benchmark::ClobberMemory();
    }
    // Counts attachment bytes only, 5 x 5 MiB = 26,214,400 a turn; form fields and part headers
    // are left out of the rate.
    state.SetBytesProcessed(state.iterations() * 5 * PelkFeedbackService::maxScreenshotBytes);
}
BENCHMARK(BM_MultipartBodyLargest)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
