/*
 * Reports a failed asset load: the error box first if wanted, then, given a core, the log line and
 * the quit request.
 */
#include "Interfaces/TAsset.h"

#include "Platform/Platform.h"

namespace KV
{

void ReportMissingAsset(Core* core, const std::string& logText, const std::string& filename, bool showBox)
{
    if (showBox)
        Platform::ShowErrorBox("File not found", "Error! File not found: " + filename, core ? &core->mLog.Stream() : nullptr);
    if (!core)
        return;
    core->mLog << logText << filename << std::endl;
    core->Quit(-1);
}

} // namespace KV
