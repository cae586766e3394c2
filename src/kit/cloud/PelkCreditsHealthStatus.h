#pragma once
// The account's health at a glance, from worst-unknown to worst-known.

enum class PelkCreditsHealthStatus { disconnected, healthy, warning, critical };
