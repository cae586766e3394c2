/*
 * Limits sizes on construction and converts a frame to and from a JSON object of four numbers.
 */
#include "PelkScreenRect.h"

namespace {

double nonNegative(double v)
{
    return v > 0 ? v : 0; // NaN compares false
}

} // namespace

PelkScreenRect::PelkScreenRect(double x, double y, double width, double height)
    : x(x), y(y), width(nonNegative(width)), height(nonNegative(height))
{
}

Json::Node PelkScreenRect::toJsonNode() const
{
    Json::Node node = Json::Node::object(4);
    node.set("x", x);
    node.set("y", y);
    node.set("width", width);
    node.set("height", height);
    return node;
}

PelkScreenRect PelkScreenRect::decode(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    // Zeros fill the record first; assigning the members afterwards bypasses nonNegative, so a
    // stored width of -5 stays -5.
    PelkScreenRect rect(0, 0, 0, 0);
    rect.x = o.requireNumber("x");
    rect.y = o.requireNumber("y");
    rect.width = o.requireNumber("width");
    rect.height = o.requireNumber("height");
    return rect;
}
