#pragma once
// The chat wire formats, read without any I/O: reply texts of whole replies,
// pieces of streamed lines (server-sent events, or Ollama's one JSON object a
// line), error replies and the credits gateway's balance.

#include "PelkAIBillingBalance.h"
#include "PelkAIClientError.h"
#include "PelkAIProvider.h"
#include "json/Json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

#include <optional>

namespace PelkAIChatWire {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Error texts are cut to this many user-perceived characters.
constexpr int errorTextLimit = 300;
// Error bodies of streamed replies are read only this far.
constexpr qsizetype streamErrorBodyLimit = 8192;
// A server that never ends a line, or never ends its reply, is cut off here
// rather than filling the memory.
constexpr qsizetype streamLineLimit = qsizetype(1) << 20;

// A JSON number, or a text holding one once trimmed; finite values only.
std::optional<double> parseFiniteDouble(const std::optional<Json::Value> &value);
std::optional<double> parseFiniteDouble(QStringView text);

// The "quespoon_billing" object of a reply body first, then the
// "X-Quespo-Available-Usd" and "X-Quespo-Credits-Available" headers (names in
// any case), field by field.
PelkAIBillingBalance extractBillingBalance(const HeaderList *headers, const std::optional<Json::Object> &object);

// The reply text of a whole reply, trimmed: the first choice's message
// (text, or its parts joined by line breaks), Ollama's "message", then
// "response". Absent when none of those shapes is there.
std::optional<QString> extractNonStreamingContent(const Json::Object &object);

// The piece of one OpenAI-style event or Ollama line, untrimmed; absent
// when the object carries none (an empty text is none).
std::optional<QString> extractOpenAIStreamDelta(const Json::Object &object);
std::optional<QString> extractOllamaStreamDelta(const Json::Object &object);

// The first `streamErrorBodyLimit` bytes of an error body; a character that
// the cut splits is left out, so the rest still reads as UTF-8.
QByteArray cutErrorBody(const QByteArray &body);

// A reply outside 200 to 299 as the client's error.
PelkAIClientError parseHTTPError(int statusCode, const QByteArray &data);

// What one line of a streamed reply means.
struct StreamLine {
    enum class Kind : quint8 {
        skipped,    // blank, comment, framing, not a JSON object
        event,      // an object: maybe a piece, maybe a balance
        done,       // "[DONE]": the reply is complete
        failed,     // an error event that carried no piece
    };
    Kind kind = Kind::skipped;
    std::optional<QString> piece;
    PelkAIBillingBalance balance;       // credits gateway only
    bool endsAfterPiece = false;        // Ollama's "done": true
    std::optional<PelkAIClientError> error;
};

// `line` is one line of the body without its line break.
StreamLine readStreamLine(PelkAIProvider provider, QStringView line);

// The payload of a server-sent-events line, trimmed; absent for lines that
// carry none (blank, comment, "event:", "id:", "retry:", anything else).
std::optional<QString> eventPayload(QStringView line);

} // namespace PelkAIChatWire
