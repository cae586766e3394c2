#pragma once
// SHA-256 of files: the whole content read in chunks, or a cheap fingerprint
// of the size and the head and tail samples. Digests are 64 lower-case
// hexadecimal digits. Failures throw PelkFileError; there is no partial result.

#include <QString>

namespace PelkChecksum {

QString sha256(const QString &filePath, qint64 chunkSize);
// SHA-256 over the size (8 bytes, little-endian), the first `sampleBytes`
// bytes and, when the file is longer than that, its last `sampleBytes` bytes.
QString partialFingerprint(const QString &filePath, qint64 sampleBytes);

} // namespace PelkChecksum
