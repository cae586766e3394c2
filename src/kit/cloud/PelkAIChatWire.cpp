/*
 * Turns chat replies, whole or line by line, into texts, balances and errors, keeping no state
 * between calls. A streamed line enters through readStreamLine, which strips the event framing
 * unless the provider is the local Ollama, parses the object and hands it to the matching delta
 * extractor. An object without a piece but with an error member goes on to parseHTTPError, which
 * also serves replies with an error status. The member helpers answer a missing member and one of
 * the wrong type alike with an absent value, so callers simply try their next choice.
 */
#include "PelkAIChatWire.h"

#include "PelkHttpText.h"
#include "localization/GraphemeText.h"

#include <cmath>

namespace PelkAIChatWire {

namespace {

std::optional<QString> textMember(const Json::Object &object, std::string_view key)
{
    const std::optional<Json::Value> value = object.get(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

std::optional<Json::Object> objectMember(const Json::Object &object, std::string_view key)
{
    const std::optional<Json::Value> value = object.get(key);
    if (!value || !value->isObject())
        return std::nullopt;
    return value->toObject();
}

// An array whose elements are all objects; absent for anything else.
std::optional<Json::Array> objectArray(const std::optional<Json::Value> &value)
{
    if (!value || !value->isArray())
        return std::nullopt;
    // One element of another type rejects the whole array, so callers may use toObject on the
    // elements unchecked. An empty array passes, which is why firstChoice tests the size itself.
    const Json::Array array = value->toArray();
    for (const Json::Value element : array) {
        if (!element.isObject())
            return std::nullopt;
    }
    return array;
}

// The "text" of each part that has one, joined by `separator`.
QString joinedPartTexts(const Json::Array &parts, QStringView separator)
{
    QString joined;
    bool first = true;
    for (const Json::Value part : parts) {
        const std::optional<QString> text = textMember(part.toObject(), "text");
        if (!text)
            continue;
        // The flag decides, not whether `joined` is empty: the texts "" and "b" joined by a line
        // break give a line break followed by "b".
        if (!first)
            joined += separator;
        joined += *text;
        first = false;
    }
    return joined;
}

// The first element of "choices", when it is a non-empty array of objects.
std::optional<Json::Object> firstChoice(const Json::Object &object)
{
    const std::optional<Json::Array> choices = objectArray(object.get("choices"));
    if (!choices || choices->size() == 0)
        return std::nullopt;
    return (*choices->begin()).toObject();
}

QByteArray headerValue(const HeaderList &headers, const char *name)
{
    // When a header is repeated, the first one in the list wins.
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

std::optional<double> headerNumber(const HeaderList *headers, const char *name)
{
    if (!headers)
        return std::nullopt;
    const QByteArray value = headerValue(*headers, name);
    if (value.isNull())
        return std::nullopt;
    return parseFiniteDouble(QString::fromUtf8(value));
}

// An error event's status: its integer "status" or "code" when that is an
// HTTP error status, else 500.
int errorEventStatus(const Json::Object &object)
{
    if (const std::optional<Json::Object> error = objectMember(object, "error")) {
        // A value outside 400 to 599 is passed over, not clamped: "status" 200 with "code" 429
        // gives 429. A "code" that is a text is no integer and leaves the 500.
        for (const std::string_view key : {std::string_view("status"), std::string_view("code")}) {
            const std::optional<Json::Value> value = error->get(key);
            if (value && value->isInteger()) {
                const qint64 status = value->toInteger();
                if (status >= 400 && status <= 599)
                    return int(status);
            }
        }
    }
    return 500;
}

bool hasErrorMember(const Json::Object &object)
{
    // A null, boolean or number does not count, so an event that carries "error": null is not
    // taken for a failure.
    const std::optional<Json::Value> error = object.get("error");
    return error && (error->isObject() || error->isString());
}

} // namespace

std::optional<double> parseFiniteDouble(QStringView text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parseFiniteDouble(const std::optional<Json::Value> &value)
{
    if (!value)
        return std::nullopt;
    if (value->isNumber()) {
        const double number = value->toDouble();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    if (value->isString())
        return parseFiniteDouble(QStringView(value->toString()));
    return std::nullopt;
}

PelkAIBillingBalance extractBillingBalance(const HeaderList *headers, const std::optional<Json::Object> &object)
{
    PelkAIBillingBalance balance;
    if (object) {
        if (const std::optional<Json::Object> billing = objectMember(*object, "quespoon_billing")) {
            balance.availableUSD = parseFiniteDouble(billing->get("available_usd"));
            // The micros are read only when no dollar amount could be parsed: 2500000 micros then
            // give 2.5. An "available_usd" of 0 is a present value and keeps its place.
            if (!balance.availableUSD) {
                if (const std::optional<double> micros = parseFiniteDouble(billing->get("available_micros")))
                    balance.availableUSD = *micros / 1'000'000;
            }
            balance.creditsAvailable = parseFiniteDouble(billing->get("credits_available"));
        }
    }
    // readStreamLine passes null headers, so a field its event lacks stays absent, and
    // PelkAIBillingBalance::update then keeps the value known from before.
    if (!balance.availableUSD)
        balance.availableUSD = headerNumber(headers, "X-Quespo-Available-Usd");
    if (!balance.creditsAvailable)
        balance.creditsAvailable = headerNumber(headers, "X-Quespo-Credits-Available");
    return balance;
}

std::optional<QString> extractNonStreamingContent(const Json::Object &object)
{
    if (const std::optional<Json::Object> choice = firstChoice(object)) {
        if (const std::optional<Json::Object> message = objectMember(*choice, "message")) {
            const std::optional<Json::Value> content = message->get("content");
            // A text is the answer even when it is empty, whereas parts that join to nothing fall
            // through to the shapes below.
            if (content && content->isString())
                return content->toString().trimmed();
            if (const std::optional<Json::Array> parts = objectArray(content)) {
                const QString joined = joinedPartTexts(*parts, u"\n");
                if (!joined.isEmpty())
                    return joined.trimmed();
            }
        }
    }
    if (const std::optional<Json::Object> message = objectMember(object, "message")) {
        if (const std::optional<QString> content = textMember(*message, "content"))
            return content->trimmed();
    }
    if (const std::optional<QString> response = textMember(object, "response"))
        return response->trimmed();
    return std::nullopt;
}

std::optional<QString> extractOpenAIStreamDelta(const Json::Object &object)
{
    const std::optional<Json::Object> choice = firstChoice(object);
    if (!choice)
        return std::nullopt;
    std::optional<QString> piece;
    // Set as soon as the delta's content has a readable shape, even with empty text; otherwise an
    // empty delta would bring in the choice's "message" or "text" instead. Null or missing content
    // leaves it false.
    bool decided = false;
    if (const std::optional<Json::Object> delta = objectMember(*choice, "delta")) {
        const std::optional<Json::Value> content = delta->get("content");
        if (content && content->isString()) {
            piece = content->toString();
            decided = true;
        } else if (const std::optional<Json::Array> parts = objectArray(content)) {
            piece = joinedPartTexts(*parts, u"");
            decided = true;
        }
    }
    if (!decided) {
        if (const std::optional<Json::Object> message = objectMember(*choice, "message"))
            piece = textMember(*message, "content");
        if (!piece)
            piece = textMember(*choice, "text");
    }
    // Reporting empty text as absent matters to readStreamLine: an error event that also carries
    // an empty delta still counts as having no piece, and so as failed.
    if (piece && piece->isEmpty())
        return std::nullopt;
    return piece;
}

std::optional<QString> extractOllamaStreamDelta(const Json::Object &object)
{
    std::optional<QString> piece;
    if (const std::optional<Json::Object> message = objectMember(object, "message"))
        piece = textMember(*message, "content");
    // An empty "content" was still found, so "response" is read only when the message gave no text
    // at all.
    if (!piece)
        piece = textMember(object, "response");
    if (piece && piece->isEmpty())
        return std::nullopt;
    return piece;
}

PelkAIClientError parseHTTPError(int statusCode, const QByteArray &data)
{
    const QString raw = PelkHttpText::utf8OrEmpty(data).trimmed();
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<QString> app;
    Json::Document document;
    if (document.parse(data) && document.root().isObject()) {
        const Json::Object top = document.root().toObject();
        const std::optional<Json::Object> error = objectMember(top, "error");
        // "error" is either a text, which is then the code itself, or an object searched for
        // "code" and then "type"; the top-level "code" comes last. An empty text counts as found
        // and ends the search.
        code = textMember(top, "error");
        if (!code && error)
            code = textMember(*error, "code");
        if (!code && error)
            code = textMember(*error, "type");
        if (!code)
            code = textMember(top, "code");
        message = textMember(top, "message");
        if (!message && error)
            message = textMember(*error, "message");
        app = textMember(top, "app");
        if (!app && error)
            app = textMember(*error, "app");
    }
    if (statusCode == 402) {
        static const QString budgetCode = QStringLiteral("app_budget_exceeded");
        // The search in the raw body finds the budget code wherever it stands, also in a body that
        // is not JSON and so left `code` absent.
        if ((code && code->toLower() == budgetCode) || raw.toLower().contains(budgetCode))
            return PelkAIClientError::appBudgetExceeded(app, message);
        return PelkAIClientError::insufficientCredits(message);
    }
    // The message is preferred, then the code, then the whole body; empty ones are passed over
    // here. A 503 with {"error": "overloaded"} gives the text "overloaded".
    QString text = raw;
    if (message && !message->isEmpty())
        text = *message;
    else if (code && !code->isEmpty())
        text = *code;
    // A negative result leaves the text whole.
    const qsizetype cut = GraphemeText::prefixLength(text, errorTextLimit);
    if (cut >= 0)
        text.truncate(cut);
    return PelkAIClientError::httpError(statusCode, text);
}

QByteArray cutErrorBody(const QByteArray &body)
{
    if (body.size() <= streamErrorBodyLimit)
        return body;
    qsizetype end = streamErrorBodyLimit;
    // Back over continuation bytes to the lead byte of the character that
    // straddles the cut; drop it when its bytes run past the cut.
    qsizetype lead = end;
    // Suppose a three-byte character starts at offset 8190 and the limit is 8192: `lead` steps
    // from 8192 to 8191 and stops, as the byte at 8190 is no continuation byte. 8190 + 3 passes
    // 8192, so the cut moves to 8190. Had the character started at 8189, it would end exactly at
    // the limit and stay.
    while (lead > 0 && lead > end - 4 && (uchar(body.at(lead - 1)) & 0xC0) == 0x80)
        --lead;
    if (lead > 0) {
        const uchar first = uchar(body.at(lead - 1));
        // A continuation byte still found here, after a malformed run of them, counts as length 1
        // and leaves the cut at the limit.
        const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if ((lead - 1) + length > end)
            end = lead - 1;
    }
    return body.left(end);
}

std::optional<QString> eventPayload(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u':'))
        return std::nullopt;
    if (trimmed.startsWith(u"event:") || trimmed.startsWith(u"id:") || trimmed.startsWith(u"retry:"))
        return std::nullopt;
    // A bare "data:" gives an empty payload, not an absent one; readStreamLine finds no object in
    // it and skips the line.
    if (trimmed.startsWith(u"data:"))
        return trimmed.mid(5).trimmed().toString();
    // An object sent without the "data:" prefix is accepted as well, and gives the same payload as
    // one with it.
    if (trimmed.startsWith(u'{'))
        return trimmed.toString();
    return std::nullopt;
}

StreamLine readStreamLine(PelkAIProvider provider, QStringView line)
{
    StreamLine result;
    QString payload;
    if (provider == PelkAIProvider::ollamaLocal) {
        payload = line.trimmed().toString();
        if (payload.isEmpty())
            return result;
    } else {
        const std::optional<QString> framed = eventPayload(line);
        if (!framed)
            return result;
        // Must come before the parsing: this marker is not a JSON object and would otherwise be
        // skipped, leaving the end of the reply unnoticed.
        if (*framed == u"[DONE]") {
            result.kind = StreamLine::Kind::done;
            return result;
        }
        payload = *framed;
    }
    const QByteArray bytes = payload.toUtf8();
    Json::Document document;
    // `kind` is still skipped at this point, so a line that does not parse is ignored and the
    // stream goes on.
    if (!document.parse(bytes) || !document.root().isObject())
        return result;
    const Json::Object object = document.root().toObject();
    result.kind = StreamLine::Kind::event;
    if (provider == PelkAIProvider::ollamaLocal) {
        result.piece = extractOllamaStreamDelta(object);
        const std::optional<Json::Value> done = object.get("done");
        // Only a JSON true counts. The closing object may still carry a piece, so the end is a
        // flag beside the piece and not the kind done, which would end the stream before the piece
        // is delivered.
        result.endsAfterPiece = done && done->isBool() && done->toBool();
    } else {
        result.piece = extractOpenAIStreamDelta(object);
        if (provider == PelkAIProvider::quespoOnCredits)
            result.balance = extractBillingBalance(nullptr, object);
    }
    // A server that fails after its 200 says so in an event; without this
    // the stream would end as if the reply had simply been empty.
    if (!result.piece && hasErrorMember(object)) {
        // An object with both a piece and an error stays an event, so its text is still delivered.
        // The balance read above is cleared, as a failed line reports only its error.
        result.kind = StreamLine::Kind::failed;
        result.error = parseHTTPError(errorEventStatus(object), bytes);
        result.balance = {};
    }
    return result;
}

} // namespace PelkAIChatWire
