#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace quilvo {

// What a finished program left behind.
struct ToolResult {
    int exitCode = 0;
    QString stdoutText; // decoded in the system's encoding (UTF-8 on Linux)
    QString stderrText;
};

// Runs outside command-line programs (nvidia-smi, 7-Zip): started directly, never through a shell,
// each argument passed as exactly one argument whatever it holds, both output streams read as they
// come so that a talkative program never stalls. It sets no time limit and kills nothing: a caller
// that needs a limit puts it on its wait.
class ToolRunner {
public:
    // Completes once the program has ended and both streams are closed; a non-zero exit code is a
    // result, not a failure. Fails with a UserFacingError naming the cause when the program
    // cannot be started (not found, not executable). A bare name is found through the search path.
    static QCoro::Task<ToolResult> run(QString program, QStringList arguments);
};

} // namespace quilvo
