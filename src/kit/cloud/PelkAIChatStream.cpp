#include "PelkAIChatStream.h"

#include "PelkAIChatWire.h"
#include "PelkFutureSettled.h"
#include "PelkGuardedReply.h"
#include "PelkHttpText.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>

PelkAIChatStream::PelkAIChatStream(PelkAIProvider provider, BalanceHandOver handOver)
    : m_provider(provider), m_handOver(std::move(handOver))
{
}

PelkAIChatStream::~PelkAIChatStream()
{
    stopReply();
}

void PelkAIChatStream::start(QNetworkAccessManager *session, const QNetworkRequest &request, const QByteArray &body)
{
    if (m_ended)
        return;
    m_reply = session->post(request, body);
    // Qt's network thread otherwise buffers all a provider sends while this
    // thread is busy; a bounded buffer makes it stop reading from the socket
    // until the lines are taken, so a slow client holds little whatever is sent.
    m_reply->setReadBufferSize(readBufferSize);
    m_guard = PelkGuardedReply::watch(m_reply, PelkGuardedReply::Body::countedByReader);
    connect(m_reply, &QNetworkReply::readyRead, this, &PelkAIChatStream::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &PelkAIChatStream::replyFinished);
}

void PelkAIChatStream::failBeforeSending(const PelkAIClientError &error)
{
    endWithFailure(error);
}

void PelkAIChatStream::cancel()
{
    if (m_ended)
        return;
    m_ended = true;
    stopReply();
    report(std::nullopt);
}

void PelkAIChatStream::stopReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    // An error status is an error of the reply already: aborting it on top
    // makes Qt complain, and deleting it ends the transfer all the same.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->isRunning() && !(status.isValid() && status.toInt() >= 400))
        reply->abort();
    reply->deleteLater();
}

// Records the status once the headers are in. For the credits gateway the
// balance starts from the reply's headers.
bool PelkAIChatStream::noteStatus()
{
    if (m_status)
        return true;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    m_status = status.toInt();
    if (*m_status >= 200 && *m_status <= 299 && m_provider == PelkAIProvider::quespoOnCredits) {
        const PelkAIChatWire::HeaderList headers = m_reply->rawHeaderPairs();
        m_balance = PelkAIChatWire::extractBillingBalance(&headers, std::nullopt);
    }
    return true;
}

void PelkAIChatStream::readAvailable()
{
    if (m_ended || !m_reply || !noteStatus())
        return;
    if (*m_status < 200 || *m_status > 299) {
        // Only the start of an error body is read; the rest is not waited for.
        m_buffer += m_reply->read(PelkAIChatWire::streamErrorBodyLimit + 1 - m_buffer.size());
        if (m_buffer.size() > PelkAIChatWire::streamErrorBodyLimit)
            endWithFailure(PelkAIChatWire::parseHTTPError(*m_status, PelkAIChatWire::cutErrorBody(m_buffer)));
        return;
    }
    takeAvailable();
}

// Read in slices, each scanned before the next: a client that fell behind
// finds the first overlong line as such, not hidden in one huge read that
// only the body's limit would notice, and never holds more than a slice
// beyond the unfinished line.
bool PelkAIChatStream::takeAvailable()
{
    constexpr qint64 slice = readBufferSize;
    while (!m_ended && m_reply && m_reply->bytesAvailable() > 0) {
        if (!take(m_reply->read(slice)) || !handleLines(false))
            return false;
    }
    return !m_ended;
}

bool PelkAIChatStream::take(const QByteArray &bytes)
{
    m_bodyBytes += bytes.size();
    if (m_bodyBytes > PelkGuardedReply::bodyLimit) {
        endWithFailure(PelkAIClientError::replyTooLarge(PelkGuardedReply::bodyLimit));
        return false;
    }
    m_buffer += bytes;
    return true;
}

