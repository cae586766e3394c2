/*
 * Two independent lookups turn a stored shortcut into X11 terms: one searches a constant table for
 * the key's keysym, the other splits the modifier mask into four flags. Both answer nothing for
 * input they cannot translate in full, so a caller never gets a partly understood shortcut.
 * Neither keeps any state.
 */
#include "desktop/PelkHotkeyKeyMap.h"

#include "desktop/PelkHotkeyDescriptor.h"

#include <utility>

namespace {

// (virtual key code, keysym) for every key with a plain X11 keysym.
constexpr std::pair<quint32, quint32> kKeys[] = {
    {0, 'a'},      {1, 's'},      {2, 'd'},      {3, 'f'},      {4, 'h'},      {5, 'g'},      {6, 'z'},
    {7, 'x'},      {8, 'c'},      {9, 'v'},      {11, 'b'},     {12, 'q'},     {13, 'w'},     {14, 'e'},
    {15, 'r'},     {16, 'y'},     {17, 't'},     {18, '1'},     {19, '2'},     {20, '3'},     {21, '4'},
    {22, '6'},     {23, '5'},     {24, '='},     {25, '9'},     {26, '7'},     {27, '-'},     {28, '8'},
    {29, '0'},     {30, ']'},     {31, 'o'},     {32, 'u'},     {33, '['},     {34, 'i'},     {35, 'p'},
    {36, 0xff0d},  {37, 'l'},     {38, 'j'},     {39, '\''},    {40, 'k'},     {41, ';'},     {42, '\\'},
    {43, ','},     {44, '/'},     {45, 'n'},     {46, 'm'},     {47, '.'},     {48, 0xff09},  {49, ' '},
    {50, '`'},     {51, 0xff08},  {53, 0xff1b},  {64, 0xffce},  {65, 0xffae},  {67, 0xffaa},  {69, 0xffab},
    {71, 0xff0b},  {75, 0xffaf},  {76, 0xff8d},  {78, 0xffad},  {79, 0xffcf},  {80, 0xffd0},  {81, 0xffbd},
    {82, 0xffb0},  {83, 0xffb1},  {84, 0xffb2},  {85, 0xffb3},  {86, 0xffb4},  {87, 0xffb5},  {88, 0xffb6},
    {89, 0xffb7},  {90, 0xffd1},  {91, 0xffb8},  {92, 0xffb9},  {96, 0xffc2},  {97, 0xffc3},  {98, 0xffc4},
    {99, 0xffc0},  {100, 0xffc5}, {101, 0xffc6}, {103, 0xffc8}, {105, 0xffca}, {106, 0xffcd}, {107, 0xffcb},
    {109, 0xffc7}, {111, 0xffc9}, {113, 0xffcc}, {114, 0xff6a}, {115, 0xff50}, {116, 0xff55}, {117, 0xffff},
    {118, 0xffc1}, {119, 0xff57}, {120, 0xffbf}, {121, 0xff56}, {122, 0xffbe}, {123, 0xff51}, {124, 0xff53},
    {125, 0xff54}, {126, 0xff52},
};

} // namespace

namespace PelkHotkeyKeyMap {

// Code 0 is a real key, the letter a, so callers must test whether the optional holds a value and
// not compare the code or result with zero. Code 123, for example, gives 0xff51.
std::optional<quint32> keysymForKeyCode(quint32 keyCode)
{
    for (const auto &[code, keysym] : kKeys)
        if (code == keyCode)
            return keysym;
    // The table has gaps, such as 10 and 63, and those codes end up here too.
    return std::nullopt;
}

std::optional<LogicalModifiers> modifiersForCarbonMask(quint32 mask)
{
    constexpr quint32 known = PelkHotkeyDescriptor::commandFlag | PelkHotkeyDescriptor::shiftFlag
                              | PelkHotkeyDescriptor::optionFlag | PelkHotkeyDescriptor::controlFlag;
    // A mask of 768 is 256 + 512 and passes, giving super and shift. With 769 the leftover bit 1
    // rejects the whole mask, since dropping it would yield a different shortcut from the one
    // asked for.
    if (mask & ~known)
        return std::nullopt;
    // A mask of 0 is accepted and returns all four flags false, which differs from returning
    // nothing.
    LogicalModifiers m;
    m.super = mask & PelkHotkeyDescriptor::commandFlag;
    m.shift = mask & PelkHotkeyDescriptor::shiftFlag;
    m.alt = mask & PelkHotkeyDescriptor::optionFlag;
    m.control = mask & PelkHotkeyDescriptor::controlFlag;
    return m;
}

} // namespace PelkHotkeyKeyMap
