/*
 * Joins step, path and reason into a failed save's message.
 */
#include "core/FileSaving.h"

namespace nomer {

// Any step but Create gets the write wording.
SaveError::SaveError(Step step, const std::string& path, const std::string& reason)
    : Error((step == Create ? "Cannot create file \"" : "Cannot write file \"") + path + "\". " + reason)
{
}

} // namespace nomer
