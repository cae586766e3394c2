#pragma once
// A global shortcut: a layout-independent virtual key code and a modifier
// mask in the classic four-bit form (Command 256, Shift 512, Option 2048,
// Control 4096). Applications that let the user pick a shortcut store it as
// {"keyCode": n, "carbonModifiers": m}.

#include "json/Json.h"

#include <QHashFunctions>
#include <QtGlobal>

struct PelkHotkeyDescriptor {
    static constexpr quint32 commandFlag = 256;
    static constexpr quint32 shiftFlag = 512;
    static constexpr quint32 optionFlag = 2048;
    static constexpr quint32 controlFlag = 4096;
    static constexpr quint32 cmdShiftFlag = commandFlag | shiftFlag;
    static constexpr quint32 cmdOptionFlag = commandFlag | optionFlag;

    quint32 keyCode = 0;
    quint32 carbonModifiers = 0;

    constexpr PelkHotkeyDescriptor(quint32 keyCode_, quint32 carbonModifiers_)
        : keyCode(keyCode_), carbonModifiers(carbonModifiers_)
    {
    }

    friend bool operator==(const PelkHotkeyDescriptor &, const PelkHotkeyDescriptor &) = default;
    friend size_t qHash(const PelkHotkeyDescriptor &d, size_t seed = 0)
    {
        return qHashMulti(seed, d.keyCode, d.carbonModifiers);
    }

    Json::Node toJson() const;
    // Both keys are required and must hold whole numbers from 0 to 2^32 - 1;
    // throws Json::DecodeError otherwise.
    static PelkHotkeyDescriptor fromJson(const Json::Value &value);
};
