#pragma once

#include "tables/media_folders_table.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace virav {

class FlowLayout;

// Where the media library is: "Home", "Favorites" in the favourites view, then each folder from the
// root down, wrapping onto further lines when narrow. The current place is navy and bold, the
// others grey; "Home" and a folder open that place.
class MediaBreadcrumb : public QWidget {
    Q_OBJECT

public:
    explicit MediaBreadcrumb(QWidget* parent = nullptr);

    // chain: the folders from the root down, or none while it loads or when it failed.
    void setPlace(const std::optional<QString>& folderUuid, bool favoritesOnly,
                  const std::optional<std::vector<MediaFolder>>& chain);

signals:
    void openRequested(const std::optional<QString>& folderUuid);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Cuts each crumb's name to fit one line of the breadcrumb as wide as it now is.
    void fitCrumbs();
    void addCrumb(const QString& name, const QString& text, bool current, std::optional<QIcon> icon,
                  std::optional<std::optional<QString>> opens);
    void addChevron();
    void clearCrumbs();

    FlowLayout* flow_;
};

}  // namespace virav
