/*
 * Maps an action's icon hint to one of the current style's standard icons through a fixed table
 * that is built once, on the first call; any hint missing from the table gives a null QIcon, which
 * callers can treat as having no icon.
 */
#include "icons.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

namespace arv {

QIcon actionIcon(const QString& hint) {
    static const QHash<QString, QStyle::StandardPixmap> map = {
        {QStringLiteral("new"), QStyle::SP_FileIcon},
        {QStringLiteral("edit"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("delete"), QStyle::SP_TrashIcon},
        {QStringLiteral("save"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("cancel"), QStyle::SP_DialogCancelButton},
        {QStringLiteral("search"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("refresh"), QStyle::SP_BrowserReload},
        {QStringLiteral("first"), QStyle::SP_MediaSkipBackward},
        {QStringLiteral("previous"), QStyle::SP_ArrowLeft},
        {QStringLiteral("next"), QStyle::SP_ArrowRight},
        {QStringLiteral("last"), QStyle::SP_MediaSkipForward},
        {QStringLiteral("up"), QStyle::SP_ArrowUp},
        {QStringLiteral("down"), QStyle::SP_ArrowDown},
        {QStringLiteral("run"), QStyle::SP_MediaPlay},
        {QStringLiteral("stop"), QStyle::SP_MediaStop},
        {QStringLiteral("ok"), QStyle::SP_DialogOkButton},
        {QStringLiteral("add-row"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("delete-row"), QStyle::SP_DialogDiscardButton},
        {QStringLiteral("preview"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("print"), QStyle::SP_ComputerIcon},
        {QStringLiteral("pdf"), QStyle::SP_DriveFDIcon},
        {QStringLiteral("window"), QStyle::SP_TitleBarNormalButton},
        {QStringLiteral("folder"), QStyle::SP_DirIcon},
    };
    // The lookup is exact and case-sensitive: "Save" or "save " finds nothing.
    const auto it = map.find(hint);
    if (it == map.end())
        return {};
    // The style is asked at each call, so the icon follows whatever style the application has
    // then; a QApplication must exist.
    return QApplication::style()->standardIcon(it.value());
}

} // namespace arv
