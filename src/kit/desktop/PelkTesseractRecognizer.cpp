/*
 * Turns an image into text lines with Tesseract. The requested languages are first mapped to model
 * names and joined into one specification; a fresh engine is then set up with them, fed a grey
 * copy of the image and walked line by line. Each call owns its engine, so calls share nothing but
 * constant tables and the calling thread's OpenMP setting. Engine options that govern loading have
 * to be in place before initialisation, and the image before its resolution.
 */
#include "desktop/PelkTesseractRecognizer.h"

#include "desktop/PelkVisionError.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString kDomain = QStringLiteral("Tesseract");

struct LanguageName {
    const char *identifier;   // lower-case primary subtag, or subtag-script
    const char *model;
};

// Identifiers are compared with one or two subtags, so an entry with two hyphens would never
// match. Each identifier occurs once, so the order of entries does not matter.
constexpr LanguageName kLanguages[] = {
    {"zh-hans", "chi_sim"}, {"zh-hant", "chi_tra"}, {"zh-cn", "chi_sim"}, {"zh-tw", "chi_tra"}, {"zh-hk", "chi_tra"},
    {"en", "eng"}, {"tr", "tur"}, {"de", "deu"}, {"fr", "fra"}, {"es", "spa"}, {"it", "ita"}, {"pt", "por"},
    {"nl", "nld"}, {"ru", "rus"}, {"uk", "ukr"}, {"pl", "pol"}, {"sv", "swe"}, {"da", "dan"}, {"nb", "nor"},
    {"no", "nor"}, {"fi", "fin"}, {"cs", "ces"}, {"hu", "hun"}, {"ro", "ron"}, {"el", "ell"}, {"ja", "jpn"},
    {"ko", "kor"}, {"ar", "ara"}, {"he", "heb"}, {"vi", "vie"}, {"th", "tha"}, {"id", "ind"}, {"ms", "msa"},
    {"zh", "chi_sim"},
};

QString languageSpec(const QStringList &identifiers)
{
    QStringList models;
    for (const QString &identifier : identifiers) {
        const std::optional<QString> model = PelkTesseractRecognizer::tesseractLanguage(identifier);
        if (!model)
            throw PelkVisionError(kDomain, PelkTesseractRecognizer::unsupportedLanguage,
                                  QStringLiteral("Unsupported recognition language \"%1\".").arg(identifier));
        // Several identifiers can share a model: "en-US", "tr", "en-GB" give "eng+tur", with the
        // order of preference kept.
        if (!models.contains(*model))
            models.append(*model);
    }
    if (models.isEmpty())
        models.append(QStringLiteral("eng"));
    return models.join(u'+');
}

// Tesseract's OpenMP workers spin while they wait; on a busy machine one line
// then takes seconds instead of a fraction of one. Unless the user tuned
// OpenMP, recognition runs on the calling thread alone (the setting is per thread).
void useOneRecognitionThread()
{
    if (qEnvironmentVariableIsSet("OMP_THREAD_LIMIT") || qEnvironmentVariableIsSet("OMP_NUM_THREADS"))
        return;
    using SetThreads = void (*)(int);
    // Looked up at run time, so nothing here needs linking to OpenMP; without a loaded OpenMP
    // runtime the lookup gives null and nothing is set.
    if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        set(1);
}

} // namespace

namespace PelkTesseractRecognizer {

std::optional<QString> tesseractLanguage(const QString &identifier)
{
    const QString lower = identifier.trimmed().toLower().replace(u'_', u'-');
    const QStringList parts = lower.split(u'-', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    // The longer form is tried against the whole table first, or "zh_Hant_TW" would end at plain
    // "zh" and the simplified model. It becomes "zh-hant" and gives "chi_tra"; "en-US" finds no
    // "en-us" and falls back to "en".
    const QString withSecond = parts.size() > 1 ? parts.at(0) + u'-' + parts.at(1) : QString();
    for (const LanguageName &name : kLanguages)
        if (withSecond == QLatin1String(name.identifier))
            return QString::fromLatin1(name.model);
    for (const LanguageName &name : kLanguages)
        if (parts.at(0) == QLatin1String(name.identifier))
            return QString::fromLatin1(name.model);
    return std::nullopt;
}

PelkOCRResult recognize(const QImage &image, const PelkTextRecognitionRequest &request)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        throw PelkVisionError(kDomain, emptyImage, QStringLiteral("The image is empty."));
    const QByteArray languages = languageSpec(request.recognitionLanguages).toLatin1();

    std::vector<std::string> names;
    std::vector<std::string> values;
    // Both word lists are read during Init, so switching them off later would have no effect. The
    // two vectors run in parallel: a name and its value share an index.
    if (!request.usesLanguageCorrection) {
        names = {"load_system_dawg", "load_freq_dawg"};
        values = {"0", "0"};
    }
    names.push_back("debug_file");
    values.push_back("/dev/null");

    useOneRecognitionThread();
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, languages.constData(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0)
        throw PelkVisionError(kDomain, languageDataMissing,
                              QStringLiteral("No recognition data for \"%1\".").arg(QString::fromLatin1(languages)));
    api.SetPageSegMode(tesseract::PSM_AUTO);

    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The row stride is passed separately because QImage may pad its rows: 10 grey pixels normally
    // take 12 bytes.
    api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    api.SetSourceResolution(300);
    if (api.Recognize(nullptr) != 0)
        throw PelkVisionError(kDomain, recognitionFailed, QStringLiteral("Text recognition failed."));

    PelkOCRResult result;
    // Declared after the engine and so destroyed before it, as the iterator reads the engine's
    // results. A null iterator means no results, which is an empty answer and no error.
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return result;
    const double width = gray.width();
    const double height = gray.height();
    do {
        // In a do-while loop, continue still evaluates the condition, so a skipped line moves on
        // to the next.
        if (it->Empty(tesseract::RIL_TEXTLINE))
            continue;
        const std::unique_ptr<char[]> raw(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        const QString text = raw ? QString::fromUtf8(raw.get()).trimmed() : QString();
        if (text.isEmpty())
            continue;
        // In an image 200 pixels high, a line from row 20 to row 50 gets y = 1 - 50/200 = 0.75 and
        // height 30/200 = 0.15, so y is its lower edge.
        int left = 0, top = 0, right = 0, bottom = 0;
        it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
        // Image rows run downwards; the boxes are measured from the lower left.
        const QRectF box(left / width, 1.0 - bottom / height, (right - left) / width, (bottom - top) / height);
        const float confidence = std::clamp(it->Confidence(tesseract::RIL_TEXTLINE) / 100.0f, 0.0f, 1.0f);
        result.lines.append({text, box, confidence});
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return result;
}

} // namespace PelkTesseractRecognizer
