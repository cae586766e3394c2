/*
 * Splits a multipart body into parts in one walk from front to back, with a position that rests
 * just behind a delimiter whenever the loop starts over. The bytes found there decide between the
 * end of the form and another part. The first violation fills the form's error and returns at
 * once, keeping the parts read so far, so ok() has to be checked before the list is taken as
 * complete.
 */
#include "MultipartForm.h"

namespace PelkTest {

namespace {

// The quoted value of `key="..."` inside a Content-Disposition line.
std::optional<QByteArray> quotedParameter(const QByteArray &line, const QByteArray &key)
{
    const QByteArray needle = key + "=\"";
    qsizetype from = 0;
    while (true) {
        const qsizetype at = line.indexOf(needle, from);
        if (at < 0)
            return std::nullopt;
        // Parameter names follow "; " so "name" does not match inside "filename".
        if (at >= 2 && line.mid(at - 2, 2) == "; ") {
            const qsizetype start = at + needle.size();
            const qsizetype end = line.indexOf('"', start);
            if (end < 0)
                return std::nullopt;
            // The value runs to the next quote. An empty one, as in filename="", comes back as
            // present but empty rather than nullopt, so such a part still counts as a file.
            return line.mid(start, end - start);
        }
        // With filename="a"; name="b" and the key name, the first hit lies inside filename and is
        // rejected; the search goes on from the next byte and finds the real one.
        from = at + 1;
    }
}

} // namespace

QList<QPair<QByteArray, QByteArray>> MultipartForm::fields() const
{
    QList<QPair<QByteArray, QByteArray>> out;
    for (const MultipartPart &part : parts)
        if (!part.filename)
            out.append({part.name, part.data});
    return out;
}

QList<MultipartPart> MultipartForm::files() const
{
    QList<MultipartPart> out;
    for (const MultipartPart &part : parts)
        if (part.filename)
            out.append(part);
    return out;
}

QByteArray multipartBoundary(const QByteArray &contentType)
{
    const QByteArray prefix = "multipart/form-data; boundary=";
    // Any other header gives an empty boundary, which parseMultipartForm() then reports as "no
    // boundary".
    if (!contentType.startsWith(prefix))
        return {};
    return contentType.mid(prefix.size());
}

MultipartForm parseMultipartForm(const QByteArray &boundary, const QByteArray &body)
{
    MultipartForm form;
    if (boundary.isEmpty()) {
        form.error = QStringLiteral("no boundary");
        return form;
    }
    const QByteArray delimiter = "--" + boundary;
    // The CRLF in front of a delimiter belongs to the framing, so it never ends up in a part's
    // data.
    const QByteArray separator = "\r\n" + delimiter;
    qsizetype pos = 0;
    if (!body.startsWith(delimiter)) {
        form.error = QStringLiteral("body does not start with the delimiter");
        return form;
    }
    pos = delimiter.size();
    while (true) {
        if (body.mid(pos, 4) == "--\r\n") {
            if (pos + 4 != body.size())
                form.error = QStringLiteral("bytes after the closing delimiter");
            return form;
        }
        if (body.mid(pos, 2) != "\r\n") {
            form.error = QStringLiteral("delimiter not followed by CRLF at %1").arg(pos);
            return form;
        }
        pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0) {
            form.error = QStringLiteral("part headers never end");
            return form;
        }
        MultipartPart part;
        bool haveDisposition = false;
        // Splitting at LF leaves a CR on each line but the last, whose CRLF is already part of the
        // blank-line mark; hence the conditional chop.
        for (const QByteArray &line : body.mid(pos, headersEnd - pos).split('\n')) {
            const QByteArray header = line.endsWith('\r') ? line.chopped(1) : line;
            if (header.startsWith("Content-Disposition: form-data")) {
                haveDisposition = true;
                part.name = quotedParameter(header, "name").value_or(QByteArray());
                part.filename = quotedParameter(header, "filename");
            } else if (header.startsWith("Content-Type: ")) {
                part.contentType = header.mid(14);
            } else {
                form.error = QStringLiteral("unexpected part header: %1").arg(QString::fromUtf8(header));
                return form;
            }
        }
        if (!haveDisposition) {
            form.error = QStringLiteral("part without Content-Disposition");
            return form;
        }
        const qsizetype dataStart = headersEnd + 4;
        const qsizetype dataEnd = body.indexOf(separator, dataStart);
        if (dataEnd < 0) {
            form.error = QStringLiteral("part data never ends");
            return form;
        }
        part.data = body.mid(dataStart, dataEnd - dataStart);
        form.parts.append(part);
        // Skips the delimiter along with its CRLF, which puts the next pass where the first one
        // began: directly behind a delimiter.
        pos = dataEnd + separator.size();
    }
}

} // namespace PelkTest
