#pragma once
// Walking the records of a JSON-lines file: pieces between line feeds,
// empty pieces dropped.

#include <QByteArrayView>

#include <cstring>

namespace PelkJsonLines {

// Calls fn(line) for each non-empty line, first to last.
template <typename F>
void forEach(QByteArrayView text, F &&fn)
{
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = nl ? nl : end;
        if (stop > p)
            fn(QByteArrayView(p, stop - p));
        p = stop + 1;
    }
}

// Calls fn(line) for each non-empty line, last to first, until fn returns false.
template <typename F>
void forEachReversed(QByteArrayView text, F &&fn)
{
    const char *begin = text.data();
    const char *stop = begin + text.size();
    while (stop > begin) {
        const char *p = stop;
        while (p > begin && p[-1] != '\n')
            --p;
        if (stop > p && !fn(QByteArrayView(p, stop - p)))
            return;
        stop = p > begin ? p - 1 : begin;
    }
}

} // namespace PelkJsonLines
