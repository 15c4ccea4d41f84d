#include "ui/FileNameIconProvider.h"

#include <QMimeDatabase>

namespace {

QMimeType MimeTypeByName(const QFileInfo& info)
{
    return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
}

} // namespace

FileNameIconProvider::FileNameIconProvider()
{
    // A folder's custom icon would be read from a file inside it.
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon FileNameIconProvider::icon(const QFileInfo& info) const
{
    if (info.isDir())
        return QFileIconProvider::icon(info);
    const QMimeType type = MimeTypeByName(info);
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), icon(File)));
}

QString FileNameIconProvider::type(const QFileInfo& info) const
{
    if (info.isDir() || info.isRoot())
        return QFileIconProvider::type(info);
    const QMimeType type = MimeTypeByName(info);
    return type.comment().isEmpty() ? type.name() : type.comment();
}
