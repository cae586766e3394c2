/*
 * Converts the gateway's device-code answer to and from JSON, using the same six keys in both
 * directions, so a key renamed in one method must be renamed in the other.
 */
#include "PelkDeviceSignInStart.h"

PelkDeviceSignInStart PelkDeviceSignInStart::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    PelkDeviceSignInStart start;
    // The first key that fails throws out of the function, so a caller never receives a
    // half-filled start.
    start.deviceCode = o.requireString("device_code");
    start.userCode = o.requireString("user_code");
    start.verificationURI = o.requireString("verification_uri");
    start.verificationURIComplete = o.requireString("verification_uri_complete");
    start.expiresIn = o.requireInteger("expires_in");
    start.interval = o.requireInteger("interval");
    return start;
}

Json::Node PelkDeviceSignInStart::toJson() const
{
    Json::Node node = Json::Node::object(6);
    node.set("device_code", deviceCode);
    node.set("user_code", userCode);
    node.set("verification_uri", verificationURI);
    node.set("verification_uri_complete", verificationURIComplete);
    node.set("expires_in", expiresIn);
    node.set("interval", interval);
    return node;
}
