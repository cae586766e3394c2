// Fuzz target for the LZFSE decoder (not built by default, never run by CI).
//
// With clang and libFuzzer:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined \
//     -I src/kit $(pkg-config --cflags Qt6Core) -fPIC \
//     tests/fuzz/fuzz_lzfse.cpp src/kit/localization/PelkLZFSE.cpp \
//     $(pkg-config --libs Qt6Core) -o fuzz_lzfse
//   ./fuzz_lzfse -max_len=65536 corpus/ ../shared/fixtures/lzfse/
// Without libFuzzer, build with -DPELK_FUZZ_STANDALONE and pass files to
// replay them through the same entry point.
#include "localization/PelkLZFSE.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A small limit keeps each run fast; the limit path is itself worth fuzzing.
    const PelkLZFSE::Result r =
        PelkLZFSE::decompress(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), 1 << 22);
    if (r.ok() && r.data.size() > (1 << 22))
        __builtin_trap();
    if (!r.ok() && !r.data.isEmpty())
        __builtin_trap();
    return 0;
}

#ifdef PELK_FUZZ_STANDALONE
#include <QFile>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        QFile f(QString::fromLocal8Bit(argv[i]));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = f.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
    return 0;
}
#endif
