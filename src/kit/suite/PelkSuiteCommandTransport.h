/*
 * Records which way a command went, together with the tool's name when it went through a
 * command-line tool. The factories set both fields together, so a name is given only with cli.
 */
#pragma once
// How a suite command was delivered.

#include <QString>

struct PelkSuiteCommandTransport {
    enum Kind : quint8 { cli, liveDaemonSilentIPC, guiLaunch, unavailable };

    static PelkSuiteCommandTransport viaCLI(const QString &binaryName) { return {cli, binaryName}; }
    static PelkSuiteCommandTransport viaCommandFile() { return {liveDaemonSilentIPC, {}}; }
    static PelkSuiteCommandTransport viaLaunch() { return {guiLaunch, {}}; }
    static PelkSuiteCommandTransport none() { return {unavailable, {}}; }

    Kind kind = unavailable;
    QString binaryName; // the tool's file name; only for cli

    bool operator==(const PelkSuiteCommandTransport &other) const
    {
        // The name counts only for cli: transports for tools "a" and "b" differ, two launches are
        // equal.
        return kind == other.kind && (kind != cli || binaryName == other.binaryName);
    }
};
