#pragma once

#include <QWidget>

namespace virav {

// The left half of the sign-in page: a navy gradient with the product mark on a white card and
// the agency's tagline under it.
class BrandPane : public QWidget {
    Q_OBJECT

public:
    static constexpr auto kTagline = "Integrity in every recovery";

    explicit BrandPane(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace virav
