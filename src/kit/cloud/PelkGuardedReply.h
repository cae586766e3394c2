#pragma once
// Every download the kit makes keeps to the rules its first address was
// checked by: each redirect is held to the same address rule (https, or
// plain http to this computer, and that only when the request began on this
// computer) and never goes down from https to plain http; while a credential
// or a body that would be sent again rides along, it stays on the first
// address's origin; and no body is read past one size cap, so a server that
// sends without end is cut off instead of filling the memory.

#include <QNetworkRequest>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkReply;

namespace PelkGuardedReply {

// The largest body any of the kit's replies may have (a catalogue, a chat
// answer, a gateway or feedback reply).
constexpr qint64 bodyLimit = qint64(16) << 20;

// Why a reply was ended before its end.
enum class Refusal {
    none,
    redirect,   // to an address the rule does not allow
    tooLarge,   // the body passed the cap
};

struct State {
    Refusal refusal = Refusal::none;
    QUrl redirectTarget;   // the address a refused redirect led to
};

// Asks for every redirect of `request` to be put to watch(); call it before
// the request is sent.
void prepare(QNetworkRequest &request);

// What watch() holds a body to: the cap while it waits in the reply, or
// nothing for a reader that takes the body as it comes and counts it
// against bodyLimit itself (a stream).
enum class Body { capped, countedByReader };

// Follows a redirect of `reply` only where the address rule allows and,
// when its request carries credentials (an Authorization header), only
// within the origin they were meant for; aborts a capped reply once its body
// passes bodyLimit. The state tells, once the reply finished, whether it was
// ended so.
std::shared_ptr<const State> watch(QNetworkReply *reply, Body body = Body::capped);

// The reason a refused reply gives, in the network layer's own English (as
// Qt's error texts beside it): the address refused, or the cap.
QString reason(const State &state);

// One redirect, as watch() meets it.
struct Hop {
    QUrl first;  // the address the request was sent to
    QUrl from;   // the address that answered with this redirect
    QUrl target; // where it leads, resolved
    // The request carries an Authorization header, or a body that the
    // redirect would send again (a 307 or 308 of a POST or PUT).
    bool carriesCredential = false;
    bool resendsBody = false;
};

// What the address rule says of one hop. A remote server must not be able
// to steer a request onto a service of this computer (a local model server,
// an admin page), which answers plain http without asking who calls.
bool mayFollow(const Hop &hop);

} // namespace PelkGuardedReply
