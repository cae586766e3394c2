#pragma once
// The `pelktask` command-line tool: one command per run over the shared
// workspace and the suite buses.

#include <QString>
#include <QStringList>

namespace PelkTaskCLIMain {

// The usage text, eleven lines with a line end after the last.
QString usageText();

// The version line: "pelktask <short> (build <build>)", or the fallback
// "pelktask 1.1.0" when the build carries no build number.
QString resolveVersionString();
// The same line for a given version and build; either one empty gives the
// fallback.
QString versionLine(const QString &shortVersion, const QString &build);

// Runs one command. `arguments` excludes the program path. Writes to the
// given streams and returns the process exit status.
int run(const QStringList &arguments, FILE *out, FILE *err);

// Entry point used by the program: reads the process arguments.
int main(int argc, char **argv);

} // namespace PelkTaskCLIMain
