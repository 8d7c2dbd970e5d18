/*
 * Turns states, frame numbers and icon names into pictures from the bundled resources. Icons are
 * built through Bundled, which registers the resources before the first path is used, so callers
 * need no set-up step.
 */
#include "app/tray_pictures.h"

#include <QSize>

// The resources live in a static library: referencing their initialiser keeps them linked.
static void InitPictureResources()
{
    // Q_INIT_RESOURCE must be used outside any namespace, hence this separate global function.
    Q_INIT_RESOURCE(tervane_app);
}

namespace tervane::app {

namespace {

QIcon Bundled(const QString& path)
{
    // A static local is initialised once, at the first call, even when several threads arrive
    // together.
    static const bool initialised = [] {
        InitPictureResources();
        return true;
    }();
    (void)initialised;
    return QIcon(path);
}

QString TrayPath(TrayPicture picture)
{
    switch (picture) {
    case TrayPicture::Connected:
        return QStringLiteral(":/pictures/tray-connected.svg");
    case TrayPicture::Countdown:
        return QStringLiteral(":/pictures/tray-countdown.svg");
    case TrayPicture::NotConnected:
        break;
    }
    return QStringLiteral(":/pictures/tray-disconnected.svg");
}

} // namespace

QIcon TrayIconPicture(TrayPicture picture)
{
    return Bundled(TrayPath(picture));
}

QIcon RunFramePicture(int frame)
{
    // The second modulo brings negative frames into range: -1 gives -1 + 4 = 3, while 5 gives 1 +
    // 4 = 5 and then 1.
    const int index = ((frame % kRunFrameCount) + kRunFrameCount) % kRunFrameCount;
    return Bundled(QStringLiteral(":/pictures/tray-run-%1.svg").arg(index));
}

QPixmap StatusPicture(int index, qreal devicePixelRatio)
{
    // An index outside the list shows the connected picture.
    TrayPicture picture = TrayPicture::Connected;
    if (index == kStatusNotConnected)
        picture = TrayPicture::NotConnected;
    else if (index == kStatusCountdown)
        picture = TrayPicture::Countdown;
    return TrayIconPicture(picture).pixmap(QSize(kStatusPicturePixels, kStatusPicturePixels),
                                           devicePixelRatio);
}

QString RemainingPictureSource()
{
    // Called only to register the resources, since whoever gets this path loads the picture
    // itself.
    Bundled(QString());
    return QStringLiteral(":/pictures/remaining.svg");
}

QIcon ToolbarIcon(const char* themeName)
{
    const QString name = QString::fromLatin1(themeName);
    // The bundled picture is used only when the theme has no icon of that name.
    return QIcon::fromTheme(name, Bundled(QStringLiteral(":/icons/%1.svg").arg(name)));
}

QIcon ProgramIcon()
{
    return QIcon::fromTheme(QStringLiteral("tervane"),
                            Bundled(QStringLiteral(":/icons/tervane.svg")));
}

} // namespace tervane::app
