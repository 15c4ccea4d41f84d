#include "core/FileSaving.h"

namespace nomer {

Error CannotCreateFile(const std::string& path, const std::string& reason)
{
    return Error("Cannot create file \"" + path + "\". " + reason);
}

Error CannotWriteFile(const std::string& path, const std::string& reason)
{
    return Error("Cannot write file \"" + path + "\". " + reason);
}

Error SaveError(SaveStep step, const std::string& path, const std::string& reason)
{
    return step == SaveStep::Create ? CannotCreateFile(path, reason) : CannotWriteFile(path, reason);
}

} // namespace nomer
