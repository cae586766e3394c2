#pragma once
// A strict reader of multipart/form-data bodies for tests: it checks the
// framing byte for byte (delimiters, CRLFs, closing delimiter, nothing after
// it) instead of forgiving what a lenient server would.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace PelkTest {

struct MultipartPart {
    QByteArray name;
    std::optional<QByteArray> filename;
    QByteArray contentType;     // empty when the part has none
    QByteArray data;
};

struct MultipartForm {
    QList<MultipartPart> parts;
    QString error;              // empty when the body parsed

    bool ok() const { return error.isEmpty(); }
    // Plain fields (no file name) as name → value, in order.
    QList<QPair<QByteArray, QByteArray>> fields() const;
    QList<MultipartPart> files() const;
};

// The boundary parameter of a "multipart/form-data; boundary=..." header.
QByteArray multipartBoundary(const QByteArray &contentType);
MultipartForm parseMultipartForm(const QByteArray &boundary, const QByteArray &body);

} // namespace PelkTest
