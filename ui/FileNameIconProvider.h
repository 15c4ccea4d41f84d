#pragma once

#include <QFileIconProvider>

// Icons and type names for the save dialog's file list and name completer, worked out from each file's name
// alone. Qt's own provider reads the first bytes of files whose name says nothing, and some files block the
// reader for good (/proc/kmsg as root): the dialog lists such folders, so it must never open what it lists.
class FileNameIconProvider : public QFileIconProvider {
public:
    FileNameIconProvider();

    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
    using QFileIconProvider::icon;
};
