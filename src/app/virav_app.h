#pragma once

#include <QWidget>

class QVBoxLayout;

namespace virav {

namespace state {
class ProviderContainer;
}

// The root page: the sign-in page while nobody is signed in, the shell while someone is. Each
// sign-in and sign-out swaps the page; a new sign-in page starts with empty fields, a new shell with
// the keyboard focus on the first control of its section. Enter presses a focused button in every
// window of the application.
class ViravApp : public QWidget {
    Q_OBJECT

public:
    static constexpr auto kTitle = "ViRAV — Collection & Recovery System";
    // The first size, and the smallest at which no page is cut off.
    static constexpr QSize kDefaultSize{1280, 800};
    static constexpr QSize kMinimumSize{960, 600};

    explicit ViravApp(state::ProviderContainer& container, QWidget* parent = nullptr);

    QWidget* page() const { return page_; }

protected:
    // Closing while a blast sends asks first: the blast stops with the application.
    void closeEvent(QCloseEvent* event) override;

private:
    void showPage(bool signedIn);

    state::ProviderContainer& container_;
    QVBoxLayout* layout_;
    QWidget* page_ = nullptr;
    bool signedIn_ = false;
    bool quitConfirmed_ = false;
};

}  // namespace virav