void PelkAIChatStream::replyFinished()
{
    if (m_ended || !m_reply)
        return;
    if (m_guard && m_guard->refusal == PelkGuardedReply::Refusal::redirect) {
        endWithFailure(PelkAIClientFailure::transport(QNetworkReply::InsecureRedirectError, PelkGuardedReply::reason(*m_guard)));
        return;
    }
    if (m_guard && m_guard->refusal == PelkGuardedReply::Refusal::tooLarge) {
        endWithFailure(PelkAIClientError::replyTooLarge(PelkGuardedReply::bodyLimit));
        return;
    }
    const QNetworkReply::NetworkError error = m_reply->error();
    const bool statusKnown = noteStatus();
    if (!statusKnown || (error != QNetworkReply::NoError && !PelkHttpText::isStatusError(error))) {
        // Pieces already delivered stay delivered.
        endWithFailure(error != QNetworkReply::NoError ? PelkAIClientFailure::transport(error, m_reply->errorString())
                                                       : PelkAIClientFailure(PelkAIClientError::emptyResponse()));
        return;
    }
    if (*m_status < 200 || *m_status > 299) {
        m_buffer += m_reply->readAll();
        endWithFailure(PelkAIChatWire::parseHTTPError(*m_status, PelkAIChatWire::cutErrorBody(m_buffer)));
        return;
    }
    if (takeAvailable() && handleLines(true))
        endNormally();
}

bool PelkAIChatStream::handleLines(bool endOfBody)
{
    QPointer<PelkAIChatStream> self(this);
    const auto tooLong = [this] {
        endWithFailure(PelkAIClientError::lineTooLong(PelkAIChatWire::streamLineLimit));
        return false;
    };
    qsizetype start = 0;
    for (;;) {
        const qsizetype from = std::max(start, m_scanned);
        const qsizetype newline = m_buffer.indexOf('\n', from);
        m_searched += (newline < 0 ? m_buffer.size() : newline + 1) - from;
        if (newline < 0)
            break;
        qsizetype end = newline;
        if (end > start && m_buffer.at(end - 1) == '\r')
            --end;
        if (end - start > PelkAIChatWire::streamLineLimit)
            return tooLong();
        const QByteArray line = m_buffer.mid(start, end - start);
        start = newline + 1;
        if (!handleLine(line) || !self)
            return false;
        if (m_ended)
            return false;
    }
    m_buffer.remove(0, start);
    m_scanned = m_buffer.size();
    // The unfinished line already counts: waiting for its end would keep it all.
    if (m_buffer.size() > PelkAIChatWire::streamLineLimit + (m_buffer.endsWith('\r') ? 1 : 0))
        return tooLong();
    if (endOfBody && !m_buffer.isEmpty()) {
        QByteArray last = std::exchange(m_buffer, {});
        m_scanned = 0;
        if (last.endsWith('\r'))
            last.chop(1);
        if (!handleLine(last) || !self || m_ended)
            return false;
    }
    return true;
}

bool PelkAIChatStream::handleLine(const QByteArray &line)
{
    QPointer<PelkAIChatStream> self(this);
    const PelkAIChatWire::StreamLine read = PelkAIChatWire::readStreamLine(m_provider, QString::fromUtf8(line));
    switch (read.kind) {
    case PelkAIChatWire::StreamLine::Kind::skipped:
        return true;
    case PelkAIChatWire::StreamLine::Kind::done:
        endNormally();
        return false;
    case PelkAIChatWire::StreamLine::Kind::failed:
        endWithFailure(*read.error);
        return false;
    case PelkAIChatWire::StreamLine::Kind::event:
        break;
    }
    m_balance.update(read.balance);
    if (read.piece) {
        Q_EMIT piece(*read.piece);
        // The consumer may have cancelled or deleted the stream meanwhile.
        if (!self || m_ended)
            return false;
    }
    if (read.endsAfterPiece) {
        endNormally();
        return false;
    }
    return true;
}

void PelkAIChatStream::endNormally()
{
    m_ended = true;
    stopReply();
    if (m_provider != PelkAIProvider::quespoOnCredits || m_balance.isEmpty() || !m_handOver) {
        report(std::nullopt);
        return;
    }
    // The consumer hears of the end only after the balance has reached its owner.
    PelkFutureSettled::onSettled(m_handOver(m_balance), this, [this](bool) { report(std::nullopt); });
}

void PelkAIChatStream::endWithFailure(const PelkAIClientFailure &failure)
{
    m_ended = true;
    stopReply();
    report(failure);
}

void PelkAIChatStream::report(const std::optional<PelkAIClientFailure> &failure)
{
    if (m_reported)
        return;
    m_reported = true;
    if (failure)
        Q_EMIT failed(*failure);
    else
        Q_EMIT finished();
}
