#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace virav {

namespace state {
class ProviderContainer;
}

// The white bar above the content: the menu button that hides or shows the sidebar, the shown
// section's title, and the "Offline" badge. The badge claims nothing else: the database file is
// not encrypted, so it must not say so.
class TopBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 64;

    explicit TopBar(state::ProviderContainer& container, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

private:
    void showSidebarState(bool collapsed);

    state::ProviderContainer& container_;
    QToolButton* menu_;
    QLabel* title_;
};

}  // namespace virav
